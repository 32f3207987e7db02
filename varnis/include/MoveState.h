// PLACEHOLDER. The movement record that lives inside every game object and
// that all of its movements share: the fields the specs read, until the
// movements are built.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

struct FlightDisplayTemplate;

struct CMoveState {
    // The move states in which an object counts as idle.
    static bool IsIdle(int32_t state) { return state == 3 || state == 10 || state == 13; }

    int32_t m_State = 3;
    // The current flight's record; null when not flying.
    const FlightDisplayTemplate* m_pFlightRecord = nullptr;
    // Engine seconds.
    float m_fFlightStartTime = 0.0f;
    // The points of the current path; the front is the next waypoint.
    std::vector<LTVector> m_Path;
    // Where the running movement heads.
    LTVector m_Target;
    // The value the main player reads back from its movement.
    uint32_t m_nValue = 0;
};
