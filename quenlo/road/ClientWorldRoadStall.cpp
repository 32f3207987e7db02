// The world road's visit to another player's stall: Brenna sets up her
// stall where she stands, a click on her shows its goods, the buy button
// asks how many potions, and the window is left with its close button.
#include "ClientWorldRoadSteps.h"

#include "CharData.h"
#include "DlgStallHost.h"
#include "DlgStall_Buy.h"
#include "HUDNumberEditBox.h"
#include "PnlStallGuest.h"

using namespace RoadSteps;

namespace {

// Brenna, placed by the late steps.
constexpr uint64_t kStallKeeperId = 502;
// Her stall's first sale slot: five potions at 12 wen each.
constexpr const char* kPotionSlot = "DlgStallBuyer_Sale_Slot_0_0";

const CHAR_DATA* StallKeeperData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetOtherPlayerCharData(kStallKeeperId) : nullptr;
}

bool StallKeeperOpen()
{
    const CHAR_DATA* brenna = StallKeeperData();
    return brenna && brenna->nStallOpen != 0;
}

DlgStallHost* VisitedStallWindow()
{
    return dynamic_cast<DlgStallHost*>(Dlg("DlgStallHost"));
}

PnlStallGuest* GuestPanel()
{
    return Child<PnlStallGuest>("DlgStallHost", "DlgStallBuyer_Sale");
}

// The count a slot of the visited stall shows ("" for one, "-" when empty).
std::string GuestSlotCount(const char* name)
{
    auto* slot = Child<CHUDSlot>("DlgStallHost", name);
    if (!slot || !slot->GetObject())
        return "-";
    std::string text;
    const std::u16string& count = slot->GetObject()->GetCountString();
    KyvWideToUtf8(count.data(), count.size(), text);
    return text;
}

} // namespace

void CClientWorldRoad::AddStallSteps()
{
    // The close players list asked again: the server's fresh word on Brenna
    // is that she has set up a stall ("Brenna's Wares"), whose sign now
    // floats over her.
    Add("DlgClosePlayers", "open with the mini map's close players button as Brenna sets up her stall",
        ClickThen("DlgMiniMap", "DlgMiniMap_BtnClosePlayers",
                  [] {
                      return Shown("DlgClosePlayers") && StallKeeperOpen() &&
                             ShowsText(Child<CHUDWindow>("DlgClosePlayers", "DlgClosePlayers_Lstv"), "Brenna");
                  },
                  "Brenna's stall did not come"));
    Add("DlgClosePlayers", "close with its close button",
        ByClick("DlgClosePlayers", "DlgClosePlayers", "DlgClosePlayers_BtnClose", false));

    // A click on her asks the server for her stall, which sends its sale
    // page and shows the visitor's window.
    Add("DlgStallHost", "shows Brenna's stall after a click on her", [](SStepState& s) {
        if (s.nPhase == 0) {
            HOBJECT brenna = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetObject(kStallKeeperId) : nullptr;
            LTVector position;
            int32_t x = 0, y = 0;
            if (!brenna || g_pLTClient->GetObjectPos(brenna, &position) != LT_OK || !WorldToScreen(position, x, y))
                return Fail(s, "Brenna is not on the screen");
            if (Shown("DlgStallHost"))
                return Fail(s, "the stall window is open already");
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        DlgStallHost* stall = VisitedStallWindow();
        PnlStallGuest* guest = GuestPanel();
        return WaitFor(s, stall && stall->IsVisible() && stall->IsState(DlgStallHost::kStateVisiting) &&
                              stall->GetStallOwner() == kStallKeeperId && guest && guest->IsVisible() &&
                              ShowsText(guest->GetBillboardLabel(), "Brenna's Wares") &&
                              GuestSlotCount(kPotionSlot) == "5",
                       "Brenna's stall did not show her potions");
    });

    // Her potions picked, the buy button asks how many.
    Add("DlgStall_Buy", "open with the buy button on Brenna's potions", [](SStepState& s) {
        PnlStallGuest* guest = GuestPanel();
        if (!guest)
            return Fail(s, "no visitor's panel");
        if (s.nPhase == 0) {
            auto* slot = Child<CHUDWindow>("DlgStallHost", kPotionSlot);
            if (!Clickable(s, slot, kPotionSlot))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(slot);
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            CHUDWindow* buy = guest->GetBuyButton();
            if (!buy || !buy->IsEnable() || !ShowsText(guest->GetUnitPriceLabel(), "12"))
                return WaitFor(s, false, "the potions' price did not show");
            if (!Clickable(s, buy, "DlgStallBuyer_Sale_BtnMode"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(buy);
            return EResult::Wait;
        }
        auto* slot = Child<CHUDSlot>("DlgStall_Buy", "DlgStall_Buy_Slot");
        return WaitFor(s, Shown("DlgStall_Buy") && slot && slot->GetObject() &&
                              ShowsText(Child<CHUDWindow>("DlgStall_Buy", "DlgStall_Buy_Label_Name"),
                                        "Minor Healing Potion") &&
                              ShowsText(Child<CHUDWindow>("DlgStall_Buy", "DlgStall_Buy_PayMoney"), "12"),
                       "the quantity dialog did not show the potions");
    });
    // One potion: the server takes it off her page.
    Add("DlgStall_Buy", "buy one potion with its OK button", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* number = Child<CHUDNumberEditBox>("DlgStall_Buy", "DlgStall_Buy_NumberEditBox");
            if (!number || number->GetValue() != 1)
                return Fail(s, "the number is not 1");
            auto* ok = Child<CHUDWindow>("DlgStall_Buy", "DlgStall_Buy_Button_OK");
            if (!Clickable(s, ok, "DlgStall_Buy_Button_OK"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(ok);
            return EResult::Wait;
        }
        return WaitFor(s, !Shown("DlgStall_Buy") && GuestSlotCount(kPotionSlot) == "4",
                       "her page did not come down to four potions");
    });

    // Leaving her stall: the server closes the visitor's window, and Brenna
    // packs up.
    Add("DlgStallHost", "leave Brenna's stall with its close button",
        ClickThen("DlgStallHost", "DlgStallHost_BtnClose", [] {
            DlgStallHost* stall = VisitedStallWindow();
            return stall && !stall->IsVisible() && stall->IsState(DlgStallHost::kStateNone) &&
                   !Shown("DlgPackage") && !StallKeeperOpen();
        }, "the stall window did not close"));
}
