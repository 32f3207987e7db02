// The item spec: containers and the messages that change them, the slot
// locks, cool-downs, lifetimes and reward sprites, and the item requests.
#include "ItemSpecTestSupport.h"

#include "InventoryMessages.h"
#include "iltserver.h"
#include "ItemBlockMessages.h"
#include "ItemUseMessages.h"
#include "ShopMessages.h"
#include "WorldRecords.h"

namespace {

using wire::Builder;

constexpr uint32_t kSword = 5001;  // equipment
constexpr uint32_t kPotion = 5002; // anything else
constexpr uint32_t kCharm = 5003;  // talisman

// Feeds inventories, item details and action messages into the item spec and checks three things:
// the entries it holds, the notices it raises and the requests it sends. The tests share the three
// item types set up below and add further types where they need them. Notices and payloads pile up
// until they are taken or cleared, so a test clears them after its preparation and before the step
// it checks.
class ItemDAOTest : public ItemSpecTest {
public:
    void SetUp() override
    {
        ItemSpecTest::SetUp();
        // The 3 is the sword's equip slot, by which the wear test expects its list to be sorted.
        m_Tables.ItemOfType(kSword, CItemDAO::kItemTypeEquip, 3);
        m_Tables.ItemOfType(kPotion, 7);
        m_Tables.ItemOfType(kCharm, CItemDAO::kItemTypeTalisman);
    }
    // The buy-back list filled with templates 1..n (slot i holds i + 1).
    void FullBuyBack(uint16_t n)
    {
        // Slot i gets template 100 + i and a key made of "B" and i, so n = 4 gives the templates
        // 100 to 103 with the keys B0 to B3. The size equals the number of items, which leaves no
        // empty slot, and the notices of the filling are cleared.
        std::vector<ITEM_INSTANCE> items;
        for (uint16_t i = 0; i < n; ++i)
            items.push_back(MakeItem(100 + i, 24, uint8_t(i), 1, "B" + std::to_string(i)));
        Inventory(24, n, items);
        ClearNotices();
    }
    std::vector<uint32_t> Templates(uint32_t container)
    {
        // An empty slot yields 0, so comparing the result checks the size of the container and the
        // position of its items at once.
        std::vector<uint32_t> ids;
        for (const ITEM_INSTANCE& item : Items().GetContainer(container))
            ids.push_back(item.nTemplateId);
        return ids;
    }
    void SetCount(uint32_t container, uint32_t slot, uint32_t count)
    {
        // Action 8 sets the stack count of one slot; a count of 0 removes the item.
        Receive(ItemActionNotify::kId, 0, uint16_t(8), uint16_t(container), uint16_t(slot), count);
    }
};

// ---- containers -------------------------------------------------------------------------

TEST_F(ItemDAOTest, AnInventoryFillsItsContainerAndNotifiesOnce)
{
    Inventory(2, 5, {MakeItem(kPotion, 2, 1, 3, "P1"), MakeItem(kSword, 2, 4, 1, "S1"), MakeItem(kPotion, 2, 9)});
    EXPECT_EQ(Templates(2), (std::vector<uint32_t>{0, kPotion, 0, 0, kSword})) << "slot 9 lies outside";
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_ITEM_CONTAINER_UPDATE});
    auto payload = notices[0].Payload();
    EXPECT_EQ(payload.U32(), 2u);
    EXPECT_TRUE(payload.AtEnd());
    ASSERT_NE(Items().GetItem(2, 1), nullptr);
    EXPECT_EQ(Items().GetItem(2, 1)->nStackCount, 3u);
    // Slot 0 exists but is empty, and GetItem answers null for it just as it does for a slot out
    // of range.
    EXPECT_EQ(Items().GetItem(2, 0), nullptr);
    // With items in slots 1 and 4 of five, the slots 0, 2 and 3 are free: the first is 0 and the
    // count is 3.
    EXPECT_EQ(Items().GetFirstEmptySlot(2), 0);
    EXPECT_EQ(Items().CountEmptySlots(2), 3);

    // Size 0 empties the container; its records all fall out of range.
    Inventory(2, 0, {MakeItem(kPotion, 2, 0)});
    EXPECT_TRUE(Items().GetContainer(2).empty());
    // A container without slots has no free slot either, which is reported as -1.
    EXPECT_EQ(Items().GetFirstEmptySlot(2), -1);

    // An unknown container is dropped without a notification.
    Inventory(7, 3, {MakeItem(kPotion, 7, 0)});
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_ITEM_CONTAINER_UPDATE}) << "the size-0 update only";
    EXPECT_TRUE(Items().GetContainer(7).empty());
}

TEST_F(ItemDAOTest, AShortInventoryKeepsTheContainer)
{
    Inventory(2, 3, {MakeItem(kPotion, 2, 0)});
    ClearNotices();
    Builder b;
    b.u16(2).u16(3).u16(2).u16(0);
    const ITEM_INSTANCE item = MakeItem(kSword, 2, 1);
    b.raw(&item, sizeof(item));
    ReceiveBytes(CharInventoryInfoMessage::kId, b.bytes()); // promises two images, holds one
    // The potion is still in place and slot 1 is empty, so the message must be read to its end
    // before the container is touched. Storing the images as they come in would leave a
    // half-applied inventory behind.
    EXPECT_EQ(Templates(2), (std::vector<uint32_t>{kPotion, 0, 0}));
    EXPECT_TRUE(Notices().empty());
}

