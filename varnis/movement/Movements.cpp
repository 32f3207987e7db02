// The point, direction, jump, track flight, transmit, rush and NPC
// movements.
#include "Movements.h"

#include <cmath>
#include <cstdio>

#include "BezierCurve.h"
#include "ClientNotify.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "InlMsg.h"
#include "MoveCommand.h"
#include "MoveState.h"
#include "ServerUtilities.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

// Engine object flags (kind 0) the movements touch.
constexpr uint32_t kFlagGravity = 0x20000;
constexpr uint32_t kFlagSolid = 0x2000;
constexpr uint32_t kFlagTrack = 0x200000;

} // namespace

// --- 1 point ----------------------------------------------------------------------

int32_t CPointMovement::Start(const CMoveCommand& command)
{
    // Accept may already place the owner at the command's start position, so the leg set up next
    // begins from there.
    if (!Accept(command, true))
        return 0;
    LegStart(command.m_TargetPosition, m_pState->m_fMoveSpeed);
    return 1;
}

int32_t CPointMovement::ApplyCommand(const CMoveCommand& command)
{
    if (!Accept(command, true))
        return 0;
    // A point command that arrives through ApplyCommand ends the walk: Accept first puts the owner
    // at the start position if asked, and the halt then happens at that spot.
    return HaltStep();
}

int32_t CPointMovement::Tick()
{
    if (!UnderWay())
        return 0;
    PointStep(OwnerPosition(), m_pState->m_fMoveSpeed, true);
    return 1;
}

// --- 2 direction ------------------------------------------------------------------

int32_t CDirMovement::Start(const CMoveCommand& command)
{
    if (!Accept(command, true))
        return 0;
    Face(command.m_Direction);
    // Unit takes the length of the command's direction out of the speed: (3, 0, 4) at speed 100
    // gives (60, 0, 80). A zero direction gives zero velocity.
    m_pState->m_Velocity = Move::Scale(Move::Unit(command.m_Direction), m_pState->m_fMoveSpeed);
    // State 1 lasts until the first tick, when UnderWay turns it into 2 and HeadingStep takes
    // over.
    m_pState->m_State = 1;
    // Face changed the record alone; the object itself turns here.
    m_pOwner->SetRotation(m_pState->m_Rotation);
    if (g_pLTPhysics) {
        g_pLTPhysics->SetObjectSpeed(Handle(), m_pState->m_fMoveFactor);
        g_pLTPhysics->SetVelocity(Handle(), &m_pState->m_Velocity);
    }
    Notify(1);
    return 1;
}

int32_t CDirMovement::ApplyCommand(const CMoveCommand& command)
{
    if (!Accept(command, true))
        return 0;
    return HaltStep();
}

int32_t CDirMovement::Tick()
{
    if (!UnderWay())
        return 0;
    HeadingStep(m_pState->m_fMoveSpeed);
    return 1;
}

// --- 3 jump -------------------------------------------------------------------------

int32_t CJumpMovement::AllowSwitch(uint32_t newType)
{
    // Track flight (4), transmit (5) and type 7 may break into a jump at any moment; other types
    // wait until the state has left 4 to 9.
    if (newType == 4 || newType == 5 || newType == 7)
        return 1;
    if (!m_pOwner || !m_pState)
        return 1;
    return m_pState->m_State >= 4 && m_pState->m_State <= 9 ? 0 : 1;
}

int32_t CJumpMovement::Start(const CMoveCommand& command)
{
    if (!m_pOwner || !m_pState)
        return 0;
    m_pState->m_Flags = command.m_Flags;
    // A jump in the air (states 4 to 9) can't be started again, which keeps its start time and
    // velocity curve whole. The flags have been taken by then, even from a refused command.
    if (command.m_MoveType != GetMoveType() || (m_pState->m_State >= 4 && m_pState->m_State <= 9))
        return 0;
    if (command.HasStartPosition()) {
        m_pOwner->MoveTo(command.m_StartPosition);
        // With a start position, the target field carries the jump's velocity and not a point.
        // Without one, the direction is scaled by the move speed as it stands, so its length
        // counts too.
        m_pState->m_Velocity = command.m_TargetPosition;
        Face(command.m_TargetPosition);
    } else {
        m_pState->m_Velocity = Move::Scale(command.m_Direction, m_pState->m_fMoveSpeed);
        Face(command.m_Direction);
    }
    // Both forms lose their own y here; the command decides the horizontal part only. The engine
    // doesn't get this velocity until Tick has passed the wind-up.
    m_pState->m_Velocity.y = kUpSpeed;
    m_pState->m_fJumpStartTime = Move::Now();
    m_pState->m_State = 4;
    m_pOwner->SetRotation(m_pState->m_Rotation);
    if (g_pLTPhysics)
        g_pLTPhysics->SetObjectSpeed(Handle(), m_pState->m_fMoveFactor);
    Notify(4);
    if (IsMainPlayer())
        CClientNotify(INLMSG_JUMP_STATE).Bits(1, 1).Send();
    return 1;
}

