// Shop, sale-agent and goods messages.
#include "CatalogueTestSupport.h"

#include "ShopMessages.h"

#include <gtest/gtest.h>

#include <cstring>

using wire::Builder;
using wire::Bytes;
using wire::DecodeAs;
using wire::Payload;

namespace {

// One item entry exactly as long as the decoder expects. No length goes before an item, so a field
// missing here would shift everything behind it. The id comes back as nTemplateId.
Bytes ItemFields(uint32_t id)
{
    Builder b;
    b.u32(id).u32s(11).u8(0).u32s(6).u8(0).u8(0).u8(0).u8(0).u32s(4).u16(12).u32s(12).chars(36).chars(37).u32s(4);
    return b;
}

} // namespace

TEST(ShopMessages, SentMessagesOnTheWire)
{
    // Four characters are set in each password, but on the wire each fills a field of 36 bytes, as
    // the expected row for 254 shows.
    LockPasswordEntry lock;
    lock.nValue1 = 1;
    std::memcpy(lock.byPassword1, "1234", 4);
    std::memcpy(lock.byPassword2, "5678", 4);
    struct Case {
        uint16_t id;
        Bytes payload;
        Bytes expected;
    };
    // The payloads are built by the real constructors while the table is filled. Some values are
    // picked to show their width: 0x0203 has two different bytes, so a wrong byte order is seen,
    // and 0x100000000 would turn into 0 in a 32-bit field.
    const Case cases[] = {
        // Operation 1 buys: {1, 10, goods position, count, 0}.
        {59, Payload(ShopRequestMessage(0, 1, 10, 0x0203, 5, 0)), Builder().u8(1).u8(10).u16(0x0203).u32(5).u8(0)},
        {108, Payload(BuyItemFromSaleAgent(0, "G-77")), Builder().str("G-77")},
        {107, Payload(SellItemBySaleAgent(0, 3, 4, 0x100000000ull, 0)),
         Builder().u16(3).u32(4).u64(0x100000000ull).u64(0)},
        {109, Payload(RetakeItemFromSaleAgent(0, "G-78")), Builder().str("G-78")},
        {112, Payload(QueryDummyCoin(0, 1)), Builder().u32(1)},
        {113, Payload(BuyGoodsMessage(0, 6, 7)), Builder().u32(6).u32(7)},
        {254, Payload(OptWorthLockPwdReq(0, lock)), Builder().u32(1).chars(36, "1234").chars(36, "5678").u32(0).u32(0)},
    };
    std::set<uint16_t> ids;
    for (const Case& c : cases) {
        // Both sides are bare bytes, so the class name is printed to tell which row failed.
        EXPECT_EQ(c.payload, c.expected) << wire::FindSent(c.id)->szClass;
        ids.insert(c.id);
    }
    // The ids sent above are joined by the nine received ones, which the next test decodes one by
    // one. A new message in this group has to be added on one side or the other.
    wire::ExpectCovered("ShopMessages", ids, {1091, 1250, 1259, 1150, 1151, 1152, 1155, 1156, 1447});
}

TEST(ShopMessages, ReceivedMessagesDecode)
{
    Builder goods;
    goods.u16(2).u8(3);
    // Each entry takes 84 bytes. The first word covers two 16-bit fields: 0x00010001 gives goods
    // index 1 and then the value 1. Twenty more words follow, 7 in the first entry and 8 in the
    // second, so the last field, the bind type, reads 8 for entry 1.
    for (uint32_t i = 0; i < 2; ++i)
        goods.u32(0x00010000 + i).u32s(20, 7 + i);
    auto shop = DecodeAs<ShopInventoryMessage>(goods);
    EXPECT_EQ(shop->wCount, 2);
    EXPECT_EQ(shop->byShopType, 3);
    ASSERT_EQ(shop->aGoods.size(), 2u);
    EXPECT_EQ(shop->GetGoods(1).GetPosition(), 1);
    EXPECT_EQ(shop->GetGoods(1).nBindType, 8);

    auto response = DecodeAs<ShopServerResponse>(Builder().u8(1).u32(2));
    EXPECT_EQ(response->nValue, 2u);
    // A count of 2, then pairs of a 16-bit index and a 32-bit value: 4 with 40 and 5 with 50.
    auto update = DecodeAs<ShopUpdateMessage>(Builder().u16(2).u16(4).u32(40).u16(5).u32(50));
    ASSERT_EQ(update->vUpdates.size(), 2u);
    EXPECT_EQ(update->vUpdates[1].wIndex, 5);
    EXPECT_EQ(update->vUpdates[1].nValue, 50u);

    auto sale = DecodeAs<NotifySellAgentResult>(
        Builder().u8(1).u8(2).u8(3).str("sold").u64(0x500000000ull).u32(6).u16(1).add(ItemFields(9001)));
    EXPECT_EQ(sale->byResult3, 3);
    EXPECT_EQ(sale->strText, "sold");
    ASSERT_EQ(sale->vItems.size(), 1u);
    EXPECT_EQ(sale->vItems[0].nTemplateId, 9001u);

    auto state = DecodeAs<UpdateStateFromSaleAgent>(Builder().str("up").u32(2).u64(3));
    EXPECT_EQ(state->nValue64, 3u);
    EXPECT_EQ(DecodeAs<NotifyURLAddr>(Builder().str("http://sale.example/").u32(0))->strURL, "http://sale.example/");
    EXPECT_EQ(DecodeAs<NotifyDummyCoin>(Builder().u64(0x123456789ull))->nGamePoints, 0x123456789ull);
    // Cut to 32 bits, 0x100000005 would come back as 5, so the comparison covers the upper half as
    // well.
    auto goodsResult = DecodeAs<NotifyGoodsResult>(Builder().u32(0).u64(0x100000005ull).u32(6).str("ok"));
    EXPECT_EQ(goodsResult->nValue64, 0x100000005ull);
    EXPECT_EQ(DecodeAs<OptWorthLockPwdRes>(Builder().u32(3))->nResult, 3u);
}