// The images are read into memory kept from the last content: a content
// with fewer images brings back none of the last one's.
TEST_F(ItemDAOTest, ARefillWithFewerImagesBringsBackNoneOfTheLast)
{
    Inventory(2, 4, {MakeItem(kPotion, 2, 0, 2, "A"), MakeItem(kSword, 2, 1, 1, "B"), MakeItem(kPotion, 2, 2, 5, "C")});
    Inventory(2, 4, {MakeItem(kSword, 2, 3, 1, "D")});
    EXPECT_EQ(Templates(2), (std::vector<uint32_t>{0, 0, 0, kSword}));
    ASSERT_NE(Items().GetItem(2, 3), nullptr);
    // The templates alone would not show a leftover key, so the old key is looked up as well.
    EXPECT_EQ(Items().FindItemByGuid(2, "A"), nullptr);
}

TEST_F(ItemDAOTest, ValidityAndLookups)
{
    // A record that arrives without a container byte is stamped by the store.
    Inventory(2, 4, {MakeItem(kPotion, 2, 0, 2, "A"), MakeItem(kPotion, 0, 1, 4, "NC"), MakeItem(kSword, 2, 2, 1, "C")});
    // GetItem returns valid entries only, and an entry without a container byte is not valid. The
    // item sent with container 0 is therefore found only because storing it wrote the 2 into it.
    EXPECT_NE(Items().GetItem(2, 1), nullptr);

    // An empty key text matches the first entry whose key is empty.
    const ITEM_INSTANCE* empty = Items().FindItemByGuid(2, "");
    ASSERT_NE(empty, nullptr);
    // Slots 0 to 2 carry keys, so the first empty key is that of the unused slot 3. The result is
    // an entry without an item, which a caller has to expect when it passes an empty or null key.
    EXPECT_EQ(empty, &Items().GetContainer(2)[3]);
    EXPECT_EQ(Items().FindItemByGuid(2, nullptr), empty);
    EXPECT_EQ(Items().FindItemByGuid(3, "A"), nullptr);
    EXPECT_EQ(Items().FindItemByGuidInAll("C"), &Items().GetContainer(2)[2]);
    EXPECT_EQ(Items().FindItemByType(2, CItemDAO::kItemTypeEquip), &Items().GetContainer(2)[2]);
    // Both potion stacks count, 2 + 4 = 6, when the last argument is 0 or 2, while 1 matches
    // neither of them.
    EXPECT_EQ(Items().CountItemsByTemplate(2, kPotion, 0), 6u);
    EXPECT_EQ(Items().CountItemsByTemplate(2, kPotion, 1), 0u);
    EXPECT_EQ(Items().CountItemsByTemplate(2, kPotion, 2), 6u);
    EXPECT_EQ(Items().FindItemByTemplate(2, kPotion, 1), nullptr);
    EXPECT_EQ(Items().FindItemByTemplate(2, kPotion, 0), &Items().GetContainer(2)[0]);
    // An unknown container number is answered with null or an empty container, so callers need not
    // check the number first.
    EXPECT_EQ(Items().GetItem(99, 0), nullptr);
    EXPECT_TRUE(Items().GetContainer(99).empty());
}

TEST_F(ItemDAOTest, ATemplateWithoutContainerByteIsNoValidEntry)
{
    // An entry is valid only with both a template and a container byte; either one at 0 makes it
    // invalid.
    ITEM_INSTANCE item = MakeItem(kPotion, 0, 3);
    EXPECT_FALSE(CItemDAO::IsValidItem(item));
    item.byContainer = 2;
    EXPECT_TRUE(CItemDAO::IsValidItem(item));
    item.nTemplateId = 0;
    EXPECT_FALSE(CItemDAO::IsValidItem(item));
}

// One full-length key arrives in the image form and in the field form and
// names the same item.
TEST_F(ItemDAOTest, AFullLengthKeyComparesEqualInBothForms)
{
    // The key fills all 37 bytes and leaves no room for a terminator, so whoever reads it has to
    // stop at the length of the field.
    const std::string key(37, 'K');
    Inventory(2, 2, {MakeItem(kPotion, 2, 0, 1, key)});
    const ITEM_INSTANCE* stored = Items().FindItemByGuid(2, key.c_str());
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(CItemDAO::ItemKeyText(*stored), key);

    ItemEntry fields{};
    fields.nTemplateId = kPotion;
    fields.nOwnerId = kPlayerId;
    fields.bySlot = 1;
    fields.nStackCount = 5;
    std::memcpy(fields.szGuid, key.data(), 37);
    Receive(ItemDetailMessage::kId, 0, uint8_t(2), uint16_t(0), fields);
    EXPECT_EQ(CItemDAO::ItemKeyText(Items().GetContainer(2)[1]), key);
    // Both slots now hold the same key and the first one is returned. The searched text is cut to
    // 37 characters too, so the added tail does not prevent the match.
    EXPECT_EQ(Items().FindItemByGuidInAll((key + "tail").c_str()), stored) << "read within 37 bytes";
}

// What arrives in a container is followed up by its item type: talismans
// and partners ask for their details, a bee item in the bag is announced.
TEST_F(ItemDAOTest, ArrivingItemsAreFollowedUpByType)
{
    m_Tables.ItemOfType(6000, CItemDAO::kItemTypePartner);
    m_Tables.ItemOfType(6001, CItemDAO::kItemTypeBee);
    Inventory(4, 6, {MakeItem(kCharm, 4, 1), MakeItem(6000, 4, 2), MakeItem(6001, 4, 3), MakeItem(9999, 4, 4)});
    // The talisman in slot 1 asks with message 158, which names container, slot and owner. The
    // partner in slot 2 asks with 210, which names container and slot only.
    EXPECT_EQ(TakePayloads(), (Payloads{{158, Builder().u32(4).u32(1).u32(kPlayerId)}, {210, Builder().u32(4).u32(2)}}));
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_ITEM_CONTAINER_UPDATE})
        << "a bee item outside the bag, and an item without a template, raise nothing";
    // Container 2 is the bag. The bee notice comes before the container update, so it is raised
    // while the items are still being followed up.
    Inventory(2, 2, {MakeItem(6001, 2, 0)});
    EXPECT_EQ(EventsOf(TakeNotices()),
              (std::vector<uint32_t>{INLMSG_S2C_BEE_ITEM_UPDATE, INLMSG_ITEM_CONTAINER_UPDATE}));
}

