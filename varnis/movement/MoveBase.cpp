// The movement base: shared steps and the hooks.
#include "MoveBase.h"

#include <cmath>

#include "ClientNotify.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "GameObjectBase.h"
#include "InlMsg.h"
#include "MoveCommand.h"
#include "MoveState.h"
#include "ServerObjectMgr.h"
#include "iltcommon.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

// Shared steps for movements: vector and rotation helpers, and a base that drives an owner object
// through its move state. Accept takes a command, LegStart sets state 1 and a velocity, UnderWay
// turns 1 into 2, HeadingStep or PointStep keeps the object going and HaltStep sets 3. The
// velocity is written to the state first and handed to the physics from there. Several steps use
// m_pState without a test, so Accept or UnderWay has to succeed first.
MovementShellHooks g_ShellHooks;
constexpr uint32_t kFlyStateKind = 2048;

} // namespace

void SetMovementShellHooks(const MovementShellHooks& hooks)
{
    g_ShellHooks = hooks;
}

const MovementShellHooks& GetMovementShellHooks()
{
    return g_ShellHooks;
}

namespace Move {

float Length(const LTVector& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

float HorizontalLength(const LTVector& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

LTVector Sub(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x - b.x, a.y - b.y, a.z - b.z);
}

LTVector Scale(const LTVector& v, float k)
{
    return LTVector(v.x * k, v.y * k, v.z * k);
}

LTVector Unit(const LTVector& v)
{
    const float length = Length(v);
    return length > 0.0f ? Scale(v, 1.0f / length) : LTVector();
}

// forward must have unit length, since up is built from it without scaling. (0, 0, 1) gives right
// (1, 0, 0) and up (0, 1, 0), the identity.
LTRotation FacingRotation(const LTVector& forward)
{
    // right = up x forward, up' = forward x right.
    LTVector right = Unit(LTVector(forward.z, 0.0f, -forward.x));
    // Straight up or down has no horizontal part to take right from, so the x axis stands in.
    if (Length(right) <= 0.0f)
        right = LTVector(1.0f, 0.0f, 0.0f);
    const LTVector up(forward.y * right.z - forward.z * right.y, forward.z * right.x - forward.x * right.z,
                      forward.x * right.y - forward.y * right.x);
    LTMatrix matrix;
    const LTVector axes[3] = {right, up, forward};
    for (int column = 0; column < 3; ++column) {
        matrix.m[0][column] = axes[column].x;
        matrix.m[1][column] = axes[column].y;
        matrix.m[2][column] = axes[column].z;
    }
    matrix.m[3][3] = 1.0f;
    LTRotation rotation;
    MatrixToQuaternion(rotation, matrix);
    return rotation;
}

LTVector Forward(const LTRotation& rotation)
{
    // This is the third column of the rotation matrix, where FacingRotation puts forward; the
    // identity gives (0, 0, 1).
    const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
    return LTVector(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
}

LTRotation TurnAbout(const LTRotation& rotation, const LTVector& axis, float angle)
{
    // The turn is multiplied on the left, so it acts after the rotation, about world axes. axis
    // must be a unit vector and angle is in radians: from the identity, pi / 2 about y gives (0,
    // 0.707, 0, 0.707), which faces (1, 0, 0).
    const float s = std::sin(angle * 0.5f), c = std::cos(angle * 0.5f);
    const float ax = axis.x * s, ay = axis.y * s, az = axis.z * s, aw = c;
    const float bx = rotation.m_Quat[0], by = rotation.m_Quat[1], bz = rotation.m_Quat[2], bw = rotation.m_Quat[3];
    return LTRotation(aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
                      aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz);
}

float Now()
{
    return g_pLTServer ? g_pLTServer->GetTime() : 0.0f;
}

} // namespace Move

CMoveBase::CMoveBase(CGameObjectBase* owner) : m_pOwner(owner), m_pState(owner ? owner->GetMoveState() : nullptr) {}

HOBJECT CMoveBase::Handle() const
{
    return m_pOwner ? m_pOwner->GetHandle() : nullptr;
}

LTVector CMoveBase::OwnerPosition() const
{
    LTVector position;
    if (m_pOwner)
        m_pOwner->GetPosition(position);
    return position;
}

void CMoveBase::Notify(int32_t moveState)
{
    if (m_pOwner)
        m_pOwner->OnMoveStateChanged(uint32_t(moveState));
}

bool CMoveBase::UnderWay()
{
    if (!m_pOwner || !m_pState)
        return false;
    // The state is read again after Notify, so a change made there counts. States other than 1 and
    // 2 give false.
    if (m_pState->m_State == 1) {
        m_pState->m_State = 2;
        Notify(2);
    }
    return m_pState->m_State == 2;
}

void CMoveBase::Face(const LTVector& direction)
{
    const LTVector flat(direction.x, 0.0f, direction.z);
    // A direction with no horizontal part keeps the old rotation. Only the state changes here;
    // callers pass it on with SetRotation.
    if (Move::Length(flat) > 0.0f)
        m_pState->m_Rotation = Move::FacingRotation(Move::Unit(flat));
}

bool CMoveBase::Accept(const CMoveCommand& command, bool testType, bool moveToStart)
{
    if (!m_pOwner || !m_pState)
        return false;
    // Both tests come before the first write, so a refused command leaves the flags and the
    // position alone.
    if (testType && command.m_MoveType != GetMoveType())
        return false;
    m_pState->m_Flags = command.m_Flags;
    if (moveToStart && command.HasStartPosition())
        m_pOwner->MoveTo(command.m_StartPosition);
    return true;
}

int32_t CMoveBase::HaltStep(bool notify, bool clearPath)
{
    // An idle state is left alone and no notice is sent, yet the result is still 1.
    if (m_pState->IsIdle())
        return 1;
    m_pState->m_Velocity = LTVector();
    if (clearPath)
        m_pState->ClearPath();
    m_pState->m_State = 3;
    if (g_pLTPhysics) {
        g_pLTPhysics->SetObjectSpeed(Handle(), m_pState->m_fHaltFactor);
        g_pLTPhysics->SetVelocity(Handle(), &m_pState->m_Velocity);
    }
    if (notify)
        Notify(3);
    return 1;
}

void CMoveBase::LegStart(const LTVector& target, float speed, bool notify)
{
    const LTVector direction = Move::Sub(target, OwnerPosition());
    m_pState->m_Target = target;
    Face(direction);
    // The velocity keeps the vertical part of the direction, whereas Face turned only
    // horizontally.
    m_pState->m_Velocity = Move::Scale(Move::Unit(direction), speed);
    m_pState->m_State = 1;
    m_pOwner->SetRotation(m_pState->m_Rotation);
    if (g_pLTPhysics) {
        g_pLTPhysics->SetObjectSpeed(Handle(), m_pState->m_fMoveFactor);
        g_pLTPhysics->SetVelocity(Handle(), &m_pState->m_Velocity);
    }
    if (notify)
        Notify(1);
}

void CMoveBase::HeadingStep(float speed)
{
    const LTVector unit = Move::Unit(m_pState->m_Velocity);
    LTVector velocity;
    if (g_pLTPhysics)
        g_pLTPhysics->GetVelocity(Handle(), &velocity);
    velocity.x = unit.x * speed;
    velocity.z = unit.z * speed;
    m_pState->m_Velocity = velocity;
    if (g_pLTPhysics)
        g_pLTPhysics->SetVelocity(Handle(), &m_pState->m_Velocity);
}

void CMoveBase::PointStep(const LTVector& position, float speed, bool notify)
{
    const LTVector toTarget = Move::Sub(m_pState->m_Target, position);
    const LTVector& v = m_pState->m_Velocity;
    // A negative product means the target lies behind the motion: at x = 110, with the target at
    // 100 and a velocity of 50 along x, -10 x 50 = -500 halts.
    if (toTarget.x * v.x + toTarget.y * v.y + toTarget.z * v.z < 0.0f)
        HaltStep(notify);
    else
        HeadingStep(speed);
}

void CMoveBase::SetObjectFlag(uint32_t flag, bool on)
{
    // The last argument is the mask, so other flags keep their values.
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(Handle(), 0, on ? flag : 0, flag);
}

bool CMoveBase::IsMainPlayer() const
{
    return m_pOwner && g_pServerObjectMgr && m_pOwner->GetObjectId() == uint64_t(g_pServerObjectMgr->GetPlayerId());
}

bool CMoveBase::IsServerPlayer() const
{
    return m_pOwner && m_pOwner->GetObjectKind() == kObjectKindServerPlayer;
}

void CMoveBase::SendFlyState(bool flying)
{
    // A hook that is not set skips only the view range; the client still gets the flying state.
    const auto hook = flying ? g_ShellHooks.pApplyFlightViewRange : g_ShellHooks.pRevertFlightViewRange;
    if (hook)
        hook();
    CClientNotify(INLMSG_FLYSTATE).U32(kFlyStateKind).Bits(flying ? 1 : 0, 1).Send();
}
