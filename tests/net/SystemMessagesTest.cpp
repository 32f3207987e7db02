// System and character-selection messages.
#include "CatalogueTestSupport.h"

#include "SystemMessages.h"

#include <gtest/gtest.h>

using wire::Builder;
using wire::Bytes;
using wire::Payload;

namespace {

// One CHAR_DATA as its four blocks; the character id is its first word.
Bytes CharData(uint32_t charId, uint32_t fill = 0)
{
    // The id is separate from the fill so that characters in a list can be told apart, while the
    // fill goes into the other number words. With a fill of 5, a number field deep in the record,
    // such as nPvpRule, is expected to read 5.
    Builder b;
    b.u32(charId).u32s(3, fill).chars(64, "Ann").u32s(34, fill).chars(36).chars(36).chars(64).u32s(5, fill);
    b.u32s(37, fill).chars(36).u32s(42, fill).chars(256).u32s(3, fill);
    b.u32s(30, fill);
    b.u32s(35, fill).chars(64).u32s(3, fill);
    return b;
}

} // namespace

TEST(SystemMessages, SentMessagesOnTheWire)
{
    // The nine numbers run from 1 to 9 across both arrays, so a swapped or skipped element shows
    // up in the byte comparison.
    ServerLineCharCreateEntry create;
    create.dwValues = {1, 2, 3, 4, 5};
    create.byValues = {6, 7, 8, 9};
    Codec::CopyChars(create.szName, "Ann");
    struct Case {
        uint16_t id;
        Bytes payload;
        Bytes expected;
    };
    // The expected bytes are written by hand with Builder, not produced by the message's own code,
    // so a change in a message's layout makes its row fail. The values after the text fields also
    // show that nothing is lost behind them.
    const Case cases[] = {
        {88, Payload(GmCommand(0, 0, "additem 5", "")), Builder().u32(0).str("additem 5").str("")},
        {221, Payload(RequestServerLineCharCreateMessage(0, create, 0x0A0B)),
         Builder().u32(1).u32(2).u32(3).u32(4).u32(5).u8(6).u8(7).u8(8).u8(9).chars(36, "Ann").u32(0x0A0B)},
        {37, Payload(RequestDeleteCharMessage(0, 4711, "yes")), Builder().u32(4711).str("yes")},
        {220, Payload(RequestServerLineCharPickMessage(0, 4711, 2)), Builder().u32(4711).u32(2)},
        {165, Payload(OpenSlotRequest(0, 3, 4)), Builder().u32(3).u32(4)},
        {2111, Payload(SystemLatencyRecord(0, 9, 4, 0)), Builder().u32(9).u32(4).u32(0)},
    };
    std::set<uint16_t> ids;
    for (const Case& c : cases) {
        EXPECT_EQ(c.payload, c.expected) << wire::FindSent(c.id)->szClass;
        ids.insert(c.id);
    }
    // The ids come from the loop above, so a new row in the table is counted for coverage without
    // a second list. Id 2111 appears both in the table and in the braces; the message is sent here
    // and decoded in the tests below.
    wire::ExpectCovered("SystemMessages", ids, {1025, 2111, 1176, 1034, 1033, 1036, 1037, 1021, 1022, 1038, 1315});
}

TEST(SystemMessages, LatencyProbeReservesTwelveBytes)
{
    const SystemLatencyRecord probe(0, 1, 2, 0);
    // Three 32-bit words make the 12 bytes, behind a header of 16. The length stored in the first
    // two bytes counts the header too, hence 28 in the next check.
    EXPECT_EQ(probe.GetBuffer()->GetCapacity(), 16 + 12);
    EXPECT_EQ(LoadLE16(probe.GetBuffer()->GetData()), 28);
    EXPECT_EQ(probe.GetMessageId(), 2111);
}

