// The main player: orders (follow, pickup), the stuck check of automatic
// paths, the movement report, the mount and shape notices, the battle
// notices and double experience.
#include "ServerPlayer.h"

#include <cmath>

#include "Animator.h"
#include "BuffHandlers.h"
#include "ClientNotify.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "InlMsg.h"
#include "MoveCommand.h"
#include "ServerObjectMgr.h"
#include "ServerObjectMgrTables.h"
#include "ServerSpellCast.h"
#include "ServerUtilities.h"
#include "SystemMessageSink.h"
#include "WorldPoints.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltphysics.h"
#include "iltserver.h"

namespace {

// Follow thresholds, compared with the straight-line distance: exactly 200 counts as near enough
// and exactly 4000 is still in range. Between them a new path is requested at intervals longer
// than 1 on the server clock.
constexpr float kFollowStopDistance = 200.0f;
constexpr float kFollowMaxDistance = 4000.0f;
constexpr float kFollowRequestInterval = 1.0f;
constexpr float kPickupDistance = 200.0f;
constexpr int32_t kStuckCheckMs = 1500;
constexpr float kStuckDistance = 100.0f;
constexpr float kStuckLift = 200.0f;
constexpr uint32_t kMainBodyBuildInterval = 100;
constexpr uint32_t kMoveInputGroup = 100;
constexpr uint32_t kGuideLabelDoubleExp = 228;
// The cast state in which ApplyMoveCommand still accepts a command carrying flag 4; in the other
// states such a command is dropped.
constexpr uint32_t kCastStateKept = 5;

constexpr uint32_t kMsgFollowInterrupted = 16703;
constexpr uint32_t kMsgFollowTargetGone = 16702;
constexpr uint32_t kMsgFollowTooFar = 16701;
constexpr uint32_t kMsgLostFight = 16600;

float Distance(const LTVector& a, const LTVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Rotates the unit z axis by the quaternion, stored as x, y, z, w. The identity (0, 0, 0, 1) gives
// (0, 0, 1); a quarter turn about y, with y = w = 0.7071, gives about (1, 0, 0). The result has
// length 1 only for a normalized quaternion.
LTVector Forward(const LTRotation& r)
{
    const float x = r.m_Quat[0], y = r.m_Quat[1], z = r.m_Quat[2], w = r.m_Quat[3];
    return LTVector(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y));
}

const PlayerSpecHooks& Hooks()
{
    return GetPlayerSpecHooks();
}

bool HasBuffState(uint32_t state)
{
    return Hooks().pHasBuffState && Hooks().pHasBuffState(state);
}

// Returns 0 for no selection, and also when the hook is not bound, so callers cannot tell the two
// apart.
uint64_t SelectedTarget()
{
    const auto hook = objmgr::Hooks().pGetSelectedTarget;
    return hook ? hook() : 0;
}

// Joins the two halves the battle notices carry into one object id: low 5 and high 1 give
// 4294967301. The high half must be widened before the shift, since shifting a 32-bit value by 32
// is undefined.
uint64_t AttackerId(uint32_t low, uint32_t high)
{
    return uint64_t(low) | (uint64_t(high) << 32);
}

// Answers false when the templates are not loaded or the current map has no record, so the double
// experience steps then do nothing.
bool IsInSpecialMap()
{
    if (!g_pDataTemplate)
        return false;
    const MapData* map = g_pDataTemplate->GetMapData(GetCurrentMapTemplateId());
    return map && IsSpecialMapType(int32_t(map->map_type));
}

} // namespace

CServerPlayer::CServerPlayer()
{
    m_StuckTimer.Start(kStuckCheckMs);
    SetBuffHandler(new CServerPlayerBuff());
    SetSpellCaster(new TServerSpellCast());
    // The caster must be set before this line, because Attach is called through the member without
    // a null check.
    m_pSpellCast->Attach(this);
    m_nBodyBuildInterval = kMainBodyBuildInterval;
}

