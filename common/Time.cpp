#include "KyvTime.h"

#include <algorithm>
#include <atomic>

float GetTimeSeconds()
{
    return static_cast<float>(static_cast<double>(timeGetTime()) * 0.001);
}

namespace {
int64_t g_perfTicksPerMs = 0;

int64_t PerfNow()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// Whether the millisecond clock has moved past the given tick. The clock
// wraps after 49.7 days; comparing the difference keeps timers running
// across the wrap.
bool IsAfter(uint32_t now, uint32_t tick)
{
    return static_cast<int32_t>(now - tick) > 0;
}
} // namespace

int64_t GetPerfTicksPerMs()
{
    if (g_perfTicksPerMs == 0) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        g_perfTicksPerMs = frequency.QuadPart / 1000;
        if (g_perfTicksPerMs <= 0)
            g_perfTicksPerMs = 1;
    }
    return g_perfTicksPerMs;
}

// --- CTimer ------------------------------------------------------------------------

namespace {
// Timers may be started on any thread.
std::atomic<uint64_t> g_nTimerSchedules{0};
} // namespace

uint64_t CTimer::GetScheduleCount() { return g_nTimerSchedules.load(std::memory_order_relaxed); }

CTimer::CTimer(CTimerCallback* callback, uint32_t intervalMs) : m_nInterval(intervalMs), m_pCallback(callback) {}

CTimer::~CTimer()
{
    if (m_pDeletedDuringTick)
        *m_pDeletedDuringTick = true;
    delete m_pCallback;
}

void CTimer::Start(bool restart)
{
    if (restart)
        m_nLastTick = timeGetTime();
    m_bActive = true;
    g_nTimerSchedules.fetch_add(1, std::memory_order_relaxed);
}

void CTimer::Restart(uint32_t intervalMs)
{
    m_nInterval = intervalMs;
    m_nLastTick = timeGetTime();
    g_nTimerSchedules.fetch_add(1, std::memory_order_relaxed);
}

uint32_t CTimer::GetElapsed() const
{
    uint32_t now = timeGetTime();
    return IsAfter(now, m_nLastTick) ? now - m_nLastTick : 0;
}

void CTimer::Tick()
{
    if (m_bActive)
        Tick(timeGetTime());
}

bool CTimer::Tick(uint32_t now)
{
    if (!m_bActive)
        return false;
    if (!IsAfter(now, m_nLastTick))
        return false;
    if (now - m_nLastTick <= m_nInterval)
        return false;
    if (m_bOneShot)
        m_bActive = false;
    if (m_pCallback) {
        bool deleted = false;
        bool* outer = m_pDeletedDuringTick;
        m_pDeletedDuringTick = &deleted;
        m_pCallback->OnTimer(this);
        if (deleted) {
            if (outer)
                *outer = true;
            return true;
        }
        m_pDeletedDuringTick = outer;
    }
    // The period advances by the interval, not to now: a repeating timer
    // that fell behind fires once per tick until it has caught up.
    m_nLastTick += m_nInterval;
    return true;
}

// --- CTimerList ----------------------------------------------------------------------

namespace {
CTimerList* g_pTimerList = nullptr;
}

CTimerList* CTimerList::CreateInstance()
{
    if (!g_pTimerList)
        g_pTimerList = new CTimerList;
    return g_pTimerList;
}

void CTimerList::DestroyInstance()
{
    delete g_pTimerList;
    g_pTimerList = nullptr;
}

CTimerList* CTimerList::GetInstance() { return g_pTimerList; }

CTimer* CTimerList::FindOrAdd(CTimer* timer)
{
    auto it = std::find(m_timers.begin(), m_timers.end(), timer);
    if (it != m_timers.end() && timer)
        return *it;
    m_timers.push_back(timer);
    // The new timer may be due before the quiet period ends.
    m_bQuiet = false;
    return timer;
}

void CTimerList::Remove(CTimer* timer)
{
    auto it = std::find(m_timers.begin(), m_timers.end(), timer);
    if (it == m_timers.end())
        return;
    size_t index = static_cast<size_t>(it - m_timers.begin());
    m_timers.erase(it);
    // Keep each running update on the timer it was going to tick next.
    for (size_t* next : m_Cursors)
        if (index < *next)
            --*next;
}

