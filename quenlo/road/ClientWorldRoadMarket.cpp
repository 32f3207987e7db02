// The world road's market and the windows around it: the mall with the goods
// the web service lists, its fitting view, purchases the server confirms and
// one the player cannot pay, the currency windows behind the mall's charge
// button, the gold trade's order dialogs, the loudspeaker, the chat views'
// channel filter and the windows the mini map's buttons and the server's
// reward notices open.
#include "ClientWorldRoad.h"

#include "ChatMgr.h"
#include "ClientWorldRoadSteps.h"
#include "HUDMenu.h"
#include "HUDMenuItem.h"
#include "HUDSlot.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"
#include "kyvwin.h"

using namespace RoadSteps;

namespace {

// The game server has named its web services (the mall's goods come from
// there).
bool GoodsServiceKnown()
{
    const char* address = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    return address && *address;
}

// A menu shows while it is one of the screen's popups.
bool MenuPopsUp(CHUDMenu* menu)
{
    CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
    return menu && screen && screen->IsPopup(menu);
}

// A click on the menu item of that id where the shown menu draws it.
EResult ClickMenuItem(SStepState& s, CHUDMenu* menu, int32_t id)
{
    if (!MenuPopsUp(menu))
        return Fail(s, "no menu shows");
    const HUD_RECT at = menu->GetScreenRect();
    for (int32_t y = 0; y < at.height; ++y) {
        HUD_POSITION row;
        CHUDMenuItem* item = menu->HitTest(HUD_POSITION(at.width / 2, y), row);
        if (item && item->GetID() == id) {
            RoadInput::ClickAt(at.x + at.width / 2, at.y + y + item->GetSize().height / 2);
            return EResult::Wait;
        }
    }
    return Fail(s, "the menu has no item " + std::to_string(id));
}

// The upper chat view's mask lets team lines through.
bool TopViewShowsTeam()
{
    CChatMgr* chat = CChatMgr::GetInstance();
    return chat && (chat->GetTopMask() & 8) != 0;
}

// A click on the channel filter's check box of the team lines for the upper
// view: the chat manager keeps the new mask.
std::function<EResult(SStepState&)> SwitchTopTeamLines(bool shown)
{
    return [shown](SStepState& s) {
        if (s.nPhase == 0) {
            auto* dialog = dynamic_cast<CHUDContainer*>(Dlg("DlgChat_Channel"));
            CHUDWindow* box = dialog ? dialog->FindChildByID(30102) : nullptr;
            if (!Clickable(s, box, "the team box of the upper view"))
                return EResult::Fail;
            if (TopViewShowsTeam() == shown)
                return Fail(s, shown ? "the upper view shows team lines already" : "the upper view shows no team lines");
            s.nPhase = 1;
            RoadInput::Click(box);
            return EResult::Wait;
        }
        return WaitFor(s, TopViewShowsTeam() == shown, "the chat manager did not keep the upper view's mask");
    };
}

} // namespace

