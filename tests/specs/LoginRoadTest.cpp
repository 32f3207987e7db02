// The login road end to end: the protocol peer plays the login and game
// servers on 127.0.0.1 under every cipher, with and without compression, and
// the module's specs play the client side from the connect request to the
// character in the world and back to character selection.
#include "LoginRoadTestSupport.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <chrono>
#include <map>
#include <thread>

#include "CharData.h"
#include "CharListInfoSpec.h"
#include "LoginSpec.h"
#include "Peer.h"
#include "KyvTime.h"
#include "SpecPointers.h"
#include "kyvsock.h"
#include "ChatSpec.h"
#include "LoginMessages.h"
#include "SystemMessages.h"
#include "CharRecords.h"
#include "MovementMessages.h"
#include "SystemMessages.h"
#include "WorldMessages.h"

namespace {

// One handshake to run the road under. Both values go to the peer as they are and also form the
// test's name, so {1, true} runs as Cipher1Snappy.
struct RoadCase {
    int32_t cipher;
    bool compressed;
};

// This id stands in the list record, in both pick requests and in the kick-out and played-time
// messages. They must agree, so change it only here.
constexpr uint32_t kCharId = 501;
// Written into the character record and sent again in the 1018 answer to the world entry, so the
// list and the entry name the same map.
constexpr uint32_t kMapId = 3001;

// Two lowercase digits a byte, high half first, so the byte 0x4f becomes "4f". Zero bytes are
// kept, which lets a binary record travel inside a text script.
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
    // Everything but the character id and the map id stays zero. Fields are set by word index,
    // which WordOf works out from the field's byte offset.
    CHAR_DATA record{};
    record.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nCharId)), kCharId);
    record.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), kMapId);
    CPacketBuffer buffer;
    buffer.InitForSend(PACKET_HEADER_SIZE + 2048, CharPickInfoList::kId, 0);
    Codec::PutFields(buffer, uint8_t(1), std::vector<CHAR_DATA>{record}, uint32_t(0));
    // The header is cut off because the script line that uses this text, "send 1038 hex=", names
    // the message id itself and wants the payload alone.
    return Hex(buffer.GetData() + PACKET_HEADER_SIZE, size_t(buffer.GetLength() - PACKET_HEADER_SIZE));
}

// The road's servers: each rule of the peer's script by its trigger, so that
// a case can replace one answer.
std::map<std::string, std::string> RoadRules()
{
    // A key is a server and the id of the message it receives; the value is what it sends back,
    // with ";" between two answers. The 77 in message 1002 matters later: the chat login and the
    // logout cancellation are checked for the same number.
    return {
        {"login 24", "send 1007 u32=0 u32=0"},
        {"login 21", "send 1002 u32=77 u32=0 str=\"welcome\" ; send 1006 u8=1 u16=1 u16=1 char31=\"Region\" "
                     "char31=$host u16=$game_port char31=$host u16=$chat_port u8=0 u8=0 u32=0"},
        {"game 24", "send 1007 u32=0 u32=0"},
        {"game 26", "send 1240 u32=0 u16=2 u32=1 u32=1 u32=2 u32=2"},
        {"game 149", "send 1038 hex=" + CharListHex()},
        {"game 220", "send 1021 u32=0"},
        {"game 29", "send 1018 u32=0 u32=" + std::to_string(kMapId)},
        {"game 32", "send 32 u64=$now copy=24+8"},
        {"game 30", "send 1020 u32=0 u32=0 str=\"\""},
        {"chat 26", "send 1083 u32=1 str=\"\""},
    };
}

// The module's specs against the protocol peer over 127.0.0.1, with the
// network worker running.
class WireRoadTest : public LoginRoadTest {
public:
    void SetUp() override
    {
        // Winsock must be up before the base fixture and the peer, since both sides of the road
        // use real sockets.
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        LoginRoadTest::SetUp();
        // The answers come through real sockets, so the worker has to run by itself; the tests
        // only pump what it has already received.
        m_pDispatcher->HoldWorker(false);
        ASSERT_TRUE(m_Peer.Start());
    }
    void TearDown() override
    {
        // The client side goes down first, while its servers still exist, then the peer, and
        // Winsock last because both need it until then.
        LoginRoadTest::TearDown();
        m_Peer.Stop();
        WSACleanup();
    }

