/*
 * Routes mouse events through the guide popups and the HUD, then into the world by a ray from the
 * camera. The On... handlers decide who takes an event; the ...InWorld functions pick an object
 * and turn it into a move, an interaction request, an attack or a highlight. UpdateMouseLook runs
 * per frame and relies on the input-consumed flag and on the cursor point saved by the last right
 * press. Hover result, highlight and last mouse point are shared file state, cleared together by
 * ResetMouseInput.
 */
#include "MouseInput.h"

#include <cmath>
#include <cstring>

#include "CameraMgr.h"
#include "ClientFXService.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "ClientUtilities.h"
#include "ConsoleCommands.h"
#include "CursorMgr.h"
#include "GameStatusManage.h"
#include "HUDInputSink.h"
#include "KeyInput.h"
#include "NavMeshTester.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "GuideSystemService.h"
#include "HUDMessage.h"
#include "PropertyWindowService.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "SharedSpecCalls.h"
#include "StallWindowService.h"
#include "SystemMessage.h"
#include "WorldHUDService.h"
#include "iltclient.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "kyvwin.h"
#include "SkillWindowService.h"
#include "WorldWindowService.h"

namespace {

constexpr uint32_t kStatusInWorld = 12;
constexpr uint32_t kGuideEventMouse = 22;
// Length of the pick ray from the camera, in world units.
constexpr float kPickLength = 1000000.0f;
// UpdateMouseLook drops a frame's mouse movement on an axis when it reaches this size in either
// direction.
constexpr float kLookLimit = 3.1415927f;
constexpr uint32_t kAutoFightStopped = 17504;
constexpr uint32_t kMoveToPoint = 1;
constexpr uint32_t kInteractionClick = 2;

// Written by the HUD through LinkCursorRequest while it handles a move; OnMouseMove zeroes it
// first, so a request lasts for one move.
int32_t g_nCursorRequest = 0;
// Where the cursor stood at the last right press; UpdateMouseLook puts it back there while the
// button is held.
POINT g_SavedCursor = {0, 0};
int32_t g_nLastX = 0, g_nLastY = 0;
HoverResult g_Hover;
// Borrowed engine handle. ForgetHighlightObject must clear it when the object goes, or
// SetHighlightObject would pass a dead handle to the model interface.
HOBJECT g_hHighlight = nullptr;

bool InWorld()
{
    return g_pGameStatusSpec && g_pGameStatusSpec->GetStatus() == kStatusInWorld;
}

// Sends the same event to both guide entry points. The callers use 1 for left up, 2 for left held,
// 3 for right up and 4 for right held.
void FireGuideMouse(uint32_t value)
{
    FireGuideManagerEvent(kGuideEventMouse, value);
    FireGuideEvent(kGuideEventMouse, int32_t(value), nullptr);
}

// The guide's popup labels see the left button and the moves first.
bool GuidePopupMouse(int32_t type, int32_t x, int32_t y)
{
    IGuideSystemService* guides = GetGuideSystemService();
    return guides && guides->MouseMessage(type, x, y) != 0;
}

// Ground means that the physics test says yes and the object's type is 2. A missing interface or a
// failed type query counts as not ground.
bool IsGround(HOBJECT object)
{
    if (!object || !g_pLTPhysics || !g_pLTCommon)
        return false;
    uint32_t type = 0;
    return g_pLTPhysics->TestObject(object) == LT_YES && g_pLTCommon->GetObjectType(object, &type) == LT_OK &&
           type == 2;
}

bool NavMeshOn()
{
    bool exists = false;
    // The variable has to exist and be nonzero. The call fills 'exists' before the right side of
    // && reads it, so the order matters.
    return GetConsoleFloat("NavMesh", 0.0f, &exists) != 0.0f && exists;
}

// The NPC appear record's kind, read by its layout (byte 164): the client
// module does not see the record's type.
int32_t NpcType(const NpcInfoEntry* npc)
{
    int8_t kind;
    std::memcpy(&kind, reinterpret_cast<const uint8_t*>(npc) + 164, 1);
    return int32_t(kind);
}

} // namespace

int32_t& LinkCursorRequest()
{
    return g_nCursorRequest;
}

