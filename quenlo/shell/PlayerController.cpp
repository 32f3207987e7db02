// The local player controller.
#include "PlayerController.h"

#include <cmath>
#include <cstring>
#include <string>

#include "CameraMgr.h"
#include "ClientFXService.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientUtilities.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "GameStatusManage.h"
#include "HUDSystem.h"
#include "InlMsg.h"
#include "PlayerStatus.h"
#include "PropertyWindowService.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "StallWindowService.h"
#include "MiscSpec.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "kyvwin.h"
#include "ltserverobj.h"
#include "WorldWindowService.h"

namespace {

// Null until the first GetInstance and again after DestroyInstance, so a later GetInstance builds
// and registers a fresh controller.
CPlayerController* g_pPlayerController = nullptr;

// The constructor registers this list and the destructor unregisters it; an id added here also
// needs a case in OnEvent, whose default answers 0.
constexpr uint32_t kEvents[] = {INLMSG_JUMP_STATE, INLMSG_NOTIFY_FLIGHT_TEXT_SPRITE, INLMSG_DELARROW,
                                INLMSG_FLYSTATE,   INLMSG_S2C_ADDARROW,              INLMSG_START_POINT,
                                INLMSG_SET_CAMERA_BIND_OBJECT};

constexpr uint32_t kStatusFlying = 1034;
constexpr uint32_t kStatusJumping = 1036;
constexpr float kObstacleDistance = 20.0f;

// A normalised copy, unchanged when the length is 0.
LTVector Normalised(const LTVector& v)
{
    const float length = VecLength(v);
    return length > 0.0f ? VecScale(v, 1.0f / length) : v;
}

LTVector Plus(const LTVector& a, const LTVector& b)
{
    return LTVector(a.x + b.x, a.y + b.y, a.z + b.z);
}

} // namespace

// ---------------------------------------------------------------------------
// Movement input
// ---------------------------------------------------------------------------

void PlayerMoveInput::Poll()
{
    // The shift comes before the client check, so a poll without a client reads as every key
    // released: nCurrent 0x1 becomes nPrevious 0x1 and nCurrent 0.
    nPrevious = nCurrent;
    nCurrent = 0;
    vDirection = LTVector();
    if (!g_pLTClient)
        return;
    const CCameraMgr* camera = CCameraMgr::GetInstance();
    const LTVector forward = camera->GetForward();
    const LTVector right = camera->GetRight();
    // Opposite keys keep both bits but cancel in the vector: forward with backward gives 0x3 and a
    // zero direction, which UpdateMoveInput handles as no movement.
    if (g_pLTClient->IsCommandOn(5)) {
        nCurrent |= kForward;
        vDirection = Plus(vDirection, forward);
    }
    if (g_pLTClient->IsCommandOn(6)) {
        nCurrent |= kBackward;
        vDirection = Plus(vDirection, VecScale(forward, -1.0f));
    }
    if (g_pLTClient->IsCommandOn(8)) {
        nCurrent |= kRight;
        vDirection = Plus(vDirection, right);
    }
    if (g_pLTClient->IsCommandOn(7)) {
        nCurrent |= kLeft;
        vDirection = Plus(vDirection, VecScale(right, -1.0f));
    }
    // Jump adds no direction, so a jump from standing is sent with a zero vector.
    if (g_pLTClient->IsCommandOn(9))
        nCurrent |= kJump;
}

// ---------------------------------------------------------------------------
// The controller
// ---------------------------------------------------------------------------

CPlayerController* CPlayerController::GetInstance()
{
    if (!g_pPlayerController)
        g_pPlayerController = new CPlayerController();
    return g_pPlayerController;
}

void CPlayerController::DestroyInstance()
{
    delete g_pPlayerController;
    g_pPlayerController = nullptr;
}

CPlayerController::CPlayerController()
{
    // The callbacks are bound to this object, so the destructor has to take them back before its
    // memory goes.
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Register(eventId, NewDatalayerCallback(this, &CPlayerController::OnEvent));
}

CPlayerController::~CPlayerController()
{
    // The arrows' engine objects go with the world, not with the controller.
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Unregister(eventId, this);
}

void CPlayerController::BindObject(HOBJECT object)
{
    m_hObject = object;
    // Null only unbinds. A new object starts as not jumping, and the flag and the status are
    // cleared together because OnEvent also sets them as a pair.
    if (object) {
        m_bJumping = false;
        RemovePlayerStatus(kStatusJumping);
    }
}

