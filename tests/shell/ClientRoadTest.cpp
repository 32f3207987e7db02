// Both modules loaded as the engine host loads them, the client shell
// started with the server list served over HTTP on 127.0.0.1, and the login
// road walked by the client's scripted player through the login windows
// against the protocol peer: the windows send every request, in order, the
// screens change from the login screen through the loading screen to the
// world, and the failures on the way show their boxes. A box a server's
// message opens in the world runs its modal loop on the engine's frames,
// and the player answers it.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "InlMsg.h"
#include "KyvEngine.h"
#include "KyvHost.h"
#include "LoginRoad.h"
#include "Peer.h"
#include "SampleGameCopy.h"
#include "WebFolder.h"
#include "iltclient.h"
#include "kyvsock.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kCharId = 501;
constexpr const char* kPlayer = "login road: ";

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A local port nothing listens on.
uint16_t ClosedPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t length = sizeof(addr);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &length);
    ::close(s);
    return ntohs(addr.sin_port);
}

// Asks the engine to end after the time unless dismissed first, so that a
// modal loop nothing answers ends (its box answers "quit") instead of
// holding the test for good.
class CQuitWatchdog {
public:
    CQuitWatchdog(CKyvEngine& engine, std::chrono::seconds after)
        : m_Thread([this, &engine, after] {
              std::unique_lock<std::mutex> lock(m_Lock);
              if (!m_Done.wait_for(lock, after, [this] { return m_bDismissed; })) {
                  m_bFired = true;
                  engine.RequestShutdown();
              }
          })
    {
    }
    ~CQuitWatchdog() { Dismiss(); }
    // False when it had to end the engine.
    bool Dismiss()
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_bDismissed = true;
        }
        m_Done.notify_all();
        if (m_Thread.joinable())
            m_Thread.join();
        return !m_bFired;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Done;
    bool m_bDismissed = false;
    bool m_bFired = false;
    std::thread m_Thread;
};

class ClientRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        m_pSample = std::make_unique<CSampleGameCopy>(KYV_SAMPLE_GAME_FOLDER);
    }
    void TearDown() override
    {
        m_Engine.SetClientDeliveryObserver(nullptr);
        m_Host.UnloadModules();
        EXPECT_EQ(m_Engine.GetLiveStringCount(), 0);
        m_Peer.Stop();
        m_pWeb.reset();
        m_pSample.reset();
        WSACleanup();
    }

    // The peer on the road's script (with one line replaced when asked), the
    // server list served, and the client started with the list's address
    // (the served one unless given; an empty one: none).
    void Start(const char* listAddress = nullptr, const std::string& from = "", const std::string& to = "")
    {
        std::string script = ReadFile(KYV_ROAD_SCRIPT);
        if (!from.empty()) {
            const size_t at = script.find(from);
            ASSERT_NE(at, std::string::npos);
            script.replace(at, from.size(), to);
        }
        std::string error;
        ASSERT_TRUE(m_Peer.LoadScript(script, &error)) << error;
        ASSERT_TRUE(m_Peer.Start());
        m_pWeb = std::make_unique<CServerListWeb>(KYV_LOGIN_WEB_FOLDER, m_Peer.GetPort(PEER_LOGIN));
        if (listAddress)
            CServerListWeb::SetListAddress(listAddress);
        m_Engine.RedactMessages(6, INLMSG_CONNECT_TO_SERVER);
        m_Engine.SetClientDeliveryObserver([this](const CRecordedMessage& message) {
            if (message.GetGroup() == 7)
                m_Dispatched.push_back(message.GetEventId());
        });
        ASSERT_TRUE(m_Host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
        ASSERT_TRUE(m_Host.LoadModule(KYV_QUENLO_MODULE, &error)) << error;
        m_Host.StartServerShell();
        ASSERT_EQ(m_Host.StartClientShell(), uint32_t(LT_OK));
        ASSERT_TRUE(m_Engine.IsClientShellRunning());
    }

    void StartPlayer()
    {
        const std::string login = std::string("LoginRoad 1 ") + kLoginRoadAccount + " " + kLoginRoadPassword +
                                  " 1 " + std::to_string(kCharId);
        ASSERT_TRUE(m_Engine.RunConsoleCommand(login.c_str()));
    }

    // Frames until the client saw the event or the player said the line;
    // false after the time.
    bool RunUntil(uint32_t eventId, const char* said = nullptr, int seconds = 10)
    {
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(seconds)) {
            if (eventId && std::find(m_Dispatched.begin(), m_Dispatched.end(), eventId) != m_Dispatched.end())
                return true;
            if (said)
                for (const std::string& line : PlayerLines())
                    if (line.find(said) != std::string::npos)
                        return true;
            m_Host.RunFrames(1, 10);
            ++m_nHostFrames;
        }
        return false;
    }

    // What the scripted player printed, without its prefix.
    std::vector<std::string> PlayerLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_Engine.GetConsoleLines()) {
            const size_t at = line.find(kPlayer);
            if (at != std::string::npos)
                lines.push_back(line.substr(at + std::string(kPlayer).size()));
        }
        return lines;
    }

    std::vector<int> Screens() const
    {
        std::vector<int> screens;
        for (const std::string& line : PlayerLines())
            if (line.compare(0, 7, "screen ") == 0)
                screens.push_back(std::atoi(line.c_str() + 7));
        return screens;
    }

    // Neither the records, the console, the client's calls, the output nor
    // the log files hold the password.
    void ExpectNoPasswordAnywhere() const
    {
        const std::string password = kLoginRoadPassword;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            const std::string bytes(message.m_Data.begin(), message.m_Data.end());
            EXPECT_EQ(bytes.find(password), std::string::npos) << "a message record";
        }
        for (const auto& lines : {m_Engine.GetConsoleLines(), m_Engine.GetClientCalls(), m_Engine.GetOutputTexts()})
            for (const std::string& line : lines)
                EXPECT_EQ(line.find(password), std::string::npos) << line;
        for (const std::string& log : {m_pSample->Folder() + "/DebugMsg.log", m_pSample->Folder() + "/HudDebugMsg.log"})
            EXPECT_EQ(ReadFile(log).find(password), std::string::npos) << log;
    }

    CKyvEngine m_Engine;
    CKyvHost m_Host{m_Engine};
    CPeer m_Peer;
    std::unique_ptr<CServerListWeb> m_pWeb;
    std::vector<uint32_t> m_Dispatched;
    std::unique_ptr<CSampleGameCopy> m_pSample;
    uint32_t m_nHostFrames = 0; // the frames the test ran itself
};

