// The client's event bus. Every notification that reaches the client (an
// engine message {7, event id, payload}) is raised here by the client shell;
// windows and services subscribe per event id with a callback that binds one
// target object to one of its member functions. Main thread only.
//
// Registrations made since the last dispatch wait in a pending table and
// take part from the next dispatch on; an unregistration marks the target's
// callbacks (they are skipped from then on) and they are removed at the end
// of the next dispatch that finds handlers. So a handler may register and
// unregister freely, and a dispatch raised from inside a handler leaves the
// running one undisturbed: it neither merges registrations nor removes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

class IMessageReader;

// One registration: a target object and its handler. The Datalayer owns it
// once handed over.
class DatalayerCallback {
public:
    virtual ~DatalayerCallback() = default;
    // The handler's answer (0 is failure); 0 without a target or handler.
    virtual uint32_t Invoke(uint32_t eventId, IMessageReader* reader) = 0;
    virtual const void* GetTarget() const = 0;
    // Later invocations answer 0.
    virtual void ClearTarget() = 0;
};

template <class T>
class TDatalayerCallback final : public DatalayerCallback {
public:
    using Handler = uint32_t (T::*)(uint32_t eventId, IMessageReader* reader);

    TDatalayerCallback(T* target, Handler handler) : m_pTarget(target), m_Handler(handler) {}
    uint32_t Invoke(uint32_t eventId, IMessageReader* reader) override
    {
        return m_pTarget && m_Handler ? (m_pTarget->*m_Handler)(eventId, reader) : 0;
    }
    const void* GetTarget() const override { return m_pTarget; }
    void ClearTarget() override { m_pTarget = nullptr; }

private:
    T* m_pTarget;
    Handler m_Handler;
};

// A new callback of the target's handler, for Datalayer::Register.
template <class T>
DatalayerCallback* NewDatalayerCallback(T* target, uint32_t (T::*handler)(uint32_t, IMessageReader*))
{
    return new TDatalayerCallback<T>(target, handler);
}

class Datalayer {
public:
    // Made on first use; DestroyInstance (module unload) frees it.
    static Datalayer* GetInstance();
    static void DestroyInstance();
    // The instance when there is one: for subscribers that leave after the
    // module's unload may have removed it.
    static Datalayer* FindInstance();

    Datalayer() = default;
    ~Datalayer();
    Datalayer(const Datalayer&) = delete;
    Datalayer& operator=(const Datalayer&) = delete;

    // Takes the callback over in every case; false (and the callback
    // deleted) for null or when the target already has a handler of the
    // event, active or pending.
    bool Register(uint32_t eventId, DatalayerCallback* callback);
    // Marks the target's handlers of the event for removal and drops its
    // pending registrations of it; true when an active handler matched.
    bool Unregister(uint32_t eventId, const void* target);
    // Calls every handler of the event, each on the payload from its first
    // bit (the reader stands just after the event id); true when the event
    // had a handler, whatever they answered.
    bool Dispatch(uint32_t eventId, IMessageReader* reader);

    // Handlers of the event that a dispatch would visit, those marked for
    // removal included; pending ones not.
    size_t GetHandlerCount(uint32_t eventId) const;

private:
    using Callbacks = std::vector<DatalayerCallback*>;
    // Event ids in the order they first arrived, with their callbacks.
    struct Table {
        std::vector<std::pair<uint32_t, Callbacks>> entries;
        std::unordered_map<uint32_t, size_t> index;

        Callbacks* Find(uint32_t eventId);
        const Callbacks* Find(uint32_t eventId) const;
        Callbacks& FindOrAdd(uint32_t eventId);
    };

    void MergePendingRegistrations();
    void ApplyPendingRemovals();
    static bool HasTarget(const Callbacks* callbacks, const void* target);

    Table m_Handlers;
    Table m_Pending;
    std::map<uint32_t, std::set<DatalayerCallback*>> m_Removals;
    int m_nDispatchDepth = 0;
};