LTVector CPlayerController::GetPosition() const
{
    LTVector position;
    if (m_hObject && g_pLTClient)
        g_pLTClient->GetObjectPos(m_hObject, &position);
    return position;
}

void CPlayerController::SetPosition(const LTVector& position)
{
    if (m_hObject && g_pLTClient)
        g_pLTClient->SetObjectPos(m_hObject, &position);
}

LTRotation CPlayerController::GetRotation() const
{
    LTRotation rotation;
    if (m_hObject && g_pLTClient)
        g_pLTClient->GetObjectRotation(m_hObject, &rotation);
    return rotation;
}

void CPlayerController::SetModelRotation(const LTRotation& rotation)
{
    if (m_hObject && g_pLTClient)
        g_pLTClient->SetObjectRotation(m_hObject, &rotation);
}

uint64_t CPlayerController::LocalPlayerId() const
{
    // The id is widened with a zero upper half, the form CanFollow tests for when it recognises
    // the player's own id.
    return g_pServerObjectMgr ? uint64_t(g_pServerObjectMgr->GetPlayerId()) : 0;
}

void CPlayerController::SetPlayerFlag(uint32_t mask, bool value)
{
    // Without the status manager or the object manager the change is dropped, and HasPlayerFlag
    // answers false.
    if (g_pGameStatusSpec && g_pServerObjectMgr)
        g_pGameStatusSpec->SetObjectStatusFlag(LocalPlayerId(), mask, value);
}

bool CPlayerController::HasPlayerFlag(uint32_t mask) const
{
    return g_pGameStatusSpec && g_pServerObjectMgr && g_pGameStatusSpec->HasObjectStatusFlag(LocalPlayerId(), mask);
}

void CPlayerController::SendMoveCommand(uint32_t subId, const LTVector& vector)
{
    CShellMessage(kMoveGroup, g_pLTClient).U32(subId).Vector(vector).ToServer(0);
}

void CPlayerController::StopMove()
{
    // Stopping has no sub-id of its own: it is a direction request with a zero vector.
    SendMoveCommand(kMoveDirection, LTVector());
}

bool CPlayerController::IsMoveInputBlocked() const
{
    // The text entry, HUD and Ctrl tests come before the status test because that one shows the
    // blocking rule's message, which typing or using a window should not bring up.
    if (GetHUDSystem()->IsIMEEnabled())
        return true;
    if (IsGameInputTakenByHUD())
        return true;
    // The high bit is set while the key is down; the low bit says nothing about the present state
    // and is masked off.
    if (GetAsyncKeyState(VK_CONTROL) & 0x8000)
        return true;
    if (IsActionBlocked(kActionMove, true))
        return true;
    if (CCameraMgr::GetInstance()->IsFreeCameraActive())
        return true;
    return IsOwnStallOpen();
}

bool CPlayerController::IsObstacleAhead(const LTVector& direction) const
{
    if (VecLength(direction) == 0.0f || !m_hObject || !g_pLTClient)
        return false;
    // Height is dropped so that a camera tilted down does not send the ray into the ground. A
    // purely vertical direction flattens to length 0 and must leave before the division below.
    const LTVector flat(direction.x, 0.0f, direction.z);
    const float length = VecLength(flat);
    if (length == 0.0f)
        return false;
    const LTVector from = GetPosition();
    IntersectQuery query;
    query.m_From = from;
    // The ray has a fixed length whatever the direction's length: (3, 5, 4) flattens to length 5,
    // so it ends 12 along x and 16 along z from the player, at the player's own height.
    query.m_To = LTVector(from.x + flat.x / length * kObstacleDistance, from.y,
                          from.z + flat.z / length * kObstacleDistance);
    // The player's own object is no obstacle.
    query.m_pIgnoreObjects = &m_hObject;
    query.m_nIgnoreObjects = 1;
    IntersectInfo info;
    return g_pLTClient->IntersectSegment(query, &info);
}