int32_t CJumpMovement::ApplyCommand(const CMoveCommand& command)
{
    if (!m_pOwner || !m_pState)
        return 0;
    m_pState->m_Flags = command.m_Flags;
    if (command.HasStartPosition())
        m_pOwner->MoveTo(command.m_StartPosition);
    return command.m_MoveType == GetMoveType() ? Land() : 0;
}

int32_t CJumpMovement::Tick()
{
    if (!m_pOwner || !m_pState)
        return 0;
    // The height curve depends on the time since Start and not on the number of ticks, so uneven
    // frames don't change the speed at a given moment.
    const float t = Move::Now() - m_pState->m_fJumpStartTime;
    // The wind-up leaves the engine velocity as it was.
    if (t < kWindUp)
        return 1;
    switch (m_pState->m_State) {
    case 4:
        // The upward speed falls along a straight line: 800 at 0.2 seconds, 0 at 0.6 and -600 at
        // 0.9. State 4 therefore lasts past the top of the jump and hands over to state 5 while
        // the owner is already sinking.
        m_pState->m_Velocity.y = kUpSpeed - kSlowing * t;
        if (g_pLTPhysics)
            g_pLTPhysics->SetVelocity(Handle(), &m_pState->m_Velocity);
        // The formula above supplies the fall in this state, so engine gravity is switched off to
        // keep it from being added on top.
        SetObjectFlag(kFlagGravity, false);
        if (t >= kRiseTime) {
            m_pState->m_State = 5;
            Notify(5);
        }
        return 1;
    case 5: {
        SetObjectFlag(kFlagGravity, true);
        HOBJECT surface = nullptr;
        const bool standing =
            g_pLTPhysics && g_pLTPhysics->GetStandingInfo(Handle(), &surface) == LT_OK && surface != nullptr;
        // The jump touches down at height 0 or below, or when the engine reports a surface
        // underfoot. Without the physics interface the height test alone decides.
        if (OwnerPosition().y <= 0.0f || standing) {
            m_pState->m_State = 8;
            Notify(8);
        } else {
            m_pState->m_Velocity.y = kUpSpeed - kSlowing * t;
            if (g_pLTPhysics)
                g_pLTPhysics->SetVelocity(Handle(), &m_pState->m_Velocity);
        }
        return 1;
    }
    // State 8 lasts one tick, so the owner hears of the touch-down (8) before the landing (10).
    case 8:
        return Land();
    default:
        return 0;
    }
}

// The common end of a jump, reached from Stop, ApplyCommand and the tick in state 8. State 10
// marks it as done, so a second call neither notifies the owner nor messages the client again.
int32_t CJumpMovement::Land()
{
    if (!m_pOwner || !m_pState)
        return 1;
    if (m_pState->m_State == 10)
        return 1;
    m_pState->m_Velocity = LTVector();
    m_pState->m_State = 10;
    m_pState->m_fJumpStartTime = 0.0f;
    SetObjectFlag(kFlagGravity, true);
    if (g_pLTPhysics) {
        g_pLTPhysics->SetObjectSpeed(Handle(), m_pState->m_fHaltFactor);
        g_pLTPhysics->SetVelocity(Handle(), &m_pState->m_Velocity);
    }
    Notify(10);
    if (IsMainPlayer())
        CClientNotify(INLMSG_JUMP_STATE).Bits(0, 1).Send();
    return 1;
}

// --- 4 track flight -----------------------------------------------------------------------

int32_t CFlyMovement::AllowSwitch(uint32_t)
{
    if (!m_pOwner || !m_pState)
        return 1;
    // A flight under way (11 or 12) refuses a switch to every type; it has to end through Land
    // first.
    return m_pState->m_State == 11 || m_pState->m_State == 12 ? 0 : 1;
}