    // The road's script with some answers replaced, under one handshake.
    void StartServers(int32_t cipher, bool compressed, const std::map<std::string, std::string>& replaced = {})
    {
        // All three listeners get the same compression, cipher and eight fixed bytes, so one case
        // covers its handshake on the login, game and chat connections alike.
        for (int listener : {PEER_LOGIN, PEER_GAME, PEER_CHAT})
            m_Peer.SetHandshake(listener, {compressed, cipher, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}});
        std::map<std::string, std::string> rules = RoadRules();
        // A trigger that the road already has gets the new answer, and one it lacks is added. The
        // countdown case does both: "game 30" is replaced and "game 31" is new.
        for (const auto& [trigger, actions] : replaced)
            rules[trigger] = actions;
        std::string script;
        // One line for each rule, for instance "on game 220: send 1022 u8=2".
        for (const auto& [trigger, actions] : rules)
            script += "on " + trigger + ": " + actions + "\n";
        std::string error;
        ASSERT_TRUE(m_Peer.LoadScript(script, &error)) << error;
    }

    // Pumps the received messages, as the server shell's update does each
    // frame, until the notice arrives; bounded.
    bool PumpUntil(uint32_t event, int timeoutMs = 5000, size_t times = 1)
    {
        // The limit is measured on the real clock. The failure cases set the module's clock by
        // hand, and a limit read from that one would never run out.
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(timeoutMs)) {
            m_pDispatcher->PumpPackets();
            // Timers run here as well, which is what lets the chat reconnection fire while a test
            // waits. A fixture without a timer list just skips this step.
            if (CTimerList* timers = CTimerList::GetInstance())
                timers->Update();
            // The whole list of notices is counted anew each round, so one that arrived before the
            // call counts too. To wait for a second notice of the same kind, pass 2 as times.
            const std::vector<uint32_t> seen = NoticeEvents();
            if (size_t(std::count(seen.begin(), seen.end(), event)) >= times)
                return true;
            // A short pause gives the worker and the peer time to move the next bytes.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    // A result of 1 says only that the request was taken. Whether the connection succeeds comes
    // later as a notice: ConnectFailed also gets 1 here and then the failure notice.
    int ConnectToLogin()
    {
        const std::string loginPort = std::to_string(m_Peer.GetPort(PEER_LOGIN));
        return Request(INLMSG_CONNECT_TO_SERVER, [&](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteString("127.0.0.1");
            w.WriteString(loginPort.c_str());
            w.WriteString("player01");
            w.WriteString("secret99");
        });
    }
    // Stops at the first step that fails, so the wait is not spent when the request itself was
    // refused.
    bool ReachServerLines()
    {
        return ConnectToLogin() == 1 && PumpUntil(INLMSG_SERVER_THREAD_LIST);
    }
    // Each request is sent only after the notice of the step before it has arrived. The 1 is the
    // server line that is confirmed.
    bool ReachCharacterList()
    {
        return ReachServerLines() &&
               Request(INLMSG_SERVER_THREAD_CONFIRM, [](IMessageWriter& w) { w.WriteBits(1, 32); }) == 1 &&
               PumpUntil(INLMSG_CHAR_PICKINFOLIST);
    }
    // Marks the character first and then asks to enter with it, both times by the same id. Only
    // the second result is returned; the end-to-end test checks both.
    int Pick()
    {
        Request(INLMSG_CHARSELECT_OK, [](IMessageWriter& w) {
            w.WriteBits(kCharId, 32);
            w.WriteBits(1, 1);
        });
        return Request(INLMSG_AUTH_REQUEST_PICK_CHAR, [](IMessageWriter& w) {
            w.WriteBits(0, 32);
            w.WriteBits(kCharId, 32);
        });
    }
    // The two loading requests follow the entry confirmation directly, without pumping in between,
    // and move the status from 11 to 12.
    bool ReachWorld()
    {
        return ReachCharacterList() && Pick() == 1 && PumpUntil(INLMSG_WORLD_ENTER_CONFIRM) &&
               Request(INLMSG_WORLD_LOADING) == 1 && Request(INLMSG_WORLD_POST_LOADING) == 1 && Status() == 12;
    }
    // The times value is the total of chat logins seen since the notices were last cleared, not
    // the number of new ones.
    bool LogInToChat(size_t times = 1)
    {
        return Request(INLMSG_CONNECT2CHAT_SVR_ON_WORLD_ENTER) == 1 &&
               PumpUntil(INLMSG_LOGIN_TO_CHAT_SERVER_OK, 5000, times);
    }

    // The statuses the game status manager went through, from its change
    // messages {265, old, new}.
    std::vector<uint32_t> Statuses() const
    {
        std::vector<uint32_t> statuses;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            // Other messages are passed over, because the 32 bits after the first 64 are a new
            // status only in this group.
            if (message.GetGroup() != CGameStatusManage::kStatusChangeGroup)
                continue;
            Notice::Reader reader{message, 64}; // after the group and the old status
            statuses.push_back(uint32_t(reader.Bits(32)));
        }
        return statuses;
    }
    // The last notice of this event.
    Notice Last(uint32_t event) const
    {
        // Later matches overwrite earlier ones. If there is none, an empty notice comes back, so
        // callers first wait for the event with PumpUntil.
        Notice found;
        for (const Notice& notice : Notices())
            if (notice.nEvent == event)
                found = notice;
        return found;
    }

    // Plays all three servers. Its ports are asked for at run time, after Start, and never written
    // into the tests.
    CPeer m_Peer;
};

