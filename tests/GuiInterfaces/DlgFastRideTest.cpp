// The quick mount slot: the server's quick-ride item, found again when its
// stack is used up or moved, used by a click and by the quick-ride key; and
// the one reader of the bag's equipment swap notice.
#include "SkillWindowTestSupport.h"

#include "DlgFastRide.h"
#include "DlgPackage.h"
#include "HUDSlot.h"
#include "PackEquipSwapNotice.h"
#include "SkillWindowService.h"
#include "SlotObject.h"

namespace {

using skilltest::SkillWindowTest;

constexpr uint32_t kMount = 801;

class DlgFastRideTest : public SkillWindowTest {
protected:
    void SetUp() override
    {
        SkillWindowTest::SetUp();
        m_Data.AddItem(kMount, 10);
        m_pRide = LoadWorld<DlgFastRide>("DlgRide.xml");
        ASSERT_NE(m_pRide, nullptr);
        ASSERT_EQ(g_pDlgFastRide, m_pRide);
        m_pPackage = LoadBag();
        ASSERT_NE(m_pPackage, nullptr);
        ClearSent();
    }
    // The bag slot the window shows; -1 for none.
    int32_t ShownSlot() const
    {
        const auto* object = dynamic_cast<const CItemSlotObject*>(m_pRide->GetSlot()->GetObject());
        return object ? object->GetSlot() : -1;
    }
    void NameMount(uint32_t templateId)
    {
        Notify(INLMSG_NOTIFY_FAST_RIDE, [templateId](IMessageWriter& w) { w.WriteBits(templateId, 32); });
    }
    void BagSlotChanged(uint32_t slot)
    {
        Notify(INLMSG_ITEM_INSTANCE_UPDATE, [slot](IMessageWriter& w) {
            w.WriteBits(2, 32);
            w.WriteBits(slot, 32);
        });
    }
    // The swap notice as the item spec writes it.
    static void WriteSwap(IMessageWriter& w, uint32_t bagSlot, uint32_t container, uint32_t targetSlot, bool held)
    {
        w.WriteBits(1, 32);
        w.WriteString("0123456789abcdef0123456789abcdef0123");
        w.WriteBits(bagSlot, 32);
        w.WriteBits(container, 32);
        w.WriteBits(targetSlot, 32);
        w.WriteBits(held ? 1 : 0, 1);
        if (held)
            w.WriteBits(47, 32);
    }

    DlgFastRide* m_pRide = nullptr;
    DlgPackage* m_pPackage = nullptr;
};

TEST_F(DlgFastRideTest, ClicksDoNothingBeforeTheServerNamesTheMount)
{
    m_Bag.Put(3, kMount, 1);
    RefreshBag();
    EXPECT_FALSE(m_pRide->HasMount());
    m_pRide->UseMount();
    EXPECT_FALSE(GetSkillWindowService()->ToggleRide());
    EXPECT_TRUE(UsedItems().empty());
    EXPECT_EQ(m_pRide->GetSlot()->GetTag(), DlgFastRide::kSlotKind);
}

TEST_F(DlgFastRideTest, AUsedUpStackMakesWayForTheNextOne)
{
    m_Bag.Put(3, kMount, 1);
    m_Bag.Put(9, kMount, 2);
    RefreshBag();
    NameMount(kMount);
    EXPECT_EQ(ShownSlot(), 3);
    EXPECT_TRUE(GetSkillWindowService()->ToggleRide());
    // The bag uses the item of slot 3 as a click on its slot would.
    const auto used = UsedItems();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0], std::make_pair(2u, 3u));

    // Another bag slot changing leaves it; its own slot emptied finds slot 9.
    BagSlotChanged(5);
    EXPECT_EQ(ShownSlot(), 3);
    m_Bag.m_Slots.erase(3);
    BagSlotChanged(3);
    EXPECT_EQ(ShownSlot(), 9);
    // The last one gone: the slot stays empty.
    m_Bag.m_Slots.erase(9);
    BagSlotChanged(9);
    EXPECT_EQ(ShownSlot(), -1);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_EQ(m_pRide->GetMountTemplateId(), -1);
}

