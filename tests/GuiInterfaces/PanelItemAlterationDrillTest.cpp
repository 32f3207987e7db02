// The drilling and inlay tabs of the item alteration window: the item
// checks, the hole rows, the drilling tool with its marks and the side
// panel's recommended goods, the fee, the drilling request, the gem checks
// and the gem slot choice, and the inlay boxes with the request behind them.
#include "DlgItemAlterationTestSupport.h"
#include "DlgDirectMall.h"
#include "HUDRadioButton.h"
#include "HUDSprite.h"

#include "DirectMallPanels.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDSlot.h"
#include "HUDSystem.h"
#include "PanelItemAlterationDrill.h"
#include "PanelItemAlterationInlay.h"
#include "SlotObject.h"

namespace {

using alterationtest::AlterationTest;
using alterationtest::BagItem;

constexpr uint32_t kSword = 1000;
// The alteration record for an item without open holes. The number of open holes is added to it: a
// sword with two open holes is drilled by record 502.
constexpr uint32_t kPunch = 500;
constexpr uint32_t kDrill = 2000;
// The three stones differ in one respect each: this one fits the sword, the next fails on its
// level range and the last on its position.
constexpr uint32_t kRuby = 3000;
constexpr uint32_t kLowRuby = 3001;
constexpr uint32_t kRing = 3002;
// This bag slot comes back in the lists of locked slots and as the item's place in the requests.
constexpr uint8_t kSwordSlot = 3;

// The sword, its stones and the drilling records are set up once, and tests change single fields
// in the tables or put a new sword image in the bag. A panel shows such a change after SetItem or
// after a message that makes it read the item again.
class DrillInlayTest : public AlterationTest {
protected:
    void SetUp() override
    {
        AlterationTest::SetUp();
        // The tool row test makes its goods panel from this layout.
        m_pBed->WriteFile("HUD/DlgDirectMall.xml", logintest::ReadSourceFile("DlgDirectMall.xml"));
        ItemTemplate& sword = m_Tables.AddItem(kSword, "Sword", 1);
        sword.nPunchId = kPunch;
        sword.iMaxHole = 4;
        sword.iReqMinLevel = 50;
        sword.iEquipSlot = 3;
        m_Tables.AddItem(kDrill, "Drill", 33);
        ItemTemplate& ruby = m_Tables.AddItem(kRuby, "Ruby", 9);
        // For a stone this field is a mask of positions, for the sword it is a position number. 1
        // << 3 = 8 therefore fits the sword's position 3, and the ring stone's 1 << 5 does not.
        ruby.iEquipSlot = 1 << 3;
        ruby.iReqMinLevel = 40;
        ItemTemplate& low = m_Tables.AddItem(kLowRuby, "Small ruby", 9);
        low.iEquipSlot = 1 << 3;
        low.iReqMinLevel = 30;
        // The range ends at 49, one below the sword's level of 50.
        low.iReqMaxLevel = 49;
        m_Tables.AddItem(kRing, "Ring stone", 9).iEquipSlot = 1 << 5;
        // Records 500 to 503 serve swords with 0 to 3 open holes. With four open holes the sword
        // has reached iMaxHole and needs no further record.
        for (uint32_t holes = 0; holes < 4; ++holes) {
            ItemAlterationTemplate& cost = m_Tables.AddAlteration(kPunch + holes);
            cost.nMaterialA = kDrill;
            // The item's level has to lie within 40 to 60, which the sword's 50 does. The rate set
            // below is shown as 35%, and as no cost is set, drilling is free unless a test sets a
            // fee.
            cost.iMinLevel = 40;
            cost.iMaxLevel = 60;
            cost.fSucceedPro1 = 0.355f;
        }
        m_pDialog = LoadAlteration();
        ASSERT_NE(m_pDialog, nullptr);
        m_pDrill = m_pDialog->GetPanelDrill();
        m_pInlay = m_pDialog->GetPanelInlay();
        // Tests start on the drilling tab. Those that click the inlay buttons switch tabs
        // themselves.
        m_pDialog->SelectPanel(ITEMALTERATION_PANEL_DRILL, false);
        m_pDialog->Show(true);
    }
    // The sword in its bag slot: opened holes and stones.
    const ItemImage* Sword(uint32_t holes, std::initializer_list<uint32_t> stones = {}, uint32_t flags = 0)
    {
        // Each call builds a fresh image and puts it over the one in bag slot 3, so it also
        // changes the item behind a panel that already shows the sword. The returned pointer comes
        // from the bag and not from this local image.
        ItemImage sword = BagItem(kSword, kSwordSlot, flags);
        sword.nHoles = holes;
        // Stones fill the holes from hole 0 on, and 0 stands for an empty hole: {0, kRuby} puts
        // the ruby in hole 1. The list must not be longer than dwStones.
        int i = 0;
        for (uint32_t stone : stones)
            sword.dwStones[i++] = stone;
        Put(sword);
        return At(kSwordSlot);
    }
    std::u16string LastPrompt() const
    {
        const std::vector<std::u16string> lines = PromptLines();
        return lines.empty() ? std::u16string() : lines.back();
    }

