// The shared records of guild, clan and group-activity messages.
#include "CatalogueTestSupport.h"

#include "GuildRecords.h"

#include <gtest/gtest.h>

using wire::Builder;
using wire::Bytes;
using wire::ReadRecord;
using wire::WriteRecord;

TEST(GuildRecords, RecordsReadTheirFieldsInOrder)
{
    const auto guild = ReadRecord<GuildDataEntry>(Builder()
                                                      .u32(12)
                                                      .chars(36, "Owls")
                                                      .u32s(15, 1)
                                                      .chars(256, "a")
                                                      .chars(256, "b")
                                                      .chars(512, "c")
                                                      .chars(64, "d")
                                                      .u32s(4, 2)
                                                      .chars(64, "e")
                                                      .u32s(7, 3));
    EXPECT_STREQ(guild.szName, "Owls");
    EXPECT_STREQ(guild.szUnplaced153, "c");
    EXPECT_EQ(guild.dwUnplaced317[6], 3u);

    const auto op = ReadRecord<GuildStoreHouseOpEntry>(
        Builder().u32(1).chars(36, "Al").u32(2).u8(3).u32(4).u32(5).u64(0x600000000ull));
    EXPECT_EQ(op.nValue5, 0x600000000ull);

    const auto revenge = ReadRecord<PvpRevengeTeleportEntry>(
        Builder().u32s(3, 1).chars(36, "A").u32(2).chars(36, "B").u32(3).chars(36, "C").u32(4).u32(5));
    EXPECT_STREQ(revenge.szName3, "C");
    EXPECT_EQ(revenge.nValue4, 5u);

    const auto act = ReadRecord<ActStateEntry>(Builder().u32(5).u16(1).u16(2).u32s(8, 1).chars(256, "Run").u32(6).u32(7));
    EXPECT_EQ(act.wValue2, 2);
    EXPECT_EQ(act.nValue2, 7u);

    const auto building = ReadRecord<BuildingInfoEntry>(Builder().u64(9).u32s(8, 4));
    EXPECT_EQ(building.stBuilding.dwValues[7], 4u);
    EXPECT_EQ(ReadRecord<GuildListEntry>(Builder().u32s(3).str("Owls")).strName, "Owls");
    EXPECT_EQ(ReadRecord<GuildTrumpRankEntry>(Builder().u32(1).u64(2)).nScore, 2u);
}

