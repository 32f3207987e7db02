// The world road's steps through the gang's further windows: the elder's
// page leads to the gang's storehouse (which Brenna has handed to Aldric with
// the gang), to the list of the realm's gangs and to the clans open to all.
#include "ClientWorldRoadSteps.h"

#include "DlgClanEasyJoin.h"
#include "DlgGangBattleChoose.h"
#include "DlgGangBattleScoreboard.h"
#include "DlgGangInquire.h"
#include "DlgGuildBattle.h"
#include "DlgTransportBee.h"
#include "DlgTreasureBox.h"
#include "DlgTreasurePrize.h"
#include "GuildBattleSpec.h"
#include "SpecPointers.h"
#include "GangStorageDAO.h"
#include "HUDComboBox.h"
#include "HUDLVItem.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDListWindow.h"
#include "HUDListView.h"

using namespace RoadSteps;

namespace {

// Where the battle's spoils lie in the bag.
constexpr int32_t kHomingStoneIndex = 6;
constexpr int32_t kTreasureBoxIndex = 7;

// The elder's page again, for the next of his links.
// A link of the elder's page, which the server answers by opening the window
// (and closing the page); then the window's own condition.
std::function<EResult(SStepState&)> ByLink(const char* window, std::string link, std::function<bool()> shows,
                                           std::string otherwise)
{
    return [window, link, shows, otherwise](SStepState& s) {
        if (s.nPhase == 0)
            return ClickPageLink(s, link);
        if (!Shown(window) || Shown("DlgNPCconverse"))
            return WaitFor(s, false, "the server's window did not open");
        return WaitFor(s, shows(), otherwise);
    };
}

// The text of a list view's cell ("" without one).
std::string CellText(CHUDListView* list, int32_t row, int32_t column)
{
    CHUDLVItem* cell = list ? list->GetItemAt(row, column) : nullptr;
    auto* label = cell ? dynamic_cast<CHUDLabel*>(cell->GetWindow()) : nullptr;
    std::string text;
    if (label)
        KyvWideToUtf8(label->GetCaption().data(), label->GetCaption().size(), text);
    return text;
}

// The row of a list view whose first cell shows the text, or -1.
int32_t FindRow(CHUDListView* list, const char* text)
{
    for (int32_t row = 0; list && row < list->GetRowCount(); ++row)
        if (CellText(list, row, 0) == text)
            return row;
    return -1;
}

// A rights dialog of the storehouse: the player ticks the deputies' row
// (post 2, the first), types their daily quota into the row's field
// ('field') and sends the rights with OK, which closes the dialog; 'done'
// is what the server's answer brings about.
std::function<EResult(SStepState&)> SetDeputyRight(const char* dialog, const char* field, const char* quota,
                                                   std::function<bool()> done, std::string otherwise)
{
    return [dialog, field, quota, done, otherwise](SStepState& s) {
        const std::string prefix = dialog;
        const std::string tick = prefix + "_Chk0", ok = prefix + "_BtnOK";
        if (s.nPhase == 0) {
            auto* box = Child<CHUDCheckBox>(dialog, tick.c_str());
            if (!Clickable(s, box, tick.c_str()))
                return EResult::Fail;
            if (box->GetCheck())
                return Fail(s, "the deputies' row is ticked already");
            s.nPhase = 1;
            RoadInput::Click(box);
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            // The ticked row takes input.
            auto* edit = Child<CHUDWindow>(dialog, field);
            if (!edit || !edit->IsEnable())
                return WaitFor(s, false, "the deputies' row did not become usable");
            if (!Clickable(s, edit, field))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(edit);
            for (int32_t i = 0; i < 8; ++i)
                RoadInput::PressKey(VK_BACK);
            RoadInput::TypeText(quota);
            return EResult::Wait;
        }
        if (s.nPhase == 2) {
            auto* button = Child<CHUDWindow>(dialog, ok.c_str());
            if (!Clickable(s, button, ok.c_str()))
                return EResult::Fail;
            s.nPhase = 3;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, !Shown(dialog) && done(), otherwise);
    };
}

// The first page of the storehouse's storage tab (its rights button opens
// the page's rights).
CHUDWindow* FirstPageRightsButton()
{
    return Child<CHUDWindow>("DlgGangStorage", "DlgGangStorage_Piece_BtnSet");
}

// A click on a control of a window, which must be usable, then the next
// phase.
EResult ClickControl(SStepState& s, const char* dialog, const char* control)
{
    CHUDWindow* window = Child<CHUDWindow>(dialog, control);
    if (window && !window->IsEnable())
        return WaitFor(s, false, std::string(control) + " is not usable");
    if (!Clickable(s, window, control))
        return EResult::Fail;
    ++s.nPhase;
    RoadInput::Click(window);
    return EResult::Wait;
}

// The state of the gang's battle (the road's only one), or 0.
uint32_t BattleState()
{
    if (!g_pGuildBattleSpec || g_pGuildBattleSpec->GetBattleList().empty())
        return 0;
    return g_pGuildBattleSpec->GetBattleList().front().stBattle.nState;
}

// A combo box's item chosen with the mouse: its button drops the list
// (phase 'first'), a click on the item's row chooses it (phase first + 1).
EResult ChooseComboItem(SStepState& s, int32_t first, const char* dialog, const char* name, int32_t index)
{
    auto* combo = Child<CHUDComboBox>(dialog, name);
    if (!combo)
        return Fail(s, std::string("no ") + name);
    if (s.nPhase == first) {
        if (!Clickable(s, combo->GetButton(), name))
            return EResult::Fail;
        s.nPhase = first + 1;
        RoadInput::Click(combo->GetButton());
        return EResult::Wait;
    }
    CHUDListWindow* rows = combo->GetList() ? combo->GetList()->GetRowWindow() : nullptr;
    CHUDListItem* wanted = combo->GetItem(index);
    if (!rows || !wanted || !combo->GetList()->IsVisible())
        return WaitFor(s, false, std::string(name) + "'s list did not drop");
    const HUD_RECT at = rows->GetScreenRect();
    for (int32_t y = 0; y < at.height; ++y)
        if (rows->ItemFromPoint(HUD_POSITION(at.width / 2, y)) == wanted) {
            s.nPhase = first + 2;
            RoadInput::ClickAt(at.x + at.width / 2, at.y + y + 2);
            return EResult::Wait;
        }
    return Fail(s, std::string(name) + "'s list shows no item " + std::to_string(index));
}

} // namespace