// Yields null when there is no caster or when it is of another type, so each caller tests the
// result before using it.
TServerSpellCast* CServerPlayer::GetServerCaster()
{
    return dynamic_cast<TServerSpellCast*>(m_pSpellCast);
}

// --- update ---------------------------------------------------------------------

uint32_t CServerPlayer::OnUpdate()
{
    // Refreshed before the orders run, because UpdatePickup and UpdateFollow read this cached
    // value instead of asking the buff hooks again.
    m_bCanAct = CanAct() ? 1 : 0;
    if (m_nPickupTarget)
        UpdatePickup();
    if (m_nFollowTarget)
        UpdateFollow();
    // With an order active, the order's own update does the stopping, since it must also drop the
    // target. This line covers a player who has no order but may not act.
    if (!m_nPickupTarget && !m_nFollowTarget && !m_bCanAct)
        StopMoving();
    CheckAutoPathStuck();
    return CPlayer::OnUpdate();
}

// Any one of these buff states blocks acting. Without a bound buff hook HasBuffState answers
// false, so the player can then act.
bool CServerPlayer::CanAct()
{
    for (uint32_t state : {10u, 109u, 110u, 111u, 113u, 114u})
        if (HasBuffState(state))
            return false;
    return true;
}

void CServerPlayer::UpdatePickup()
{
    SceneItemEntry* entry = g_pServerObjectMgr ? g_pServerObjectMgr->FindSceneItemEntry(m_nPickupTarget) : nullptr;
    // The order ends when the item has left the table or the player can no longer act; both cases
    // also halt the walk.
    if (!entry || !m_bCanAct) {
        m_nPickupTarget = 0;
        StopMoving();
        return;
    }
    // The item is listed but has no object to measure against, so the order is kept and tried
    // again on the next update.
    if (!entry->pObject)
        return;
    LTVector item, own;
    entry->pObject->GetPosition(item);
    GetPosition(own);
    if (Distance(item, own) <= kPickupDistance) {
        if (Hooks().pRequestItemAction)
            Hooks().pRequestItemAction(m_nPickupTarget);
        // Cleared as soon as the request is made, so that it is not sent again on every update
        // while the player stands within range.
        m_nPickupTarget = 0;
    }
}

void CServerPlayer::InterruptFollow()
{
    ShowSystemMessage(kMsgFollowInterrupted);
    StopFollow();
}

// Runs on each update while a target is set. The ending cases come first, then the near case, then
// a fresh path request. The target is looked up by id every time, so no pointer to a player who
// may have left is kept.
void CServerPlayer::UpdateFollow()
{
    if (!m_bCanAct) {
        InterruptFollow();
        return;
    }
    auto* followed = g_pServerObjectMgr ? dynamic_cast<CPlayer*>(g_pServerObjectMgr->GetOtherPlayer(m_nFollowTarget))
                                         : nullptr;
    if (!followed) {
        ShowSystemMessage(kMsgFollowTargetGone);
        StopFollow();
        return;
    }
    const float now = g_pLTServer ? g_pLTServer->GetTime() : 0.0f;
    // This is the followed player's move type, not the follower's own.
    const uint32_t type = followed->GetCurrentMoveType();
    LTVector target, own;
    followed->GetPosition(target);
    GetPosition(own);
    const float d = Distance(target, own);
    // A flying target ends the follow at any distance, because this test comes before the near
    // test.
    if (type == kMoveFly || d > kFollowMaxDistance) {
        ShowSystemMessage(kMsgFollowTooFar);
        StopFollow();
        return;
    }
    // The follower halts here but keeps its target, so walking resumes once the distance grows
    // past 200 again.
    if (d <= kFollowStopDistance && (type == kMoveDirection || type == kMoveAutoPath)) {
        StopMoving();
        return;
    }
    // Limits how often the path is rebuilt. At distance 500 with the last request at 9.5, time
    // 10.0 sends nothing (0.5 is not above 1), while time 10.6 sends a path to the target's
    // position at that moment.
    if (now - m_fLastFollowRequest > kFollowRequestInterval && d > kFollowStopDistance) {
        CMoveCommand command;
        command.Clear();
        command.SetMoveType(kMoveAutoPath);
        command.m_TargetPosition = target;
        StartMove(command);
        m_fLastFollowRequest = now;
    }
}

