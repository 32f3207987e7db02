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
    uint32_t m_FlightValue = 0;
    uint64_t m_TargetId = 0;
    uint32_t m_Unused2 = 0;
    uint32_t m_MoveType = 0;
    uint32_t m_Distance = 0;
    uint32_t m_Param = 0;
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
    void SetParam(uint32_t param) { m_Param = param; }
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