    DlgItemAlteration* m_pDialog = nullptr;
    PanelItemAlterationDrill* m_pDrill = nullptr;
    PanelItemAlterationInlay* m_pInlay = nullptr;
};

// The first case would fail every check and the second all but the first, so the prompt they give
// shows which check comes first. The case of the worn item comes back without the bag being
// required, and then passes.
TEST_F(DrillInlayTest, ItemChecksRefuseInOrder)
{
    const struct {
        const char* what;
        uint32_t punch;
        int32_t lifetime;
        // Container 2 is the bag and 1 holds worn items.
        uint8_t container;
        uint32_t holes;
        bool bagRequired;
        const char* drillKey; // null: accepted
        // Null means here, too, that the item is accepted and no prompt appears.
        const char* inlayKey;
    } cases[] = {
        {"no sockets", 0, 60, 1, 4, true, "IDS_DLG_ITEMALTERATION_DRILL_CANNOTDRILL",
         "IDS_DLG_ITEMALTERATION_INLAY_CANNOTINLAY"},
        {"time-limited", kPunch, 60, 1, 4, true, "IDS_DLG_ITEMALTERATION_DRILL_LIFETIMEITEM",
         "IDS_DLG_ITEMALTERATION_INLAY_LIFETIMEITEM"},
        {"worn, bag required", kPunch, 0, 1, 0, true, "IDS_DLG_ITEMALTERATION_DRILL_NOTINPACK",
         "IDS_DLG_ITEMALTERATION_INLAY_NOTINPACK"},
        {"worn, only a test", kPunch, 0, 1, 0, false, nullptr, nullptr},
        {"every hole open", kPunch, 0, 2, 4, true, "IDS_DLG_ITEMALTERATION_DRILL_CANNOTOPEN", nullptr},
        {"in the bag", kPunch, 0, 2, 3, true, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The checks find the item's template in the table by its id, so the punch id is changed
        // there and not in the item image.
        m_Tables.m_Items[kSword].nPunchId = c.punch;
        ItemImage item = BagItem(kSword, kSwordSlot);
        item.nLifetime = c.lifetime;
        item.byContainer = c.container;
        item.nHoles = c.holes;
        ClearPrompts();
        EXPECT_EQ(m_pDrill->CheckItem(&item, c.bagRequired), c.drillKey == nullptr);
        // With all four holes open drilling refuses but inlaying accepts, since it needs open
        // holes and none left to open.
        EXPECT_EQ(m_pInlay->CheckItem(&item, c.bagRequired), c.inlayKey == nullptr);
        std::vector<std::u16string> expected;
        // Prompts are expected in the order of the two calls, drilling before inlay.
        for (const char* key : {c.drillKey, c.inlayKey})
            if (key)
                expected.push_back(Text(key));
        EXPECT_EQ(PromptLines(), expected);
        // A refused item changes nothing.
        EXPECT_EQ(m_pDrill->GetItemSlot()->GetObject(), nullptr);
    }
    // No item or no template: refused without a word.
    ClearPrompts();
    // The table has no item 999, so this image has no template.
    ItemImage unknown = BagItem(999, 1);
    EXPECT_FALSE(m_pDrill->CheckItem(nullptr, true));
    EXPECT_FALSE(m_pDrill->CheckItem(&unknown, true));
    EXPECT_FALSE(m_pInlay->CheckItem(&unknown, true));
    EXPECT_TRUE(PromptLines().empty());
}

TEST_F(DrillInlayTest, HoleRowsOfBothTabs)
{
    const struct {
        const char* what;
        int32_t maxHole;
        bool hasCost;
        // One entry for each of the four rows, whereas the label lists below leave hidden rows
        // out. With three holes at most and two open, rows 0 to 2 show and row 3 is hidden.
        std::vector<bool> shown;
        std::vector<bool> enabled;
        // Open holes come first, then the next hole with its rate, then the closed ones. With four
        // holes and two open, row 2 shows 35% and row 3 is closed.
        std::vector<std::u16string> drillLabels; // of shown rows
        std::vector<std::u16string> inlayLabels;
        bool drillable;
    } cases[] = {
        {"four holes", 4, true, {true, true, true, true}, {true, true, false, false},
         {Text("IDS_DLG_ITEMALTERATION_LABEL_OPENING"), Text("IDS_DLG_ITEMALTERATION_LABEL_OPENING"), u"35%",
          Text("IDS_DLG_ITEMALTERATION_LABEL_CLOSED")},
         {Text("IDS_DLG_ITEMALTERATION_INLAY_NEW"), Text("IDS_DLG_ITEMALTERATION_HAVENOT_INLAY"),
          Text("IDS_DLG_ITEMALTERATION_INLAY_UNUSED"), Text("IDS_DLG_ITEMALTERATION_INLAY_UNUSED")},
         true},
        {"three holes", 3, true, {true, true, true, false}, {true, true, false, false},
         {Text("IDS_DLG_ITEMALTERATION_LABEL_OPENING"), Text("IDS_DLG_ITEMALTERATION_LABEL_OPENING"), u"35%"},
         {Text("IDS_DLG_ITEMALTERATION_INLAY_NEW"), Text("IDS_DLG_ITEMALTERATION_HAVENOT_INLAY"),
          Text("IDS_DLG_ITEMALTERATION_INLAY_UNUSED")},
         true},
        // Without the next hole's record the rate label keeps its text.
        {"no cost record", 3, false, {true, true, true, false}, {true, true, false, false},
         {Text("IDS_DLG_ITEMALTERATION_LABEL_OPENING"), Text("IDS_DLG_ITEMALTERATION_LABEL_OPENING"), u"kept"},
         {Text("IDS_DLG_ITEMALTERATION_INLAY_NEW"), Text("IDS_DLG_ITEMALTERATION_HAVENOT_INLAY"),
          Text("IDS_DLG_ITEMALTERATION_INLAY_UNUSED")},
         false},
        {"all open", 2, true, {true, true, false, false}, {true, true, false, false},
         {Text("IDS_DLG_ITEMALTERATION_LABEL_OPENING"), Text("IDS_DLG_ITEMALTERATION_LABEL_OPENING")},
         {Text("IDS_DLG_ITEMALTERATION_INLAY_NEW"), Text("IDS_DLG_ITEMALTERATION_HAVENOT_INLAY")}, false},
    };
    // With a drill in the bag throughout, the button depends on the holes and the cost record
    // alone.
    Put(BagItem(kDrill, 5));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Tables.m_Items[kSword].iMaxHole = c.maxHole;
        if (c.hasCost) {
            // The sword has two open holes, so record 502 decides. It is copied from record 500
            // each time because the case without a cost record erases it, and the case after that
            // needs it again.
            m_Tables.m_Alterations[kPunch + 2] = m_Tables.m_Alterations[kPunch];
            m_Tables.m_Alterations[kPunch + 2].nAlterationId = kPunch + 2;
        } else {
            m_Tables.m_Alterations.erase(kPunch + 2);
        }
        // The text is set before SetItem so that it can be seen whether the panel wrote the rate
        // or left the label alone.
        m_pDrill->GetHoleLabel(2)->SetCaption(u"kept");
        m_pDrill->SetItem(Sword(2, {kRuby}));
        m_pInlay->SetItem(Sword(2, {kRuby}));
        size_t drillRow = 0, inlayRow = 0;
        for (int32_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m_pDrill->GetHoleSlot(i)->IsVisible(), c.shown[i]);
            EXPECT_EQ(m_pDrill->GetHoleLabel(i)->IsVisible(), c.shown[i]);
            EXPECT_EQ(m_pInlay->GetGemSlot(i)->IsVisible(), c.shown[i]);
            EXPECT_EQ(m_pInlay->GetInlayButton(i)->IsVisible(), c.shown[i]);
            // Hidden rows have no expected text. Skipping them before the counters move keeps the
            // label lists in step with the rows.
            if (!c.shown[i])
                continue;
            EXPECT_EQ(m_pDrill->GetHoleSlot(i)->IsEnable(), c.enabled[i]);
            EXPECT_EQ(m_pInlay->GetGemSlot(i)->IsEnable(), c.enabled[i]);
            // No gem is waiting in any row yet, so there is nothing to inlay, even in an open
            // hole.
            EXPECT_FALSE(m_pInlay->GetInlayButton(i)->IsEnable());
            EXPECT_EQ(m_pDrill->GetHoleLabel(i)->GetCaption(), c.drillLabels[drillRow++]);
            EXPECT_EQ(m_pInlay->GetRowLabel(i)->GetCaption(), c.inlayLabels[inlayRow++]);
        }
        // The stone in hole 0: plain in drilling, greyed in inlay.
        ASSERT_NE(m_pDrill->GetHoleSlot(0)->GetObject(), nullptr);
        // The lowest bit of the object state is the greyed look.
        EXPECT_EQ(m_pDrill->GetHoleSlot(0)->GetObjectState() & 1, 0);
        ASSERT_NE(m_pInlay->GetGemSlot(0)->GetObject(), nullptr);
        EXPECT_EQ(m_pInlay->GetGemSlot(0)->GetObjectState() & 1, 1);
        // The button needs both a hole left to open and a record for it: the third case lacks the
        // record, the fourth the hole.
        EXPECT_EQ(m_pDrill->GetDrillButton()->IsEnable(), c.drillable);
    }
}