// Frees a carrier that has velocity but gains no ground. Once the timer has run out, the position
// is compared with the one stored at the previous check. Having moved 60, which is under 100, the
// carrier is placed again from a point 200 higher; having moved 100 or more, it is left alone.
void CServerPlayer::CheckAutoPathStuck()
{
    if (GetCurrentMoveType() != kMoveAutoPath)
        return;
    CGameObjectBase* carrier = GetMountOrSelf();
    LTVector velocity;
    if (g_pLTPhysics)
        g_pLTPhysics->GetVelocity(carrier->GetHandle(), &velocity);
    const bool moving = velocity.x != 0.0f || velocity.y != 0.0f || velocity.z != 0.0f;
    // A carrier without velocity leaves the timer expired, so the check happens on the first
    // update in which it has velocity again.
    if (m_StuckTimer.GetRemaining() != 0 || !moving)
        return;
    m_StuckTimer.Restart();
    LTVector position;
    GetPosition(position);
    if (Distance(position, m_StuckCheckPosition) < kStuckDistance)
        MoveObjectToGroundByDims(carrier->GetHandle(), LTVector(position.x, position.y + kStuckLift, position.z));
    // Read again instead of reusing the local value, since the call above may have moved the
    // carrier; the next check must measure from where it now stands.
    GetPosition(m_StuckCheckPosition);
}

// --- orders ----------------------------------------------------------------------

int32_t CServerPlayer::StopFollow()
{
    StopMoving();
    CClientNotify(INLMSG_PLAYER_FOLLOWSTOP).Send();
    m_nFollowTarget = 0;
    return 0;
}

void CServerPlayer::SetPickupTarget(uint64_t id)
{
    // Stored before the lookup. If the item is not in the table, no walk starts here and the next
    // UpdatePickup drops the order.
    m_nPickupTarget = id;
    SceneItemEntry* entry = g_pServerObjectMgr ? g_pServerObjectMgr->FindSceneItemEntry(id) : nullptr;
    if (!entry || !entry->pObject)
        return;
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMoveAutoPath);
    entry->pObject->GetPosition(command.m_TargetPosition);
    StartMove(command);
}

// Goes through ApplyMoveCommand, not StartMove, because StartMove refuses commands while the
// player cannot act, which is one of the times a stop is needed. While mounted, the command
// reaches the horse.
void CServerPlayer::StopMoving()
{
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMovePoint);
    ApplyMoveCommand(command);
}

int32_t CServerPlayer::WalkToObject(uint64_t objectId, const LTVector& destination, uint32_t stopDistance)
{
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMoveAutoPath);
    command.m_Flags = 2;
    command.m_TargetPosition = destination;
    command.SetDistance(stopDistance);
    command.SetTargetId(objectId);
    return StartMove(command);
}

// Walks toward the caster's stored target position, with the spell's client distance as the
// stopping distance. Without a spell the distance stays as Clear left it. Returns 0 when there is
// no caster data.
int32_t CServerPlayer::StartCastApproach()
{
    CCommonSpellCasterData* data = m_pSpellCast ? m_pSpellCast->GetCasterData() : nullptr;
    if (!data)
        return 0;
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMoveAutoPath);
    command.m_Flags = 2;
    command.m_TargetPosition = data->m_TargetPosition;
    if (data->m_pSpell)
        command.SetDistance(uint32_t(data->m_pSpell->iClientOptDistance));
    return StartMove(command);
}

