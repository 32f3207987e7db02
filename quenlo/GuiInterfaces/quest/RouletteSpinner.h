// The treasure box's wheel: a highlight that speeds up evenly, runs round the
// ring at full speed and, once stopped, slows down evenly so that it comes to
// rest a chosen number of slots later. Every update derives the position from
// the time since the phase began, so the run does not depend on the frame
// rate. Distances are in slots, times in seconds of engine time.
#pragma once

#include <cstdint>

class RouletteSpinner {
public:
    enum Event : int32_t { kNone = 0, kStarted = 1, kFullSpeed = 2, kSlowing = 3, kArrived = 4 };
    enum Phase : int32_t { kAtRest = 0, kSpeedingUp = 1, kSlowingDown = 2, kFullSpeedPhase = 3 };

    // False, with nothing changed, for a start or target outside the ring or
    // a spin-up time or top speed that is not positive.
    bool Reset(int32_t start, int32_t target, int32_t ringSize, float spinUpTime, float topSpeed);
    // One step at engine time `now`; the result is left in m_nEvent.
    void Update(float now);
    // Puts the wheel at rest on the prize slot at once (no event).
    void Settle(int32_t prizeSlot);

    int32_t m_nEvent = kNone;
    int32_t m_nPhase = kAtRest;
    int32_t m_nPreviousPhase = kAtRest;
    int32_t m_nStoppingDistance = 0;
    int32_t m_nCurrentSlot = 0;
    int32_t m_nStartSlot = 0;
    int32_t m_nTargetSlot = 0;
    int32_t m_nRingSize = 0;
    float m_fSpinUpTime = 0.0f;
    float m_fTopSpeed = 0.0f;
    float m_fSpeed = 0.0f;
    float m_fDistance = 0.0f;
    float m_fAcceleration = 0.0f;
    float m_fPhaseStartTime = 0.0f;
    // The last time at which the slowing wheel still had a positive speed.
    float m_fLastMovingTime = 0.0f;
};
