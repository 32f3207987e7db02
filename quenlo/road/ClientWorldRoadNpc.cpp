// The world road's trades with the NPCs: Merchant Lin's shop, reached from
// his page, where the player buys potions, sells his pelts and has his worn
// sword repaired.
#include "ClientWorldRoadSteps.h"

#include "DlgMissionMap.h"
#include "DlgMissionTimer.h"
#include "DlgNpcShop.h"
#include "DlgStorage.h"
#include "MissionTrackGuiProxy.h"
#include "HUDNumberEditBox.h"
#include "PnlShopGetBackItem.h"
#include "PnlShopGoods.h"
#include "ShopBuyGuiProxy.h"

using namespace RoadSteps;

namespace {

constexpr const char* kMerchant = "Merchant Lin";

// The shop's goods slot of a page index, or null.
CHUDSlot* GoodsSlot(int32_t index)
{
    PnlShopGoods* goods = g_pDlgNpcShop ? g_pDlgNpcShop->GetGoodsPanel() : nullptr;
    return goods ? goods->GetSlot(index) : nullptr;
}

// The caption a label shows ("" without the label).
std::string Caption(CHUDLabel* label)
{
    std::string text;
    if (label)
        KyvWideToUtf8(label->GetCaption().data(), label->GetCaption().size(), text);
    return text;
}

// The name the shop's first small buy-back frame shows ("" for none).
std::string NewestBuyBack()
{
    PnlShopGoods* goods = g_pDlgNpcShop ? g_pDlgNpcShop->GetGoodsPanel() : nullptr;
    PnlShopGetBackItem* entry = goods ? goods->GetBuyBackEntry(0) : nullptr;
    CHUDSlot* slot = entry ? entry->GetSlot() : nullptr;
    if (!slot || !slot->GetObject())
        return std::string();
    return Caption(dynamic_cast<CHUDLabel*>(entry->FindChildByName("DlgNPCShop_GetBack_Item_LblName")));
}

DlgMissionMap* MissionMap()
{
    return dynamic_cast<DlgMissionMap*>(Dlg("DlgMissionMap"));
}

} // namespace

