// The stone removal tab: the equipment and tool checks, the stone slots of
// an equipment, the stone selection with its fee and the can-pay rule, the
// removal request and the full bag, and the success redraw.
#include "DlgItemAlterationTestSupport.h"

#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDSlot.h"
#include "GuiTextFormats.h"
#include "HUDStringTable.h"
#include "ItemHelpers.h"
#include "KyvFormat.h"
#include "PanelItemAlterationTakeOff.h"

namespace {

using alterationtest::AlterationTest;
using alterationtest::BagItem;

// Bag items are made from these ids, while the next two constants are bag slots. The armour is of
// type 1 and passes as equipment; the ring of type 2 does not.
constexpr uint32_t kArmour = 1000;
constexpr uint32_t kRing = 1001;
constexpr uint32_t kStone3 = 3000;
constexpr uint32_t kStone4 = 3001;
constexpr uint32_t kTool3 = 5000;
constexpr uint32_t kGem = 5001;
constexpr uint8_t kArmourSlot = 2;
constexpr uint8_t kToolSlot = 4;

// Shows the removal tab with an armour, a removal tool and a gem in the bag. A test usually goes
// through SetEquipment, SelectStone and SetTool in that order, because the fee and the tool check
// depend on the selected stone, and the stone on the equipment.
class TakeOffTest : public AlterationTest {
protected:
    void SetUp() override
    {
        AlterationTest::SetUp();
        m_Tables.AddItem(kArmour, "Armour", 1);
        m_Tables.AddItem(kRing, "Ring", 2);
        ItemTemplate& three = m_Tables.AddItem(kStone3, "Stone 3", 9);
        // A stone's quality decides which tool fits it, and its iReuseA is the removal fee: 200
        // here, 300 for the other.
        three.iQuality = 3;
        three.iReuseA = 200;
        ItemTemplate& four = m_Tables.AddItem(kStone4, "Stone 4", 9);
        four.iQuality = 4;
        four.iReuseA = 300;
        // For a tool iReuseA is the highest stone quality it serves, so this one fits kStone3 but
        // not kStone4.
        m_Tables.AddItem(kTool3, "Tool", 55).iReuseA = 3;
        m_Tables.AddItem(kGem, "Gem", 9);
        // Enough for either fee, so money stands in the way just where a test lowers it.
        m_Money.m_Block.nSilver = 1000;
        m_pDialog = LoadAlteration();
        ASSERT_NE(m_pDialog, nullptr);
        m_pTakeOff = m_pDialog->GetPanelTakeOff();
        m_pDialog->SelectPanel(ITEMALTERATION_PANEL_TAKEOFF, false);
        m_pDialog->Show(true);
        // Three opened holes, stones in 0 and 2.
        ItemImage armour = BagItem(kArmour, kArmourSlot);
        // Covers the three kinds of stone slot: 0 and 2 are filled, 1 is open but empty, and 3
        // lies past the opened holes.
        armour.nHoles = 3;
        armour.dwStones[0] = kStone3;
        armour.dwStones[2] = kStone4;
        Put(armour);
        Put(BagItem(kTool3, kToolSlot));
        Put(BagItem(kGem, 5));
        ClearSent();
    }
    std::u16string Fee(const std::u16string& money) const
    {
        // Takes the amount as finished text, because the label wraps the money string in a format
        // of its own.
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_ITEMALTERATION_STONEGETDOWN_LBLPAY").c_str(), money);
        return text;
    }