int32_t CServerPlayer::InterruptFollowOnCast(const SpellActionRecord& record)
{
    if (TServerSpellCast* caster = GetServerCaster())
        caster->ApproachAndCast(record);
    if (m_nFollowTarget)
        InterruptFollow();
    return 1;
}

void CServerPlayer::RequestSpell(uint32_t spellId, uint64_t targetId)
{
    if (TServerSpellCast* caster = GetServerCaster())
        caster->RequestSpell(SpellRequestRecord{spellId, 0, targetId});
}

void CServerPlayer::StopSpellCast()
{
    if (TServerSpellCast* caster = GetServerCaster())
        caster->StopCast();
}

int32_t CServerPlayer::GetCastState()
{
    return m_pSpellCast ? m_pSpellCast->GetState() : 0;
}

void CServerPlayer::EnableCasterSwitch()
{
    if (TServerSpellCast* caster = GetServerCaster())
        caster->SetAutoFight(true);
}

void CServerPlayer::DisableCasterSwitch()
{
    if (TServerSpellCast* caster = GetServerCaster())
        caster->SetAutoFight(false);
}

// --- movement ----------------------------------------------------------------------

int32_t CServerPlayer::StartMove(const CMoveCommand& command)
{
    if (!m_bReady)
        return 1;
    // A command that brings its own start position is accepted even while the player cannot act.
    if (!command.HasStartPosition() && !CanAct())
        return 1;
    // Gives each new path a full interval before the stuck check. It comes before the mount branch
    // because CheckAutoPathStuck also covers the mounted case.
    if (command.m_MoveType == kMoveAutoPath)
        m_StuckTimer.Restart();
    if (CGameObjectBase* horse = GetMount()) {
        horse->StartMove(command);
        return 1;
    }
    if (!GetCharData())
        return 0;
    const uint32_t running = m_pMovement ? m_pMovement->GetMoveType() : 0;
    // Steering by direction cancels a path that was to continue across a map change, and the
    // client hears that the path ended. During auto flight the pending change is kept.
    if (m_MoveState.m_bPendingMapChange && command.m_MoveType == kMoveDirection && running != kMoveAutoFly) {
        m_MoveState.ClearPendingMapChange();
        SendAutoPathResponse(false);
    }
    // A rush decides for itself which move types may replace it; a refused command leaves the rush
    // running.
    if (running == kMoveRush && !m_pMovement->AllowSwitch(command.m_MoveType))
        return 0;
    // A jump out of an auto path is activated directly, not through SetMovementType, and takes the
    // way the player faces as its direction in place of the one in the command.
    if (running == kMoveAutoPath && command.m_MoveType == kMoveJump) {
        IMovement* jump = GetMovement(kMoveJump);
        if (!jump)
            return 0;
        jump->Activate();
        CMoveCommand copy = command;
        copy.m_Direction = Forward(m_MoveState.m_Rotation);
        m_pMovement = jump;
        return jump->Start(copy);
    }
    SetMovementType(command.m_MoveType);
    return m_pMovement ? m_pMovement->Start(command) : 0;
}

// Unlike StartMove, this has no readiness or CanAct test. Jumps are ignored for the player itself,
// but the mount receives its commands before that test and so gets jumps too.
int32_t CServerPlayer::ApplyMoveCommand(const CMoveCommand& command)
{
    if ((command.m_Flags & 4) && GetCastState() != int32_t(kCastStateKept))
        return 1;
    if (CGameObjectBase* horse = GetMount()) {
        horse->ApplyMoveCommand(command);
        return 1;
    }
    if (!GetCharData())
        return 0;
    if (command.m_MoveType == kMoveJump)
        return 1;
    SetMovementType(command.m_MoveType);
    if (m_pMovement)
        m_pMovement->ApplyCommand(command);
    return 1;
}