const HoverResult& GetHoverResult()
{
    return g_Hover;
}

HOBJECT GetHighlightObject()
{
    return g_hHighlight;
}

// Drops the handle without switching the highlight off, because the object is already on its way
// out.
void ForgetHighlightObject(HOBJECT object)
{
    if (object && object == g_hHighlight)
        g_hHighlight = nullptr;
}

void ResetMouseInput()
{
    g_nCursorRequest = 0;
    g_SavedCursor = {0, 0};
    g_nLastX = g_nLastY = 0;
    g_Hover = HoverResult();
    g_hHighlight = nullptr;
}

bool IsGameInputOn()
{
    return IsInputForcedOnLevel() || (g_pGameStatusSpec && g_pGameStatusSpec->IsPlaying());
}

// The consumed flag is set before the guide and the HUD run and is cleared once both decline, so a
// press they take keeps UpdateMouseLook from acting on the held button. For a world click the
// result is inverted: false when an object was hit, true when the ray found nothing.
bool OnLeftButtonDown(int32_t x, int32_t y)
{
    SetInputConsumed(true);
    if (GuidePopupMouse(kMouseLDown, x, y) || GetHUDInputSink()->LButtonDown(x, y))
        return true;
    SetInputConsumed(false);
    if (!IsGameInputOn())
        return false;
    return !LeftClickInWorld(x, y);
}

bool OnLeftButtonUp(int32_t x, int32_t y)
{
    // The guide hears of the release before anyone can take it, so a release over a window counts
    // too.
    if (InWorld())
        FireGuideMouse(1);
    if (GuidePopupMouse(kMouseLUp, x, y))
        return true;
    return GetHUDInputSink()->LButtonUp(x, y) != 0;
}

bool OnRightButtonDown(int32_t x, int32_t y)
{
    // Saved before the HUD sees the press, because the HUD may take it and return early.
    GetCursorPos(&g_SavedCursor);
    if (GetHUDInputSink()->RButtonDown(x, y)) {
        SetInputConsumed(true);
        return true;
    }
    if (!IsGameInputOn()) {
        SetInputConsumed(false);
        return false;
    }
    // The cursor stays hidden for the drag; OnRightButtonUp shows it again, whoever handles the
    // release.
    CCursorMgr::GetInstance()->ShowCursor(false);
    RightClickInWorld(x, y);
    SetInputConsumed(false);
    return true;
}

bool OnRightButtonUp(int32_t x, int32_t y)
{
    if (InWorld())
        FireGuideMouse(3);
    CCursorMgr::GetInstance()->ShowCursor(true);
    return GetHUDInputSink()->RButtonUp(x, y) != 0;
}

bool OnRightDoubleClick(int32_t x, int32_t y)
{
    return GetHUDInputSink()->RButtonDblClk(x, y) != 0;
}

bool OnLeftDoubleClick(int32_t x, int32_t y)
{
    if (GetHUDInputSink()->LButtonDblClk(x, y))
        return true;
    if (!IsGameInputOn())
        return false;
    // UpdateMouseLook shows the cursor again on its next run unless the right button is down.
    CCursorMgr::GetInstance()->ShowCursor(false);
    DoubleClickInWorld(x, y);
    return false;
}

bool OnMouseMove(int32_t x, int32_t y)
{
    g_nLastX = x;
    g_nLastY = y;
    g_nCursorRequest = 0;
    if (GuidePopupMouse(kMouseMove, x, y))
        return true;
    if (GetHUDInputSink()->MouseMove(x, y)) {
        // The HUD has just handled the move, so the request now holds its wish: 1 selects cursor
        // 4, any other value the default one.
        if (g_nCursorRequest == 1)
            CCursorMgr::GetInstance()->SetCursor(4);
        else
            CCursorMgr::GetInstance()->SetDefaultCursor();
        return true;
    }
    if (!IsGameInputOn())
        return false;
    HoverInWorld(x, y);
    return false;
}

bool OnMouseWheel(int32_t delta, int32_t x, int32_t y)
{
    (void)x;
    (void)y;
    if (GetHUDInputSink()->MouseWheel(delta))
        return true;
    if (!IsGameInputOn())
        return false;
    CCameraMgr::GetInstance()->Zoom(float(delta));
    return true;
}

