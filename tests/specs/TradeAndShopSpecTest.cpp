// The person-to-person trade spec and the NPC shop spec.
#include "ItemSpecTestSupport.h"

#include "ShopMessages.h"
#include "TradeMessages.h"
#include "iltserver.h"

namespace {

using wire::Builder;

constexpr uint32_t kPotion = 5002;
constexpr uint32_t kSword = 5001;

class TradeSpecTest : public ItemSpecTest {
public:
    // The base fixture is set up first, then each template id gets its item type. The equip type
    // given to kSword matters to the bag test, which adds a sword and expects
    // INLMSG_PACK_NEW_EQUIP after it.
    void SetUp() override
    {
        ItemSpecTest::SetUp();
        m_Tables.ItemOfType(kSword, CItemDAO::kItemTypeEquip);
        m_Tables.ItemOfType(kPotion, 7);
    }
    // The count travels apart from the item, so a test can give the two different values and see
    // which one is stored. The cast passes the item by reference as its ItemEntry part, and that
    // part is what goes into the message.
    void Added(uint8_t side, uint16_t slot, uint32_t count, const ITEM_INSTANCE& item)
    {
        Receive(TradeItemAddedMessage::kId, 0, side, slot, count, static_cast<const ItemEntry&>(item));
    }
    // The slot is 32 bits wide here but 16 in Added, so a removal can name positions that an added
    // item cannot, such as 0xFFFFFFFF. The trailing word is sent as 0.
    void Removed(uint8_t side, uint32_t slot) { Receive(TradeItemRemovedMessage::kId, 0, side, slot, uint32_t(0)); }
};

TEST_F(TradeSpecTest, RequestsSendTheirMessages)
{
    EXPECT_EQ(RequestU32s(INLMSG_TRADE_OFFERGOLD, {12345}), 1);
    EXPECT_EQ(RequestU32s(INLMSG_TRADE_FINISH, {}), 1);
    EXPECT_EQ(RequestU32s(INLMSG_TRADE_CONFIRM, {}), 1);
    EXPECT_EQ(RequestU32s(INLMSG_TRADE_SUBMIT, {}), 1);
    // The gold offer carries a byte 5 ahead of the amount. The other three requests have no input
    // fields, yet each sends one word: 1 for finish, 0 for confirm and 0 for submit.
    EXPECT_EQ(TakePayloads(), (Payloads{{74, Builder().u8(5).u32(12345)},
                                        {71, Builder().u32(1)},
                                        {72, Builder().u32(0)},
                                        {73, Builder().u32(0)}}));
    // Whatever the disconnect itself puts in the sent list is taken out here, so the empty list
    // checked below speaks for the refused confirm alone.
    m_pDispatcher->DisconnectGame();
    TakeSent();
    // With the game connection closed the request answers 0 instead of 1 and leaves nothing in the
    // sent list.
    EXPECT_EQ(RequestU32s(INLMSG_TRADE_CONFIRM, {}), 0);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(TradeSpecTest, TheOtherSideLandsInContainerNine)
{
    // The record is built with container 3, slot 0 and a count of 1, while the message says side
    // 3, slot 4 and count 6. The store has to follow the message, with side 3 mapped to container
    // 9, so a value taken from the record would show up below as 0 or 1.
    Added(3, 4, 6, MakeItem(kPotion, 3, 0, 1, "THEIRS"));
    const ITEM_INSTANCE* item = Items().GetItem(9, 4);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->byContainer, 9) << "restamped by the store";
    EXPECT_EQ(item->bySlot, 4);
    EXPECT_EQ(item->nStackCount, 6u);
    const std::vector<Notice> notices = TakeNotices();
    // The general item update comes before the trade notice, and the positions read from
    // notices[0] rely on that order.
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_ITEM_INSTANCE_UPDATE, INLMSG_TRADE_OPPOSITEUPDATE}));
    auto update = notices[0].Payload();
    EXPECT_EQ(update.U32(), 9u);
    EXPECT_EQ(update.U32(), 4u);

    Removed(3, 4);
    EXPECT_EQ(Items().GetItem(9, 4), nullptr);
    // Removing an occupied slot puts INLMSG_PACK_ITM_REMOVE in front of the two notices that an
    // addition raises.
    EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>{INLMSG_PACK_ITM_REMOVE, INLMSG_ITEM_INSTANCE_UPDATE,
                                                              INLMSG_TRADE_OPPOSITEUPDATE}));
}

