// Guild activity, member, building, title and science messages; guild
// storehouse, guild battle and challenge messages.
#include "CatalogueDecode.h"
#include "StoredItemMessages.h"
#include "GuildMemberMessages.h"
#include "GuildStoreMessages.h"

#include <gtest/gtest.h>

using wire::W;
namespace rec = wire::rec;

namespace {

// These helpers each append one record in wire order and return the same writer, so that list()
// and r() can take them as building blocks for the rows below.
W& GuildAct(W& w) { return w.n32(6).text(256); }
W& GuildActTemplate(W& w) { return w.n32(6).text(64); }
W& GuildClanMember(W& w) { return w.n32().text(36).n32(2); }
W& RevengeTeleport(W& w) { return w.n32(3).text(36).n32().text(36).n32().text(36).n32(2); }
W& TrumpRank(W& w) { return w.n32().n64(); }
W& TitleName(W& w) { return w.n32(2).text(64); }
// The count 7 must agree with the 14 words after it, which are seven pairs of two.
W& StoreHeader(W& w)
{
    w.n32().n64().n32().u16(7);
    return w.n32(14);
}
W& StoreOp(W& w) { return w.n32().text(36).n32().n8().n32(2).n64(); }
// Fourteen counted quotas, the same table size that GuildStoreItemQuotaPosition keeps to below.
W& StoreQuota(W& w) { return w.n32(2).u16(14).n32(14); }
// Fills all four slots; the empty slot list has its own test further down.
W& ChallengeInfo(W& w) { return w.n32(3).n8(2).list(4, rec::SlotValueEntry); }
W& GuildList(W& w) { return w.n32(3).s(); }
// The battle's fixed part has the same eight words as a building entry, and only the text behind
// it is added.
W& BattleInfo(W& w) { return rec::GuildBuildingEntry(w).s(); }
// A stored item with three data bytes.
W& JudgeItem(W& w) { return rec::ItemBlock(w).n8().u16(3).n8(3); }

} // namespace

TEST(GuildMemberMessages, SentOnTheWire)
{
    // A row gives the class, its message id, a message built with sample values and the payload
    // expected from it.
    const wire::SentRow rows[] = {
        KYV_SENT(GuildScienceAllocRequest, 185, GuildScienceAllocRequest(0, 31), .u32(31)),
        KYV_SENT(GuildScienceTreeRequest, 186, GuildScienceTreeRequest(0, 2), .u32(2)),
    };
    wire::CheckSentRows(rows);
}

TEST(GuildMemberMessages, ReceivedReadEveryField)
{
    const wire::RecvRow rows[] = {
        KYV_RECV(NotifyGuildActList, 1219, .n32().list(2, GuildAct)),
        KYV_RECV(NotifyGuildActTimes, 1220, .u16(2).n32(2)),
        KYV_RECV(NotifyGActTemplate, 1221, .list(2, GuildActTemplate)),
        KYV_RECV(GuildPlayerMemberNotify, 1303, .u8(1).n32().u16(2).n32(2)),
        KYV_RECV(GuildClanMemberNotify, 1304, .u8(3).n32().list(2, GuildClanMember)),
        KYV_RECV(UpdateScienceTree, 1310, .n32().u32(2)),
        KYV_RECV(GuildScienceTreeResponse, 1311, .n32().list(3, rec::IntTriple)),
        KYV_RECV(GuildScienceEffectResult, 1313, .n32(2)),
        KYV_RECV(GuildBuildingDataNotify, 1345, .n32().list(2, rec::GuildBuildingEntry)),
        // The list comes first, the word after it.
        KYV_RECV(PvpRevengeTeleportList, 1389, .list(2, RevengeTeleport).n32()),
        KYV_RECV(GuildTrumpRankInfoNotify, 1407, .list(3, TrumpRank)),
        KYV_RECV(GuildTitleNameList, 1445, .list(2, TitleName)),
    };
    wire::CheckRecvRows(rows);
}

