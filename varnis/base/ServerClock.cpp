// The server clock estimate and the two small timers.
#include "ServerClock.h"

#include <algorithm>

#include "kyvwin.h"

CServerClock* g_pServerClock = nullptr;

uint64_t CServerClock::GetLocalTimeMs()
{
    FILETIME fileTime{};
    GetSystemTimeAsFileTime(&fileTime);
    const uint64_t ticks = (uint64_t(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
    return (ticks - KYV_FILETIME_UNIX_EPOCH) / 10000u;
}

uint64_t CServerClock::GetServerTimeMs() const
{
    const int32_t halfRoundTrip = m_RoundTrip.load() / 2;
    return GetLocalTimeMs() + uint64_t(int64_t(halfRoundTrip)) + uint64_t(m_Offset.load());
}

void CServerClock::SetServerTime(uint64_t serverMs)
{
    m_Offset.store(int64_t(serverMs - GetLocalTimeMs()));
}

void CServerClock::AddRoundTripSample(int32_t ms)
{
    std::lock_guard<std::mutex> guard(m_SampleLock);
    while (m_Samples.size() >= kMaxSamples)
        m_Samples.pop_front();
    m_Samples.push_back(ms);

    int32_t minimum = m_Samples.front();
    int32_t maximum = m_Samples.front();
    // Worked out wide and signed: a server that echoes its stamps later than
    // they arrive gives samples below zero, and an unsigned mean of those
    // would put every clock days ahead. The mean of 32-bit samples stays
    // within 32 bits.
    int64_t sum = 0;
    for (int32_t sample : m_Samples) {
        minimum = std::min(minimum, sample);
        maximum = std::max(maximum, sample);
        sum += sample;
    }
    const int64_t count = int64_t(m_Samples.size());
    if (count < 3)
        m_RoundTrip.store(maximum);
    else
        m_RoundTrip.store(int32_t((sum - maximum - minimum) / (count - 2)));
}

void CPeriodTimer::Start(int32_t period)
{
    m_Period = period;
    m_Start = timeGetTime();
}

uint32_t CPeriodTimer::GetElapsed() const
{
    const uint32_t now = timeGetTime();
    return now > m_Start ? now - m_Start : 0;
}
