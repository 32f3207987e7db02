/*
 * Checks how the Codec functions turn values into little-endian payload bytes in a CPacketBuffer
 * and back, and how PacketBase messages are built on top of them. Encode runs a writer on a fresh
 * send buffer and returns what follows the 16-byte header, while Received wraps given bytes as an
 * incoming buffer ready for reading. Many reading tests prefill their targets with marker values,
 * so that a field left untouched can be told from one that was read, and then check the valid flag
 * and the read offset. A buffer from Received is freed by the test unless a message object takes
 * it over.
 */
#include "MessageCodec.h"
#include "PacketBase.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// A payload record as the catalogues declare them: fields in wire order, a
// writer and a reader beside it.
struct CodecTitleEntry {
    uint32_t nTitleId = 0;
    uint8_t byState = 0;
    // The fewest bytes one record can take on the wire, 4 + 1. It has to follow the fields by
    // hand; sizeof would not do, since it may count padding.
    static constexpr size_t kWireMinSize = 5;
};
// Put and Get sit in the record's own namespace because the Codec templates find them by
// argument-dependent lookup. Both must name the fields in the same order, which is the wire order.
void Put(CPacketBuffer& b, const CodecTitleEntry& e) { Codec::PutFields(b, e.nTitleId, e.byState); }
void Get(CPacketBuffer& b, CodecTitleEntry& e) { Codec::GetFields(b, e.nTitleId, e.byState); }

// Drops the 16 header bytes, so the buffer must hold at least a complete header.
Bytes Payload(const CPacketBuffer& b)
{
    return Bytes(b.GetData() + 16, b.GetData() + b.GetLength());
}

// A received buffer holding a header and the payload, read offset at 16.
CPacketBuffer* Received(const Bytes& payload)
{
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    // Id, size and slot are all zero here, so tests using this helper cannot depend on them. An
    // empty payload leaves a block with nothing but the header.
    const Bytes header(16, 0);
    CPacketBuffer::AppendToBlock(block, header.data(), 16);
    CPacketBuffer::AppendToBlock(block, payload.data(), int32_t(payload.size()));
    return CPacketBuffer::AttachBlock(block, 0);
}

