// One connection against the protocol peer: handshake, framing both ways
// under every cipher with and without compression, and the receive edge cases.
#include "NetTestSupport.h"
#include "Peer.h"
#include "BlowFish.h"
#include "LoginMessages.h"
#include "WeskConnection.h"
#include "DrippingServer.h"
#include "FreedSecretWatch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

const Bytes kKey = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

class ConnectionTest : public WinsockTest {
protected:
    void SetUp() override
    {
        WinsockTest::SetUp();
        ASSERT_TRUE(peer.Start());
    }
    void TearDown() override
    {
        connection.Close();
        peer.Stop();
        WinsockTest::TearDown();
    }

    int Open(int listener)
    {
        const std::string port = std::to_string(peer.GetPort(listener));
        return connection.Connect("127.0.0.1", port.c_str(), 10);
    }

    // Polls the connection until a message arrives; null after 2 s.
    CPacketBuffer* Next(int timeoutMs = 2000)
    {
        const auto start = std::chrono::steady_clock::now();
        while (!TimedOut(start, timeoutMs)) {
            CPacketBuffer* buffer = nullptr;
            const int result = connection.Receive(&buffer, 20);
            if (buffer)
                return buffer;
            if (result == 0)
                return nullptr;
        }
        return nullptr;
    }

    CPeer peer;
    WeskConnection connection{0};
};

struct HandshakeCase {
    int32_t cipher;
    bool compressed;
};

class ConnectionHandshakeTest : public ConnectionTest, public ::testing::WithParamInterface<HandshakeCase> {};

} // namespace

TEST_P(ConnectionHandshakeTest, MessagesCrossByteExactBothWays)
{
    const HandshakeCase hc = GetParam();
    peer.SetHandshake(PEER_LOGIN, {hc.compressed, hc.cipher, kKey});
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    ASSERT_NE(connection.GetHandler(), nullptr);
    EXPECT_EQ(connection.GetHandler()->IsCompressed(), hc.compressed);
    EXPECT_EQ(connection.GetHandler()->GetCipherType(), hc.cipher);

    // Client to server, several frames so that chained keys move on.
    for (int round = 0; round < 3; ++round) {
        RequestProtocolVersion version(0, 10, 20, uint32_t(round), RequestProtocolVersion::kVersionText);
        ASSERT_GT(connection.Send(&version), 0);
        PeerMessage got;
        ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, 24, 2000, &got)) << "round " << round;
        const Bytes sent = BufferBytes(version.GetBuffer());
        ASSERT_GE(got.bytes.size(), sent.size());
        EXPECT_TRUE(std::equal(sent.begin() + 2, sent.end(), got.bytes.begin() + 2)) << "round " << round;
        // Block ciphers pad the body of 38 bytes to 40.
        const bool padded = hc.cipher == 1 || hc.cipher == 4;
        if (!hc.compressed) {
            EXPECT_EQ(got.frame.size(), padded ? 42u : 40u);
        }
    }

    // Server to client: enough frames for the mixer to draw a second key.
    for (int i = 0; i < 520; ++i) {
        const std::string text = "hello " + std::to_string(i);
        ASSERT_TRUE(peer.Send(PEER_LOGIN, PeerBuildMessage(1002, Join({U32Bytes(uint32_t(i)), U32Bytes(0), StrBytes(text)}))));
        CPacketBuffer* buffer = Next();
        ASSERT_NE(buffer, nullptr) << "frame " << i;
        EXPECT_EQ(buffer->GetMessageId(), 1002);
        EXPECT_EQ(buffer->GetSlot(), 0);
        const LoginOk ok(buffer);
        ASSERT_EQ(ok.nLoginId, uint32_t(i));
        ASSERT_EQ(ok.strMessage, text);
    }
    EXPECT_EQ(peer.Stats(PEER_LOGIN).nBadFrames, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryHandshake, ConnectionHandshakeTest,
                         ::testing::Values(HandshakeCase{0, false}, HandshakeCase{0, true}, HandshakeCase{1, false},
                                           HandshakeCase{1, true}, HandshakeCase{2, false}, HandshakeCase{2, true},
                                           HandshakeCase{4, false}, HandshakeCase{4, true}),
                         [](const auto& info) {
                             return "Cipher" + std::to_string(info.param.cipher) +
                                    (info.param.compressed ? "Snappy" : "Plain");
                         });