TEST_F(ClientRoadTest, TheScriptedPlayerWalksTheWindowsIntoTheWorld)
{
    Start();
    StartPlayer();
    ASSERT_TRUE(RunUntil(INLMSG_RETURN_TO_CHARSEL)) << ::testing::PrintToString(PlayerLines());

    // The list came from the web folder, its time between quotes written %22
    // (the level descriptions are asked for beside it; each showing of the
    // list fetches it again).
    const std::vector<std::string> fetched = m_pWeb->Server().Requests();
    EXPECT_GE(std::count_if(fetched.begin(), fetched.end(),
                            [](const std::string& request) {
                                return request.rfind("GET /server.html?time=%22", 0) == 0 &&
                                       request.find("%22 HTTP/1.1\r\n") != std::string::npos;
                            }),
              1)
        << ::testing::PrintToString(fetched);

    // The heartbeat's answer comes whenever the network brings it, and the
    // fly state with the connection's or the world's changes.
    EXPECT_GE(std::count(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_NETLAGINFO)), 1);
    EXPECT_EQ(std::count(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_FLYSTATE)), 2);
    // The character selection posts the approved pick to the client itself
    // once the player is logged in; the post arrives a frame later, among
    // the world's loading notices as the network brings them.
    const auto approved = std::find(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_CHAR_PICKAPPROVED));
    EXPECT_EQ(std::count(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_CHAR_PICKAPPROVED)), 1);
    EXPECT_LT(std::find(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_S2C_PLAYER_LOGIN)), approved);
    // The chat server's answer comes on its own connection, between the
    // world's confirmation and the logout that waits for it.
    const auto chat = std::find(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_LOGIN_TO_CHAT_SERVER_OK));
    EXPECT_EQ(std::count(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_LOGIN_TO_CHAT_SERVER_OK)), 1);
    EXPECT_LT(std::find(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_WORLD_ENTER_CONFIRM)), chat);
    EXPECT_LT(chat, std::find(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_WORLD_LOGOUT_CONFIRM)));
    // Each login and logout clears the guild battles, whose notice to hide
    // the battle sprite comes as the shared module's queue brings it.
    EXPECT_EQ(std::count(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_D2C_GUILDBATTLE_SHOWSPR)), 2);
    for (uint32_t loose : {uint32_t(INLMSG_NETLAGINFO), uint32_t(INLMSG_FLYSTATE), uint32_t(INLMSG_CHAR_PICKAPPROVED),
                           uint32_t(INLMSG_LOGIN_TO_CHAT_SERVER_OK), uint32_t(INLMSG_D2C_GUILDBATTLE_SHOWSPR)})
        m_Dispatched.erase(std::remove(m_Dispatched.begin(), m_Dispatched.end(), loose), m_Dispatched.end());
    // On the sample game folder the map's record exists: the world runs, the
    // server side makes the main player as the client enters it (the player
    // object comes in, and the character's record applied to it stops any
    // automatic path), and the character's full record takes it from the
    // loading screen into the world screen.
    EXPECT_EQ(m_Dispatched, (std::vector<uint32_t>{
                                INLMSG_CONNECT_STATE, INLMSG_AUTH_LOGIN_OK, INLMSG_CONNECT_STATE,
                                INLMSG_S2C_LOAD_ACCOUNT_PROFILE, INLMSG_S2C_ACCOUNT_LOGIN, INLMSG_SERVER_THREAD_LIST,
                                INLMSG_CHAR_PICKINFOLIST, INLMSG_S2C_PLAYER_LOGIN, INLMSG_WORLD_PRE_LOADING,
                                INLMSG_MAP_UPDATE_MAPID, INLMSG_WORLD_ENTER_CONFIRM, INLMSG_REMOVE_GUIDE_LABEL,
                                INLMSG_REMOVE_GUIDE_LABEL, INLMSG_WORLD_OBJECT_ADD, INLMSG_C2C_ENTER_WORLD,
                                INLMSG_C2C_WORLD_LOADED, INLMSG_CHAR_DATA, INLMSG_AUTOPATH_RESPONSE,
                                INLMSG_S2C_GUI_SERVER_PLAYER, INLMSG_CHAR_DATA_INIT,
                                INLMSG_SWITCH_SCREEN_INTO_WORLD, INLMSG_QUIT_DLG_RESPONSE,
                                INLMSG_WORLD_LOGOUT_NOTIFY, INLMSG_S2C_PLAYER_LOGOUT,
                                INLMSG_INSTANCE_CLIENT_INFO, INLMSG_WORLD_LOGOUT_CONFIRM,
                                // The player's logout tears the world down:
                                // the team is cleared, from the map too.
                                INLMSG_MAP_CLEAR_TEAMPLAYER, INLMSG_CLEAR_TEAM_RECURIT,
                                INLMSG_WORLD_PRE_LOADING, INLMSG_RETURN_TO_CHARSEL,
                            }));

    // The requests the windows sent, in order, on the player's clicks and
    // keys: the login window's login with the listed server's address, the
    // line list's OK, the character selection's choice and its Enter World
    // on the chosen line; the loading screen asks for the world, the
    // character selection opens the chat connection once the world is
    // confirmed, and the loaded world ends the loading screen. Then the way
    // out: the quit summary that the system menu's character selection
    // button brings tells the server it opens (and asks for the labour
    // figures) and closes, its continue button asks for the logout, and the
    // server's confirmation brings the way back.
    std::vector<uint32_t> requests;
    const auto u32At = [](const CRecordedMessage& message, size_t offset) {
        if (message.m_Data.size() < offset + 4)
            return ~0u;
        return uint32_t(message.m_Data[offset]) | uint32_t(message.m_Data[offset + 1]) << 8 |
               uint32_t(message.m_Data[offset + 2]) << 16 | uint32_t(message.m_Data[offset + 3]) << 24;
    };
    for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
        if (message.m_Route != EMessageRoute::ToServer || message.GetGroup() != 6)
            continue;
        requests.push_back(message.GetEventId());
        if (message.GetEventId() == INLMSG_SERVER_THREAD_CONFIRM) {
            EXPECT_EQ(u32At(message, 8), 1u) << "the line picked in the line list";
        }
        if (message.GetEventId() == INLMSG_AUTH_REQUEST_PICK_CHAR) {
            EXPECT_EQ(u32At(message, 8), 1u) << "the line chosen in the line list";
            EXPECT_EQ(u32At(message, 12), kCharId);
        }
    }
    // What the windows send once back at the character selection comes as
    // the frames bring it: the road ends with the system menu's return.
    const auto back = std::find(requests.begin(), requests.end(), uint32_t(INLMSG_RETURN_TO_CHARSEL));
    ASSERT_NE(back, requests.end());
    requests.erase(back + 1, requests.end());
    // The buff bar clears the player's buffs at the login and the logout;
    // the gang activity window asks for its list at the login.
    EXPECT_EQ(requests, (std::vector<uint32_t>{INLMSG_CONNECT_TO_SERVER, INLMSG_SERVER_THREAD_CONFIRM,
                                               INLMSG_CHARSELECT_OK, INLMSG_AUTH_REQUEST_PICK_CHAR,
                                               INLMSG_CLEAR_BUFF, INLMSG_GUILD_ACT_LIST, INLMSG_WORLD_LOADING,
                                               INLMSG_CONNECT2CHAT_SVR_ON_WORLD_ENTER, INLMSG_WORLD_POST_LOADING,
                                               INLMSG_C2D_REQUEST_GUICONTROL, INLMSG_CLIENT_LABORAGE_INFO_REQUEST,
                                               INLMSG_C2D_REQUEST_GUICONTROL, INLMSG_WORLD_REQUEST_LOGOUT,
                                               INLMSG_CLEAR_BUFF,
                                               INLMSG_RETURN_TO_CHARSEL}));

    // In the world the portrait names the character of the server's record.
    const std::vector<std::string> said = PlayerLines();
    EXPECT_NE(std::find(said.begin(), said.end(), "the portrait names \"Aldric\""), said.end())
        << ::testing::PrintToString(said);

    // The login screen, the loading screen, the world.
    const std::vector<int> screens = Screens();
    ASSERT_GE(screens.size(), 3u) << ::testing::PrintToString(PlayerLines());
    EXPECT_EQ(std::vector<int>(screens.begin(), screens.begin() + 3), (std::vector<int>{1, 4, 2}));
    // The only boxes on the way: the server list's question, the login
    // window's progress and the logout's countdown.
    for (const std::string& line : PlayerLines())
        if (line.compare(0, 4, "box ") == 0) {
            EXPECT_TRUE(line == "box \"Enter this server?\"" || line == "box \"Logging in...\"" ||
                        line == "box \"Connecting to the login server...\"" ||
                        line == "box \"Connecting to the game server...\"" || line == "box \"Returning in 1s\"")
                << line;
        }
    ExpectNoPasswordAnywhere();
}

