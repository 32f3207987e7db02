// The world road's social steps: Brenna, who led the team and fought the
// duel, becomes a friend through the social window.
#include "ClientWorldRoadSteps.h"

#include "HUDEditBox.h"
#include "HUDListView.h"

using namespace RoadSteps;

namespace {

// The input box a window runs modally, while it shows.
CHUDContainer* InputBox()
{
    return static_cast<CHUDContainer*>(TopWindow("DlgInputBox"));
}

// Types a text into the modal input box in place of what it holds (up to
// 'clear' characters), then confirms it with OK. Runs from phase 'first'
// (inside the box's loop) and leaves the step at phase first + 2.
EResult AnswerInputBox(SStepState& s, int32_t first, const std::string& text, size_t clear)
{
    CHUDContainer* box = InputBox();
    if (!box)
        return WaitFor(s, false, "no input box came");
    if (s.nPhase == first) {
        CHUDWindow* edit = box->FindChildByName("DlgInputBox_EditBox");
        if (!Clickable(s, edit, "the input box's field"))
            return EResult::Fail;
        s.nPhase = first + 1;
        RoadInput::Click(edit);
        for (size_t i = 0; i < clear; ++i)
            RoadInput::PressKey(VK_BACK);
        RoadInput::TypeText(text);
        return EResult::Wait;
    }
    CHUDWindow* ok = box->FindChildByName("DlgInputBox_Button_YES_OK");
    if (!Clickable(s, ok, "the input box's OK button"))
        return EResult::Fail;
    s.nPhase = first + 2;
    RoadInput::Click(ok);
    return EResult::Wait;
}

} // namespace

void CClientWorldRoad::AddSocialSteps()
{
    // --- a friend -----------------------------------------------------------------
    // The social window opens on the friends tab; its add button asks for a
    // name (the target's, the elder, stands in the box), the player types
    // Brenna's, and the server makes her a friend: the list shows her.
    Add("DlgSocial", "open with the shortcut bar's social button",
        ByClick("DlgSocial", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkSociality", true));
    Add("DlgSocial", "add Brenna as a friend with the friends tab's add button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* add = Child<CHUDWindow>("DlgSocial", "DlgSocial_Friends_BtnAdd");
            if (!Clickable(s, add, "DlgSocial_Friends_BtnAdd"))
                return EResult::Fail;
            s.nPhase = 1;
            // The box is modal: the next phases run inside its loop.
            RoadInput::Click(add);
            return EResult::Wait;
        }
        if (s.nPhase < 3)
            return AnswerInputBox(s, 1, "Brenna", 16);
        auto* list = Child<CHUDListView>("DlgSocial", "DlgSocial_Friends_LstvFriend");
        return WaitFor(s, !InputBox() && list && list->GetRowCount() == 1 && ShowsText(list, "Brenna"),
                       "the friend list does not show Brenna");
    });
}