class LoginRoadEndToEndTest : public WireRoadTest, public ::testing::WithParamInterface<RoadCase> {
public:
    void SetUp() override
    {
        WireRoadTest::SetUp();
        // Comes after the base set-up has started the peer, and before any request makes the
        // client connect.
        StartServers(GetParam().cipher, GetParam().compressed);
    }
};

// Walks the same steps as the Reach helpers but spells them out, so that the status and the specs
// can be checked between them. The three full lists at the end then compare statuses, requests and
// notices, so an extra or missing entry fails as well as a wrong order.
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
    // The password is needed for the login request only, and must be gone by the time the server
    // lines are shown.
    EXPECT_FALSE(g_pLoginSpec->HoldsPassword());

    ASSERT_EQ(Request(INLMSG_SERVER_THREAD_CONFIRM, [](IMessageWriter& w) { w.WriteBits(1, 32); }), 1);
    ASSERT_TRUE(PumpUntil(INLMSG_CHAR_PICKINFOLIST));
    EXPECT_EQ(Status(), 8u);
    // Matches the single record that CharListHex puts into the answer.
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
    // The confirmation alone gives 11; the two loading requests below bring it to 12.
    EXPECT_EQ(Status(), 11u);
    EXPECT_EQ(Request(INLMSG_WORLD_LOADING), 1);
    EXPECT_EQ(Request(INLMSG_WORLD_POST_LOADING), 1);
    EXPECT_EQ(Status(), 12u);

    // The worker sends the first heartbeat as soon as the game connection is
    // open; its answer moves the clock and reports the delay.
    ASSERT_TRUE(PumpUntil(INLMSG_NETLAGINFO));

    // The chat connection opens and logs in with the login number.
    ASSERT_TRUE(LogInToChat());
    {
        // Exactly one message may have reached the chat server, so a repeated login would fail
        // here.
        const std::vector<PeerMessage> chat = m_Peer.Received(PEER_CHAT);
        ASSERT_EQ(chat.size(), 1u);
        EXPECT_EQ(chat[0].Id(), RequestServerLogin::kId);
        // Offset 16 holds the 77 that the login server gave in message 1002, which shows the
        // number was carried from one connection to another.
        EXPECT_EQ(LoadLE32(chat[0].bytes.data() + 16), 77u);
    }

    ASSERT_EQ(Request(INLMSG_WORLD_REQUEST_LOGOUT), 1);
    ASSERT_TRUE(PumpUntil(INLMSG_WORLD_LOGOUT_CONFIRM));
    EXPECT_EQ(Request(INLMSG_RETURN_TO_CHARSEL), 1);
    EXPECT_EQ(Status(), 8u);

    // 5 comes with the connect request, 7 with the server lines, 8 with the character list, 10
    // with the pick, 11 with the entry confirmation and 12 after loading. The last 8 is the return
    // to character selection.
    EXPECT_EQ(Statuses(), (std::vector<uint32_t>{5, 6, 7, 8, 10, 11, 12, 8}));

    // The requests reached the servers in order.
    std::vector<int> loginIds, gameIds;
    for (const PeerMessage& message : m_Peer.Received(PEER_LOGIN))
        loginIds.push_back(message.Id());
    // Heartbeats are left out because the worker sends them on its own time, and they could fall
    // anywhere between the requests.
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
    // The delay notice answers a heartbeat, so its place and number vary from run to run.
    for (uint32_t event : NoticeEvents())
        if (event != INLMSG_NETLAGINFO)
            events.push_back(event);
    EXPECT_EQ(events, (std::vector<uint32_t>{INLMSG_CONNECT_STATE, INLMSG_AUTH_LOGIN_OK, INLMSG_CONNECT_STATE,
                                             INLMSG_S2C_LOAD_ACCOUNT_PROFILE, INLMSG_S2C_ACCOUNT_LOGIN,
                                             INLMSG_SERVER_THREAD_LIST, INLMSG_CHAR_PICKINFOLIST,
                                             INLMSG_S2C_PLAYER_LOGIN, INLMSG_WORLD_PRE_LOADING,
                                             INLMSG_MAP_UPDATE_MAPID, INLMSG_WORLD_ENTER_CONFIRM,
                                             INLMSG_LOGIN_TO_CHAT_SERVER_OK, INLMSG_S2C_PLAYER_LOGOUT,
                                             INLMSG_INSTANCE_CLIENT_INFO, INLMSG_FLYSTATE, INLMSG_WORLD_LOGOUT_CONFIRM,
                                             INLMSG_WORLD_PRE_LOADING, INLMSG_RETURN_TO_CHARSEL}));
}