TEST_F(DrillInlayTest, TheToolRowShowsCountMarksAndLacks)
{
    CDirectMallPanels mall;
    // The drilling panel reaches the goods by this name, so they have to exist under it before
    // SetItem is called.
    DlgDirectMall* goods = mall.GetOrCreate("DlgItemAlteration_PanelDrill");
    ASSERT_NE(goods, nullptr);
    MallGoods drill{};
    drill.nGoodsId = 3;
    // The goods carry the drill's template id, so a recommendation for the drill falls on cell 0.
    drill.nTemplateId = int32_t(kDrill);
    goods->ShowGoods({drill});
    CHUDRadioButton* mark = goods->GetCell(0).pSelect;
    // A cell without a mark sprite counts as unmarked, the same as one whose sprite is hidden.
    const auto marked = [mark] { return mark->GetSprite() && mark->GetSprite()->IsVisible(); };
    const struct {
        const char* what;
        // Bit 0x2 makes a drill bound and 0x8 makes it locked. An empty list means no drill in the
        // bag.
        std::vector<uint32_t> tools; // flags of each drill in the bag
        int32_t itemLevel;
        bool ready;
        // A single drill shows no number: the text is empty for one as well as for none.
        std::u16string count;
        // The mark stands for the whole stock. Three bound drills show it, but one unbound drill
        // among them takes it away.
        bool bind;
        bool lock;
        // The drill's id means that the goods have to end up marked, and 0 that the mark has to be
        // gone.
        std::vector<uint32_t> marks;
    } cases[] = {
        {"missing", {}, 50, false, u"", false, false, {kDrill}},
        {"three bound", {0x2, 0x2, 0x2}, 50, true, u"3", true, false, {0}},
        {"one unbound among them", {0x2, 0, 0x2}, 50, true, u"3", false, false, {0}},
        {"one, locked", {0x8}, 50, true, u"", false, true, {0}},
        {"level below the record", {0}, 39, false, u"", false, false, {0}},
        {"level above the record", {0}, 61, false, u"", false, false, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Tools of the case before are removed first, otherwise a case with fewer drills would
        // still count them.
        for (uint8_t slot = 5; slot < 8; ++slot)
            m_Bag.m_Containers[2][slot] = ItemImage{};
        uint8_t slot = 5;
        for (uint32_t flags : c.tools)
            Put(BagItem(kDrill, slot++, flags));
        // A slot left empty drops its hold; a slot that holds a drill again
        // keeps the hold of the case before, for the panel to let go.
        for (uint8_t empty = slot; empty < 8; ++empty)
            m_pPackage->UnlockItem(empty);
        // The record allows levels 40 to 60, so 39 and 61 test the first value outside on either
        // side.
        m_Tables.m_Items[kSword].iReqMinLevel = c.itemLevel;
        goods->ClearMarks();
        // The mark starts out opposite to what is expected, so the check after SetItem shows that
        // the panel changed it and did not just find it that way.
        if (c.marks.back() == 0) {
            goods->MarkRecommended(kDrill);
            ASSERT_TRUE(marked());
        }
        m_pDrill->SetItem(Sword(1));
        EXPECT_EQ(marked(), c.marks.back() != 0);
        EXPECT_EQ(m_pDrill->GetDrillButton()->IsEnable(), c.ready);
        auto* tool = dynamic_cast<CItemSlotObject*>(m_pDrill->GetToolSlot()->GetObject());
        // The tool slot has an object even when the bag holds no drill: the missing tool is shown
        // greyed.
        ASSERT_NE(tool, nullptr);
        EXPECT_EQ(m_pDrill->GetToolSlot()->GetObjectState() & 1, c.ready ? 0 : 1);
        EXPECT_EQ(tool->GetCountString(), c.count);
        EXPECT_EQ(tool->IsBindMarkShown(), c.bind);
        EXPECT_EQ(tool->IsSecondMarkShown(), c.lock);
        // The tool's bag slots are locked only when it is there and fits
        // (the tool of the item before is let go first).
        for (uint8_t held = 5; held < slot; ++held)
            EXPECT_EQ(Locked(held), c.ready) << int(held);
    }
}

TEST_F(DrillInlayTest, DrillingSendsTheItemsSlotAndWaits)
{
    Put(BagItem(kDrill, 5));
    m_pDrill->SetItem(Sword(1));
    // The item's bag slot and the tool's are held.
    EXPECT_EQ(LockedSlots(), (std::vector<int32_t>{kSwordSlot, 5}));
    ASSERT_TRUE(m_pDrill->GetDrillButton()->IsEnable());
    // The record has no cost, so the label stays empty.
    EXPECT_TRUE(m_pDrill->GetPayLabel()->GetCaption().empty());
    m_pDrill->GetDrillButton()->Click();
    ASSERT_EQ(Requests().size(), 1u);
    // After the leading word and the request id comes just the sword's bag slot. The tool's slot
    // is not sent.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, 427, kSwordSlot}));
    EXPECT_EQ(Requests()[0].restBits, 0u);
    // The button is off until a result arrives, so a second click cannot send the request twice.
    EXPECT_FALSE(m_pDrill->GetDrillButton()->IsEnable());

    // The result reads the item again: one more hole now.
    Sword(2);
    // The bag has to hold the new image before this message, because the panel reads the slot
    // while handling it.
    Notify(INLMSG_ITEM_ALTERATION_DRILL_OK);
    // The success effect: centred, 150 down, depth 70.
    ASSERT_EQ(m_Effects.m_Interface.size(), 1u);
    EXPECT_EQ(m_Effects.m_Interface[0].strName, "zhuangkonchengong");
    EXPECT_EQ(m_Effects.m_Interface[0].Position.x, float(GetHUDSystem()->GetScreenSize().width / 2));
    EXPECT_EQ(m_Effects.m_Interface[0].Position.y, 150.0f);
    EXPECT_EQ(m_Effects.m_Interface[0].Position.z, 70.0f);
    EXPECT_EQ(m_pDrill->GetHoleLabel(1)->GetCaption(), Text("IDS_DLG_ITEMALTERATION_LABEL_OPENING"));
    // With two holes open the rate has moved from hole 1 to hole 2.
    EXPECT_EQ(m_pDrill->GetHoleLabel(2)->GetCaption(), u"35%");
    EXPECT_TRUE(m_pDrill->GetDrillButton()->IsEnable());

    // A failed drilling reads the item again, without the effect.
    m_pDrill->GetDrillButton()->Click();
    // The bag gets a third hole although the drilling failed, so that reading the item again can
    // be seen: the rate moves to row 3.
    Sword(3);
    Notify(INLMSG_ITEM_ALTERATION_DRILL_FAILED);
    // Still the one effect from the success before.
    EXPECT_EQ(m_Effects.m_Interface.size(), 1u);
    EXPECT_EQ(m_pDrill->GetHoleLabel(3)->GetCaption(), u"35%");
    EXPECT_TRUE(m_pDrill->GetDrillButton()->IsEnable());

    // An item gone from its slot leaves the panel as it is.
    m_Bag.m_Containers[2][kSwordSlot] = ItemImage{};
    Notify(INLMSG_ITEM_CONTAINER_UPDATE);
    EXPECT_NE(m_pDrill->GetItemSlot()->GetObject(), nullptr);

    // A fee the player cannot pay is shown and stops the drilling.
    m_Tables.m_Alterations[kPunch + 2].nCost = 500;
    // The fee belongs to record 502, the one used for the sword with two open holes that is set
    // next.
    m_Tables.m_Alterations[kPunch + 2].iCoinType = 3;
    m_pDrill->SetItem(Sword(2));
    EXPECT_FALSE(m_pDrill->GetPayLabel()->GetCaption().empty());
    EXPECT_FALSE(m_pDrill->GetDrillButton()->IsEnable());

    // Emptying lets every bag slot go and disables the button.
    ASSERT_TRUE(Locked(kSwordSlot));
    // The tool fits and is there, so its slot is held even though the fee cannot be paid.
    ASSERT_TRUE(Locked(5));
    m_pDrill->Clear();
    EXPECT_EQ(LockedSlots(), std::vector<int32_t>{});
    EXPECT_EQ(m_pDrill->GetItemSlot()->GetObject(), nullptr);
    EXPECT_FALSE(m_pDrill->GetDrillButton()->IsEnable());
}

TEST_F(DrillInlayTest, GemChecksAndTheSlotAGemGoesTo)
{
    // Hole 0 holds a ruby, holes 1 and 2 are open and empty, and the fourth hole is closed.
    m_pInlay->SetItem(Sword(3, {kRuby}));
    const struct {
        const char* what;
        uint32_t gem;
        // The position is looked up as a bit in the stone's mask. 32 and -1 lie outside a 32-bit
        // mask, and shifting by them is undefined in C++, so they have to be refused before the
        // shift.
        int32_t itemPosition;
        bool accepted;
        const char* key;
        // A refusal speaks through either a prompt text or a numbered message. A null key together
        // with 0 means that neither appears.
        uint32_t message;
    } cases[] = {
        {"a ruby", kRuby, 3, true, nullptr, 0},
        {"not a gem", kDrill, 3, false, "IDS_DLG_ITEMALTERATION_INLAY_NOTJEWEL", 0},
        {"another position", kRing, 3, false, nullptr, 13374},
        {"level range 30..49 on level 50", kLowRuby, 3, false, "IDS_DLG_ITEMALTERATION_INLAY_LEVELLIMIT", 0},
        {"position 32", kRuby, 32, false, nullptr, 13374},
        {"position -1", kRuby, -1, false, nullptr, 13374},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Tables.m_Items[kSword].iEquipSlot = c.itemPosition;
        // Prompts and numbered messages are both compared exactly, so each case has to start with
        // none left over.
        ClearPrompts();
        const ItemImage gem = BagItem(c.gem, 10);
        EXPECT_EQ(m_pInlay->CheckGem(&gem), c.accepted);
        EXPECT_EQ(PromptLines(), c.key ? std::vector<std::u16string>{Text(c.key)} : std::vector<std::u16string>{});
        EXPECT_EQ(m_Tables.m_Messages, c.message ? std::vector<uint32_t>{c.message} : std::vector<uint32_t>{});
    }
    // The last case left the position at -1, with which no gem would be accepted below.
    m_Tables.m_Items[kSword].iEquipSlot = 3;

    // Empty open holes first, then the one whose stone is replaced; none
    // for a gem of another position.
    const ItemTemplate* ruby = &m_Tables.m_Items[kRuby];
    // With a ruby set in hole 0 the gems go to slot 1, then to slot 2, and once both are taken, to
    // slot 0, where the old stone would be replaced.
    EXPECT_EQ(m_pInlay->FindGemSlot(ruby), m_pInlay->GetGemSlot(1));
    EXPECT_FALSE(m_pInlay->PutGem(nullptr, m_pInlay->GetGemSlot(1)));
    // Two rubies from different bag slots, since each waiting gem holds a slot of its own.
    Put(BagItem(kRuby, 10));
    Put(BagItem(kRuby, 11));
    ASSERT_TRUE(m_pInlay->PutGem(At(10), m_pInlay->GetGemSlot(1)));
    EXPECT_EQ(m_pInlay->FindGemSlot(ruby), m_pInlay->GetGemSlot(2));
    ASSERT_TRUE(m_pInlay->PutGem(At(11), m_pInlay->GetGemSlot(2)));
    EXPECT_EQ(m_pInlay->FindGemSlot(ruby), m_pInlay->GetGemSlot(0));
    EXPECT_EQ(m_pInlay->FindGemSlot(&m_Tables.m_Items[kRing]), nullptr);
    EXPECT_TRUE(m_pInlay->GetInlayButton(1)->IsEnable());
    // The gem index is the bag slot the waiting gem came from, not the row it waits in.
    EXPECT_EQ(m_pInlay->GetGemIndex(1), 10);

    // Taking a gem back shows the hole as it was.
    const std::vector<int32_t> before = LockedSlots();
    ASSERT_TRUE(Locked(10));
    ASSERT_TRUE(Locked(11));
    m_pInlay->GetGemSlot(1)->RaisePlainEvent(kSlotEventRightClick);
    EXPECT_EQ(m_pInlay->GetGemSlot(1)->GetObject(), nullptr);
    EXPECT_FALSE(m_pInlay->GetInlayButton(1)->IsEnable());
    // Only that gem's bag slot is let go.
    std::vector<int32_t> after = before;
    // Comparing the whole list shows that the sword and the second ruby are still held.
    std::erase(after, 10);
    EXPECT_EQ(LockedSlots(), after);
}

TEST_F(DrillInlayTest, InlayingAsksAndAsksAgainForABoundGem)
{
    m_pDialog->SelectPanel(ITEMALTERATION_PANEL_INLAY, false);
    const struct {
        const char* what;
        uint32_t gemFlags;
        // The second box appears when the gem is bound and the item is not yet. If the item is
        // already bound, one box is enough.
        uint32_t itemFlags;
        bool replace;
        std::vector<int32_t> answers; // 2 Yes, 4 No
        size_t boxes;
        bool sent;
    } cases[] = {
        {"unbound gem", 0, 0, false, {2}, 1, true},
        {"bound gem, unbound item", 0x2, 0, false, {2, 2}, 2, true},
        {"bound gem, unbound item, second No", 0x2, 0, false, {2, 4}, 2, false},
        {"bound gem, bound item", 0x2, 0x2, false, {2}, 1, true},
        {"first No", 0, 0, false, {4}, 1, false},
        {"replacing a stone", 0, 0, true, {2}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Hole 0 holds a stone to be replaced, and hole 1 is open and empty.
        const int32_t row = c.replace ? 0 : 1;
        m_pInlay->SetItem(Sword(3, {kRuby}, c.itemFlags));
        // The image in the bag is written before PutGem takes it from there, so the panel sees
        // this case's flags.
        Put(BagItem(kRuby, 10, c.gemFlags));
        ASSERT_TRUE(m_pInlay->PutGem(At(10), m_pInlay->GetGemSlot(row)));
        m_Boxes.clear();
        ClearSent();
        // The answers are laid ready before the click, because the boxes open and are answered
        // while Click is still running.
        for (int32_t answer : c.answers)
            AnswerBox(answer);
        m_pInlay->GetInlayButton(row)->Click();
        ASSERT_EQ(m_Boxes.size(), c.boxes);
        std::u16string first;
        // The first box names the gem and the second the item. In the second case the first
        // therefore says Ruby and the second Sword.
        FormatW(first,
                Text(c.replace ? "IDS_DLG_ITEMALTERATION_INLAY_REPLACE_PROMPT" : "IDS_DLG_ITEMALTERATION_INLAY_PROMPT")
                    .c_str(),
                std::u16string(u"Ruby"));
        EXPECT_EQ(m_Boxes[0], first);
        if (c.boxes == 2) {
            std::u16string second;
            FormatW(second, Text("IDS_DLG_ITEMALTERATION_INLAY_BIND_PROMPT").c_str(), std::u16string(u"Sword"));
            EXPECT_EQ(m_Boxes[1], second);
        }
        if (c.sent) {
            ASSERT_EQ(Requests().size(), 1u);
            // The request names the sword's bag slot, the gem's bag slot and the hole: 3, 10 and 1
            // for an empty hole, or 0 as the last word when a stone is replaced.
            EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, 430, kSwordSlot, 10, uint32_t(row)}));
            EXPECT_FALSE(m_pInlay->GetInlayButton(row)->IsEnable());
        } else {
            // A No in either box ends the matter, even after a Yes in the first.
            EXPECT_TRUE(Requests().empty());
        }
    }
}