void CPlayerController::UpdateMoveInput()
{
    // Leaving before Poll keeps the last polled keys, so a key let go while input is blocked
    // counts as released on the first unblocked frame, and the stop is sent then.
    if (IsMoveInputBlocked())
        return;
    m_Input.Poll();
    const uint32_t now = m_Input.nCurrent;
    const uint32_t before = m_Input.nPrevious;
    const LTVector direction = m_Input.vDirection;
    // The squared length saves a square root; the 0.01 limit below stands for a length of 0.1 and
    // filters out keys that cancel each other.
    const float squared = direction.x * direction.x + direction.y * direction.y + direction.z * direction.z;

    // Only the press counts, so holding jump sends one request. The test comes first: a frame that
    // brings both jump and a direction key sends just the jump, with the direction inside it.
    if ((now & PlayerMoveInput::kJump) && !(before & PlayerMoveInput::kJump)) {
        SendMoveCommand(kMoveJump, Normalised(direction));
        OnOwnMovementStart();
    } else if ((now & PlayerMoveInput::kMoveKeys) && squared > 0.01f && !IsObstacleAhead(direction)) {
        // A request goes out when the set of keys changes, not every frame: holding forward sends
        // one, adding right (0x1 to 0x5) sends another. The jump bit counts too, so letting go of
        // jump while running (0x11 to 0x1) sends the direction again.
        if (now != before) {
            SendMoveCommand(kMoveDirection, Normalised(direction));
            OnOwnMovementStart();
            CRouteFinder::ResetIfMade();
        }
    } else if (before & PlayerMoveInput::kMoveKeys) {
        StopMove();
    }

    // Runs on each unblocked frame, even when no request was sent, and passes the raw sum rather
    // than the normalised direction, so a turn of the camera under held keys still arrives here.
    if (g_pMiscSpec) {
        g_pMiscSpec->SetMoveMode(now);
        g_pMiscSpec->SetMoveDirection(direction);
    }
}

void CPlayerController::StopAutoFight()
{
    // The message depends on the answer, so moving without auto fight running stays silent.
    if (StopAutoFightIfRunning())
        CSystemMessage::GetInstance()->ShowById(17504);
}

void CPlayerController::OnOwnMovementStart()
{
    // Shared by jumps and key movement, after the request has been sent. MoveTo does the trigger
    // and the auto fight step itself and touches neither the following nor the cast.
    StopAutoFight();
    TriggerStatusRule(kTriggerOwnMove);
    // StopFollow shows its message and sends its request unconditionally, so the target has to be
    // tested first.
    if (m_nFollowTarget != 0)
        StopFollow();
    if (IWorldWindowService* windows = GetWorldWindowService())
        windows->CancelCast();
}

int32_t CPlayerController::MoveTo(int32_t firstValue, const LTVector& target, int32_t secondValue)
{
    // A refusal comes before the trigger and the auto fight stop, so a blocked move changes
    // nothing.
    if (IsActionBlocked(kActionMove, true) || IsOwnStallOpen())
        return 0;
    TriggerStatusRule(kTriggerOwnMove);
    StopAutoFight();
    // One flag decides both the sub-id and the length of the message: above 0 it sends 7 and ends
    // after the second value, otherwise it sends 6 and appends the 64-bit id. The two choices have
    // to stay in step.
    const bool flyPath = GetConsoleFloat("FlyPath", 0.0f) > 0.0f;
    CShellMessage message(kMoveGroup, g_pLTClient);
    message.U32(flyPath ? kMoveAlongFlightPath : kMoveToTarget)
        .Vector(target)
        .U32(uint32_t(firstValue))
        .U32(uint32_t(secondValue));
    // A move to a position ends with the id of the object it heads for,
    // which the server shell reads; the client's moves head for none.
    if (!flyPath)
        message.U64(0);
    message.ToServer(0);
    return 1;
}

bool CPlayerController::CanFollow(uint64_t targetId) const
{
    // Both halves are compared, so a 64-bit id that merely shares its low half is not taken for
    // the player: with player id 7, target 7 is refused here, while 0x100000007 goes on to the
    // lookup.
    if (g_pServerObjectMgr && uint32_t(targetId) == g_pServerObjectMgr->GetPlayerId() && (targetId >> 32) == 0) {
        CSystemMessage::GetInstance()->ShowById(16502);
        return false;
    }
    // A missing object manager ends here too, with the same message as an unknown player.
    if (!g_pServerObjectMgr || !g_pServerObjectMgr->GetOtherPlayer(targetId)) {
        CSystemMessage::GetInstance()->ShowById(16704);
        return false;
    }
    if (IsOwnStallOpen()) {
        CSystemMessage::GetInstance()->ShowById(16705);
        return false;
    }
    return true;
}