// The game server answers the logout request with a long countdown: the
// system menu runs the countdown box modally from the notice's handler. The
// frames go on inside its loop (the network, the server side, the client's
// timers and drawing, the scripted player waiting for the character
// selection), and the server's confirmation, which comes while the box
// stands, closes it and takes the client back to the character selection.
TEST_F(ClientRoadTest, TheLogoutCountdownBoxHoldsTheWorldUntilTheServerConfirms)
{
    Start(nullptr, "on game WorldLogoutMessage: send AuthWorldLogoutNotify nDelayMs=1000 ; wait 1000 ; send WorldLogoutConfirm",
          "on game WorldLogoutMessage: send AuthWorldLogoutNotify nDelayMs=30000 ; wait 2000 ; send WorldLogoutConfirm");
    CQuitWatchdog watchdog(m_Engine, std::chrono::seconds(20));
    StartPlayer();
    ASSERT_TRUE(RunUntil(INLMSG_RETURN_TO_CHARSEL)) << ::testing::PrintToString(PlayerLines());
    m_Host.RunFrames(2, 10);
    EXPECT_TRUE(watchdog.Dismiss()) << "the engine had to be ended";

    // The box stood over the world; its loop ran frames of its own (two
    // seconds of them), which the test's frames alone do not reach.
    const std::vector<std::string> said = PlayerLines();
    EXPECT_NE(std::find(said.begin(), said.end(), "box \"Returning in 30s\""), said.end())
        << ::testing::PrintToString(said);
    EXPECT_GT(m_Engine.GetFrameCount(), m_nHostFrames + 50);
    // The confirmation closed it and took the client back to the character
    // selection, as the player's last step expects.
    ASSERT_FALSE(Screens().empty());
    EXPECT_EQ(Screens().back(), 1) << ::testing::PrintToString(said);
    const std::vector<std::string> console = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find(console.begin(), console.end(), "world road: DlgQuit_Common: go on with the logout: ok"),
              console.end())
        << ::testing::PrintToString(console);
    EXPECT_EQ(std::count(m_Dispatched.begin(), m_Dispatched.end(), uint32_t(INLMSG_WORLD_LOGOUT_NOTIFY)), 1);
    // Nobody cancelled the logout.
    for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
        if (message.m_Route == EMessageRoute::ToServer && message.GetGroup() == 6) {
            EXPECT_NE(message.GetEventId(), uint32_t(INLMSG_WORLD_REQUEST_CANCLE_LOGOUT));
        }
    }
    ExpectNoPasswordAnywhere();
}

