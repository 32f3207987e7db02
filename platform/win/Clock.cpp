// The one platform clock behind every time call of the modules.
#include "kyvwin.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>

namespace {

// Set and advanced under the lock; read without it, as every frame reads the
// time many times.
struct ManualClock {
    std::mutex lock;
    bool manual = false;
    std::atomic<uint64_t> monotonicUs{0};
    std::atomic<uint64_t> unixUs{0};
};

ManualClock& Clock()
{
    static ManualClock clock;
    return clock;
}

// The switch that the time calls read without a lock. It is stored after the manual times, with
// release order, so a reader that sees true also sees those times.
std::atomic<bool> g_manual{false};

uint64_t RealMonotonicUs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole microseconds, the rest cut off: 2 s and 500999 ns give 2000500.
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

uint64_t RealUnixUs()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return uint64_t(ts.tv_sec) * 1000000u + uint64_t(ts.tv_nsec) / 1000u;
}

uint64_t MonotonicUs()
{
    if (!g_manual.load(std::memory_order_acquire))
        return RealMonotonicUs();
    return Clock().monotonicUs.load(std::memory_order_acquire);
}

uint64_t UnixUs()
{
    if (!g_manual.load(std::memory_order_acquire))
        return RealUnixUs();
    return Clock().unixUs.load(std::memory_order_acquire);
}

} // namespace

// The cut to 32 bits wraps to zero after about 49.7 days; an unsigned difference of two readings
// stays right across one wrap.
extern "C" DWORD timeGetTime(void)
{
    return DWORD(MonotonicUs() / 1000u);
}

extern "C" DWORD GetTickCount(void)
{
    return DWORD(MonotonicUs() / 1000u);
}

extern "C" BOOL QueryPerformanceCounter(LARGE_INTEGER* counter)
{
    if (!counter)
        return FALSE;
    // One tick is a microsecond, so KYV_PERF_FREQUENCY has to stay in step with this unit.
    counter->QuadPart = LONGLONG(MonotonicUs());
    return TRUE;
}

extern "C" BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = KYV_PERF_FREQUENCY;
    return TRUE;
}

extern "C" void GetSystemTimeAsFileTime(FILETIME* fileTime)
{
    if (!fileTime)
        return;
    // A FILETIME counts steps of 100 ns, ten to a microsecond, from its own epoch; the constant
    // shifts the Unix time onto it.
    const uint64_t ft = UnixUs() * 10u + KYV_FILETIME_UNIX_EPOCH;
    fileTime->dwLowDateTime = DWORD(ft);
    fileTime->dwHighDateTime = DWORD(ft >> 32);
}

namespace {
// Adds up the times asked for, not the times slept, so it grows under a manual clock too.
std::atomic<uint64_t> g_sleptMs{0};
}

uint64_t KyvGetSleptMs()
{
    return g_sleptMs.load(std::memory_order_relaxed);
}

extern "C" void Sleep(DWORD milliseconds)
{
    g_sleptMs.fetch_add(milliseconds, std::memory_order_relaxed);
    // A manual clock does not move by sleeping; the thread still yields.
    if (milliseconds == 0 || g_manual.load(std::memory_order_acquire)) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// Takes milliseconds and keeps microseconds: 5 is stored as 5000. Both times must be in place
// before g_manual turns true.
void KyvClockSetManual(uint64_t monotonicMs, uint64_t unixMs)
{
    std::lock_guard<std::mutex> guard(Clock().lock);
    Clock().monotonicUs.store(monotonicMs * 1000u, std::memory_order_release);
    Clock().unixUs.store(unixMs * 1000u, std::memory_order_release);
    Clock().manual = true;
    g_manual.store(true, std::memory_order_release);
}

void KyvClockAdvance(uint64_t milliseconds)
{
    std::lock_guard<std::mutex> guard(Clock().lock);
    // The two additions are separate, so a reader without the lock may see the first clock moved
    // and the second not yet. Under the real clock they touch only stored values, which
    // KyvClockSetManual overwrites.
    Clock().monotonicUs.fetch_add(milliseconds * 1000u, std::memory_order_acq_rel);
    Clock().unixUs.fetch_add(milliseconds * 1000u, std::memory_order_acq_rel);
}

void KyvClockSetReal(void)
{
    std::lock_guard<std::mutex> guard(Clock().lock);
    Clock().manual = false;
    // The manual times stay stored but are no longer read.
    g_manual.store(false, std::memory_order_release);
}

bool KyvClockIsManual(void)
{
    return g_manual.load(std::memory_order_acquire);
}