// Replays the whole chain, guide and HUD included, so that the hover follows a scene that changed
// under a still mouse.
void RefreshHover()
{
    OnMouseMove(g_nLastX, g_nLastY);
}

void UpdateMouseLook()
{
    if (!IsGameInputOn())
        return;
    // The high bit tells that the button is down now; the other bits are masked out.
    const bool rightHeld = (GetAsyncKeyState(VK_RBUTTON) & 0x8000) != 0;
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    // Brings the cursor back when the interface has the input, or when it is still hidden with the
    // right button up, as after a double click.
    if (IsInputConsumed() || (!cursors->IsShown() && !rightHeld))
        cursors->ShowCursor(true);
    // The frame runs the player controller's movement step right after
    // this, typing or not.
    if (IsInputConsumed())
        return;
    if (rightHeld) {
        float dx = 0.0f, dy = 0.0f;
        if (g_pLTClient)
            g_pLTClient->GetMouseMovement(&dx, &dy);
        // The movement has been read already, so putting the cursor back loses nothing and keeps a
        // long drag from reaching the screen's edge.
        SetCursorPos(g_SavedCursor.x, g_SavedCursor.y);
        // Each axis is tested on its own: with dx 4.0 and dy 0.1 the camera pitches but does not
        // turn.
        if (dx != 0.0f && dx > -kLookLimit && dx < kLookLimit)
            CCameraMgr::GetInstance()->Turn(dx);
        if (dy != 0.0f && dy > -kLookLimit && dy < kLookLimit)
            CCameraMgr::GetInstance()->Pitch(dy);
        if (InWorld())
            FireGuideMouse(4);
    } else if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) {
        if (InWorld())
            FireGuideMouse(2);
    }
}

// Casts one ray twice, with the general pick and with the interaction pick, and returns the object
// of one of them. 'hitPoint' may be null; otherwise it receives the point belonging to the
// returned object. It is left untouched when the screen point coincides with the camera.
HOBJECT PickAtScreenPoint(int32_t x, int32_t y, LTVector* hitPoint)
{
    CCameraMgr* cameras = CCameraMgr::GetInstance();
    const LTVector start = cameras->GetCameraPosition();
    const LTVector point = cameras->ScreenPointToWorld(x, y);
    LTVector direction(point.x - start.x, point.y - start.y, point.z - start.z);
    if (VecLength(direction) == 0.0f)
        return nullptr;
    // Unit length first, so the reach does not depend on how far from the camera the screen point
    // was placed.
    VecNormalize(direction);
    const LTVector end(start.x + direction.x * kPickLength, start.y + direction.y * kPickLength,
                       start.z + direction.z * kPickLength);
    LTVector firstHit, secondHit;
    HOBJECT first = PickObjectAlongSegment(start, end, &firstHit);
    HOBJECT second = PickObjectAlongSegmentForInteraction(start, end, &secondHit);
    // The interaction pick has priority; the general one counts when the other found nothing or
    // found an object of these two kinds.
    if (!second || IsNpcKind17(second) || IsKind2Object(second)) {
        if (hitPoint)
            *hitPoint = firstHit;
        return first;
    }
    if (hitPoint)
        *hitPoint = secondHit;
    return second;
}

bool LeftClickInWorld(int32_t x, int32_t y)
{
    CPlayerController* controller = CPlayerController::GetInstance();
    // Following ends before the pick, so a click that hits nothing stops it as well.
    if (controller->GetFollowTarget())
        controller->StopFollow();
    LTVector hit;
    HOBJECT object = PickAtScreenPoint(x, y, &hit);
    if (!object)
        return false;
    // A ground click plays the marker effect and moves the player, then still goes on to
    // HandleObjectClick, whose own checks decide about a request.
    if (IsGround(object)) {
        if (IClientFXService* effects = GetClientFXService())
            effects->PlayFx("SpecialPoint", 0, nullptr, hit,
                            RotationFromVectors(LTVector(0.0f, 1.0f, 0.0f), LTVector(0.0f, 0.0f, 1.0f)));
        MoveToPoint(hit);
        if (NavMeshOn())
            NavMeshLeftClick(hit);
    }
    HandleObjectClick(object);
    return true;
}

