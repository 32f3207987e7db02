// The movement command a game object takes: what the server shell builds
// from the client's movement input, and the move types.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

// The record the shell hands to a game object's movement (cleared first).
struct CMoveCommand {
    uint32_t m_Flags = 0;
    LTVector m_StartPosition;
    LTVector m_TargetPosition;
    LTVector m_Direction;
    uint32_t m_FlightId = 0;
    // Seconds of the flight already flown (the shell leaves it unset).
    float m_fTimeOffset = 0.0f;
    uint64_t m_TargetId = 0;
    // Units per second of a rush (the shell leaves it unset).
    float m_fRushSpeed = 0.0f;
    uint32_t m_MoveType = 0;
    // The distance to keep from the target (auto path, with the flags below)
    // and the value an auto path or flight leaves with its map change.
    uint32_t m_Distance = 0;
    // The map an auto path or flight aims at.
    uint32_t m_MapId = 0;
    // Keep-distance flag, and trim-at-target flag.
    uint8_t m_bDistanceSet = 0;
    uint8_t m_bTargetFlag = 0;

    void Clear() { *this = CMoveCommand(); }
    bool HasStartPosition() const { return (m_Flags & 1) != 0; }
    void SetStartFromPosition() { m_Flags = 1; }
    void SetMoveType(uint32_t type) { m_MoveType = type; }
    void SetTargetId(uint64_t id) { m_TargetId = id; }
    void SetDistance(uint32_t distance)
    {
        m_Distance = distance;
        m_bDistanceSet = 1;
    }
    void SetMapId(uint32_t mapId) { m_MapId = mapId; }
    void SetTargetFlag(bool flag) { m_bTargetFlag = flag ? 1 : 0; }
};

enum EMoveType : uint32_t {
    kMovePoint = 1,
    kMoveDirection = 2,
    kMoveJump = 3,
    kMoveFly = 4,
    kMoveTransmit = 5,
    kMoveAutoPath = 6,
    kMoveAutoFly = 7,
    kMoveRush = 8,
    kMoveNpc = 9,
};
