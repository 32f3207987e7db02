// The chat and social records, and the chat body compression.
#include "CatalogueTestSupport.h"

#include "ChatCompression.h"
#include "ChatMessage.h"
#include "CryptTool.h"
#include "NetFrame.h"
#include "SocialRecords.h"
#include "SocialitySpec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include <lzo/lzo1x.h>

using wire::Builder;
using wire::Bytes;
using wire::ReadRecord;
using wire::WriteRecord;

// Wire bytes are laid out by hand with Builder and read back by ReadRecord, so these checks hold
// the order and width of the fields rather than the writer's agreement with the reader. A field
// added, dropped or resized in a record shifts what follows it, and the later values come out
// wrong.
TEST(SocialRecords, RecordsReadTheirFieldsInOrder)
{
    // A chat line, every value its own.
    const auto chat = ReadRecord<ChatMessageEntry>(Builder()
                                                       .u32(3)
                                                       .str("Ann")
                                                       .u64(0x0000000100000002ull)
                                                       .str("hello")
                                                       .str("<b>hi</b>")
                                                       .u32(6)    // extra value
                                                       .u32(100)  // post value
                                                       .u32(7001) // title A
                                                       .u32(7002) // title B
    );
    EXPECT_EQ(chat.nChannel, 3u);
    EXPECT_EQ(chat.strSenderName, "Ann");
    // The two halves of the id differ on purpose: the high word is 1 and the low word is 2, so
    // halves read in the wrong order would give 0x0000000200000001.
    EXPECT_EQ(chat.nSenderId, 0x0000000100000002ull);
    EXPECT_EQ(chat.strText1, "hello");
    EXPECT_EQ(chat.strText2, "<b>hi</b>");
    EXPECT_EQ(chat.nExtraValue, 6u);
    EXPECT_EQ(chat.nPostValue, 100u);
    EXPECT_EQ(chat.nTitleA, 7001u);
    EXPECT_EQ(chat.nTitleB, 7002u);

    const auto info = ReadRecord<ChatCharInfoEntry>(
        Builder().chars(36, "Ann").u32s(3).chars(36, "x").chars(37, "y").u32(1).u32(2));
    // Checking two late fields is enough to cover the layout before them: szText2 comes after two
    // 36-character fields and a run of words, and dwValues2[1] is the last word written. A wrong
    // size anywhere earlier would move both.
    EXPECT_STREQ(info.szText2, "y");
    EXPECT_EQ(info.dwValues2[1], 2u);

    // A bulletin: id, text, list, two words no description places, colour
    // and font styles, the fixed flag, the repeat interval.
    const auto bulletin = ReadRecord<BulletinEntry>(
        Builder().u32(1).str("News").u32(2).u32(8).u32(9).u32(1101).u32(1002).u32(1).u32(30));
    // The words 8 and 9 have no check of their own, but the styles 1101 and 1002 come right behind
    // them and read correctly only if both words are consumed.
    EXPECT_EQ(bulletin.nValue, 1u);
    EXPECT_EQ(bulletin.strText, "News");
    EXPECT_EQ(bulletin.nKind, 2u);
    EXPECT_EQ(bulletin.nColourStyle, 1101u);
    EXPECT_EQ(bulletin.nFontStyle, 1002u);
    EXPECT_EQ(bulletin.nFixed, 1u);
    EXPECT_EQ(bulletin.nInterval, 30u);
    // These short records are checked through one field at or near the end of the bytes, which
    // reads right only when the fields in front of it have the expected widths.
    EXPECT_EQ(ReadRecord<InviteInfoEntry>(Builder().str("a").str("b").u32s(6, 1)).strText2, "b");
    EXPECT_EQ(ReadRecord<SocietyResultEntry>(Builder().u32s(4).str("ok")).strText, "ok");
    EXPECT_EQ(ReadRecord<InstanceQueueMemberEntry>(Builder().u32(1).chars(36, "Al").u8(2).u32(3).u32(4).u8(5)).byValue2, 5);
    EXPECT_EQ(ReadRecord<QuizTopEntry>(Builder().str("q").u32(1).u32(2).str("w").u32(3)).strText2, "w");
    EXPECT_STREQ(ReadRecord<BeeRecordEntry>(Builder().u32s(4).chars(64, "bee")).szText, "bee");
}