    DlgItemAlteration* m_pDialog = nullptr;
    PanelItemAlterationTakeOff* m_pTakeOff = nullptr;
};

TEST_F(TakeOffTest, TheEquipmentShowsItsStones)
{
    // The life time sits on the item itself here; its template is the same as that of the accepted
    // armour.
    ItemImage timed = BagItem(kArmour, 7);
    timed.nLifetime = 30;
    const struct {
        const char* what;
        ItemImage item;
        bool accepted;
    } checks[] = {{"equipment", *At(kArmourSlot), true},
                  {"not equipment", BagItem(kRing, 6), false},
                  {"time-limited", timed, false}};
    for (const auto& c : checks) {
        SCOPED_TRACE(c.what);
        m_Tables.m_Messages.clear();
        EXPECT_EQ(m_pTakeOff->CheckEquipment(&c.item), c.accepted);
        EXPECT_EQ(m_Tables.m_Messages, c.accepted ? std::vector<uint32_t>{} : std::vector<uint32_t>{17600});
    }

    m_pTakeOff->SetEquipment(At(kArmourSlot));
    EXPECT_EQ(LockedSlots(), (std::vector<int32_t>{kArmourSlot}));
    // A slot is enabled by its hole, not by its stone: slot 1 stays enabled while empty, slot 3 is
    // off because the armour has three holes.
    const struct {
        bool stone;
        bool enabled;
    } slots[] = {{true, true}, {false, true}, {true, true}, {false, false}};
    for (int32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_pTakeOff->GetStoneSlot(i)->GetObject() != nullptr, slots[i].stone);
        EXPECT_EQ(m_pTakeOff->GetStoneSlot(i)->IsEnable(), slots[i].enabled);
    }
    EXPECT_EQ(m_pTakeOff->GetSelectedStone(), -1);
    // With no stone selected the label still shows a fee, a zero with the silver unit.
    std::u16string none;
    FormatW(none, GetHUDString("IDS_DLG_CURRENCY_UNIT_FROMAT_WEN").c_str(), 0);
    EXPECT_EQ(m_pTakeOff->GetPayLabel()->GetCaption(), Fee(none + GetHUDString("IDS_CURRENCY_SILVER")));
    EXPECT_FALSE(m_pTakeOff->GetRemoveButton()->IsEnable());

    // Right-click empties it all and lets the bag slot go.
    m_pTakeOff->GetEquipmentSlot()->RaisePlainEvent(kSlotEventRightClick);
    EXPECT_EQ(m_pTakeOff->GetEquipmentSlot()->GetObject(), nullptr);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FALSE(m_pTakeOff->GetStoneSlot(i)->IsEnable());
    EXPECT_FALSE(Locked(kArmourSlot));
}

TEST_F(TakeOffTest, ToolChecksFollowTheSelectedStone)
{
    m_pTakeOff->SetEquipment(At(kArmourSlot));
    // The tool must serve at least the stone's quality. The tool of 3 passes for the stone of 3
    // and fails for the one of 4; an item of another type gets the same 17601. Without a stone
    // there is nothing to compare with, hence the separate 17606.
    const struct {
        const char* what;
        int32_t select; // -1: none
        uint8_t tool;
        bool accepted;
        uint32_t message;
    } cases[] = {
        {"no stone selected", -1, kToolSlot, false, 17606},
        {"quality 3 stone", 0, kToolSlot, true, 0},
        {"quality 4 stone", 2, kToolSlot, false, 17601},
        {"not a removal tool", 0, 5, false, 17601},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Placing the equipment again clears the selection, so no row starts with the stone of the
        // one before.
        m_pTakeOff->SetEquipment(At(kArmourSlot));
        if (c.select >= 0)
            m_pTakeOff->SelectStone(c.select);
        // Cleared after the selection, so that what is counted comes from CheckTool alone.
        m_Tables.m_Messages.clear();
        EXPECT_EQ(m_pTakeOff->CheckTool(At(c.tool)), c.accepted);
        EXPECT_EQ(m_Tables.m_Messages, c.message ? std::vector<uint32_t>{c.message} : std::vector<uint32_t>{});
    }
    // Selecting an empty hole does nothing.
    m_pTakeOff->SetEquipment(At(kArmourSlot));
    m_pTakeOff->SelectStone(1);
    EXPECT_EQ(m_pTakeOff->GetSelectedStone(), -1);
}