int32_t CPlayerController::StartFollow(uint64_t targetId)
{
    // The status test runs first and cuts the second one off, so a refusal shows the messages of
    // one check, not of both.
    if (IsActionBlocked(kActionFollow, true) || !CanFollow(targetId))
        return 0;
    TriggerStatusRule(kTriggerOwnMove);
    CShellRequest(INLMSG_PLAYER_FOLLOWSTART).U64(targetId).ToServer(0);
    // Set as soon as the request is sent, without waiting for an answer. Starting on another
    // player overwrites the id and sends no stop for the former one.
    m_nFollowTarget = targetId;
    return 1;
}

void CPlayerController::StopFollow()
{
    // Does not check whether anyone is being followed; OnOwnMovementStart and rule action 206 test
    // the target before calling.
    CSystemMessage::GetInstance()->ShowById(16703);
    CShellRequest(INLMSG_PLAYER_FOLLOWSTOP).ToServer(0);
    m_nFollowTarget = 0;
}

void CPlayerController::Reset()
{
    m_nFollowTarget = 0;
    m_nPendingFlightId = -1;
    m_nFlightFrames = 0;
    // With both key sets empty, keys still held at the next poll count as newly pressed and send a
    // fresh request. The arrows and the bound object are left alone; ClearArrows and BindObject
    // deal with those.
    m_Input = PlayerMoveInput();
}

void CPlayerController::SetPlayerModelVisible(int32_t visible)
{
    uint32_t flags = 0;
    // The engine object's own flag is the state compared against, so unbound, without the common
    // interface or on a failed read nothing is sent.
    if (!m_hObject || !g_pLTCommon || g_pLTCommon->GetObjectFlags(m_hObject, OFT_Flags, &flags) != LT_OK)
        return;
    const bool shown = (flags & FLAG_VISIBLE) != 0;
    // Any nonzero argument means visible, and a request for the present state is dropped. The flag
    // is not changed here, so a repeat before the object changes sends again.
    if (shown == (visible != 0))
        return;
    // Guaranteed, unlike the movement requests, because nothing here sends a lost one again.
    CShellMessage(18, g_pLTClient).U32(visible ? 1 : 0).ToServer(MESSAGE_GUARANTEED);
}

uint32_t CPlayerController::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    if (!reader)
        return 0;
    // Each case has to read its fields in the order and width they were written, since the reader
    // only moves forward. 1 means handled, 0 an unknown event or no reader.
    switch (eventId) {
    case INLMSG_JUMP_STATE:
        m_bJumping = reader->ReadBits(1) != 0;
        // The entry rules of the status run on each such notification, even when the status is
        // already in the set.
        if (m_bJumping)
            AddPlayerStatus(kStatusJumping);
        else
            RemovePlayerStatus(kStatusJumping);
        return 1;
    case INLMSG_NOTIFY_FLIGHT_TEXT_SPRITE:
        // A second notification before the first has played replaces it and starts the frame count
        // again.
        m_nPendingFlightId = int32_t(reader->ReadBits(32));
        m_nFlightFrames = 0;
        return 1;
    case INLMSG_FLYSTATE: {
        // The message names the flag to change: 32 bits of mask, then one bit for its new value.
        // The fixed status below follows that bit whatever the mask is.
        const uint32_t mask = reader->ReadBits(32);
        const bool flying = reader->ReadBits(1) != 0;
        if (g_pGameStatusSpec)
            g_pGameStatusSpec->SetObjectStatusFlag(LocalPlayerId(), mask, flying);
        if (flying) {
            AddPlayerStatus(kStatusFlying);
            if (IClientFXService* effects = GetClientFXService())
                effects->ApplyViewDistanceLevel(2);
        } else {
            if (IClientFXService* effects = GetClientFXService())
                effects->RestoreViewDistance();
            RemovePlayerStatus(kStatusFlying);
        }
        return 1;
    }
    case INLMSG_SET_CAMERA_BIND_OBJECT:
        // A null object unbinds the controller, after which the position and rotation setters do
        // nothing.
        BindObject(reader->ReadObject());
        return 1;
    case INLMSG_START_POINT: {
        const LTVector position = ReadVector(reader);
        const LTRotation rotation = ReadRotation(reader);
        // This places the client's object directly, without a request. While nothing is bound,
        // both values are read and dropped.
        SetPosition(position);
        SetModelRotation(rotation);
        return 1;
    }
    case INLMSG_S2C_ADDARROW: {
        const uint64_t targetId = reader->ReadBits64(64);
        const LTVector target = ReadVector(reader);
        AddArrow(targetId, target);
        return 1;
    }
    case INLMSG_DELARROW:
        DelArrow(reader->ReadBits64(64));
        return 1;
    default:
        return 0;
    }
}