TEST_F(DlgFastRideTest, MovingTheMountInsideTheBagKeepsItShown)
{
    m_Bag.Put(4, kMount, 1);
    NameMount(kMount);
    ASSERT_EQ(ShownSlot(), 4);
    // The item moved from bag slot 4 to bag slot 12.
    m_Bag.m_Slots[12] = m_Bag.m_Slots[4];
    m_Bag.m_Slots[12].bySlot = 12;
    m_Bag.m_Slots.erase(4);
    Notify(INLMSG_PACK_EQUIP_POS_CHANGE_SWAP, [](IMessageWriter& w) { WriteSwap(w, 4, 2, 12, false); });
    EXPECT_EQ(ShownSlot(), 12);
    // A swap into another container is not the bag's move.
    m_Bag.m_Slots[20] = m_Bag.m_Slots[12];
    m_Bag.m_Slots[20].bySlot = 20;
    m_Bag.m_Slots.erase(12);
    Notify(INLMSG_PACK_EQUIP_POS_CHANGE_SWAP, [](IMessageWriter& w) { WriteSwap(w, 12, 1, 20, true); });
    EXPECT_EQ(ShownSlot(), 12);
}

TEST_F(DlgFastRideTest, SwapNoticeReadsTheItemSpecsFields)
{
    auto read = [this](std::function<void(IMessageWriter&)> fields, PackEquipSwapNotice& notice) {
        IMessageWriter* writer = nullptr;
        m_pBed->Engine().GetCommon()->CreateMessage(&writer);
        writer->AddRef();
        fields(*writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        const bool ok = notice.Read(reader);
        reader->Release();
        writer->Release();
        return ok;
    };
    PackEquipSwapNotice full;
    ASSERT_TRUE(read([](IMessageWriter& w) { WriteSwap(w, 4, 2, 12, true); }, full));
    EXPECT_EQ(full.nItemType, 1u);
    EXPECT_STREQ(full.szKey, "0123456789abcdef0123456789abcdef0123");
    EXPECT_EQ(full.nBagSlot, 4u);
    EXPECT_EQ(full.nTargetContainer, 2u);
    EXPECT_EQ(full.nTargetSlot, 12u);
    EXPECT_TRUE(full.bTargetHeldItem);
    EXPECT_EQ(full.nTargetItemType, 47u);

    // A key longer than the field is cut, and the fields after it still
    // line up.
    PackEquipSwapNotice longKey;
    ASSERT_TRUE(read(
        [](IMessageWriter& w) {
            w.WriteBits(1, 32);
            w.WriteString("0123456789012345678901234567890123456789XYZ");
            w.WriteBits(6, 32);
            w.WriteBits(2, 32);
            w.WriteBits(8, 32);
            w.WriteBits(0, 1);
        },
        longKey));
    EXPECT_EQ(std::strlen(longKey.szKey), PackEquipSwapNotice::kKeyBytes - 1);
    EXPECT_EQ(longKey.nBagSlot, 6u);
    EXPECT_EQ(longKey.nTargetSlot, 8u);

    // Short notices fail.
    PackEquipSwapNotice shortOne;
    EXPECT_FALSE(read(
        [](IMessageWriter& w) {
            w.WriteBits(1, 32);
            w.WriteString("key");
            w.WriteBits(6, 32);
        },
        shortOne));
    // The target item is announced but its type never comes.
    PackEquipSwapNotice noType;
    EXPECT_FALSE(read(
        [](IMessageWriter& w) {
            w.WriteBits(1, 32);
            w.WriteString("key");
            w.WriteBits(4, 32);
            w.WriteBits(2, 32);
            w.WriteBits(12, 32);
            w.WriteBits(1, 1);
        },
        noType));
    EXPECT_FALSE(PackEquipSwapNotice().Read(nullptr));
}

} // namespace
