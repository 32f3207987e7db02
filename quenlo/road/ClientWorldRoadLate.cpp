// The world road's last steps: another player's card under the resting
// pointer, and the ranking window, which the mini map opens once the
// character is above level 15.
#include "ClientWorldRoadSteps.h"

#include "DlgClosePlayers.h"
#include "DlgPlayerHint.h"
#include "ClientUtilities.h"
#include "DlgRank.h"
#include "HUDListView.h"
#include "HUDRadioButton.h"
#include "HUDTree.h"
#include "PlayerController.h"
#include "MouseInput.h"

using namespace RoadSteps;

namespace {

// Brenna, whose whole record the server sends as she walks up.
constexpr uint64_t kBrennaId = 502;

HOBJECT BrennaObject()
{
    return g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(kBrennaId) : nullptr;
}

// Where the screen shows the middle of Brenna's figure.
bool BrennaPoint(int32_t& x, int32_t& y, std::string& why)
{
    HOBJECT brenna = BrennaObject();
    LTVector position;
    if (!brenna || g_pLTClient->GetObjectPos(brenna, &position) != LT_OK) {
        why = "Brenna is not in the world";
        return false;
    }
    const LTVector own = CPlayerController::GetInstance()->GetPosition();
    if (!WorldToScreen(position, x, y)) {
        why = "Brenna (" + std::to_string(position.x) + ", " + std::to_string(position.z) +
              ") is not on the screen; the player stands at (" + std::to_string(own.x) + ", " +
              std::to_string(own.z) + ")";
        return false;
    }
    return true;
}

// What keeps the pointer from the world: a window that holds the mouse or
// a modal one.
std::string HoverBlocker()
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    CHUDWindow* capture = GetWindowManager()->GetCapture();
    if (!capture && screen)
        capture = screen->GetCaptureWindow();
    if (capture)
        return "; " + capture->GetWindowName() + " holds the mouse";
    if (screen && screen->HasModal())
        return "; a modal window is open";
    // Or whoever stands in front of her.
    int32_t x = 0, y = 0;
    std::string why;
    HOBJECT picked = BrennaPoint(x, y, why) ? PickAtScreenPoint(x, y, nullptr) : nullptr;
    if (picked && picked != BrennaObject() && g_pClientObjectRegistry)
        return "; the pointer finds " + std::to_string(g_pClientObjectRegistry->GetServerId(picked));
    return "";
}

std::string Caption(CHUDLabel* label)
{
    std::string text;
    if (label)
        KyvWideToUtf8(label->GetCaption().data(), label->GetCaption().size(), text);
    return text;
}

} // namespace

