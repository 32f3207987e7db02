#include "KyvTime.h"

#include <algorithm>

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
}

void CTimer::Restart(uint32_t intervalMs)
{
    m_nInterval = intervalMs;
    m_nLastTick = timeGetTime();
}

uint32_t CTimer::GetElapsed() const
{
    uint32_t now = timeGetTime();
    return IsAfter(now, m_nLastTick) ? now - m_nLastTick : 0;
}

void CTimer::Tick()
{
    if (!m_bActive)
        return;
    uint32_t now = timeGetTime();
    if (!IsAfter(now, m_nLastTick))
        return;
    if (now - m_nLastTick <= m_nInterval)
        return;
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
            return;
        }
        m_pDeletedDuringTick = outer;
    }
    // The period advances by the interval, not to now: a repeating timer
    // that fell behind fires once per tick until it has caught up.
    m_nLastTick += m_nInterval;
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
    size_t next = 0;
    m_Cursors.push_back(&next);
    while (next < m_timers.size()) {
        CTimer* timer = m_timers[next++];
        // A timer whose callback runs (it opened a modal loop, which runs
        // this update) is not ticked into its callback again.
        if (timer && !timer->IsInCallback() &&
            std::find(m_removeQueue.begin(), m_removeQueue.end(), timer) == m_removeQueue.end())
            timer->Tick();
    }
    m_Cursors.pop_back();
    if (!m_Cursors.empty())
        return;
    for (CTimer* timer : m_removeQueue)
        Remove(timer);
    m_removeQueue.clear();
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