TEST_F(TradeSpecTest, TheBagSideRefreshesTheBagWithoutATradeNotice)
{
    // The item starts in slot 1 of the bag and the sword goes to slot 2 below, so the addition and
    // the later removal work on different slots.
    Inventory(2, 4, {MakeItem(kPotion, 2, 1, 5, "MINE")});
    ClearNotices();
    // Side 2 is stored in container 2 itself, unlike side 3, which goes to container 9. The count
    // of 3 from the message again wins over the 1 in the record. No INLMSG_TRADE_OPPOSITEUPDATE
    // may appear, because this is the player's own side.
    Added(2, 2, 3, MakeItem(kSword, 2, 2, 1, "EQUIP"));
    EXPECT_EQ(Items().GetItem(2, 2)->nStackCount, 3u);
    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_ITEM_INSTANCE_UPDATE, INLMSG_PACK_NEW_EQUIP}));

    Removed(2, 1);
    EXPECT_EQ(Items().GetItem(2, 1), nullptr);
    notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_PACK_ITM_REMOVE, INLMSG_ITEM_INSTANCE_UPDATE}));
    // The removal notice gives the container, the slot and then the item's text. The text can no
    // longer be looked up in the container at this point, so it has to be taken from the item
    // before the slot is emptied.
    auto removed = notices[0].Payload();
    EXPECT_EQ(removed.U32(), 2u);
    EXPECT_EQ(removed.U32(), 1u);
    EXPECT_EQ(ReadText(removed), "MINE");
    Removed(2, 1); // already empty: no removal notice
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_ITEM_INSTANCE_UPDATE});
}