// A buddy as the server sends it, every field a value of its own, read back
// through the record's names.
TEST(SocialRecords, BuddyRecordReadsEveryFieldByName)
{
    // Where a plain small number would hide a mistake, the value is chosen for its range:
    // 0xFFFFFFFE tests a counter that can be negative, and 4000000000 is above the largest signed
    // 32-bit number, so the second counter must stay unsigned.
    const auto buddy = ReadRecord<BuddyInfoEntry>(Builder()
                                                      .u8(0x11)           // first byte
                                                      .u8(1)              // online
                                                      .u32(2)             // sex: female
                                                      .u32(0x00C0FFEE)    // character id
                                                      .u32(7)             // server line
                                                      .u32(31)            // province
                                                      .u32(0xA1)          // two words no window reads
                                                      .u32(0xA2)
                                                      .u32(4)             // profession
                                                      .u32(3)             // clan post
                                                      .u32(5)             // gang post
                                                      .u32(900)           // clan value
                                                      .u32(0xFFFFFFFE)    // first gang counter, -2
                                                      .u16(87)            // level
                                                      .u16(120)           // title id
                                                      .chars(36, "Mira")  // name
                                                      .chars(36, "Oak")   // title argument
                                                      .chars(36, "Vale")  // third text
                                                      .u32(16)            // chat flags: muted in the gang
                                                      .u32(1)             // gang ability: a monger
                                                      .u32(6)             // partner naza
                                                      .u32(301)           // game VIP title
                                                      .u32(302)           // partner-platform VIP title
                                                      .chars(36, "tail")  // 36 bytes no window reads
                                                      .u32(4000000000u)); // second gang counter
    // Every value is widened to uint64_t so that bytes, 16-bit and 32-bit fields fit one table.
    // The first gang counter goes through int32_t and int64_t before that: 0xFFFFFFFE becomes -2
    // and is sign-extended, which matches the expected -2 widened the same way. Without the
    // int32_t step it would be 4294967294.
    const struct {
        const char* field;
        uint64_t value;
        uint64_t expected;
    } cases[] = {
        {"byUnplaced0", buddy.byUnplaced0, 0x11},
        {"byOnline", buddy.byOnline, 1},
        {"nSex", buddy.nSex, 2},
        {"nCharId", buddy.nCharId, 0x00C0FFEE},
        {"nLine", buddy.nLine, 7},
        {"nProvinceId", buddy.nProvinceId, 31},
        {"dwUnplaced5[0]", buddy.dwUnplaced5[0], 0xA1},
        {"dwUnplaced5[1]", buddy.dwUnplaced5[1], 0xA2},
        {"nProfession", buddy.nProfession, 4},
        {"nClanPost", buddy.nClanPost, 3},
        {"nGangPost", buddy.nGangPost, 5},
        {"nClanValue", buddy.nClanValue, 900},
        {"nGangCounter1 (signed)", uint64_t(int64_t(int32_t(buddy.nGangCounter1))), uint64_t(int64_t(-2))},
        {"wLevel", buddy.wLevel, 87},
        {"wTitleId", buddy.wTitleId, 120},
        {"nChatFlags", buddy.nChatFlags, 16},
        {"nGangAbility", buddy.nGangAbility, 1},
        {"nPartnerNaza", buddy.nPartnerNaza, 6},
        {"nGameVipTitleId", buddy.nGameVipTitleId, 301},
        {"nPlatformVipTitleId", buddy.nPlatformVipTitleId, 302},
        {"nGangCounter2", buddy.nGangCounter2, 4000000000u},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed field name tells which row
    // failed, since the line number is the same for the whole table.
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.field;
    // The texts are compared through FieldText because the fields are fixed character arrays. The
    // last of them, "tail", lies between the platform title and the second counter, so a wrong
    // array length would also spoil nGangCounter2.
    EXPECT_EQ(Codec::FieldText(buddy.szName), "Mira");
    EXPECT_EQ(Codec::FieldText(buddy.szTitleArg), "Oak");
    EXPECT_EQ(Codec::FieldText(buddy.szText3), "Vale");
    EXPECT_EQ(Codec::FieldText(buddy.szUnplaced45), "tail");
    // The helpers the windows use read the same fields.
    EXPECT_EQ(BuddyCharId(buddy), 0x00C0FFEEu);
    EXPECT_TRUE(IsBuddyOnline(buddy));
    EXPECT_EQ(BuddyLevel(buddy), 87);
    EXPECT_EQ(BuddyName(buddy), "Mira");
}

TEST(SocialRecords, WrittenRecords)
{
    // Three pairs even with empty texts: six bytes each.
    const Bytes action = WriteRecord(SocietyActionEntry{1, "", 2, "", 3, ""});
    // An empty text still costs its 16-bit length of zero, so a pair takes 4 + 2 bytes and the
    // whole record 18. Leaving out the length of an empty text would shift the pairs after it.
    EXPECT_EQ(action, Builder().u32(1).u16(0).u32(2).u16(0).u32(3).u16(0).bytes());
    EXPECT_EQ(WriteRecord(ClickStatEntry{"BtnOk", 4}), Builder().str("BtnOk").u32(4).bytes());
}

TEST(ChatCompression, BodyRoundTripThroughLzo1x1)
{
    // The body is 200 copies of a 31-character phrase, 6200 bytes. So much repetition guarantees
    // that LZO has something to shorten, which the size check below depends on.
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "the same words again and again ";
    size_t packedLength = 0;
    const uint8_t* packed =
        CompressChatBody(reinterpret_cast<const uint8_t*>(body.data()), body.size(), &packedLength);
    ASSERT_NE(packed, nullptr);
    EXPECT_LT(packedLength, body.size());
    // The packed bytes are copied before the next call, so the input of UncompressChatBody belongs
    // to the test and does not depend on how long the memory behind the returned pointer keeps its
    // contents.
    const Bytes copy(packed, packed + packedLength);
    size_t plainLength = 0;
    const uint8_t* plain = UncompressChatBody(copy.data(), copy.size(), &plainLength);
    // This has to be an ASSERT: the next line builds a string from the pointer, which must not
    // happen with null.
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain), plainLength), body);
}

