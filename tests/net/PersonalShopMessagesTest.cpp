// Personal shop messages.
#include "CatalogueDecode.h"
#include "PersonalShopRecords.h"
#include "PersonalShopMessages.h"

#include <gtest/gtest.h>

using wire::W;
namespace rec = wire::rec;

namespace {
W& PersonalShop(W& w) { return w.n32(3).n8().text(65); }
// A board entry with an item and a partner block but no trump block.
W& BoardEntry(W& w)
{
    // The three u8 flags each say whether a block follows: 1 brings the item block, 0 leaves the
    // trump block out, 1 brings the partner block. CountsAndCutBlocks checks this same pattern on
    // the decoded entry.
    w.n32(4).s().s().u8(1);
    rec::ItemBlock(w);
    w.u8(0).u8(1);
    return rec::PartnerInfoBlock(w);
}
} // namespace

TEST(PersonalShopMessages, SentOnTheWire)
{
    // Six different values, so that two swapped words would show.
    ShopGridEntry grid;
    grid.dwValues = {1, 2, 3, 4, 5, 6};
    // Each row holds the expected id and payload of one request. The leading 0 passed to every
    // constructor is no part of the payload.
    const wire::SentRow rows[] = {
        KYV_SENT(PersonalShopOperationRequest, 187, PersonalShopOperationRequest(0, 1), .u32(1)),
        KYV_SENT(ChangeShopStyleRequest, 188, ChangeShopStyleRequest(0, 3), .u32(3)),
        KYV_SENT(ShopAddGoodsRequest, 189, ShopAddGoodsRequest(0, grid), .u32(1).u32(2).u32(3).u32(4).u32(5).u32(6)),
        KYV_SENT(ShopRemoveGoodsRequest, 190, ShopRemoveGoodsRequest(0, 7, 8), .u32(7).u32(8)),
        // Called with (1, 2, 3, 4, 5): the second argument is not used.
        KYV_SENT(ShopTradeRequest, 191, ShopTradeRequest(0, 1, 3, 4, 5), .u32(1).u32(3).u32(4).u32(5)),
        KYV_SENT(OtherPlayerOperateShopRequest, 192, OtherPlayerOperateShopRequest(0, 1, 3), .u32(1).u32(3)),
        KYV_SENT(ChangeShopNameRequest, 193, ChangeShopNameRequest(0, "Bargains"), .str("Bargains")),
        KYV_SENT(LeaveMessageRequest, 194, LeaveMessageRequest(0, 1, 4, "hello"), .u32(1).u32(4).str("hello")),
        KYV_SENT(ClearShopMessageRequest, 195, ClearShopMessageRequest(0, 4711), .u32(4711)),
    };
    wire::CheckSentRows(rows);
}

TEST(PersonalShopMessages, ReceivedReadEveryField)
{
    // Messages 1322 and 1324 are not in this table; the tests below build them by hand to vary
    // their counts and flags.
    const wire::RecvRow rows[] = {
        KYV_RECV(CharPersonalShopListPacket, 1316, .n32().list(2, PersonalShop)),
        KYV_RECV(NotifyShopStateChange, 1317, .u16(2).n32(2).n32().u32(1)),
        KYV_RECV(NotifyPageGridDetail, 1318, .r(rec::ShopGridEntry)),
        KYV_RECV(NotifyShopState, 1319, .u32(3)),
        KYV_RECV(NotifyCurrentShopStyle, 1320, .n32(2)),
        KYV_RECV(PersonalShopBuyPageDetail, 1321, .list(2, rec::ShopGridEntry).n32()),
        KYV_RECV(ChangeShopNameResponse, 1323, .n32()),
        KYV_RECV(ShopMessgeUpdate, 1325, .n32().r(BoardEntry)),
        KYV_RECV(PersonalShopOwnerMessage, 1326, .s()),
        KYV_RECV(NotifySalerMoneyFlow, 1444, .n32().n64()),
    };
    wire::CheckRecvRows(rows);
}