void CTimerList::QueueRemove(CTimer* timer)
{
    if (Contains(timer))
        m_removeQueue.push_back(timer);
}

bool CTimerList::Contains(const CTimer* timer) const
{
    return std::find(m_timers.begin(), m_timers.end(), timer) != m_timers.end();
}

void CTimerList::Update()
{
    uint32_t now = timeGetTime();
    const uint64_t schedules = CTimer::GetScheduleCount();
    const bool quiet = m_bQuiet && schedules == m_nQuietSchedules && now - m_nQuietFrom < m_nQuietFor;
    if (!quiet) {
        size_t next = 0;
        m_Cursors.push_back(&next);
        while (next < m_timers.size()) {
            CTimer* timer = m_timers[next++];
            // A timer whose callback runs (it opened a modal loop, which runs
            // this update) is not ticked into its callback again.
            if (timer && !timer->IsInCallback() &&
                std::find(m_removeQueue.begin(), m_removeQueue.end(), timer) == m_removeQueue.end() &&
                timer->Tick(now))
                now = timeGetTime(); // the callback may have taken a while
        }
        m_Cursors.pop_back();
        NoteQuietPeriod(now, schedules);
    }
    if (!m_Cursors.empty())
        return;
    for (CTimer* timer : m_removeQueue)
        Remove(timer);
    m_removeQueue.clear();
}

void CTimerList::NoteQuietPeriod(uint32_t now, uint64_t schedulesBefore)
{
    // A timer fires on a tick when strictly more than its interval has
    // passed since its period began (and that beginning is not ahead of the
    // clock). Walking again sooner than needed is harmless, so the period is
    // kept short of the clock's half range and ends at the first doubt.
    constexpr uint64_t kLongest = 0x40000000u;
    uint64_t quietFor = kLongest;
    for (const CTimer* timer : m_timers) {
        if (!timer || !timer->IsActive())
            continue;
        const uint64_t interval = timer->GetInterval();
        const uint32_t since = now - timer->GetLastTick();
        uint64_t wait = 0;
        if (int32_t(since) < 0) // the period begins ahead of the clock
            wait = uint64_t(uint32_t(0u - since)) + interval + 1;
        else if (since <= interval)
            wait = interval + 1 - since;
        quietFor = std::min(quietFor, wait);
    }
    m_bQuiet = quietFor > 0;
    m_nQuietFrom = now;
    m_nQuietFor = uint32_t(quietFor);
    m_nQuietSchedules = schedulesBefore;
}

// --- Stopwatches ----------------------------------------------------------------------

void CPerfTimer::Start() { m_nStart = PerfNow(); }

int64_t CPerfTimer::GetElapsedMs() const { return (PerfNow() - m_nStart) / GetPerfTicksPerMs(); }

void CCountdownTimer::Start(int32_t durationMs)
{
    m_nDuration = durationMs;
    m_nStart = PerfNow();
}

void CCountdownTimer::Restart() { m_nStart = PerfNow(); }

int32_t CCountdownTimer::GetRemaining() const
{
    int32_t elapsed = static_cast<int32_t>((PerfNow() - m_nStart) / GetPerfTicksPerMs());
    int64_t remaining = static_cast<int64_t>(m_nDuration) - elapsed;
    return remaining < 1 ? 0 : static_cast<int32_t>(remaining);
}

// --- Sleep and locks -------------------------------------------------------------------

void SleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

HANDLE StartThreadSimple(LPTHREAD_START_ROUTINE function, void* parameter)
{
    return CreateThread(nullptr, 0, function, parameter, 0, nullptr);
}

CRITICAL_SECTION* CreateLock()
{
    auto* lock = new CRITICAL_SECTION;
    InitializeCriticalSection(lock);
    return lock;
}

void Lock(CRITICAL_SECTION* lock)
{
    if (lock)
        EnterCriticalSection(lock);
}

int Unlock(CRITICAL_SECTION* lock)
{
    if (lock)
        LeaveCriticalSection(lock);
    return 0;
}

void DestroyLock(CRITICAL_SECTION* lock)
{
    if (!lock)
        return;
    DeleteCriticalSection(lock);
    delete lock;
}