// Chooses what follows a landing and tells whether anything did. Held input wins over a pending
// path: mode 0x11 has bit 0x10 and starts a jump, 0x01 starts a directional move, and 0x20 lies
// outside the mask 0x1F, so the pending map change is tried instead. Input leaves that pending
// change untaken here.
bool ResumeAfterLanding(CGameObjectBase* owner, bool horse)
{
    const PlayerSpecHooks& hooks = GetPlayerSpecHooks();
    const uint32_t mode = hooks.pGetMoveMode ? hooks.pGetMoveMode() : 0;
    if (mode & 0x1F) {
        CMoveCommand command;
        command.Clear();
        command.SetMoveType((mode & 0x10) ? kMoveJump : kMoveDirection);
        if (hooks.pGetMoveDirection)
            hooks.pGetMoveDirection(command.m_Direction);
        owner->StartMove(command);
        return true;
    }
    CMoveState* state = owner->GetMoveState();
    uint32_t first = 0, second = 0;
    // Taking hands out the map id and the stopping distance for the path rebuilt below; with
    // nothing pending there is nothing to resume.
    if (!state->TakePendingMapChange(first, second))
        return false;
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMoveAutoPath);
    command.m_Flags = horse ? 0 : 2;
    command.m_TargetPosition = state->m_Destination;
    command.SetMapId(first);
    command.SetDistance(second);
    const int32_t started = owner->StartMove(command);
    // The player's path could not be started again, so the client is told that it ended; for a
    // horse no answer is sent from here.
    if (!horse && started == 0)
        CServerPlayer::SendAutoPathResponse(false);
    return true;
}

void CServerPlayer::OnMoveStateChanged(uint32_t code)
{
    const uint32_t flags = GetMoveState()->m_Flags;
    // Codes 4 to 10 are not passed to the spell caster, nor is any code while flag 2 is set.
    if (!(flags & 2) && (code < 4 || code > 10))
        ForwardToSpellCaster(1);
    CPlayer::OnMoveStateChanged(code);
    // While mounted, the path answers and the movement report below are skipped for the player.
    if (IsMounted() && GetMount())
        return;
    bool report = true;
    // When a new move begins straight after the landing, the stop that code 10 would report is
    // left out, since it would contradict that move.
    if (code == 10 && ResumeAfterLanding(this, false))
        report = false;
    if (GetCurrentMoveType() == kMoveAutoPath && code == 1)
        SendAutoPathResponse(true);
    else if (code == 3 || code == 13)
        SendAutoPathResponse(false);
    if (!(m_MoveState.m_Flags & 1) && report)
        ReportMovement(code);
}

// Translates a state code into the matching movement hook. An owner with flag 1 set reports
// nothing, and neither does an unbound hook.
void ReportOwnMovement(CGameObjectBase* owner, uint32_t code, bool reportLandingPoint)
{
    CMoveState* state = owner->GetMoveState();
    if (state->m_Flags & 1)
        return;
    const PlayerSpecHooks& hooks = GetPlayerSpecHooks();
    LTVector position;
    owner->GetPosition(position);
    switch (code) {
    case 1:
        if (hooks.pSendMoveForward) {
            // The reported destination is one speed's length ahead of the position. Facing (0, 0,
            // 1) at speed 300 from (10, 0, 20), it is (10, 0, 320).
            const LTVector f = Forward(state->m_Rotation);
            const float s = state->m_fMoveSpeed;
            hooks.pSendMoveForward(position, LTVector(position.x + f.x * s, position.y + f.y * s, position.z + f.z * s));
        }
        break;
    case 3:
    case 10:
        if (hooks.pSendStopMove)
            hooks.pSendStopMove(position);
        break;
    case 4:
        if (hooks.pSendJump)
            hooks.pSendJump(position, state->m_Target);
        break;
    case 13: {
        const FlightDisplayTemplate* flight = state->m_pFlightRecord;
        if (!flight)
            break;
        const LTVector landing(flight->fLandingPointX, flight->fLandingPointY, flight->fLandingPointZ);
        IMovement* movement = owner->GetCurrentMovement();
        const uint32_t type = movement ? movement->GetMoveType() : 0;
        // Either the landing point itself is reported and the object stays where it is, or a
        // flying object is first put on the ground there and its resulting position is read back.
        // With neither case, the current position is reported.
        if (reportLandingPoint) {
            position = landing;
        } else if (type == kMoveFly) {
            MoveObjectToGroundByDims(owner->GetHandle(), landing);
            owner->GetPosition(position);
        }
        if (hooks.pSendFlightArrive)
            hooks.pSendFlightArrive(flight->nFlightId, GetPlayerMapId(), position, state->m_fFlightTimeOffset);
        break;
    }
    default: break;
    }
}