// A blocked action or the player's own open stall leaves everything as it was. Otherwise the old
// route is dropped and auto fight stopped before the move command goes out, so neither competes
// with the new target; the cast is cancelled last.
void MoveToPoint(const LTVector& point)
{
    if (IsActionBlocked(101, true) || IsOwnStallOpen())
        return;
    CRouteFinder::ResetIfMade();
    TriggerStatusRule(301);
    // The message appears just when there was an auto fight to stop.
    if (StopAutoFightIfRunning())
        CSystemMessage::GetInstance()->ShowById(kAutoFightStopped);
    CPlayerController::GetInstance()->SendMoveCommand(kMoveToPoint, point);
    if (IWorldWindowService* windows = GetWorldWindowService())
        windows->CancelCast();
}

// The first matching branch decides whether a request is sent. A null object is a valid click on
// nothing and is sent unless action 111 is blocked.
void HandleObjectClick(HOBJECT object)
{
    if (IsActionBlocked(111, true))
        return;
    bool send = false;
    if (object) {
        if (IsLocalPlayerObject(object) || HasObjectFlag2(object)) {
            // An NPC of kind 14 is skipped unless it also passes one of the other two kind tests.
            send = true;
        } else if (IsNpcObject(object) &&
                   (!IsNpcKind14(object) || IsNpcKind11Or19Or20(object) || IsNpcKind17(object))) {
            send = !IsActionBlocked(113, false);
        } else if (IsDroppedItem(object)) {
            send = !IsActionBlocked(112, false);
        } else if (IsInteractiveModel(object)) {
            if (IsActionBlocked(114, false))
                return;
            // Id 0 stands for an object without a server id. These returns leave the function, so
            // the flag 8 rule below does not apply to interactive models that fail here.
            const uint64_t id = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetServerId(object) : 0;
            if (!id || !g_pServerObjectMgr || !g_pServerObjectMgr->GetActiveModelObject(id))
                return;
            send = IsActiveModelAvailable(id);
        }
        // Flag 8 overrides a refusal from the branches above.
        if (!send && HasObjectFlag8(object))
            send = true;
    }
    if (send || !object)
        SendObjectInteraction(object, kInteractionClick);
}

void ClickNothing()
{
    HandleObjectClick(nullptr);
}

// Returns true when the ray hit nothing, or when the skill service accepted the cast; otherwise
// false. OnLeftDoubleClick ignores the result.
bool DoubleClickInWorld(int32_t x, int32_t y)
{
    HOBJECT object = PickAtScreenPoint(x, y, nullptr);
    if (!object)
        return true;
    // Two ways to be attackable: an NPC of kind 3 to 5 without kind 14 or flag 8, or a flag 2
    // object whose shop is not open. Actions 111 and 113 must both be free in either case.
    bool attackable = false;
    if (IsNpcObject(object) && !IsNpcKind14(object) && !HasObjectFlag8(object))
        attackable = !IsActionBlocked(111, false) && !IsActionBlocked(113, false) && IsNpcKind3To5(object);
    else if (HasObjectFlag2(object))
        attackable = !IsActionBlocked(111, false) && !IsActionBlocked(113, false) && !IsOtherPlayerShopOpen(object);
    if ((IsNpcObject(object) && IsNpcKind11Or19Or20(object)) || !attackable)
        return false;
    // The interaction request goes out before any cast.
    HandleObjectClick(object);
    const int32_t spell = GetAttackSpell();
    IPropertyWindowService* property = GetPropertyWindowService();
    // A running auto fight takes the spell itself, so the skill service is not asked.
    if (property && property->IsAutoFighting()) {
        property->CastDuringAutoFight(spell);
        return false;
    }
    ISkillWindowService* skills = GetSkillWindowService();
    return skills && skills->CastAttackSpell(spell);
}