TEST_F(ConnectionTest, ProtocolVersionFrameOnTheWire)
{
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    RequestProtocolVersion version(0, 10, 20, 0, RequestProtocolVersion::kVersionText);
    ASSERT_EQ(connection.Send(&version), 40);
    PeerMessage got;
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, 24, 2000, &got));
    const Bytes expected = {40, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 20, 0, 0, 0,
                            0,  0, 0,  0, 10, 0, '1', '.', '0', '.', '1', '.', '8', '4', '8', '0'};
    EXPECT_EQ(got.frame, expected);
}

TEST_F(ConnectionTest, BlowfishFrameIsPaddedAndEnciphered)
{
    peer.SetHandshake(PEER_LOGIN, {false, 1, kKey});
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    RequestProtocolVersion version(0, 10, 20, 0, RequestProtocolVersion::kVersionText);
    ASSERT_EQ(connection.Send(&version), 42);
    PeerMessage got;
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, 24, 2000, &got));
    ASSERT_EQ(got.frame.size(), 42u);
    EXPECT_EQ(LoadLE16(got.frame.data()), 42);
    BlowFish cipher;
    ASSERT_EQ(cipher.SetKey(kKey.data(), int32_t(kKey.size())), 0);
    Bytes body(got.frame.begin() + 2, got.frame.end());
    ASSERT_EQ(cipher.Decrypt(body.data(), int32_t(body.size())), 0);
    const Bytes sent = BufferBytes(version.GetBuffer());
    EXPECT_TRUE(std::equal(sent.begin() + 2, sent.end(), body.begin()));
    EXPECT_EQ(body[38], 0);
    EXPECT_EQ(body[39], 0);
}