void CServerPlayer::ReportMovement(uint32_t code)
{
    if (m_MoveState.m_Flags & 1)
        return;
    ReportOwnMovement(this, code, false);
}

void CServerPlayer::SendAutoPathResponse(bool arrived)
{
    CClientNotify(INLMSG_AUTOPATH_RESPONSE).Bits(arrived ? 1 : 0, 1).Send();
}

void CServerPlayer::NotifyCameraBinding()
{
    CClientNotify(INLMSG_SET_CAMERA_BIND_OBJECT).Object(GetMountOrSelf()->GetHandle()).Send();
}

int32_t CServerPlayer::OnPlayerEvent(uint32_t event, uint32_t value)
{
    CPlayer::OnPlayerEvent(event, value);
    if (event == 26) {
        SendAutoPathResponse(false);
        NotifyCameraBinding();
        PlayClientFXSimple("CJ_chuansong_chuxian", m_hObject, nullptr, 0);
    }
    return 1;
}

// Copies the move state, move type and steering direction first, because the stop and the base
// handler below may change them and ResumeMovement needs them as they were.
int32_t CServerPlayer::OnBuffEvent(uint32_t code)
{
    const CMoveState copy = *GetMoveState();
    const uint32_t type = GetCurrentMoveType();
    LTVector direction;
    if (Hooks().pGetMoveDirection)
        Hooks().pGetMoveDirection(direction);
    if (code == 10 && copy.m_State == 2)
        StopMoveInPlace(copy.m_Flags);
    CPlayer::OnBuffEvent(code);
    // Sent after the base handler, so that the camera is bound to the mount or player as that
    // handler left it.
    if (code == 3 || code == 4 || code == 10 || code == 11)
        NotifyCameraBinding();
    if (code == 10 || code == 11) {
        LTVector position;
        GetPosition(position);
        if (Hooks().pSendStopMove)
            Hooks().pSendStopMove(position);
        // The stop is reported before the old move is asked for again, so the two requests go out
        // in that order.
        ResumeMovement(code, copy, type, direction);
    }
    return 1;
}

// Sends the interrupted move again as a move input message. The target depends on the type: the
// old target for point and transmit moves, the saved direction for directional ones, the
// destination for auto paths. Other types are not resumed.
void CServerPlayer::ResumeMovement(uint32_t, const CMoveState& copy, uint32_t moveType, const LTVector& direction)
{
    if (copy.m_State != 2)
        return;
    LTVector target;
    switch (moveType) {
    case kMovePoint:
    case kMoveTransmit: target = copy.m_Target; break;
    case kMoveDirection: target = direction; break;
    case kMoveAutoPath: target = copy.m_Destination; break;
    default: return;
    }
    if (!g_pLTClient || !g_pLTCommon)
        return;
    IMessageWriter* writer = nullptr;
    if (g_pLTCommon->CreateMessage(&writer) != LT_OK || !writer)
        return;
    writer->WriteBits(kMoveInputGroup, 32);
    writer->WriteBits(moveType, 32);
    const float vector[3] = {target.x, target.y, target.z};
    // The size is in bits: three 32-bit floats make 96. The message is 160 bits long, or 288 for
    // an auto path, whose extra fields add 32 + 32 + 64.
    writer->WriteData(vector, 96);
    if (moveType == kMoveAutoPath) {
        // Taking the pending map change alters the state, so it is done on a second copy; the one
        // passed in is const.
        CMoveState taken = copy;
        uint32_t first = 0, second = 0;
        taken.TakePendingMapChange(first, second);
        writer->WriteBits(first, 32);
        writer->WriteBits(0, 32);
        writer->WriteBits64(copy.m_nTargetObjectId, 64);
    }
    if (IMessageReader* reader = writer->CreateReader()) {
        g_pLTClient->SendToServer(reader, 0);
        reader->Release();
    }
    writer->Release();
}