void CClientWorldRoad::AddGangSteps()
{
    // --- the gang's storehouse ------------------------------------------------------
    // Brenna has handed the gang to Aldric: the server makes him its leader
    // as his talk with the elder opens the storehouse, with 20 wen in its bank.
    // He puts 50 wen in with the deposit button, then lets the deputies
    // take 30 wen a day from the bank and 5 items a day from the first
    // page with the two rights dialogs.
    Add("DlgNPCconverse", "open with a click on Elder Moss for the gang's services", OpenElderPage);
    Add("DlgGangStorage", "open with the storehouse link on the elder's page",
        ByLink("DlgGangStorage", "The gang's storehouse", [] {
            return g_pGangStorageDAO && g_pGangStorageDAO->GetBankMoney() == 20 &&
                   ShowsText(Dlg("DlgGangStorage"), "20");
        }, "the storehouse does not show the bank's 20 wen"));
    Add("DlgGangStorage", "deposit 50 wen with the deposit button and the money box", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* deposit = Child<CHUDWindow>("DlgGangStorage", "DlgGangStorage_BtnDeposit");
            if (!Clickable(s, deposit, "DlgGangStorage_BtnDeposit"))
                return EResult::Fail;
            s.nPhase = 1;
            // The money box is modal: the next phase runs inside its loop.
            RoadInput::Click(deposit);
            return EResult::Wait;
        }
        if (s.nPhase == 1)
            return AnswerMoneyBox(s, "50", 2);
        // The server takes the money: the bank holds 70 wen.
        return WaitFor(s, !TopWindow("DlgMoneyInputBox") && g_pGangStorageDAO &&
                              g_pGangStorageDAO->GetBankMoney() == 70 && ShowsText(Dlg("DlgGangStorage"), "70"),
                       "the bank does not show 70 wen");
    });
    Add("DlgGangStorage_MoneyRightSet", "open with the storehouse's rights button",
        ByClick("DlgGangStorage_MoneyRightSet", "DlgGangStorage", "DlgGangStorage_BtnRight", true));
    Add("DlgGangStorage_MoneyRightSet", "let the deputies take 30 wen a day with its OK button",
        SetDeputyRight("DlgGangStorage_MoneyRightSet", "DlgGangStorage_MoneyRightSet_Item_EdtPDWen", "30", [] {
            return g_pGangStorageDAO && g_pGangStorageDAO->GetBankRights()[2].nValueB == 30;
        }, "the server did not take the deputies' bank right"));
    Add("DlgGangStorage_ItemRightSet", "open with the first page's rights button", [](SStepState& s) {
        if (s.nPhase == 0) {
            CHUDWindow* button = FirstPageRightsButton();
            if (!Clickable(s, button, "the first page's rights button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgGangStorage_ItemRightSet"), "it did not open");
    });
    Add("DlgGangStorage_ItemRightSet", "let the deputies take 5 items a day with its OK button",
        SetDeputyRight("DlgGangStorage_ItemRightSet", "DlgGangStorage_ItemRightSet_Item_EdtPD", "5", [] {
            const GANG_STORE_AREA_HEADER* page = g_pGangStorageDAO ? g_pGangStorageDAO->GetAreaHeader(0) : nullptr;
            return page && page->stRights[2].nValueB == 5;
        }, "the server did not take the deputies' page right"));
    Add("DlgGangStorage", "close with its close button",
        ByClick("DlgGangStorage", "DlgGangStorage", "DlgGangStorage_BtnClose", false));

    // --- the realm's gangs --------------------------------------------------------------
    // The elder's next link has the server open the gang list, which the web
    // service fills: Aldric's gang and the Iron Pact. The list's menu on
    // the Iron Pact's row adds its leader, Corwin, as a friend.
    Add("DlgNPCconverse", "open again with a click on Elder Moss", OpenElderPage);
    Add("DlgGang_Inquire", "open with the gang list link on the elder's page",
        ByLink("DlgGang_Inquire", "The realm's gangs", [] {
            auto* list = g_pDlgGangInquire ? g_pDlgGangInquire->GetList() : nullptr;
            return list && list->GetRowCount() == 2 && FindRow(list, "Iron Pact") >= 0 &&
                   FindRow(list, "Meadow Wardens") >= 0;
        }, "the list does not show the two gangs of the web service"));
    Add("DlgGang_Inquire", "add the Iron Pact's leader as a friend with the list's menu", [](SStepState& s) {
        CHUDListView* list = g_pDlgGangInquire ? g_pDlgGangInquire->GetList() : nullptr;
        if (!list)
            return Fail(s, "no gang list");
        // A click chooses the row, a right click on it brings the menu.
        if (s.nPhase < 2) {
            CHUDLVItem* cell = list->GetItemAt(FindRow(list, "Iron Pact"), 1);
            CHUDWindow* row = cell ? cell->GetWindow() : nullptr;
            if (!Clickable(s, row, "the Iron Pact's row"))
                return EResult::Fail;
            if (s.nPhase++ == 0)
                RoadInput::Click(row);
            else
                RoadInput::RightClick(row);
            return EResult::Wait;
        }
        if (s.nPhase == 2)
            return ClickMenuEntry(s, g_pDlgGangInquire->GetMenu(), 3);
        // The request goes to the server, which the peer checks; the row
        // stays chosen.
        return WaitFor(s, g_pDlgGangInquire->GetSelectedGang() == 14, "the Iron Pact is not the chosen gang");
    });
    Add("DlgGang_Inquire", "close with its close button",
        ByClick("DlgGang_Inquire", "DlgGang_Inquire", "DlgGang_Inquire_BtnClose", false));

    // --- the clans open to all ------------------------------------------------------------
    // The elder's last link has the server open the clans anyone may join, which
    // the web service lists; Aldric chooses the Stonehands and asks to join.
    Add("DlgNPCconverse", "open again with a click on Elder Moss", OpenElderPage);
    Add("DlgClan_Join", "open with the open clans link on the elder's page",
        ByLink("DlgClan_Join", "Clans open to all", [] {
            auto* join = dynamic_cast<DlgClanEasyJoin*>(Dlg("DlgClan_Join"));
            CHUDListView* list = join ? join->GetList() : nullptr;
            return list && list->GetRowCount() == 1 && FindRow(list, "Stonehands") == 0;
        }, "the list does not show the Stonehands"));
    Add("DlgClan_Join", "ask to join the Stonehands with its row and the join button", [](SStepState& s) {
        auto* join = dynamic_cast<DlgClanEasyJoin*>(Dlg("DlgClan_Join"));
        CHUDListView* list = join ? join->GetList() : nullptr;
        if (!list)
            return Fail(s, "no clan list");
        if (s.nPhase == 0) {
            CHUDLVItem* cell = list->GetItemAt(0, 2);
            CHUDWindow* row = cell ? cell->GetWindow() : nullptr;
            if (!Clickable(s, row, "the Stonehands' row"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(row);
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            // The chosen row makes the join button usable.
            if (!join->GetJoinButton()->IsEnable())
                return WaitFor(s, false, "the join button did not become usable");
            if (!Clickable(s, join->GetJoinButton(), "DlgClan_Join_BtnJoin"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(join->GetJoinButton());
            return EResult::Wait;
        }
        // The request goes to the server, which the peer checks.
        return EResult::Done;
    });
    Add("DlgClan_Join", "close with its close button",
        ByClick("DlgClan_Join", "DlgClan_Join", "DlgClan_Join_BtnClose", false));

    AddGangBattleSteps();
    AddGangSpoilsSteps();
}

// The gang battle: Aldric, the gang's leader now, declares a battle on the
// Iron Pact from the gang tab's battle window, choosing the enemy from the
// web service's gang list; the road does not wait for the day: the server
// has the battle fought at once, and its scoreboard shows the score until
// the Meadow Wardens win.
void CClientWorldRoad::AddGangBattleSteps()
{
    Add("DlgSocial", "open with the O key", ByKey("DlgSocial", 'O', true));
    Add("DlgSocial", "show the gang tab", ClickThen("DlgSocial", "DlgSocial_RadGang", [] {
            auto* panel = Child<CHUDWindow>("DlgSocial", "DlgSocial_Gang");
            return panel && panel->IsVisible();
        }, "the gang tab did not show"));
    // The activity window's dispatch button, the leader's, asks for the
    // activities the gang may hold; the server's answer opens the dispatch
    // window, where Aldric sets the wolf hunt for the one time offered.
    Add("DlgGang_Activity", "open with the gang tab's activity button",
        ByClick("DlgGang_Activity", "DlgSocial", "DlgSocial_Gang_BtnAction", true));
    Add("DlgGang_Dispatch", "open with the activity window's dispatch button", [](SStepState& s) {
        if (s.nPhase == 0)
            return ClickControl(s, "DlgGang_Activity", "DlgGang_Activity_BtnDispatch");
        auto* names = Child<CHUDComboBox>("DlgGang_Dispatch", "DlgGang_Dispatch_CbxName");
        return WaitFor(s, Shown("DlgGang_Dispatch") && names && names->GetItemCount() == 2,
                       Shown("DlgGang_Dispatch") ? "the server's activities are not offered" : "it did not open");
    });
    Add("DlgGang_Dispatch", "set the wolf hunt with its lists and the check button", [](SStepState& s) {
        if (s.nPhase < 2)
            return ChooseComboItem(s, 0, "DlgGang_Dispatch", "DlgGang_Dispatch_CbxTime", 1);
        if (s.nPhase < 4) {
            return ChooseComboItem(s, 2, "DlgGang_Dispatch", "DlgGang_Dispatch_CbxName", 1);
        }
        if (s.nPhase == 4) {
            // The chosen activity shows its cost.
            if (LabelCaption("DlgGang_Dispatch", "DlgGang_Dispatch_LblCount").empty())
                return WaitFor(s, false, "the wolf hunt's figures do not show");
            return ClickControl(s, "DlgGang_Dispatch", "DlgGang_Dispatch_BtnCheck");
        }
        // The request goes; the dispatch window gives way to the activities.
        return WaitFor(s, !Shown("DlgGang_Dispatch") && Shown("DlgGang_Activity"),
                       "the dispatch window did not give way to the activity window");
    });
    Add("DlgGang_Activity", "close with its close button",
        ByClick("DlgGang_Activity", "DlgGang_Activity", "DlgGang_Activity_BtnClose", false));
    Add("DlgGangBattle", "open with the gang tab's battle button",
        ByClick("DlgGangBattle", "DlgSocial", "DlgSocial_Gang_BtnChallenge", true));
    Add("DlgGangBattle_Choose", "open with the battle window's choose button", [](SStepState& s) {
        if (s.nPhase == 0)
            return ClickControl(s, "DlgGangBattle", "DlgGangBattle_BtnChooseGang");
        CHUDListView* list = g_pDlgGangBattleChoose ? g_pDlgGangBattleChoose->GetList() : nullptr;
        return WaitFor(s, Shown("DlgGangBattle_Choose") && list && list->GetRowCount() == 2 &&
                              FindRow(list, "Iron Pact") >= 0,
                       Shown("DlgGangBattle_Choose") ? "the list does not show the web service's gangs"
                                                     : "it did not open");
    });
    Add("DlgGangBattle_Choose", "choose the Iron Pact with its row and the choose button", [](SStepState& s) {
        CHUDListView* list = g_pDlgGangBattleChoose ? g_pDlgGangBattleChoose->GetList() : nullptr;
        if (!list)
            return Fail(s, "no gang list");
        if (s.nPhase == 0) {
            CHUDLVItem* cell = list->GetItemAt(FindRow(list, "Iron Pact"), 1);
            CHUDWindow* row = cell ? cell->GetWindow() : nullptr;
            if (!Clickable(s, row, "the Iron Pact's row"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(row);
            return EResult::Wait;
        }
        if (s.nPhase == 1)
            return ClickControl(s, "DlgGangBattle_Choose", "DlgGangBattle_Choose_Btn");
        // The dialog goes and the battle window names the enemy.
        return WaitFor(s, !Shown("DlgGangBattle_Choose") &&
                              LabelCaption("DlgGangBattle", "DlgGangBattle_LblEnemyGang") == "Iron Pact",
                       "the battle window does not name the Iron Pact");
    });
    // Sunday (always open), 19 o'clock, the first mode, the enemy's side;
    // OK asks, and the declaration goes to the server.
    Add("DlgGangBattle", "declare the battle for Sunday at 19 o'clock with its OK button", [](SStepState& s) {
        const char* const controls[] = {"DlgGangBattle_RadDay_2", "DlgGangBattle_RadTime_0", "DlgGangBattle_RadMode_0",
                                        "DlgGangBattle_RadSide_0", "DlgGangBattle_BtnOK"};
        if (s.nPhase < 5)
            return ClickControl(s, "DlgGangBattle", controls[s.nPhase]);
        if (s.nPhase == 5)
            return AnswerMessageBox(s, 5, "DlgMessageBox_Button_YES_OK");
        // The server lists the battle: the Iron Pact (14) against the
        // player's gang, being fought.
        return WaitFor(s, !TopWindow("DlgMessageBox") && BattleState() == 6, "the server did not list the battle");
    });
    Add("DlgGangBattle_Scoreboard", "shows the score of the battle being fought", [](SStepState& s) {
        return WaitFor(s, Shown("DlgGangBattle_Scoreboard") &&
                              LabelCaption("DlgGangBattle_Scoreboard", "DlgGangBattle_Scoreboard_Lbl_0")
                                      .find("Meadow Wardens") != std::string::npos &&
                              LabelCaption("DlgGangBattle_Scoreboard", "DlgGangBattle_Scoreboard_Lbl_1")
                                      .find("Iron Pact") != std::string::npos,
                       "the scoreboard does not show both gangs' scores");
    });
    // Aldric joins the fight with the scoreboard's button; the gang wins
    // and the scoreboard goes with the battle.
    Add("DlgGangBattle_Scoreboard", "join the battle with its button; it goes when the battle is won",
        [](SStepState& s) {
            if (s.nPhase == 0)
                return ClickControl(s, "DlgGangBattle_Scoreboard", "DlgActivityTrack_Btn");
            return WaitFor(s, !Shown("DlgGangBattle_Scoreboard") && BattleState() != 6,
                           "the scoreboard is still shown");
        });
    Add("DlgGangBattle", "close with its close button",
        ByClick("DlgGangBattle", "DlgGangBattle", "DlgGangBattle_BtnClose", false));
    Add("DlgSocial", "close with the O key", ByKey("DlgSocial", 'O', false));
}

// The battle's spoils, a homing stone and a treasure box, lie in the bag.
// The homing stone used from the bag opens its position records: Aldric
// records where he stands into the first.
void CClientWorldRoad::AddGangSpoilsSteps()
{
    Add("DlgPackage", "open with the B key", ByKey("DlgPackage", 'B', true));
    Add("DlgTransport", "open with a right click on the homing stone in the bag", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (!Clickable(s, BagSlot(kHomingStoneIndex), "the homing stone's slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(BagSlot(kHomingStoneIndex));
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgTransport"), "it did not open");
    });
    Add("DlgTransport", "record the place in the first record with its record button", [](SStepState& s) {
        auto* transport = dynamic_cast<DlgTransportBee*>(Dlg("DlgTransport"));
        if (!transport)
            return Fail(s, "no transport window");
        if (s.nPhase == 0)
            return ClickControl(s, "DlgTransport", "DlgTransport_Item_BtnLoad");
        if (s.nPhase == 1)
            return AnswerMessageBox(s, 1, "DlgMessageBox_Button_YES_OK");
        // The server sends the record: the first row names the meadow.
        return WaitFor(s, !TopWindow("DlgMessageBox") && ShowsText(Dlg("DlgTransport"), "Meadow"),
                       "the first record does not show the meadow");
    });
    Add("DlgTransport", "close with its close button",
        ByClick("DlgTransport", "DlgTransport", "DlgTransport_BtnClose", false));

    // The treasure box used from the bag opens its wheel, with the box's
    // rewards beside it; Begin spins the wheel up, Stop brings it to rest
    // on the prize the server chose and Take takes it into the bag.
    Add("DlgTreasureBox", "open with a right click on the treasure box in the bag", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (!Clickable(s, BagSlot(kTreasureBoxIndex), "the treasure box's slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(BagSlot(kTreasureBoxIndex));
            return EResult::Wait;
        }
        // The server sends the box's items; the wheel may begin.
        auto* centre = Child<CHUDSlot>("DlgTreasureBox", "DlgTreasureBox_Slot16");
        return WaitFor(s, Shown("DlgTreasureBox") && centre && centre->GetObject() && g_pDlgTreasureBox &&
                              g_pDlgTreasureBox->GetBeginButton()->IsEnable(),
                       Shown("DlgTreasureBox") ? "the wheel shows no items" : "it did not open");
    });
    Add("DlgTreasurePrize", "shows the box's rewards beside the wheel", [](SStepState& s) {
        CHUDWindow* box = Dlg("DlgTreasureBox");
        CHUDWindow* prize = Dlg("DlgTreasurePrize");
        auto* first = Child<CHUDSlot>("DlgTreasurePrize", "DlgTreasurePrize_SlotDayCount_0");
        std::string count;
        if (first && first->GetObject())
            KyvWideToUtf8(first->GetObject()->GetCountString().data(), first->GetObject()->GetCountString().size(),
                          count);
        // Three boxes a day bring the first reward: one is opened, two
        // remain.
        return WaitFor(s, box && prize && prize->IsVisible() &&
                              prize->GetScreenRect().x == box->GetScreenRect().x + box->GetScreenRect().width &&
                              count == "2",
                       "the rewards do not show beside the wheel with two boxes to go (\"" + count + "\")");
    });
    Add("DlgTreasureBox", "spin the wheel with Begin and bring it to rest with Stop", [](SStepState& s) {
        DlgTreasureBox* box = g_pDlgTreasureBox;
        if (!box)
            return Fail(s, "no treasure box");
        if (s.nPhase == 0)
            return ClickControl(s, "DlgTreasureBox", "DlgTreasureBox_BtnBegin");
        // Stop becomes usable at full speed.
        if (s.nPhase == 1)
            return ClickControl(s, "DlgTreasureBox", "DlgTreasureBox_BtnStop");
        // The wheel rests on the prize (the server's third ring place).
        return WaitFor(s, box->GetSpinner().m_nPhase == RouletteSpinner::kAtRest && box->GetHighlightedSlot() == 2 &&
                              box->GetTakeButton()->IsEnable(),
                       "the wheel did not come to rest on the prize");
    });
    Add("DlgTreasureBox", "take the prize with Take", [](SStepState& s) {
        if (s.nPhase == 0)
            return ClickControl(s, "DlgTreasureBox", "DlgTreasureBox_BtnTake");
        // The server puts the prize, three potions, where the box was; the
        // rewards beside the wheel go with it.
        return WaitFor(s, !Shown("DlgTreasureBox") && !Shown("DlgTreasurePrize") && BagCount(kTreasureBoxIndex) == "3",
                       "the prize did not come into the bag (\"" + BagCount(kTreasureBoxIndex) + "\"), or the rewards "
                       "stayed");
    });
}
