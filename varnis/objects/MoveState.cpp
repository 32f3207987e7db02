// The movement record's path and pending-map operations.
#include "MoveState.h"

#include <cmath>

namespace {

float Distance(const LTVector& a, const LTVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// from + unit(to - from) * length; 'from' itself for a zero direction.
LTVector Along(const LTVector& from, const LTVector& to, float length)
{
    const float d = Distance(to, from);
    if (d <= 0.0f)
        return from;
    const float k = length / d;
    return LTVector(from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k, from.z + (to.z - from.z) * k);
}

} // namespace

// Hands the pending change over once: the values are read before the clear, and a second call
// returns false. Both outputs are written even when nothing was pending, so the result must be
// tested first.
bool CMoveState::TakePendingMapChange(uint32_t& mapId, uint32_t& value)
{
    const bool pending = m_bPendingMapChange != 0;
    mapId = m_nPendingMapId;
    value = m_nPendingValue;
    ClearPendingMapChange();
    return pending;
}

bool CMoveState::GetFrontPoint(LTVector& point) const
{
    if (m_Path.empty())
        return false;
    point = m_Path.front();
    return true;
}

bool CMoveState::RemoveFrontPoint()
{
    if (m_Path.empty())
        return false;
    m_Path.erase(m_Path.begin());
    return true;
}

// Ends the path 'distance' short of the target. With x positions 0, 600, 900, 1000, target 1000
// and distance 300, the points 1000 and 900 go, 600 stays, and 700 is appended. A path of one
// point is left as it is.
void CMoveState::TrimPathToTarget(const LTVector& target, float distance)
{
    if (m_Path.size() <= 1)
        return;
    LTVector last = m_Path.back();
    m_Path.pop_back();
    while (!m_Path.empty() && Distance(m_Path.back(), target) < distance) {
        last = m_Path.back();
        m_Path.pop_back();
    }
    // When no point is left, 'last' is still the first point of the path, which then gives the
    // direction.
    if (!m_Path.empty())
        last = m_Path.back();
    m_Path.push_back(Along(target, last, distance));
}

// Works on the last leg only, measured from 'position' when a single point is left. A leg of 1000
// with distance 300 now ends at 800; a leg no longer than the distance is dropped.
void CMoveState::ShortenLastLeg(const LTVector& position, float distance)
{
    if (m_Path.empty())
        return;
    const LTVector end = m_Path.back();
    const LTVector from = m_Path.size() == 1 ? position : m_Path[m_Path.size() - 2];
    const float leg = Distance(end, from);
    const bool drop = m_Path.size() == 1 ? distance >= leg : leg <= distance;
    if (drop)
        m_Path.pop_back();
    else
        m_Path.back() = Along(from, end, leg - distance + 100.0f);
}
