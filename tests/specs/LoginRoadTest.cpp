// The login road end to end: the protocol peer plays the login and game
// servers on 127.0.0.1 under every cipher, with and without compression, and
// the module's specs play the client side from the connect request to the
// character in the world and back to character selection.
#include "LoginRoadTestSupport.h"

#include <chrono>
#include <thread>

#include "CharData.h"
#include "CharListInfoSpec.h"
#include "LoginSpec.h"
#include "Peer.h"
#include "SpecPointers.h"
#include "kyvsock.h"
#include "CharRecords.h"
#include "MovementMessages.h"
#include "SystemMessages.h"
#include "WorldMessages.h"

namespace {

struct RoadCase {
    int32_t cipher;
    bool compressed;
};

constexpr uint32_t kCharId = 501;
constexpr uint32_t kMapId = 3001;

std::string Hex(const uint8_t* bytes, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

// The payload of a one-character CharPickInfoList, as hex for the script.
std::string CharListHex()
{
    CHAR_DATA record{};
    record.SetWord(CHAR_DATA::kWordCharId, kCharId);
    record.SetWord(CHAR_DATA::kWordMapId, kMapId);
    CPacketBuffer buffer;
    buffer.InitForSend(PACKET_HEADER_SIZE + 2048, CharPickInfoList::kId, 0);
    Codec::PutFields(buffer, uint8_t(1), std::vector<CHAR_DATA>{record}, uint32_t(0));
    return Hex(buffer.GetData() + PACKET_HEADER_SIZE, size_t(buffer.GetLength() - PACKET_HEADER_SIZE));
}

class LoginRoadEndToEndTest : public LoginRoadTest, public ::testing::WithParamInterface<RoadCase> {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        LoginRoadTest::SetUp();
        // This test lets the network worker run.
        m_pDispatcher->HoldWorker(false);
        ASSERT_TRUE(m_Peer.Start());
        const RoadCase road = GetParam();
        for (int listener : {PEER_LOGIN, PEER_GAME, PEER_CHAT})
            m_Peer.SetHandshake(listener, {road.compressed, road.cipher, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}});
        const std::string script =
            "on login 24: send 1007 u32=0 u32=0\n"
            "on login 21: send 1002 u32=77 u32=0 str=\"welcome\" ; send 1006 u8=1 u16=1 u16=1 char31=\"Region\" "
            "char31=$host u16=$game_port char31=$host u16=$chat_port u8=0 u8=0 u32=0\n"
            "on game 24: send 1007 u32=0 u32=0\n"
            "on game 26: send 1240 u32=0 u16=2 u32=1 u32=1 u32=2 u32=2\n"
            "on game 149: send 1038 hex=" + CharListHex() + "\n"
            "on game 220: send 1021 u32=0\n"
            "on game 29: send 1018 u32=0 u32=" + std::to_string(kMapId) + "\n"
            "on game 32: send 32 u64=$now copy=24+8\n"
            "on game 30: send 1020 u32=0 u32=0 str=\"\"\n";
        std::string error;
        ASSERT_TRUE(m_Peer.LoadScript(script, &error)) << error;
    }
    void TearDown() override
    {
        LoginRoadTest::TearDown();
        m_Peer.Stop();
        WSACleanup();
    }

    // Pumps the received messages, as the server shell's update does each
    // frame, until the notice arrives; bounded.
    bool PumpUntil(uint32_t event, int timeoutMs = 5000)
    {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
            m_pDispatcher->PumpPackets();
            for (uint32_t seen : NoticeEvents())
                if (seen == event)
                    return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // The statuses the game status manager went through, from its change
    // messages {265, old, new}.
    std::vector<uint32_t> Statuses() const
    {
        std::vector<uint32_t> statuses;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            if (message.GetGroup() != CGameStatusManage::kStatusChangeGroup)
                continue;
            Notice::Reader reader{message, 64}; // after the group and the old status
            statuses.push_back(uint32_t(reader.Bits(32)));
        }
        return statuses;
    }

    CPeer m_Peer;
};