TEST_F(ItemDAOTest, OwnDetailStoresAndAnnouncesANewEquipment)
{
    Inventory(2, 4, {});
    ClearNotices();
    ItemEntry fields{};
    fields.nTemplateId = kSword;
    fields.nOwnerId = kPlayerId;
    fields.bySlot = 2;
    std::memcpy(fields.szGuid, "NEW", 3);
    Receive(ItemDetailMessage::kId, 0, uint8_t(2), uint16_t(0), fields);
    // The same detail once more raises only the instance update, because an item already held is
    // not announced as new equipment again.
    Receive(ItemDetailMessage::kId, 0, uint8_t(2), uint16_t(0), fields); // known now
    const std::vector<Notice> notices = TakeNotices();
    EXPECT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_ITEM_INSTANCE_UPDATE, INLMSG_PACK_NEW_EQUIP,
                                                        INLMSG_ITEM_INSTANCE_UPDATE}));
    // The instance update carries the container, the slot and a talisman flag, which is 0 for the
    // sword.
    auto update = notices[0].Payload();
    EXPECT_EQ(update.U32(), 2u);
    EXPECT_EQ(update.U32(), 2u);
    EXPECT_EQ(update.Bits(1), 0u);
    EXPECT_TRUE(update.AtEnd());
    auto equip = notices[1].Payload();
    EXPECT_EQ(equip.U32(), 2u);
    EXPECT_EQ(ReadText(equip), "NEW");

    // A detail for a container the spec does not hold is dropped: no
    // follow-up request, no notice.
    m_Tables.ItemOfType(6000, CItemDAO::kItemTypePartner);
    // Empties the record, so that a payload found in the loop can come only from the stray
    // details.
    TakePayloads();
    for (uint8_t unknown : {uint8_t(3), uint8_t(25)}) {
        ItemEntry stray = fields;
        // A partner item is used because it would ask for its details if it were stored, so a
        // wrongly accepted container would show up as a request.
        stray.nTemplateId = 6000;
        Receive(ItemDetailMessage::kId, 0, unknown, uint16_t(0), stray);
        EXPECT_TRUE(TakePayloads().empty()) << int(unknown);
        EXPECT_TRUE(TakeNotices().empty()) << int(unknown);
    }

    // Another owner's partner item is kept apart; other types are dropped.
    m_Tables.ItemOfType(6000, CItemDAO::kItemTypePartner);
    fields.nTemplateId = 6000;
    fields.nOwnerId = 99;
    Receive(ItemDetailMessage::kId, 0, uint8_t(2), uint16_t(0), fields);
    // The second detail of the same owner replaces the first: the count read below is 7, and the
    // notice is raised both times.
    fields.nStackCount = 7;
    Receive(ItemDetailMessage::kId, 0, uint8_t(2), uint16_t(0), fields);
    fields.nTemplateId = kPotion;
    fields.nOwnerId = 98;
    Receive(ItemDetailMessage::kId, 0, uint8_t(2), uint16_t(0), fields);
    // Items of other owners are looked up by owner id. The potion of owner 98 leaves no entry,
    // since only partner items are kept for others.
    ASSERT_NE(Items().FindItemById(99), nullptr);
    EXPECT_EQ(Items().FindItemById(99)->nStackCount, 7u);
    EXPECT_EQ(Items().FindItemById(98), nullptr);
    EXPECT_EQ(EventsOf(TakeNotices()),
              (std::vector<uint32_t>{INLMSG_PARTNER_ITEM_INST_NOTIFY, INLMSG_PARTNER_ITEM_INST_NOTIFY}));
}

