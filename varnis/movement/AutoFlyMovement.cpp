// The auto fly: a flight along the line of the fly-path manager.
#include <cmath>

#include "AutoFlyPathMgr.h"
#include "AutoMovements.h"
#include "ClientNotify.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "InlMsg.h"
#include "MoveState.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "iltphysics.h"

namespace {

// Carries the owner along a point path at the flight record's speed, as a pure function of time.
// Start asks the path manager for the points, places the owner, switches gravity and solidity off
// and sets state 11. Each Tick then moves the owner to where the elapsed time puts it, and lands
// once the path is empty. Land switches the two flags back on and sets state 13. m_fStartTime and
// m_fFlown must describe the same moment of the flight, so change them together.
constexpr uint32_t kFlagGravity = 0x20000;
constexpr uint32_t kFlagSolid = 0x2000;
constexpr uint32_t kFlightVolumeKind = 512;

float Distance(const LTVector& a, const LTVector& b)
{
    return Move::Length(Move::Sub(a, b));
}

} // namespace

// Drops the points already flown past and puts a new first point at exactly the given distance.
// With points at 0, 100 and 300 on a line and a distance of 150, the first two go and the result
// is 150, 300. A distance at or beyond the whole length leaves the list empty; a list of fewer
// than two points is left as it is.
void CAutoFlyMovement::TrimFlightPath(std::vector<LTVector>& points, float distance)
{
    if (distance <= 0.0f || points.size() < 2)
        return;
    size_t last = 0;
    float along = 0.0f;
    for (size_t k = 1; k < points.size(); ++k) {
        const float next = along + Distance(points[k - 1], points[k]);
        if (next > distance)
            break;
        along = next;
        last = k;
    }
    const LTVector from = points[last];
    points.erase(points.begin(), points.begin() + long(last) + 1);
    if (points.empty())
        return;
    const LTVector direction = Move::Sub(points.front(), from);
    const float length = Move::Length(direction);
    if (length > 0.0f)
        points.insert(points.begin(), LTVector(from.x + direction.x / length * (distance - along),
                                               from.y + direction.y / length * (distance - along),
                                               from.z + direction.z / length * (distance - along)));
}

// Refuses a switch only between take-off (11) and landing (13); without an owner or state there is
// no flight to protect.
int32_t CAutoFlyMovement::AllowSwitch(uint32_t)
{
    if (!m_pOwner || !m_pState)
        return 1;
    return m_pState->m_State == 11 || m_pState->m_State == 12 ? 0 : 1;
}

void CAutoFlyMovement::Stop()
{
    m_Command = CMoveCommand();
    if (m_pOwner && m_pState)
        Land();
}

float CAutoFlyMovement::GetElapsedTime()
{
    return Move::Now() - m_fStartTime;
}

int32_t CAutoFlyMovement::Start(const CMoveCommand& command)
{
    if (!m_pOwner || command.m_MoveType != GetMoveType())
        return 0;
    m_Command = command;
    if (!m_pState)
        return 0;
    const FlightDisplayTemplate* record =
        g_pDataTemplate ? g_pDataTemplate->GetFlightDisplayTemplate(command.m_FlightId) : nullptr;
    if (!record)
        return 0;
    m_pState->m_pFlightRecord = record;
    m_pState->m_Flags = command.m_Flags;
    m_nTargetMapId = command.m_MapId;
    m_pState->SetPendingMapChange(command.m_MapId, command.m_Distance);

    // The path is searched to the ground found for the target, while m_Destination keeps the
    // target as commanded.
    LTVector dims;
    m_pOwner->GetDims(dims);
    LTVector ground;
    // No ground and no height below the target: the target itself.
    if (!FindGroundPosition(ground, Handle(), command.m_TargetPosition, dims))
        ground = command.m_TargetPosition;

    CAutoFlyPathMgr& manager = CAutoFlyPathMgr::GetInstance();
    manager.SetStartPoint(command.m_StartPosition);
    manager.SetDestination(ground);
    CGameObjectBase* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayer() : nullptr;
    if (!manager.FindPath(player, kFlightVolumeKind)) {
        m_pState->ClearPath();
        CClientNotify(INLMSG_MISSION_AUTOPATH_END).Send();
        if (const auto hook = GetMovementShellHooks().pSendFlightArrive)
            hook(record->nFlightId, GetPlayerMapId(), command.m_TargetPosition, 0.0f);
        return 0;
    }
    m_fFlown = 0.0f;
    m_pState->m_Destination = command.m_TargetPosition;
    std::vector<LTVector> points = manager.GetResult();
    if (command.m_fTimeOffset == 0.0f) {
        m_pState->SetPath(points);
        LTVector front;
        if (m_pState->GetFrontPoint(front))
            m_pOwner->SetPosition(front);
        m_pState->RemoveFrontPoint();
    } else {
        // Joins a flight already under way: an offset of 2 seconds at speed 300 counts 600 units
        // as flown and cuts them from the path.
        m_fFlown = command.m_fTimeOffset * record->fSpeed;
        TrimFlightPath(points, m_fFlown);
        m_pState->SetPath(points);
        LTVector front;
        if (m_pState->GetFrontPoint(front))
            m_pOwner->SetPosition(front);
    }
    // Empty when the offset reaches the path's end, or when the only point was the one just
    // removed. State 11 is not set yet, so no landing is needed.
    if (m_pState->m_Path.empty()) {
        m_pState->ClearPath();
        return 0;
    }
    m_pState->m_State = 11;
    Notify(11);
    if (IsServerPlayer())
        SendFlyState(true);
    // Dated back by the offset, so that the first Tick's wanted distance matches m_fFlown instead
    // of starting from zero.
    m_fStartTime = Move::Now() - command.m_fTimeOffset;
    SetObjectFlag(kFlagGravity, false);
    SetObjectFlag(kFlagSolid, false);
    LTVector zero;
    if (g_pLTPhysics) {
        g_pLTPhysics->SetVelocity(Handle(), &zero);
        g_pLTPhysics->GetObjectPhysicsValue(Handle(), &zero);
    }
    return 1;
}