void CClientWorldRoad::AddLateSteps()
{
    // --- another player under the pointer -----------------------------------------
    // The mini map's close players button asks who is near: Brenna walked
    // up, and the server sends her whole record first. The pointer resting
    // on her brings up her card: her name, level and attack; moved off her
    // onto the ground, the card goes.
    Add("DlgClosePlayers", "open with the mini map's close players button, which lists Brenna", [](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDWindow* button = Child<CHUDWindow>("DlgMiniMap", "DlgMiniMap_BtnClosePlayers");
            if (!Clickable(s, button, "DlgMiniMap_BtnClosePlayers"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        auto* list = Child<CHUDWindow>("DlgClosePlayers", "DlgClosePlayers_Lstv");
        return WaitFor(s, Shown("DlgClosePlayers") && BrennaObject() && ShowsText(list, "Brenna"),
                       "the list does not show Brenna");
    });
    Add("DlgClosePlayers", "close with its close button",
        ByClick("DlgClosePlayers", "DlgClosePlayers", "DlgClosePlayers_BtnClose", false));
    Add("DlgPlayerHint", "shows Brenna's card with the pointer resting on her", [](SStepState& s) {
        if (!g_pDlgPlayerHint)
            return Fail(s, "no player hint");
        int32_t x = 0, y = 0;
        std::string why;
        if (!BrennaPoint(x, y, why))
            return WaitFor(s, false, why);
        if (s.nPhase == 0) {
            // Her figure shows (the crowd limit and the display switches
            // let her), so the pointer finds her.
            if (!HasEngineFlag1(BrennaObject()))
                return WaitFor(s, false, "Brenna's figure is hidden");
            CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
            HUD_POSITION local;
            if (CHUDWindow* over = screen ? screen->WindowFromPoint(HUD_POSITION(x, y), local) : nullptr)
                return Fail(s, over->GetWindowName() + " lies over Brenna");
            s.nPhase = 1;
            RoadInput::MoveTo(x, y);
            return EResult::Wait;
        }
        return WaitFor(s, g_pDlgPlayerHint->IsVisible() && g_pDlgPlayerHint->GetPlayer() == kBrennaId &&
                              Caption(g_pDlgPlayerHint->GetNameLabel()) == "Brenna" &&
                              Caption(g_pDlgPlayerHint->GetLevelLabel()).find('5') != std::string::npos &&
                              Caption(g_pDlgPlayerHint->GetAttackLabel()).find("120") != std::string::npos,
                       "no card for Brenna at (" + std::to_string(x) + ", " + std::to_string(y) + ")" + HoverBlocker());
    });
    Add("DlgPlayerHint", "goes with the pointer moved on to the elder", [](SStepState& s) {
        if (!g_pDlgPlayerHint)
            return Fail(s, "no player hint");
        if (s.nPhase == 0) {
            HOBJECT elder = FindNpcObject("Elder Moss");
            LTVector position;
            int32_t x = 0, y = 0;
            if (!elder || g_pLTClient->GetObjectPos(elder, &position) != LT_OK || !WorldToScreen(position, x, y))
                return Fail(s, "the elder is not on the screen");
            s.nPhase = 1;
            RoadInput::MoveTo(x, y);
            return EResult::Wait;
        }
        return WaitFor(s, !g_pDlgPlayerHint->IsVisible() && g_pDlgPlayerHint->GetPlayer() == 0,
                       "the card stays");
    });

    // --- the ranking window ------------------------------------------------------------
    // A click on Brenna selects her. Above level 15 (the road's character
    // is by now) the mini map's ranking button opens the rankings, whose list the
    // operator's web service serves (charsortparam.php and the lists it
    // names in the web folder): the first ranking shows today's list; the
    // week's button brings this week's.
    Add("DlgTarget", "shows Brenna after a click on her", [](SStepState& s) {
        int32_t x = 0, y = 0;
        std::string why;
        if (!BrennaPoint(x, y, why))
            return WaitFor(s, false, why);
        if (s.nPhase == 0) {
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        return WaitFor(s, ShowsText(Dlg("DlgTarget"), "Brenna"), "the target frame does not show Brenna");
    });
    Add("DlgRank", "open with the mini map's ranking button above level 15", [](SStepState& s) {
        if (s.nPhase == 0) {
            const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
            if (!own || own->nLevel <= 15)
                return Fail(s, "the character is not above level 15");
            CHUDWindow* button = Child<CHUDWindow>("DlgMiniMap", "DlgMiniMap_BtnRank");
            if (!Clickable(s, button, "DlgMiniMap_BtnRank"))
                return EResult::Fail;
            if (Shown("DlgRank"))
                return Fail(s, "it is open already");
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        auto* list = Child<CHUDListView>("DlgRank", "DlgRank_Lstv");
        return WaitFor(s, Shown("DlgRank") && g_pDlgRank && g_pDlgRank->GetCurrentRankId() == 1 && list &&
                              list->GetRowCount() == 2 && ShowsText(list, "Brenna"),
                       "it did not show today's list of the level ranking");
    });
    Add("DlgRank", "show this week's list with its week button", [](SStepState& s) {
        auto* week = Child<CHUDRadioButton>("DlgRank", "DlgRank_RadThisWeek");
        auto* list = Child<CHUDListView>("DlgRank", "DlgRank_Lstv");
        if (!week || !list || !g_pDlgRank)
            return Fail(s, "no week button or list");
        if (s.nPhase == 0) {
            if (!Clickable(s, week, "DlgRank_RadThisWeek"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(week);
            return EResult::Wait;
        }
        return WaitFor(s, g_pDlgRank->GetCurrentPeriod() == DlgRank::kThisWeek && list->GetRowCount() == 3 &&
                              ShowsText(list, "Corwin") && ShowsText(Dlg("DlgRank"), "This week's climbers."),
                       "the week's list did not come");
    });
    Add("DlgRank", "close with its close button", ByClick("DlgRank", "DlgRank", "DlgRank_BtnClose", false));
}