// A peer that names slots outside the trade containers, repeats its
// confirmations and sends counts out of range changes nothing it should
// not and never reaches past a container.
TEST_F(TradeSpecTest, AHostilePeerStoresNothingOutOfRange)
{
    // The offer has twelve slots, 0 to 11, so 12 is the first index past its end and 65535 is the
    // largest a 16-bit slot can hold. The third case tries the same on the bag side.
    const struct Case {
        const char* name;
        uint8_t side;
        uint16_t slot;
    } cases[] = {{"slot 12 of the offer", 3, 12}, {"slot 65535", 3, 65535}, {"bag slot past the bag", 2, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Added(c.side, c.slot, 1, MakeItem(kPotion, c.side, 0));
        const std::vector<uint32_t> events = EventsOf(TakeNotices());
        EXPECT_FALSE(events.empty());
        // Just the first event is compared, because the two sides differ in what may follow it:
        // side 3 has a trade notice that side 2 lacks.
        EXPECT_EQ(events[0], uint32_t(INLMSG_ITEM_INSTANCE_UPDATE)) << "sent for the position all the same";
        // The largest 32-bit slot is removed on both sides. It would become -1 if it were treated
        // as signed, so a check against the upper bound alone would let it through in signed
        // arithmetic.
        Removed(c.side, 0xFFFFFFFFu);
        TakeNotices();
    }
    // None of the refused items may have been moved into a valid slot, and the size checked next
    // shows that the container was not enlarged to make room for them.
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(Items().GetItem(9, i), nullptr);
    EXPECT_EQ(Items().GetContainer(9).size(), 12u);

    // Repeated confirmations each raise their notice; nothing is kept.
    for (int i = 0; i < 3; ++i) {
        // Three rounds of two messages make the six notices expected below, so a repeated confirm
        // or submit is not merged with the one before.
        Receive(TradeServerConfirm::kId, 0, uint32_t(0));
        Receive(TradeServerSubmit::kId, 0, uint32_t(0));
    }
    EXPECT_EQ(TakeNotices().size(), 6u);

    // A count of 0, or one past the signed range, for the other side's item
    // leaves its slot empty.
    for (uint32_t count : {0u, 0x80000000u, 0xFFFFFFFFu}) {
        // 0x80000000 is the first count that turns negative as a signed 32-bit number, and
        // 0xFFFFFFFF would be -1. Both are treated like 0, and the slot is checked after each
        // count so that one case cannot hide another.
        Added(3, 1, count, MakeItem(kPotion, 3, 1, 1, "ZERO"));
        EXPECT_EQ(Items().GetItem(9, 1), nullptr) << count;
    }
    // This is the largest signed 32-bit value and the upper limit of what is accepted: one more is
    // 0x80000000, which was refused above.
    Added(3, 1, 0x7FFFFFFF, MakeItem(kPotion, 3, 1, 1, "MANY"));
    EXPECT_EQ(Items().GetItem(9, 1)->nStackCount, 0x7FFFFFFFu);
    // The slot is emptied and the notices are taken, so the checks after the short records start
    // from nothing.
    Removed(3, 1);
    TakeNotices();

    // Records cut short are dropped.
    ReceiveBytes(TradeItemAddedMessage::kId, Builder().u8(3).u16(1).u32(1).u32(kPotion).bytes());
    ReceiveBytes(TradeItemRemovedMessage::kId, Builder().u8(3).bytes());
    ReceiveBytes(TradeOfferGoldConfirm::kId, Builder().u8(5).bytes());
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(Items().GetItem(9, 1), nullptr);
}

TEST_F(TradeSpecTest, NoticesOfTheTradeItself)
{
    // Seven messages are received but six notices are expected: the status message raises none.
    // The indexes used on the list below therefore skip it, and notices[1] belongs to the first
    // gold message.
    Receive(TradeStartedMessage::kId, 0, std::string("Alice"), std::string("Bob"));
    Receive(TradeStatusMessage::kId, 0, uint8_t(1), uint8_t(2), uint32_t(3));
    Receive(TradeOfferGoldConfirm::kId, 0, uint8_t(5), uint32_t(700));
    Receive(TradeOfferGoldConfirm::kId, 0, uint8_t(4), uint32_t(800));
    Receive(TradeServerReleaseConfirm::kId, 0, uint32_t(kPlayerId));
    Receive(TradeServerReleaseConfirm::kId, 0, uint32_t(kPlayerId + 1));
    Receive(TradeServerFinish::kId, 0, uint32_t(2), uint64_t(0));
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices),
              (std::vector<uint32_t>{INLMSG_TRADE_START, INLMSG_TRADE_OFFERGOLDCONFIRM, INLMSG_TRADE_OFFERGOLDCONFIRM,
                                     INLMSG_UNLOCK_TRADE, INLMSG_UNLOCK_TRADE, INLMSG_TRADE_SERVER_FINISH}));
    auto names = notices[0].Payload();
    EXPECT_EQ(ReadText(names), "Alice");
    EXPECT_EQ(ReadText(names), "Bob");
    // The leading byte is turned into a word that is 1 for byte 5 and 0 for byte 4, and the amount
    // follows it. So (5, 700) becomes 1, 700.
    auto own = notices[1].Payload();
    EXPECT_EQ(own.U32(), 1u);
    EXPECT_EQ(own.U32(), 700u);
    auto other = notices[2].Payload();
    EXPECT_EQ(other.U32(), 0u);
    // The release notice is a single bit saying whether the id in the message is the local
    // player's. It is 1 for kPlayerId and 0 for kPlayerId + 1, and the id itself is not passed on.
    auto mine = notices[3].Payload();
    EXPECT_EQ(mine.Bits(1), 1u);
    EXPECT_TRUE(mine.AtEnd());
    EXPECT_EQ(notices[4].Payload().Bits(1), 0u);
    EXPECT_EQ(notices[5].Payload().U32(), 2u);

    // With an open shop the finish is the shop's.
    Receive(ShopInventoryMessage::kId, 0, uint16_t(0), uint8_t(0));
    ClearNotices();
    Receive(TradeServerFinish::kId, 0, uint32_t(3), uint64_t(0));
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_SHOP_SERVER_FINISH});
}

// ---- shops ---------------------------------------------------------------------------------------