TEST_F(TakeOffTest, TheFeeDecidesTheButton)
{
    // The fee is 200 in each row, and silver equal to it is enough. CanPay looks at the money
    // alone, while the button needs a tool too, which is why the second row can pay but stays
    // disabled.
    const struct {
        const char* what;
        uint64_t silver;
        int32_t select;
        bool withTool;
        int32_t style;
        bool canPay;
        bool enabled;
    } cases[] = {
        {"enough, tool in", 1000, 0, true, 10009, true, true},
        {"enough, no tool", 1000, 0, false, 10009, true, false},
        {"too little", 100, 0, true, 10010, false, false},
        {"exactly the fee", 200, 0, true, 10009, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Money.m_Block.nSilver = c.silver;
        // This also takes out the tool of the row before; otherwise the row without a tool would
        // find the button on.
        m_pTakeOff->SetEquipment(At(kArmourSlot));
        m_pTakeOff->SelectStone(c.select);
        if (c.withTool)
            m_pTakeOff->SetTool(At(kToolSlot));
        // The stone's fee once more, as after a money change.
        Notify(INLMSG_CURRENCY_NOTIFY);
        // Selecting the same stone again must not drop the tool, or the first and last rows would
        // end with the button off.
        m_pTakeOff->SelectStone(c.select);
        EXPECT_EQ(m_pTakeOff->GetPayLabel()->GetCaption(), Fee(FormatMoney(200, false, 3)));
        EXPECT_EQ(m_pTakeOff->GetPayStyle(), c.style);
        EXPECT_EQ(m_pTakeOff->CanPay(), c.canPay);
        EXPECT_EQ(m_pTakeOff->GetRemoveButton()->IsEnable(), c.enabled);
    }
    // Another stone after the tool keeps the tool, even one not good enough;
    // only the fee changes.
    m_Money.m_Block.nSilver = 1000;
    m_pTakeOff->SetEquipment(At(kArmourSlot));
    m_pTakeOff->SelectStone(0);
    m_pTakeOff->SetTool(At(kToolSlot));
    m_pTakeOff->SelectStone(2);
    EXPECT_NE(m_pTakeOff->GetToolSlot()->GetObject(), nullptr);
    EXPECT_EQ(m_pTakeOff->GetPayLabel()->GetCaption(), Fee(FormatMoney(300, false, 3)));
    EXPECT_TRUE(m_pTakeOff->GetRemoveButton()->IsEnable());
}

TEST_F(TakeOffTest, RemovingNeedsAFreeBagSlot)
{
    m_pTakeOff->SetEquipment(At(kArmourSlot));
    m_pTakeOff->SelectStone(2);
    // SetTool just places; whether a tool fits is for CheckTool to say. Here a tool of 3 goes in
    // beside a stone of quality 4 and the button comes on.
    m_pTakeOff->SetTool(At(kToolSlot));
    ASSERT_TRUE(m_pTakeOff->GetRemoveButton()->IsEnable());
    m_pTakeOff->GetRemoveButton()->Click();
    ASSERT_EQ(Requests().size(), 1u);
    // The last three words are the bag slot of the equipment, the bag slot of the tool and the
    // index of the stone's hole.
    EXPECT_EQ(Requests()[0].words, (std::vector<uint32_t>{6, 437, kArmourSlot, kToolSlot, 2}));
    EXPECT_EQ(Requests()[0].restBits, 0u);

    // A full bag: the message, nothing sent.
    ClearSent();
    // Fills the free slots and leaves the armour and the tool where they are, since the tab still
    // refers to them.
    for (uint8_t slot = 0; slot < 20; ++slot)
        if (!At(slot))
            Put(BagItem(kGem, slot));
    m_Tables.m_Messages.clear();
    // Nothing was placed again since the first click: sending a request keeps the equipment, stone
    // and tool in the tab.
    m_pTakeOff->GetRemoveButton()->Click();
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_Tables.m_Messages, (std::vector<uint32_t>{17605}));

    // Success: the equipment is read again and redrawn without the stone.
    m_Bag.m_Containers[2][kArmourSlot].dwStones[2] = 0;
    Notify(INLMSG_ITEM_ALTERATION_TAKEOFF_OK);
    EXPECT_EQ(m_pTakeOff->GetStoneSlot(2)->GetObject(), nullptr);
    // The hole stays open once its stone is gone, so the slot is empty but enabled.
    EXPECT_TRUE(m_pTakeOff->GetStoneSlot(2)->IsEnable());
    EXPECT_EQ(m_pTakeOff->GetSelectedStone(), -1);
    EXPECT_EQ(m_pTakeOff->GetToolSlot()->GetObject(), nullptr);
    EXPECT_FALSE(m_pTakeOff->GetRemoveButton()->IsEnable());
    EXPECT_NE(m_pTakeOff->GetEquipmentSlot()->GetSprite(), nullptr);

    // Hiding the tab lets both bag slots go.
    m_pTakeOff->SetTool(At(kToolSlot));
    EXPECT_EQ(LockedSlots(), (std::vector<int32_t>{kArmourSlot, kToolSlot}));
    m_pDialog->SelectPanel(0, false);
    EXPECT_EQ(LockedSlots(), std::vector<int32_t>{});
}

} // namespace