// PLACEHOLDER: the attack spell is the spell spec's preferred entry, or its
// fallback entry while the player cannot pay for the preferred one. It waits
// for the spell spec to answer those two queries; until then no spell (-1).
int32_t GetAttackSpell()
{
    return -1;
}

// The pick matters just to the navigation mesh tester; the result is false in every case.
bool RightClickInWorld(int32_t x, int32_t y)
{
    LTVector hit;
    HOBJECT object = PickAtScreenPoint(x, y, &hit);
    if (object && NavMeshOn())
        NavMeshRightClick(hit);
    return false;
}

bool IsWithinDistance(HOBJECT object, float distance)
{
    if (!object || !g_pLTClient)
        return false;
    LTVector position;
    g_pLTClient->GetObjectPos(object, &position);
    // Strictly less: an object exactly at the distance is outside.
    return VecDistance(position, CPlayerController::GetInstance()->GetPosition()) < distance;
}

// Finds what lies under the cursor, then publishes it as highlight, cursor shape and hint player.
// When the ray hits nothing, the earlier hover and highlight stay.
void HoverInWorld(int32_t x, int32_t y)
{
    HOBJECT object = PickAtScreenPoint(x, y, nullptr);
    if (!object)
        return;
    // Starts from no hover, cursor 1 and id 0, so a branch sets just what differs and ground ends
    // with the highlight off.
    g_Hover = HoverResult();
    if (!IsGround(object)) {
        const uint64_t id = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetServerId(object) : 0;
        if (IsLocalPlayerObject(object)) {
            g_Hover.nHover = 1;
        } else if (HasObjectFlag2(object)) {
            g_Hover.nHover = 1;
            g_Hover.nHoverId = id;
        } else if (IsNpcObject(object)) {
            if (const NpcInfoEntry* npc = g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcData(id) : nullptr) {
                g_Hover.nHover = 1;
                // Type 4 gives cursor 23 and type 1 cursor 20; type 2 is highlighted but keeps
                // cursor 1.
                const int32_t type = NpcType(npc);
                if (type == 1)
                    g_Hover.nCursor = 20;
                else if (type >= 3 && type <= 5)
                    g_Hover.nCursor = 23;
            }
        } else if (IsInteractiveModel(object) && IsActiveModelAvailable(id)) {
            int32_t cursor = 0;
            if (GetActiveModelCursor(id, cursor)) {
                g_Hover.nHover = 1;
                g_Hover.nCursor = cursor;
            }
        } else if (IsDroppedItem(object)) {
            g_Hover.nHover = 1;
            // The item is highlighted at any distance, but cursor 21 needs the player closer than
            // 250 units.
            if (IsWithinDistance(object, 250.0f))
                g_Hover.nCursor = 21;
        } else if (HasObjectFlag8(object) && object != CPlayerController::GetInstance()->GetObject()) {
            // The hover names the player behind the object, not the object; without one there is
            // no hover.
            const uint64_t owner = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerObjectHandle(id) : 0;
            if (owner) {
                g_Hover.nHover = 1;
                g_Hover.nHoverId = owner;
            }
        }
    }
    SetHighlightObject(object, g_Hover.nHover != 0);
    CCursorMgr::GetInstance()->SetCursor(g_Hover.nCursor);
    if (IWorldWindowService* windows = GetWorldWindowService())
        windows->SetHintPlayer(g_Hover.nHoverId);
}

// Switches the previous highlight off first, so at most one object is recorded as highlighted.
// With 'on' false the given object's highlight is switched off too and nothing is recorded.
void SetHighlightObject(HOBJECT object, bool on)
{
    if (g_hHighlight && g_pLTModelClient)
        g_pLTModelClient->SetObjectHighlight(g_hHighlight, 0);
    g_hHighlight = nullptr;
    IWorldHUDService* hud = GetWorldHUDService();
    if (hud)
        hud->SetHoverObject(nullptr);
    if (!object)
        return;
    if (on) {
        g_hHighlight = object;
        if (hud)
            hud->SetHoverObject(object);
        if (g_pLTModelClient)
            g_pLTModelClient->SetObjectHighlight(object, 1);
    } else if (g_pLTModelClient) {
        g_pLTModelClient->SetObjectHighlight(object, 0);
    }
}