TEST(GuildStoreMessages, SentOnTheWire)
{
    // An empty last argument means that the request carries no payload.
    const wire::SentRow rows[] = {
        // Operation 2 with the values 3, 16 and 9: low word 16 x 256 + 3, high word 9.
        KYV_SENT(GuildStoreHouseOperateRequest, 203,
                 GuildStoreHouseOperateRequest(0, 2, 5, GuildStoreHousePackValue(2, 3, 16, 9)),
                 .u32(2).u16(5).u32(4099).u32(9)),
        KYV_SENT(GuildStoreHouseSetTitleRequest, 205, GuildStoreHouseSetTitleRequest(0, 3, "Ore"), .u16(3).str("Ore")),
        KYV_SENT(GuildListRequest, 217, GuildListRequest(0, 0xFFFF), .u32(0xFFFF)),
        KYV_SENT(GuildBattleActionRequest, 218, GuildBattleActionRequest(0, 1, 2, 3, 4, 5),
                 .u8(1).u32(2).u32(3).u32(4).u32(5)),
        KYV_SENT(JoinGuildBattleRequest, 219, JoinGuildBattleRequest(0), ),
        KYV_SENT(RequestChallengeInfo, 223, RequestChallengeInfo(0), ),
    };
    wire::CheckSentRows(rows);
}

TEST(GuildStoreMessages, OperationRequestIsExactlyItsSize)
{
    // The payload is 4 + 2 + 4 + 4 = 14 bytes behind 16 bytes that come first. The length word at
    // the start, the capacity and the written length must all be 30, so the buffer has no spare
    // room.
    const GuildStoreHouseOperateRequest op(0, 4, 1, GuildStoreHousePackValue(4, 5000, 7, 7));
    EXPECT_EQ(LoadLE16(op.GetBuffer()->GetData()), 16 + 14);
    EXPECT_EQ(op.GetBuffer()->GetCapacity(), 16 + 14);
    EXPECT_EQ(op.GetBuffer()->GetLength(), 16 + 14);
}