// The bag's right click and drags hand items to the shown tab through the
// item helpers: the tab's own checks decide, the test halves place nothing.
TEST_F(TakeOffTest, BagItemsReachTheShownTabThroughTheHandOver)
{
    // A copy, so the item handed over is not the bag's own object. The ring is never put into the
    // bag at all.
    const ItemImage armour = *At(kArmourSlot);
    const ItemImage ring = BagItem(kRing, 6);
    EXPECT_TRUE(CanPutItemToAlteration(&armour));
    EXPECT_TRUE(LockedSlots().empty());
    m_Tables.m_Messages.clear();
    EXPECT_FALSE(CanPutItemToAlteration(&ring));
    EXPECT_EQ(m_Tables.m_Messages, std::vector<uint32_t>{17600});

    // The placing half checks for itself: a refused item changes nothing even when the caller
    // skipped the test half.
    PutItemToAlteration(&ring);
    EXPECT_TRUE(LockedSlots().empty());
    PutItemToAlteration(&armour);
    EXPECT_NE(m_pTakeOff->GetEquipmentSlot()->GetObject(), nullptr);
    EXPECT_EQ(LockedSlots(), (std::vector<int32_t>{kArmourSlot}));

    // A drop names its slot: the equipment slot takes equipment again, an
    // unknown slot nothing.
    EXPECT_FALSE(CanDropItemOnAlterationSlot(ITEMALTERATION_DROP_TAKEOFF_EQUIPMENT, &ring, nullptr));
    // Dropping the armour that is already in must leave its one lock in place.
    DropItemOnAlterationSlot(ITEMALTERATION_DROP_TAKEOFF_EQUIPMENT, &armour, nullptr);
    EXPECT_EQ(LockedSlots(), (std::vector<int32_t>{kArmourSlot}));
    EXPECT_FALSE(CanDropItemOnAlterationSlot(40, &armour, nullptr));

    // On the upgrade tab an item of no upgrade kind is refused in the prompt.
    m_pDialog->SelectPanel(ITEMALTERATION_PANEL_UPGRADE, false);
    ClearPrompts();
    EXPECT_FALSE(CanPutItemToAlteration(&ring));
    EXPECT_EQ(PromptLines(), std::vector<std::u16string>{GetHUDString("IDS_DLG_ITEMALTERATION_UP_CANNOT_UPGRADE")});

    // Without the window nothing happens.
    DlgItemAlteration* window = g_pDlgItemAlteration;
    g_pDlgItemAlteration = nullptr;
    EXPECT_FALSE(CanPutItemToAlteration(&armour));
    g_pDlgItemAlteration = window;
}
