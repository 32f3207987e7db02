// CHUDEventSource: the base of every object that raises toolkit events
// (windows and screens). One handler record per event id holds a native
// handler (an object and one of its member functions) and a script handler
// (a Lua function name and the event source whose script state runs it);
// raising calls the native one first, then the script one, each with a
// fresh message. An event source can own a script thread of its own,
// loaded from a layout's script file, and publish objects into the script
// globals.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "HUDMessage.h"

struct lua_State;
class CHUDEventSource;

// Tells code that raises events whether the source it works on is still
// there afterwards: a handler may delete it (a filter that closes its own
// dialog, say). It lives on the stack and links itself into the source,
// which clears it when it goes; nothing is allocated.
class CHUDSourceWatch {
public:
    explicit CHUDSourceWatch(CHUDEventSource* source);
    ~CHUDSourceWatch();
    CHUDSourceWatch(const CHUDSourceWatch&) = delete;
    CHUDSourceWatch& operator=(const CHUDSourceWatch&) = delete;

    bool Alive() const { return m_pSource != nullptr; }

private:
    friend class CHUDEventSource;
    CHUDEventSource* m_pSource;
    CHUDSourceWatch* m_pNext;
};

struct HUD_EVENT_HANDLER {
    void* target = nullptr;
    std::function<void(CHUDMessage*)> method;
    CHUDEventSource* scriptOwner = nullptr;
    std::string scriptFunction;
    int32_t raiseDepth = 0;

    bool HasNative() const { return target && method; }
    bool HasScript() const { return scriptOwner && !scriptFunction.empty(); }
};

class CHUDEventSource {
public:
    CHUDEventSource() = default;
    virtual ~CHUDEventSource();
    CHUDEventSource(const CHUDEventSource&) = delete;
    CHUDEventSource& operator=(const CHUDEventSource&) = delete;

    virtual int AddEventHandler(void* target, int32_t eventId, std::function<void(CHUDMessage*)> method);
    virtual int AddScriptHandler(CHUDEventSource* scriptOwner, int32_t eventId, const std::string& function);
    virtual int RemoveEventHandler(int32_t eventId);
    virtual HUD_EVENT_HANDLER* GetEventHandler(int32_t eventId);

    // A member function of the target as the native handler.
    template <typename T, typename M>
    int AddEventHandler(T* target, int32_t eventId, void (T::*method)(M*))
    {
        return AddEventHandler(static_cast<void*>(target), eventId, [target, method](CHUDMessage* message) {
            (target->*method)(static_cast<M*>(message));
        });
    }

    // Native handler, then script handler, each with its own message from
    // make(). Guarded: neither runs while the same event of this source is
    // already being raised further up the stack. False when a handler
    // deleted this source: the caller must not touch it any more.
    template <typename Make>
    bool RaiseEvent(int32_t eventId, Make make, bool guarded = false)
    {
        HUD_EVENT_HANDLER* record = GetEventHandler(eventId);
        if (!record)
            return true;
        if (guarded && record->raiseDepth++ != 0) {
            --GetEventHandler(eventId)->raiseDepth;
            return true;
        }
        CHUDSourceWatch watch(this);
        if (record->HasNative()) {
            auto first = make();
            // A handler may replace the record: call a copy.
            auto method = record->method;
            method(&first);
            if (!watch.Alive())
                return false;
        }
        record = GetEventHandler(eventId);
        if (record && record->HasScript()) {
            auto second = make();
            record->scriptOwner->CallScriptHandler(record->scriptFunction, &second);
            if (!watch.Alive())
                return false;
        }
        if (guarded)
            if ((record = GetEventHandler(eventId)) != nullptr && record->raiseDepth > 0)
                --record->raiseDepth;
        return true;
    }

    // 1 when the file was read and ran; see the source for the failure states.
    int LoadScriptFile(const std::string& path);
    // A fresh script thread without any script (a script file that is
    // missing leaves the source so); 1, or 0 without a script host state.
    int CreateScriptState();
    int ExportToScript(void* object, const char* className, const char* globalName);
    // Runs the named script function with the arguments of the message's
    // type. The character filter (114) gets the sender id and the character;
    // a false or 0 answer clears the message's accept flag.
    int CallScriptHandler(const std::string& function, CHUDMessage* message);
    lua_State* GetScriptState() const { return m_pScriptState; }

private:
    friend class CHUDSourceWatch;
    lua_State* m_pScriptState = nullptr;
    std::map<int32_t, HUD_EVENT_HANDLER> m_Handlers;
    CHUDSourceWatch* m_pWatches = nullptr;
};
