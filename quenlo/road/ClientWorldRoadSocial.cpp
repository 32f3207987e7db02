// The world road's social steps: Brenna, who led the team and fought the
// duel, becomes a friend through the social window and trades with the
// player; he joins her gang and walks the gang's and the clan's windows,
// runs a stall of his own, reads her mail, views her equipment and sends
// her the present the server offers.
#include "ClientWorldRoadSteps.h"

#include "DlgP2PTrade.h"
#include "DlgPlayerView.h"
#include "DlgStallHost.h"
#include "HUDComboBox.h"
#include "HUDEditBox.h"
#include "HUDListItem.h"
#include "HUDLVItem.h"
#include "HUDListView.h"
#include "HUDText.h"
#include "PanelPlayerViewEquipment.h"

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

DlgP2PTrade* Trade()
{
    return dynamic_cast<DlgP2PTrade*>(Dlg("DlgP2PTrade"));
}

template <class T>
std::string Caption(T* label)
{
    std::string text;
    if (label)
        KyvWideToUtf8(label->GetCaption().data(), label->GetCaption().size(), text);
    return text;
}

// A slot of the own stall's sale page, by grid row and column.
CHUDSlot* StallSlot(int32_t row, int32_t column)
{
    const std::string name = "DlgStallHost_Sale_Slot_" + std::to_string(row) + "_" + std::to_string(column);
    return Child<CHUDSlot>("DlgStallHost", name.c_str());
}

