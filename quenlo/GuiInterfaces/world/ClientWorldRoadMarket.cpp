// The world road's market: the mall with the goods the web service lists,
// its fitting view, a purchase the server confirms and one the player cannot
// pay, the currency windows behind the mall's charge button.
#include "ClientWorldRoad.h"

#include "ClientWorldRoadSteps.h"
#include "SaleAgentSpec.h"
#include "SpecPointers.h"

using namespace WorldRoadSteps;

namespace {

// The game server has named its web services (the mall's goods come from
// there).
bool GoodsServiceKnown()
{
    const char* address = g_pSaleAgentSpec ? g_pSaleAgentSpec->GetUrlAddress() : nullptr;
    return address && *address;
}

} // namespace

// The goods service lists a bundle of five potions for silver (grid entry
// 00), the sword for gold, which the player tries on and cannot pay (01),
// and a bale of pelts (02). The bag holds four potions at index 0.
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
    Add("DlgPackage", "close with the B key", ByKey("DlgPackage", 'B', false));
}