class ShopSpecTest : public ItemSpecTest {
public:
    // An inventory record: goods index, template id, stock, stack count,
    // then 68 bytes numbered after the goods index.
    static Bytes Goods(uint16_t index, uint32_t templateId, uint32_t stock, uint32_t stack)
    {
        // The record is 84 bytes: 16 for the five fields at the front and 17 words of 4 bytes
        // behind them. Index 3 fills those words with 300 to 316, so a byte that is lost or
        // shifted shows in a comparison. The 0xEEEE between index and template id is there for the
        // same purpose.
        Builder b;
        b.u16(index).u16(0xEEEE).u32(templateId).u32(stock).u32(stack);
        for (uint32_t i = 0; i < 17; ++i)
            b.u32(index * 100 + i);
        return b.bytes();
    }
    // The message is a 16-bit record count, a kind byte and the records back to back. The count is
    // taken from the list, so a test that needs a wrong count has to build the message by hand.
    void Inventory(uint8_t kind, const std::vector<Bytes>& goods)
    {
        Builder b;
        b.u16(uint16_t(goods.size())).u8(kind);
        for (const Bytes& record : goods)
            b.raw(record.data(), record.size());
        ReceiveBytes(ShopInventoryMessage::kId, b.bytes());
    }
    // The fields are written in the order operation, three values, flag. The flag takes one bit,
    // so any value passed for it should be 0 or 1.
    int ShopRequest(uint32_t operation, uint32_t a, uint32_t b, uint32_t c, uint32_t flag)
    {
        return Request(INLMSG_C2S_SHOP_REQUEST, [&](IMessageWriter& w) {
            w.WriteBits(operation, 32);
            w.WriteBits(a, 32);
            w.WriteBits(b, 32);
            w.WriteBits(c, 32);
            w.WriteBits(flag, 1);
        });
    }
    CShopManage& Shops() { return *g_pShopManage; }
};

TEST_F(ShopSpecTest, AnInventoryOpensAShop)
{
    // Goods are found by the low byte of their index: 0x104 gives 4 and 0x203 gives 3. The third
    // record therefore collides with the first. It still counts among the three goods received,
    // but the table holds two.
    Inventory(0, {Goods(3, 7001, 50, 1), Goods(0x104, 7002, 9, 5), Goods(0x203, 7003, 1, 1)});
    IShop* shop = Shops().GetCurrentShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(shop->IsLive());
    EXPECT_EQ(shop->GetGoodsCount(), 3);
    EXPECT_EQ(shop->GetGoodsTableSize(), 2u) << "index 0x203 repeats the low byte 3";
    EXPECT_EQ(shop->GetHighestGoodsIndex(), 0x203) << "but it still sets the highest index";
    EXPECT_EQ(shop->GetShopWord(), 0u);
    // The query takes the low byte, so 4 finds the record sent with index 0x104. The item made
    // from it has slot 4 as well, while the raw record kept beside it still holds the full index.
    const ShopGoodsRecord* goods = Shops().QueryShopGoods(4);
    ASSERT_NE(goods, nullptr);
    EXPECT_EQ(goods->stItem.nTemplateId, 7002u);
    EXPECT_EQ(goods->stItem.nStackCount, 5u);
    EXPECT_EQ(goods->stItem.bySlot, 4);
    EXPECT_EQ(goods->stItem.byContainer, 0);
    const Bytes record = Goods(0x104, 7002, 9, 5);
    EXPECT_EQ(std::memcmp(&goods->stGoods, record.data(), record.size()), 0) << "the inventory record kept whole";
    EXPECT_EQ(Shops().QueryShopGoods(3)->stItem.nTemplateId, 7001u) << "the first record with index 3 stays";
    EXPECT_EQ(Shops().QueryShopGoods(9), nullptr);
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_S2C_SHOP_INIT});

    // Once the first record is removed nothing answers to 3. The record 0x203 was dropped on
    // arrival and does not step into the free place.
    EXPECT_TRUE(shop->RemoveGoods(3));
    EXPECT_EQ(Shops().QueryShopGoods(3), nullptr);

    // Kind 1 closes the shop silently; the reset keeps a shop open.
    Inventory(0, {});
    ReleaseAllDataObjects();
    ClearNotices();
    ASSERT_NE(Shops().GetCurrentShop(), nullptr);
    // The closing message carries a record on purpose: its goods must not become available, as the
    // query for index 1 shows.
    Inventory(1, {Goods(1, 7001, 1, 1)});
    EXPECT_EQ(Shops().GetCurrentShop(), nullptr);
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(Shops().QueryShopGoods(1), nullptr);

    // A shop is opened once more so that the direct close has something to close.
    Inventory(0, {Goods(1, 7001, 1, 1)});
    Shops().CloseShop();
    EXPECT_EQ(Shops().GetCurrentShop(), nullptr);
}

