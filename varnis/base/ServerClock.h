// The module's estimate of the game server's clock. The heartbeat answers
// feed it on the game thread; the network worker reads it for message stamps,
// so the shared fields are atomic and each read sees a whole value.
#pragma once

#include "KyvTime.h" // CCountdownTimer, the common library's

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

class CServerClock {
public:
    static constexpr size_t kMaxSamples = 10;

    // Milliseconds since 1970-01-01 00:00 UTC from the system clock.
    static uint64_t GetLocalTimeMs();
    // Local time + round trip / 2 + offset.
    uint64_t GetServerTimeMs() const;
    // The server's time as it reported it: offset = serverMs - local time.
    void SetServerTime(uint64_t serverMs);
    // Keeps the last ten samples; from three on, one extreme value at each
    // end is left out of the average.
    void AddRoundTripSample(int32_t ms);

    int32_t GetRoundTrip() const { return m_RoundTrip.load(); }
    int64_t GetOffset() const { return m_Offset.load(); }

private:
    std::atomic<int32_t> m_RoundTrip{0};
    std::atomic<int64_t> m_Offset{0};
    std::mutex m_SampleLock;
    std::deque<int32_t> m_Samples;
};

// The module's one clock: made at load, destroyed at unload.
extern CServerClock* g_pServerClock;

// A period measured on the multimedia timer.
class CPeriodTimer {
public:
    void Start(int32_t period);
    void Stop() { m_bRunning = false; }
    // Milliseconds since Start; 0 when the timer has wrapped since.
    uint32_t GetElapsed() const;

    bool IsRunning() const { return m_bRunning; }
    void SetRunning(bool running) { m_bRunning = running; }
    int32_t GetPeriod() const { return m_Period; }

private:
    bool m_bRunning = false;
    int32_t m_Period = 0;
    uint32_t m_Start = 0;
};