// --- battle ---------------------------------------------------------------------------

void CServerPlayer::OnAttacked(uint64_t attackerId)
{
    if (attackerId == m_nObjectId)
        return;
    if (SelectedTarget() == 0) {
        CClientNotify(INLMSG_ASSAILANT_SELECTD).U64(attackerId).Send();
        if (const auto select = objmgr::Hooks().pSelectTarget)
            select(attackerId);
    }
    if (Hooks().pIsEmoting && Hooks().pIsEmoting() && Hooks().pSendEmotionReset)
        Hooks().pSendEmotionReset();
}

int32_t CServerPlayer::OnDamageShown(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                     const DamageRecord* damage, uint32_t style)
{
    // Runs before the early return, so a hit of 0 or one under buff state 10 still counts as an
    // attack and can select the attacker. The return value says whether a number was shown.
    OnHitReaction(attackerIdLow, attackerIdHigh, amount, damage);
    if (HasBuffState(10) || amount <= 0)
        return 0;
    ShowCombatNumber(uint32_t(amount), style);
    return 1;
}

int32_t CServerPlayer::OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                     const DamageRecord* damage)
{
    return OnDamageShown(attackerIdLow, attackerIdHigh, amount, damage, 0);
}

int32_t CServerPlayer::OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                     const DamageRecord* damage)
{
    return OnDamageShown(attackerIdLow, attackerIdHigh, amount, damage, 6);
}

// Shows the number without the hit reaction, so this kind of damage does not select an attacker
// from here, and buff state 10 does not hide it.
int32_t CServerPlayer::OnDamageFlag4(uint32_t, uint32_t, int32_t amount, const DamageRecord*)
{
    if (amount <= 0)
        return 0;
    ShowCombatNumber(uint32_t(amount), 3);
    return 1;
}

// Chants are not started during either kind of flight. OnIntonateEnd has no such test, so an end
// can reach the caster without a start.
void CServerPlayer::OnIntonateBegin(const IntonateRecord& record)
{
    const uint32_t type = GetCurrentMoveType();
    if (type == kMoveFly || type == kMoveAutoFly)
        return;
    if (m_pSpellCast)
        m_pSpellCast->OnChantStart(record);
}

void CServerPlayer::OnIntonateEnd(const IntonateRecord& record)
{
    if (m_pSpellCast)
        m_pSpellCast->OnChantEnd(record);
}

void CServerPlayer::OnSpellStart(const SpellActionRecord& record)
{
    if (m_pSpellCast)
        m_pSpellCast->OnSpellStart(record);
    if (m_nFollowTarget)
        InterruptFollow();
}

void CServerPlayer::OnSpellCastFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId,
                                      uint32_t actionCode)
{
    if (m_pSpellCast)
        m_pSpellCast->OnSpellCastFailed(targetIdLow, targetIdHigh, spellId, actionCode);
}

void CServerPlayer::OnTargetDodged(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId)
{
    if (TServerSpellCast* caster = GetServerCaster())
        caster->FailCast(targetIdLow, targetIdHigh, spellId);
}

void CServerPlayer::OnTargetMissed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId)
{
    OnTargetDodged(targetIdLow, targetIdHigh, spellId);
}

void CServerPlayer::OnTargetNoAction(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId)
{
    OnTargetDodged(targetIdLow, targetIdHigh, spellId);
}