// Ciphers 0, 1, 2 and 4, each with and without compression: eight runs of the same test.
INSTANTIATE_TEST_SUITE_P(EveryHandshake, LoginRoadEndToEndTest,
                         ::testing::Values(RoadCase{0, false}, RoadCase{0, true}, RoadCase{1, false},
                                           RoadCase{1, true}, RoadCase{2, false}, RoadCase{2, true},
                                           RoadCase{4, false}, RoadCase{4, true}),
                         [](const auto& info) {
                             // The names must differ from each other and hold only letters and
                             // digits, as in Cipher4Plain.
                             return "Cipher" + std::to_string(info.param.cipher) +
                                    (info.param.compressed ? "Snappy" : "Plain");
                         });

// ---- the failure rows over the wire ------------------------------------------------

std::vector<uint8_t> Le(uint64_t value, int bytes)
{
    // Lowest byte first: Le(0x01000005, 4) gives 05 00 00 01. Ask for at most 8 bytes, since a
    // shift by 64 is undefined.
    std::vector<uint8_t> out;
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
    return out;
}

// Joins the parts in order with nothing between them, so each part must already carry its own
// width or length.
std::vector<uint8_t> Payload(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// A 16-bit length and then the characters, without a closing zero: "bye" gives 03 00 62 79 65. The
// text must stay below 65536 bytes for the length to fit.
std::vector<uint8_t> Text(const std::string& text)
{
    std::vector<uint8_t> out = Le(text.size(), 2);
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Needed ahead of its definition because the case holds a function on the fixture, while the
// fixture takes the case as its parameter.
class RoadFailureTest;

// A row of the failure table: the handshake, the answers that differ from the normal road, and the
// steps to run against them. An empty replaced map leaves the road as it is.
struct FailureCase {
    const char* name;
    int32_t cipher;
    bool compressed;
    std::map<std::string, std::string> replaced;
    std::function<void(RoadFailureTest&)> run;
};

// GoogleTest finds this function by the argument's type and prints the name; otherwise it would
// dump the struct's raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

// The manual clock drives the chat spec's reconnection timer.
class RoadFailureTest : public WireRoadTest, public ::testing::WithParamInterface<FailureCase> {
public:
    void SetUp() override
    {
        // Set before the base set-up, so that whatever it starts already sees the manual clock and
        // finds a timer list.
        KyvClockSetManual(1000, 1'700'000'000'000ull);
        CTimerList::CreateInstance();
        WireRoadTest::SetUp();
        StartServers(GetParam().cipher, GetParam().compressed, GetParam().replaced);
    }
    void TearDown() override
    {
        // The reverse of the set-up: the specs go before the timer list they may still use, and
        // the real clock returns last for the tests that follow.
        WireRoadTest::TearDown();
        CTimerList::DestroyInstance();
        KyvClockSetReal();
    }
};

TEST_P(RoadFailureTest, EndsAsTheSpecsSay)
{
    GetParam().run(*this);
}

// Between them the rows use all eight handshakes of the end-to-end test, so the failure paths are
// not tied to one cipher. A new row needs a name of its own.
const FailureCase kFailureCases[] = {
    {"VersionRefused", 0, false, {{"login 24", "send 1008 u32=3"}},
     [](RoadFailureTest& t) {
         ASSERT_EQ(t.ConnectToLogin(), 1);
         ASSERT_TRUE(t.PumpUntil(INLMSG_PROTOCOL_VERSION_FAILED));
         EXPECT_TRUE(t.m_Peer.WaitForClientClose(PEER_LOGIN, 1, 2000));
         EXPECT_EQ(t.m_Peer.Received(PEER_LOGIN).size(), 1u); // no login follows
     }},
    {"LoginRefused", 1, true, {{"login 21", "send 1003 u32=5 u32=6 str=\"bad\" str=\"x\""}},
     [](RoadFailureTest& t) {
         ASSERT_EQ(t.ConnectToLogin(), 1);
         ASSERT_TRUE(t.PumpUntil(INLMSG_AUTH_LOGIN_FAILED));
         auto payload = t.Last(INLMSG_AUTH_LOGIN_FAILED).Payload();
         EXPECT_EQ(payload.U32(), 5u);
         EXPECT_EQ(payload.U32(), 6u);
         EXPECT_TRUE(t.m_Peer.WaitForClientClose(PEER_LOGIN, 1, 2000));
         // The same status that a failed connection leaves, so the player is back at the point of
         // the connect request.
         EXPECT_EQ(t.Status(), 5u);
     }},
    {"ConnectFailed", 2, false, {},
     [](RoadFailureTest& t) {
         // Nobody listens on the login port any more.
         const std::string port = std::to_string(t.m_Peer.GetPort(PEER_LOGIN));
         // The port has to be read before this, and ConnectToLogin cannot be used because it would
         // ask the stopped peer. TearDown stops the peer once more.
         t.m_Peer.Stop();
         ASSERT_EQ(t.Request(INLMSG_CONNECT_TO_SERVER,
                             [&](IMessageWriter& w) {
                                 w.WriteBits(0, 32);
                                 w.WriteString("127.0.0.1");
                                 w.WriteString(port.c_str());
                                 w.WriteString("player01");
                                 w.WriteString("secret99");
                             }),
                   1);
         ASSERT_TRUE(t.PumpUntil(INLMSG_CONNECT_TO_SERVER_FAILED));
         // The only change is the one made by the request; without a connection the road goes no
         // further.
         EXPECT_EQ(t.Statuses(), (std::vector<uint32_t>{5}));
     }},
    {"PickRefused", 4, true, {{"game 220", "send 1022 u8=2"}},
     [](RoadFailureTest& t) {
         ASSERT_TRUE(t.ReachCharacterList());
         ASSERT_EQ(t.Pick(), 1);
         ASSERT_TRUE(t.PumpUntil(INLMSG_CHAR_CHOOSE_FAILED));
         // The server sends the reason as one byte, and the notice carries it on as 32 bits.
         EXPECT_EQ(t.Last(INLMSG_CHAR_CHOOSE_FAILED).Payload().U32(), 2u);
         EXPECT_EQ(t.Status(), 8u);
         // The refusal must end the attempt: a world entry sent after it would show up in this
         // list.
         for (const PeerMessage& message : t.m_Peer.Received(PEER_GAME))
             EXPECT_NE(message.Id(), WorldEnterMessage::kId);
     }},
    {"WorldEntryRefused", 1, false, {{"game 29", "send 1019 u32=0 u32=1"}},
     [](RoadFailureTest& t) {
         ASSERT_TRUE(t.ReachCharacterList());
         ASSERT_EQ(t.Pick(), 1);
         ASSERT_TRUE(t.PumpUntil(INLMSG_WORLD_ENTER_REJECTED_CHAR_LOGGEDIN));
         // Unlike a refused pick, which leaves 8, this one had its pick accepted, and the refused
         // entry does not take the status back.
         EXPECT_EQ(t.Status(), 10u);
     }},
    {"KickOut", 2, true, {},
     [](RoadFailureTest& t) {
         ASSERT_TRUE(t.ReachWorld());
         // Sent by the test itself, not as the answer to a trigger. The character id is 8 bytes
         // wide here but 4 in the played-time message.
         ASSERT_TRUE(t.m_Peer.Send(PEER_GAME, PeerBuildMessage(ServerKickOut::kId,
                                                               Payload({Le(kCharId, 8), Le(3, 4), Text("bye")}))));
         ASSERT_TRUE(t.PumpUntil(INLMSG_NOTIFY_KICKOUT));
         auto payload = t.Last(INLMSG_NOTIFY_KICKOUT).Payload();
         EXPECT_EQ(payload.Bits(64), kCharId);
         EXPECT_EQ(payload.U32(), 3u);
     }},
    {"PlayedTimeWarning", 0, true, {},
     [](RoadFailureTest& t) {
         ASSERT_TRUE(t.ReachWorld());
         ASSERT_TRUE(t.m_Peer.Send(PEER_GAME, PeerBuildMessage(NotifyPlayedTime::kId,
                                                               Payload({Le(kCharId, 4), Le(0x01000005, 4), Le(60, 4)}))));
         ASSERT_TRUE(t.PumpUntil(INLMSG_NOTIFY_ILLTIME));
         auto payload = t.Last(INLMSG_NOTIFY_ILLTIME).Payload();
         // The notice turns the order round, with the 60 first, and of 0x01000005 only the 5 comes
         // through; the top byte is dropped.
         EXPECT_EQ(payload.U32(), 60u);
         EXPECT_EQ(payload.U32(), 5u);
     }},
    {"ChatLostAndRegained", 4, false, {},
     [](RoadFailureTest& t) {
         ASSERT_TRUE(t.ReachWorld());
         ASSERT_TRUE(t.LogInToChat());
         t.m_Peer.CloseClient(PEER_CHAT);
         const auto start = std::chrono::steady_clock::now();
         // PumpUntil waits for a notice, but here the sign is a flag in the chat spec, so the loop
         // is written out with its own five-second limit.
         while (!g_pChatSpec->IsReconnectPending() &&
                std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
             t.m_pDispatcher->PumpPackets();
             std::this_thread::sleep_for(std::chrono::milliseconds(2));
         }
         ASSERT_TRUE(g_pChatSpec->IsReconnectPending());
         // Losing the chat connection must not take the player out of the world.
         EXPECT_EQ(t.Status(), 12u);
         // Five seconds on, one reconnection and a second chat login.
         KyvClockAdvance(5001);
         // Waits for two, since the notice of the first login is still in the list. The timer
         // update inside PumpUntil starts the reconnection.
         ASSERT_TRUE(t.PumpUntil(INLMSG_LOGIN_TO_CHAT_SERVER_OK, 5000, 2));
         EXPECT_TRUE(t.m_Peer.WaitForConnection(PEER_CHAT, 2, 100));
         EXPECT_EQ(t.Status(), 12u);
     }},
    // The game server closes the connection: the notice carries the state
    // the network worker found the connection in (8, closed by the peer).
    {"GameConnectionLost", 2, false, {},
     [](RoadFailureTest& t) {
         ASSERT_TRUE(t.ReachWorld());
         t.m_Peer.CloseClient(PEER_GAME);
         ASSERT_TRUE(t.PumpUntil(INLMSG_DISCONNECTED_GAME));
         auto payload = t.Last(INLMSG_DISCONNECTED_GAME).Payload();
         // A one-bit flag comes first, so the 32-bit state after it does not begin on a byte
         // boundary.
         EXPECT_EQ(payload.Bits(1), 1u);
         EXPECT_EQ(payload.U32(), 8u);
         EXPECT_EQ(t.m_pDispatcher->IsGameOpen(), 0);
     }},
    {"LogoutCountdownCancelled", 1, true,
     {{"game 30", "send 1015 u32=10500"}, {"game 31", "send 1016 u32=0"}},
     [](RoadFailureTest& t) {
         ASSERT_TRUE(t.ReachWorld());
         ASSERT_EQ(t.Request(INLMSG_WORLD_REQUEST_LOGOUT), 1);
         ASSERT_TRUE(t.PumpUntil(INLMSG_WORLD_LOGOUT_NOTIFY));
         // The server's 10500 reaches the client as 10: divided by 1000, with the rest dropped.
         EXPECT_EQ(t.Last(INLMSG_WORLD_LOGOUT_NOTIFY).Payload().U32(), 10u);
         ASSERT_EQ(t.Request(INLMSG_WORLD_REQUEST_CANCLE_LOGOUT), 1);
         ASSERT_TRUE(t.PumpUntil(INLMSG_CANCEL_LOGOUT_CONFIRM));
         PeerMessage cancel;
         ASSERT_TRUE(t.m_Peer.WaitForMessage(PEER_GAME, AuthRequestCancleLogout::kId, 100, &cancel));
         // The cancellation carries the login number 77 at the same offset as the chat login does.
         EXPECT_EQ(LoadLE32(cancel.bytes.data() + 16), 77u);
         EXPECT_EQ(t.Status(), 12u);
     }},
};

// The row's name becomes the end of the test's name, so a single row such as KickOut can be picked
// with a filter.
INSTANTIATE_TEST_SUITE_P(Rows, RoadFailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