void CPlayerController::AddArrow(uint64_t targetId, const LTVector& target)
{
    // One arrow per target id: a repeated notification is ignored, and the first target position
    // stays until DelArrow removes the entry.
    for (const Arrow& arrow : m_Arrows)
        if (arrow.nTargetId == targetId)
            return;
    if (!g_pLTClient)
        return;
    ObjectCreateStruct record{};
    record.m_ObjectType = OT_MODEL;
    // Just a starting place; UpdateArrows moves and turns the arrow from then on.
    record.m_Pos = GetPosition();
    record.m_Rotation = LTRotation();
    std::strcpy(record.m_Filename, "Models\\Other\\Arrow.ltb");
    std::strcpy(record.m_SkinNames[0], "Models\\Other\\Arrow00_00.dtx");
    std::strcpy(record.m_RenderStyleNames[0], "RS\\SkinMesh.ltb");
    HOBJECT object = g_pLTClient->CreateObject(&record);
    // A failed creation is not recorded, so a later notification for the same id can try again.
    if (object)
        m_Arrows.push_back({object, target, targetId});
}

void CPlayerController::DelArrow(uint64_t targetId)
{
    // AddArrow keeps ids unique, so the first match is the only one. The return right after the
    // erase matters because the iterator is no longer valid.
    for (auto it = m_Arrows.begin(); it != m_Arrows.end(); ++it)
        if (it->nTargetId == targetId) {
            if (g_pLTClient)
                g_pLTClient->RemoveObject(it->hObject);
            m_Arrows.erase(it);
            return;
        }
}

void CPlayerController::ClearArrows()
{
    for (const Arrow& arrow : m_Arrows)
        if (g_pLTClient)
            g_pLTClient->RemoveObject(arrow.hObject);
    // The list holds the only handles kept here, so the engine objects are removed before it is
    // emptied.
    m_Arrows.clear();
}

void CPlayerController::Update()
{
    UpdateArrows();
    PlayPendingFlightText();
}

void CPlayerController::UpdateArrows()
{
    if (!g_pLTClient || !g_pLTCommon)
        return;
    const LTVector position = GetPosition();
    for (const Arrow& arrow : m_Arrows) {
        // An arrow whose target has no NPC data is hidden, not removed, and shows again once the
        // data is there.
        const bool known = g_pServerObjectMgr && g_pServerObjectMgr->GetNpcData(arrow.nTargetId);
        if (known) {
            g_pLTClient->SetObjectPos(arrow.hObject, &position);
            // Every arrow stands at the player and only turns, with height left out: from (10, 5,
            // 10) to a target at (13, 50, 14) gives (3, 0, 4), normalised to (0.6, 0, 0.8).
            LTVector toward(arrow.vTarget.x - position.x, 0.0f, arrow.vTarget.z - position.z);
            // A target straight above or below leaves no direction to normalise, so the arrow
            // keeps its last rotation.
            if (VecLength(toward) > 0.0f) {
                VecNormalize(toward);
                const LTRotation rotation = RotationFromVectors(toward, LTVector(0.0f, 1.0f, 0.0f));
                g_pLTClient->SetObjectRotation(arrow.hObject, &rotation);
            }
        }
        // The last argument is the mask of flags to change, so the object's other flags stay as
        // they are.
        g_pLTCommon->SetObjectFlags(arrow.hObject, OFT_Flags, known ? uint32_t(FLAG_VISIBLE) : 0u, FLAG_VISIBLE);
    }
}

void CPlayerController::PlayPendingFlightText()
{
    if (m_nPendingFlightId == -1)
        return;
    // The first update after the notification only raises the count to 1; the text plays on the
    // second.
    if (++m_nFlightFrames <= 1)
        return;
    const FlightDisplayTemplate* flight =
        g_pDataTemplate ? g_pDataTemplate->GetFlightDisplayTemplate(uint32_t(m_nPendingFlightId)) : nullptr;
    if (flight) {
        // The field may be filled to its end without a terminator, so the length is bounded by its
        // size.
        const std::string sprite(flight->szFlightTextSprite,
                                 strnlen(flight->szFlightTextSprite, sizeof(flight->szFlightTextSprite)));
        if (!sprite.empty())
            PlayInterfaceFX(sprite.c_str(), 0, 600.0f);
    }
    // Cleared even when no template or sprite was found; otherwise the lookup would repeat on
    // every update.
    m_nPendingFlightId = -1;
    m_nFlightFrames = 0;
}