TEST(PersonalShopMessages, SaleGridBlocksFollowTheirFlags)
{
    ShopSaleGridEntry bare;
    bare.nGridKey = 5;
    CPacketBuffer b;
    b.InitForSend(0, 1, 0);
    Put(b, bare);
    // The 16 bytes are the header in front of the payload. The 246 are two u32, the item block and
    // two zero flag bytes, so the item block takes 236.
    EXPECT_EQ(b.GetLength(), 16 + 246);

    ShopSaleGridEntry full;
    full.byHasTrump = 1;
    full.byHasPartner = 1;
    full.pPartner = std::make_unique<PartnerInfoBlock>();
    CPacketBuffer c;
    c.InitForSend(0, 1, 0);
    Put(c, full);
    // The two flagged blocks add 272 bytes: 518 - 246.
    EXPECT_EQ(c.GetLength(), 16 + 518);

    // Three entries: none, a trump only, both blocks.
    W w;
    w.u32(3);
    w.u32(10).u32(1);
    rec::ItemBlock(w);
    w.u8(0).u8(0);
    w.u32(11).u32(2);
    rec::ItemBlock(w);
    w.u8(1);
    rec::TrumpInfoBlock(w);
    w.u8(0);
    w.u32(12).u32(3);
    rec::ItemBlock(w);
    w.u8(1);
    rec::TrumpInfoBlock(w);
    // The flag is not limited to 1: a 2 announces the partner block as well. The comparison at the
    // end also needs the 2 itself written back.
    w.u8(2);
    rec::PartnerInfoBlock(w);
    const PersonalShopSalePageDetail page(wire::Received(1322, w));
    EXPECT_TRUE(page.IsValid());
    // Nothing may be left over: an entry read with the wrong length would shift those behind it.
    EXPECT_EQ(page.GetBuffer()->Remaining(), 0);
    ASSERT_EQ(page.vGrids.size(), 3u);
    EXPECT_EQ(page.vGrids[0].nGridKey, 10u);
    EXPECT_FALSE(page.vGrids[0].pTrump);
    EXPECT_FALSE(page.vGrids[0].pPartner);
    EXPECT_TRUE(page.vGrids[1].pTrump);
    EXPECT_FALSE(page.vGrids[1].pPartner);
    EXPECT_TRUE(page.vGrids[2].pTrump);
    ASSERT_TRUE(page.vGrids[2].pPartner);

    // Writing the entries back gives the received bytes again.
    CPacketBuffer out;
    out.InitForSend(0, 1, 0);
    // Put writes a single entry, so the count has to be written here first.
    out.AppendU32(3);
    for (const ShopSaleGridEntry& e : page.vGrids)
        Put(out, e);
    EXPECT_EQ(wire::Bytes(out.GetData() + 16, out.GetData() + out.GetLength()), w.get());
}

TEST(PersonalShopMessages, CountsAndCutBlocks)
{
    // 0 or a negative count reads nothing.
    const PersonalShopSalePageDetail none(wire::Received(1322, W().u32(0)));
    EXPECT_TRUE(none.IsValid());
    EXPECT_TRUE(none.vGrids.empty());
    // 0x80000000 is the lowest signed 32-bit value. Taken as unsigned it would ask for two billion
    // entries, and the 300 zero bytes behind it would be enough to supply one.
    const PersonalShopSalePageDetail negative(wire::Received(1322, W().u32(0x80000000u).zeros(300)));
    EXPECT_TRUE(negative.vGrids.empty());

    // A flagged block that is cut short is not read and leaves no block behind.
    W cut;
    cut.u32(1).u32(1).u32(1);
    rec::ItemBlock(cut);
    cut.u8(1).zeros(100);
    const PersonalShopSalePageDetail page(wire::Received(1322, cut));
    EXPECT_FALSE(page.IsValid());
    // The entry itself stays in the list although its trump block was cut; IsValid() is what tells
    // that the packet was short.
    ASSERT_EQ(page.vGrids.size(), 1u);
    EXPECT_FALSE(page.vGrids[0].pTrump);

    // A huge count with one board entry behind it.
    W board;
    board.u8(1).u32(1000000).r(BoardEntry);
    const PersonalShopMessageDetail detail(wire::Received(1324, board));
    EXPECT_FALSE(detail.IsValid());
    EXPECT_EQ(detail.byAppend, 1);
    // The count does not size the list: reading stops when the bytes run out, so a claimed million
    // leaves the single entry that was really there.
    ASSERT_EQ(detail.vEntries.size(), 1u);
    EXPECT_TRUE(detail.vEntries[0].pItem);
    EXPECT_FALSE(detail.vEntries[0].pTrump);
    EXPECT_TRUE(detail.vEntries[0].pPartner);

    W two;
    // The second entry can be read only if the first used up exactly its own blocks.
    two.u8(0).u32(2).r(BoardEntry).r(BoardEntry);
    const PersonalShopMessageDetail both(wire::Received(1324, two));
    EXPECT_TRUE(both.IsValid());
    EXPECT_EQ(both.vEntries.size(), 2u);
    EXPECT_EQ(both.GetBuffer()->Remaining(), 0);
}
