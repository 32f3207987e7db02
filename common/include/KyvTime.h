// Clocks, millisecond timers ticked once per frame, stopwatches on the
// performance counter, and locks (critical sections handed around as
// opaque pointers).
#pragma once

#include "kyvwin.h"

#include <cstdint>
#include <vector>

// The millisecond clock (timeGetTime) x 0.001.
float GetTimeSeconds();
// Performance-counter ticks per millisecond, asked of the system once.
int64_t GetPerfTicksPerMs();

class CTimer;

// What a timer calls: a target object and one of its member functions.
class CTimerCallback {
public:
    virtual void OnTimer(CTimer* timer) = 0;
    virtual ~CTimerCallback() = default;
};

template <typename T>
class TTimerCallback : public CTimerCallback {
public:
    using Handler = void (T::*)(CTimer*);
    TTimerCallback(T* target, Handler handler) : m_pTarget(target), m_pHandler(handler) {}
    void OnTimer(CTimer* timer) override
    {
        if (m_pTarget && m_pHandler)
            (m_pTarget->*m_pHandler)(timer);
    }

private:
    T* m_pTarget;
    Handler m_pHandler;
};

template <typename T>
CTimerCallback* NewTimerCallback(T* target, void (T::*handler)(CTimer*))
{
    return new TTimerCallback<T>(target, handler);
}

// A millisecond timer on timeGetTime. It fires on the first tick after
// strictly more than its interval has passed since the start of its period.
class CTimer {
public:
    // Inactive and one-shot; takes ownership of the callback.
    CTimer(CTimerCallback* callback, uint32_t intervalMs);
    ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    void Start(bool restart);
    void Stop() { m_bActive = false; }
    // New interval and a new period; the active flag stays.
    void Restart(uint32_t intervalMs);
    uint32_t GetElapsed() const;
    void Tick();
    // Ticks with the clock read by the caller; true when the timer fired.
    bool Tick(uint32_t now);
    // How many times any timer of this module was started or restarted: a
    // timer can fire sooner than it could before only after one.
    static uint64_t GetScheduleCount();

    bool IsActive() const { return m_bActive; }
    bool IsOneShot() const { return m_bOneShot; }
    void SetOneShot(bool oneShot) { m_bOneShot = oneShot; }
    uint32_t GetInterval() const { return m_nInterval; }
    uint32_t GetLastTick() const { return m_nLastTick; }
    // Its callback runs now (a tick of it is under way).
    bool IsInCallback() const { return m_pDeletedDuringTick != nullptr; }
    // A value of the owner's that the callback may read.
    uint32_t GetUserData() const { return m_nUserData; }
    void SetUserData(uint32_t value) { m_nUserData = value; }

private:
    bool m_bActive = false;
    bool m_bOneShot = true;
    uint32_t m_nInterval;
    uint32_t m_nLastTick = 0;
    CTimerCallback* m_pCallback;
    uint32_t m_nUserData = 0;
    // Set while Tick runs the callback, so that a callback deleting its own
    // timer ends the tick instead of writing to the freed timer.
    bool* m_pDeletedDuringTick = nullptr;
};

// The module's list of timers, ticked once per frame. It does not own them.
// Timers may be added and removed from their callbacks while it ticks. A
// callback that runs a modal loop runs frames, and so updates, inside its
// own: such an update ticks every timer but those whose callbacks are
// running.
class CTimerList {
public:
    CTimerList() = default;
    CTimerList(const CTimerList&) = delete;
    CTimerList& operator=(const CTimerList&) = delete;

    // The module-wide list: made at module start, released at module exit.
    static CTimerList* CreateInstance();
    static void DestroyInstance();
    static CTimerList* GetInstance();

    // The listed timer when it is already there, else appends it.
    CTimer* FindOrAdd(CTimer* timer);
    // Takes the timer out at once, keeping the order of the rest.
    void Remove(CTimer* timer);
    // Takes the timer out once the running (or next) update is over; it is
    // not ticked again.
    void QueueRemove(CTimer* timer);
    bool Contains(const CTimer* timer) const;
    size_t GetCount() const { return m_timers.size(); }
    // Ticks every timer once, in list order, then takes out the queued ones.
    // An update before the soonest time any listed timer can fire, with no
    // timer started or restarted anywhere since the last walk, looks at none.
    void Update();

private:
    // After a walk: how long from 'now' no listed timer can fire.
    void NoteQuietPeriod(uint32_t now, uint64_t schedulesBefore);

    std::vector<CTimer*> m_timers;
    // The quiet period the last walk worked out: from m_nQuietFrom, for
    // m_nQuietFor milliseconds, while the count of timer schedules is
    // m_nQuietSchedules.
    bool m_bQuiet = false;
    uint32_t m_nQuietFrom = 0;
    uint32_t m_nQuietFor = 0;
    uint64_t m_nQuietSchedules = 0;
    std::vector<CTimer*> m_removeQueue;
    // The index of the next timer to tick of each running update, the
    // outermost first.
    std::vector<size_t*> m_Cursors;
};

inline CTimer* IntVectorFindOrAdd(CTimerList& list, CTimer* timer) { return list.FindOrAdd(timer); }
inline void IntVectorRemove(CTimerList& list, CTimer* timer) { list.Remove(timer); }

// A stopwatch on the performance counter.
class CPerfTimer {
public:
    void Start();
    int64_t GetElapsedMs() const;

private:
    int64_t m_nStart = 0;
};

// A millisecond countdown on the performance counter.
// The shared module's heartbeat and other timers use the same class: it
// also restarts the count alone and shows its duration and start count.
class CCountdownTimer {
public:
    void Start(int32_t durationMs);
    // The current performance count only; the duration stays.
    void Restart();
    void Reset() { m_nStart = 0; }
    // The duration minus the elapsed milliseconds, never below 0.
    int32_t GetRemaining() const;
    int32_t GetDuration() const { return m_nDuration; }
    int64_t GetStartCount() const { return m_nStart; }

private:
    int32_t m_nDuration = 0;
    int64_t m_nStart = 0;
};

void SleepMs(uint32_t milliseconds);

// Starts a thread with the default stack size, running at once; null when the
// system refuses. The owner waits for it (threads are never terminated) and
// closes the handle.
HANDLE StartThreadSimple(LPTHREAD_START_ROUTINE function, void* parameter);

// Locks: recursive for the owning thread.
CRITICAL_SECTION* CreateLock();
void Lock(CRITICAL_SECTION* lock);
int Unlock(CRITICAL_SECTION* lock);
// The lock must not be held.
void DestroyLock(CRITICAL_SECTION* lock);