TEST(SystemMessages, ReceivedMessagesDecode)
{
    using wire::DecodeAs;
    // The explicit length 3 is needed: built from the literal alone, the string would end at the
    // zero byte and hold just "a".
    const std::string texts[] = {std::string("a\0b", 3), "", "x"};
    auto error = DecodeAs<SystemErrorMessage>(Builder()
                                                  .u64(0x1122334455667788ull)
                                                  .u32(17572)
                                                  .u32(1)
                                                  .u32(10)
                                                  .u32(20)
                                                  .u32(30)
                                                  .f32(1.5f)
                                                  .f32(0)
                                                  .f32(-2)
                                                  .str(texts[0])
                                                  .str(texts[1])
                                                  .str(texts[2]));
    EXPECT_EQ(error->nObjectId, 0x1122334455667788ull);
    EXPECT_EQ(error->nMessageId, 17572u);
    EXPECT_EQ(error->nIntParam3, 30u);
    EXPECT_EQ(error->fParam1, 1.5f);
    EXPECT_EQ(error->fParam3, -2.0f);
    // Read whole: the zero byte stays.
    EXPECT_EQ(error->strParam1, texts[0]);
    EXPECT_EQ(error->strParam3, "x");

    Builder latency;
    // The third word, 2, is the number of entries that follow. The first time, 0x100000007, does
    // not fit in 32 bits, so a reader that took only the low word would return 7.
    latency.u32(9).u32(4).u32(2).str("gate").u64(0x100000007ull).str("db").u64(3);
    auto probe = DecodeAs<SystemLatencyRecord>(latency);
    ASSERT_EQ(probe->vEntries.size(), 2u);
    EXPECT_EQ(probe->vEntries[0].strDesc, "gate");
    EXPECT_EQ(probe->vEntries[0].nTime, 0x100000007ull);
    EXPECT_EQ(probe->vEntries[1].strDesc, "db");

    auto played = DecodeAs<NotifyPlayedTime>(Builder().u32(4711).u32(0x01000020).u32(600));
    EXPECT_EQ(played->nTimeInfo, 0x01000020u);
    EXPECT_EQ(played->nTime, 600u);

    auto created = DecodeAs<CharCreateApprovedMessage>(Builder().u32(1).u32(2).u32(3).add(CharData(4711, 5)));
    EXPECT_EQ(created->nValue3, 3u);
    EXPECT_EQ(created->stChar.nCharId, 4711u);
    EXPECT_STREQ(created->stChar.szName, "Ann");
    // This value comes from the fill of 5, as CharData writes no special value for it.
    EXPECT_EQ(created->stChar.nPvpRule, 5u);

    EXPECT_EQ(DecodeAs<CharValidateCreationFail>(Builder().u32(6))->nReason, 6u);
    EXPECT_EQ(DecodeAs<CharDeleteApprovedMessage>(Builder().u32(4711))->nCharId, 4711u);
    auto rejected = DecodeAs<CharDeleteRejectedMessage>(Builder().u32(2).str("no"));
    EXPECT_EQ(rejected->nReason, 2u);
    EXPECT_EQ(rejected->strText, "no");
    EXPECT_EQ(DecodeAs<CharPickApprovedMessage>(Builder().u32(1))->nValue, 1u);
    // The reason here is a single byte, while the creation and deletion failures above carry
    // theirs as 32-bit words.
    EXPECT_EQ(DecodeAs<CharPickRejectedMessage>(Builder().u8(3))->byReason, 3);

    auto list = DecodeAs<CharPickInfoList>(Builder().u8(2).u16(2).add(CharData(7)).add(CharData(8)).u32(0xFEED));
    EXPECT_EQ(list->byCharCount, 2);
    ASSERT_EQ(list->vChars.size(), 2u);
    EXPECT_EQ(list->vChars[1].nCharId, 8u);
    // The trailing word lies behind two complete characters, so it reads as 0xFEED only if both
    // were consumed to their exact length.
    EXPECT_EQ(list->nValue, 0xFEEDu);

    auto formulas = DecodeAs<CharArtisanFormulaList>(Builder().u32(0).u16(1).u32(11).u32(12).u32(13).u32(14));
    ASSERT_EQ(formulas->vFormulas.size(), 1u);
    EXPECT_EQ(formulas->vFormulas[0].nValue4, 14u);
}

TEST(SystemMessages, LatencyAnswerReadsAtMostTwentyEntries)
{
    struct Case {
        uint32_t count;
        int entriesSent;
        size_t entriesRead;
        bool valid;
    };
    // Two limits are at work. With 25 entries sent, reading stops at 20 and the message stays
    // valid; with 3 promised and 2 sent, the data runs out at the third, so the two complete
    // entries are kept and the message becomes invalid.
    const Case cases[] = {
        {25, 25, 20, true},        // the rest of the message stays unread
        {0, 0, 0, true},           //
        {0xFFFFFFFF, 1, 1, false}, // a 32-bit count far beyond the payload
        {3, 2, 2, false},
    };
    for (const Case& c : cases) {
        Builder b;
        b.u32(1).u32(2).u32(c.count);
        for (int i = 0; i < c.entriesSent; ++i)
            b.str("hop").u64(uint64_t(i));
        const SystemLatencyRecord m(wire::Received(2111, b));
        // The count field keeps the number as sent, even 0xFFFFFFFF, so it can differ from the
        // size of vEntries. Code that walks the entries has to use the vector's size.
        EXPECT_EQ(m.nCount, c.count);
        EXPECT_EQ(m.vEntries.size(), c.entriesRead) << c.count;
        // Guards against reserving memory from the sent count, which for 0xFFFFFFFF would ask for
        // billions of entries.
        EXPECT_LE(m.vEntries.capacity(), 21u) << c.count;
        EXPECT_EQ(m.IsValid(), c.valid) << c.count;
        if (c.count == 25) {
            // An entry is a 2-byte length, the 3 letters of "hop" and an 8-byte time, 13 bytes;
            // the five unread ones leave 65.
            EXPECT_EQ(m.GetBuffer()->Remaining(), 5 * (2 + 3 + 8));
        }
    }
}

TEST(SystemMessages, CharacterListCountIsBoundedByThePayload)
{
    // 65535 characters promised, one sent: nothing is allocated for the rest.
    const CharPickInfoList list(wire::Received(1038, Builder().u8(255).u16(0xFFFF).add(CharData(7))));
    EXPECT_FALSE(list.IsValid());
    // The one complete character is kept although the message is invalid, and the incomplete
    // second one is not added.
    ASSERT_EQ(list.vChars.size(), 1u);
    EXPECT_EQ(list.vChars[0].nCharId, 7u);
    // The small capacity shows that space is not reserved for the promised 65535.
    EXPECT_LE(list.vChars.capacity(), 2u);

    // An empty list still reads the trailing word.
    const CharPickInfoList empty(wire::Received(1038, Builder().u8(0).u16(0).u32(5)));
    EXPECT_TRUE(empty.IsValid());
    EXPECT_TRUE(empty.vChars.empty());
    EXPECT_EQ(empty.nValue, 5u);
}
