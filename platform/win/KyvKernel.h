// Inside libkyvwin: the kernel objects behind HANDLE and the one wait that
// serves events, threads and the sockets selected into events.
//
// Every object carries an eventfd that is readable while the object is
// signalled, so that one poll can wait on objects and sockets together. An
// atomic sequence beside it carries the memory ordering that a signal gives
// a waiter (and lets the thread sanitizer see it).
#pragma once

#include "kyvwin.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace kyv {

// Something besides an object's own eventfd that a wait on the object must
// watch: a socket selected into an event. Called from any waiting thread.
class KWatch {
public:
    virtual ~KWatch() = default;
    // The descriptor and the poll events wanted now; false when there is
    // nothing to watch at the moment.
    virtual bool Interest(int& fd, short& events) = 0;
    // Handles what poll reported for the descriptor (it may signal events).
    virtual void OnReady(short revents) = 0;
};

enum class KKind { Event, Thread };

class KObject {
public:
    KObject(KKind kind, bool autoReset);
    virtual ~KObject();
    KObject(const KObject&) = delete;
    KObject& operator=(const KObject&) = delete;

    bool Valid() const { return m_fd >= 0; }
    KKind Kind() const { return m_kind; }
    int Fd() const { return m_fd; }

    void Signal();
    void Reset();
    // Takes the signal of an auto-reset object; tells whether a
    // manual-reset or ended object is signalled.
    bool TryAcquire();
    bool IsSignalled() const;
    // Gives back a signal taken by TryAcquire (a wait-all that could not
    // take every object).
    void Restore();

    void AddWatch(const std::shared_ptr<KWatch>& watch);
    void RemoveWatch(const KWatch* watch);
    void CollectWatches(std::vector<std::shared_ptr<KWatch>>& out);

private:
    KKind m_kind;
    bool m_autoReset;
    int m_fd = -1;
    std::atomic<uint64_t> m_sequence{0};
    std::mutex m_watchLock;
    std::vector<std::weak_ptr<KWatch>> m_watches;
};

HANDLE InsertHandle(std::shared_ptr<KObject> object);
std::shared_ptr<KObject> FindHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);

// The wait behind WaitForMultipleObjects and WSAWaitForMultipleEvents.
DWORD WaitObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds);

} // namespace kyv
