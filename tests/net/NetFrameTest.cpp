// Frames of compressed messages: a body that ends in padding (the block
// ciphers' 0 to 7 bytes, whatever their values) decodes to the message it
// carries, and every body that was refused before is still refused. The
// reference is the decoder that tried the decompression with 0 to 7 trailing
// bytes cut until one try succeeded.
#include "CryptTool.h"
#include "NetFrame.h"
#include "PacketBuffer.h"

#include <gtest/gtest.h>
#include <snappy.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct ToolDeleter {
    void operator()(iCryptTool* t) const { DeleteCryptTool(t); }
};
using ToolPtr = std::unique_ptr<iCryptTool, ToolDeleter>;

const uint8_t kKey[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// The message (header first, its length word included) that the reference
// decoder makes of a deciphered compressed body, or nothing when it refuses.
std::optional<Bytes> ReferenceDecode(const Bytes& body)
{
    size_t plain = 0;
    if (!snappy::GetUncompressedLength(reinterpret_cast<const char*>(body.data()), body.size(), &plain) ||
        plain + 2 > NetFrame::kMaxMessageSize || plain + 2 < size_t(PACKET_HEADER_SIZE))
        return std::nullopt;
    Bytes message(plain + 2);
    bool ok = false;
    for (size_t cut = 0; cut <= 7 && cut <= body.size() && !ok; ++cut)
        ok = snappy::RawUncompress(reinterpret_cast<const char*>(body.data()), body.size() - cut,
                                   reinterpret_cast<char*>(message.data()) + 2);
    if (!ok)
        return std::nullopt;
    StoreLE16(message.data(), uint16_t(plain + 2));
    return message;
}

// A message of n bytes: its header, then fields that compress in part
// (counters, repeated names) and in part not at all (random words), so that
// streams hold short and long literals and copies of every width.
Bytes Message(size_t n, std::mt19937& random)
{
    Bytes m(n);
    StoreLE16(m.data(), uint16_t(n));
    StoreLE16(m.data() + 2, 1002);
    static const char* kNames[] = {"Sword of Dawn", "player", "Healing Potion", "guild hall"};
    size_t at = PACKET_HEADER_SIZE;
    while (at < n) {
        Bytes field;
        switch (random() % 4) {
        case 0: field = {uint8_t(at), 0, 0, 0}; break;
        case 1: {
            const char* name = kNames[random() % 4];
            field.assign(name, name + 6);
            break;
        }
        case 2:
            for (int i = 0; i < int(random() % 90); ++i)
                field.push_back(uint8_t(random()));
            break;
        default: field.assign(random() % 200, uint8_t('a' + random() % 3)); break;
        }
        for (size_t i = 0; i < field.size() && at < n; ++i)
            m[at++] = field[i];
    }
    return m;
}

Bytes Compress(const Bytes& message)
{
    std::string stream;
    snappy::Compress(reinterpret_cast<const char*>(message.data()) + 2, message.size() - 2, &stream);
    return Bytes(stream.begin(), stream.end());
}

// Decodes the body under the cipher as a connection would: enciphered by the
// sender's tool, deciphered by the receiver's. The receiver's twin deciphers
// a copy for the reference, so both see the same bytes.
struct Link {
    explicit Link(int32_t cipher)
        : cipher(cipher)
        , sender(CreateCryptTool(cipher, kKey, sizeof(kKey)))
        , receiver(CreateCryptTool(cipher, kKey, sizeof(kKey)))
        , twin(CreateCryptTool(cipher, kKey, sizeof(kKey)))
    {
    }

    // Both results: (ours, the reference's).
    std::pair<std::optional<Bytes>, std::optional<Bytes>> Decode(const Bytes& body)
    {
        Bytes frame(2 + body.size());
        StoreLE16(frame.data(), uint16_t(frame.size()));
        std::copy(body.begin(), body.end(), frame.begin() + 2);
        EXPECT_EQ(sender->Encrypt(frame.data() + 2, int32_t(body.size())), 0);
        Bytes copy(frame.begin() + 2, frame.end());
        EXPECT_EQ(twin->Decrypt(copy.data(), int32_t(copy.size())), 0);
        // As the connection takes it: a buffer for its slot that reads from the payload on.
        NetFrame::DecodeResult why;
        CPacketBuffer* buffer =
            NetFrame::DecodeMessage(frame.data(), int32_t(frame.size()), true, cipher, receiver.get(), 1, why);
        std::optional<Bytes> ours;
        if (buffer) {
            EXPECT_EQ(why, NetFrame::DecodeResult::Ok);
            EXPECT_EQ(buffer->GetSlot(), 1);
            EXPECT_EQ(buffer->GetReadOffset(), PACKET_HEADER_SIZE);
            EXPECT_TRUE(buffer->IsValid());
            ours = Bytes(buffer->GetData(), buffer->GetData() + buffer->GetLength());
            CPacketBuffer::Free(buffer);
        } else {
            EXPECT_NE(why, NetFrame::DecodeResult::Ok);
        }
        return {ours, ReferenceDecode(copy)};
    }

    int32_t cipher;
    ToolPtr sender, receiver, twin;
};

// For a padding of `pad` bytes under a block cipher the stream must end
// `pad` bytes short of a multiple of 8: messages are lengthened until theirs does.
struct Padded {
    Bytes message, stream;
};
Padded MessageWithPadding(size_t pad, size_t from, std::mt19937& random)
{
    for (size_t n = from;; ++n) {
        Padded p{Message(n, random), {}};
        p.stream = Compress(p.message);
        if ((p.stream.size() + pad) % 8 == 0)
            return p;
    }
}

Bytes WithTail(const Bytes& stream, size_t tail, std::mt19937& random, bool zeros)
{
    Bytes body = stream;
    for (size_t i = 0; i < tail; ++i)
        body.push_back(zeros ? 0 : uint8_t(random()));
    return body;
}

class NetFramePadding : public ::testing::TestWithParam<int32_t> {};

} // namespace