// Buff state 10 suppresses the effect and the animation, but the attack itself is still
// registered, so target selection works the same for dodges, misses and blows without effect.
void CServerPlayer::OnBattleEffect(const char* effect, bool dodge, uint32_t attackerIdLow, uint32_t attackerIdHigh)
{
    if (!HasBuffState(10)) {
        PlayClientFXSimple(effect, m_hObject, nullptr, 0);
        if (dodge && m_pAnimator)
            m_pAnimator->PlayKeyByName("dodge");
    }
    OnAttacked(AttackerId(attackerIdLow, attackerIdHigh));
}

void CServerPlayer::OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    OnBattleEffect("0shanbi", true, attackerIdLow, attackerIdHigh);
}

void CServerPlayer::OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    OnBattleEffect("0weimingzhong", true, attackerIdLow, attackerIdHigh);
}

void CServerPlayer::OnNoEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    OnBattleEffect("0wuxiao", false, attackerIdLow, attackerIdHigh);
}

void CServerPlayer::OnNoAction(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    OnBattleEffect("0NoneAct", false, attackerIdLow, attackerIdHigh);
}

void CServerPlayer::OnHitReaction(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                  const DamageRecord* damage)
{
    CPlayer::OnHitReaction(attackerIdLow, attackerIdHigh, amount, damage);
    OnAttacked(AttackerId(attackerIdLow, attackerIdHigh));
}

void CServerPlayer::SetVisible(bool visible)
{
    CPlayer::SetVisible(visible);
    if (CGameObjectBase* talisman = GetTalisman())
        talisman->SetVisible(visible);
}

// --- record ------------------------------------------------------------------------------

void CServerPlayer::OnCharDataChanged(const CHAR_DATA& before, const CHAR_DATA& after, uint32_t field)
{
    CPlayer::OnCharDataChanged(before, after, field);
    // The field is a word index into the record; changes to other words end here, after the base
    // class has seen them.
    if (field != uint32_t(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nExperience))))
        return;
    // Widened to 64 bits so that a drop turns negative instead of wrapping. From 900 to 1250 shows
    // 350; from 1250 to 40 gives -1210 and shows nothing.
    const int64_t gained = int64_t(after.nExperience) - int64_t(before.nExperience);
    if (gained > 0) {
        ShowCombatNumber(uint32_t(gained), 10);
        PlayClientFXSimple("jingyanhuode_fx", m_hObject, nullptr, 0);
    }
}

void CServerPlayer::OnDied()
{
    StopSpellCast();
    ShowSystemMessage(kMsgLostFight);
    CClientNotify(INLMSG_S2C_PLAYER_DEAD).Send();
    CPlayer::OnDied();
    SuspendDoubleExp();
}

void CServerPlayer::OnRevived()
{
    CClientNotify(INLMSG_S2C_REBIRTH).Send();
    ResumeDoubleExp();
}

void CServerPlayer::SuspendDoubleExp()
{
    // Cleared first, so a mark left by an earlier death cannot survive one that suspends nothing.
    // It is set again only if double experience was running (state 1) on a special map.
    m_bDoubleExpSuspended = 0;
    const auto running = Hooks().pGetDoubleExpRunning;
    if (!running || running() != 1 || !IsInSpecialMap())
        return;
    m_bDoubleExpSuspended = 1;
    if (Hooks().pSendDoubleExpOperation)
        Hooks().pSendDoubleExpOperation(0);
}

void CServerPlayer::ResumeDoubleExp()
{
    const auto running = Hooks().pGetDoubleExpRunning;
    // Needs the mark that SuspendDoubleExp set and a special map. If the player revives elsewhere,
    // the mark stays until a later revival on such a map or the next death, which resets it.
    if (!running || running() < 0 || !m_bDoubleExpSuspended || !IsInSpecialMap())
        return;
    CClientNotify(INLMSG_ADD_GUIDE_LABEL).U32(kGuideLabelDoubleExp).Send();
    m_bDoubleExpSuspended = 0;
}