TEST_F(ItemDAOTest, BagToEquipmentWithALowTalismanWarnsAndSwaps)
{
    // The sword is worn in slot 2 of container 1 and the talisman lies in slot 1 of the bag, so
    // the swap below has an item at both ends.
    Inventory(1, 4, {MakeItem(kSword, 1, 2, 1, "WORN")});
    Inventory(2, 4, {MakeItem(kCharm, 2, 1, 1, "CHARM")});
    m_pObjects->PlayerData().nLevel = 30;
    TrumpInfoEntry trump{};
    trump.nOwnerId = kPlayerId;
    trump.nLevel = 24; // 24 + 5 < 30
    std::memcpy(trump.szKey, "CHARM", 5);
    // Gives the spec the talisman's level. The record repeats the item's key, CHARM, and names its
    // container and slot.
    Receive(1260, 0, uint32_t(2), uint32_t(1), trump);
    ClearNotices();

    Receive(ItemSwapNotify::kId, 0, uint16_t(2), uint16_t(1), uint16_t(1), uint16_t(2));
    EXPECT_EQ(m_Messenger.m_Codes, std::vector<uint32_t>{CItemDAO::kLowTalismanMessage});
    EXPECT_EQ(Templates(1)[2], kCharm);
    EXPECT_EQ(Templates(2)[1], kSword);
    // The items change places, and the container and slot stored inside them must change as well;
    // otherwise they would still name their old places.
    EXPECT_EQ(Items().GetItem(1, 2)->byContainer, 1);
    EXPECT_EQ(Items().GetItem(2, 1)->bySlot, 1);

    const std::vector<Notice> notices = TakeNotices();
    // The position change is announced before the two slot updates, and the swap itself comes
    // last, after the entries have changed.
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_PACK_EQUIP_POS_CHANGE_SWAP, INLMSG_ITEM_INSTANCE_UPDATE,
                                                        INLMSG_ITEM_INSTANCE_UPDATE, INLMSG_SWAP_ITEM}));
    auto swap = notices[0].Payload();
    // The type and key of the moved item come first, and the type of the item it displaces comes
    // at the end.
    EXPECT_EQ(swap.U32(), uint32_t(CItemDAO::kItemTypeTalisman));
    EXPECT_EQ(ReadText(swap), "CHARM");
    EXPECT_EQ(swap.U32(), 1u);
    EXPECT_EQ(swap.U32(), 1u);
    EXPECT_EQ(swap.U32(), 2u);
    EXPECT_EQ(swap.Bits(1), 1u);
    EXPECT_EQ(swap.U32(), uint32_t(CItemDAO::kItemTypeEquip));
    EXPECT_TRUE(swap.AtEnd());
    auto keys = notices[3].Payload();
    // Source and destination come first, 2, 1 and 1, 2. The number before a key is one more than
    // its characters: 6 for CHARM and 5 for WORN.
    EXPECT_EQ(keys.U32(), 2u);
    EXPECT_EQ(keys.U32(), 1u);
    EXPECT_EQ(keys.U32(), 1u);
    EXPECT_EQ(keys.U32(), 2u);
    EXPECT_EQ(keys.U32(), 6u);
    EXPECT_EQ(ReadText(keys), "CHARM");
    EXPECT_EQ(keys.Bits(1), 1u);
    EXPECT_EQ(keys.U32(), 5u);
    EXPECT_EQ(ReadText(keys), "WORN");
    EXPECT_TRUE(keys.AtEnd());

    // A talisman within five levels is put on without a word; a swap with
    // an unknown destination only announces the move.
    m_Messenger.m_Codes.clear();
    // At level 29 the sum 24 + 5 is no longer below the player's level, so this is the highest
    // level that gives no warning.
    m_pObjects->PlayerData().SetWordAt(34, 29);
    // The talisman first goes back into the bag and is then put on again, so the second swap
    // repeats the checked move at the new level.
    Receive(ItemSwapNotify::kId, 0, uint16_t(1), uint16_t(2), uint16_t(2), uint16_t(1));
    Receive(ItemSwapNotify::kId, 0, uint16_t(2), uint16_t(1), uint16_t(1), uint16_t(2));
    EXPECT_TRUE(m_Messenger.m_Codes.empty());
    ClearNotices();
    Receive(ItemSwapNotify::kId, 0, uint16_t(2), uint16_t(1), uint16_t(33), uint16_t(0));
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_PACK_EQUIP_POS_CHANGE_SWAP});
    // The sword stays in the bag: a swap that cannot be completed leaves the known side alone too.
    EXPECT_EQ(Templates(2)[1], kSword);
}

TEST_F(ItemDAOTest, BuyBackListDropsTheOldestAndClosesUp)
{
    FullBuyBack(4);
    // A store into the last slot of the full list.
    ItemEntry fields{};
    // The list is full, so storing 200 pushes out the oldest entry, 100. The other three move down
    // one slot and the new item takes the last one.
    fields.nTemplateId = 200;
    fields.nOwnerId = kPlayerId;
    fields.bySlot = 3;
    Receive(ItemDetailMessage::kId, 0, uint8_t(24), uint16_t(0), fields);
    EXPECT_EQ(Templates(24), (std::vector<uint32_t>{101, 102, 103, 200}));
    // After a shift the slot numbers inside the entries must match their new positions.
    for (uint8_t i = 0; i < 4; ++i)
        EXPECT_EQ(Items().GetContainer(24)[i].bySlot, i);
    ClearNotices();

    // A count above 0 only sets the count.
    SetCount(24, 1, 5);
    EXPECT_EQ(Templates(24), (std::vector<uint32_t>{101, 102, 103, 200}));
    EXPECT_EQ(Items().GetItem(24, 1)->nStackCount, 5u);
    ClearNotices();

    // Count 0 removes, announces the removal and closes the list up.
    SetCount(24, 1, 0);
    // Slot 1 held 102. The entries behind it move down and an empty one fills the end, so the list
    // keeps its four slots.
    EXPECT_EQ(Templates(24), (std::vector<uint32_t>{101, 103, 200, 0}));
    EXPECT_EQ(Items().GetContainer(24)[2].bySlot, 2);
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_PACK_ITM_REMOVE, INLMSG_ITEM_INSTANCE_UPDATE}));
    auto removed = notices[0].Payload();
    EXPECT_EQ(removed.U32(), 24u);
    EXPECT_EQ(removed.U32(), 1u);
    EXPECT_EQ(ReadText(removed), "B2") << "entry 0 went with the shift";
}

TEST_F(ItemDAOTest, ActionsThatChangeNothingSendNothing)
{
    Inventory(2, 2, {MakeItem(kCharm, 2, 0, 4)});
    ClearNotices();
    // None of these actions may touch the entry, although the count sent with them is 0.
    for (uint16_t action : {2, 4, 5, 6, 7, 9, 100})
        Receive(ItemActionNotify::kId, 0, action, uint16_t(2), uint16_t(0), uint32_t(0));
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(Items().GetItem(2, 0)->nStackCount, 4u);

    // Actions 0, 1 and 3 carry the talisman flag taken before the change.
    Receive(ItemActionNotify::kId, 0, uint16_t(1), uint16_t(2), uint16_t(0), uint32_t(0));
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_PACK_ITM_REMOVE, INLMSG_ITEM_INSTANCE_UPDATE}));
    // The slot is empty by now, but the flag still says talisman. It has to be read before the
    // entry is cleared, because the type is lost with it.
    auto update = notices[1].Payload();
    EXPECT_EQ(update.U32(), 2u);
    EXPECT_EQ(update.U32(), 0u);
    EXPECT_EQ(update.Bits(1), 1u);
    EXPECT_EQ(Items().GetItem(2, 0), nullptr);
}