int32_t CFlyMovement::Start(const CMoveCommand& command)
{
    if (!m_pOwner || !m_pState || command.m_MoveType != GetMoveType())
        return 0;
    const float now = Move::Now();
    if (m_pState->m_State == 11 || m_pState->m_State == 12) {
        // Already in the air: the clock only.
        m_pState->m_fFlightTimeOffset = command.m_fTimeOffset;
        // Start time is set back by the offset: at second 100 with offset 15 it becomes 85, and
        // the next tick samples the track 15 seconds in.
        m_pState->m_fFlightStartTime = now - command.m_fTimeOffset;
        return 0;
    }
    m_pState->m_Flags = command.m_Flags;
    const FlightDisplayTemplate* record =
        g_pDataTemplate ? g_pDataTemplate->GetFlightDisplayTemplate(command.m_FlightId) : nullptr;
    // The failing exits from here to the track lookup leave the state, flight record and object
    // flags as they were; only the command's flags have been stored.
    if (!record || !g_pLTServer)
        return 0;
    char trackName[32];
    // Flight id 12 looks for the object "pfly12a". The longest 32-bit id needs 16 characters with
    // the terminator, so the buffer holds it.
    std::snprintf(trackName, sizeof(trackName), "pfly%ua", record->nFlightId);
    HOBJECT track = nullptr;
    uint32_t total = 0;
    if (g_pLTServer->FindNamedObjects(trackName, &track, 1, &total) != LT_OK || !track)
        return 0;
    ILTBaseClass* trackObject = g_pLTServer->HandleToObject(track);
    if (!trackObject)
        return 0;
    m_pState->m_pFlightRecord = record;
    m_pState->m_pFlightTrack = trackObject;
    m_pState->m_fFlightStartTime = now;
    m_pState->m_fFlightTimeOffset = command.m_fTimeOffset;
    // At speed 500 the factor is 50; a curvature of 0.01 then gives 0.5, which Tick turns into a
    // bank of about 0.46 radians.
    m_pState->m_fBankFactor = record->fSpeed * record->fSpeed * 0.0002f;
    m_pState->m_State = 11;
    // Land undoes these three flags one by one; a flag added here needs its opposite there.
    SetObjectFlag(kFlagGravity, false);
    SetObjectFlag(kFlagSolid, false);
    SetObjectFlag(kFlagTrack, true);
    Notify(11);
    if (IsServerPlayer())
        SendFlyState(true);
    return 1;
}

int32_t CFlyMovement::ApplyCommand(const CMoveCommand& command)
{
    if (!Accept(command, true))
        return 0;
    return Land();
}

int32_t CFlyMovement::Tick()
{
    if (!m_pOwner || !m_pState || m_pState->m_State == 13 || !m_pState->m_pFlightRecord ||
        !m_pState->m_pFlightTrack)
        return 0;
    if (m_pState->m_State == 11) {
        m_pState->m_State = 12;
        Notify(12);
    }
    // Distance comes from the clock and isn't summed per tick: 4 seconds at speed 600 is 2400
    // along the track, however many ticks ran.
    const float distance = (Move::Now() - m_pState->m_fFlightStartTime) * m_pState->m_pFlightRecord->fSpeed;
    // Track objects of the level are curves; anything else is no track.
    const auto* track = dynamic_cast<const BezierCurve*>(m_pState->m_pFlightTrack);
    LTVector position, direction;
    float curvature = 0.0f;
    // A missing curve or a failed sample ends the flight at the landing point. The tick still
    // returns 1, since it did move the owner.
    if (!track || !track->SampleFlightTrack(distance, &position, &direction, &curvature)) {
        Land();
        return 1;
    }
    if (g_pLTServer)
        g_pLTServer->MoveObject(Handle(), &position);
    LTRotation rotation = Move::FacingRotation(Move::Unit(direction));
    float bank = std::atan2(curvature * m_pState->m_fBankFactor, 1.0f);
    const float previous = m_pState->m_fPrevBankAngle;
    if (previous != 0.0f && std::fabs(bank - previous) > kBankStep)
        bank = previous + (bank > previous ? kBankStep : -kBankStep);
    // The bank turns about the level heading, even where the track climbs or dives.
    const LTVector axis = Move::Unit(LTVector(direction.x, 0.0f, direction.z));
    m_pState->m_Rotation = Move::TurnAbout(rotation, axis, bank);
    m_pOwner->SetRotation(m_pState->m_Rotation);
    return 1;
}