// A goods entry as the server sends it, every word its own, read back
// through the entry's names.
TEST(ShopMessages, GoodsEntryReadsEveryFieldByName)
{
    Builder goods;
    goods.u16(1).u8(0);
    goods.u16(0x0102)      // goods index
        .u16(0xB0)         // not interpreted
        .u32(20001)        // item template
        .u32(49)           // stock
        .u32(5)            // units per purchase
        .u32(0xB4)         // a word no reader places
        .u32(3).u32(120).u32(0)      // price 0: silver
        .u32(9).u32(2).u32(30001)    // price 1: two token items
        .u32(1).u32(12).u32(400)     // condition 0: renown
        .u32(2).u32(3).u32(1)        // condition 1: title
        .u32(3).u32(0).u32(55)       // condition 2: tussle points
        .u32(uint32_t(-1));          // bind type: the template's
    auto shop = DecodeAs<ShopInventoryMessage>(goods);
    ASSERT_EQ(shop->aGoods.size(), 1u);
    const ShopGoodsEntry& entry = shop->GetGoods(0);
    EXPECT_EQ(entry.wGoodsIndex, 0x0102);
    EXPECT_EQ(entry.GetPosition(), 0x0102);
    EXPECT_EQ(entry.wUnplaced, 0xB0);
    EXPECT_EQ(entry.nTemplateId, 20001u);
    EXPECT_EQ(entry.nStock, 49u);
    EXPECT_EQ(entry.nUnits, 5u);
    EXPECT_EQ(entry.dwUnplaced4, 0xB4u);
    // Three words per price: kind, amount, item template. The amount is compared as a signed
    // number, the other two as unsigned ones.
    const uint32_t prices[2][3] = {{3, 120, 0}, {9, 2, 30001}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(entry.stPrices[i].nKind, prices[i][0]) << i;
        EXPECT_EQ(entry.stPrices[i].nAmount, int32_t(prices[i][1])) << i;
        EXPECT_EQ(entry.stPrices[i].nItemTemplateId, prices[i][2]) << i;
    }
    const int32_t conditions[3][3] = {{1, 12, 400}, {2, 3, 1}, {3, 0, 55}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entry.stConditions[i].nKind, uint32_t(conditions[i][0])) << i;
        EXPECT_EQ(entry.stConditions[i].nValueA, conditions[i][1]) << i;
        EXPECT_EQ(entry.stConditions[i].nValueB, conditions[i][2]) << i;
    }
    // The word 0xFFFFFFFF is read as a signed number.
    EXPECT_EQ(entry.nBindType, -1);
}

TEST(ShopMessages, InventoryCountBeyondThePayloadGivesZeroEntries)
{
    Builder b;
    // The count promises 5, but the payload holds one entry of 84 bytes and 40 bytes of the next.
    b.u16(5).u8(1).u32(0x0003).u32s(20, 1).u32s(10, 2); // one whole entry and part of another
    const ShopInventoryMessage shop(wire::Received(1091, b));
    EXPECT_FALSE(shop.IsValid());
    EXPECT_EQ(shop.wCount, 5);
    ASSERT_EQ(shop.aGoods.size(), 1u);
    EXPECT_EQ(shop.GetGoods(0).GetPosition(), 3);
    // Indexes below wCount for which nothing was read give an entry of zeros, so a caller that
    // loops up to the count stays in range on a short message.
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(shop.GetGoods(i).GetPosition(), 0u);
        EXPECT_EQ(shop.GetGoods(i).nBindType, 0);
    }
    // The partial entry is not read.
    EXPECT_EQ(shop.GetBuffer()->Remaining(), 40);

    // 65535 entries promised by a tiny payload: nothing is allocated for them.
    const ShopInventoryMessage greedy(wire::Received(1091, Builder().u16(0xFFFF).u8(1)));
    EXPECT_FALSE(greedy.IsValid());
    EXPECT_EQ(greedy.aGoods.capacity(), 0u);
}

TEST(ShopMessages, RepairRequestEmbedsWholeWithItsHeader)
{
    // Operation 6 travels inside the use-item wrapper as the whole message,
    // header included: its own 16-byte header and 9 bytes of fields.
    const ShopRequestMessage repair(0, 6, 0, 0, 0, 1);
    EXPECT_EQ(repair.GetBuffer()->GetLength(), 16 + 9);
    // The header starts with two bytes of size, and the message id follows at offset 2. The
    // wrapped message is complete only if this id is in place.
    EXPECT_EQ(LoadLE16(repair.GetBuffer()->GetData() + 2), 59);
    EXPECT_EQ(Payload(repair), Builder().u8(6).u8(0).u16(0).u32(0).u8(1).bytes());
}