TEST_F(ItemDAOTest, StacksBetweenBagAndOwnOffer)
{
    Inventory(2, 4, {MakeItem(kPotion, 2, 3, 10, "STACK")});
    ClearNotices();
    // The message names the bag slot with the count that stays there, 6, and then the slot in the
    // own offer, container 5, with a count of 4.
    Receive(ItemStackNotify::kId, 0, uint16_t(2), uint16_t(3), uint32_t(6), uint16_t(5), uint16_t(7), uint32_t(4));
    ASSERT_NE(Items().GetItem(5, 7), nullptr);
    // The offer slot receives the bag entry as it was before the change, with its count of 10, so
    // the copy must be made before the bag count is set to 6.
    EXPECT_EQ(Items().GetItem(5, 7)->nStackCount, 10u) << "a copy of the bag entry";
    EXPECT_EQ(Items().GetItem(2, 3)->nStackCount, 6u);
    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_ITEM_INSTANCE_UPDATE, INLMSG_ITEM_INSTANCE_UPDATE,
                                                        INLMSG_TRADE_SELF_ADD}));
    EXPECT_EQ(notices[2].nFlags, 0u);
    // Unlike most notices here this one uses 16-bit fields: the offer slot first, then the bag
    // slot it came from.
    auto add = notices[2].Payload();
    EXPECT_EQ(add.Bits(16), 7u);
    EXPECT_EQ(add.Bits(16), 3u);
    EXPECT_TRUE(add.AtEnd());

    // The way back moves the item to bag slot 1, not to the slot it came from, because the message
    // alone decides the place.
    Receive(ItemStackNotify::kId, 0, uint16_t(5), uint16_t(7), uint32_t(0), uint16_t(2), uint16_t(1), uint32_t(0));
    EXPECT_EQ(Items().GetItem(5, 7), nullptr);
    EXPECT_EQ(Items().GetItem(2, 1)->nTemplateId, kPotion);
    notices = TakeNotices();
    // The offer slot is emptied first, with its removal notice, and the trade notice comes only
    // after both slots have been updated.
    EXPECT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_PACK_ITM_REMOVE, INLMSG_ITEM_INSTANCE_UPDATE,
                                                        INLMSG_ITEM_INSTANCE_UPDATE, INLMSG_TRADE_SELF_REMOVE}));

    // An empty bag slot drops the message; other pairs set both counts and
    // update both places, known or not.
    Receive(ItemStackNotify::kId, 0, uint16_t(2), uint16_t(0), uint32_t(1), uint16_t(5), uint16_t(0), uint32_t(1));
    EXPECT_TRUE(Notices().empty());
    // Container 40 does not exist. Its update is raised all the same, and the count on the known
    // side is set to 3.
    Receive(ItemStackNotify::kId, 0, uint16_t(2), uint16_t(1), uint32_t(3), uint16_t(40), uint16_t(0), uint32_t(1));
    EXPECT_EQ(EventsOf(TakeNotices()),
              (std::vector<uint32_t>{INLMSG_ITEM_INSTANCE_UPDATE, INLMSG_ITEM_INSTANCE_UPDATE}));
    EXPECT_EQ(Items().GetItem(2, 1)->nStackCount, 3u);
}

TEST_F(ItemDAOTest, BagTidyListsOnlyEquipment)
{
    Inventory(2, 4, {MakeItem(kPotion, 2, 0, 1, "P"), MakeItem(kSword, 2, 2, 1, "S")});
    ClearNotices();
    Builder b;
    // After the result, the container and the number of records, a record holds the new slot, the
    // old slot and the count. The potion goes from slot 0 to 1 with count 9 and the sword from 2
    // to 0. The third record names the old slot 77, which does not exist, so slot 3 stays empty.
    b.u8(1).u8(2).u16(3).u8(1).u8(0).u32(9).u8(0).u8(2).u32(1).u8(3).u8(77).u32(5);
    ReceiveBytes(ResponseTidyItemMessage::kId, b.bytes());
    EXPECT_EQ(Templates(2), (std::vector<uint32_t>{kSword, kPotion, 0, 0}));
    EXPECT_EQ(Items().GetItem(2, 1)->nStackCount, 9u);
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_PACK_EQUIP_POS_CHANGE_TIDY,
                                                        INLMSG_ITEM_CONTAINER_UPDATE, INLMSG_TIDY_ITEM_RESPONSE}));
    // One piece of equipment is listed, with its key and its new slot 0. The potion moved as well
    // but is left out.
    auto tidy = notices[0].Payload();
    EXPECT_EQ(tidy.U32(), 1u);
    EXPECT_EQ(ReadText(tidy), "S");
    EXPECT_EQ(tidy.U32(), 0u);
    EXPECT_TRUE(tidy.AtEnd());
    auto answer = notices[2].Payload();
    // The answer holds the container and then 1 for success.
    EXPECT_EQ(answer.U32(), 2u);
    EXPECT_EQ(answer.U32(), 1u);

    // Any other result only answers; 0 reports failure.
    ReceiveBytes(ResponseTidyItemMessage::kId, Builder().u8(0).u8(2).u16(0).bytes());
    ReceiveBytes(ResponseTidyItemMessage::kId, Builder().u8(4).u8(2).u16(0).bytes());
    const std::vector<Notice> answers = TakeNotices();
    ASSERT_EQ(answers.size(), 2u);
    // The container is read and passed over here to reach the outcome: result 0 gives 0, while
    // result 4 still gives 1.
    auto failed = answers[0].Payload();
    failed.U32();
    EXPECT_EQ(failed.U32(), 0u);
    auto other = answers[1].Payload();
    other.U32();
    EXPECT_EQ(other.U32(), 1u);
}