// Callers must have checked the owner and the record, as Tick and Accept do. An idle record or one
// without a flight is left alone.
int32_t CFlyMovement::Land()
{
    if (m_pState->IsIdle() || !m_pState->m_pFlightRecord)
        return 0;
    SetObjectFlag(kFlagGravity, true);
    SetObjectFlag(kFlagSolid, true);
    SetObjectFlag(kFlagTrack, false);
    const FlightDisplayTemplate* record = m_pState->m_pFlightRecord;
    m_pState->m_Target = LTVector(record->fLandingPointX, record->fLandingPointY, record->fLandingPointZ);
    LTRotation current;
    m_pOwner->GetRotation(current);
    // Face keeps the horizontal part of the current heading, which drops the pitch and bank of the
    // flight, so the owner stands upright after landing.
    Face(Move::Forward(current));
    m_pOwner->MoveTo(m_pState->m_Target);
    m_pOwner->SetRotation(m_pState->m_Rotation);
    // Bit 0 asks for a move to a command's start position; that request is spent once the owner is
    // at the landing point.
    m_pState->m_Flags &= ~1u;
    m_pState->m_State = 13;
    Notify(13);
    if (IsServerPlayer())
        SendFlyState(false);
    return 1;
}

// --- 5 transmit ---------------------------------------------------------------------------

int32_t CTransmitMovement::Start(const CMoveCommand& command)
{
    if (!Accept(command, true))
        return 0;
    m_pState->m_Target = command.m_TargetPosition;
    m_pState->m_State = 1;
    // The whole movement happens inside Start: the owner is put on the ground at the target and
    // halted at once, which leaves Tick nothing to do.
    MoveObjectToGroundByDims(Handle(), command.m_TargetPosition);
    HaltStep();
    return 1;
}

int32_t CTransmitMovement::ApplyCommand(const CMoveCommand& command)
{
    // Accept is told not to move the owner, because a transmit places it on the ground by its
    // dimensions instead of at the raw start position.
    if (!Accept(command, true, false))
        return 0;
    if (command.HasStartPosition())
        MoveObjectToGroundByDims(Handle(), command.m_StartPosition);
    return HaltStep();
}

// --- 8 rush -----------------------------------------------------------------------------------

int32_t CRushMove::AllowSwitch(uint32_t)
{
    // Every state but 3 holds the owner in the rush, and a missing record refuses the switch too,
    // unlike in the jump and the flight.
    return m_pState && m_pState->m_State == 3 ? 1 : 0;
}

int32_t CRushMove::Start(const CMoveCommand& command)
{
    if (!m_pOwner || !m_pState || command.m_MoveType != GetMoveType())
        return 0;
    m_fRushSpeed = command.m_fRushSpeed;
    // Called for its effects, the flags and the start position; type, owner and record were tested
    // above.
    Accept(command, false);
    LegStart(command.m_TargetPosition, m_fRushSpeed, false);
    return 1;
}

int32_t CRushMove::ApplyCommand(const CMoveCommand& command)
{
    // A command of any type ends a rush, and it ends without notifying the owner, as it began.
    if (!Accept(command, false))
        return 0;
    return HaltStep(false);
}

int32_t CRushMove::Tick()
{
    if (!m_pOwner || !m_pState)
        return 0;
    // UnderWay would tell the owner about this change from 1 to 2; a rush makes it silently.
    if (m_pState->m_State == 1)
        m_pState->m_State = 2;
    if (m_pState->m_State != 2)
        return 0;
    PointStep(OwnerPosition(), m_fRushSpeed, false);
    return 1;
}

// --- 9 NPC -------------------------------------------------------------------------------------

int32_t CNpcMove::Start(const CMoveCommand& command)
{
    if (!Accept(command, false))
        return 0;
    // Kept whether or not the command asks for a move there.
    m_pState->m_CommandStart = command.m_StartPosition;
    LegStart(command.m_TargetPosition, m_pState->m_fMoveSpeed);
    return 1;
}

int32_t CNpcMove::ApplyCommand(const CMoveCommand& command)
{
    if (!Accept(command, false))
        return 0;
    return HaltStep();
}

int32_t CNpcMove::Tick()
{
    if (!UnderWay())
        return 0;
    const LTVector position = OwnerPosition();
    LTVector ground;
    // The probe starts 100 units above the owner, so ground that has risen above its feet since
    // the last tick is still found below the probe.
    GetGroundPosition(m_pOwner, ground, LTVector(position.x, position.y + 100.0f, position.z));
    m_pOwner->MoveTo(ground);
    // The target test uses the position from before the owner was set on the ground, so that
    // correction plays no part in it.
    PointStep(position, m_pState->m_fMoveSpeed, true);
    return 1;
}