Bytes Encode(const std::function<void(CPacketBuffer&)>& put)
{
    // The buffer is local, so the result has to be a copy of its bytes.
    CPacketBuffer b;
    b.InitForSend(128, 1, 0);
    put(b);
    return Payload(b);
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(MessageCodec, EveryTypeWordEncodesAsSpecified)
{
    // Texts, fixed arrays and vectors start with a 16-bit count. std::array, PutRun and PutImage
    // write their contents without one, so the reader has to know the size beforehand.
    struct Case {
        const char* name;
        std::function<void(CPacketBuffer&)> put;
        Bytes expect;
    } cases[] = {
        {"u8", [](CPacketBuffer& b) { Codec::Put(b, uint8_t(0xFE)); }, {0xFE}},
        {"u16", [](CPacketBuffer& b) { Codec::Put(b, uint16_t(0xBEEF)); }, {0xEF, 0xBE}},
        {"i16", [](CPacketBuffer& b) { Codec::Put(b, int16_t(-2)); }, {0xFE, 0xFF}},
        {"u32", [](CPacketBuffer& b) { Codec::Put(b, uint32_t(0x01020304)); }, {4, 3, 2, 1}},
        {"i32", [](CPacketBuffer& b) { Codec::Put(b, int32_t(-1)); }, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"f32", [](CPacketBuffer& b) { Codec::Put(b, 1.5f); }, {0x00, 0x00, 0xC0, 0x3F}},
        {"u64", [](CPacketBuffer& b) { Codec::Put(b, uint64_t(0x1122334455667788ULL)); },
         {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
        {"i64", [](CPacketBuffer& b) { Codec::Put(b, int64_t(-2)); }, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"str", [](CPacketBuffer& b) { Codec::Put(b, std::string("hi")); }, {2, 0, 'h', 'i'}},
        {"empty str", [](CPacketBuffer& b) { Codec::Put(b, std::string()); }, {0, 0}},
        {"char[4] from a short text",
         [](CPacketBuffer& b) {
             // A char array sends its full size as the count, here 4 and not the text length 2,
             // and its zero padding goes along.
             char a[4] = {'a', 'b', 0, 0};
             Codec::Put(b, a);
         },
         {4, 0, 'a', 'b', 0, 0}},
        {"char[4] through PutChars, cut at N",
         [](CPacketBuffer& b) { Codec::PutChars(b, "abcdef", 4); }, {4, 0, 'a', 'b', 'c', 'd'}},
        {"u32[2]",
         [](CPacketBuffer& b) {
             // A plain array gets its count of 2 in front. The value 0x100 shows the byte order:
             // it is written as 0, 1, 0, 0.
             uint32_t a[2] = {1, 0x100};
             Codec::Put(b, a);
         },
         {2, 0, 1, 0, 0, 0, 0, 1, 0, 0}},
        {"u32 x2 carries no count",
         [](CPacketBuffer& b) { Codec::Put(b, std::array<uint32_t, 2>{1, 2}); }, {1, 0, 0, 0, 2, 0, 0, 0}},
        {"u32 x3 from a plain array",
         [](CPacketBuffer& b) {
             // PutRun is the way to send a plain array without a count; Put would place 3, 0 in
             // front.
             const uint32_t a[3] = {1, 2, 3};
             Codec::PutRun(b, a);
         },
         {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}},
        {"vector<u16>",
         [](CPacketBuffer& b) { Codec::Put(b, std::vector<uint16_t>{7, 8, 9}); }, {3, 0, 7, 0, 8, 0, 9, 0}},
        {"vector of records",
         [](CPacketBuffer& b) { Codec::Put(b, std::vector<CodecTitleEntry>{{5, 1}, {6, 0}}); },
         {2, 0, 5, 0, 0, 0, 1, 6, 0, 0, 0, 0}},
        {"record array T[N]",
         [](CPacketBuffer& b) {
             // One record takes five bytes after the count: the fields are written one by one, so
             // no struct padding reaches the wire.
             CodecTitleEntry a[1] = {{0x0A0B0C0D, 9}};
             Codec::Put(b, a);
         },
         {1, 0, 0x0D, 0x0C, 0x0B, 0x0A, 9}},
        {"raw image", [](CPacketBuffer& b) { Codec::PutImage(b, "\x01\x02\x03", 3); }, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Encode(c.put), c.expect) << c.name;
}

TEST(MessageCodec, CharArrayOf64FromAShortText)
{
    char name[64] = {};
    std::strcpy(name, "abc");
    const Bytes bytes = Encode([&](CPacketBuffer& b) { Codec::Put(b, name); });
    Bytes expect = {64, 0, 'a', 'b', 'c'};
    // Two count bytes plus 64 characters make 66; everything after "abc" is zero.
    expect.resize(66, 0);
    EXPECT_EQ(bytes, expect);
}

TEST(MessageCodec, FieldsReadBackEqual)
{
    // The values are picked to expose conversion slips: negative numbers for sign handling, a
    // 64-bit number too large for 32 bits, and an empty text between two others. The floats can be
    // compared exactly because -0.25 has an exact binary form.
    struct Fields {
        uint8_t a = 0xA1;
        int16_t b = -300;
        uint32_t c = 0xCAFEBABE;
        float d = -0.25f;
        int64_t e = -1234567890123LL;
        std::string f = "text";
        char g[8] = "name";
        uint32_t h[3] = {1, 2, 3};
        std::array<uint32_t, 2> i = {9, 10};
        std::vector<CodecTitleEntry> j = {{1, 1}, {2, 2}};
        std::vector<std::string> k = {"x", "", "yz"};
    } in;
    CPacketBuffer b;
    b.InitForSend(0, 1, 0);
    Codec::PutFields(b, in.a, in.b, in.c, in.d, in.e, in.f, in.g, in.h, in.i, in.j, in.k);
    // The same buffer is now read back, so the read offset must first pass the header.
    b.Skip(16);
    // The target starts out blank and differs from the input in every field, so equality below can
    // only come from reading.
    Fields out{0, 0, 0, 0, 0, "", "", {}, {}, {}, {}};
    Codec::GetFields(b, out.a, out.b, out.c, out.d, out.e, out.f, out.g, out.h, out.i, out.j, out.k);
    EXPECT_TRUE(b.IsValid());
    // Nothing may be left over: the reader has to consume exactly what the writer produced.
    EXPECT_EQ(b.Remaining(), 0);
    EXPECT_EQ(out.a, in.a);
    EXPECT_EQ(out.b, in.b);
    EXPECT_EQ(out.c, in.c);
    EXPECT_EQ(out.d, in.d);
    EXPECT_EQ(out.e, in.e);
    EXPECT_EQ(out.f, in.f);
    EXPECT_STREQ(out.g, in.g);
    EXPECT_EQ(0, std::memcmp(out.h, in.h, sizeof(in.h)));
    EXPECT_EQ(out.i, in.i);
    ASSERT_EQ(out.j.size(), 2u);
    EXPECT_EQ(out.j[1].nTitleId, 2u);
    EXPECT_EQ(out.j[1].byState, 2);
    EXPECT_EQ(out.k, in.k);
}

TEST(MessageCodec, ShortPayloadKeepsFieldsAndClearsTheFlag)
{
    // A message of one u32 received with 2 payload bytes.
    CPacketBuffer* b = Received({1, 2});
    // The marker shows that a failed read leaves the target alone instead of clearing it or
    // storing a partial value.
    uint32_t n = 0xAAAAAAAA;
    Codec::Get(*b, n);
    EXPECT_EQ(n, 0xAAAAAAAAu);
    EXPECT_FALSE(b->IsValid());
    // A failed read does not move the offset either, so the two bytes are still there for the next
    // field.
    EXPECT_EQ(b->GetReadOffset(), 16);
    // Reading goes on with the next field from the same place.
    uint16_t w = 0;
    Codec::Get(*b, w);
    // The bytes 1, 2 give 0x0201. The read succeeds although the flag was cleared before, so a
    // caller has to check IsValid() to learn that the message was short.
    EXPECT_EQ(w, 0x0201);
    CPacketBuffer::Free(b);
}

TEST(MessageCodec, CountBeyondAFixedArrayLeavesTheSurplusInTheStream)
{
    // char[32] sent with count 40, then a u32: the u32 is read from the 8 surplus bytes.
    Bytes payload = {40, 0};
    // The letters repeat after 26, so index 32, the first one beyond the array, is 'G' (32 % 26 =
    // 6).
    for (int i = 0; i < 40; ++i)
        payload.push_back(uint8_t('A' + i % 26));
    // This value is never reached: the u32 read below takes four of the eight surplus letters.
    payload.insert(payload.end(), {0x11, 0x22, 0x33, 0x44});
    CPacketBuffer* b = Received(payload);
    char a[32];
    std::memset(a, '#', sizeof(a));
    uint32_t next = 0;
    Codec::GetFields(*b, a, next);
    // The 32 characters fill the array with no room for a terminator, hence the explicit length.
    EXPECT_EQ(std::string(a, 32), std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEF"));
    EXPECT_EQ(next, 0x4A494847u); // "GHIJ", the first surplus bytes
    // A count above the array size does not count as an error for text, so the shifted field that
    // follows is not flagged.
    EXPECT_TRUE(b->IsValid());
    CPacketBuffer::Free(b);
}

TEST(MessageCodec, SurplusElementsOfARecordArrayAreReadPast)
{
    // u32[2] sent with more elements than it holds, then a u32 marker.
    struct Case {
        const char* name;
        Bytes payload;
        std::array<uint32_t, 2> expectWords;
        uint32_t expectNext;
        bool valid;
    } cases[] = {
        {"exactly N", {2, 0, 1, 0, 0, 0, 2, 0, 0, 0, 9, 0, 0, 0}, {1, 2}, 9, true},
        {"two surplus", {4, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 9, 0, 0, 0}, {1, 2}, 9, true},
        {"surplus runs past the payload", {0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}, {1, 2}, 0xEE, false},
    };
    // With count 4, words 1 and 2 are stored, 3 and 4 are read and dropped, and next gets the 9.
    // With count 65535 only three words exist: the first two are still stored, the surplus runs
    // dry, next keeps its marker and the flag is cleared.
    for (const Case& c : cases) {
        CPacketBuffer* b = Received(c.payload);
        uint32_t words[2] = {0xEE, 0xEE};
        uint32_t next = 0xEE;
        Codec::GetFields(*b, words, next);
        EXPECT_EQ(words[0], c.expectWords[0]) << c.name;
        EXPECT_EQ(words[1], c.expectWords[1]) << c.name;
        EXPECT_EQ(next, c.expectNext) << c.name;
        EXPECT_EQ(b->IsValid(), c.valid) << c.name;
        CPacketBuffer::Free(b);
    }

    // A byte array that is not text skips its surplus bytes too.
    CPacketBuffer* b = Received({3, 0, 7, 8, 9, 0x44, 0x33, 0x22, 0x11});
    uint8_t bytes[2] = {};
    uint32_t next = 0;
    Codec::GetFields(*b, bytes, next);
    EXPECT_EQ(bytes[1], 8);
    // The third element, 9, was skipped. Had it stayed in the stream, as surplus text does, next
    // would be 0x22334409.
    EXPECT_EQ(next, 0x11223344u);
    EXPECT_TRUE(b->IsValid());
    CPacketBuffer::Free(b);
}

TEST(MessageCodec, ShortFixedArrays)
{
    struct Case {
        const char* name;
        Bytes payload;
        std::array<uint8_t, 4> expectChars;
        std::array<uint32_t, 3> expectWords;
        bool valid;
    } cases[] = {
        {"fewer elements than N keep the rest", {2, 0, 'x', 'y', 1, 0, 7, 0, 0, 0},
         {'x', 'y', '#', '#'}, {7, 0xEE, 0xEE}, true},
        {"count larger than the bytes", {4, 0, 'x'}, {'x', '#', '#', '#'}, {0xEE, 0xEE, 0xEE}, false},
        {"a dry stream reads empty arrays", {}, {'#', '#', '#', '#'}, {0xEE, 0xEE, 0xEE}, false},
        {"element cut short", {0, 0, 2, 0, 5, 0, 0, 0, 6, 0}, {'#', '#', '#', '#'}, {5, 0xEE, 0xEE}, false},
    };
    // A count below the array size is legal and leaves the remaining elements as they were. In the
    // last case the character count is 0 and the word count 2: the first word reads 5, the second
    // has only two bytes and keeps its marker. With count 4 and a single character, that character
    // is stored but the flag is cleared.
    for (const Case& c : cases) {
        CPacketBuffer* b = Received(c.payload);
        char chars[4] = {'#', '#', '#', '#'};
        uint32_t words[3] = {0xEE, 0xEE, 0xEE};
        Codec::GetFields(*b, chars, words);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(uint8_t(chars[i]), c.expectChars[size_t(i)]) << c.name << " char " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(words[i], c.expectWords[size_t(i)]) << c.name << " word " << i;
        EXPECT_EQ(b->IsValid(), c.valid) << c.name;
        CPacketBuffer::Free(b);
    }
}

TEST(MessageCodec, ListCountsAreBoundedByTheRemainingBytes)
{
    struct Case {
        const char* name;
        Bytes payload;
        size_t expectSize;
        bool valid;
        // Bytes read from the payload, including the two of the count.
        int32_t consumed;
    } cases[] = {
        {"count 0 consumes 2 bytes", {0, 0, 9}, 0, true, 2},
        {"whole list", {2, 0, 1, 0, 0, 0, 1, 2, 0, 0, 0, 0}, 2, true, 12},
        {"hostile count with one element behind it", {0xFF, 0xFF, 1, 0, 0, 0, 1}, 1, false, 7},
        {"last element cut short is kept as read", {2, 0, 1, 0, 0, 0, 1, 2, 0, 0, 0}, 2, false, 11},
        {"dry stream", {}, 0, false, 0},
    };
    for (const Case& c : cases) {
        CPacketBuffer* b = Received(c.payload);
        // The old element must disappear in every case, even on an empty stream: reading a list
        // replaces its contents and does not append.
        std::vector<CodecTitleEntry> list = {{77, 7}};
        Codec::Get(*b, list);
        EXPECT_EQ(list.size(), c.expectSize) << c.name;
        // Storage must follow the bytes present and not the announced count. A count of 65535 with
        // five bytes behind it yields one record, so reserving from the count would fail here.
        EXPECT_LE(list.capacity(), std::max<size_t>(c.expectSize, 2)) << c.name;
        EXPECT_EQ(b->IsValid(), c.valid) << c.name;
        // The offset includes the 16-byte header. For the list cut short it is 2 + 5 + 4 = 11: the
        // second record got its id but not its state byte, and is kept all the same.
        EXPECT_EQ(b->GetReadOffset() - 16, c.consumed) << c.name;
        CPacketBuffer::Free(b);
    }
}

TEST(MessageCodec, StringReadsDefaultToTheCutText)
{
    // The same text is stored twice, once for each way of reading.
    CPacketBuffer* b = Received({5, 0, 'a', 'b', 0, 'c', 'd', 5, 0, 'a', 'b', 0, 'c', 'd'});
    std::string cut, exact;
    // The cut affects only the result: all five bytes are consumed, otherwise GetExact would not
    // start at the second length.
    Codec::Get(*b, cut);
    Codec::GetExact(*b, exact);
    EXPECT_EQ(cut, "ab");
    // The explicit length of 5 is needed because the zero in the middle would end a plain literal.
    EXPECT_EQ(exact, std::string("ab\0cd", 5));
    EXPECT_EQ(b->Remaining(), 0);
    CPacketBuffer::Free(b);
}

TEST(MessageCodec, RawImageNeedsAllOfItsBytes)
{
    CPacketBuffer* b = Received({1, 2, 3});
    uint8_t image[4] = {9, 9, 9, 9};
    // An image is read whole or not at all. Asking for four bytes out of three changes neither the
    // target nor the offset, so the smaller request afterwards still finds all three.
    EXPECT_FALSE(Codec::GetImage(*b, image, 4));
    EXPECT_EQ(image[0], 9);
    EXPECT_EQ(b->Remaining(), 3);
    EXPECT_TRUE(Codec::GetImage(*b, image, 3));
    EXPECT_EQ(image[2], 3);
    CPacketBuffer::Free(b);
}

// A layout with every kind of field, fed hostile payloads: whatever the bytes,
// reading stays inside the buffer, lists stay bounded by the payload, and a
// payload shorter than the layout is flagged.
struct Nested {
    uint32_t nId = 0;
    std::string strName;
    char szTag[6] = {};
    std::vector<uint16_t> vValues;
    // The id takes 4 bytes, and the text, array and list take at least their 2-byte counts, 10 in
    // all. Put writes szTag with its full count of 6, but a received record may announce 0, so the
    // minimum counts no characters.
    static constexpr size_t kWireMinSize = 4 + 2 + 2 + 2;
};
void Put(CPacketBuffer& b, const Nested& e) { Codec::PutFields(b, e.nId, e.strName, e.szTag, e.vValues); }
void Get(CPacketBuffer& b, Nested& e) { Codec::GetFields(b, e.nId, e.strName, e.szTag, e.vValues); }

TEST(MessageCodec, HostilePayloadsStayInBounds)
{
    // Well-formed first: nested lists and texts read back whole.
    CPacketBuffer good;
    good.InitForSend(0, 1, 0);
    std::vector<Nested> in(3);
    in[1].strName = "x";
    in[2].vValues = {1, 2};
    Codec::Put(good, in);
    good.Skip(16);
    std::vector<Nested> back;
    Codec::Get(good, back);
    EXPECT_TRUE(good.IsValid());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[1].strName, "x");
    EXPECT_EQ(back[2].vValues, std::vector<uint16_t>({1, 2}));

    // The fixed seed gives the same payloads on each run, so a failing round can be reproduced.
    std::mt19937 random(2024);
    size_t flagged = 0;
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 199. About a quarter of the bytes are 0xFF and the others 0 to 7,
        // so counts turn up both small enough to be met and far larger than the payload.
        Bytes payload(random() % 200);
        for (uint8_t& x : payload)
            x = uint8_t(random() % 4 == 0 ? 0xFF : random() % 8);
        CPacketBuffer* b = Received(payload);
        uint8_t by = 0;
        uint64_t qw = 0;
        std::string s;
        uint32_t words[4] = {};
        std::vector<Nested> list;
        Nested single[2];
        std::array<uint16_t, 3> run{};
        // Even with all counts zero this layout needs 1 + 2 + 2 + 2 + 2 + 8 + 6 = 23 bytes, so
        // shorter payloads must clear the flag.
        Codec::GetFields(*b, by, s, words, list, single, qw, run);
        ASSERT_LE(b->GetReadOffset(), b->GetLength());
        // The added record size allows for one last element that was cut short but kept.
        ASSERT_LE(list.size() * Nested::kWireMinSize, payload.size() + Nested::kWireMinSize);
        for (const Nested& n : list)
            ASSERT_LE(n.vValues.size() * 2, payload.size());
        flagged += b->IsValid() ? 0 : 1;
        CPacketBuffer::Free(b);
    }
    // Guards the test itself: at least one round must have hit a short payload.
    EXPECT_GT(flagged, 0u);
}

// Two message classes written the way the catalogues will be (named apart
// from the catalogue's own, which other files of this program use).
struct SampleProtocolVersion : PacketBase {
    static constexpr uint16_t ID = 24;
    uint32_t nVersion1 = 10, nVersion2 = 20, nVersion3 = 0;
    std::string strVersion = "1.0.1.8480";
    explicit SampleProtocolVersion(int32_t nSlot)
        : PacketBase(ID, nSlot)
    {
        // The base constructor has already written the header and the member defaults are set, so
        // the fields can be appended here. The argument order is the wire order.
        WriteFields(nVersion1, nVersion2, nVersion3, strVersion);
    }
};

struct SampleLoginFail : PacketBase {
    // The zero defaults are what a caller sees for fields the payload was too short to fill.
    uint32_t nErrorCode = 0, nErrorParam = 0;
    std::string strErrorText, strErrorText2;
    explicit SampleLoginFail(CPacketBuffer* pBuffer)
        : PacketBase(pBuffer)
    {
        // Runs even when the base was given a null buffer; the object then reports itself as not
        // valid.
        ReadFields(nErrorCode, nErrorParam, strErrorText, strErrorText2);
    }
};

TEST(MessageCodec, WholeMessageBytes)
{
    SampleProtocolVersion m(0);
    const Bytes expect = {
        0x80, 0x00, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // header: size 128, id 24, slot 0, time 0
        10, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0,                 // versions
        10, 0, '1', '.', '0', '.', '1', '.', '8', '4', '8', '0'};
    // The comparison covers only the 16 + 12 + 12 = 40 bytes in use, while the size field in the
    // header states the capacity of 128.
    const CPacketBuffer* b = m.GetBuffer();
    EXPECT_EQ(Bytes(b->GetData(), b->GetData() + b->GetLength()), expect);
    EXPECT_EQ(b->GetCapacity(), 128);
}

// A payload size that is negative or would overflow the block's 32-bit
// capacity gets the default block, whose header still holds; its fields
// are written as in any other message.
TEST(MessageCodec, PayloadSizesThatMakeNoBlockGetTheDefault)
{
    // A usable size gives a capacity of 16 plus the payload, as in 40 to 56. INT32_MAX - 15 is the
    // smallest size whose sum no longer fits, and -1 would give 15, less than the header needs.
    const struct {
        int32_t payload;
        int32_t capacity;
    } cases[] = {
        {-1, PACKET_DEFAULT_CAPACITY},
        {-16, PACKET_DEFAULT_CAPACITY},
        {-17, PACKET_DEFAULT_CAPACITY},
        {INT32_MIN, PACKET_DEFAULT_CAPACITY},
        {INT32_MAX, PACKET_DEFAULT_CAPACITY},
        {INT32_MAX - 15, PACKET_DEFAULT_CAPACITY},
        {0, 16},
        {40, 56},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payload);
        PacketBase m(24, 3, c.payload);
        const CPacketBuffer* b = m.GetBuffer();
        ASSERT_TRUE(m.IsValid());
        // Capacity is checked before any field is written: a block of 16 holds just the header, so
        // the eight bytes written below need it to grow.
        EXPECT_EQ(b->GetCapacity(), c.capacity);
        EXPECT_EQ(LoadLE16(b->GetData()), uint16_t(c.capacity));
        EXPECT_EQ(m.GetMessageId(), 24);
        EXPECT_EQ(LoadLE32(b->GetData() + 4), 3u);
        Codec::PutFields(*m.GetBuffer(), uint32_t(0x01020304), std::string("ok"));
        EXPECT_TRUE(m.IsValid());
        EXPECT_EQ(Payload(*b), (Bytes{4, 3, 2, 1, 2, 0, 'o', 'k'}));
    }
}

TEST(MessageCodec, ReceivingConstructor)
{
    const Bytes payload = Cat({{3, 0, 0, 0, 4, 0, 0, 0}, {2, 0, 'n', 'o'}, {0, 0}});
    SampleLoginFail full(Received(payload));
    EXPECT_TRUE(full.IsValid());
    EXPECT_EQ(full.nErrorCode, 3u);
    EXPECT_EQ(full.nErrorParam, 4u);
    EXPECT_EQ(full.strErrorText, "no");
    EXPECT_EQ(full.strErrorText2, "");

    // Six bytes hold the first number and half of the second, which therefore keeps its default of
    // 0.
    SampleLoginFail shortOne(Received({3, 0, 0, 0, 4, 0}));
    EXPECT_FALSE(shortOne.IsValid());
    EXPECT_EQ(shortOne.nErrorCode, 3u);
    EXPECT_EQ(shortOne.nErrorParam, 0u);

    // A shared buffer is copied, and the sender keeps its own.
    CPacketBuffer* shared = Received(payload);
    shared->SetShared(true);
    {
        // The inner scope ends the message's life before the shared buffer is checked again, so
        // the checks also show that destroying the copy leaves the original usable.
        SampleLoginFail copy(shared);
        EXPECT_NE(copy.GetBuffer(), shared);
        EXPECT_EQ(copy.strErrorText, "no");
    }
    // Only the copy's read offset moved; the shared buffer still stands at its payload and remains
    // the test's to free.
    EXPECT_EQ(shared->GetReadOffset(), 16);
    CPacketBuffer::Free(shared);

    SampleLoginFail none(nullptr);
    EXPECT_FALSE(none.IsValid());
}

} // namespace