TEST_F(ItemDAOTest, FrayListsExistingEquipmentByEquipSlot)
{
    // A second piece of equipment with a lower equip slot, placed behind the sword, so that the
    // order of the list can be told from the order of the container.
    m_Tables.ItemOfType(5010, CItemDAO::kItemTypeEquip, 1);
    Inventory(1, 3, {MakeItem(kSword, 1, 0, 1, "SLOT3"), MakeItem(5010, 1, 1, 1, "SLOT1")});
    ClearNotices();
    Builder b;
    // After the header come three records of container, slot and wear. Slot 9 lies outside the
    // three slots of container 1, so its wear of 60 is stored nowhere.
    b.u64(1).u32(0).u16(3).u32(1).u32(0).u32(50).u32(1).u32(9).u32(60).u32(1).u32(1).u32(70);
    ReceiveBytes(ItemFrayNotify::kId, b.bytes());
    EXPECT_EQ(Items().GetItem(1, 0)->nWear, 50u);
    EXPECT_EQ(Items().GetItem(1, 1)->nWear, 70u);
    const std::vector<Notice> notices = TakeNotices();
    // Three slot updates, one for each record, and then the list.
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[1].nEvent, uint32_t(INLMSG_ITEM_INSTANCE_UPDATE)) << "slot 9 is still updated";
    auto fray = notices[3].Payload();
    EXPECT_EQ(notices[3].nEvent, uint32_t(INLMSG_ITEM_FRAY_NOTIFY));
    // Only the two existing items are counted. SLOT1 comes first because the order follows the
    // equip slot, although the sword's record arrived earlier.
    EXPECT_EQ(fray.U32(), 2u);
    EXPECT_EQ(ReadText(fray), "SLOT1");
    EXPECT_EQ(ReadText(fray), "SLOT3");
}

TEST_F(ItemDAOTest, SlotSizesAndTradeRollback)
{
    Receive(CharSlotsMaxNotify::kId, 0, uint32_t(4), uint32_t(6), uint32_t(0));
    Receive(CharSlotsMaxNotify::kId, 0, uint32_t(4), uint32_t(6), uint32_t(0)); // same size: silent
    // Container 25 is not held, so its size is ignored without a notice. The two updates expected
    // below belong to containers 4 and 26.
    Receive(CharSlotsMaxNotify::kId, 0, uint32_t(25), uint32_t(6), uint32_t(0));
    Receive(CharSlotsMaxNotify::kId, 0, uint32_t(26), uint32_t(6), uint32_t(0));
    EXPECT_EQ(Items().GetContainer(4).size(), 6u);
    EXPECT_EQ(EventsOf(TakeNotices()),
              (std::vector<uint32_t>{INLMSG_ITEM_CONTAINER_UPDATE, INLMSG_ITEM_CONTAINER_UPDATE}));

    // This container has its 12 slots from the start; no message gave it a size.
    EXPECT_EQ(Items().GetContainer(5).size(), 12u);
    Receive(ItemDetailMessage::kId, 0, uint8_t(9), uint16_t(0), ItemEntry{kPotion, kPlayerId});
    EXPECT_NE(Items().GetItem(9, 0), nullptr);
    // The rollback works on the client's side only. It empties container 9, keeps its 12 slots and
    // answers 1 without sending anything.
    EXPECT_EQ(RequestU32s(INLMSG_C2D_TRADE_ROLLBACK, {}), 1);
    EXPECT_EQ(Items().GetItem(9, 0), nullptr);
    EXPECT_EQ(Items().GetContainer(9).size(), 12u);
    EXPECT_TRUE(TakePayloads().empty());
}

// ---- locks, cool-downs, lifetimes, sprites ---------------------------------------------------

TEST_F(ItemDAOTest, LifetimesCountDownInWholeSeconds)
{
    ITEM_INSTANCE a = MakeItem(kPotion, 2, 0), b = MakeItem(kPotion, 2, 1), c = MakeItem(kPotion, 2, 2);
    // One item outlives the first ticks, one runs out on the first whole second, and one is at 0
    // from the start and must not go negative.
    a.nLifetime = 10;
    b.nLifetime = 1;
    c.nLifetime = 0;
    Inventory(2, 3, {a, b, c});
    ClearNotices();
    const auto lifetimes = [&] {
        std::vector<int32_t> out;
        for (const ITEM_INSTANCE& item : Items().GetContainer(2))
            out.push_back(item.nLifetime);
        return out;
    };
    Items().TickTimers(0.6f);
    EXPECT_EQ(lifetimes(), (std::vector<int32_t>{10, 1, 0}));
    // 0.6 + 0.6 = 1.2 makes one whole second. The fraction is dropped and the sum starts again
    // from 0.
    Items().TickTimers(0.6f);
    EXPECT_EQ(lifetimes(), (std::vector<int32_t>{9, 0, 0})) << "1 - 1";
    Items().TickTimers(0.9f);
    EXPECT_EQ(lifetimes(), (std::vector<int32_t>{9, 0, 0})) << "the 0.2 s left over was dropped";
    // The sum is 0.9 + 2.5 = 3.4, so three seconds go off at once and 9 becomes 6.
    Items().TickTimers(2.5f);
    EXPECT_EQ(lifetimes(), (std::vector<int32_t>{6, 0, 0})) << "0.9 + 2.5 = 3 whole seconds";
    Items().TickTimers(3.0f);
    Items().TickTimers(3.0f);
    EXPECT_EQ(lifetimes(), (std::vector<int32_t>{0, 0, 0})) << "never below 0";
    EXPECT_TRUE(Notices().empty()) << "the countdown notifies nothing";
}

