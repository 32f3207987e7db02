// The common base of the movement types: the owner, its movement record and
// the steps every type shares (facing, halt, leg start, heading), plus the
// hooks through which movements reach the server shell and the movement
// spec above this layer.
#pragma once

#include <cstdint>

#include "Movement.h"
#include "ltbasedefs.h"

class CGameObjectBase;
struct CMoveState;

// Set by the server shell at start-up; null hooks do nothing.
struct MovementShellHooks {
    // The flight view range on and off (take-off and landing of the main
    // player).
    void (*pApplyFlightViewRange)() = nullptr;
    void (*pRevertFlightViewRange)() = nullptr;
    // Reports a flight as arrived (flight id, map key, position, seconds).
    void (*pSendFlightArrive)(uint32_t flightId, uint32_t mapKey, const LTVector& position, float seconds) = nullptr;
};
void SetMovementShellHooks(const MovementShellHooks& hooks);
const MovementShellHooks& GetMovementShellHooks();

// Installs the movement makers and the AI volume lookup for the object layer
// (module load).
void InstallMovements();

// Vector helpers of the movements.
namespace Move {
float Length(const LTVector& v);
float HorizontalLength(const LTVector& v);
LTVector Sub(const LTVector& a, const LTVector& b);
LTVector Scale(const LTVector& v, float k);
// The unit vector (zero for a zero vector).
LTVector Unit(const LTVector& v);
// The rotation whose forward axis is 'forward' (unit) and whose up axis is
// as near (0, 1, 0) as it can be.
LTRotation FacingRotation(const LTVector& forward);
// The forward axis of a rotation.
LTVector Forward(const LTRotation& rotation);
// 'rotation' turned about the unit axis by the angle (radians).
LTRotation TurnAbout(const LTRotation& rotation, const LTVector& axis, float angle);
float Now();
} // namespace Move

class CMoveBase : public IMovement {
public:
    explicit CMoveBase(CGameObjectBase* owner);

    void Activate() override {}
    void Stop() override {}
    int32_t AllowSwitch(uint32_t newType) override
    {
        (void)newType;
        return 1;
    }
    // Engine seconds since the movement's start (auto fly); 0 here.
    virtual float GetElapsedTime() { return 0.0f; }

    CGameObjectBase* GetOwner() const { return m_pOwner; }
    CMoveState* GetState() const { return m_pState; }

protected:
    HOBJECT Handle() const;
    LTVector OwnerPosition() const;
    void Notify(int32_t moveState);
    // The prologue of a tick: owner and record present and the movement
    // under way. A started movement (state 1) turns moving (2) on its first
    // tick, which the owner is told.
    bool UnderWay();
    // The record's rotation faces the horizontal part of the direction; a
    // zero horizontal part leaves it.
    void Face(const LTVector& direction);
    // Common checks of Start and ApplyCommand: owner and record present, and
    // (when 'testType') the command of this type; then the flags are taken
    // and the owner goes to the command's start position when bit 0 asks.
    bool Accept(const CMoveCommand& command, bool testType, bool moveToStart = true);
    int32_t HaltStep(bool notify = true, bool clearPath = false);
    void LegStart(const LTVector& target, float speed, bool notify = true);
    void HeadingStep(float speed);
    // The point movement's step in state 2: halts when the target is passed,
    // else steers on. 'position' is the owner's position to test with.
    void PointStep(const LTVector& position, float speed, bool notify);
    void SetObjectFlag(uint32_t flag, bool on);
    bool IsMainPlayer() const;
    bool IsServerPlayer() const;
    // {7, INLMSG_FLYSTATE, 2048, bit} with the shell's view range.
    void SendFlyState(bool flying);

    CGameObjectBase* m_pOwner;
    CMoveState* m_pState;
    uint32_t m_nWord = 0;
};