TEST_F(DrillInlayTest, AGemThatLeftItsSlotDuringTheBoxIsNotSent)
{
    m_pDialog->SelectPanel(ITEMALTERATION_PANEL_INLAY, false);
    m_pInlay->SetItem(Sword(3));
    // The last argument tells this ruby apart from the next one. Template, bag slot and flags are
    // the same, so comparing those would not show that the gem was exchanged.
    Put(BagItem(kRuby, 10, 0, 1, "gem-a"));
    ASSERT_TRUE(m_pInlay->PutGem(At(10), m_pInlay->GetGemSlot(1)));
    ClearSent();
    // While the box is up another gem takes the slot.
    AnswerBox(2, u"", [this] { Put(BagItem(kRuby, 10, 0, 1, "gem-b")); });
    m_pInlay->GetInlayButton(1)->Click();
    // The question was asked and answered with Yes, so it is the exchanged gem that stops the
    // request.
    EXPECT_EQ(m_Boxes.size(), 1u);
    EXPECT_TRUE(Requests().empty());
}

TEST_F(DrillInlayTest, InlayResultsKeepOrReturnTheWaitingGem)
{
    m_pDialog->SelectPanel(ITEMALTERATION_PANEL_INLAY, false);
    m_pInlay->SetItem(Sword(3));
    Put(BagItem(kRuby, 10));
    ASSERT_TRUE(m_pInlay->PutGem(At(10), m_pInlay->GetGemSlot(1)));
    ClearSent();
    AnswerBox(2);
    m_pInlay->GetInlayButton(1)->Click();
    ASSERT_EQ(RequestIds(), (std::vector<uint32_t>{430}));
    // A failure leaves the gem waiting and the row disabled.
    Notify(INLMSG_ITEM_ALTERATION_INLAY_FAILED);
    EXPECT_EQ(m_pInlay->GetGemIndex(1), 10);
    EXPECT_NE(m_pInlay->GetGemSlot(1)->GetObject(), nullptr);
    // The button was switched off when the request went out, and the failure does not switch it on
    // again although the gem still waits.
    EXPECT_FALSE(m_pInlay->GetInlayButton(1)->IsEnable());
    // Success reads the item again: the stone sits in its hole, the gem's
    // bag slot is free.
    ASSERT_TRUE(Locked(10));
    // The 0 leaves hole 0 empty and puts the ruby in hole 1, the row it was waiting in. The bag
    // has to show this before the result message arrives.
    Sword(3, {0, kRuby});
    Notify(INLMSG_ITEM_ALTERATION_INLAY_OK);
    // The value -1 means that no gem is waiting in this row any more.
    EXPECT_EQ(m_pInlay->GetGemIndex(1), -1);
    EXPECT_EQ(m_pInlay->GetRowLabel(1)->GetCaption(), Text("IDS_DLG_ITEMALTERATION_INLAY_NEW"));
    // The item read again stays held; the gem's bag slot is let go.
    EXPECT_EQ(LockedSlots(), (std::vector<int32_t>{kSwordSlot}));
}

} // namespace
