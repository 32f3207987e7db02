// The client's sound listener, the switchable draw elements and the
// engine's random numbers.
#include <algorithm>
#include <cstdio>

#include "EngineCore.h"

// Serves the sound listener, the log of switch calls and random numbers, each with a setting side
// on CKyvEngine and a using side on the client or server interface. Listener and switch lines
// share the client state's lock, while random values have a lock of their own. Queued random
// values are used up before the generator is asked.
LTRESULT CEngineClient::GetSoundListener(bool* inside, LTVector* position, LTRotation* rotation)
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    // Each output is optional. The position is the stored one, while `inside` is reported as false
    // and the rotation as the default.
    if (inside)
        *inside = false;
    if (position)
        *position = state.m_SoundListener;
    if (rotation)
        *rotation = LTRotation();
    return LT_OK;
}

LTRESULT CEngineClient::EnableByHandle(uint32_t handle, bool on)
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    char line[48];
    // The longest line, "handle 4294967295 1", takes 20 bytes with its terminator, so 48 are
    // enough.
    std::snprintf(line, sizeof(line), "handle %u %d", handle, on ? 1 : 0);
    state.m_Switches.push_back(line);
    return LT_OK;
}

LTRESULT CEngineClient::EnableByCode(uint8_t code, bool on)
{
    CEngineClientState& state = m_pEngine->m_ClientState;
    std::lock_guard<std::mutex> guard(state.m_Lock);
    char line[48];
    std::snprintf(line, sizeof(line), "code %u %d", unsigned(code), on ? 1 : 0);
    state.m_Switches.push_back(line);
    return LT_OK;
}

namespace {

// The next value in [min, max]: a queued one (clamped), else the
// generator's.
double NextRandom(CKyvEngine::Impl::CRandomSource& source, double min, double max, bool integer)
{
    // Swapped bounds are put in order first, since std::clamp and both distributions require min
    // <= max.
    if (max < min)
        std::swap(min, max);
    std::lock_guard<std::mutex> guard(source.m_Lock);
    if (!source.m_Queued.empty()) {
        const double value = source.m_Queued.front();
        source.m_Queued.pop_front();
        // A queued 7 asked for in [0, 5] comes back as 5; it is used up either way.
        return std::clamp(value, min, max);
    }
    // Both ends can be drawn here. A double holds each int32_t exactly, so the bounds survive the
    // round trip.
    if (integer)
        return double(std::uniform_int_distribution<int64_t>(int64_t(min), int64_t(max))(source.m_Generator));
    return std::uniform_real_distribution<double>(min, max)(source.m_Generator);
}

} // namespace

float CEngineServer::GetRandomFloat(float min, float max)
{
    return float(NextRandom(m_pEngine->m_Random, min, max, false));
}

int32_t CEngineServer::GetRandomInt(int32_t min, int32_t max)
{
    // The cast drops a fraction, so a queued 2.7 becomes 2.
    return int32_t(NextRandom(m_pEngine->m_Random, min, max, true));
}

void CKyvEngine::SetSoundListener(const LTVector& position)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    m_pImpl->m_ClientState.m_SoundListener = position;
}

std::vector<std::string> CKyvEngine::GetSwitchCalls() const
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    // Returns a copy made under the lock, which later calls do not change.
    return m_pImpl->m_ClientState.m_Switches;
}

void CKyvEngine::ClearSwitchCalls()
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_ClientState.m_Lock);
    m_pImpl->m_ClientState.m_Switches.clear();
}

void CKyvEngine::QueueRandomValues(std::vector<double> values)
{
    std::lock_guard<std::mutex> guard(m_pImpl->m_Random.m_Lock);
    // Values are added behind those still waiting, and float and integer requests draw from the
    // same queue in order.
    for (double value : values)
        m_pImpl->m_Random.m_Queued.push_back(value);
}
