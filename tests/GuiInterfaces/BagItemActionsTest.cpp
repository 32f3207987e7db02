// What a bag item does on a right click, on use by type, and when dragged:
// the windows that take it, the lock test that some of them skip, the
// requests field by field, the boxes answered from the step queue, and the
// items that vanish while a box is up.
#include "BagItemTestSupport.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "BagItemActions.h"
#include "DlgNpcShop.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "HUDRadioButton.h"
#include "HUDSlot.h"
#include "KyvFormat.h"
#include "PlayerController.h"
#include "DlgP2PTrade.h"
#include "DlgStallHost.h"
#include "SlotObject.h"
#include "TKyvMessageBox.h"
#include "TrumpSpec.h"

namespace {

// The stall window shown in any state, keeping the bag items put on it.
class CBagActionsStall final : public DlgStallHost {
public:
    // Goes straight to the dialog's Show and passes over the stall's own, so a case can open the
    // window without setting up a stall.
    void Show(bool show) override { CHUDDialog::Show(show); }
    // Records the call in place of the stall's own handling, so a case can check which bag index
    // and grid index the action passed on.
    void AddItemToStall(uint32_t bagIndex, uint32_t gridIndex) override
    {
        m_PutItems.push_back({int32_t(bagIndex), int32_t(gridIndex)});
    }
    std::vector<std::pair<int32_t, int32_t>> m_PutItems;
};

using bagtest::BagItemTest;
using logintest::CFields;
using worldtest::Request;

// The bag slot that holds the item under test; it comes back as the second field of most expected
// requests.
constexpr uint8_t kIndex = 6;
constexpr uint32_t kItem = 300;
// Fills the target index of a use request that has no target.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kLocked = CItemDAO::kItemFlagWorthLock;
constexpr uint32_t kBound = CItemDAO::kItemFlagBound;

// Keeps one item in bag slot 6, with the real query and drop handlers on its slot, and a set of
// windows that all start hidden. A case opens the window it wants, acts on the slot, and compares
// the requests, system messages, prompts and boxes that follow.
class BagItemActionsTest : public BagItemTest {
public:
    void SetUp() override
    {
        BagItemTest::SetUp();
        m_ItemData.AddItem(kItem, 3).iSalePrice = 10;
        m_Items.EmptyBag(20);
        // Storage is container 4 and equipment container 1. Both start with empty entries, so a
        // move into storage finds its first free place at 0.
        m_Items.m_Containers[4].assign(10, ItemImage{});
        m_Items.m_Containers[1].assign(20, ItemImage{});
        CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
        m_pHost = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 400, 300));
        m_pHost->SetWindowName("BagHost");
        ASSERT_TRUE(world->AddWindow(m_pHost));
        m_pBagSlot = AddSlot(2, kIndex);
        // Wires the slot's events by hand: 1 asks whether a drop is allowed and 2 carries it out.
        // The casts hold because these two events are raised with drag messages; another event
        // number would need another type.
        m_pBagSlot->AddEventHandler(this, 1, [](CHUDMessage* m) { OnBagSlotDragQuery(static_cast<CHUDDragMessage*>(m)); });
        m_pBagSlot->AddEventHandler(this, 2, [](CHUDMessage* m) { OnBagSlotDrop(static_cast<CHUDDragMessage*>(m)); });
        PutItem(kItem);
        // Bare dialogs are enough here, as the actions tell these windows by their name and by
        // whether they are shown.
        for (const char* name : {"DlgStorage", "DlgNPCShop_Buy", "DlgItemAlteration"}) {
            auto* window = new CHUDDialog(nullptr, -1, HUD_RECT());
            window->SetWindowName(name);
            window->Show(false);
            ASSERT_TRUE(world->AddWindow(window));
            m_Windows[name] = window;
        }
        // The shop built from its layouts; it buys while its goods tab is
        // shown.
        for (const char* layout : {"DlgNPCShop.xml", "DlgNPCShop_Goods.xml", "DlgNPCShop_GetBack.xml",
                                   "DlgNPCShop_GetBack_Item.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        m_pShop = LoadWorld<DlgNpcShop>("DlgNPCShop.xml");
        ASSERT_NE(m_pShop, nullptr);
        m_pShop->GetGoodsRadio()->SetCheck(1);
        m_pShop->Show(false);
        m_pBed->WriteFile("HUD/DlgP2PTrade.xml", logintest::ReadSourceFile("DlgP2PTrade.xml"));
        m_pTrade = LoadWorld<DlgP2PTrade>("DlgP2PTrade.xml");
        ASSERT_NE(m_pTrade, nullptr);
        m_pTrade->Show(false);
        m_pStall = new CBagActionsStall();
        ASSERT_TRUE(world->AddWindow(m_pStall));
        m_pStall->Show(false);
        ClearSent();
    }
    void TearDown() override { BagItemTest::TearDown(); }

    // Gives each slot its own control id from 100 upwards and ties it to a container and an index.
    // The x position repeats after eight slots while y stays the same, so later slots lie on top
    // of earlier ones; cases reach them by pointer and not by mouse.
    CHUDSlot* AddSlot(uint32_t container, int32_t index)
    {
        auto* slot = new CHUDSlot(m_pHost, 100 + m_nSlots, HUD_RECT(10 + 44 * (m_nSlots % 8), 10, 40, 40));
        ++m_nSlots;
        SetSlotPlace(slot, container, index);
        return slot;
    }
    // Writes the item into the container and then gives the slot a new object made from it, so the
    // two agree. A case that wants them to differ changes m_Items afterwards. The default stack of
    // 3 is the count seen at the end of the move, sale and drop requests.
    ItemImage& PutItem(uint32_t templateId, uint32_t flags = 0, uint32_t stack = 3, const char* key = "K6")
    {
        ItemImage& item = m_Items.Put(2, kIndex, templateId, key, stack, flags);
        m_pBagSlot->SetObject(CreateItemSlotObject(&item, 1));
        return item;
    }
    // The requests as {event, fields...} in 32-bit words after the group.
    std::vector<std::vector<uint32_t>> Sent32() const
    {
        std::vector<std::vector<uint32_t>> out;
        // Skips the first word, the group, so that each list begins with its event number.
        for (const Request& r : Requests())
            out.emplace_back(r.words.begin() + 1, r.words.end());
        return out;
    }
    // Hides all the windows the right click looks for and then shows the one given; null leaves
    // none open. The buy dialog is one of m_Windows, so it is hidden too.
    void ShowOnly(CHUDWindow* window)
    {
        for (auto& entry : m_Windows)
            entry.second->Show(false);
        for (CHUDWindow* w : {static_cast<CHUDWindow*>(m_pShop), static_cast<CHUDWindow*>(m_pTrade),
                              static_cast<CHUDWindow*>(m_pStall)})
            w->Show(false);
        if (window)
            window->Show(true);
    }
    // Asks the slot's query handler through a real drag message. The payload says what kind of
    // drag it is: 101 is a plain item, 102 an appraisal and 105 a magic item. A result other than
    // 0 means that the target accepts it.
    int Query(CHUDWindow* target, int32_t payload = 101)
    {
        CHUDDragData data(payload);
        CHUDDragMessage drag(m_pBagSlot, &data);
        return drag.CanDrop(target);
    }
    // Returns whether the handler claimed the drop, which says nothing about a request being sent:
    // a locked item dropped on the world is claimed and refused.
    bool Drop(CHUDWindow* target)
    {
        CSlotDragData data;
        CHUDDragMessage drag(m_pBagSlot, &data);
        drag.Drop(target);
        return drag.TestResultFlags(bag_actions::kDropHandled) != 0;
    }

    CHUDDialog* m_pHost = nullptr;
    CHUDSlot* m_pBagSlot = nullptr;
    int32_t m_nSlots = 0;
    // The bare windows by name. A lookup with [] for a name that SetUp did not add would insert a
    // null window, which ShowOnly would then call.
    std::map<std::string, CHUDWindow*> m_Windows;
    DlgNpcShop* m_pShop = nullptr;
    DlgP2PTrade* m_pTrade = nullptr;
    CBagActionsStall* m_pStall = nullptr;
};

// A plain use: container 2, slot 6, then 0 and kNone where a use on a target carries the target's
// container and index, such as 2 and 9.
const std::vector<uint32_t> kUse = {INLMSG_C2D_USEITEM, 2, kIndex, 0, kNone};

TEST_F(BagItemActionsTest, TheRightClickGoesToTheOpenWindow)
{
    // The lock is tested by window: storage moves a locked item, shop and trade refuse it with
    // message 19301, and with nothing open it is sent on as a use. The bound flag matters to the
    // trade, which answers with a prompt.
    const struct {
        const char* what;
        const char* window; // a window by name, or "shop", "trade", "stall", null
        uint32_t flags;
        bool buyShown;
        int32_t freeTradeSlot;
        std::vector<std::vector<uint32_t>> requests;
        std::vector<uint32_t> messages;
        const char* prompt;
    } cases[] = {
        {"storage takes even a locked item", "DlgStorage", kLocked, false, 0,
         {{INLMSG_C2D_ITEMMOVE, 2, kIndex, 4, 0, 3}}, {}, nullptr},
        {"the shop refuses a locked item", "shop", kLocked, false, 0, {}, {19301}, nullptr},
        {"the shop buys", "shop", 0, false, 0, {{INLMSG_C2S_SHOP_REQUEST, 2, 2, kIndex, 3}}, {}, nullptr},
        {"the shop's buy dialog passes it on", "shop", 0, true, 0, {kUse}, {}, nullptr},
        {"the trade takes it", "trade", 0, false, 4, {{INLMSG_C2D_ITEMMOVE, 2, kIndex, 5, 4, 3}}, {}, nullptr},
        {"the trade refuses a bound item", "trade", kBound, false, 4, {}, {}, "IDS_DLG_P2PTRADE_BINDITEM"},
        {"the trade is full", "trade", 0, false, -1, {}, {}, "IDS_DLG_P2PTRADE_SLOTFULL"},
        {"the trade refuses a locked item", "trade", kLocked, false, 4, {}, {19301}, nullptr},
        {"nothing open: used", nullptr, 0, false, 0, {kUse}, {}, nullptr},
        {"nothing open, locked: the server decides", nullptr, kLocked, false, 0, {kUse}, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CHUDWindow* window = nullptr;
        if (c.window) {
            const std::string name = c.window;
            window = name == "shop"    ? static_cast<CHUDWindow*>(m_pShop)
                     : name == "trade" ? static_cast<CHUDWindow*>(m_pTrade)
                                       : m_Windows[name];
        }
        ShowOnly(window);
        // Must follow ShowOnly, which hides the buy dialog along with the others.
        m_Windows["DlgNPCShop_Buy"]->Show(c.buyShown);
        // The own offer holds items up to the free slot (-1: all of it).
        for (int32_t n = 0; n < DlgP2PTrade::kSlotCount; ++n)
            m_pTrade->GetSelfSlot(n)->SetObject(c.freeTradeSlot < 0 || n < c.freeTradeSlot
                                                    ? CreateItemTemplateSlotObject(m_ItemData.GetItemTemplate(kItem))
                                                    : nullptr);
        PutItem(kItem, c.flags);
        ClearSent();
        ClearPrompt();
        OnBagSlotAction(m_pBagSlot, false);
        EXPECT_EQ(Sent32(), c.requests);
        EXPECT_EQ(SystemMessageIds(), c.messages);
        const std::vector<std::u16string> prompt = PromptLines();
        EXPECT_EQ(prompt, c.prompt ? std::vector<std::u16string>{Text(c.prompt)} : std::vector<std::u16string>{});
    }
    // The shop's request ends in its one-bit flag.
    ShowOnly(m_pShop);
    m_Windows["DlgNPCShop_Buy"]->Show(false);
    PutItem(kItem);
    ClearSent();
    OnBagSlotAction(m_pBagSlot, false);
    ASSERT_EQ(Requests().size(), 1u);
    // The flag is a single bit and fills no word, so the word lists compared above cannot show it.
    EXPECT_EQ(Requests()[0].restBits, 1u);
}

TEST_F(BagItemActionsTest, TheStallTheAlterationAndAnEmptySlot)
{
    ShowOnly(m_pStall);
    OnBagSlotAction(m_pBagSlot, false);
    // The stall is given bag index 6 and grid index 0.
    EXPECT_EQ(m_pStall->m_PutItems, (std::vector<std::pair<int32_t, int32_t>>{{kIndex, 0}}));
    // The alteration window takes it (its tabs' checks are tested with the
    // window): nothing goes to the stall again and nothing is sent.
    ShowOnly(m_Windows["DlgItemAlteration"]);
    OnBagSlotAction(m_pBagSlot, false);
    // Still one entry, the one from the stall step above.
    EXPECT_EQ(m_pStall->m_PutItems.size(), 1u);
    EXPECT_TRUE(Requests().empty());

    // A slot without an object, or one whose index holds no bag item, does
    // nothing.
    ShowOnly(nullptr);
    m_pBagSlot->SetObject(nullptr);
    OnBagSlotAction(m_pBagSlot, false);
    // PutItem gives the slot its object back, then the item leaves the container while the object
    // stays. The action has to look the item up by its index and must not act on the object alone.
    PutItem(kItem);
    m_Items.Remove(2, kIndex);
    OnBagSlotAction(m_pBagSlot, false);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(BagItemActionsTest, UsingAnItemByItsType)
{
    // Equipment position 14 holds an item, so the partner swap has something to work on.
    m_Items.Put(1, 14, 777, "PARTNER");
    // The answers are the buttons' values: 1 is OK, 8 Cancel, 2 Yes and 4 No. A mount part is
    // moved to equipment position 18 and not used, and a treasure box key sends nothing at all.
    // The lock stops the bee item and the VIP card before anything is sent.
    const struct {
        const char* what;
        uint32_t type;
        uint32_t flags;
        int32_t answer; // the box's button, 0: no box expected
        std::vector<std::vector<uint32_t>> requests;
        std::vector<uint32_t> messages;
    } cases[] = {
        {"an ordinary item", 3, 0, 0, {kUse}, {}},
        {"a mount part goes to position 18", 26, 0, 0, {{INLMSG_C2D_ITEMMOVE, 2, kIndex, 1, 18, 3}}, {}},
        {"a locked bee item", 45, kLocked, 0, {}, {19301}},
        {"a VIP card", 44, 0, 0, {kUse}, {}},
        {"a locked VIP card", 44, kLocked, 0, {}, {19301}},
        {"a treasure box key is not used here", 12, 0, 0, {}, {}},
        {"the partner swap confirmed", 47, 0, 1, {kUse}, {}},
        {"the partner swap cancelled", 47, 0, 8, {}, {}},
        {"the talisman experience store, yes", 18, 0, 2, {kUse}, {}},
        {"the talisman experience store, no", 18, 0, 4, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Adding the item again changes its type for this case. The 250 is the amount the talisman
        // question shows, checked after the loop.
        m_ItemData.AddItem(kItem, c.type).iReuseA = 250;
        PutItem(kItem, c.flags);
        ClearSent();
        m_Boxes.clear();
        bool lockedDuring = false;
        // The step runs while the box is up, the only time the lock can be seen. It is queued only
        // when a box is expected, or it would be left over for a later case.
        if (c.answer)
            AnswerBox(c.answer, u"", [&] { lockedDuring = BagSlotLocked(kIndex); });
        OnBagSlotAction(m_pBagSlot, false);
        EXPECT_EQ(Sent32(), c.requests);
        EXPECT_EQ(SystemMessageIds(), c.messages);
        EXPECT_EQ(m_Boxes.size(), c.answer ? 1u : 0u);
        // The item is locked in the bag while its box is up, and free again after.
        EXPECT_EQ(lockedDuring, c.answer != 0);
        EXPECT_FALSE(BagSlotLocked(kIndex));
    }
    std::u16string expected;
    FormatW(expected, Text("IDS_DLG_PROPERTY_TALISMAN_DRAW_STORAGE_EXP").c_str(), 250);
    // The boxes are cleared for each case, so the last one left is the question of the final
    // talisman case, with 250 filled in.
    EXPECT_EQ(m_Boxes.back(), expected);
}

// A VIP card used while another is in force (the record's card with days
// left by its start and the server's time) asks first: OK uses it, Cancel
// does not; with the card run out it is used without a question.
TEST_F(BagItemActionsTest, AVipCardAsksBeforeReplacingTheCardInForce)
{
    m_ItemData.AddCard(3, "Gold card", 30);
    m_ItemData.AddCard(5, "Silver card", 30);
    // The item stands for card 3, the gold one, while the player's record names card 5, the silver
    // one. The question names the new card first and the card in force second.
    m_ItemData.AddItem(kItem, 44).iReuseA = 3;
    const uint32_t start = 1700000000;
    m_Objects.m_Player.nVipCardId = 5;
    m_Objects.m_Player.nVipCardStart = start;
    std::u16string question;
    FormatW(question, Text("IDS_DLG_GUIDE_VIPCARD_OVERLAY").c_str(), u"Gold card", u"Silver card");
    // The cards last 30 days. One minute after the start the silver card is in force and the box
    // appears; after 40 days it has run out, and the item is used without asking.
    const struct {
        const char* what;
        uint32_t now;
        int32_t answer; // 0: no box expected
        std::vector<std::vector<uint32_t>> requests;
    } cases[] = {
        {"in force, OK", start + 60, 1, {kUse}},
        {"in force, Cancel", start + 60, 8, {}},
        {"run out", start + 40 * 86400, 0, {kUse}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Objects.m_Player.nVipCardNow = c.now;
        PutItem(kItem);
        ClearSent();
        m_Boxes.clear();
        if (c.answer)
            AnswerBox(c.answer);
        OnBagSlotAction(m_pBagSlot, false);
        EXPECT_EQ(m_Boxes, c.answer ? std::vector<std::u16string>{question} : std::vector<std::u16string>{});
        EXPECT_EQ(Sent32(), c.requests);
    }
}

TEST_F(BagItemActionsTest, TheBeeItemSendsItsOperation)
{
    m_ItemData.AddItem(kItem, 45);
    PutItem(kItem);
    OnBagSlotAction(m_pBagSlot, false);
    // Read field by field, because the 16-bit operation in the middle would shift everything after
    // it in a list of 32-bit words. The fields are the group, the event, operation 4 and the bag
    // slot, with nothing left behind them.
    const std::vector<CRecordedMessage> sent = Sent(EMessageRoute::ToServer, 6);
    ASSERT_EQ(sent.size(), 1u);
    CFields read(sent[0]);
    EXPECT_EQ(read.U32(), 6u);
    EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2S_BEE_OPERATION_REQUEST));
    EXPECT_EQ(read.Bits(16), 4u);
    EXPECT_EQ(read.U32(), uint32_t(kIndex));
    EXPECT_EQ(read.Remaining(), 0u);
}

TEST_F(BagItemActionsTest, AnItemGoneWhileItsBoxWasUpSendsNothing)
{
    // The third case puts an item of the same template into the slot under another key, and
    // nothing is sent. So after the box the item must be known again by its key; template and slot
    // are not enough.
    const struct {
        const char* what;
        uint32_t type;
        int8_t bindType;
        std::function<void(BagItemActionsTest&)> meanwhile;
        bool sends;
    } cases[] = {
        {"bind question, item stays", 3, 1, [](BagItemActionsTest&) {}, true},
        {"bind question, item dropped", 3, 1, [](BagItemActionsTest& t) { t.m_Items.Remove(2, kIndex); }, false},
        {"bind question, another item took the slot", 3, 1,
         [](BagItemActionsTest& t) { t.m_Items.Put(2, kIndex, kItem, "OTHER"); }, false},
        {"experience store, item dropped", 18, 0, [](BagItemActionsTest& t) { t.m_Items.Remove(2, kIndex); },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ItemData.AddItem(kItem, c.type).iBindType = c.bindType;
        PutItem(kItem);
        ClearSent();
        // The experience store asks with Yes and No, so 2 confirms it; the bind question asks with
        // OK, which is 1. The change to the bag happens inside the step, while the box is still
        // up.
        AnswerBox(c.type == 18 ? 2 : 1, u"", [&] { c.meanwhile(*this); });
        OnBagSlotAction(m_pBagSlot, false);
        EXPECT_EQ(Sent32(), c.sends ? std::vector<std::vector<uint32_t>>{kUse} : std::vector<std::vector<uint32_t>>{});
    }
}

// The inventory's right click uses the item, then clears its reward mark:
// only for the item clicked, while it still stands in its slot and the
// inventory that was clicked still shows.
TEST_F(BagItemActionsTest, TheRightClicksRewardMarkGoesOnlyForTheItemClicked)
{
    constexpr uint32_t kOther = 301;
    m_ItemData.AddItem(kOther, 3);
    // What happens to the bag between the click and the answer. In both cases that change it, slot
    // 6 ends up holding the other item.
    enum class Meanwhile { Nothing, AnotherItem, BagMadeAnew };
    const struct {
        const char* what;
        Meanwhile meanwhile;
        bool clickedMarkGoes;
    } cases[] = {{"item stays", Meanwhile::Nothing, true},
                 {"another item took the slot", Meanwhile::AnotherItem, false},
                 {"the inventory made anew", Meanwhile::BagMadeAnew, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ItemData.AddItem(kItem, 3).iBindType = 1;
        // Written to the container directly and not with PutItem, because this case clicks the
        // slot of the inventory window itself and not the fixture's own slot.
        ItemImage& item = m_Items.Put(2, kIndex, kItem, "K6");
        m_pPackage->Show(true);
        CHUDSlot* slot = m_pPackage->FindSlot(kIndex);
        ASSERT_NE(slot, nullptr);
        slot->SetObject(CreateItemSlotObject(&item, 1));
        // Both items are marked, so the checks can tell a mark cleared for the wrong item from one
        // left in place.
        m_Items.AddRewardSprite(kItem);
        m_Items.AddRewardSprite(kOther);
        ClearSent();
        m_Boxes.clear();
        AnswerBox(1, u"", [&] {
            if (c.meanwhile == Meanwhile::AnotherItem) {
                m_Items.Put(2, kIndex, kOther, "OTHER");
            } else if (c.meanwhile == Meanwhile::BagMadeAnew) {
                // Replaces the whole inventory window while the click on its slot is still being
                // handled. The handler must not touch the old slot after the box, and m_pPackage
                // has to follow the new window for the cases and the teardown that come later.
                GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pPackage, true);
                m_pPackage = LoadWorld<DlgPackage>("DlgPackage.xml");
                m_pPackage->SetOpenSlotCount(DlgPackage::kSlotCount);
                m_pPackage->Show(true);
                m_Items.Put(2, kIndex, kOther, "OTHER");
            }
        });
        // Taken before the click, since the last case replaces the window that the slot belongs to
        // while the click runs.
        const HUD_RECT rect = slot->GetScreenRect();
        m_pBed->RightClick(rect.x + rect.width / 2, rect.y + rect.height / 2);
        ASSERT_EQ(m_Boxes.size(), 1u) << "the bind question";
        EXPECT_EQ(m_Items.HasRewardSprite(kItem), !c.clickedMarkGoes);
        EXPECT_TRUE(m_Items.HasRewardSprite(kOther));
        // Marks left here would carry over to the next case. The loops run until none is left, so
        // an item marked more than once is cleared as well.
        while (m_Items.HasRewardSprite(kItem))
            m_Items.RemoveRewardSprite(kItem);
        while (m_Items.HasRewardSprite(kOther))
            m_Items.RemoveRewardSprite(kOther);
    }
}

TEST_F(BagItemActionsTest, TheRaceChangeBoxUsesTheItemByItsKey)
{
    m_ItemData.AddItem(kItem, 66);
    const struct {
        const char* what;
        uint32_t blocked;
        bool moveItem; // the item moves to slot 9 meanwhile
        bool removeItem;
        std::vector<std::vector<uint32_t>> requests;
    } cases[] = {
        {"used", 0, false, false, {kUse}},
        {"used where it went", 0, true, false, {{INLMSG_C2D_USEITEM, 2, 9, 0, kNone}}},
        {"gone", 0, false, true, {}},
        {"the weapon limit", 1, false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A value of 1 in this word stands for the weapon limit: the box still opens, but OK then
        // gives a prompt and sends nothing.
        m_Objects.m_Player.SetWordAt(251, c.blocked);
        // Clears slot 9 as well, where the moving case leaves the item; a second item with key K6
        // could otherwise be found there.
        m_Items.EmptyBag(20);
        PutItem(kItem);
        ClearSent();
        ClearPrompt();
        OnBagSlotAction(m_pBagSlot, false);
        // This box does not hold up the action: the call above has already returned, so the case
        // changes the bag and presses the button itself and queues no answer.
        std::vector<TKyvMessageBox*> boxes = OpenKyvBoxes(kScreenWorld);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0]->GetLabel()->GetCaption(), Text("IDS_DLG_PACKAGE_CHANGERACE_CONFIRM"));
        if (c.moveItem) {
            // The item is put into slot 9 before it leaves slot 6. The request must then name slot
            // 9, which shows that the box kept the key and not the index.
            m_Items.Put(2, 9, kItem, "K6");
            m_Items.Remove(2, kIndex);
        }
        if (c.removeItem)
            m_Items.Remove(2, kIndex);
        boxes[0]->PressButton(kKyvBoxOK);
        EXPECT_EQ(Sent32(), c.requests);
        EXPECT_EQ(PromptLines().size(), c.blocked ? 1u : 0u);
        CloseKyvBoxes(kScreenWorld);
    }
}

TEST_F(BagItemActionsTest, TheDragQueryByTarget)
{
    // An ordinary window that is no slot, as a target that must be refused.
    auto* button = new CHUDButton(m_pHost, 300, HUD_RECT(0, 200, 40, 20));
    auto* preview = new CHUDButton(m_pHost, 301, HUD_RECT(50, 200, 40, 20));
    // The preview is known by this window name alone, so a plain button can stand in its place.
    preview->SetWindowName("DlgProperty_PanelEquipment_MpicPreview");
    auto* locked = AddSlot(2, 1);
    // A slot with dragging disabled counts as locked for a drop.
    locked->SetDragEnable(false);
    // A refused target gives message 90, except that the slot itself and an unknown container
    // refuse silently. The bee item gets message 172 from the world. Appraisal and magic item
    // drags onto a locked bag slot add a prompt to the message.
    const struct {
        const char* what;
        CHUDWindow* target;
        uint32_t type;
        int32_t payload;
        bool accepted;
        std::vector<uint32_t> messages;
        const char* prompt;
    } cases[] = {
        {"the world takes an item", nullptr, 3, 101, true, {}, nullptr},
        {"the world refuses a bee item", nullptr, 45, 101, false, {172}, nullptr},
        {"the slot itself", m_pBagSlot, 3, 101, false, {}, nullptr},
        {"the character preview", preview, 3, 101, true, {}, nullptr},
        {"not a slot", button, 3, 101, false, {90}, nullptr},
        {"a locked slot", locked, 3, 101, false, {90}, nullptr},
        {"a locked slot for an appraisal", locked, 3, 102, false, {90}, "IDS_DLG_PACKAGE_NOMOVEITEM"},
        {"a locked bag slot for a magic item", locked, 3, 105, false, {90}, "IDS_DLG_PACKAGE_NOMOVEITEM"},
        {"equipment", AddSlot(1, 11), 3, 101, true, {}, nullptr},
        {"storage", AddSlot(4, 2), 3, 101, true, {}, nullptr},
        {"the decomposition slot", AddSlot(39, 0), 3, 101, true, {}, nullptr},
        {"an alteration slot", AddSlot(45, 0), 3, 101, true, {}, nullptr},
        {"an unknown container", AddSlot(40, 0), 3, 101, false, {}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ItemData.AddItem(kItem, c.type);
        ClearSent();
        ClearPrompt();
        EXPECT_EQ(Query(c.target, c.payload) != 0, c.accepted);
        EXPECT_EQ(SystemMessageIds(), c.messages);
        EXPECT_EQ(PromptLines(), c.prompt ? std::vector<std::u16string>{Text(c.prompt)} : std::vector<std::u16string>{});
    }
    // Onto an outside slot a magic item names the bag instead.
    auto* lockedOutside = AddSlot(4, 3);
    lockedOutside->SetDragEnable(false);
    ClearPrompt();
    // The same magic item payload gave another prompt on a locked bag slot; here the target is in
    // container 4, so the text differs.
    EXPECT_EQ(Query(lockedOutside, 105), 0);
    EXPECT_EQ(PromptLines(), std::vector<std::u16string>{Text("IDS_DLG_PACKAGE_MAGICITEM_CANNOT2")});
}

TEST_F(BagItemActionsTest, EquippingADroppedItem)
{
    // Position 11 is taken and 12 is free, which decides between swapping and using below.
    m_Items.Put(1, 11, 301, "RING");
    auto* preview = new CHUDButton(m_pHost, 301, HUD_RECT(50, 200, 40, 20));
    preview->SetWindowName("DlgProperty_PanelEquipment_MpicPreview");
    // A ring dropped on the worn one is moved to position 11, the swap; on the free position 12 it
    // is sent as a plain use. A mount part goes to position 18 although it was dropped on 3.
    const struct {
        const char* what;
        uint32_t type;
        CHUDWindow* target;
        std::vector<std::vector<uint32_t>> requests;
        std::vector<uint32_t> messages;
    } cases[] = {
        {"a ring onto a worn ring swaps", 1, AddSlot(1, 11), {{INLMSG_C2D_ITEMMOVE, 2, kIndex, 1, 11, 3}}, {}},
        {"a ring onto a free ring position is used", 1, AddSlot(1, 12), {kUse}, {}},
        {"the preview always uses it", 1, preview, {kUse}, {}},
        {"a mount part", 25, AddSlot(1, 3), {{INLMSG_C2D_ITEMMOVE, 2, kIndex, 1, 18, 3}}, {}},
        {"not equipment", 5, AddSlot(1, 3), {}, {14201}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ItemData.AddItem(kItem, c.type);
        PutItem(kItem);
        ClearSent();
        // The drop counts as handled even when the item is no equipment and only message 14201
        // comes of it.
        EXPECT_TRUE(Drop(c.target));
        EXPECT_EQ(Sent32(), c.requests);
        EXPECT_EQ(SystemMessageIds(), c.messages);
    }
}

TEST_F(BagItemActionsTest, DroppingOnSlotsAndOnTheWorld)
{
    // A null target is the world. The drop request carries the stack of 3, so the whole stack
    // goes. Storage takes a locked item and the world does not. Container 34 tests the lock and
    // sends nothing in this case.
    const struct {
        const char* what;
        CHUDWindow* target;
        uint32_t flags;
        int32_t answer; // 0: no box
        // True once some rule took the drop, also when the player said no or the lock stopped it.
        // Only the unknown container leaves it unclaimed.
        bool handled;
        std::vector<std::vector<uint32_t>> requests;
        std::vector<uint32_t> messages;
    } cases[] = {
        {"the world: yes drops the whole stack", nullptr, 0, 2, true, {{INLMSG_C2D_ITEMDROP, 2, kIndex, 3}}, {}},
        {"the world: no", nullptr, 0, 4, true, {}, {}},
        {"the world: a locked item", nullptr, kLocked, 0, true, {}, {19301}},
        {"another bag slot", AddSlot(2, 9), 0, 0, true, {{INLMSG_C2D_ITEMMOVE, 2, kIndex, 2, 9, 3}}, {}},
        {"storage", AddSlot(4, 5), kLocked, 0, true, {{INLMSG_C2D_ITEMMOVE, 2, kIndex, 4, 5, 3}}, {}},
        {"the trade", AddSlot(5, 2), 0, 0, true, {{INLMSG_C2D_ITEMMOVE, 2, kIndex, 5, 2, 3}}, {}},
        {"the lock-test-only slots", AddSlot(34, 0), kLocked, 0, true, {}, {19301}},
        {"an unknown container", AddSlot(40, 0), 0, 0, false, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ItemData.AddItem(kItem, 3);
        PutItem(kItem, c.flags);
        ClearSent();
        m_Boxes.clear();
        if (c.answer)
            AnswerBox(c.answer);
        EXPECT_EQ(Drop(c.target), c.handled);
        EXPECT_EQ(Sent32(), c.requests);
        EXPECT_EQ(SystemMessageIds(), c.messages);
        EXPECT_EQ(m_Boxes.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(m_Boxes[0], Text("IDS_DISCARD_YESNO"));
        }
    }
    // An alteration slot takes the drop (its checks are tested with the
    // alteration window); nothing is sent.
    PutItem(kItem);
    ClearSent();
    EXPECT_TRUE(Drop(AddSlot(30, 0)));
    EXPECT_TRUE(Requests().empty());
    // A drop whose source item vanished does nothing.
    m_Items.Remove(2, kIndex);
    ClearSent();
    // The item is looked up before the target is considered: even a drop on the world, which would
    // ask first, is left unclaimed.
    EXPECT_FALSE(Drop(nullptr));
    EXPECT_TRUE(Requests().empty());
}

TEST_F(BagItemActionsTest, TargetModesHoldTheItemWhileThePlayerPicks)
{
    // Types 17 and 19 raise a player flag during the pick, 128 and 1024, while types 10 and 53
    // raise none. With the judge window shown, type 17 does not begin a pick at all.
    const struct {
        uint32_t type;
        uint32_t flag; // the player flag during the pick
        bool judgeShown;
        bool runs;
    } cases[] = {{17, 128, false, true}, {19, 1024, false, true}, {10, 0, false, true},
                 {53, 0, false, true},   {17, 128, true, false}};
    auto* judge = new CHUDDialog(nullptr, -1, HUD_RECT());
    judge->SetWindowName("DlgJudge");
    ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(judge));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " judge " << c.judgeShown);
        judge->Show(c.judgeShown);
        m_ItemData.AddItem(kItem, c.type);
        PutItem(kItem);
        bool flagDuring = false;
        bool looped = false;
        bool lockedDuring = false;
        // The action does not return until the pick ends, so the state during it can only be read
        // from a queued step, and that step must also end the drag. When no pick is expected
        // nothing is queued, as nothing would run it.
        if (c.runs)
            m_pBed->QueueInput([&] {
                looped = GetWindowManager()->IsInDragLoop() != 0;
                lockedDuring = BagSlotLocked(kIndex);
                flagDuring = c.flag && CPlayerController::GetInstance()->HasPlayerFlag(c.flag);
                GetWindowManager()->EndDrag();
            });
        OnBagSlotAction(m_pBagSlot, false);
        EXPECT_EQ(looped, c.runs);
        EXPECT_EQ(flagDuring, c.flag != 0 && c.runs);
        // The flag must not outlast the pick.
        if (c.flag) {
            EXPECT_FALSE(CPlayerController::GetInstance()->HasPlayerFlag(c.flag));
        }
        // The item is locked in the bag while the pick runs, and free again after.
        EXPECT_EQ(lockedDuring, c.runs);
        EXPECT_FALSE(BagSlotLocked(kIndex));
        EXPECT_TRUE(Requests().empty());
        // No step is left, so the pick loop really took the queued one.
        EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
    }
}

TEST_F(BagItemActionsTest, TheAppraisalAndExperienceDrops)
{
    // The item the actions work on: slot 9 of the bag, with its own slot window as the drop
    // target.
    m_Items.Put(2, 9, 555, "TARGET", 1, 0);
    CHUDSlot* target = AddSlot(2, 9);
    // Payload 102 is the appraisal and 103 the experience transfer. Only a bound source with an
    // unbound target asks first; with both bound the use goes out without a question. For the
    // appraisal it is the target's lock that is tested here.
    const struct {
        const char* what;
        int32_t payload;
        uint32_t usedFlags, targetFlags;
        bool bagFull;
        int32_t answer; // 0: no box
        std::vector<std::vector<uint32_t>> requests;
        std::vector<uint32_t> messages;
    } cases[] = {
        {"appraised", 102, 0, 0, false, 0, {{INLMSG_C2D_USEITEM, 2, kIndex, 2, 9}}, {}},
        {"appraisal of a locked item", 102, 0, kLocked, false, 0, {}, {19301}},
        {"experience", 103, 0, 0, false, 0, {{INLMSG_C2D_USEITEM, 2, kIndex, 2, 9}}, {}},
        {"bound experience into an unbound talisman, OK", 103, kBound, 0, false, 1,
         {{INLMSG_C2D_USEITEM, 2, kIndex, 2, 9}}, {}},
        {"bound experience into an unbound talisman, cancel", 103, kBound, 0, false, 8, {}, {}},
        {"bound experience into a bound talisman", 103, kBound, kBound, false, 0,
         {{INLMSG_C2D_USEITEM, 2, kIndex, 2, 9}}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ItemData.AddItem(kItem, 3);
        PutItem(kItem, c.usedFlags);
        m_Items.Put(2, 9, 555, "TARGET", 1, c.targetFlags);
        ClearSent();
        m_Boxes.clear();
        if (c.answer)
            AnswerBox(c.answer);
        // The drag carries the index of the item being used, and the window dropped on gives the
        // target. The request therefore names slot 6 first and container 2, slot 9 after it.
        CItemActionDragData data(c.payload, kIndex);
        CHUDDragMessage drag(m_pBagSlot, &data);
        drag.Drop(target);
        EXPECT_TRUE(drag.TestResultFlags(bag_actions::kDropHandled));
        EXPECT_EQ(Sent32(), c.requests);
        EXPECT_EQ(SystemMessageIds(), c.messages);
        EXPECT_EQ(m_Boxes.size(), c.answer ? 1u : 0u);
    }
    // With no free bag slot the appraisal tells so and sends nothing.
    for (uint8_t slot = 0; slot < 20; ++slot)
        if (slot != kIndex && slot != 9)
            m_Items.Put(2, slot, 555, "");
    // Together with slots 6 and 9, which already hold items, the loop above has filled all 20
    // places.
    ClearSent();
    CItemActionDragData data(102, kIndex);
    CHUDDragMessage drag(m_pBagSlot, &data);
    drag.Drop(target);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(OpenKyvTexts(kScreenWorld), std::vector<std::u16string>{Text("IDS_JUDGE_LACKSPACE")});
    CloseKyvBoxes(kScreenWorld);
}

// The target modes as the player runs them in the inventory: a right click
// on the item used, a left press on the item it works on, and the box
// answered. The bag's own slots carry the item and the target.
class BagTargetModeTest : public BagItemActionsTest {
protected:
    void SetUp() override
    {
        BagItemActionsTest::SetUp();
        // With no other window open the right click uses the item; an open shop or storage would
        // take it instead.
        ShowOnly(nullptr);
        // The fixture's own slots are hidden, so that the mouse reaches the slots of the
        // inventory.
        m_pHost->Show(false);
        g_pTrumpSpec = &m_Talismans;
        m_pPackage->Show(true);
    }
    void TearDown() override
    {
        // The talisman records are a member of this fixture, so the global pointer is cleared
        // before they are destroyed.
        g_pTrumpSpec = nullptr;
        BagItemActionsTest::TearDown();
    }
    // Fills the bag's slots from the items, as the server's notice does.
    void RefreshBag() { Notify(INLMSG_ITEM_CONTAINER_UPDATE, [](IMessageWriter& w) { w.WriteBits(2, 32); }); }
    // The middle of the window on the screen, a point well inside the slot for the mouse steps.
    static HUD_POSITION Centre(CHUDWindow* window)
    {
        const HUD_RECT at = window->GetScreenRect();
        return HUD_POSITION(at.x + at.width / 2, at.y + at.height / 2);
    }
    // Right click on the used item's slot; the press on the target's slot
    // and the box's answer (0: no box expected) are queued.
    void UseOn(int32_t targetIndex, int32_t answer)
    {
        // The press is queued before the right click below, because that click starts the pick and
        // does not return until it is over. The box answer is queued second, as the box appears
        // only after the press.
        const HUD_POSITION to = Centre(m_pPackage->FindSlot(targetIndex));
        m_pBed->QueueInput([this, to] { m_pBed->LeftDown(to.x, to.y); });
        if (answer)
            AnswerBox(answer);
        const HUD_POSITION from = Centre(m_pPackage->FindSlot(kIndex));
        m_pBed->MouseMove(from.x, from.y);
        m_pBed->RightClick(from.x, from.y);
        // Releases the button that the queued step pressed, so that the next case starts with it
        // up.
        m_pBed->LeftUp(to.x, to.y);
    }
    struct CTalismans final : CTrumpSpec {
        std::map<std::string, TrumpDetail> m_ByKey;
        // Finds a talisman's record by the item's key and answers null when there is none. A null
        // key is looked up as an empty one, since a std::string cannot be made from a null
        // pointer.
        const TrumpDetail* GetTrumpInfo(const char* key) override
        {
            auto it = m_ByKey.find(key ? key : "");
            return it == m_ByKey.end() ? nullptr : &it->second;
        }
    } m_Talismans;
};

TEST_F(BagTargetModeTest, AMagicItemOnAnEquipmentAsksAndEnchantsIt)
{
    // The question's text comes from a chain of records: the item leads to alteration 70, the
    // alteration to property 900, and the property to the name Fire.
    m_ItemData.AddItem(kItem, 10).iSpellObtain = 70;
    ItemAlterationTemplate alteration{};
    // A mask with one bit for each equipment position: 1 << 3 admits position 3, so the target at
    // position 4 is refused.
    alteration.iEquitPos = 1 << 3;
    alteration.iMinLevel = 10;
    alteration.iMaxLevel = 40;
    alteration.iSucceedPropId = 900;
    m_ItemData.m_Alterations[70] = alteration;
    EquipAttrTemplate attribute{};
    std::snprintf(attribute.szAttrName, sizeof(attribute.szAttrName), "Fire");
    m_ItemData.m_Attributes[900] = attribute;
    // Formats a text with its values the way the expected boxes and prompts need it, with any
    // number of values.
    const auto text = [this](const char* key, auto... values) {
        std::u16string out;
        FormatW(out, Text(key).c_str(), values...);
        return out;
    };
    // An item that already carries a magic attribute gets the replace question, one without it the
    // add question. The level limits are 10 and 40: 5 and 41 are refused, and each prompt names
    // the limit that was missed. The refusals come without a box.
    const struct {
        const char* what;
        int32_t slot, level, lifetime, magic;
        int32_t answer;
        std::vector<std::vector<uint32_t>> requests;
        std::vector<std::u16string> boxes, prompt;
    } cases[] = {
        {"enchanted", 3, 20, 0, 0, 1, {{INLMSG_C2D_USEITEM, 2, kIndex, 2, 9}},
         {text("IDS_DLG_PACKAGE_MAGICITEM_ADD_PROMPT", u"item555", u"Fire", u"item300")}, {}},
        {"enchanted again", 3, 20, 0, 4, 1, {{INLMSG_C2D_USEITEM, 2, kIndex, 2, 9}},
         {text("IDS_DLG_PACKAGE_MAGICITEM_REPLACE_PROMPT", u"item555", u"Fire", u"item300")}, {}},
        {"called off", 3, 20, 0, 0, 8, {},
         {text("IDS_DLG_PACKAGE_MAGICITEM_ADD_PROMPT", u"item555", u"Fire", u"item300")},
         {Text("IDS_DLG_PACKAGE_MAGICITEM_CANCEL")}},
        {"timed", 3, 20, 60, 0, 0, {}, {}, {Text("IDS_DLG_PACKAGE_MAGICITEM_INVALID")}},
        {"another place", 4, 20, 0, 0, 0, {}, {}, {Text("IDS_DLG_PACKAGE_MAGICITEM_CANNOT")}},
        {"too low", 3, 5, 0, 0, 0, {}, {}, {text("IDS_DLG_PACKAGE_MAGICITEM_LEVELLIMIT_MIN", 10)}},
        {"too high", 3, 41, 0, 0, 0, {}, {}, {text("IDS_DLG_PACKAGE_MAGICITEM_LEVELLIMIT_MAX", 40)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Adding the template again clears it, so position and level come from this case alone.
        ItemTemplate& sword = m_ItemData.AddItem(555, 1);
        sword.iEquipSlot = c.slot;
        sword.iReqMinLevel = c.level;
        m_Items.Put(2, kIndex, kItem, "MAGIC", 1);
        ItemImage& target = m_Items.Put(2, 9, 555, "SWORD", 1);
        target.nLifetime = c.lifetime;
        target.nMagicAttrId = uint32_t(c.magic);
        // Must come after both items are in the container: the inventory's slots get their objects
        // from this notice, and the clicks work on those slots.
        RefreshBag();
        ClearSent();
        ClearPrompt();
        m_Boxes.clear();
        UseOn(9, c.answer);
        EXPECT_EQ(Sent32(), c.requests);
        EXPECT_EQ(m_Boxes, c.boxes);
        EXPECT_EQ(PromptLines(), c.prompt);
        // The press was taken and the pick is over in each case, refused ones included, with the
        // used item free again.
        EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
        EXPECT_FALSE(BagSlotLocked(kIndex));
        EXPECT_EQ(GetWindowManager()->IsInDragLoop(), 0);
    }
}

TEST_F(BagTargetModeTest, ATalismanMixingItemOnATalismanIsUsed)
{
    m_ItemData.AddItem(kItem, 53);
    m_ItemData.AddItem(600, 11);
    TrumpTemplate trump{};
    trump.nTrumpId = 600;
    m_ItemData.m_Trumps[600] = trump;
    // The target needs both a talisman template and a record under its own key. Without the record
    // nothing is sent and no notice appears. With the empty record used here a mix limit of 0 lets
    // the use through and 2 stops it.
    const struct {
        const char* what;
        bool talisman;
        int32_t mixLimit;
        std::vector<std::vector<uint32_t>> requests;
        std::vector<std::u16string> boxes; // the notice boxes left on the screen
    } cases[] = {
        {"a talisman", true, 0, {{INLMSG_C2D_USEITEM, 2, kIndex, 2, 9}}, {}},
        {"a talisman that takes no mixing", true, 2, {}, {Text("IDS_TRUMP_MIXCOUNT_NOTSATISFYCONDITION")}},
        {"no talisman record", false, 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ItemData.m_Trumps[600].iMixLimit = c.mixLimit;
        // The record of the case before is removed, or the last case would still find one.
        m_Talismans.m_ByKey.clear();
        if (c.talisman)
            m_Talismans.m_ByKey["TALISMAN"] = TrumpDetail{};
        m_Items.Put(2, kIndex, kItem, "MIX", 1);
        m_Items.Put(2, 9, 600, "TALISMAN", 1);
        RefreshBag();
        ClearSent();
        m_Boxes.clear();
        UseOn(9, 0);
        EXPECT_EQ(Sent32(), c.requests);
        // The notice does not wait for an answer, so it is read from the screen after the action
        // has ended and then closed, to keep it out of the next case.
        EXPECT_EQ(OpenKyvTexts(kScreenWorld), c.boxes);
        CloseKyvBoxes(kScreenWorld);
        EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
        EXPECT_FALSE(BagSlotLocked(kIndex));
    }
}

} // namespace
