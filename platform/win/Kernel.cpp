// Events, the handle table and the waits.
#include "KyvKernel.h"
#include "kyvcrt.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unordered_map>

namespace {

// One value per thread, so a failure on one thread does not overwrite what another is about to
// read.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// Guards the handle table and g_nextHandle.
std::mutex g_handleLock;
std::unordered_map<uintptr_t, std::shared_ptr<kyv::KObject>>& HandleTable()
{
    static auto* table = new std::unordered_map<uintptr_t, std::shared_ptr<kyv::KObject>>;
    return *table;
}
// Handle values are never reused, so a stale handle can never reach an
// object created later.
uintptr_t g_nextHandle = 0x1000;

// The monotonic clock is not moved by changes to the system time, which would otherwise stretch or
// cut short a wait.
uint64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

// A timeout of 0 makes this a look that returns at once and leaves the signal in place.
bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

} // namespace

extern "C" DWORD GetLastError(void)
{
    return t_lastError;
}

extern "C" void SetLastError(DWORD error)
{
    t_lastError = error;
}

extern "C" int _get_errno(int* value)
{
    if (!value)
        return EINVAL;
    *value = errno;
    return 0;
}

namespace kyv {

// The signal state lives in an eventfd counter: 0 is not signalled, anything above is. That lets
// poll wait on objects and sockets together. It is non-blocking, so a read of an unset object
// returns at once.
KObject::KObject(KKind kind, bool autoReset)
    : m_kind(kind), m_autoReset(autoReset), m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

KObject::~KObject()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void KObject::Signal()
{
    // Raised before the write, because a waiter may run as soon as the counter is set. It pairs
    // with the acquire load in TryAcquire, which orders the signaller's earlier writes before the
    // waiter's work.
    m_sequence.fetch_add(1, std::memory_order_release);
    const uint64_t one = 1;
    // The count only ever grows to a handful; a full counter is still set.
    while (::write(m_fd, &one, sizeof(one)) < 0 && errno == EINTR) {
    }
}

void KObject::Reset()
{
    uint64_t value = 0;
    // One read brings the counter to 0 however often it was signalled. On an unset object it fails
    // with EAGAIN, which ends the loop too.
    while (::read(m_fd, &value, sizeof(value)) < 0 && errno == EINTR) {
    }
}

bool KObject::IsSignalled() const
{
    return Readable(m_fd);
}

// Takes the signal without blocking. An auto-reset object is unset by the read; a manual-reset one
// is just looked at and stays set for other waiters.
bool KObject::TryAcquire()
{
    bool got;
    if (m_autoReset) {
        // Of several waiters woken by one signal only one read succeeds.
        uint64_t value = 0;
        ssize_t r;
        do {
            r = ::read(m_fd, &value, sizeof(value));
        } while (r < 0 && errno == EINTR);
        got = r == sizeof(value);
    } else {
        got = Readable(m_fd);
    }
    if (got)
        (void)m_sequence.load(std::memory_order_acquire);
    return got;
}

void KObject::Restore()
{
    Signal();
}

void KObject::AddWatch(const std::shared_ptr<KWatch>& watch)
{
    std::lock_guard<std::mutex> guard(m_watchLock);
    // The list does not keep a watch alive; its owner must hold it for as long as it is to be
    // polled.
    m_watches.push_back(watch);
}

void KObject::RemoveWatch(const KWatch* watch)
{
    std::lock_guard<std::mutex> guard(m_watchLock);
    for (size_t i = 0; i < m_watches.size();) {
        auto live = m_watches[i].lock();
        // Entries whose watch is already gone are dropped along the way.
        if (!live || live.get() == watch)
            m_watches.erase(m_watches.begin() + long(i));
        else
            ++i;
    }
}

void KObject::CollectWatches(std::vector<std::shared_ptr<KWatch>>& out)
{
    std::lock_guard<std::mutex> guard(m_watchLock);
    for (size_t i = 0; i < m_watches.size();) {
        if (auto live = m_watches[i].lock()) {
            // The caller receives owning pointers, so a watch outlives m_watchLock and can be
            // polled and called afterwards.
            out.push_back(std::move(live));
            ++i;
        } else {
            m_watches.erase(m_watches.begin() + long(i));
        }
    }
}

HANDLE InsertHandle(std::shared_ptr<KObject> object)
{
    // An object without a usable descriptor gets no handle, so creation reports its failure here.
    if (!object || !object->Valid()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(g_handleLock);
    const uintptr_t value = g_nextHandle;
    g_nextHandle += 4;
    HandleTable().emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KObject> FindHandle(HANDLE handle)
{
    std::lock_guard<std::mutex> guard(g_handleLock);
    auto it = HandleTable().find(reinterpret_cast<uintptr_t>(handle));
    // The caller shares ownership, so the object stays alive even if its handle is closed
    // meanwhile.
    return it == HandleTable().end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle)
{
    // Declared before the guard because locals are destroyed in reverse order: the lock is
    // released first, then the object goes.
    std::shared_ptr<KObject> last; // destroyed outside the lock
    std::lock_guard<std::mutex> guard(g_handleLock);
    auto it = HandleTable().find(reinterpret_cast<uintptr_t>(handle));
    if (it == HandleTable().end())
        return false;
    last = std::move(it->second);
    HandleTable().erase(it);
    return true;
}

namespace {

// Takes every object at once, or none: auto-reset signals already taken are
// given back when a later object is not signalled.
bool TryAcquireAll(DWORD count, const std::array<std::shared_ptr<KObject>, MAXIMUM_WAIT_OBJECTS>& objects,
                   std::array<bool, MAXIMUM_WAIT_OBJECTS>& signalled)
{
    bool all = true;
    // This pass just looks, so no signal is consumed while any object is unset. It checks every
    // object even after a miss, since WaitObjects uses the flags to choose what to poll.
    for (DWORD i = 0; i < count; ++i) {
        signalled[i] = objects[i]->IsSignalled();
        all = all && signalled[i];
    }
    if (!all)
        return false;
    // Another thread may take an auto-reset signal between the two passes, so each take can still
    // fail.
    for (DWORD i = 0; i < count; ++i) {
        if (objects[i]->TryAcquire())
            continue;
        for (DWORD j = 0; j < i; ++j)
            objects[j]->Restore();
        // Marks the object that was lost, so that the next poll waits for it.
        signalled[i] = false;
        return false;
    }
    return true;
}

} // namespace

// Resolves the handles, brings socket records up to date, then alternates between trying to take
// the objects and sleeping in poll. Without waitAll the lowest signalled index wins and no other
// signal is consumed.
DWORD WaitObjects(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds)
{
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::array<std::shared_ptr<KObject>, MAXIMUM_WAIT_OBJECTS> objects;
    for (DWORD i = 0; i < count; ++i) {
        objects[i] = FindHandle(handles[i]);
        if (!objects[i]) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Waiting for all cannot work with one object listed twice, as a single auto-reset signal
        // cannot be taken twice. Objects are compared, not handle values.
        if (waitAll)
            for (DWORD j = 0; j < i; ++j)
                if (objects[j] == objects[i]) {
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
    }

    const uint64_t deadline = milliseconds == INFINITE ? 0 : NowMs() + milliseconds;
    std::array<bool, MAXIMUM_WAIT_OBJECTS> signalled{};
    std::vector<pollfd> fds;
    std::vector<std::shared_ptr<KWatch>> watches;
    std::vector<KWatch*> polled; // the watch of each descriptor behind the objects'
    bool polledOnce = false;

    // The system records socket events as they happen: bring the sockets'
    // records up to date before looking at the objects, so that data that
    // has already arrived counts as it would have there.
    for (DWORD i = 0; i < count; ++i)
        if (objects[i]->Kind() == KKind::Event)
            objects[i]->CollectWatches(watches);
    for (const auto& watch : watches) {
        int fd = -1;
        short events = 0;
        // A watch that reports no interest is left out of the poll. The raw pointers in polled
        // stay valid because watches holds the owners.
        if (watch->Interest(fd, events)) {
            fds.push_back({fd, events, 0});
            polled.push_back(watch.get());
        }
    }
    if (!fds.empty() && ::poll(fds.data(), nfds_t(fds.size()), 0) > 0)
        for (size_t i = 0; i < fds.size(); ++i)
            if (fds[i].revents)
                polled[i]->OnReady(fds[i].revents);

    for (;;) {
        if (waitAll) {
            if (TryAcquireAll(count, objects, signalled))
                return WAIT_OBJECT_0;
        } else {
            for (DWORD i = 0; i < count; ++i)
                if (objects[i]->TryAcquire())
                    return WAIT_OBJECT_0 + i;
        }

        int timeout = -1;
        if (milliseconds != INFINITE) {
            const uint64_t now = NowMs();
            // poll takes an int, so a longer wait is cut to 0x7FFFFFFF ms and the loop goes round
            // for the rest.
            timeout = now >= deadline ? 0 : int(std::min<uint64_t>(deadline - now, 0x7FFFFFFF));
            // A wait of 0 ms still polls once and tries the objects again, so a socket event found
            // by that poll can satisfy it.
            if (timeout == 0 && polledOnce)
                return WAIT_TIMEOUT;
        }

        fds.clear();
        watches.clear();
        polled.clear();
        for (DWORD i = 0; i < count; ++i) {
            // When waiting for all, a signalled object would make poll return at once and the loop
            // spin, so just the unset ones are polled.
            if (!(waitAll && signalled[i]))
                fds.push_back({objects[i]->Fd(), POLLIN, 0});
            if (objects[i]->Kind() == KKind::Event)
                objects[i]->CollectWatches(watches);
        }
        // Watches follow the objects in fds, so the descriptor at objectFds + k belongs to
        // polled[k]. With two objects and one watch, fds[2] goes with polled[0].
        const size_t objectFds = fds.size();
        for (const auto& watch : watches) {
            int fd = -1;
            short events = 0;
            if (watch->Interest(fd, events)) {
                fds.push_back({fd, events, 0});
                polled.push_back(watch.get());
            }
        }

        const int r = ::poll(fds.data(), nfds_t(fds.size()), timeout);
        polledOnce = true;
        // An interrupted poll is no failure: the loop tries again with the time left worked out
        // anew.
        if (r < 0 && errno != EINTR) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        // Just the watches need a call here; signalled objects are taken at the top of the loop,
        // where OnReady's effects are seen too.
        for (size_t i = objectFds; r > 0 && i < fds.size(); ++i)
            if (fds[i].revents)
                polled[i - objectFds]->OnReady(fds[i].revents);
    }
}

} // namespace kyv

using kyv::FindHandle;
using kyv::KKind;
using kyv::KObject;

extern "C" HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    // Named events are not supported; an empty name counts as none.
    if (name && *name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto event = std::make_shared<KObject>(KKind::Event, !manualReset);
    // Set before the handle exists, so no other thread can see the event in between.
    if (event->Valid() && initialState)
        event->Signal();
    return kyv::InsertHandle(std::move(event));
}

extern "C" BOOL SetEvent(HANDLE handle)
{
    auto object = FindHandle(handle);
    if (!object || object->Kind() != KKind::Event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Setting a set event again changes nothing a waiter sees: one wait
    // still takes an auto-reset event's whole signal.
    object->Signal();
    return TRUE;
}

extern "C" BOOL ResetEvent(HANDLE handle)
{
    auto object = FindHandle(handle);
    if (!object || object->Kind() != KKind::Event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Takes back a signal that no waiter has consumed yet; on an unset event it changes nothing.
    object->Reset();
    return TRUE;
}

extern "C" BOOL CloseHandle(HANDLE handle)
{
    // Drops the table's reference alone. A wait already under way holds its own, so the object
    // lasts until that wait returns.
    if (!kyv::RemoveHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

extern "C" DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds)
{
    // With a single object the index is 0, so success is exactly WAIT_OBJECT_0.
    return kyv::WaitObjects(1, &object, false, milliseconds);
}

extern "C" DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll, DWORD milliseconds)
{
    return kyv::WaitObjects(count, objects, waitAll != FALSE, milliseconds);
}