// The host's road when the server never confirms the logout: the countdown
// box is modal and nobody answers it. Once the road's wait is over the host
// ends the box's loop, as a shutdown would, and reports the missing answer;
// the watchdog, the test's own last resort, is not needed.
TEST_F(ClientRoadTest, TheHostEndsABoxThatOutlivesTheRoadsWait)
{
    Start(nullptr, "on game WorldLogoutMessage: send AuthWorldLogoutNotify nDelayMs=1000 ; wait 1000 ; send WorldLogoutConfirm",
          "on game WorldLogoutMessage: send AuthWorldLogoutNotify nDelayMs=600000");
    CQuitWatchdog watchdog(m_Engine, std::chrono::seconds(60));
    LoginRoadOptions options;
    options.nLoginPort = m_Peer.GetPort(PEER_LOGIN);
    options.nTimeoutMs = 8000;
    ::testing::internal::CaptureStdout();
    const int result = RunLoginRoad(m_Engine, m_Host, options);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(watchdog.Dismiss()) << "the engine had to be ended";
    EXPECT_EQ(result, 1);
    const std::vector<std::string> said = PlayerLines();
    EXPECT_NE(std::find(said.begin(), said.end(), "box \"Returning in 10min\""), said.end())
        << ::testing::PrintToString(said);
    EXPECT_NE(printed.find("(a modal loop of the client is ended: the road's wait is over)"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("(no INLMSG_WORLD_LOGOUT_CONFIRM within 8000 ms)"), std::string::npos) << printed;
}

// The road's failures: each shows its box, which the player reads out, and
// the road goes no further than the failure lets it.
struct RoadFailure {
    const char* name;
    const char* listAddress; // null: the served list; "": none; "closed": a port nobody serves
    const char* peerLoginAnswer; // replaces the login answer of the peer's script when set
    const char* box;
    uint32_t lastRequest; // the only request of the road; 0: none
    // When set, the notice the failure comes with; its box is not awaited
    // (the login window brings its failure boxes), but any box shown must be
    // the failure's.
    uint32_t notice;
};

class ClientRoadFailureTest : public ClientRoadTest, public ::testing::WithParamInterface<RoadFailure> {};

TEST_P(ClientRoadFailureTest, ShowsItsBox)
{
    const RoadFailure& failure = GetParam();
    std::string address = failure.listAddress ? failure.listAddress : "";
    if (address == "closed")
        address = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    // The script's login answer goes to a message that never comes.
    if (failure.peerLoginAnswer)
        Start(failure.listAddress ? address.c_str() : nullptr, "on login 21:",
              std::string("on login 21: ") + failure.peerLoginAnswer + "\non login 9999:");
    else
        Start(failure.listAddress ? address.c_str() : nullptr);
    StartPlayer();
    if (failure.notice) {
        ASSERT_TRUE(RunUntil(failure.notice, nullptr, 5)) << ::testing::PrintToString(PlayerLines());
        // The login window brings the failure's box.
        EXPECT_TRUE(RunUntil(0, failure.box, 5)) << ::testing::PrintToString(PlayerLines());
    } else {
        EXPECT_TRUE(RunUntil(0, failure.box, 5)) << ::testing::PrintToString(PlayerLines());
        // The player gives up at once rather than waiting for a list.
        EXPECT_TRUE(RunUntil(0, "the player stops: a box stands before the server list", 1));
    }
    std::vector<uint32_t> requests;
    for (const CRecordedMessage& message : m_Engine.GetRecordedMessages())
        if (message.m_Route == EMessageRoute::ToServer && message.GetGroup() == 6)
            requests.push_back(message.GetEventId());
    EXPECT_EQ(requests, failure.lastRequest ? std::vector<uint32_t>{failure.lastRequest} : std::vector<uint32_t>{});
    ExpectNoPasswordAnywhere();
}

INSTANTIATE_TEST_SUITE_P(
    Road, ClientRoadFailureTest,
    ::testing::Values(
        RoadFailure{"NoListAddress", "", nullptr, "box \"No server list address is configured.\"", 0, 0},
        RoadFailure{"ListTimeOut", "closed", nullptr,
                    "box \"The server list could not be fetched. The game will close.\"", 0, 0},
        RoadFailure{"WrongPassword", nullptr, "send 1003 u32=3 u32=0 str=\"\" str=\"\"",
                    "box \"Wrong account or password.\"", INLMSG_CONNECT_TO_SERVER, INLMSG_AUTH_LOGIN_FAILED}),
    [](const ::testing::TestParamInfo<RoadFailure>& info) { return std::string(info.param.name); });

// Server values at the ends of their range, each sent once the player is in
// the world, through the whole client to the window or spec that reads it
// (a float's not-a-number or its largest values, a 32-bit word's extremes):
// none may overflow an integer on the way. Under the sanitizers any overflow
// ends the test at once.
struct HostileServerValue {
    const char* name;
    std::vector<std::string> sends; // the peer's commands, in order
    uint32_t handled;               // the notice the last one reaches the client as
};

// The character's data update (1040) of one word of the player's own record.
std::string OwnWordUpdate(uint32_t word, uint32_t value)
{
    const uint32_t bits = word + 1;
    std::string mask;
    for (uint32_t byte = 0; byte < (bits + 31) / 32 * 4; ++byte) {
        char hex[3];
        std::snprintf(hex, sizeof(hex), "%02x", byte == word / 8 ? 1u << (word % 8) : 0u);
        mask += hex;
    }
    return "game send 1040 u64=" + std::to_string(kCharId) + " u16=" + std::to_string(bits) + " u16=1 hex=" + mask +
           " u32=" + std::to_string(value) + " u8=0 u8=0";
}

class ClientHostileValueTest : public ClientRoadTest, public ::testing::WithParamInterface<HostileServerValue> {};

TEST_P(ClientHostileValueTest, IsTakenInTheWorld)
{
    const HostileServerValue& value = GetParam();
    Start();
    LoginRoadOptions options;
    options.nLoginPort = m_Peer.GetPort(PEER_LOGIN);
    options.bStayInWorld = true;
    ::testing::internal::CaptureStdout();
    const int walked = RunLoginRoad(m_Engine, m_Host, options);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(walked, 0) << printed;
    // The road watched the deliveries itself while it walked.
    m_Dispatched.clear();
    m_Engine.SetClientDeliveryObserver([this](const CRecordedMessage& message) {
        if (message.GetGroup() == 7)
            m_Dispatched.push_back(message.GetEventId());
    });
    for (const std::string& send : value.sends) {
        std::string error;
        ASSERT_TRUE(m_Peer.RunCommand(send, &error)) << send << ": " << error;
    }
    ASSERT_TRUE(RunUntil(value.handled)) << ::testing::PrintToString(m_Dispatched);
    // The frames after it draw whatever the notice changed.
    m_Host.RunFrames(5, 10);
    EXPECT_TRUE(m_Engine.IsClientShellRunning());
}

INSTANTIATE_TEST_SUITE_P(
    World, ClientHostileValueTest,
    ::testing::Values(
        // The noble experience (word 329) as not-a-number: the property
        // window's noble tab shows it.
        HostileServerValue{"NobleExperienceNotANumber", {OwnWordUpdate(329, 0x7FC00000u)},
                           INLMSG_CHAR_DATA_UPDATE + 329},
        // A trade's item taken back from the bag's slot 0x80000000: the bag
        // looks for the slot.
        HostileServerValue{"BagSlotAtTheSignedMinimum", {"game send 1080 u8=2 u32=0x80000000 u32=0"},
                           INLMSG_ITEM_INSTANCE_UPDATE},
        // A teleport record on the road's map at x not-a-number: its row
        // names the place by its map position.
        HostileServerValue{"TeleportRecordNotANumber",
                           {"game send 1351 u16=1 u32=0 u32=3 u32=0x7fc00000 u32=0x7f800000 u16=64 hex=" +
                            std::string(128, '0')},
                           INLMSG_S2C_BEE_RECORD_LIST_NOTIFY},
        // The character's level (word 34) at the signed maximum, then the
        // salaries at the largest rates: the day's salary is worked out.
        HostileServerValue{"SalaryOfTheHighestLevel",
                           {OwnWordUpdate(34, 0x7FFFFFFFu),
                            "game send 1430 u32=0 u32=0 u32=0 u32=0 u32=1 u32=0xffffffff u32=0xffffffff u8=1"},
                           INLMSG_CLIENT_LABORAGE_INFO_RESPONSE}),
    [](const ::testing::TestParamInfo<HostileServerValue>& info) { return std::string(info.param.name); });

// The host's road: the same walk, printed, with the world screen, once the
// portrait names the character, painted into a PNG of the engine's screen.
TEST_F(ClientRoadTest, TheHostWalksTheRoadAndPaintsTheWorldScreen)
{
    Start();
    LoginRoadOptions options;
    options.nLoginPort = m_Peer.GetPort(PEER_LOGIN);
    // A name of this run's own: other runs may share the temporary folder.
    options.strPicturePath =
        ::testing::TempDir() + "kyv_world_screen_" +
        std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".png";
    std::remove(options.strPicturePath.c_str());
    EXPECT_EQ(RunLoginRoad(m_Engine, m_Host, options), 0);
    const std::string png = ReadFile(options.strPicturePath);
    ASSERT_GE(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    const auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
               uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 1024u);
    EXPECT_EQ(be32(20), 768u);
    std::remove(options.strPicturePath.c_str());
    ExpectNoPasswordAnywhere();

    // Nothing failed on the way: the server list's level descriptions came
    // beside it, and the character selection's scene ran again on the way
    // back.
    const std::vector<std::string> fetched = m_pWeb->Server().Requests();
    EXPECT_TRUE(std::any_of(fetched.begin(), fetched.end(), [](const std::string& request) {
        return request.rfind("GET /svrlevel.xml HTTP/1.1\r\n", 0) == 0;
    })) << ::testing::PrintToString(fetched);
    const std::vector<std::string> console = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find(console.begin(), console.end(), "[THREAD]TFun_FetchServerLevelInfo EXIT_SUCCESS\n"),
              console.end());
    for (const std::string& line : console) {
        EXPECT_EQ(line.find("Failed"), std::string::npos) << line;
        EXPECT_EQ(line.find("FAILED"), std::string::npos) << line;
    }
}