// Merchant Lin stands beside the elder. On the way the sword wore down:
// the server's fray notice shows the worn weapon. A click on Lin brings
// his page, whose link opens his shop; the player buys three potions with
// the buy box, sells his pelts from the bag, has his sword repaired and
// leaves.
void CClientWorldRoad::AddNpcTradeSteps()
{
    Add("DlgNPCconverse", "open with a click on Merchant Lin", [](SStepState& s) {
        if (s.nPhase == 0) {
            s.nPhase = 1;
            return ClickNpc(s, kMerchant);
        }
        return WaitFor(s,
                       Shown("DlgNPCconverse") && LabelText(NpcPage()).find("Show me your wares") != std::string::npos,
                       "Lin's page did not open" + s.strWhy);
    });
    Add("Dlg_Equipment_Life", "shows the sword the server wore down", [](SStepState& s) {
        auto* weapon = Child<CHUDWindow>("Dlg_Equipment_Life", "Dlg_Equipment_Life_PicWeapon");
        return WaitFor(s, Shown("Dlg_Equipment_Life") && weapon && weapon->IsVisible(),
                       "the wear figure did not show");
    });
    Add("DlgNPCShop", "open with the shop link on Lin's page", [](SStepState& s) {
        if (s.nPhase == 0) {
            int32_t x = 0, y = 0;
            if (!ElementPoint(NpcPage(), "Show me your wares", x, y))
                return Fail(s, "the page shows no link to the shop: \"" + LabelText(NpcPage()) + "\"");
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        // The server sends the goods and closes the conversation; the shop
        // shows the goods and the bag beside them.
        CHUDSlot* potions = GoodsSlot(0);
        return WaitFor(s, Shown("DlgNPCShop") && !Shown("DlgNPCconverse") && Shown("DlgPackage") && potions &&
                              potions->GetObject() && GoodsSlot(1) && GoodsSlot(1)->GetObject(),
                       "the shop did not open with Lin's goods");
    });
    Add("DlgNPCShop_Buy", "open with a right click on the potions in the shop", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (!Clickable(s, GoodsSlot(0), "the potions' goods slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(GoodsSlot(0));
            return EResult::Wait;
        }
        return WaitFor(s, Shown("DlgNPCShop_Buy") && g_pShopBuyGuiProxy &&
                              Caption(g_pShopBuyGuiProxy->GetNameLabel()) == "Minor Healing Potion",
                       "the buy box did not open on the potions");
    });
    // The count box holds 1 and has the focus: the player makes it 3, the
    // price follows, and OK buys.
    Add("DlgNPCShop_Buy", "buy three potions with the count box and OK", [](SStepState& s) {
        ShopBuyGuiProxy* box = g_pShopBuyGuiProxy;
        if (!box)
            return Fail(s, "no buy box");
        if (s.nPhase == 0) {
            if (!Clickable(s, box->GetEditBox(), "the count box"))
                return EResult::Fail;
            s.strWhy = Caption(box->GetMoneyLabel(0));
            s.nPhase = 1;
            RoadInput::Click(box->GetEditBox());
            RoadInput::PressKey(VK_BACK);
            RoadInput::TypeText("3");
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            const std::string price = Caption(box->GetMoneyLabel(0));
            if (box->GetEditBox()->GetValue() != 3 || price == s.strWhy)
                return WaitFor(s, false, "the count box or the price did not follow (\"" + price + "\")");
            if (!Clickable(s, box->GetOKButton(), "the OK button"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(box->GetOKButton());
            return EResult::Wait;
        }
        // The server adds the three potions to the four in the bag.
        return WaitFor(s, !Shown("DlgNPCShop_Buy") && BagCount(0) == "7",
                       "the bag's potions did not become 7 (\"" + BagCount(0) + "\")");
    });
    Add("DlgNPCShop", "sell the pelts with a right click in the bag", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (BagCount(1) != "12")
                return Fail(s, "the bag holds no pelts at index 1");
            if (!Clickable(s, BagSlot(1), "the pelts' slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(BagSlot(1));
            return EResult::Wait;
        }
        // The server takes them and lists them to be bought back.
        return WaitFor(s, BagCount(1).empty() && NewestBuyBack() == "Wolf Pelt",
                       "the pelts did not leave the bag for the buy-back list (bag \"" + BagCount(1) +
                           "\", buy-back \"" + NewestBuyBack() + "\")");
    });
    // Repair everything: the server names the price, the player agrees,
    // and the sword is whole again.
    Add("DlgNPCShop", "repair everything with its repair-all button", [](SStepState& s) {
        if (s.nPhase == 0) {
            if (!Clickable(s, g_pDlgNpcShop ? g_pDlgNpcShop->FindChildByName("DlgNPCShop_Button_RepairAll") : nullptr,
                           "the repair-all button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(g_pDlgNpcShop->FindChildByName("DlgNPCShop_Button_RepairAll"));
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            // The price question is modal: the player answers inside it.
            CHUDWindow* box = TopWindow("DlgRichMessageBox");
            if (!box)
                return WaitFor(s, false, "the server's repair price was not asked");
            auto* ok = static_cast<CHUDContainer*>(box)->FindChildByName("DlgRichMessageBox_BtnOK");
            if (!ShowsText(box, "30"))
                return Fail(s, "the question does not name the price");
            if (!Clickable(s, ok, "the question's OK button"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(ok);
            return EResult::Wait;
        }
        return WaitFor(s, !TopWindow("DlgRichMessageBox") && !Shown("Dlg_Equipment_Life"),
                       "the sword was not repaired");
    });
    Add("DlgNPCShop", "close with its close button",
        ByClick("DlgNPCShop", "DlgNPCShop", "DlgNPCShop_Button_Close", false));

    // The quest's number in the tracker shows its goal's place on the
    // quest map; a click on the place walks the player there.
    Add("DlgMissionMap", "open with the quest's number in the quest tracker", [](SStepState& s) {
        if (s.nPhase == 0) {
            // The number is an element of the quest's line.
            int32_t x = 0, y = 0;
            if (!ElementPoint(FindRichLabel(Dlg("DlgMissionTrack")),
                              [](CHUDRichLabelElement* element) {
                                  return dynamic_cast<CHUDRichLabelRadioBtn*>(element) != nullptr;
                              },
                              x, y))
                return Fail(s, "the quest tracker shows no quest number");
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        DlgMissionMap* map = MissionMap();
        return WaitFor(s, map && map->IsVisible() && map->GetShownMapId() == 3 && !map->GetPoints().empty(),
                       !map || !map->IsVisible()
                           ? std::string("the quest map did not open")
                           : "the quest map shows map " + std::to_string(map->GetShownMapId()) + " with " +
                                 std::to_string(map->GetPoints().size()) + " places, not the goal's place on map 3");
    });
    Add("DlgMissionMap", "walk to the wolf den with a click on its place", [](SStepState& s) {
        DlgMissionMap* map = MissionMap();
        if (!map || map->GetPoints().empty())
            return Fail(s, "the quest map shows no place");
        MissionTrackGuiProxy* tracker = MissionTrackGuiProxy::Instance();
        if (!tracker)
            return Fail(s, "no quest tracker");
        if (s.nPhase == 0) {
            CHUDCheckBox* place = map->GetPoints().front().pCheck;
            if (!Clickable(s, place, "the goal's place"))
                return EResult::Fail;
            if (tracker->GetLastPathMap() != -1)
                return Fail(s, "a walk was set out already");
            s.nPhase = 1;
            RoadInput::Click(place);
            return EResult::Wait;
        }
        // The walk sets out to the place on this map; the tracker keeps it
        // for its continue button.
        return WaitFor(s, tracker->GetLastPathMap() == 3, "the player did not set out");
    });
    Add("DlgMissionMap", "close with its close button",
        ByClick("DlgMissionMap", "DlgMissionMap", "DlgMissionMap_BtnClose", false));

    AddNpcServiceSteps();
    AddTimedQuestSteps();
}

// Lin's page links to his other services: each link asks the server, which
// opens the service's window; the player looks at it and closes it.
void CClientWorldRoad::AddNpcServiceSteps()
{
    const struct {
        const char* window;
        const char* link;
        const char* open;
        const char* closeButton;
    } services[] = {
        {"DlgStorage", "Open my storage", "open with the storage link on Lin's page", "DlgStorage_BtnClose"},
        {"DlgSaleAgent", "Consign goods", "open with the consignment link on Lin's page", "DlgSaleAgent_Button_Close"},
        {"DlgJudge", "Appraise an item", "open with the appraisal link on Lin's page", "DlgJudge_Close"},
        {"DlgItemAlteration", "Improve equipment", "open with the improvement link on Lin's page",
         "DlgItemAlteration_BtnClose"},
        {"DlgMake", "Craft", "open with the crafting link on Lin's page", "DlgMake_BtnClose"},
        {"DlgItemSplit", "Split a stack", "open with the splitting link on Lin's page", "DlgItemSplit_BtnClose"},
        {"DlgRankReward", "Rank rewards", "open with the rank reward link on Lin's page", "DlgRankReward_BtnClose"},
        {"DlgBusiness", "Trade goods", "open with the trade goods link on Lin's page", "DlgBusiness_BtnClose"},
    };
    for (const auto& service : services) {
        Add("DlgNPCconverse", "open again with a click on Merchant Lin", [](SStepState& s) {
            if (s.nPhase == 0) {
                if (Shown("DlgNPCconverse"))
                    return Fail(s, "it is open already");
                s.nPhase = 1;
                return ClickNpc(s, kMerchant);
            }
            return WaitFor(s, Shown("DlgNPCconverse") && !LabelText(NpcPage()).empty(),
                           "Lin's page did not open" + s.strWhy);
        });
        const char* window = service.window;
        const std::string link = service.link;
        Add(window, service.open, [window, link](SStepState& s) {
            if (s.nPhase == 0)
                return ClickPageLink(s, link);
            return WaitFor(s, Shown(window) && !Shown("DlgNPCconverse"), "the server's window did not open");
        });
        if (link == "Open my storage")
            AddStorageSteps();
        if (link == "Trade goods")
            AddTradeRunSteps();
        if (link == "Rank rewards")
            Add(window, "claim the weekly reward with its link", [](SStepState& s) {
                CHUDRichLabel* rewards = FindRichLabel(Dlg("DlgRankReward"));
                if (s.nPhase == 0) {
                    int32_t x = 0, y = 0;
                    if (!ElementPoint(rewards, "Claim the weekly reward", x, y))
                        return Fail(s, "the window shows no reward link: \"" + LabelText(rewards) + "\"");
                    s.nPhase = 1;
                    RoadInput::ClickAt(x, y);
                    return EResult::Wait;
                }
                // The server thanks the player on the window.
                return WaitFor(s, LabelText(rewards).find("claimed") != std::string::npos,
                               "the server's answer did not come: \"" + LabelText(rewards) + "\"");
            });
        Add(window, "close with its close button", ByClick(window, window, service.closeButton, false));
    }
}

// The storage takes the letter from the bag with a right click on it.
void CClientWorldRoad::AddStorageSteps()
{
    Add("DlgStorage", "put the letter into it with a right click in the bag", [](SStepState& s) {
        auto* storage = dynamic_cast<DlgStorage*>(Dlg("DlgStorage"));
        if (!storage)
            return Fail(s, "no storage");
        if (s.nPhase == 0) {
            if (BagCount(5) != "1")
                return Fail(s, "the bag holds no letter at index 5");
            if (!Clickable(s, BagSlot(5), "the letter's slot"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::RightClick(BagSlot(5));
            return EResult::Wait;
        }
        // The server moves it into the storage's first slot.
        CHUDSlot* first = storage->GetSlot(0);
        return WaitFor(s, BagCount(5).empty() && first && first->GetObject(),
                       "the letter did not move into the storage");
    });
}

// Lin's rush order, accepted from his page, has a time limit: its
// countdown shows beside the screen.
void CClientWorldRoad::AddTimedQuestSteps()
{
    Add("DlgNPCconverse", "open again with a click on Merchant Lin", [](SStepState& s) {
        if (s.nPhase == 0) {
            s.nPhase = 1;
            return ClickNpc(s, kMerchant);
        }
        return WaitFor(s, Shown("DlgNPCconverse") && !LabelText(NpcPage()).empty(),
                       "Lin's page did not open" + s.strWhy);
    });
    Add("DlgNPCconverse", "pick the rush order on Lin's page", [](SStepState& s) {
        if (s.nPhase == 0) {
            int32_t x = 0, y = 0;
            if (!ElementPoint(NpcPage(), "Lin's Rush Order", x, y))
                return Fail(s, "the page shows no link to the quest: \"" + LabelText(NpcPage()) + "\"");
            s.strWhy = LabelText(NpcPage());
            s.nPhase = 1;
            RoadInput::ClickAt(x, y);
            return EResult::Wait;
        }
        auto* accept = Child<CHUDWindow>("DlgNPCconverse", "DlgNPCconverse_Button_Left");
        return WaitFor(s, accept && accept->IsVisible() && LabelText(NpcPage()) != s.strWhy,
                       "no quest page with an Accept button came");
    });
    Add("DlgMissionTimer", "counts down the rush order accepted on Lin's page", [](SStepState& s) {
        if (s.nPhase == 0) {
            auto* accept = Child<CHUDWindow>("DlgNPCconverse", "DlgNPCconverse_Button_Left");
            if (!Clickable(s, accept, "the Accept button"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(accept);
            return EResult::Wait;
        }
        // Half an hour from the acceptance: the countdown shows the time
        // left of it.
        auto* timer = dynamic_cast<DlgMissionTimer*>(TopWindow("DlgMissionTimer"));
        CHUDRichLabelTimer* countdown = timer ? timer->GetTimer() : nullptr;
        std::string shown;
        if (countdown)
            KyvWideToUtf8(countdown->GetText().data(), countdown->GetText().size(), shown);
        const int32_t left = countdown ? countdown->GetRemaining() : 0;
        return WaitFor(s, !Shown("DlgNPCconverse") && timer && timer->GetKey() == 3 && left > 1700 && left <= 1800 &&
                              !shown.empty(),
                       countdown ? "the countdown shows \"" + shown + "\", " + std::to_string(left) + " s left"
                                 : std::string("no countdown showed"));
    });
}

// Lin's trade goods: the wool's buy button opens the buy box, where the
// player makes the count 5 and buys; the server puts the bales in the bag.
void CClientWorldRoad::AddTradeRunSteps()
{
    Add("DlgBusiness_Buy", "open with the wool's buy button",
        ClickThen("DlgBusiness", "DlgBusiness_BtnBuy00",
                  [] { return Shown("DlgBusiness_Buy") && ShowsText(Dlg("DlgBusiness_Buy"), "Meadow Wool"); },
                  "the buy box did not open on the wool"));
    Add("DlgBusiness_Buy", "buy five bales with the count box and OK", [](SStepState& s) {
        auto* count = Child<CHUDWindow>("DlgBusiness_Buy", "DlgBusiness_Buy_NumberEditBox");
        if (s.nPhase == 0) {
            if (!Clickable(s, count, "the count box"))
                return EResult::Fail;
            s.nPhase = 1;
            RoadInput::Click(count);
            RoadInput::PressKey(VK_BACK);
            RoadInput::TypeText("5");
            return EResult::Wait;
        }
        if (s.nPhase == 1) {
            auto* box = dynamic_cast<CHUDNumberEditBox*>(count);
            if (!box || box->GetValue() != 5)
                return WaitFor(s, false, "the count box does not hold 5");
            auto* ok = Child<CHUDWindow>("DlgBusiness_Buy", "DlgBusiness_Buy_Button_OK");
            if (!Clickable(s, ok, "the OK button"))
                return EResult::Fail;
            s.nPhase = 2;
            RoadInput::Click(ok);
            return EResult::Wait;
        }
        return WaitFor(s, !Shown("DlgBusiness_Buy") && BagCount(1) == "5",
                       "the five bales did not come into the bag (index 1 shows \"" + BagCount(1) + "\")");
    });
}