// The first shown control of that name among a window's children (depth
// first): the mail box holds two inboxes made from one layout.
CHUDWindow* ShownChild(CHUDWindow* window, const char* name)
{
    if (!window || !window->IsVisible())
        return nullptr;
    if (window->GetWindowName() == name)
        return window;
    if (auto* container = dynamic_cast<CHUDContainer*>(window))
        for (CHUDWindow* child : container->GetChildren())
            if (CHUDWindow* found = ShownChild(child, name))
                return found;
    return nullptr;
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
    Add("DlgSocial", "close with its close button", ByClick("DlgSocial", "DlgSocial", "DlgSocial_BtnClose", false));

    // --- a trade ------------------------------------------------------------------
    // Brenna asks for a trade; once accepted, the server starts it with her
    // three potions on her side. The player puts the wool he bought from Lin
    // and 50 wen in, both lock, both press Trade, and the server completes
    // it: her potions take the wool's place in the bag.
    Add("DlgInvite", "accept Brenna's trade invitation with its OK button", AcceptInvitation());
    Add("DlgP2PTrade", "opens with the server's trade start and shows Brenna's offer", [](SStepState& s) {
        DlgP2PTrade* trade = Trade();
        CHUDSlot* offered = trade ? trade->GetOppositeSlot(0) : nullptr;
        return WaitFor(s, trade && trade->IsVisible() && Shown("DlgPackage") &&
                              Caption(trade->GetOppositeNameLabel()) == "Brenna" && offered && offered->GetObject(),
                       "the trade window does not show Brenna and her offer");
    });
    Add("DlgP2PTrade", "put the wool in with a drag from the bag", [](SStepState& s) {
        DlgP2PTrade* trade = Trade();
        CHUDSlot* own = trade ? trade->GetSelfSlot(0) : nullptr;
        if (s.nPhase < 2)
            return PickAndDrop(s, BagSlot(1), "the wool's slot", own, "the first own trade slot");
        return WaitFor(s, own && own->GetObject() && trade->GetTakenFromBag().size() == 1,
                       "the own trade slot shows nothing");
    });
    Add("DlgP2PTrade", "offer 50 wen with the money button", [](SStepState& s) {
        DlgP2PTrade* trade = Trade();
        if (!trade)
            return Fail(s, "no trade window");
        if (s.nPhase == 0) {
            if (!Clickable(s, trade->GetMoneyButton(), "the money button"))
                return EResult::Fail;
            s.nPhase = 1;
            // The money box is modal: the next phase runs inside its loop.
            RoadInput::Click(trade->GetMoneyButton());
            return EResult::Wait;
        }
        if (s.nPhase == 1)
            return AnswerMoneyBox(s, "50", 2);
        // The server confirms the offer; the button shows the sum.
        const std::string shown = Caption(trade->GetMoneyButton());
        return WaitFor(s, !TopWindow("DlgMoneyInputBox") && shown.find("50") != std::string::npos,
                       "the money button shows \"" + shown + "\"");
    });
    Add("DlgP2PTrade", "lock the offer with the lock button", [](SStepState& s) {
        DlgP2PTrade* trade = Trade();
        if (!trade)
            return Fail(s, "no trade window");
        if (s.nPhase == 0) {
            if (!Clickable(s, trade->GetLockButton(), "the lock button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(trade->GetLockButton());
            return EResult::Wait;
        }
        // Brenna locks too: the button offers the trade.
        return WaitFor(s, trade->IsSelfLocked() && trade->IsOppositeLocked() && trade->GetLockButton()->IsEnable(),
                       "the trade is not locked on both sides");
    });
    Add("DlgP2PTrade", "trade with the trade button", [](SStepState& s) {
        DlgP2PTrade* trade = Trade();
        if (!trade)
            return Fail(s, "no trade window");
        if (s.nPhase == 0) {
            if (!Clickable(s, trade->GetLockButton(), "the trade button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(trade->GetLockButton());
            return EResult::Wait;
        }
        // The server completes the trade: the window closes and Brenna's
        // three potions lie where the wool was.
        return WaitFor(s, !trade->IsVisible() && BagCount(1) == "3",
                       "the trade did not complete (the bag's index 1 shows \"" + BagCount(1) + "\")");
    });

    // --- the gang -----------------------------------------------------------------
    // The gang tab of the social window: Aldric has no gang and applies to
    // Brenna's; the server takes him in and sends the gang and its members.
    // Then each of the tab's buttons opens its window, which closes again
    // with its own close button.
    Add("DlgSocial", "open with the O key", ByKey("DlgSocial", 'O', true));
    Add("DlgSocial", "show the gang tab", ClickThen("DlgSocial", "DlgSocial_RadGang", [] {
            auto* panel = Child<CHUDWindow>("DlgSocial", "DlgSocial_Gang");
            return panel && panel->IsVisible();
        }, "the gang tab did not show"));
    Add("DlgSocial", "apply to Brenna's gang with the gang tab's apply button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* apply = Child<CHUDWindow>("DlgSocial", "DlgSocial_Gang_BtnApply");
            if (!Clickable(s, apply, "DlgSocial_Gang_BtnApply"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(apply);
            return EResult::Wait;
        }
        if (s.nPhase < 3)
            return AnswerInputBox(s, 1, "Brenna", 16);
        auto* members = Child<CHUDListView>("DlgSocial", "DlgSocial_Gang_LstvClan");
        return WaitFor(s, !InputBox() && members && members->GetRowCount() == 2 && ShowsText(members, "Brenna") &&
                              ShowsText(members, "Aldric") &&
                              ShowsText(Child<CHUDWindow>("DlgSocial", "DlgSocial_Gang_LblName"), "Meadow Wardens"),
                       "the gang tab does not show the gang and its two members");
    });
    const struct {
        const char* window;
        const char* button;
        const char* open;
        const char* closeButton;
    } gangButtons[] = {
        {"DlgGang_Activity", "DlgSocial_Gang_BtnAction", "open with the gang tab's activity button",
         "DlgGang_Activity_BtnClose"},
        {"DlgGangAppoint", "DlgSocial_Gang_BtnPossie", "open with the gang tab's appointment button",
         "DlgGangAppoint_BtnClose"},
        {"DlgGang_Monger", "DlgSocial_Gang_BtnMonger", "open with the gang tab's monger button",
         "DlgGang_Monger_BtnClose"},
        {"DlgGang_Technology", "DlgSocial_Gang_BtnTechnology", "open with the gang tab's technology button",
         "DlgGang_Technology_BtnClose"},
        {"DlgGangBuilding", "DlgSocial_Gang_BtnBuilding", "open with the gang tab's building button",
         "DlgGangBuilding_BtnClose"},
        {"DlgPVPRevenge", "DlgSocial_Gang_BtnRevenge", "open with the gang tab's revenge button",
         "DlgPVPRevenge_BtnClose"},
        {"DlgGangAchievement", "DlgSocial_Gang_BtnAchievement", "open with the gang tab's achievement button",
         "DlgGangAchievement_BtnClose"},
        {"DlgGangBattle", "DlgSocial_Gang_BtnChallenge", "open with the gang tab's battle button",
         "DlgGangBattle_BtnClose"},
    };
    for (const auto& b : gangButtons) {
        Add(b.window, b.open, ByClick(b.window, "DlgSocial", b.button, true));
        Add(b.window, "close with its close button", ByClick(b.window, b.window, b.closeButton, false));
    }
    // The clan tab's posts button shows the clan's posts (a modal window).
    Add("DlgSocial", "show the clan tab", ClickThen("DlgSocial", "DlgSocial_RadClan", [] {
            auto* panel = Child<CHUDWindow>("DlgSocial", "DlgSocial_Clan");
            return panel && panel->IsVisible();
        }, "the clan tab did not show"));
    Add("DlgClan_Possie", "open with the clan tab's posts button",
        ByClick("DlgClan_Possie", "DlgSocial", "DlgSocial_Clan_BtnPossieList", true));
    Add("DlgClan_Possie", "close with its close button",
        ByClick("DlgClan_Possie", "DlgClan_Possie", "DlgClan_Possie_BtnClose", false));
    Add("DlgSocial", "close with the O key", ByKey("DlgSocial", 'O', false));

    // --- a stall --------------------------------------------------------------------
    // The bag's stall button sets up a stall (the server knows one style, the
    // sample's market stall); the potions go on its sale page at 20 wen each
    // through the price dialog; the style dialog shows; the stall opens for
    // business and closes again with the window's close button.
    // The bag, opened by the trade, shows all four pages and runs past the
    // screen's bottom edge: folding the last two brings its stall button up.
    Add("DlgPackage", "fold its last two pages with their page boxes", [](SStepState& s) {
        const char* const boxes[] = {"DlgPackage_ChkPage4", "DlgPackage_ChkPage3"};
        if (s.nPhase < 2) {
            auto* box = Child<CHUDWindow>("DlgPackage", boxes[s.nPhase]);
            if (!Clickable(s, box, boxes[s.nPhase]))
                return EResult::Fail;
            ++s.nPhase;
            RoadInput::Click(box);
            return EResult::Wait;
        }
        auto* stall = Child<CHUDWindow>("DlgPackage", "DlgPackage_PanelBottom_BtnStall");
        std::string covered;
        return WaitFor(s, stall && stall->IsVisible() && RoadInput::Reaches(stall, &covered),
                       "the stall button is not in reach");
    });
    Add("DlgStallHost", "open with the bag's stall button",
        ByClick("DlgStallHost", "DlgPackage", "DlgPackage_PanelBottom_BtnStall", true));
    Add("DlgStall_SetUniPrice", "open with a drag of the potions onto the stall", [](SStepState& s) {
        if (s.nPhase < 2)
            return PickAndDrop(s, BagSlot(0), "the potions' slot", StallSlot(0, 0), "the stall's first slot");
        return WaitFor(s, Shown("DlgStall_SetUniPrice"), "the price dialog did not open");
    });
    Add("DlgStall_SetUniPrice", "price the potions at 20 wen with its OK button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* wen = Child<CHUDWindow>("DlgStall_SetUniPrice", "DlgStall_SetUniPrice_Edt_Wen");
            if (!Clickable(s, wen, "the wen field"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(wen);
            for (int32_t i = 0; i < 4; ++i)
                RoadInput::PressKey(VK_BACK);
            RoadInput::TypeText("20");
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            auto* ok = Child<CHUDWindow>("DlgStall_SetUniPrice", "DlgStall_SetUniPrice_Btn");
            if (!Clickable(s, ok, "the price dialog's OK button"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(ok);
            return EResult::Wait;
        }
        // The server puts the potions on the sale page.
        CHUDSlot* slot = StallSlot(0, 0);
        return WaitFor(s, !Shown("DlgStall_SetUniPrice") && slot && slot->GetObject(),
                       "the stall's first slot shows nothing");
    });
    // The owned styles in style id order; the one the tables do not know
    // gets no item, and the tea house after it still does.
    Add("DlgStallHost_Mode", "open with the stall's style button",
        ClickThen("DlgStallHost", "DlgStallHost_Sale_BtnMode",
                  [] {
                      auto* combo = Child<CHUDComboBox>("DlgStallHost_Mode", "DlgStallHost_Mode_Cbx");
                      return Shown("DlgStallHost_Mode") && combo && combo->GetItemCount() == 2 &&
                             combo->GetItemText(combo->GetItem(0)) == u"Market Stall" &&
                             combo->GetItemText(combo->GetItem(1)) == u"Tea House";
                  },
                  "it did not list the market stall and the tea house"));
    Add("DlgStallHost_Mode", "close with its close button",
        ByClick("DlgStallHost_Mode", "DlgStallHost_Mode", "DlgStallHost_Mode_BtnClose", false));
    Add("DlgStallHost", "open the stall for business with its begin button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* begin = Child<CHUDWindow>("DlgStallHost", "DlgStallHost_Sale_BtnBegin");
            if (!Clickable(s, begin, "DlgStallHost_Sale_BtnBegin"))
                return EResult::Fail;
            s.nPhase = 1;
            // The question is modal: the next phase runs inside its loop.
            RoadInput::Click(begin);
            return EResult::Wait;
        }
        if (s.nPhase == 1)
            return AnswerMessageBox(s, 1, "DlgMessageBox_Button_YES_OK");
        auto* stall = dynamic_cast<DlgStallHost*>(Dlg("DlgStallHost"));
        return WaitFor(s, !TopWindow("DlgMessageBox") && stall && stall->IsState(2),
                       "the server did not open the stall");
    });
    Add("DlgStallHost", "close the stall with its close button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* close = Child<CHUDWindow>("DlgStallHost", "DlgStallHost_BtnClose");
            if (!Clickable(s, close, "DlgStallHost_BtnClose"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(close);
            return EResult::Wait;
        }
        if (s.nPhase == 1)
            return AnswerMessageBox(s, 1, "DlgMessageBox_Button_YES_OK");
        auto* stall = dynamic_cast<DlgStallHost*>(Dlg("DlgStallHost"));
        return WaitFor(s, !TopWindow("DlgMessageBox") && stall && !stall->IsVisible() && stall->IsState(0),
                       "the stall did not close");
    });

    // --- mail -----------------------------------------------------------------------
    // Brenna's mail arrives as the stall closes. The mini map's mail button
    // asks the server to open the mail box, which lists her mail; a click
    // on it opens the viewer with her text and a tunic attached; a click on
    // the tunic takes it into the bag.
    Add("DlgMail", "open with the mini map's mail button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* button = Child<CHUDWindow>("DlgMiniMap", "DlgMiniMap_Mail");
            if (!Clickable(s, button, "DlgMiniMap_Mail"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgMail") && ShowsText(Dlg("DlgMail"), "Brenna"),
                       Shown("DlgMail") ? "the mail box does not list Brenna's mail" : "it did not open");
    });
    Add("DlgMail_Open", "open with a click on the icon of Brenna's mail", [](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDWindow* row = ShownChild(Dlg("DlgMail"), "DlgMail_Inbox_Pic_00");
            if (!Clickable(s, row, "the first mail's icon"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(row);
            return EResult::Wait;
        }
        // The server sends the mail's text and its attachment.
        auto* first = Child<CHUDSlot>("DlgMail_Open", "DlgMail_Open_Slot0");
        return WaitFor(s, Shown("DlgMail_Open") && first && first->GetObject(),
                       Shown("DlgMail_Open") ? "the viewer shows no attachment" : "the viewer did not open");
    });
    Add("DlgMail_Open", "take the tunic with a click on its slot", [](SStepState& s) {
        auto* first = Child<CHUDSlot>("DlgMail_Open", "DlgMail_Open_Slot0");
        if (s.nPhase == 0) {
            if (!Clickable(s, first, "the attachment's slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(first);
            return EResult::Wait;
        }
        // The server moves the tunic into the bag's index 3.
        return WaitFor(s, BagCount(3) == "1", "the tunic did not come into the bag");
    });
    Add("DlgMail_Open", "close with its close button",
        ByClick("DlgMail_Open", "DlgMail_Open", "DlgMail_Open_BtnClose", false));
    Add("DlgMail", "close with its close button", ByClick("DlgMail", "DlgMail", "DlgMail_BtnClose", false));

    // --- another player's equipment ----------------------------------------------------
    // The friends tab's menu on Brenna's row asks the server to show her:
    // the player view opens with her name and her equipment.
    Add("DlgSocial", "open with the O key", ByKey("DlgSocial", 'O', true));
    Add("DlgSocial", "show the friends tab", ClickThen("DlgSocial", "DlgSocial_RadFriends", [] {
            auto* panel = Child<CHUDWindow>("DlgSocial", "DlgSocial_Friends");
            return panel && panel->IsVisible();
        }, "the friends tab did not show"));
    Add("DlgPlayerView", "open with the view entry of the menu on Brenna in the friend list", [](SStepState& s) {
        auto* list = Child<CHUDListView>("DlgSocial", "DlgSocial_Friends_LstvFriend");
        if (!list)
            return Fail(s, "no friend list");
        if (s.nPhase == 0) {
            CHUDLVItem* cell = list->GetItemAt(0, 1);
            CHUDWindow* row = cell ? cell->GetWindow() : nullptr;
            if (!Clickable(s, row, "Brenna's row"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(row);
            return EResult::Wait;
        }
        if (s.nPhase == 1)
            return ClickMenuEntry(s, list->GetContextMenu(), 5);
        // Her name in the caption, her sword in the equipment's first slot.
        auto* view = dynamic_cast<DlgPlayerView*>(Dlg("DlgPlayerView"));
        std::string caption;
        if (view && view->GetCaption())
            KyvWideToUtf8(view->GetCaption()->GetText().data(), view->GetCaption()->GetText().size(), caption);
        CHUDSlot* sword = view && view->GetEquipmentPanel() ? view->GetEquipmentPanel()->GetSlot(0) : nullptr;
        return WaitFor(s, Shown("DlgPlayerView") && caption.find("Brenna") != std::string::npos && sword &&
                              sword->GetObject(),
                       Shown("DlgPlayerView") ? "the player view's caption is \"" + caption + "\"" : "it did not open");
    });
    Add("DlgPlayerView", "close with its close button",
        ByClick("DlgPlayerView", "DlgPlayerView", "DlgPlayerView_BtnClose", false));
    Add("DlgSocial", "close with the O key", ByKey("DlgSocial", 'O', false));

    // --- a friend's present -------------------------------------------------------------
    // Brenna reached level 5: the server offers the player to send her a
    // present. Its notice button opens the present dialog, which names her.
    Add("DlgFriendPresent_Btn", "shows the server's notice of a present for Brenna", [](SStepState& s) {
        return WaitFor(s, Shown("DlgFriendPresent_Btn"), "the present notice did not show");
    });
    Add("DlgFriendPresent", "open with the present notice's button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* button = Child<CHUDWindow>("DlgFriendPresent_Btn", "DlgFriendPresent_Btn_Btn");
            if (!Clickable(s, button, "DlgFriendPresent_Btn_Btn"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, ShowsText(TopWindow("DlgFriendPresent"), "Brenna"),
                       TopWindow("DlgFriendPresent") ? "the present dialog does not name Brenna" : "it did not open");
    });
    // The first amount (1 liang) and the first words, sent: the server
    // confirms the present and the dialog closes.
    Add("DlgFriendPresent", "send Brenna 1 liang with its send button", [](SStepState& s) {
        auto* dialog = static_cast<CHUDContainer*>(TopWindow("DlgFriendPresent"));
        const char* const controls[] = {"DlgFriendPresent_RadPresent_0", "DlgFriendPresent_BtnSend"};
        if (s.nPhase < 2) {
            CHUDWindow* control = dialog ? dialog->FindChildByName(controls[s.nPhase]) : nullptr;
            if (!Clickable(s, control, controls[s.nPhase]))
                return EResult::Fail;
            ++s.nPhase;
            RoadInput::Click(control);
            return EResult::Wait;
        }
        return WaitFor(s, !dialog, "the server's confirmation did not close it");
    });
}
