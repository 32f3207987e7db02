// The shared records of world, quest, partner and contest messages.
#include "CatalogueTestSupport.h"

#include "WorldRecords.h"

#include <gtest/gtest.h>

#include <cstring>

using wire::Builder;
using wire::Bytes;
using wire::ReadRecord;

// An NPC as the server sends it, every field a value of its own, read back
// through the record's names; the record is the 184-byte appear record.
TEST(WorldRecords, NpcRecordReadsEveryFieldByName)
{
    // The builder writes the fields in wire order without gaps. A field read with the wrong width
    // shifts everything behind it, so the comparisons below fail from that field on.
    const auto npc = ReadRecord<NpcInfoEntry>(Builder()
                                                  .u64(0x6F00000000000001ull) // id
                                                  .u32(7001)                  // template
                                                  .u32(450)                   // hit points
                                                  .u32(900)                   // maximum hit points
                                                  .u32(0xC1)                  // a word no reader knows
                                                  .u32(12)                    // the code-6 value
                                                  .u32(0xC2)                  // a word no reader knows
                                                  .f32(100.5f)                // position
                                                  .f32(-20.0f)
                                                  .f32(3000.25f)
                                                  .f32(1.5f)                  // heading
                                                  .chars(32, "Smith")
                                                  .chars(64, "Blacksmith")
                                                  .u8(5)                      // first flag byte
                                                  .u8(1)                      // second flag byte
                                                  .u64(0x0000000900000123ull) // owner
                                                  .u8(3)                      // server state
                                                  .u8(0xD1)
                                                  .u8(2)                      // variant
                                                  .u8(0xD2)
                                                  .u8(17)                     // kind
                                                  .u32(12)                    // building id
                                                  .u32(0xE1)
                                                  .u32(0xE2)
                                                  .u32(0xE3));
    // The fields add up to 175 bytes, so nine of the 184 are alignment gaps: six in front of the
    // owner id and three in front of the building id. The wire has no such gaps, which is why this
    // record cannot be copied in as one block.
    static_assert(sizeof(NpcInfoEntry) == 184);
    // Every integer is widened to 64 bits so that bytes, words and ids share one table. Floats and
    // texts are checked after the loop.
    const struct {
        const char* field;
        uint64_t value;
        uint64_t expected;
    } cases[] = {
        {"nObjectId", npc.nObjectId, 0x6F00000000000001ull},
        {"nTemplateId", npc.nTemplateId, 7001},
        {"nHp", npc.nHp, 450},
        {"nMaxHp", npc.nMaxHp, 900},
        {"dwUnplaced5", npc.dwUnplaced5, 0xC1},
        {"nCode6Value", npc.nCode6Value, 12},
        {"dwUnplaced7", npc.dwUnplaced7, 0xC2},
        {"byFlag1", npc.byFlag1, 5},
        {"byFlag2", npc.byFlag2, 1},
        {"nOwnerId", npc.nOwnerId, 0x0000000900000123ull},
        {"byState", npc.byState, 3},
        {"byUnplaced161", npc.byUnplaced161, 0xD1},
        {"byVariant", npc.byVariant, 2},
        {"byUnplaced163", npc.byUnplaced163, 0xD2},
        {"byKind", npc.byKind, 17},
        {"nBuildingId", npc.nBuildingId, 12},
        {"dwUnplaced43[0]", npc.dwUnplaced43[0], 0xE1},
        {"dwUnplaced43[2]", npc.dwUnplaced43[2], 0xE3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    EXPECT_EQ(npc.fPosX, 100.5f);
    EXPECT_EQ(npc.fPosY, -20.0f);
    EXPECT_EQ(npc.fPosZ, 3000.25f);
    EXPECT_EQ(npc.fHeading, 1.5f);
    EXPECT_EQ(Codec::FieldText(npc.szName), "Smith");
    EXPECT_EQ(Codec::FieldText(npc.szTitle), "Blacksmith");
}

TEST(WorldRecords, RecordsReadTheirFieldsInOrder)
{
    // Two quads of six, then the closing word straight after them.
    const auto quest = ReadRecord<QuestInfoEntry>(
        Builder().u32s(7, 1).u16(2).u32(1).u32(2).u32(3).u32(4).u32(5).u32(6).u32(7).u32(8).u32(99));
    // The second quad holds 5, 6, 7 and 8, so its fourth value is 8.
    EXPECT_EQ(quest.stQuads[1].nValue4, 8u);
    // Places beyond the count on the wire stay zero.
    EXPECT_EQ(quest.stQuads[2].nValue1, 0u);
    EXPECT_EQ(quest.nValue, 99u);

    // Eight checks for six places: the last two are read past, and the
    // closing word is the one after them.
    Builder eight;
    // Eight quads are 32 words, numbered 1 to 32. Six quads are kept, which ends at word 24; words
    // 25 to 32 are consumed but dropped. Without consuming them the closing word would read as 25
    // instead of 99.
    eight.u32s(7, 1).u16(8);
    for (uint32_t i = 1; i <= 32; ++i)
        eight.u32(i);
    eight.u32(99);
    const auto longQuest = ReadRecord<QuestInfoEntry>(eight);
    EXPECT_EQ(longQuest.stQuads[5].nValue4, 24u);
    EXPECT_EQ(longQuest.nValue, 99u);

    // A count of 4 is followed by eight words, two for each pair, so index 3 is the last pair
    // sent.
    const auto guide = ReadRecord<GuideInfoEntry>(Builder().u32s(6, 2).u16(4).u32s(8, 5));
    EXPECT_EQ(guide.stPairs[3].nValue, 5u);

    Builder history;
    // Each entry has its value in the upper half only, so a reader that took 32 bits would see
    // zero here. The count of 32 reaches the last index tested, 31.
    history.u32(1).u16(32);
    for (uint64_t i = 0; i < 32; ++i)
        history.u64(i << 32);
    EXPECT_EQ(ReadRecord<GuideHistoryEntry>(history).nHistory[31], 31ull << 32);

    // The three times have a fixed place and no count in front of them, unlike the array in the
    // next check.
    EXPECT_EQ(ReadRecord<CoolInfoEntry>(Builder().u32(1).u64(2).u64(3).u64(4)).nTimes[2], 4u);
    EXPECT_EQ(ReadRecord<RefineFurnaceEntry>(Builder().u32s(10, 1).u16(3).u32(7).u32(8).u32(9)).dwArray[2], 9u);

    // The list follows a single byte, so its count starts at an odd offset. Six values fill the
    // list to its last place.
    const auto gain = ReadRecord<RefineProductGainEntry>(Builder().u32(1).u32(2).u8(3).u16(6).u32s(6, 4));
    EXPECT_EQ(gain.stList.dwValues[5], 4u);

    const auto op = ReadRecord<PartnerOpRecordEntry>(Builder().u32(1).chars(36, "Bo").u32(2).chars(1200, "log"));
    EXPECT_STREQ(op.szText, "log");

    // The partner part and the talent part follow each other directly: seventeen words, two texts,
    // then five words. The last talent value is right only if both texts were consumed in full.
    const auto detail = ReadRecord<PartnerDetailEntry>(
        Builder().u32s(17, 1).chars(32, "Pet").chars(40, "Wolf").u32(1).u32(2).u32(3).u32(4).u32(5));
    EXPECT_STREQ(detail.stPartner.szText2, "Wolf");
    EXPECT_EQ(detail.stTalent.dwValues[4], 5u);

    // These three checks look at the last text of their record, which matches only when the words
    // and texts in front of it were read with the right lengths.
    EXPECT_STREQ(
        ReadRecord<PvpContestInfoEntry>(Builder().u32(1).chars(32, "Cup").u32s(10).chars(36, "Al")).szName, "Al");
    EXPECT_STREQ(ReadRecord<PvpContestBaseInfoEntry>(Builder().u32s(5).chars(64, "Base").chars(36, "Bea")).szName,
                 "Bea");
    EXPECT_STREQ(ReadRecord<PvpContestStandEntry>(Builder().u32s(7).chars(36, "A").chars(36, "B")).szName2, "B");
}

TEST(WorldRecords, RefineProductWithThreeEmptyLists)
{
    // Each empty list is just a u16 count of zero. The closing byte therefore follows after six
    // bytes, and the list values stay zero.
    const auto product = ReadRecord<RefineProductEntry>(Builder().u32s(5, 1).u16(0).u16(0).u16(0).u8(7));
    EXPECT_EQ(product.byValue, 7);
    EXPECT_EQ(product.stLists[2].dwValues[0], 0u);
}

TEST(WorldRecords, ContestScoreListReadsEveryEntry)
{
    // Two words and a count of 3 lead the list. Entry i carries i, 10 * i and a name, so the third
    // entry has 20 as its second value.
    Builder b;
    b.u32(1).u32(2).u16(3);
    for (uint32_t i = 0; i < 3; ++i)
        b.u32(i).u32(10 * i).chars(36, "P");
    const auto list = ReadRecord<PvpContestScoreList>(b);
    ASSERT_EQ(list.vScores.size(), 3u);
    EXPECT_EQ(list.vScores[2].nValue2, 20u);
    EXPECT_STREQ(list.vScores[2].szName, "P");
}

TEST(WorldRecords, SmallestEncodings)
{
    // The smallest encoding counts fixed fields in full and a counted text or list as its 2-byte
    // count alone. PartnerDetailEntry is thus 17 words, two counts and five words: 68 + 2 + 2 + 20
    // = 92. PartnerInfoBlock has no counts, so its 140 bytes are also its full size.
    EXPECT_EQ(IdValuePair::kWireMinSize, 8u);
    EXPECT_EQ(IntList6::kWireMinSize, 2u);
    EXPECT_EQ(QuestInfoEntry::kWireMinSize, 28u + 2 + 4);
    EXPECT_EQ(PartnerDetailEntry::kWireMinSize, 68u + 2 + 2 + 20);
    EXPECT_EQ(RefineProductEntry::kWireMinSize, 20u + 6 + 1);
    EXPECT_EQ(PartnerInfoBlock::kWireMinSize, 140u);
}

TEST(WorldRecords, PartnerImageTravelsByteForByte)
{
    PartnerInfoBlock partner{};
    // Word i repeats the byte i four times, for example 0x10101010 for word 16, so a word that
    // lands in the wrong place is easy to tell.
    for (uint32_t i = 0; i < 17; ++i)
        partner.dwValues[i] = 0x01010101u * i;
    Codec::CopyChars(partner.szText1, "Fang");
    Codec::CopyChars(partner.szText2, "Wolf");
    Builder expected;
    for (uint32_t i = 0; i < 17; ++i)
        expected.u32(0x01010101u * i);
    // The texts are padded with zeros to 32 and 40 bytes and have no count: 68 + 32 + 40 = 140.
    expected.raw("Fang", 4).zeros(28).raw("Wolf", 4).zeros(36);
    const Bytes image = wire::WriteRecord(partner);
    EXPECT_EQ(image, expected.bytes());
    EXPECT_EQ(image.size(), 140u);

    const auto back = ReadRecord<PartnerInfoBlock>(image);
    // The comparison goes through the base type, whose 140 bytes are what travels.
    EXPECT_EQ(std::memcmp(static_cast<const PartnerInfoEntry*>(&back), static_cast<const PartnerInfoEntry*>(&partner),
                          140),
              0);

    // 139 bytes: nothing is read, the image keeps what it held.
    PartnerInfoBlock kept{};
    // A marker value that has to survive the read that fails.
    kept.dwValues[0] = 42;
    CPacketBuffer* b = wire::Received(1, Bytes(image.begin(), image.end() - 1));
    Get(*b, kept);
    EXPECT_FALSE(b->IsValid());
    // The offset still points just behind the header: the block is taken whole or not at all, and
    // a short packet consumes nothing.
    EXPECT_EQ(b->GetReadOffset(), 16);
    EXPECT_EQ(kept.dwValues[0], 42u);
    // Get leaves the buffer with its caller, so the test frees it.
    CPacketBuffer::Free(b);
}

TEST(WorldRecords, TextsThatFillTheirArrayKeepEveryByte)
{
    // 36 letters for the 36-byte name: the array keeps all 36, and the
    // fields behind it are read from the right place.
    const std::string full(36, 'n');
    const auto op = ReadRecord<PartnerOpRecordEntry>(
        Builder().u32(1).chars(36, full).u32(2).chars(1200, std::string(1200, 't')));
    // A full array has no room for a terminator. FieldText stops at the array's end, whereas a
    // plain C string comparison would run on into the next field.
    EXPECT_EQ(Codec::FieldText(op.szName), full);
    EXPECT_EQ(op.nValue2, 2u);
    EXPECT_EQ(Codec::FieldText(op.szText).size(), 1200u);

    // The 32-byte partner name whole, in the field form and the image form.
    const std::string name(32, 'p');
    const auto partner = ReadRecord<PartnerInfoEntry>(
        Builder().u32s(17, 3).chars(32, name).chars(40, "Partner").bytes());
    EXPECT_EQ(Codec::FieldText(partner.szText1), name);
    EXPECT_EQ(Codec::FieldText(partner.szText2), "Partner");
    PartnerInfoBlock block{};
    // Assigning through the base reference moves the values read field by field into the block
    // type, so the same partner can be written again as an image.
    static_cast<PartnerInfoEntry&>(block) = partner;
    const auto image = wire::WriteRecord(block);
    ASSERT_EQ(image.size(), 140u);
    const auto back = ReadRecord<PartnerInfoBlock>(image);
    // All 32 letters must survive the image form as well, with the second text still starting
    // right behind them.
    EXPECT_EQ(Codec::FieldText(back.szText1), name);
    EXPECT_EQ(Codec::FieldText(back.szText2), "Partner");
}