TEST_P(LoginRoadEndToEndTest, FromConnectToTheWorldAndBack)
{
    const std::string loginPort = std::to_string(m_Peer.GetPort(PEER_LOGIN));
    ASSERT_EQ(Request(INLMSG_CONNECT_TO_SERVER,
                      [&](IMessageWriter& w) {
                          w.WriteBits(0, 32);
                          w.WriteString("127.0.0.1");
                          w.WriteString(loginPort.c_str());
                          w.WriteString("player01");
                          w.WriteString("secret99");
                      }),
              1);
    ASSERT_TRUE(PumpUntil(INLMSG_SERVER_THREAD_LIST));
    EXPECT_EQ(Status(), 7u);
    EXPECT_FALSE(g_pLoginSpec->HoldsPassword());

    ASSERT_EQ(Request(INLMSG_SERVER_THREAD_CONFIRM, [](IMessageWriter& w) { w.WriteBits(1, 32); }), 1);
    ASSERT_TRUE(PumpUntil(INLMSG_CHAR_PICKINFOLIST));
    EXPECT_EQ(Status(), 8u);
    ASSERT_EQ(g_pCharListInfoSpec->GetCharCount(), 1u);

    ASSERT_EQ(Request(INLMSG_CHARSELECT_OK,
                      [](IMessageWriter& w) {
                          w.WriteBits(kCharId, 32);
                          w.WriteBits(1, 1);
                      }),
              1);
    ASSERT_EQ(Request(INLMSG_AUTH_REQUEST_PICK_CHAR,
                      [](IMessageWriter& w) {
                          w.WriteBits(0, 32);
                          w.WriteBits(kCharId, 32);
                      }),
              1);
    ASSERT_TRUE(PumpUntil(INLMSG_WORLD_ENTER_CONFIRM));
    EXPECT_EQ(Status(), 11u);
    EXPECT_EQ(Request(INLMSG_WORLD_LOADING), 1);
    EXPECT_EQ(Request(INLMSG_WORLD_POST_LOADING), 1);
    EXPECT_EQ(Status(), 12u);

    // The worker sends the first heartbeat as soon as the game connection is
    // open; its answer moves the clock and reports the delay.
    ASSERT_TRUE(PumpUntil(INLMSG_NETLAGINFO));

    ASSERT_EQ(Request(INLMSG_WORLD_REQUEST_LOGOUT), 1);
    ASSERT_TRUE(PumpUntil(INLMSG_WORLD_LOGOUT_CONFIRM));
    EXPECT_EQ(Request(INLMSG_RETURN_TO_CHARSEL), 1);
    EXPECT_EQ(Status(), 8u);

    EXPECT_EQ(Statuses(), (std::vector<uint32_t>{5, 6, 7, 8, 10, 11, 12, 8}));

    // The requests reached the servers in order.
    std::vector<int> loginIds, gameIds;
    for (const PeerMessage& message : m_Peer.Received(PEER_LOGIN))
        loginIds.push_back(message.Id());
    for (const PeerMessage& message : m_Peer.Received(PEER_GAME))
        if (message.Id() != SystemHeartBeat::kId)
            gameIds.push_back(message.Id());
    EXPECT_EQ(loginIds, (std::vector<int>{RequestProtocolVersion::kId, RequestAuthLogin::kId}));
    // The missing-map list follows the world-entry confirmation.
    EXPECT_EQ(gameIds, (std::vector<int>{RequestProtocolVersion::kId, RequestServerLogin::kId, ServerLineSelect::kId,
                                         RequestServerLineCharPickMessage::kId, WorldEnterMessage::kId,
                                         ClientUnDownMap::kId, WorldLogoutMessage::kId}));

    // And the notices reached the client in order (heartbeat and status
    // notices aside).
    std::vector<uint32_t> events;
    for (uint32_t event : NoticeEvents())
        if (event != INLMSG_NETLAGINFO)
            events.push_back(event);
    EXPECT_EQ(events, (std::vector<uint32_t>{INLMSG_CONNECT_STATE, INLMSG_AUTH_LOGIN_OK, INLMSG_CONNECT_STATE,
                                             INLMSG_S2C_LOAD_ACCOUNT_PROFILE, INLMSG_S2C_ACCOUNT_LOGIN,
                                             INLMSG_SERVER_THREAD_LIST, INLMSG_CHAR_PICKINFOLIST,
                                             INLMSG_S2C_PLAYER_LOGIN, INLMSG_WORLD_PRE_LOADING,
                                             INLMSG_MAP_UPDATE_MAPID, INLMSG_WORLD_ENTER_CONFIRM,
                                             INLMSG_S2C_PLAYER_LOGOUT, INLMSG_FLYSTATE,
                                             INLMSG_WORLD_LOGOUT_CONFIRM,
                                             INLMSG_WORLD_PRE_LOADING, INLMSG_RETURN_TO_CHARSEL}));
}

INSTANTIATE_TEST_SUITE_P(EveryHandshake, LoginRoadEndToEndTest,
                         ::testing::Values(RoadCase{0, false}, RoadCase{0, true}, RoadCase{1, false},
                                           RoadCase{1, true}, RoadCase{2, false}, RoadCase{2, true},
                                           RoadCase{4, false}, RoadCase{4, true}),
                         [](const auto& info) {
                             return "Cipher" + std::to_string(info.param.cipher) +
                                    (info.param.compressed ? "Snappy" : "Plain");
                         });

} // namespace
