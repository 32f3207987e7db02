// The movement types that need no path search: walking to a point (1) or
// in a direction (2), jumping (3), flying along a track of the level (4),
// being placed at a point (5), rushing to a point at a given speed (8) and
// the NPC's walk along the ground (9).
#pragma once

#include "MoveBase.h"

// Walks at the record's move speed until PointStep finds the target passed.
class CPointMovement : public CMoveBase {
public:
    using CMoveBase::CMoveBase;
    uint32_t GetMoveType() override { return 1; }
    int32_t Start(const CMoveCommand& command) override;
    int32_t ApplyCommand(const CMoveCommand& command) override;
    int32_t Tick() override;
};

// Has no target: it keeps its heading until a direction command comes through ApplyCommand.
class CDirMovement : public CMoveBase {
public:
    using CMoveBase::CMoveBase;
    uint32_t GetMoveType() override { return 2; }
    int32_t Start(const CMoveCommand& command) override;
    int32_t ApplyCommand(const CMoveCommand& command) override;
    int32_t Tick() override;
};

// Runs through states 4 (rise), 5 (fall), 8 (touch-down) and 10 (landed), timed from the record's
// jump start time.
class CJumpMovement : public CMoveBase {
public:
    // Seconds after Start in which Tick leaves the velocity alone; the curve's clock already runs.
    static constexpr float kWindUp = 0.2f;
    static constexpr float kUpSpeed = 1200.0f;
    // Loss of upward speed per second; with kUpSpeed the top is at 1200 / 2000 = 0.6 seconds.
    static constexpr float kSlowing = 2000.0f;
    static constexpr float kRiseTime = 0.9f;

    using CMoveBase::CMoveBase;
    uint32_t GetMoveType() override { return 3; }
    // Stopping in mid-air counts as landing, which gives gravity back.
    void Stop() override { Land(); }
    int32_t AllowSwitch(uint32_t newType) override;
    int32_t Start(const CMoveCommand& command) override;
    int32_t ApplyCommand(const CMoveCommand& command) override;
    int32_t Tick() override;

private:
    int32_t Land();
};

// States are 11 (started), 12 (flying) and 13 (landed). Position follows from the clock, and the
// track must be a BezierCurve.
class CFlyMovement : public CMoveBase {
public:
    static constexpr float kBankStep = 0.03141593f;

    using CMoveBase::CMoveBase;
    uint32_t GetMoveType() override { return 4; }
    int32_t AllowSwitch(uint32_t newType) override;
    int32_t Start(const CMoveCommand& command) override;
    int32_t ApplyCommand(const CMoveCommand& command) override;
    int32_t Tick() override;

private:
    int32_t Land();
};

// Done within Start, so it has no tick of its own.
class CTransmitMovement : public CMoveBase {
public:
    using CMoveBase::CMoveBase;
    uint32_t GetMoveType() override { return 5; }
    int32_t Start(const CMoveCommand& command) override;
    int32_t ApplyCommand(const CMoveCommand& command) override;
    int32_t Tick() override { return 0; }
};

// Moves like the point walk, but silently and at the command's own speed.
class CRushMove : public CMoveBase {
public:
    using CMoveBase::CMoveBase;
    uint32_t GetMoveType() override { return 8; }
    int32_t AllowSwitch(uint32_t newType) override;
    int32_t Start(const CMoveCommand& command) override;
    int32_t ApplyCommand(const CMoveCommand& command) override;
    int32_t Tick() override;
    float GetRushSpeed() const { return m_fRushSpeed; }

private:
    // Set by Start and used by each tick; the record's move speed stays untouched.
    float m_fRushSpeed = 0.0f;
};

// Takes commands of any type and sets the owner on the ground at each tick under way.
class CNpcMove : public CMoveBase {
public:
    using CMoveBase::CMoveBase;
    uint32_t GetMoveType() override { return 9; }
    int32_t Start(const CMoveCommand& command) override;
    int32_t ApplyCommand(const CMoveCommand& command) override;
    int32_t Tick() override;
};