TEST_F(ItemDAOTest, CooldownsRunOutAndAreErased)
{
    CoolInfoEntry record{};
    record.nValue = 12;
    // The last two times are in milliseconds: 3000 in all with 1000 left, which reads as a total
    // of 3 seconds with 2 elapsed.
    record.nTimes = {0, 3000, 1000};
    Items().SetItemCooldown(record);
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_S2C_ITEMCOOLING_UPDATE});
    // The -1 cannot come from a real cool-down, so it shows later whether the outputs were
    // written.
    float total = -1, elapsed = -1;
    ASSERT_EQ(Items().GetItemCooldown(&total, &elapsed, 12), 1);
    EXPECT_FLOAT_EQ(total, 3.0f);
    EXPECT_FLOAT_EQ(elapsed, 2.0f);
    // Two halves take away the remaining second exactly, which tests the limit itself: 0 left
    // already counts as run out.
    Items().TickTimers(0.5f);
    Items().TickTimers(0.5f);
    total = elapsed = -1;
    EXPECT_EQ(Items().GetItemCooldown(&total, &elapsed, 12), 0) << "exactly 0 left";
    EXPECT_EQ(total, -1.0f) << "outputs untouched";
    EXPECT_EQ(Items().GetItemCooldown(&total, &elapsed, 13), 0);
}

TEST_F(ItemDAOTest, LocksFollowTheContainerStatus)
{
    Inventory(2, 3, {});
    ClearNotices();
    // The last two arguments are slots, with -1 where only one slot is meant.
    const auto status = [&](int16_t container, int16_t action, int16_t a, int16_t b) {
        Receive(ContainerStatusMessage::kId, 0, container, action, a, b);
    };
    status(2, 1, 1, -1);
    EXPECT_TRUE(Items().IsSlotLocked(2, 1));
    EXPECT_FALSE(Items().IsSlotLocked(2, 0));
    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_ITEM_LOCK_INFO_UPDATE});
    EXPECT_EQ(notices[0].Payload().U32(), 2u);

    // Action 3 locks the whole container and action 4 unlocks it, whatever slots are named.
    // Actions 1 and 2 lock and unlock only the named ones.
    status(2, 3, 0, 0);
    EXPECT_TRUE(Items().IsSlotLocked(2, 0) && Items().IsSlotLocked(2, 2));
    status(2, 2, 2, -1);
    EXPECT_FALSE(Items().IsSlotLocked(2, 2));
    status(2, 4, 0, 0);
    EXPECT_FALSE(Items().IsSlotLocked(2, 0) || Items().IsSlotLocked(2, 1));
    status(2, 5, 0, 0);
    status(77, 3, 0, 0); // unknown: locks nothing, still notifies
    // Five messages have come in since the last take but only four notices are expected: action 5
    // raises none.
    EXPECT_EQ(TakeNotices().size(), 4u);

    // Locks two slots so that the reset has something to release.
    status(2, 1, 0, 1);
    ReleaseAllDataObjects();
    EXPECT_FALSE(Items().IsSlotLocked(2, 0));
}

TEST_F(ItemDAOTest, RewardSpritesKeepDuplicates)
{
    // The id 0 means no sprite and is ignored without a notice.
    Items().AddRewardSprite(0);
    EXPECT_TRUE(Notices().empty());
    Items().AddRewardSprite(7);
    Items().AddRewardSprite(7);
    // The sprite was added twice and one removal takes away one entry, so it is still present
    // until the second removal.
    Items().RemoveRewardSprite(7);
    EXPECT_TRUE(Items().HasRewardSprite(7));
    Items().RemoveRewardSprite(7);
    EXPECT_FALSE(Items().HasRewardSprite(7));
    // Two additions and two removals make four notices; a removal that finds nothing adds none, as
    // the last lines show.
    EXPECT_EQ(TakeNotices().size(), 4u);
    Items().RemoveRewardSprite(7);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ItemDAOTest, ResetEmptiesEntriesAndKeepsSizes)
{
    Inventory(2, 3, {MakeItem(kPotion, 2, 0)});
    // Reward sprites are not tied to a container and must outlive the reset that empties the
    // entries.
    Items().AddRewardSprite(9);
    ReleaseAllDataObjects();
    EXPECT_EQ(Templates(2), (std::vector<uint32_t>{0, 0, 0}));
    EXPECT_TRUE(Items().HasRewardSprite(9));
}

// ---- requests ------------------------------------------------------------------------------------

