// Mounting and dismounting a player, the mount event, and the movement
// commands of the players' horses.
#include "PlayerHorse.h"

#include "ActionNames.h"
#include "MoveCommand.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ServerPlayer.h"
#include "iltcommon.h"
#include "iltserver.h"
#include "EngineInterfaces.h"

namespace {

// Flag kind 0: set while walking, cleared while riding.
constexpr uint32_t kFlagWalking = 0x20000;
constexpr uint32_t kFlagShadow = 0x2;
// The event's value is the ride id when mounting and 0 when dismounting.
constexpr uint32_t kMountEvent = 26;

// Turns the +Z axis by a unit quaternion stored as x, y, z, w. The identity (0, 0, 0, 1) gives (0,
// 0, 1); a quarter turn about Y, with y and w both about 0.707, gives (1, 0, 0).
LTVector Forward(const LTRotation& r)
{
    const float x = r.m_Quat[0], y = r.m_Quat[1], z = r.m_Quat[2], w = r.m_Quat[3];
    return LTVector(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
}

bool InJumpMovement(CGameObjectBase* object)
{
    IMovement* movement = object->GetCurrentMovement();
    return !object->GetMoveState()->IsIdle() && movement && movement->GetMoveType() == kMoveJump;
}

} // namespace

// --- the player side -----------------------------------------------------------------

int32_t CPlayer::SetMount(uint32_t rideId)
{
    // Also covers 0 for a player already on foot, whose shadow is then left alone.
    if (rideId == m_nRideId)
        return 1;
    // Changing from one horse to another therefore raises two mount events: first 0, then the new
    // ride id.
    Dismount();
    if (rideId == 0) {
        uint32_t flags = 0;
        // Without the engine interface the flags stay 0 and the shadow is switched off.
        if (g_pLTCommon)
            g_pLTCommon->GetObjectFlags(m_hObject, 0, &flags);
        SetShadow((flags & kFlagShadow) != 0);
        return 1;
    }
    if (!g_pServerObjectMgr)
        return 0;
    HorseRecord record;
    record.nId = NewLocalObjectId();
    LTVector position;
    GetPosition(position);
    record.fPosition[0] = position.x;
    record.fPosition[1] = position.y;
    record.fPosition[2] = position.z;
    LTRotation rotation;
    GetRotation(rotation);
    for (int i = 0; i < 4; ++i)
        record.fRotation[i] = rotation.m_Quat[i];
    record.nRideId = rideId;
    CGameObjectBase* horse = g_pServerObjectMgr->AddHorse(record.nId, m_nObjectId, record);
    if (!horse)
        return 0;
    const LTVector offset;
    const LTRotation upright(0.0f, 0.0f, 0.0f, 1.0f);
    HATTACHMENT attachment = nullptr;
    // The horse is the parent and the player the child. On failure the new horse is removed again,
    // and no ids have been stored for it yet.
    if (!g_pLTServer ||
        g_pLTServer->CreateAttachment(horse->GetHandle(), m_hObject, "ride", &offset, &upright, &attachment) != LT_OK) {
        g_pServerObjectMgr->RemoveHorse(record.nId);
        return 0;
    }
    RemoveShadowEffect();
    // Stored before the event goes out, so OnPlayerEvent runs with the new mount state in place.
    m_nMountId = record.nId;
    m_nRideId = rideId;
    g_pServerObjectMgr->NoteViewChange();
    OnPlayerEvent(kMountEvent, rideId);
    return 1;
}

int32_t CPlayer::Dismount()
{
    CGameObjectBase* horse = GetMount();
    if (!horse)
        return 0;
    // The link is looked up through the horse's handle, so this has to come before RemoveHorse.
    HATTACHMENT attachment = nullptr;
    if (g_pLTServer && g_pLTServer->FindAttachment(horse->GetHandle(), m_hObject, &attachment) == LT_OK)
        g_pLTServer->RemoveAttachment(attachment);
    g_pServerObjectMgr->RemoveHorse(m_nMountId);
    m_nMountId = 0;
    m_nRideId = 0;
    g_pServerObjectMgr->NoteViewChange();
    OnPlayerEvent(kMountEvent, 0);
    return 1;
}

int32_t CPlayer::OnPlayerEvent(uint32_t event, uint32_t value)
{
    if (event != kMountEvent)
        return 1;
    // The last argument is the mask: only the walking bit changes, set for value 0 and cleared for
    // a ride id.
    if (g_pLTCommon)
        g_pLTCommon->SetObjectFlags(m_hObject, 0, value == 0 ? kFlagWalking : 0, kFlagWalking);
    if (!IsDead())
        PlayKey(GetPlayerMoveKey(3, IsMounted()));
    return 1;
}

// --- the horses -------------------------------------------------------------------------

int32_t COtherPlayerHorse::StartMove(const CMoveCommand& command)
{
    CPlayer* rider = g_pServerObjectMgr ? g_pServerObjectMgr->GetAnyPlayer(GetOwnerId()) : nullptr;
    if (!rider)
        return 0;
    m_MoveState.m_fMoveSpeed = rider->GetMoveSpeed();
    // Must precede SetMovementType, while the jump is still the current movement.
    if (InJumpMovement(this))
        TransmitInPlace(command.m_Flags);
    SetMovementType(command.m_MoveType);
    if (m_pMovement)
        m_pMovement->Start(command);
    return 1;
}

int32_t CServerPlayerHorse::StartMove(const CMoveCommand& command)
{
    CPlayer* rider = g_pServerObjectMgr ? g_pServerObjectMgr->GetMainPlayer() : nullptr;
    if (!rider)
        return 0;
    m_MoveState.m_fMoveSpeed = rider->GetMoveSpeed();
    // Steering by direction cancels the pending map change and answers the auto path with false.
    if (m_MoveState.m_bPendingMapChange && command.m_MoveType == kMoveDirection) {
        m_MoveState.ClearPendingMapChange();
        CServerPlayer::SendAutoPathResponse(false);
    }
    // A jump out of an auto path skips SetMovementType and takes its direction from the horse's
    // current facing, not from the command. Without a jump movement the auto path stays current.
    if (m_pMovement && m_pMovement->GetMoveType() == kMoveAutoPath && command.m_MoveType == kMoveJump) {
        IMovement* jump = GetMovement(kMoveJump);
        if (!jump)
            return 0;
        jump->Activate();
        CMoveCommand copy = command;
        copy.m_Direction = Forward(m_MoveState.m_Rotation);
        m_pMovement = jump;
        jump->Start(copy);
        return 1;
    }
    SetMovementType(command.m_MoveType);
    if (m_pMovement)
        m_pMovement->Start(command);
    return 1;
}

void CServerPlayerHorse::OnMoveStateChanged(uint32_t code)
{
    CHorse::OnMoveStateChanged(code);
    bool report = true;
    // ResumeAfterLanding runs for code 10 alone; when it succeeds, this change is not reported.
    if (code == 10 && ResumeAfterLanding(this, true))
        report = false;
    // Read after the calls above, so a movement they switched to is the one tested.
    const uint32_t type = m_pMovement ? m_pMovement->GetMoveType() : 0;
    // Code 1 counts only during an auto path, while code 3 sends false under any movement.
    if (type == kMoveAutoPath && code == 1)
        CServerPlayer::SendAutoPathResponse(true);
    else if (code == 3)
        CServerPlayer::SendAutoPathResponse(false);
    if (report)
        ReportOwnMovement(this, code, true);
}