// The host's frames play the people's animations on: the player, in the
// world on the host's road, runs forward while the W key is down, and the
// footfall keys of his run sound the sample's footfall on him, step by step,
// only while he runs.
TEST_F(ClientRoadTest, TheHostsFramesSoundThePlayersFootfallsWhileHeRuns)
{
    Start();
    LoginRoadOptions options;
    options.nLoginPort = m_Peer.GetPort(PEER_LOGIN);
    options.bStayInWorld = true;
    ASSERT_EQ(RunLoginRoad(m_Engine, m_Host, options), 0);
    // The server gives the character the usual walking speed (the road's
    // record has none).
    std::string error;
    ASSERT_TRUE(m_Peer.RunCommand("game send DataUpdateMessage nObjectId=501 nBitCount=332 nValueCount=1 "
                                  "mask[38]=0x40 vValues[0]=300 bFullImage=0",
                                  &error))
        << error;
    HOBJECT player = m_Engine.GetClient()->GetClientObject();
    ASSERT_NE(player, nullptr);
    const uint32_t playerId = m_Engine.GetObjectId(player);
    auto footfalls = [&] {
        size_t count = 0;
        for (const CRecordedSound& sound : m_Engine.GetRecordedSounds())
            count += sound.m_nObjectId == playerId &&
                     std::string(sound.m_Info.m_szSoundName) == "Snd\\Footfall\\grass.wav";
        return count;
    };
    // Standing, he makes no step.
    m_Host.RunFrames(100, 10);
    EXPECT_EQ(footfalls(), 0u);

    void* window = nullptr;
    ASSERT_EQ(m_Engine.GetClient()->GetEngineObject("HWND", &window), LT_OK);
    LTVector from, to;
    m_Engine.GetClient()->GetObjectPos(player, &from);
    SendMessageA(static_cast<HWND>(window), WM_KEYDOWN, WPARAM('W'), 0);
    // Two seconds or more of running (the frames keep the real clock): the
    // run strikes the ground twice in its 0.8 s.
    const auto start = std::chrono::steady_clock::now();
    m_Host.RunFrames(200, 10);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    SendMessageA(static_cast<HWND>(window), WM_KEYUP, WPARAM('W'), 0);
    m_Engine.GetClient()->GetObjectPos(player, &to);
    EXPECT_NE(from, to) << "he did not run";
    const size_t ran = footfalls();
    EXPECT_GE(ran, 4u);
    EXPECT_LE(ran, size_t(ms / 400 + 1)) << ms << " ms";
    // He stands again, and is quiet.
    m_Host.RunFrames(100, 10);
    EXPECT_LE(footfalls(), ran + 1);
}

} // namespace
