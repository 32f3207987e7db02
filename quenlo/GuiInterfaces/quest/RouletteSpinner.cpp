/*
 * Moves a highlight round a ring of slots as a small state machine stepped by Update. Reset loads
 * a run and leaves it at rest; m_nPhase then has to be set from outside to kSpeedingUp and later
 * to kSlowingDown, together with the phase start time and, for the stop, the stopping distance.
 * Update goes from speeding up to full speed and from slowing down to rest by itself. An event
 * lasts one step, so it has to be read after each Update.
 */
#include "RouletteSpinner.h"

bool RouletteSpinner::Reset(int32_t start, int32_t target, int32_t ringSize, float spinUpTime, float topSpeed)
{
    // The negated comparisons refuse NaN too, and the range test on start implies a ring of at
    // least one slot.
    if (start < 0 || start >= ringSize || target < 0 || target >= ringSize || !(spinUpTime > 0.0f) ||
        !(topSpeed > 0.0f))
        return false;
    m_nEvent = kNone;
    m_nPhase = kAtRest;
    m_nPreviousPhase = kAtRest;
    m_nStoppingDistance = 0;
    m_nCurrentSlot = start;
    m_nStartSlot = start;
    m_nTargetSlot = target;
    m_nRingSize = ringSize;
    m_fSpinUpTime = spinUpTime;
    m_fTopSpeed = topSpeed;
    m_fSpeed = 0.0f;
    m_fDistance = 0.0f;
    m_fPhaseStartTime = 0.0f;
    m_fAcceleration = topSpeed / spinUpTime;
    return true;
}

void RouletteSpinner::Update(float now)
{
    m_nEvent = kNone;
    float position = 0.0f;
    bool arrived = false;
    switch (m_nPhase) {
    case kSpeedingUp: {
        if (m_nPreviousPhase == kAtRest)
            m_nEvent = kStarted;
        const float t = now - m_fPhaseStartTime;
        m_fSpeed = m_fAcceleration * t;
        // Distance under even acceleration: a top speed of 20 reached in 2 seconds means 10 slots
        // per second squared, and 20 * 2 / 2 = 20 slots travelled.
        m_fDistance = m_fSpeed * t / 2.0f;
        if (m_fSpeed >= m_fTopSpeed) {
            m_fPhaseStartTime = now;
            m_fSpeed = m_fTopSpeed;
            m_nPhase = kFullSpeedPhase;
            m_nEvent = kFullSpeed;
        }
        position = m_fDistance;
        break;
    }
    case kFullSpeedPhase:
        m_fDistance += m_fSpeed * (now - m_fPhaseStartTime);
        if (m_fDistance > float(m_nRingSize))
            m_fDistance -= float(m_nRingSize);
        // In this phase the start time marks the last step, so each step adds only its own
        // distance.
        m_fPhaseStartTime = now;
        position = m_fDistance;
        break;
    case kSlowingDown: {
        if (m_nPreviousPhase == kFullSpeedPhase)
            m_nEvent = kSlowing;
        const float t = now - m_fPhaseStartTime;
        const float v = m_fTopSpeed - m_fAcceleration * t;
        float run = 0.0f;
        if (v > 0.0f) {
            m_fLastMovingTime = now;
            run = m_fTopSpeed * t - m_fAcceleration * t * t / 2.0f;
        } else {
            // The wheel creeps on at its last positive speed until it arrives.
            const float u = m_fLastMovingTime - m_fPhaseStartTime;
            run = m_fTopSpeed * u - m_fAcceleration * u * u / 2.0f + (now - m_fLastMovingTime) * m_fSpeed;
        }
        position = run + m_fDistance;
        // m_fDistance stays frozen as the offset of the braking run: with 5.5 in it and a stopping
        // distance of 20, the wheel arrives once position reaches 25.
        arrived = int32_t(position) >= m_nStoppingDistance + int32_t(m_fDistance);
        if (v > 0.0f)
            m_fSpeed = v;
        if (arrived) {
            m_fSpeed = 0.0f;
            m_nPhase = kAtRest;
            m_nEvent = kArrived;
            m_fPhaseStartTime = now;
            m_nStoppingDistance = 0;
            m_fDistance = 0.0f;
            // The run may end a slot short of the target; the wheel rests on it.
            m_nCurrentSlot = m_nTargetSlot;
        }
        break;
    }
    default:
        return;
    }
    // A spinner that was never Reset has ring size 0, which must not reach the modulo.
    if (!arrived && m_nRingSize > 0)
        m_nCurrentSlot = int32_t(position) % m_nRingSize;
    m_nPreviousPhase = m_nPhase;
}

void RouletteSpinner::Settle(int32_t prizeSlot)
{
    if (prizeSlot >= 0 && prizeSlot <= m_nRingSize)
        m_nTargetSlot = prizeSlot;
    m_nPhase = kAtRest;
    m_nPreviousPhase = kAtRest;
    m_nStoppingDistance = 0;
    m_nCurrentSlot = m_nTargetSlot;
    m_fSpeed = 0.0f;
    m_fDistance = 0.0f;
    m_fPhaseStartTime = 0.0f;
    m_fAcceleration = m_fSpinUpTime > 0.0f ? m_fTopSpeed / m_fSpinUpTime : 0.0f;
}