TEST(ChatCompression, BodiesThatWouldNotFitAreRefused)
{
    // A body of exactly CHAT_BODY_AREA_SIZE is already too long. Being one repeated letter it
    // would pack very small, so the refusal depends on the plain size, not on the packed one.
    const Bytes big(CHAT_BODY_AREA_SIZE, 'a');
    // Starting at 99 makes the later zero meaningful: the failing call must write the length
    // itself and not leave the caller's old value.
    size_t n = 99;
    EXPECT_EQ(CompressChatBody(big.data(), big.size(), &n), nullptr);
    EXPECT_EQ(n, 0u);

    // A well-formed stream that unpacks to more than the area holds.
    ASSERT_EQ(lzo_init(), LZO_E_OK);
    const Bytes large(CHAT_BODY_AREA_SIZE + 4000, 'b');
    // LZO can make data that does not compress slightly longer, and its documented worst case is
    // the size plus a sixteenth plus 64 + 3 bytes. The output buffer must have that much room
    // because lzo1x_1_compress takes no output limit.
    Bytes packed(large.size() + large.size() / 16 + 67);
    std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_uint packedLength = 0;
    ASSERT_EQ(lzo1x_1_compress(large.data(), large.size(), packed.data(), &packedLength, work.data()), LZO_E_OK);
    // The library produced this stream itself, so nothing in it is malformed and the null result
    // comes from the unpacked size, 4000 bytes beyond the area.
    EXPECT_EQ(UncompressChatBody(packed.data(), packedLength, &n), nullptr);
    EXPECT_EQ(n, 0u);

    const Bytes garbage = {0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x00};
    EXPECT_EQ(UncompressChatBody(garbage.data(), garbage.size(), &n), nullptr);
    // The same pointer with length 0 covers empty input, which is refused like a broken stream and
    // does not count as an empty body.
    EXPECT_EQ(UncompressChatBody(garbage.data(), 0, &n), nullptr);
}

TEST(ChatCompression, BufferTailIsReplacedInPlace)
{
    CPacketBuffer sent;
    ASSERT_TRUE(sent.InitForSend(128, 1082, 1));
    sent.AppendU8(1);
    Put(sent, ChatMessageEntry{4, "Ann", 7, std::string(300, 'z'), "", {}});
    // The zero is the attachment count, read back as such further down. It lies behind the record,
    // so it is part of the compressed tail too.
    sent.AppendU16(0);
    const int32_t plainLength = sent.GetLength();
    // Offset 17 is the 16-byte header plus the flag byte. The flag has to stay outside the
    // compressed part, because a receiver reads it before it unpacks anything.
    ASSERT_TRUE(CompressBufferTail(sent, 17));
    // The header, the flag and the compressed bytes only.
    EXPECT_LT(sent.GetLength(), plainLength);
    EXPECT_EQ(sent.GetData()[16], 1);

    const Bytes frame(sent.GetData() + 16, sent.GetData() + sent.GetLength());
    CPacketBuffer* received = wire::Received(1082, frame);
    uint8_t flag = 0;
    // The flag must be read first: UncompressBufferTail works on what is still unread, so the read
    // position has to be at the first compressed byte.
    Codec::Get(*received, flag);
    ASSERT_TRUE(UncompressBufferTail(*received));
    ChatMessageEntry entry;
    Get(*received, entry);
    // Starts at 9 so that the 0 expected below can come only from the message.
    uint16_t attachments = 9;
    Codec::Get(*received, attachments);
    EXPECT_TRUE(received->IsValid());
    // Nothing left over shows that the buffer now ends where the unpacked data ends, with no
    // compressed bytes behind it.
    EXPECT_EQ(received->Remaining(), 0);
    EXPECT_EQ(entry.strSenderName, "Ann");
    EXPECT_EQ(entry.strText1, std::string(300, 'z'));
    EXPECT_EQ(attachments, 0);
    CPacketBuffer::Free(received);

    // A body that is not LZO: the rest of the message is dropped.
    CPacketBuffer* bad = wire::Received(1082, {1, 0xFF, 0xFF, 0xFF, 0xFF});
    Codec::Get(*bad, flag);
    EXPECT_FALSE(UncompressBufferTail(*bad));
    // A failed unpack also marks the buffer invalid and leaves nothing to read, so code that reads
    // on cannot take compressed bytes for fields.
    EXPECT_FALSE(bad->IsValid());
    EXPECT_EQ(bad->Remaining(), 0);
    CPacketBuffer::Free(bad);
}

