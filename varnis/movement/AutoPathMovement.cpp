// The auto path: a ground path walked waypoint by waypoint.
#include <cmath>

#include "AStarTools.h"
#include "AutoMovements.h"
#include "ClientNotify.h"
#include "EngineInterfaces.h"
#include "GameObjectBase.h"
#include "InlMsg.h"
#include "MoveState.h"
#include "NavMeshPathFinder.h"
#include "ServerObjectMgr.h"
#include "WorldMessagesByHand.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltphysics.h"

// Walks the owner along a ground path, one waypoint at a time. Start finds the path from the
// owner's position, stores it in the move state and sets off towards the first waypoint. Tick
// drops a waypoint once it is reached and steers towards the front one; when none is left it
// reports the arrival and halts. m_LastPosition and m_fLegLength carry the last position and the
// remaining distance from one Tick to the next.
int32_t g_bUseNavMesh = 0;

namespace {

float HorizontalDistance(const LTVector& a, const LTVector& b)
{
    return Move::HorizontalLength(Move::Sub(a, b));
}

// The template id of the main player's map (instances carry it times 1000).
uint32_t CurrentMapTemplateId()
{
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    return data ? WorldEnterConfirm::MapTemplateId(data->GetMapId()) : 0;
}

// {u32 102} to the object of the id.
void SendArrival(uint64_t objectId)
{
    if (!g_pServerObjectMgr || !g_pLTCommon)
        return;
    HOBJECT target = g_pServerObjectMgr->FindGameObjectHandle(objectId);
    IMessageWriter* writer = nullptr;
    if (!target || g_pLTCommon->CreateMessage(&writer) != LT_OK || !writer)
        return;
    writer->AddRef();
    writer->WriteBits(102, 32);
    if (IMessageReader* reader = writer->CreateReader()) {
        reader->AddRef();
        g_pServerObjectMgr->SendMessageToHandle(reader, target);
        reader->Release();
    }
    writer->Release();
}

} // namespace

bool FindAutoPath(const LTVector& from, const LTVector& to)
{
    if (g_bUseNavMesh)
        return NavMeshPathFinder::GetInstance().FindPath(from, to);
    int32_t code = 0;
    return CAStarTools::GetInstance().FindPath(from, to, code);
}

const std::vector<LTVector>& GetAutoPath()
{
    // The path belongs to the shared finder, so it has to be taken before the next search.
    // g_bUseNavMesh must not change between FindAutoPath and this call, or the other finder's path
    // comes back.
    if (g_bUseNavMesh)
        return NavMeshPathFinder::GetInstance().GetPath();
    return CAStarTools::GetInstance().GetResultPath();
}

void CAutoPathMovement::Stop()
{
    // HaltStep uses the state without a test of its own, hence the check. Unlike ApplyCommand,
    // this leaves the pending map change in place.
    if (m_pOwner && m_pState)
        HaltStep(true, true);
}

int32_t CAutoPathMovement::Start(const CMoveCommand& command)
{
    if (!Accept(command, true, false))
        return 0;
    m_nTargetMapId = command.m_MapId;
    m_pState->SetPendingMapChange(command.m_MapId, command.m_Distance);
    m_pState->m_nTargetObjectId = command.m_TargetId;

    const LTVector start = OwnerPosition();
    if (!FindAutoPath(start, command.m_TargetPosition)) {
        m_pState->ClearPath();
        CClientNotify(INLMSG_MISSION_AUTOPATH_END).Send();
        return 0;
    }
    m_pState->SetPath(GetAutoPath());
    m_pState->m_Destination = command.m_TargetPosition;
    if (command.m_bDistanceSet) {
        const float distance = float(command.m_Distance);
        if (command.m_bTargetFlag)
            m_pState->TrimPathToTarget(command.m_TargetPosition, distance);
        else
            m_pState->ShortenLastLeg(OwnerPosition(), distance);
    }
    // The path begins with the start, where the owner already stands. If nothing is left beyond
    // it, there is no walk and no end notice.
    m_pState->RemoveFrontPoint();
    LTVector waypoint;
    if (!m_pState->GetFrontPoint(waypoint)) {
        m_pState->ClearPath();
        return 0;
    }
    m_pState->m_Target = waypoint;
    const LTVector flat(waypoint.x - start.x, 0.0f, waypoint.z - start.z);
    Face(flat);
    m_pState->m_Velocity = Move::Scale(Move::Unit(flat), m_pState->m_fMoveSpeed);
    // State 1 marks a leg just begun; the next Tick turns it into 2 through UnderWay.
    m_pState->m_State = 1;
    m_pOwner->SetRotation(m_pState->m_Rotation);
    if (g_pLTPhysics) {
        g_pLTPhysics->SetObjectSpeed(Handle(), m_pState->m_fMoveFactor);
        g_pLTPhysics->SetVelocity(Handle(), &m_pState->m_Velocity);
    }
    Notify(1);
    m_LastPosition = OwnerPosition();
    m_fLegLength = Move::Length(Move::Sub(waypoint, m_LastPosition));
    return 1;
}

int32_t CAutoPathMovement::ApplyCommand(const CMoveCommand& command)
{
    if (!Accept(command, true, false))
        return 0;
    m_pState->ClearPendingMapChange();
    return HaltStep(true, true);
}

int32_t CAutoPathMovement::Tick()
{
    if (!UnderWay())
        return 0;
    const LTVector position = OwnerPosition();
    const float moved = HorizontalDistance(position, m_LastPosition);
    bool newLeg = false;
    // The second test catches a waypoint overrun between two ticks: 40 away at the last tick and
    // 75 moved leaves the owner 35 past it, outside the reach of 30, but 75 > 40 still counts as
    // reached.
    if (HorizontalDistance(position, m_pState->m_Target) < kReachDistance || moved > m_fLegLength) {
        m_pState->RemoveFrontPoint();
        LTVector next;
        if (!m_pState->GetFrontPoint(next)) {
            // The end notice is sent only when the main player is on the target map; the arrival
            // message and the halt below do not depend on it.
            if (CurrentMapTemplateId() == m_nTargetMapId) {
                m_nTargetMapId = 0;
                CClientNotify(INLMSG_MISSION_AUTOPATH_END).Send();
            }
            if (m_pState->m_nTargetObjectId != 0)
                SendArrival(m_pState->m_nTargetObjectId);
            m_pState->ClearPendingMapChange();
            return HaltStep(true, true);
        }
        m_pState->m_Target = next;
        newLeg = true;
    }
    // Steering comes before Notify, so the owner's handler finds the new target and velocity in
    // the state.
    Steer(position);
    if (newLeg)
        Notify(1);
    m_fLegLength = HorizontalDistance(position, m_pState->m_Target);
    m_LastPosition = position;
    return 1;
}

void CAutoPathMovement::Steer(const LTVector& position)
{
    const LTVector flat(m_pState->m_Target.x - position.x, 0.0f, m_pState->m_Target.z - position.z);
    Face(flat);
    m_pOwner->SetRotation(m_pState->m_Rotation);
    const LTVector unit = Move::Unit(flat);
    LTVector velocity;
    // Only x and z are replaced; y stays as the physics reports it, so a fall or a climb goes on.
    if (g_pLTPhysics)
        g_pLTPhysics->GetVelocity(Handle(), &velocity);
    velocity.x = unit.x * m_pState->m_fMoveSpeed;
    velocity.z = unit.z * m_pState->m_fMoveSpeed;
    m_pState->m_Velocity = velocity;
    if (g_pLTPhysics)
        g_pLTPhysics->SetVelocity(Handle(), &m_pState->m_Velocity);
}