TEST_F(ItemDAOTest, RequestsSendTheirMessages)
{
    // The arguments go in as 32-bit values and leave in the width of the message: move narrows
    // containers and slots to bytes but keeps the count 300 in full, and drop keeps 0x105 in 32
    // bits. The memory answer changes the order, so {3, 17} goes out as 17, 3.
    const struct Case {
        const char* name;
        uint32_t event;
        std::vector<uint32_t> values;
        uint16_t messageId;
        Bytes payload;
    } cases[] = {
        {"move", INLMSG_C2D_ITEMMOVE, {2, 3, 1, 4, 300}, 43, Builder().u8(2).u8(3).u8(1).u8(4).u32(300)},
        {"use", INLMSG_C2D_USEITEM, {2, 5, 1, 6}, 115, Builder().u8(2).u8(5).u8(1).u8(6).u64(0)},
        {"drop", INLMSG_C2D_ITEMDROP, {2, 0x105, 7}, 51, Builder().u8(2).u32(0x105).u32(7)},
        {"tidy", INLMSG_C2D_ARRANGE_PACK, {2}, 198, Builder().u8(2)},
        {"memory", INLMSG_USEMEMORY_ITEM_RESPONSE, {3, 17}, 202, Builder().u32(17).u32(3)},
        {"switch lock", INLMSG_SWITCH_LOCK_ITEM_REQ, {2, 9}, 255, Builder().u32(2).u32(9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RequestU32s(c.event, c.values), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{c.messageId, c.payload}}));
    }
    m_pDispatcher->DisconnectGame();
    TakeSent();
    // Without a connection the request answers 0 and nothing is recorded as sent.
    EXPECT_EQ(RequestU32s(INLMSG_C2D_ITEMMOVE, {2, 3, 1, 4, 300}), 0);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(ItemDAOTest, UseItemRequestsCarryTheirInnerMessage)
{
    EXPECT_EQ(Request(INLMSG_BUGLE_DEST_PACK_REQUEST,
                      [&](IMessageWriter& w) {
                          w.WriteBits(2, 32);
                          w.WriteBits(4, 32);
                          HSTRING text = m_Engine.GetServer()->CreateString("hello");
                          w.WriteStringHandle(text);
                          // The test made this string and frees it once the writer has taken the
                          // handle.
                          m_Engine.GetServer()->FreeString(text);
                      }),
              1);
    // The first two values become the container and slot bytes of the use message.
    EXPECT_EQ(RequestU32s(INLMSG_REPAIRALL_ITEM_REQUEST, {1, 5, 7}), 1);
    const Payloads sent = TakePayloads();
    ASSERT_EQ(sent.size(), 2u);

    SignatureItemMessage bugle(0, "hello");
    // An inner message follows the 12 bytes of the plain use request, which are container, slot,
    // two zero bytes and a 64-bit 0.
    Bytes expected = Builder().u8(2).u8(4).u8(0).u8(0).u64(0);
    const CPacketBuffer* inner = bugle.GetBuffer();
    expected.insert(expected.end(), inner->GetData(), inner->GetData() + inner->GetLength());
    EXPECT_EQ(sent[0], (std::pair<uint16_t, Bytes>{115, expected}));
    // The expected bytes above come from the message class itself and would follow a change in it,
    // so the end is also compared with bytes written out by hand.
    EXPECT_EQ(Bytes(sent[0].second.end() - 7, sent[0].second.end()), Builder().str("hello").bytes());

    ShopRequestMessage repair(0, 6, 0, 0, 0, 1);
    expected = Builder().u8(1).u8(5).u8(0).u8(0).u64(0);
    inner = repair.GetBuffer();
    expected.insert(expected.end(), inner->GetData(), inner->GetData() + inner->GetLength());
    EXPECT_EQ(sent[1], (std::pair<uint16_t, Bytes>{115, expected}));
    // The nine bytes are 1 + 1 + 2 + 4 + 1, the hand-written form of the repair request.
    EXPECT_EQ(Bytes(sent[1].second.end() - 9, sent[1].second.end()),
              Builder().u8(6).u8(0).u16(0).u32(0).u8(1).bytes());
}

TEST_F(ItemDAOTest, WorthLockRequestCarriesBothPasswords)
{
    EXPECT_EQ(Request(INLMSG_OPT_WORTH_LOCK_PWD_REQ,
                      [](IMessageWriter& w) {
                          w.WriteBits(2, 32);
                          // A password field is 36 bytes wide, so the three letters are filled up
                          // with 33 zeros.
                          for (char c : std::string("old") + std::string(33, '\0'))
                              w.WriteBits(uint8_t(c), 8);
                          // 36 bytes with a double-byte character at bytes 34-35:
                          // it goes out cut before that character.
                          for (char c : std::string(34, 'n') + "\xD6\xD0")
                              w.WriteBits(uint8_t(c), 8);
                          w.WriteBits(0xFFFFFFFF, 32);
                          w.WriteBits(0xFFFFFFFF, 32);
                      }),
              1);
    // The second password keeps its 34 letters, and two zero bytes take the place of the character
    // that was cut. The fields after it must still start where a full password would end.
    EXPECT_EQ(TakePayloads(), (Payloads{{254, Builder()
                                                  .u32(2)
                                                  .chars(36, "old")
                                                  .chars(36, std::string(34, 'n'))
                                                  .u32(0xFFFFFFFF)
                                                  .u32(0xFFFFFFFF)
                                                  .bytes()}}));
}

TEST_F(ItemDAOTest, AnswersReachTheClient)
{
    Receive(UseMemoryItemAsk::kId, 0, uint32_t(6), uint32_t(1));
    Receive(NotifyUseSpeakerResult::kId, 0, uint32_t(3));
    Receive(OptWorthLockPwdRes::kId, 0, uint32_t(4));
    Receive(SwitchLockItemRes::kId, 0, uint32_t(5));
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_USEMEMORY_ITEM_ASK, INLMSG_NOTIFY_SPEAKER_RESULT,
                                                        INLMSG_OPT_WORTH_LOCK_PWD_RES, INLMSG_SWITCH_LOCK_ITEM_RES}));
    auto ask = notices[0].Payload();
    // The two numbers change places between the message and the notice: 6, 1 comes in and 1, 6
    // goes out.
    EXPECT_EQ(ask.U32(), 1u);
    EXPECT_EQ(ask.U32(), 6u);
    EXPECT_EQ(notices[3].Payload().U32(), 5u);

    // Short answers are dropped.
    ReceiveBytes(NotifyUseSpeakerResult::kId, Builder().u16(1).bytes());
    // Only the first of the four 16-bit fields is there. The swap must not run with the missing
    // ones read as 0.
    ReceiveBytes(ItemSwapNotify::kId, Builder().u16(2).bytes());
    ReceiveBytes(ContainerStatusMessage::kId, Builder().u16(2).u16(3).bytes());
    EXPECT_TRUE(Notices().empty());
}

} // namespace