TEST_F(ConnectionTest, FramesMergedSplitAndMalformed)
{
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    auto frame = [](uint32_t value) {
        Bytes m = PeerBuildMessage(1011, U32Bytes(value));
        StoreLE16(m.data(), uint16_t(m.size()));
        return m;
    };
    auto expectValue = [&](uint32_t value) {
        CPacketBuffer* buffer = Next();
        ASSERT_NE(buffer, nullptr) << value;
        const CloseSessionConfirm m(buffer);
        EXPECT_EQ(m.nValue, value);
    };

    // Two frames in one receive give two messages.
    ASSERT_TRUE(peer.SendRaw(PEER_LOGIN, Join({frame(1), frame(2)})));
    expectValue(1);
    expectValue(2);

    // One frame over three receives gives one message, once it is whole.
    const Bytes split = frame(3);
    ASSERT_TRUE(peer.SendRaw(PEER_LOGIN, Bytes(split.begin(), split.begin() + 1)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CPacketBuffer* none = nullptr;
    EXPECT_EQ(connection.Receive(&none, 20), -1);
    EXPECT_EQ(none, nullptr);
    ASSERT_TRUE(peer.SendRaw(PEER_LOGIN, Bytes(split.begin() + 1, split.begin() + 9)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(connection.Receive(&none, 20), -1);
    EXPECT_EQ(connection.GetState(), WESK_STATE_NO_FRAME);
    EXPECT_EQ(connection.GetHandler()->GetState(), AUTH_STATE_PARTIAL);
    ASSERT_TRUE(peer.SendRaw(PEER_LOGIN, Bytes(split.begin() + 9, split.end())));
    expectValue(3);

    // Length words 0 and 1 skip two bytes each; a frame shorter than the
    // message header is dropped; reading goes on behind them.
    ASSERT_TRUE(peer.SendRaw(PEER_LOGIN, Join({{0, 0, 1, 0}, {6, 0, 0x0B, 0x04, 0, 0}, frame(4)})));
    expectValue(4);
}

// A long run of short frames with long ones among them, cut anywhere between
// the receives: every message arrives once and in order, however far the
// receive block fills before its unread bytes move to the front.
TEST_F(ConnectionTest, LongRunsOfFramesCutAnywhereArriveInOrder)
{
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    Bytes stream;
    std::vector<size_t> ends; // where each frame ends in the stream
    for (uint32_t value = 0; value < 4000; ++value) {
        Bytes payload = U32Bytes(value);
        if (value % 500 == 499)
            payload.resize(60000, uint8_t(value));
        Bytes m = PeerBuildMessage(1011, payload);
        StoreLE16(m.data(), uint16_t(m.size()));
        stream.insert(stream.end(), m.begin(), m.end());
        ends.push_back(stream.size());
    }
    std::mt19937 random(48);
    size_t sent = 0, next = 0;
    while (sent < stream.size()) {
        const size_t piece = std::min(stream.size() - sent, size_t(1000 + random() % 40000));
        ASSERT_TRUE(peer.SendRaw(PEER_LOGIN, Bytes(stream.begin() + long(sent), stream.begin() + long(sent + piece))));
        sent += piece;
        for (; next < ends.size() && ends[next] <= sent; ++next) {
            // Without waiting on the socket: most messages are buffered already.
            CPacketBuffer* buffer = nullptr;
            const auto start = std::chrono::steady_clock::now();
            while (!buffer && !TimedOut(start, 2000))
                if (connection.Receive(&buffer, 0) < 0 && !buffer)
                    std::this_thread::yield();
            ASSERT_NE(buffer, nullptr) << "message " << next;
            const CloseSessionConfirm m(buffer);
            ASSERT_EQ(m.nValue, next);
        }
    }
    EXPECT_EQ(next, ends.size());
}

TEST_F(ConnectionTest, CompressedBodyAnnouncingTooMuchIsDropped)
{
    peer.SetHandshake(PEER_LOGIN, {true, 0, {}});
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    // A snappy stream that claims 1 GiB: dropped before anything is allocated.
    ASSERT_TRUE(peer.SendRaw(PEER_LOGIN, {9, 0, 0x80, 0x80, 0x80, 0x80, 0x04, 0x00, 0x41}));
    ASSERT_TRUE(peer.Send(PEER_LOGIN, PeerBuildMessage(1011, U32Bytes(5))));
    CPacketBuffer* buffer = Next();
    ASSERT_NE(buffer, nullptr);
    const CloseSessionConfirm m(buffer);
    EXPECT_EQ(m.nValue, 5u);
}

TEST_F(ConnectionTest, PeerCloseReportsLostConnection)
{
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    peer.CloseClient(PEER_LOGIN);
    EXPECT_EQ(Next(), nullptr);
    EXPECT_EQ(connection.GetState(), WESK_STATE_LOST);
    EXPECT_EQ(connection.GetHandler()->GetState(), AUTH_STATE_PEER_CLOSED);
    EXPECT_NE(connection.GetErrorText().find("connection droped"), std::string::npos);
    connection.Close();
    EXPECT_EQ(connection.GetErrorText(), "not connected!");
    CPacketBuffer* none = nullptr;
    EXPECT_EQ(connection.Receive(&none, 0), -1);
    EXPECT_EQ(connection.GetState(), WESK_STATE_NO_HANDLER);
}

TEST_F(ConnectionTest, ConnectFailures)
{
    // The service name cannot be resolved (and no name server is asked).
    EXPECT_EQ(connection.Connect("127.0.0.1", "no-such-service-kyv", 10), -1);
    EXPECT_EQ(connection.GetState(), WESK_STATE_UNRESOLVED);

    // Nobody listens on a port that was just released.
    CPeer other;
    ASSERT_TRUE(other.Start());
    const std::string port = std::to_string(other.GetPort(PEER_GAME));
    other.Stop();
    EXPECT_EQ(connection.Connect("127.0.0.1", port.c_str(), 10), -1);
    EXPECT_EQ(connection.GetState(), WSAECONNREFUSED);
    EXPECT_EQ(connection.GetHandler(), nullptr);
}

TEST_F(ConnectionTest, SilentServerFailsTheHandshake)
{
    // A listener that accepts (through its backlog) but never speaks.
    const SOCKET fd = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(fd, INVALID_SOCKET);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ASSERT_EQ(::bind(int(fd), reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(int(fd), 4), 0);
    ASSERT_EQ(getsockname(int(fd), reinterpret_cast<sockaddr*>(&address), &size), 0);
    connection.SetHandshakeWait(200);
    EXPECT_EQ(connection.ConnectAddress(INADDR_LOOPBACK, ntohs(address.sin_port), 10), -1);
    EXPECT_EQ(connection.GetState(), WESK_STATE_HANDSHAKE_FAILED);
    EXPECT_EQ(connection.GetHandler(), nullptr);
    closesocket(fd);
}

TEST_F(ConnectionTest, FramesTheSocketCannotTakeWaitAndKeepTheChainInStep)
{
    peer.SetHandshake(PEER_LOGIN, {false, 2, kKey});
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    ASSERT_TRUE(peer.WaitForConnection(PEER_LOGIN, 1, 2000));
    const int sendWindow = 32 * 1024;
    setsockopt(connection.GetSocket(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&sendWindow),
               sizeof(sendWindow));
    peer.PauseReading(PEER_LOGIN, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    constexpr int kFrames = 48;
    const std::string filler(60000, 'z');
    bool backedUp = false;
    for (int i = 0; i < kFrames; ++i) {
        RequestServerLogin m(0, uint32_t(i), filler);
        ASSERT_GT(connection.Send(&m), 0) << i;
        backedUp = backedUp || connection.GetHandler()->HasPending();
    }
    EXPECT_TRUE(backedUp);
    peer.PauseReading(PEER_LOGIN, false);
    const auto start = std::chrono::steady_clock::now();
    while (connection.GetHandler()->HasPending() && !TimedOut(start, 5000)) {
        ASSERT_EQ(connection.GetHandler()->FlushPending(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(connection.GetHandler()->HasPending());
    for (int i = 0; i < kFrames; ++i) {
        PeerMessage got;
        ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, 26, 3000, &got)) << i;
        EXPECT_EQ(LoadLE32(got.bytes.data() + 16), uint32_t(i));
        EXPECT_EQ(got.bytes.size(), 16u + 4 + 2 + filler.size());
    }
    EXPECT_EQ(peer.Stats(PEER_LOGIN).nBadFrames, 0);
}

TEST_F(ConnectionTest, OversizedMessageIsRefusedWithoutBreakingTheChain)
{
    peer.SetHandshake(PEER_LOGIN, {false, 2, kKey});
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    RequestServerLogin huge(0, 1, std::string(65530, 'h'));
    EXPECT_EQ(connection.Send(&huge), -1);
    EXPECT_EQ(connection.GetState(), AUTH_STATE_TOO_LARGE);
    RequestServerLogin small(0, 2, "ok");
    ASSERT_GT(connection.Send(&small), 0);
    PeerMessage got;
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, 26, 2000, &got));
    EXPECT_EQ(LoadLE32(got.bytes.data() + 16), 2u);
    EXPECT_EQ(peer.Stats(PEER_LOGIN).nBadFrames, 0);
}

// A password on its way out leaves no copy in the connection: the buffer
// handed over is wiped as it goes back to the pool, and the frame kept
// between sends is wiped after each send, so neither its growth nor the
// connection's end gives the password back to the heap.
TEST_F(ConnectionTest, ASentPasswordLeavesNoCopyInTheConnection)
{
    const std::string password = "Mariner-Oak-2718-Sextant";
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        peer.SetHandshake(PEER_LOGIN, {compressed, 0, {}});
        ASSERT_EQ(Open(PEER_LOGIN), 0);
        {
            CFreedSecretWatch watch(password);
            CPacketBuffer* copy = nullptr;
            {
                RequestAuthLogin message(0, "account01", password);
                copy = message.GetBuffer()->Clone();
            }
            copy->Rewind();
            const PacketBlock* block = copy->GetBlock();
            const int32_t capacity = block->nCapacity;
            ASSERT_GT(connection.SendPacket(copy), 0);
            EXPECT_FALSE(ReusedBlockHolds(block, capacity, password));
            // A larger frame next: the frame's storage grows, and what it
            // held goes back to the heap.
            RequestServerLogin larger(0, 1, std::string(3000, 'L'));
            ASSERT_GT(connection.Send(&larger), 0);
            EXPECT_GT(watch.BlocksFreed(), 0u);
            EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
        }
        PeerMessage got;
        ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestAuthLogin::kId, 2000, &got));
        EXPECT_NE(std::string(got.bytes.begin(), got.bytes.end()).find(password), std::string::npos);
        {
            CFreedSecretWatch watch(password);
            connection.Close();
            EXPECT_GT(watch.BlocksFreed(), 0u);
            EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
        }
    }
}

// The handshake's bytes, the key among them, are wiped once the cipher
// tool has taken the key, and the tool wipes its own copy: the connection's
// end gives no copy of the key back to the heap.
TEST_F(ConnectionTest, NoCopyOfTheCipherKeyOutlivesTheConnection)
{
    const Bytes key = {0x5A, 0xC3, 0x96, 0xE1, 0x0F, 0x7B, 0xD2, 0x48, 0x33, 0xA7, 0x6C, 0x19, 0xF4, 0x8E, 0x25, 0xB0};
    peer.SetHandshake(PEER_LOGIN, {false, 2, key});
    ASSERT_EQ(Open(PEER_LOGIN), 0);
    RequestServerLogin message(0, 1, "account01");
    ASSERT_GT(connection.Send(&message), 0);
    ASSERT_TRUE(peer.WaitForMessage(PEER_LOGIN, RequestServerLogin::kId, 2000, nullptr));
    CFreedSecretWatch watch(std::string(key.begin() + 4, key.end()));
    connection.Close();
    EXPECT_EQ(watch.BlocksHoldingTheSecret(), 0u);
}

// A server that drips its key a byte at a time never lets any single read
// wait long, but the handshake as a whole is bounded all the same.
TEST_F(WinsockTest, HandshakeHasAnOverallDeadline)
{
    CDrippingServer server({0x00, 8, 1, 2, 3, 4, 5, 6, 7, 8}, 150);
    ASSERT_TRUE(server.Start());
    WeskConnection connection;
    connection.SetHandshakeWait(600);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.ConnectAddress(0x7F000001, server.GetPort(), 10), -1);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(connection.GetState(), WESK_STATE_HANDSHAKE_FAILED);
    EXPECT_LT(took, std::chrono::milliseconds(1200));
    EXPECT_LT(server.BytesSent(), 10u);
}

TEST_F(WinsockTest, AStopBreaksOffAHandshake)
{
    CDrippingServer server({0x00, 8, 1, 2, 3, 4, 5, 6, 7, 8}, 400);
    ASSERT_TRUE(server.Start());
    std::atomic<bool> stop{false};
    WeskConnection connection;
    connection.SetStopFlag(&stop);
    std::thread stopper([&] {
        while (!server.Accepted())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.ConnectAddress(0x7F000001, server.GetPort(), 10), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(connection.GetState(), WESK_STATE_HANDSHAKE_FAILED);
    stopper.join();
}
