// The movement record that lives inside every game object and that all of
// its movements share: the move state, the last velocity and facing given to
// the engine, the speeds, the flight in progress and the path being walked.
// A switch of movement never resets it: the next movement starts from what
// the previous one left.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

struct FlightDisplayTemplate;
class ILTBaseClass;

struct CMoveState {
    // The move states in which an object counts as idle.
    static bool IsIdle(int32_t state) { return state == 3 || state == 10 || state == 13; }
    bool IsIdle() const { return IsIdle(m_State); }

    int32_t m_nTag = 1;
    // 1 started, 2 moving, 3 at rest, 4 rising, 5 falling, 8 touching down,
    // 10 jump landed, 11 taking off, 12 flying, 13 flight landed.
    int32_t m_State = 3;
    // The velocity last given to the engine.
    LTVector m_Velocity;
    // The facing last given to the object.
    LTRotation m_Rotation;
    // The start position of the last command an NPC movement took.
    LTVector m_CommandStart;
    // Where the running movement heads: the target point, the current
    // waypoint or the landing point.
    LTVector m_Target;
    // World units per second.
    float m_fMoveSpeed = 300.0f;
    // What SetObjectSpeed gets when an object comes to rest, and when it
    // starts moving.
    float m_fHaltFactor = 50.0f;
    float m_fMoveFactor = 2.0f;
    // Engine seconds.
    float m_fJumpStartTime = 0.0f;
    // The flags word of the last command taken (bit 0: it carried a start
    // position; bit 1 is the object code's).
    uint32_t m_Flags = 0;
    // The current flight's record and, for a track flight, its track object;
    // null when not flying.
    const FlightDisplayTemplate* m_pFlightRecord = nullptr;
    ILTBaseClass* m_pFlightTrack = nullptr;
    // Engine seconds.
    float m_fFlightStartTime = 0.0f;
    float m_fFlightTimeOffset = 0.0f;
    float m_fBankFactor = 0.0f;
    float m_fPrevBankAngle = 0.0f;
    // The points of the current path; the front is the next waypoint.
    std::vector<LTVector> m_Path;
    // The final target of an auto path or auto flight.
    LTVector m_Destination;
    // The map change an auto path or flight leaves for its object to take
    // when it comes to rest.
    uint32_t m_bPendingMapChange = 0;
    uint32_t m_nPendingMapId = 0;
    uint32_t m_nPendingValue = 0;
    // The object an arriving auto path notifies (64-bit server id).
    uint64_t m_nTargetObjectId = 0;

    void SetPendingMapChange(uint32_t mapId, uint32_t value)
    {
        m_bPendingMapChange = 1;
        m_nPendingMapId = mapId;
        m_nPendingValue = value;
    }
    // False when none was pending; clears it.
    bool TakePendingMapChange(uint32_t& mapId, uint32_t& value);
    void ClearPendingMapChange() { m_bPendingMapChange = m_nPendingMapId = m_nPendingValue = 0; }

    void SetPath(const std::vector<LTVector>& points) { m_Path = points; }
    // False when the path is empty.
    bool GetFrontPoint(LTVector& point) const;
    bool RemoveFrontPoint();
    void ClearPath() { m_Path.clear(); }

    // Keeps the path end 'distance' away from the target: drops the end
    // points closer than that and ends on the line towards the last one.
    void TrimPathToTarget(const LTVector& target, float distance);
    // Moves the path end back along its last leg (the leg from 'position'
    // when only one point is left); a leg no longer than 'distance' loses
    // its end point.
    void ShortenLastLeg(const LTVector& position, float distance);
};