// The clan record as the server sends it (692 bytes in memory), every field a
// value of its own, read back through the record's names.
TEST(GuildRecords, ClanRecordReadsEveryFieldByName)
{
    const auto clan = ReadRecord<ClanDataEntry>(Builder()
                                                    .u32(77)               // clan id
                                                    .chars(36, "Willow")   // name
                                                    .u32(3)                // level
                                                    .u32(0x80000001u)      // value, in wen
                                                    .u32(450)              // prosperity
                                                    .u32(0xB1)             // a word no window reads
                                                    .u32(1)                // free join
                                                    .u32(0xB2)             // three words no window reads
                                                    .u32(0xB3)
                                                    .u32(0xB4)
                                                    .u32(1700000000u)      // leader lock time
                                                    .chars(512, "Welcome") // notice
                                                    .u32(0xB5)
                                                    .chars(36, "x")
                                                    .chars(64, "motto"));
    const struct {
        const char* field;
        uint32_t value;
        uint32_t expected;
    } cases[] = {
        {"nClanId", clan.nClanId, 77},
        {"nLevel", clan.nLevel, 3},
        {"nValue", clan.nValue, 0x80000001u},
        {"nBoom", clan.nBoom, 450},
        {"dwUnplaced13", clan.dwUnplaced13, 0xB1},
        {"nFreeJoin", clan.nFreeJoin, 1},
        {"dwUnplaced15[0]", clan.dwUnplaced15[0], 0xB2},
        {"dwUnplaced15[2]", clan.dwUnplaced15[2], 0xB4},
        {"nLeaderLockTime", clan.nLeaderLockTime, 1700000000u},
        {"dwUnplaced147", clan.dwUnplaced147, 0xB5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    EXPECT_EQ(Codec::FieldText(clan.szName), "Willow");
    EXPECT_EQ(Codec::FieldText(clan.szNotice), "Welcome");
    EXPECT_EQ(Codec::FieldText(clan.szUnplaced148), "x");
    EXPECT_EQ(Codec::FieldText(clan.szUnplaced157), "motto");
}

// The guild record as the server sends it (1296 bytes, 324 words), every
// word a value of its own, read back through the record's names: the named
// fields sit at the words the masked updates address.
TEST(GuildRecords, GuildRecordReadsEveryFieldByName)
{
    Builder b;
    b.u32(12).chars(36, "Meadow Wardens"); // guild id, name
    b.u32(7);                              // word 10: level
    b.u32(0x80000003u);                    // word 11: money, in wen
    for (uint32_t i = 0; i < 13; ++i)      // words 12 to 24
        b.u32(0xA00 + i);
    b.chars(256, "t25").chars(256, "t89").chars(512, "t153").chars(64, "t281");
    b.u32(41);                             // word 297: member count
    b.u32(0xB01).u32(0xB02).u32(0xB03);
    b.chars(64, "t301");
    for (uint32_t i = 0; i < 7; ++i)       // words 317 to 323
        b.u32(0xC00 + i);
    const auto guild = ReadRecord<GuildDataEntry>(b);
    const struct {
        const char* field;
        uint32_t value;
        uint32_t expected;
    } cases[] = {
        {"nGuildId", guild.nGuildId, 12},
        {"nLevel", guild.nLevel, 7},
        {"nFund", guild.nFund, 0x80000003u},
        {"dwUnplaced12[0]", guild.dwUnplaced12[0], 0xA00},
        {"dwUnplaced12[12]", guild.dwUnplaced12[12], 0xA0C},
        {"nMemberCount", guild.nMemberCount, 41},
        {"dwUnplaced298[2]", guild.dwUnplaced298[2], 0xB03},
        {"dwUnplaced317[0]", guild.dwUnplaced317[0], 0xC00},
        {"dwUnplaced317[6]", guild.dwUnplaced317[6], 0xC06},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    EXPECT_EQ(Codec::FieldText(guild.szName), "Meadow Wardens");
    EXPECT_EQ(Codec::FieldText(guild.szUnplaced25), "t25");
    EXPECT_EQ(Codec::FieldText(guild.szUnplaced89), "t89");
    EXPECT_EQ(Codec::FieldText(guild.szUnplaced153), "t153");
    EXPECT_EQ(Codec::FieldText(guild.szUnplaced281), "t281");
    EXPECT_EQ(Codec::FieldText(guild.szUnplaced301), "t301");

    // The words the masked updates and the guild spec address by index.
    const struct {
        const char* field;
        size_t offset;
        size_t word;
    } words[] = {
        {"nGuildId", offsetof(GuildDataEntry, nGuildId), 0},
        {"nLevel", offsetof(GuildDataEntry, nLevel), 10},
        {"nFund", offsetof(GuildDataEntry, nFund), 11},
        {"nMemberCount", offsetof(GuildDataEntry, nMemberCount), 297},
    };
    for (const auto& w : words)
        EXPECT_EQ(w.offset, w.word * 4) << w.field;
    EXPECT_EQ(sizeof(GuildDataEntry), 1296u);
}

// A challenge as the server sends it, every value its own, read back
// through the entry's names.
TEST(GuildRecords, ChallengeReadsEveryFieldByName)
{
    const auto challenge = ReadRecord<GuildChallengeInfoEntry>(Builder()
                                                                   .u32(0xB0)       // a word no window reads
                                                                   .u32(7001)       // challenge id
                                                                   .u32(1700000000) // completion time
                                                                   .u8(2)           // weekly
                                                                   .u8(1)           // completed
                                                                   .u16(2)
                                                                   .u8(1)
                                                                   .u8(0xC1)
                                                                   .u32(30)
                                                                   .u8(0)
                                                                   .u8(0xC2)
                                                                   .u32(4));
    EXPECT_EQ(challenge.dwUnplaced0, 0xB0u);
    EXPECT_EQ(challenge.nChallengeId, 7001u);
    EXPECT_EQ(challenge.nTime, 1700000000u);
    EXPECT_EQ(challenge.byCategory, 2);
    EXPECT_EQ(challenge.byState, 1);
    EXPECT_EQ(challenge.stCheckpoints[0].byValue1, 1);
    EXPECT_EQ(challenge.stCheckpoints[0].nValue, 30u);
    EXPECT_EQ(challenge.stCheckpoints[1].byValue1, 0);
    EXPECT_EQ(challenge.stCheckpoints[1].nValue, 4u);
    EXPECT_EQ(challenge.stCheckpoints[2].nValue, 0u);
}

TEST(GuildRecords, ChallengeWithNoSlotsEndsAfterItsCount)
{
    const auto challenge = ReadRecord<GuildChallengeInfoEntry>(Builder().u32s(3, 1).u8(2).u8(3).u16(0));
    EXPECT_EQ(challenge.byState, 3);
    EXPECT_EQ(challenge.stCheckpoints[0].nValue, 0u);

    const auto full = ReadRecord<GuildChallengeInfoEntry>(
        Builder().u32s(3).u8(0).u8(0).u16(4).u8(1).u8(2).u32(3).u8(4).u8(5).u32(6).u8(7).u8(8).u32(9).u8(1).u8(1).u32(12));
    EXPECT_EQ(full.stCheckpoints[3].nValue, 12u);
}

// A battle entry as the server sends it: a building entry's eight words, then
// the opposing guild's name; every word a value of its own, read back through
// the battle's names.
TEST(GuildRecords, BattleRecordReadsEveryFieldByName)
{
    const Bytes bytes = {
        0x0C, 0x00, 0x00, 0x00, // requester: guild 12
        0x0E, 0x00, 0x00, 0x00, // target: guild 14
        0x00, 0xF1, 0x53, 0x65, // request time: 1700000000
        0x10, 0x4F, 0x54, 0x65, // battle time: 1700024080
        0x02, 0x00, 0x00, 0x00, // mode 2
        0x0E, 0x00, 0x00, 0x00, // defender: guild 14
        0x06, 0x00, 0x00, 0x00, // state 6, fighting
        0xFF, 0xFF, 0xFF, 0x80, // winner: a word with its top bit set
        0x09, 0x00,             // the name's length
        'I',  'r',  'o',  'n',  ' ', 'P', 'a', 'c', 't',
    };
    const auto battle = ReadRecord<GuildBattleInfoEntry>(bytes);
    const struct {
        const char* field;
        uint32_t value;
        uint32_t expected;
    } cases[] = {
        {"nRequesterId", battle.stBattle.nRequesterId, 12},
        {"nTargetId", battle.stBattle.nTargetId, 14},
        {"nRequestTime", battle.stBattle.nRequestTime, 1700000000u},
        {"nBattleTime", battle.stBattle.nBattleTime, 1700024080u},
        {"nMode", battle.stBattle.nMode, 2},
        {"nDefenderId", battle.stBattle.nDefenderId, 14},
        {"nState", battle.stBattle.nState, 6},
        {"nWinnerId", battle.stBattle.nWinnerId, 0x80FFFFFFu},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    EXPECT_EQ(battle.strText, "Iron Pact");

    // The same eight words read as a building entry: the battle's names
    // change no byte on the wire.
    const auto building = ReadRecord<GuildBuildingEntry>(Bytes(bytes.begin(), bytes.begin() + 32));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(building.dwValues[i], cases[i].expected) << cases[i].field;
}

TEST(GuildRecords, BattleInfoWithAnEmptyText)
{
    const auto battle = ReadRecord<GuildBattleInfoEntry>(Builder().u32s(8, 1).u16(0));
    EXPECT_EQ(battle.strText, "");
    EXPECT_EQ(battle.stBattle.nRequesterId, 1u);
    EXPECT_EQ(battle.stBattle.nWinnerId, 1u);
}

TEST(GuildRecords, ArraysKeepPositionsBeyondTheirCount)
{
    GuildStoreHouseHeader header;
    header.stPairs[6] = {7, 7};
    CPacketBuffer* b = wire::Received(1, Builder().u32(1).u64(2).u32(3).u16(1).u32(5).u32(6));
    Get(*b, header);
    EXPECT_TRUE(b->IsValid());
    EXPECT_EQ(header.stPairs[0].nValue, 6u);
    EXPECT_EQ(header.stPairs[6].nId, 7u);
    CPacketBuffer::Free(b);

    GuildStoreCharQuota quota;
    quota.dwQuotas[13] = 99;
    b = wire::Received(1, Builder().u32(1).u32(2).u16(2).u32(3).u32(4));
    Get(*b, quota);
    EXPECT_EQ(quota.dwQuotas[1], 4u);
    EXPECT_EQ(quota.dwQuotas[13], 99u);
    CPacketBuffer::Free(b);
}

TEST(GuildRecords, TitleGoesOutAsSixtyFourBytes)
{
    GuildTitleNameEntry title;
    title.nValue1 = 1;
    title.nValue2 = 2;
    Codec::CopyChars(title.szTitle, std::string(100, 'x').c_str());
    Builder expected;
    // A longer title fills the whole field.
    expected.u32(1).u32(2).u16(64).raw(std::string(64, 'x').data(), 64);
    EXPECT_EQ(WriteRecord(title), expected.bytes());
}