TEST_F(ShopSpecTest, RequestsByOperation)
{
    // No shop open: nothing is sent, and the request still answers 1.
    EXPECT_EQ(ShopRequest(1, 0, 3, 2, 0), 1);
    EXPECT_TRUE(TakePayloads().empty());

    Inventory(0, {Goods(3, 7001, 50, 1)});
    // Buying sends 10 in place of the first value 9 and a 0 for the flag although 1 was given.
    // Selling passes its three values on. The two "all" operations replace the values with 0. "one
    // item" and "buy back" drop the third value and end in 1 although the flag was 0. Operations 3
    // and 7 send nothing.
    const struct Case {
        const char* name;
        std::vector<uint32_t> request; // operation, three values, flag
        Bytes payload;                 // empty: nothing sent
    } cases[] = {
        {"buy", {1, 9, 3, 2, 1}, Builder().u8(1).u8(10).u16(3).u32(2).u8(0)},
        {"sell", {2, 2, 7, 3, 0}, Builder().u8(2).u8(2).u16(7).u32(3).u8(0)},
        {"appraise all", {4, 1, 2, 3, 1}, Builder().u8(4).u8(0).u16(0).u32(0).u8(1)},
        {"one item", {5, 1, 6, 9, 0}, Builder().u8(5).u8(1).u16(6).u32(0).u8(1)},
        {"repair all", {6, 1, 2, 3, 0}, Builder().u8(6).u8(0).u16(0).u32(0).u8(0)},
        {"buy back", {8, 24, 5, 9, 0}, Builder().u8(8).u8(24).u16(5).u32(0).u8(1)},
        {"unknown 3", {3, 1, 2, 3, 1}, Bytes()},
        {"unknown 7", {7, 1, 2, 3, 1}, Bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& r = c.request;
        // The answer is 1 in every row, even for the unknown operations, so a caller cannot tell
        // from it whether a message went out.
        EXPECT_EQ(ShopRequest(r[0], r[1], r[2], r[3], r[4]), 1);
        if (c.payload.empty())
            EXPECT_TRUE(TakePayloads().empty());
        else
            EXPECT_EQ(TakePayloads(), (Payloads{{59, c.payload}}));
    }
}

TEST_F(ShopSpecTest, ResponsesAndStockUpdates)
{
    Receive(ShopServerResponse::kId, 0, uint8_t(6), uint32_t(1000));
    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_S2C_SHOP_RESPONSE});
    auto response = notices[0].Payload();
    // Both fields are read back as one 64-bit number with the code in the low half and the value
    // in the high half: 1000 times 2^32, plus 6. The code arrives as a byte and is widened to 32
    // bits.
    EXPECT_EQ(response.Bits(64), 1000ull * (1ull << 32) + 6);
    EXPECT_TRUE(response.AtEnd());

    // Without a shop the update still lists its indexes.
    Receive(ShopUpdateMessage::kId, 0, std::vector<ShopUpdateEntry>{{3, 11}});
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_S2C_SHOP_UPDATE});

    Inventory(0, {Goods(3, 7001, 50, 1)});
    ClearNotices();
    // Index 3 is on sale and its stock goes from 50 to 49. Index 8 is not, and its entry must do
    // no harm.
    Receive(ShopUpdateMessage::kId, 0, std::vector<ShopUpdateEntry>{{3, 49}, {8, 2}});
    EXPECT_EQ(Shops().QueryShopGoods(3)->stGoods.nStock, 49u);
    notices = TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    // The notice holds the number of entries and then their indexes. The new stock is not
    // included, so a receiver has to ask the shop for it.
    auto update = notices[0].Payload();
    EXPECT_EQ(update.U32(), 2u);
    EXPECT_EQ(update.U32(), 3u);
    EXPECT_EQ(update.U32(), 8u) << "absent from the shop, listed all the same";
    EXPECT_TRUE(update.AtEnd());

    // Short messages are dropped; a short inventory keeps what it holds.
    ReceiveBytes(ShopServerResponse::kId, Builder().u8(6).u16(1).bytes());
    ReceiveBytes(ShopUpdateMessage::kId, Builder().u16(2).u16(3).u32(1).bytes());
    EXPECT_TRUE(Notices().empty());
    Builder shortInventory;
    const Bytes one = Goods(5, 7005, 1, 1);
    // The count says 3 but one record follows. Unlike the short update above, this message still
    // opens a shop, with the one record that could be read.
    shortInventory.u16(3).u8(0).raw(one.data(), one.size());
    ReceiveBytes(ShopInventoryMessage::kId, shortInventory.bytes());
    ASSERT_NE(Shops().GetCurrentShop(), nullptr);
    EXPECT_EQ(Shops().GetCurrentShop()->GetGoodsTableSize(), 1u);
}

} // namespace