// A compressed chat line in a frame of a block cipher: the body is read to
// the end of the message, which holds the frame's 0 to 7 padding bytes
// (whatever their values) behind the stream.
TEST(ChatCompression, ALineInAPaddedFrameReadsWhole)
{
    const uint8_t key[8] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE};
    // The fixed seed gives the same texts and padding on each run, so a failure can be repeated.
    std::mt19937 random(5);
    for (const int32_t cipher : {int32_t(CRYPT_BLOWFISH), int32_t(CRYPT_MIXRND)}) {
        iCryptTool* sender = CreateCryptTool(cipher, key, sizeof(key));
        iCryptTool* receiver = CreateCryptTool(cipher, key, sizeof(key));
        ASSERT_TRUE(sender && receiver);
        bool seen[8] = {};
        // The packed length cannot be chosen directly, so the text grows by one letter at a time
        // until all eight padding lengths have turned up, with 399 letters as the limit.
        for (size_t n = 1; n < 400 && !(seen[0] && seen[1] && seen[2] && seen[3] && seen[4] && seen[5] &&
                                        seen[6] && seen[7]);
             ++n) {
            std::string text;
            for (size_t i = 0; i < n; ++i)
                text.push_back(char('a' + random() % 4));
            const ChatMessage sent(1, ChatMessageEntry{4, "Ann", 7, text, "", {}}, nullptr, 0, true);
            ASSERT_EQ(sent.bCompressed, 1);
            const CPacketBuffer* buffer = sent.GetBuffer();
            Bytes frame(buffer->GetData(), buffer->GetData() + buffer->GetLength());
            // The two length bytes at the front are not encrypted, so only the rest must fill
            // whole 8-byte blocks. A frame of 45 bytes has 43 to encrypt, 43 % 8 is 3, and the
            // padding is 5. With 42 bytes the remainder is 0, and the outer % 8 turns 8 into 0.
            const size_t pad = (8 - (frame.size() - 2) % 8) % 8;
            // Skipped before Encrypt, so the sender does not encrypt a frame that the receiver
            // will not decode. Both tools thus process the same sequence, which matters for any
            // cipher that carries state from one message to the next.
            if (seen[pad])
                continue;
            seen[pad] = true;
            for (size_t i = 0; i < pad; ++i)
                frame.push_back(uint8_t(random()));
            // The length is stored after the padding is added, since it has to count those bytes
            // as well.
            StoreLE16(frame.data(), uint16_t(frame.size()));
            ASSERT_EQ(sender->Encrypt(frame.data() + 2, int32_t(frame.size() - 2)), 0);
            NetFrame::DecodeResult why;
            CPacketBuffer* received =
                NetFrame::DecodeMessage(frame.data(), int32_t(frame.size()), false, cipher, receiver, 1, why);
            ASSERT_NE(received, nullptr) << "pad " << pad;
            const ChatMessage line(received);
            EXPECT_TRUE(line.IsValid()) << "cipher " << cipher << " pad " << pad;
            EXPECT_EQ(line.entry.strText1, text) << "cipher " << cipher << " pad " << pad;
            EXPECT_EQ(line.entry.strSenderName, "Ann");
        }
        // Without this check the loop could run out at its limit with some padding lengths untried
        // and the test would still pass.
        for (size_t pad = 0; pad < 8; ++pad)
            EXPECT_TRUE(seen[pad]) << pad;
        DeleteCryptTool(sender);
        DeleteCryptTool(receiver);
    }
}