TEST_P(NetFramePadding, EveryPaddingDecodesOnceAsBefore)
{
    Link link(GetParam());
    std::mt19937 random(17);
    for (size_t from : {16u, 40u, 300u, 1500u, 9000u}) {
        for (size_t pad = 0; pad <= 7; ++pad) {
            for (bool zeros : {true, false}) {
                const Padded p = MessageWithPadding(pad, from, random);
                const auto [ours, reference] = link.Decode(WithTail(p.stream, pad, random, zeros));
                ASSERT_TRUE(reference.has_value()) << "from " << from << " pad " << pad;
                ASSERT_TRUE(ours.has_value()) << "from " << from << " pad " << pad;
                EXPECT_EQ(*ours, *reference) << "from " << from << " pad " << pad;
                EXPECT_EQ(*ours, p.message) << "from " << from << " pad " << pad;
            }
        }
    }
}

TEST_P(NetFramePadding, RefusalsStayRefusals)
{
    Link link(GetParam());
    std::mt19937 random(29);
    struct Case {
        const char* name;
        // Makes the body from a message's stream.
        Bytes (*damage)(const Bytes& stream, std::mt19937& random);
    } cases[] = {
        {"8 to 15 trailing bytes",
         [](const Bytes& s, std::mt19937& r) { return WithTail(s, 8 + (8 - s.size() % 8) % 8, r, false); }},
        {"a stream cut short",
         [](const Bytes& s, std::mt19937&) { return Bytes(s.begin(), s.end() - long(8 + s.size() % 8)); }},
        {"a copy from before the start",
         [](const Bytes& s, std::mt19937&) {
             // Header, a 1-byte literal, then a 2-byte-offset copy reaching back 9 bytes.
             Bytes b = s;
             size_t at = 0;
             while (b[at] & 0x80)
                 ++at;
             b.resize(at + 1);
             b.insert(b.end(), {0x00, 'x', uint8_t((3 << 2) | 2), 9, 0});
             b.resize((b.size() + 7) / 8 * 8, 0);
             return b;
         }},
        {"a stream that produces too much",
         [](const Bytes&, std::mt19937&) {
             // 20 bytes announced, a literal of 30.
             Bytes b = {20, 29 << 2};
             b.resize(2 + 30 + 0, 'a');
             b.resize(40, 0);
             return b;
         }},
        {"an announced length of 1 GB",
         [](const Bytes&, std::mt19937&) { return Bytes{0x80, 0x80, 0x80, 0x80, 0x04, 0x00, 0x41, 0x00}; }},
        {"a message shorter than its header",
         [](const Bytes&, std::mt19937&) { return Bytes{0x04, 0x0C, 'a', 'b', 'c', 'd', 0x00, 0x00}; }},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 8; ++round) {
            const Bytes body = c.damage(Compress(Message(200 + 37 * size_t(round), random)), random);
            ASSERT_EQ(body.size() % 8, 0u) << c.name;
            const auto [ours, reference] = link.Decode(body);
            EXPECT_FALSE(reference.has_value()) << c.name;
            EXPECT_FALSE(ours.has_value()) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BlockCiphers, NetFramePadding, ::testing::Values(CRYPT_BLOWFISH, CRYPT_MIXRND),
                         [](const auto& info) { return "Cipher" + std::to_string(info.param); });

// Without a block cipher a sender pads nothing, yet a body with up to 7 bytes
// behind its stream is taken as before, and one with 8 is not.
TEST(NetFrame, UnpaddedCiphersKeepTheSameTolerance)
{
    for (int32_t cipher : {CRYPT_NONE, CRYPT_NOTOR}) {
        Link link(cipher);
        std::mt19937 random(41);
        for (size_t tail = 0; tail <= 8; ++tail) {
            const Bytes message = Message(120 + tail, random);
            const auto [ours, reference] = link.Decode(WithTail(Compress(message), tail, random, false));
            EXPECT_EQ(ours, reference) << "cipher " << cipher << " tail " << tail;
            EXPECT_EQ(ours.has_value(), tail <= 7) << "cipher " << cipher << " tail " << tail;
            if (ours) {
                EXPECT_EQ(*ours, message);
            }
        }
    }
}

// The walk over a stream's tags stops exactly where the announced length is
// complete, through literals whose length takes 1 to 4 extra bytes.
TEST(NetFrame, StreamLengthEndsAtTheLastTag)
{
    struct Case {
        const char* name;
        Bytes stream;
        size_t plain;
        size_t expect;
    } cases[] = {
        {"empty", {0x00}, 0, 1},
        {"one literal", {0x03, 0x08, 'a', 'b', 'c'}, 3, 5},
        {"literal and copy", {0x08, 0x00, 'a', 0x0D, 0x01}, 8, 5},
        {"60-byte literal with 1 extra byte", Bytes{61, 60 << 2, 60}, 61, 0},
        {"copy-2 then copy-4", {0x11, 0x00, 'a', uint8_t(6 << 2 | 2), 1, 0, uint8_t(8 << 2 | 3), 1, 0, 0, 0}, 17, 11},
        {"tag needs bytes past the end", {0x05, 0x00, 'a', uint8_t(3 << 2 | 2), 1}, 5, 0},
        {"literal past the end", {0x04, 0x0C, 'a', 'b'}, 4, 0},
        {"copy past the announced length", {0x02, 0x00, 'a', 0x01, 0x01}, 2, 0},
    };
    // The 61-byte literal: tag 60 << 2 means one extra length byte holding 60.
    cases[3].stream.resize(3 + 61, 'z');
    cases[3].expect = 3 + 61;
    for (const Case& c : cases) {
        // Bytes behind a complete stream are never looked at.
        Bytes body = c.stream;
        if (c.expect)
            body.insert(body.end(), {0xF0, 0x0F, 0xAA});
        EXPECT_EQ(NetFrame::SnappyStreamLength(body.data(), body.size(), c.plain), c.expect) << c.name;
    }
    // Literal lengths in 2, 3 and 4 extra bytes.
    for (uint8_t extra = 2; extra <= 4; ++extra) {
        const size_t n = 300;
        Bytes s = {0xAC, 0x02, uint8_t((59 + extra) << 2), uint8_t(n - 1), uint8_t((n - 1) >> 8)};
        s.resize(s.size() + extra - 2, 0);
        s.resize(s.size() + n, 'q');
        EXPECT_EQ(NetFrame::SnappyStreamLength(s.data(), s.size(), n), s.size()) << int(extra);
    }
}

// Short messages, and all that may be padded, are uncompressed without the
// library: every stream, whole, damaged, cut or made up, with or without
// padding, gives what the library gives, on both sides of the size where the
// library takes over again for unpadded frames, and up to long messages
// whose copies and literals take the wide moves.
TEST(NetFrame, ShortStreamsDecodeAsTheLibraryDecodesThem)
{
    std::mt19937 random(64);
    size_t taken = 0, refused = 0;
    for (int32_t cipher : {CRYPT_NONE, CRYPT_BLOWFISH}) {
        Link link(cipher);
        for (int round = 0; round < 2400; ++round) {
            const Bytes message = Message(round % 8 == 7 ? 2048 + random() % 30000 : 16 + random() % 2600, random);
            Bytes body = Compress(message);
            size_t header = 0;
            while (body[header] & 0x80)
                ++header;
            ++header;
            switch (round % 5) {
            case 0: // whole
                break;
            case 1: // a few bytes changed behind the header
                for (int i = 0, n = 1 + int(random() % 3); i < n && body.size() > header; ++i)
                    body[header + random() % (body.size() - header)] ^= uint8_t(1 + random() % 255);
                break;
            case 2: // cut short
                body.resize(header + random() % (body.size() - header + 1));
                break;
            case 3: // tags made up behind a true header
                for (size_t i = header; i < body.size(); ++i)
                    body[i] = uint8_t(random());
                break;
            default: // up to 9 bytes behind the stream
                for (int i = 0, n = int(random() % 10); i < n; ++i)
                    body.push_back(uint8_t(random()));
                break;
            }
            if (NetFrame::NeedsBlockPadding(cipher))
                while (body.size() % 8 != 0)
                    body.push_back(uint8_t(random()));
            const auto [ours, reference] = link.Decode(body);
            ASSERT_EQ(ours, reference) << "cipher " << cipher << " round " << round;
            if (ours && round % 5 == 0) {
                EXPECT_EQ(*ours, message);
            }
            ++(ours ? taken : refused);
        }
    }
    EXPECT_GT(taken, 1500u);
    EXPECT_GT(refused, 1500u);
}

// Copies of every width, overlapping what they copy or not, and the copies
// and literals that reach outside the stream or the message.
TEST(NetFrame, ShortStreamCopiesAreCheckedAsTheLibraryChecksThem)
{
    struct Case {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"copy-1 repeating one byte", {20, 0x00, 'a', uint8_t((7 << 2) | 1), 1, uint8_t((4 << 2) | 1), 1}},
        {"copy-2 overlapping by 8", {24, uint8_t(7 << 2), 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h',
                                      uint8_t((15 << 2) | 2), 8, 0}},
        {"copy-4 repeating two bytes", {22, uint8_t(1 << 2), 'x', 'y', uint8_t((19 << 2) | 3), 2, 0, 0, 0}},
        {"copy of offset 0", {20, uint8_t(3 << 2), 'a', 'b', 'c', 'd', uint8_t((15 << 2) | 2), 0, 0}},
        {"copy from before the start", {20, uint8_t(3 << 2), 'a', 'b', 'c', 'd', uint8_t((15 << 2) | 2), 5, 0}},
        {"copy beyond the announced length", {20, uint8_t(3 << 2), 'a', 'b', 'c', 'd', uint8_t((16 << 2) | 2), 4, 0}},
        {"copy-4 offset of 2 GB", {20, uint8_t(3 << 2), 'a', 'b', 'c', 'd', uint8_t((15 << 2) | 3), 0, 0, 0, 0x80}},
        {"literal with its length in 4 bytes", {16, uint8_t(63 << 2), 15, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 'f',
                                                'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'}},
        {"literal of 4 GB", {16, uint8_t(63 << 2), 0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b'}},
        {"tag cut in its offset", {20, uint8_t(3 << 2), 'a', 'b', 'c', 'd', uint8_t((15 << 2) | 3), 4, 0}},
    };
    for (int32_t cipher : {CRYPT_NONE, CRYPT_NOTOR}) {
        Link link(cipher);
        size_t taken = 0;
        for (const Case& c : cases) {
            const auto [ours, reference] = link.Decode(c.stream);
            EXPECT_EQ(ours, reference) << c.name;
            taken += ours ? 1 : 0;
        }
        EXPECT_EQ(taken, 4u);
    }
}
