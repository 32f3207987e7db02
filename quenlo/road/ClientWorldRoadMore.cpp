// The world road's steps through a few smaller windows: the pick-up
// settings of the property window's assistant tab, and the partner
// window's friend list and log.
#include "ClientWorldRoadSteps.h"

#include "CharacterProfile.h"
#include "HUDListView.h"

using namespace RoadSteps;

namespace {

// The equipment box of the pick-up settings and its bit in the stored
// filter.
constexpr const char* kPickUpEquipBox = "DlgAutoPickUp_ChkEquip";
constexpr int32_t kPickUpEquipBit = 4;

// Whether the window lies with its left edge on the right edge of the other.
bool DockedRightOf(const char* window, const char* other)
{
    CHUDWindow* docked = Dlg(window);
    CHUDWindow* frame = Dlg(other);
    if (!docked || !frame || !docked->IsVisible() || !frame->IsVisible())
        return false;
    const HUD_RECT a = docked->GetScreenRect(), b = frame->GetScreenRect();
    return a.x == b.x + b.width && a.y == b.y;
}

} // namespace

void CClientWorldRoad::AddMoreSteps()
{
    // --- the pick-up settings ----------------------------------------------------
    // The assistant tab's pick-up button opens the settings beside the
    // property window; a check box there changes what the assistant picks
    // up, and the character's settings file keeps it at once.
    Add("DlgProperty", "open with the shortcut bar's property button",
        ByClick("DlgProperty", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkProperty", true));
    Add("DlgProperty", "show the assistant tab", ClickThen("DlgProperty", "DlgProperty_RadAssistant", [] {
            auto* property = dynamic_cast<DlgProperty*>(Dlg("DlgProperty"));
            CHUDPanel* panel = property ? property->GetTabPanel(5) : nullptr;
            return panel && panel->IsVisible();
        }, "the assistant tab did not show"));
    Add("DlgAutoPickUp", "open with the assistant tab's pick-up button",
        ByClick("DlgAutoPickUp", "DlgProperty", "DlgProperty_Assistant_BtnAutoPickUp", true));
    Add("DlgAutoPickUp", "lies beside the property window", [](SStepState& s) {
        return WaitFor(s, DockedRightOf("DlgAutoPickUp", "DlgProperty"), "it is not docked to the property window");
    });
    // The file may keep either state from an earlier run: the player turns
    // the box the other way, and the file must say so.
    Add("DlgAutoPickUp", "switch the equipment box", [](SStepState& s) {
        auto* box = Child<CHUDCheckBox>("DlgAutoPickUp", kPickUpEquipBox);
        if (!box)
            return Fail(s, "no equipment box");
        if (s.nPhase == 0) {
            if (!Clickable(s, box, kPickUpEquipBox))
                return EResult::Fail;
            s.strWhy = box->GetCheck() ? "1" : "0";
            s.nPhase = 1;
            RoadInput::Click(box);
            return EResult::Wait;
        }
        const bool wanted = s.strWhy == "0";
        int32_t filter = -1;
        const bool stored = GetCharacterProfile().GetSetting("AssistBattlePickupFilter", filter) != 0;
        return WaitFor(s, (box->GetCheck() != 0) == wanted && stored && ((filter & kPickUpEquipBit) != 0) == wanted,
                       "the settings file keeps the filter " + std::to_string(filter));
    });
    Add("DlgAutoPickUp", "close with its close button",
        ByClick("DlgAutoPickUp", "DlgAutoPickUp", "DlgAutoPickUp_BtnClose", false));
    Add("DlgProperty", "close with the shortcut bar's property button",
        ByClick("DlgProperty", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkProperty", false));

    // --- the partner window's list and log ---------------------------------------------
    // The partner list docks to the partner window and asks for the
    // friends' partners; its refresh button asks again, and the server's
    // brief of Brenna's partner puts her on the list. The state panel's log
    // button opens the partner's log, which the web service sends: Brenna
    // fed the furnace.
    Add("DlgFellow", "open with the shortcut bar's partner button",
        ByClick("DlgFellow", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkTitle", true));
    Add("DlgFellow_List", "shows beside the partner window", [](SStepState& s) {
        return WaitFor(s, DockedRightOf("DlgFellow_List", "DlgFellow"), "it is not docked to the partner window");
    });
    Add("DlgFellow_List", "shows Brenna's partner after its refresh button", [](SStepState& s) {
        auto* refresh = Child<CHUDWindow>("DlgFellow_List", "DlgFellow_List_BtnRefresh");
        auto* list = Child<CHUDListView>("DlgFellow_List", "DlgFellow_List_Lstv");
        if (!refresh || !list)
            return Fail(s, "no refresh button or list");
        if (s.nPhase == 0) {
            if (!Clickable(s, refresh, "DlgFellow_List_BtnRefresh"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(refresh);
            return EResult::Wait;
        }
        // The button rests while the server answers.
        return WaitFor(s, !refresh->IsEnable() && list->GetRowCount() == 1 && ShowsText(list, "Brenna"),
                       "the list does not show Brenna alone");
    });
    Add("DlgFellow_Note", "open with the partner state's log button",
        ByClick("DlgFellow_Note", "DlgFellow", "DlgFellow_Property_State_BtnNote", true));
    Add("DlgFellow_Note", "shows that Brenna fed the furnace", [](SStepState& s) {
        return WaitFor(s, ShowsText(Dlg("DlgFellow_Note"), "[Brenna] fed the furnace"),
                       "the log does not show Brenna's help");
    });
    Add("DlgFellow_Note", "close with its close button",
        ByClick("DlgFellow_Note", "DlgFellow_Note", "DlgFellow_Note_BtnClose", false));
    Add("DlgFellow", "close with its close button", ByClick("DlgFellow", "DlgFellow", "DlgFellow_BtnClose", false));
}
