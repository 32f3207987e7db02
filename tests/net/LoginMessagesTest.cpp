// The login and connection-control messages, byte for byte on the wire.
#include "LoginMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Returns a copy of the whole block, header included, so expected values start with Header(). The
// copy matters because the test table passes temporaries, whose buffers are gone once the full
// expression ends.
Bytes Wire(const PacketBase& m)
{
    const CPacketBuffer* b = m.GetBuffer();
    return Bytes(b->GetData(), b->GetData() + b->GetLength());
}

// Header as built for sending: size = block capacity (128), id, slot, time 0.
Bytes Header(uint16_t id, uint32_t slot, uint16_t size = 128)
{
    // The zero fill covers bytes 8 to 15, which no store below touches.
    Bytes h(16, 0);
    // For a sent message this is the capacity and not the number of bytes used, so messages of
    // different lengths share the same 0x80 0x00 at the front.
    StoreLE16(h.data(), size);
    StoreLE16(h.data() + 2, id);
    StoreLE32(h.data() + 4, slot);
    return h;
}

// The first argument is taken by value and serves as the result, so nested calls append in reading
// order without changing their inputs.
Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
// A text on the wire is a 16-bit length, low byte first, then the characters without a terminator:
// "secret" becomes 6, 0 and six letters, and an empty text is just 0, 0.
Bytes Str(const std::string& s)
{
    Bytes out(2 + s.size());
    StoreLE16(out.data(), uint16_t(s.size()));
    std::copy(s.begin(), s.end(), out.begin() + 2);
    return out;
}

// A received buffer: header, payload, read offset at the payload.
CPacketBuffer* Received(uint16_t id, const Bytes& payload)
{
    // Here the size in the header is the real total, 16 plus the payload, unlike the fixed 128 of
    // a sent message.
    PacketBlock* block = CPacketBuffer::AllocBlock(int32_t(16 + payload.size()));
    Bytes all = Cat(Header(id, 0, uint16_t(16 + payload.size())), payload);
    std::memcpy(block->Data(), all.data(), all.size());
    // The memcpy above bypasses the block's own bookkeeping, so the used length has to be set by
    // hand before the block is attached.
    block->nLength = int32_t(all.size());
    return CPacketBuffer::AttachBlock(block, 0);
}

} // namespace