// Ends the flight early and drops the pending map change, as Tick does on arrival; Stop does not
// clear it itself.
int32_t CAutoFlyMovement::ApplyCommand(const CMoveCommand& command)
{
    if (!Accept(command, true, false))
        return 0;
    m_pState->ClearPendingMapChange();
    if (CBaseAutoPathMgr::IsDebugOn())
        CBaseAutoPathMgr::DrawVolumes(0x00FFFF, kFlightVolumeKind);
    return Land();
}

int32_t CAutoFlyMovement::Tick()
{
    if (!m_pOwner || !m_pState)
        return 0;
    // The first Tick raises 11 to 12 and already moves the owner.
    if (m_pState->m_State == 11) {
        m_pState->m_State = 12;
        Notify(12);
    } else if (m_pState->m_State != 12) {
        return 0;
    }
    if (m_pState->m_Path.empty()) {
        m_pState->ClearPendingMapChange();
        return Land();
    }
    m_pOwner->SetPosition(AdvanceFlight(Move::Now() - m_fStartTime));
    return 1;
}

// Compares totals since the start, not per-tick steps, so uneven ticks add no drift. With speed
// 300, 2.5 seconds elapsed and 600 flown, 750 is wanted: a point 100 away is passed (700), then
// the owner goes 50 units towards the next.
LTVector CAutoFlyMovement::AdvanceFlight(float elapsed)
{
    const float speed = m_pState->m_pFlightRecord ? m_pState->m_pFlightRecord->fSpeed : 0.0f;
    const float wanted = speed * elapsed;
    const LTVector start = OwnerPosition();
    LTVector previous = start;
    size_t passed = 0;
    LTVector position = start;
    bool ended = false;
    for (const LTVector& point : m_pState->m_Path) {
        const float segment = Distance(previous, point);
        if (m_fFlown + segment >= wanted) {
            if (point == previous)
                continue;
            const float step = wanted - m_fFlown;
            position = segment > 0.0f && step != 0.0f
                           ? LTVector(previous.x + (point.x - previous.x) * step / segment,
                                      previous.y + (point.y - previous.y) * step / segment,
                                      previous.z + (point.z - previous.z) * step / segment)
                           : previous;
            m_pState->m_Target = point;
            m_fFlown += Distance(previous, position);
            ended = true;
            break;
        }
        m_fFlown += segment;
        previous = point;
        ++passed;
    }
    // The time has outrun the path: stop at its last point. The passed points are erased below, so
    // the next Tick finds the path empty and lands.
    if (!ended && !m_pState->m_Path.empty()) {
        position = m_pState->m_Path.back();
        m_pState->m_Target = position;
    }
    // Only horizontal movement turns the owner; a purely vertical step keeps the old heading and
    // avoids a unit vector of zero length.
    const LTVector flat(position.x - start.x, 0.0f, position.z - start.z);
    if (Move::Length(flat) > 0.0f)
        m_pOwner->SetRotation(Move::FacingRotation(Move::Unit(flat)));
    // Erased only after the loop, which iterates over this same path.
    m_pState->m_Path.erase(m_pState->m_Path.begin(),
                           m_pState->m_Path.begin() + long(std::min(passed, m_pState->m_Path.size())));
    return position;
}

// Needs m_pState, which Stop and Tick test beforehand. An idle owner is left alone, so its flags
// and notices are not repeated.
int32_t CAutoFlyMovement::Land()
{
    if (m_pState->IsIdle())
        return 1;
    m_pState->m_Flags &= ~1u;
    m_pState->m_Velocity = LTVector();
    m_pState->ClearPath();
    m_pState->m_State = 13;
    SetObjectFlag(kFlagGravity, true);
    SetObjectFlag(kFlagSolid, true);
    Notify(13);
    if (IsServerPlayer())
        SendFlyState(false);
    return 1;
}