// The chat views' menu button offers the channel filter.
void CClientWorldRoad::AddChatSteps()
{
    Add("DlgChat_Channel", "open with the lower chat view's menu button and its channel item", [](SStepState& s) {
        DlgChatView* view = BottomChatView();
        CHUDMenu* menu = view ? view->GetContextMenu() : nullptr;
        if (!menu)
            return Fail(s, "the lower chat view has no menu");
        if (s.nPhase == 0) {
            CHUDWindow* button = view->FindChildByID(30001);
            if (!Clickable(s, button, "the chat view's menu button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            if (!MenuPopsUp(menu))
                return WaitFor(s, false, "the menu did not pop up");
            s.nPhase = 2;
            return ClickMenuItem(s, menu, 2);
        }
        return WaitFor(s, Shown("DlgChat_Channel") && !MenuPopsUp(menu), "the channel filter did not open");
    });
    Add("DlgChat_Channel", "hide team lines from the upper view", SwitchTopTeamLines(false));
    Add("DlgChat_Channel", "show team lines in the upper view again", SwitchTopTeamLines(true));
    Add("DlgChat_Channel", "close with its close button",
        ByClick("DlgChat_Channel", "DlgChat_Channel", "DlgChat_Channel_Button_Close", false));
}

// The goods service lists a bundle of five potions for silver (grid entry
// 00), the sword for gold, which the player tries on and cannot pay (01), a
// bale of pelts (02) and a bugle (03). The bag holds four potions at index 0
// and nothing at index 4.
void CClientWorldRoad::AddMarketSteps()
{
    // Opening the mall tells the server; it answers with its web services'
    // address, which the next query of the goods uses.
    Add("DlgMall", "open again with the Z key", ByKey("DlgMall", 'Z', true));
    Add("DlgMall", "show the goods of the second catalogue tab", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (!GoodsServiceKnown())
                return WaitFor(s, false, "the server did not name its goods service");
            auto* tab = Child<CHUDWindow>("DlgMall", "DlgMall_RadMain1");
            if (!Clickable(s, tab, "DlgMall_RadMain1"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(tab);
            return EResult::Wait;
        }
        return WaitFor(s, ShowsText(Child<CHUDWindow>("DlgMall", "DlgMall_LblName00"), "Potion Bundle") &&
                              ShowsText(Child<CHUDWindow>("DlgMall", "DlgMall_LblName01"), "Rusty Sword"),
                       "the grid does not show the service's goods");
    });
    // A press on an offer's slot selects it: the detail area describes it.
    Add("DlgMall", "select the pelt bale with a click on its slot",
        ClickThen("DlgMall", "DlgMall_Slot02", [] {
            return ShowsText(Child<CHUDWindow>("DlgMall", "DlgMall_RblGoodsInfo"), "Ten wolf pelts");
        }, "the detail area does not describe the pelt bale"));
    Add("DlgMallView", "open with the sword's try button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* button = Child<CHUDWindow>("DlgMall", "DlgMall_BtnTry01");
            if (!Clickable(s, button, "DlgMall_BtnTry01"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(button);
            return EResult::Wait;
        }
        // Trying it on selects the offer: the detail area tells its
        // description.
        return WaitFor(s, Shown("DlgMallView") && ShowsText(Dlg("DlgMall"), "sharpened"),
                       Shown("DlgMallView") ? "the detail area does not describe the sword" : "it did not open");
    });
    Add("DlgMallView", "close with its close button",
        ByClick("DlgMallView", "DlgMallView", "DlgMallView_BtnClose", false));
    Add("DlgMall_Buy", "open with the potion bundle's buy button",
        ClickThen("DlgMall", "DlgMall_Btn00", [] {
            return Shown("DlgMall_Buy") && ShowsText(Dlg("DlgMall_Buy"), "Minor Healing Potion");
        }, "the buy dialog did not show the potions"));
    // The server confirms the purchase and puts the potions into the bag.
    Add("DlgMall_Buy", "buy one bundle with its OK button",
        ClickThen("DlgMall_Buy", "DlgMall_Buy_Button_OK", [] { return !Shown("DlgMall_Buy") && BagCount(0) == "9"; },
                  "the bag does not show the bought potions"));
    // A bugle for the loudspeaker: the server puts it at the bag's index 4.
    Add("DlgMall_Buy", "open with the bugle's buy button",
        ClickThen("DlgMall", "DlgMall_Btn03", [] {
            return Shown("DlgMall_Buy") && ShowsText(Dlg("DlgMall_Buy"), "Village Bugle");
        }, "the buy dialog did not show the bugle"));
    Add("DlgMall_Buy", "buy the bugle with its OK button",
        ClickThen("DlgMall_Buy", "DlgMall_Buy_Button_OK", [] { return !Shown("DlgMall_Buy") && BagCount(4) == "1"; },
                  "the bag does not show the bought bugle"));
    // The sword costs gold the player does not have: the consumption guide
    // offers to charge instead, and the buy dialog stays.
    Add("DlgMall_Buy", "open with the sword's buy button",
        ClickThen("DlgMall", "DlgMall_Btn01", [] {
            return Shown("DlgMall_Buy") && ShowsText(Dlg("DlgMall_Buy"), "Rusty Sword");
        }, "the buy dialog did not show the sword"));
    Add("DlgConsumptionGuide", "open with the buy dialog's OK button for gold the player lacks",
        ClickThen("DlgMall_Buy", "DlgMall_Buy_Button_OK",
                  [] { return Shown("DlgConsumptionGuide") && Shown("DlgMall_Buy"); },
                  "the consumption guide did not come"));
    Add("DlgConsumptionGuide", "close with its close button",
        ByClick("DlgConsumptionGuide", "DlgConsumptionGuide", "DlgConsumptionGuide_BtnClose", false));
    Add("DlgMall_Buy", "close with its cancel button",
        ByClick("DlgMall_Buy", "DlgMall_Buy", "DlgMall_Buy_Button_Cancel", false));
    Add("DlgCurrencyCharge", "open with the mall's charge button",
        ByClick("DlgCurrencyCharge", "DlgMall", "DlgMall_BtnCharge", true));
    Add("DlgCurrencyExchange", "open with the charge window's exchange button",
        ClickThen("DlgCurrencyCharge", "DlgCurrencyCharge_BtnShowExchange",
                  [] { return Shown("DlgCurrencyExchange") && !Shown("DlgCurrencyCharge"); },
                  "the exchange window did not replace the charge window"));
    Add("DlgCurrencyExchange", "close with its close button",
        ByClick("DlgCurrencyExchange", "DlgCurrencyExchange", "DlgCurrencyExchange_BtnClose", false));
    Add("DlgMall", "close again with the Z key", ByKey("DlgMall", 'Z', false));
    Add("DlgPackage", "open with the B key to see the bought potions", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (Shown("DlgPackage"))
                return Fail(s, "it is open already");
            s.nPhase = 1;
            RoadInput::PressKey('B');
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgPackage") && BagCount(0) == "9", "the bag does not show nine potions");
    });
    // The bugle used from the bag opens the loudspeaker input; the line the
    // player shouts comes back from the chat server to everyone, in the
    // loudspeaker view.
    Add("DlgChat_Speaker", "open with a right click on the bugle in the bag", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (!Clickable(s, BagSlot(4), "the bugle's slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(BagSlot(4));
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgChat_Speaker"), "it did not open");
    });
    Add("DlgChat_SpeakerView", "shows the line shouted with the speaker's enter button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* input = Child<CHUDWindow>("DlgChat_Speaker", "DlgChat_Speaker_RdtInput");
            if (!Clickable(s, input, "DlgChat_Speaker_RdtInput"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(input);
            RoadInput::TypeText("Wolves at the east gate");
            // The preview follows the keys pressed in the window: the right
            // arrow (the caret is at the end already).
            RoadInput::PressKey(VK_RIGHT);
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            if (!ShowsText(Child<CHUDWindow>("DlgChat_Speaker", "DlgChat_Speaker_Rbl"), "Wolves at the east gate"))
                return WaitFor(s, false, "the preview does not show the line: \"" +
                                             LabelText(Child<CHUDRichLabel>("DlgChat_Speaker", "DlgChat_Speaker_Rbl")) +
                                             "\"");
            auto* enter = Child<CHUDWindow>("DlgChat_Speaker", "DlgChat_Speaker_BtnEnter");
            if (!Clickable(s, enter, "DlgChat_Speaker_BtnEnter"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(enter);
            return EResult::Wait;
        }
        return WaitFor(s, !Shown("DlgChat_Speaker") && ShowsText(Dlg("DlgChat_SpeakerView"), "Wolves at the east gate"),
                       Shown("DlgChat_Speaker") ? "the input did not close" : "the loudspeaker view does not show it");
    });
    Add("DlgPackage", "close with the B key", ByKey("DlgPackage", 'B', false));

    AddGoldTradeSteps();
    AddChatSteps();
    AddMiniMapWindowSteps();
}

// The mini map's salary button asks the server for the salary figures; the
// answer opens the salary window. The server offers the new player's reward,
// which the player takes; then the online reward counts down, and its notice
// arms the mini map's online reward button, which hides and shows its window.
void CClientWorldRoad::AddMiniMapWindowSteps()
{
    Add("DlgSalary", "open with the mini map's salary button",
        ByClick("DlgSalary", "DlgMiniMap", "DlgMiniMap_BtnSalary", true));
    Add("DlgSalary", "close with its close button", ByClick("DlgSalary", "DlgSalary", "DlgSalary_BtnClose", false));
    Add("DlgReward_NewHand", "shows the new player's reward the server offers", [](SStepState& s) {
        auto* slot = Child<CHUDSlot>("DlgReward_NewHand", "DlgReward_NewHand_Slot");
        return WaitFor(s, Shown("DlgReward_NewHand") && slot && slot->GetObject(),
                       "the new player's reward did not show");
    });
    Add("DlgReward_NewHand", "take the reward with a click on its slot", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* slot = Child<CHUDWindow>("DlgReward_NewHand", "DlgReward_NewHand_Slot");
            if (!Clickable(s, slot, "DlgReward_NewHand_Slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(slot);
            return EResult::Wait;
        }
        return WaitFor(s, !Shown("DlgReward_NewHand") && BagCount(0) == "12",
                       "the reward did not come into the bag");
    });
    Add("DlgOLReward", "counts down to the server's online reward", [](SStepState& s) {
        return WaitFor(s, Shown("DlgOLReward") && ShowsText(Dlg("DlgOLReward"), "Next reward"),
                       "the online reward window did not count down");
    });
    Add("DlgOLReward", "close with the mini map's online reward button",
        ByClick("DlgOLReward", "DlgMiniMap", "DlgMiniMap_BtnOnlinePrize", false));
    Add("DlgOLReward", "open with the mini map's online reward button",
        ByClick("DlgOLReward", "DlgMiniMap", "DlgMiniMap_BtnOnlinePrize", true));
    Add("DlgOLReward", "close again with the mini map's online reward button",
        ByClick("DlgOLReward", "DlgMiniMap", "DlgMiniMap_BtnOnlinePrize", false));
    Add("DlgExpRecoup", "shows the offline experience the server offers", [](SStepState& s) {
        return WaitFor(s, Shown("DlgExpRecoup") && ShowsText(Dlg("DlgExpRecoup"), "150"),
                       "the experience recoup window did not show the server's figures");
    });
    Add("DlgExpRecoup", "take the experience with its button",
        ClickThen("DlgExpRecoup", "DlgExpRecoup_Btn", [] { return !Shown("DlgExpRecoup"); },
                  "the server's answer did not close it"));
}

// The gold trade market lists the web service's sale offers (left) and buy
// orders (right); each row's button opens its order dialog. The entrusted
// order buttons ask the server first. The history button lists the player's
// own orders (open, completed, timed out on each side), whose buttons open
// the withdraw dialogs.
void CClientWorldRoad::AddGoldTradeSteps()
{
    const auto rowShown = [](const char* button) {
        return [button] {
            auto* control = Child<CHUDWindow>("DlgGoldTrade", button);
            return control && control->IsVisible();
        };
    };
    Add("DlgGoldTrade", "open again with the shortcut bar's gold trade button",
        ByClick("DlgGoldTrade", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkGoldTrade", true));
    Add("DlgGoldTrade", "show the market with its gold trade tab",
        ClickThen("DlgGoldTrade", "DlgGoldTrade_RadGoldTrade",
                  [rowShown] { return rowShown("DlgGoldTradePnl_BtnBuy_1")() && rowShown("DlgGoldTradePnl_BtnSale_1")(); },
                  "the market does not list the web service's offers"));
    const struct {
        const char* window;
        const char* button;
        const char* open;
        const char* cancel;
    } market[] = {
        {"DlgGoldTrade_Buy", "DlgGoldTradePnl_BtnBuy_0", "open with the first sale offer's buy button",
         "DlgGoldTrade_Buy_BtnCancel"},
        {"DlgGoldTrade_Sale", "DlgGoldTradePnl_BtnSale_0", "open with the first buy order's sell button",
         "DlgGoldTrade_Sale_BtnCancel"},
        // The button named for an entrusted buy starts a sale order, and the
        // other a buy order.
        {"DlgGoldTrade_EntrustBuy", "DlgGoldTradePnl_BtnEntrustSale", "open with the entrusted buy button",
         "DlgGoldTrade_EntrustBuy_BtnCancel"},
        {"DlgGoldTrade_EntrustSale", "DlgGoldTradePnl_BtnEntrustBuy", "open with the entrusted sale button",
         "DlgGoldTrade_EntrustSale_BtnCancel"},
    };
    for (const auto& m : market) {
        Add(m.window, m.open, ByClick(m.window, "DlgGoldTrade", m.button, true));
        Add(m.window, "close with its cancel button", ByClick(m.window, m.window, m.cancel, false));
    }
    Add("DlgGoldTrade", "show the player's own orders with its history button",
        ClickThen("DlgGoldTrade", "DlgGoldTradePnl_BtnHistory",
                  // The market lists two rows a side, the own orders three.
                  [rowShown] { return rowShown("DlgGoldTradePnl_BtnBuy_2")() && rowShown("DlgGoldTradePnl_BtnSale_2")(); },
                  "the market does not list the player's own orders"));
    const struct {
        const char* window;
        const char* button;
        const char* open;
        const char* cancel;
    } own[] = {
        {"DlgGoldTrade_WithdrawSale", "DlgGoldTradePnl_BtnBuy_0", "open with the open sale order's cancel button",
         "DlgGoldTrade_SaleWithdraw_BtnCancel"},
        {"DlgGoldTrade_WithdrawSaleDone", "DlgGoldTradePnl_BtnBuy_1", "open with the completed sale order's button",
         "DlgGoldTrade_SaleWithdrawDone_BtnCancel"},
        {"DlgGoldTrade_WithdrawSaleTimeout", "DlgGoldTradePnl_BtnBuy_2", "open with the timed-out sale order's button",
         "DlgGoldTrade_SaleWithdrawTimeout_BtnCancel"},
        {"DlgGoldTrade_WithdrawDemand", "DlgGoldTradePnl_BtnSale_0", "open with the open buy order's cancel button",
         "DlgGoldTrade_DemandWithdraw_BtnCancel"},
        {"DlgGoldTrade_WithdrawDemandDone", "DlgGoldTradePnl_BtnSale_1", "open with the completed buy order's button",
         "DlgGoldTrade_DemandWithdrawDone_BtnCancel"},
        {"DlgGoldTrade_WithdrawDemandTimeout", "DlgGoldTradePnl_BtnSale_2",
         "open with the timed-out buy order's button", "DlgGoldTrade_DemandWithdrawTimeout_BtnCancel"},
    };
    for (const auto& o : own) {
        Add(o.window, o.open, ByClick(o.window, "DlgGoldTrade", o.button, true));
        Add(o.window, "close with its cancel button", ByClick(o.window, o.window, o.cancel, false));
    }
    Add("DlgGoldTrade", "close again with the shortcut bar's gold trade button",
        ByClick("DlgGoldTrade", "DlgShortcutBar", "DlgShortcutBar_Middle_ChkGoldTrade", false));
}