TEST(GuildStoreMessages, OperationArgumentPacking)
{
    struct Case {
        uint32_t op, v1, v2, v3;
        uint64_t expected;
    };
    // In the second rights row 0x1FF keeps its low 8 bits, 0xFF, and 0x01000002 its low 24 bits,
    // 2, which makes 2 * 256 + 255 = 0x2FF. Operations 0 and 8 lie outside the known range and
    // pack to 0, as does operation 1.
    const Case cases[] = {
        {1, 9, 9, 9, 0},                              // opening an area carries nothing
        {2, 3, 16, 9, (9ull << 32) | 4099},           // rights: 8 + 24 + 32 bits
        {3, 0x1FF, 0x01000002, 1, (1ull << 32) | 0x2FF}, // each part cut to its width
        {4, 5000, 7, 7, 5000},                        // money: the amount alone
        {5, 0xFFFFFFFF, 7, 7, 0xFFFFFFFFull},
        {6, 12, 34, 7, (34ull << 32) | 12},           // items: slot low, value high
        {7, 12, 34, 7, (34ull << 32) | 12},
        {0, 1, 2, 3, 0},
        {8, 1, 2, 3, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuildStoreHousePackValue(c.op, c.v1, c.v2, c.v3), c.expected) << c.op;
}

TEST(GuildStoreMessages, RightsAndQuotaIndicesStayInsideTheirTables)
{
    GuildStoreRights rights;
    // Undoes the packing: the low byte of 4099 is the index 3, the 24 bits above it give 16, and
    // the high word is 9.
    ASSERT_TRUE(GuildStoreHouseUnpackRights((9ull << 32) | 4099, rights));
    EXPECT_EQ(rights.nIndex, 3u);
    EXPECT_EQ(rights.nValue1, 16u);
    EXPECT_EQ(rights.nValue2, 9u);
    // 6 is the last index accepted, so the table has seven rows.
    EXPECT_TRUE(GuildStoreHouseUnpackRights(6, rights));
    // Cleared first, because the call above left the index at 6 and a write by a refused call
    // could not be told from it.
    rights = {};
    EXPECT_FALSE(GuildStoreHouseUnpackRights(7, rights));
    EXPECT_FALSE(GuildStoreHouseUnpackRights(0xFF, rights));
    EXPECT_EQ(rights.nIndex, 0u); // nothing written for a refused index

    // What a request packs reads back whole below the first value's top bit;
    // that bit is the sign the shift keeps.
    ASSERT_TRUE(GuildStoreHouseUnpackRights(GuildStoreHousePackValue(2, 6, 0x7FFFFF, 0x80000001u), rights));
    EXPECT_EQ(rights.nIndex, 6u);
    EXPECT_EQ(rights.nValue1, 0x7FFFFFu);
    EXPECT_EQ(rights.nValue2, 0x80000001u);
    // The low word is 0xFFFFFF06. Shifted right by 8 as a signed number it gives 0xFFFFFFFF, not
    // the 0xFFFFFF that was packed, so first values from 0x800000 up do not survive the round
    // trip.
    ASSERT_TRUE(GuildStoreHouseUnpackRights(GuildStoreHousePackValue(2, 6, 0xFFFFFF, 0), rights));
    EXPECT_EQ(rights.nValue1, 0xFFFFFFFFu);

    // The position is twice the high byte plus the low byte: 0x0102 gives 1 * 2 + 2 = 4. Only 0 to
    // 13 are valid, so 0x000D is the last position and 0x000E already gives -1.
    EXPECT_EQ(GuildStoreItemQuotaPosition(0x0102), 4);
    EXPECT_EQ(GuildStoreItemQuotaPosition(0x0000), 0);
    EXPECT_EQ(GuildStoreItemQuotaPosition(0x060D), -1); // 25
    EXPECT_EQ(GuildStoreItemQuotaPosition(0x060B), -1); // 23
    EXPECT_EQ(GuildStoreItemQuotaPosition(0x000D), 13);
    EXPECT_EQ(GuildStoreItemQuotaPosition(0x000E), -1);
    EXPECT_EQ(GuildStoreItemQuotaPosition(0xFFFF), -1);
}

TEST(GuildStoreMessages, ReceivedReadEveryField)
{
    // In the last row the key 0x0102 is a fixed value that maps to a valid quota position, 4.
    const wire::RecvRow rows[] = {
        KYV_RECV(GuildStoreHouseOperateResponse, 1339, .u32(4).u32(2).n16().n64()),
        KYV_RECV(GuildStoreHouseHeaderNotify, 1340, .r(StoreHeader)),
        KYV_RECV(GuildStoreHouseItemDetail, 1343, .n8().n16().r(JudgeItem)),
        KYV_RECV(GuildStoreHouseOperationRecord, 1344, .n32().list(2, StoreOp)),
        KYV_RECV(GuildStoreHouseSetTitleResponse, 1348, .u32(1).n16().s()),
        KYV_RECV(GuildStoreCharQuotaNotify, 1350, .r(StoreQuota)),
        KYV_RECV(GuildChallengeInfoMessage, 1365, .n32().list(2, ChallengeInfo)),
        KYV_RECV(GuildListResponse, 1369, .list(2, GuildList)),
        KYV_RECV(GuildBattleInfoNotify, 1370, .u8(2).list(2, BattleInfo)),
        KYV_RECV(GuildBattleScoreNotify, 1371, .n32(2).s().s()),
        KYV_RECV(GuildStoreCharMoneyQuotaUpdate, 1384, .n32()),
        KYV_RECV(GuildStoreCharItemQuotaUpdate, 1385, .u16(0x0102).n32()),
    };
    wire::CheckRecvRows(rows);
}

TEST(GuildStoreMessages, ChallengeAndBattleEdges)
{
    // A challenge entry whose slot list has the count 0 ends right after it.
    const GuildChallengeInfoMessage challenge(
        wire::Received(1365, W().u32(1).u16(1).u32(1).u32(2).u32(3).u8(4).u8(5).u16(0)));
    EXPECT_TRUE(challenge.IsValid());
    ASSERT_EQ(challenge.vEntries.size(), 1u);
    // Nothing may remain: a reader that expected a slot after the count 0 would run past the end
    // and clear the valid flag.
    EXPECT_EQ(challenge.GetBuffer()->Remaining(), 0);
    // A battle entry with an empty text ends after its length word.
    const GuildBattleInfoNotify battle(wire::Received(1370, W().u8(0).u16(1).rep(8, 1).u16(0)));
    EXPECT_TRUE(battle.IsValid());
    ASSERT_EQ(battle.vEntries.size(), 1u);
    EXPECT_EQ(battle.GetBuffer()->Remaining(), 0);
}

TEST(StoredItemMessages, AreaItemsBehindA32BitCount)
{
    W w;
    w.u16(3);
    // The 23 words run from 100 to 122, so checking the first and the last shows both a shift and
    // a wrong count.
    for (uint32_t i = 0; i < 23; ++i)
        w.u32(100 + i);
    // The count is a full 32-bit word here, unlike the 16-bit counts of the challenge and battle
    // lists above.
    w.u32(2).r(JudgeItem);
    // The second entry: no data (length 0), nothing more read for it.
    w.fill(236, 0x11).u8(9).u16(0);
    const GuildStoreHouseAreaFixNotify area(wire::Received(1342, w));
    EXPECT_TRUE(area.IsValid());
    EXPECT_EQ(area.nArea, 3);
    EXPECT_EQ(area.areaInfo[0], 100u);
    EXPECT_EQ(area.areaInfo[22], 122u);
    EXPECT_EQ(area.nItemCount, 2u);
    ASSERT_EQ(area.vItems.size(), 2u);
    EXPECT_EQ(area.vItems[0].wDataLen, 3);
    EXPECT_EQ(area.vItems[1].byValue, 9);
    EXPECT_EQ(area.vItems[1].wDataLen, 0);
    EXPECT_EQ(area.GetBuffer()->Remaining(), 0);
}

TEST(StoredItemMessages, HostileCountsMakeOnlyTheRecordsSent)
{
    // A count of four billion with one record behind it: one record, flag clear.
    W w;
    // The 92 zero bytes stand for the 23 area words.
    w.u16(1).zeros(92).u32(0xFFFFFFFFu).r(JudgeItem);
    const GuildStoreHouseAreaFixNotify area(wire::Received(1342, w));
    EXPECT_FALSE(area.IsValid());
    // nItemCount keeps the number as sent, even when it is false. Code that walks the items must
    // go by vItems.size().
    EXPECT_EQ(area.nItemCount, 0xFFFFFFFFu);
    EXPECT_EQ(area.vItems.size(), 1u);

    // No byte follows the count, so not even a first record is made. 70000 also does not fit into
    // 16 bits.
    const JudgeItemListNotify list(wire::Received(1271, W().u32(70000)));
    EXPECT_FALSE(list.IsValid());
    EXPECT_TRUE(list.vItems.empty());
}

TEST(StoredItemMessages, JudgeDataLengthRules)
{
    // Length 141: no data kept and the next entry starts right after the length.
    W w;
    // 140 bytes is the longest data an entry keeps, so 141 is the first length over the limit and
    // 140 the last within it. The fill values 1 and 2 differ, so a reader that skipped 141 bytes
    // would lose the start of the second entry.
    w.u32(2).fill(236, 1).u8(1).u16(141).fill(236, 2).u8(2).u16(140).fill(140, 0xEE);
    const JudgeItemListNotify list(wire::Received(1271, w));
    EXPECT_TRUE(list.IsValid());
    ASSERT_EQ(list.vItems.size(), 2u);
    // The length stays 141 although no data was kept, and the message still counts as valid. Code
    // that uses wDataLen to read abyData must compare it with 140 first.
    EXPECT_EQ(list.vItems[0].wDataLen, 141);
    EXPECT_EQ(list.vItems[0].abyData[0], 0);
    EXPECT_EQ(list.vItems[1].byValue, 2);
    EXPECT_EQ(list.vItems[1].abyData[139], 0xEE);

    // A length beyond the data left: the entry keeps what is there, flag clear.
    const JudgeItemListNotify cut(wire::Received(1271, W().u32(1).fill(236, 3).u8(0).u16(10).u8(7).u8(8)));
    // Ten bytes are announced and two arrive. Unlike the case with nothing behind the count, the
    // entry stays, because its fixed part was read in full.
    EXPECT_FALSE(cut.IsValid());
    ASSERT_EQ(cut.vItems.size(), 1u);
    EXPECT_EQ(cut.vItems[0].abyData[0], 7);
    EXPECT_EQ(cut.vItems[0].abyData[1], 8);
    EXPECT_EQ(cut.GetBuffer()->Remaining(), 0);

    // A count of 0 is a complete message, so an empty list alone is no sign of an error; IsValid
    // tells the two apart.
    const JudgeItemListNotify empty(wire::Received(1271, W().u32(0)));
    EXPECT_TRUE(empty.IsValid());
    EXPECT_TRUE(empty.vItems.empty());
}