// Expected ids and constants are written as plain numbers, so a changed ID or enum value fails
// here even if sender and receiver still agree with each other.
TEST(LoginMessages, SentMessagesOnTheWire)
{
    struct Case {
        const char* name;
        Bytes wire;
        Bytes expected;
    };
    // The first constructor argument is the slot, which lands in header bytes 4 to 7.
    // CONNECT_KIND_CHAT must go out as 2, and kFailed as four 0xFF bytes.
    const Case cases[] = {
        {"RequestProtocolVersion",
         Wire(RequestProtocolVersion(0, 10, 20, 0, RequestProtocolVersion::kVersionText)),
         Cat(Cat(Cat(Cat(Header(24, 0), U32(10)), U32(20)), U32(0)),
             Bytes{10, 0, '1', '.', '0', '.', '1', '.', '8', '4', '8', '0'})},
        {"RequestAuthLogin", Wire(RequestAuthLogin(0, "player12", "secret")),
         Cat(Cat(Header(21, 0), Str("player12")), Str("secret"))},
        {"RequestServerLogin on chat", Wire(RequestServerLogin(1, 77, "player")),
         Cat(Cat(Header(26, 1), U32(77)), Str("player"))},
        {"RequestServerLogout", Wire(RequestServerLogout(0, 77, "player")),
         Cat(Cat(Header(27, 0), U32(77)), Str("player"))},
        {"AuthRequestCancleLogout", Wire(AuthRequestCancleLogout(0, 0x01020304)), Cat(Header(31, 0), U32(0x01020304))},
        {"DisconnectCommandPacket", Wire(DisconnectCommandPacket(1)), Header(13, 1)},
        {"OpenConnectCommand", Wire(OpenConnectCommand(1, "127.0.0.1", "7000", CONNECT_KIND_CHAT)),
         Cat(Cat(Cat(Header(15, 1), Str("127.0.0.1")), Str("7000")), U32(2))},
        {"OpenConnectResult failed", Wire(OpenConnectResult(0, 1, OpenConnectResult::kFailed)),
         Cat(Cat(Header(16, 0), U32(1)), Bytes{0xFF, 0xFF, 0xFF, 0xFF})},
        {"CltDisconnectIndicatePacket", Wire(CltDisconnectIndicatePacket(0, 1, 8)),
         Cat(Cat(Header(5003, 0), U32(1)), U32(8))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.wire, c.expected) << c.name;
}

TEST(LoginMessages, ControlMessagesReadBackWhatWasWritten)
{
    OpenConnectCommand sent(0, "localhost", "65535", CONNECT_KIND_REGION);
    // The clone gives the reading message a buffer of its own, separate from the one held by the
    // sent message.
    CPacketBuffer* copy = sent.GetBuffer()->Clone();
    // The reading constructor starts at the current read offset, so the clone is set to its start
    // and moved past the 16 header bytes. Without the skip, the header would be read as strHost.
    copy->Rewind();
    copy->Skip(16);
    const OpenConnectCommand read(copy);
    EXPECT_EQ(read.strHost, "localhost");
    EXPECT_EQ(read.strPort, "65535");
    EXPECT_EQ(read.nConnectKind, 1u);
    EXPECT_TRUE(read.IsValid());
}

TEST(LoginMessages, ReceivedMessagesReadTheirFields)
{
    const LoginOk ok(Received(1002, Cat(Cat(U32(4711), U32(9)), Str(""))));
    EXPECT_EQ(ok.nLoginId, 4711u);
    EXPECT_TRUE(ok.strMessage.empty());
    EXPECT_TRUE(ok.IsValid());

    // Texts are cut at their first zero byte.
    const LoginFail fail(Received(1003, Cat(Cat(Cat(U32(3), U32(4)), Bytes{5, 0, 'a', 'b', 0, 'c', 'd'}), Str("x"))));
    EXPECT_EQ(fail.nErrorCode, 3u);
    EXPECT_EQ(fail.nErrorParam, 4u);
    // All five bytes are consumed although only two are kept, so the next text starts after the
    // 'd' and reads "x".
    EXPECT_EQ(fail.strErrorText, "ab");
    EXPECT_EQ(fail.strErrorText2, "x");

    const AuthWorldLogoutNotify notify(Received(1015, U32(2500)));
    // Integer division drops the half second: 2500 / 1000 is 2.
    EXPECT_EQ(notify.nDelayMs / 1000, 2u);
}

TEST(LoginMessages, RegionServerListCarriesAddressAndPort)
{
    Bytes entry = {1, 0};
    // Builds a fixed character array: the 16-bit count n, then exactly n bytes, zero-padded or
    // cut. With n = 31 an empty text still takes 33 bytes.
    auto chars = [](const std::string& s, size_t n) {
        Bytes out{uint8_t(n), uint8_t(n >> 8)};
        Bytes text(s.begin(), s.end());
        text.resize(n, 0);
        out.insert(out.end(), text.begin(), text.end());
        return out;
    };
    entry = Cat(entry, chars("Region", 31));
    entry = Cat(entry, chars("127.0.0.1", 31));
    entry = Cat(entry, Bytes{0x58, 0x1B}); // port 7000
    entry = Cat(entry, chars("", 31));
    entry = Cat(entry, Bytes{0, 0, 1, 2});
    entry = Cat(entry, U32(99));
    // The leading 1 is bConnect and 2, 0 is the entry count. The same entry follows twice, so a
    // wrong width in the first would shift the fields of the second.
    const RegionServerList list(Received(1006, Cat(Bytes{1, 2, 0}, Cat(entry, entry))));
    ASSERT_EQ(list.vServers.size(), 2u);
    EXPECT_EQ(list.bConnect, 1);
    EXPECT_STREQ(list.vServers[0].szAddress, "127.0.0.1");
    EXPECT_EQ(list.vServers[0].wPort, 7000);
    EXPECT_EQ(list.vServers[1].nValue, 99u);
    EXPECT_TRUE(list.IsValid());
}

TEST(LoginMessages, ShortOrHostileListsStayBounded)
{
    // A count of 65535 with one entry's worth of bytes: nothing beyond what
    // the payload holds is allocated, and the flag tells the message was short.
    const RegionServerList list(Received(1006, Bytes{1, 0xFF, 0xFF, 1, 0}));
    // One entry is tolerated because a record cut short may still be kept.
    EXPECT_LE(list.vServers.size(), 1u);
    EXPECT_FALSE(list.IsValid());

    const LoginOk shortOk(Received(1002, Bytes{1, 2}));
    // Two bytes cannot fill a 32-bit field, so nLoginId stays 0.
    EXPECT_EQ(shortOk.nLoginId, 0u);
    EXPECT_FALSE(shortOk.IsValid());
}
