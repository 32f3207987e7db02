// Both modules started on the sample game folder as the run command starts
// them, and the login road walked into its world and out again: no file the
// start-up or the road reads is missing, no attribute file fails, and the
// character stands in the loaded world before it logs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "InlMsg.h"
#include "KyvEngine.h"
#include "KyvHost.h"
#include "LoginRoad.h"
#include "Peer.h"
#include "SampleGameCopy.h"
#include "WebFolder.h"
#include "iltclient.h"
#include "iltserver.h"
#include "kyvsock.h"
#include "kyvwin.h"

namespace {

// What a line of the start-up or the road may not hold: a file that did not
// open, an attribute manager that failed, a world that did not run.
const char* const kSampleRoadFaults[] = {"Open File Failed", "couldn't open file", "failed", "Failed", "ERROR",
                                         "Could not find"};

// The windows a player finds on the world screen when the character enters
// the world, each with what shows it then; every other window of the world
// screen waits for the game or the player to show it.
const std::map<std::string, const char*> kShownAtWorldEntry = {
    {"DlgChar_Head", "the always-visible portrait"},
    {"DlgChar_Buff", "the buff bar, empty while no buff lasts"},
    {"DlgBulletin", "the bulletin line between the portrait and the mini map"},
    {"DlgMiniMap", "the always-present map corner"},
    {"DlgMissionTrack", "the quest tracker that stays on the world screen"},
    {"DlgChat_Top", "the upper chat view, shown unless the player hid it"},
    {"DlgChat_Bottom", "the lower chat view, stacked on the chat input"},
    {"DlgChat_Input", "the chat input, collapsed while idle"},
    {"DlgSystem_Prompt", "the system prompt above the chat input"},
    {"DlgRide", "the quick mount slot left of the system prompt"},
    {"DlgShortcutBar", "the always-visible strip at the bottom"},
    {"DlgTypeSpell", "the pose spells beside the shortcut bar"},
    {"DlgMiddlePrompt", "the middle-screen messages, frameless"},
    {"DlgMiddlePromptb", "the middle-screen bulletins, frameless"},
    {"DlgMiddlePromptState", "the middle-screen state labels, frameless and empty until a state holds"},
    {"DlgPeaceDuelTime", "the duel countdown, frameless and empty outside a duel"},
};

struct ShownWindow {
    std::string name;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// What the scripted player said it found on the world screen.
std::vector<ShownWindow> WorldWindowsSaid(const std::vector<std::string>& lines)
{
    std::vector<ShownWindow> windows;
    const std::string said = "login road: the world screen shows ";
    for (const std::string& line : lines) {
        if (line.rfind(said, 0) != 0)
            continue;
        ShownWindow window;
        char name[128] = {};
        if (std::sscanf(line.c_str() + said.size(), "%127s at %d,%d %dx%d", name, &window.x, &window.y,
                        &window.width, &window.height) == 5) {
            window.name = name;
            windows.push_back(window);
        }
    }
    return windows;
}

class SampleGameRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        m_pSample = std::make_unique<CSampleGameCopy>(KYV_SAMPLE_GAME_FOLDER);
        // The attribute managers report a file they cannot open at this level.
        m_Engine.GetServer()->SetConsoleVariable("DebugLevel", "5");
        std::ifstream file(KYV_ROAD_SCRIPT);
        std::stringstream script;
        script << file.rdbuf();
        std::string error;
        ASSERT_TRUE(m_Peer.LoadScript(script.str(), &error)) << error;
        ASSERT_TRUE(m_Peer.Start());
        // The client's server list comes from the login road's web folder.
        m_pWeb = std::make_unique<CServerListWeb>(KYV_LOGIN_WEB_FOLDER, m_Peer.GetPort(PEER_LOGIN));
        ASSERT_TRUE(m_Host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
        ASSERT_TRUE(m_Host.LoadModule(KYV_QUENLO_MODULE, &error)) << error;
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

    static void ExpectNoFaultLines(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines)
            for (const char* fault : kSampleRoadFaults)
                EXPECT_EQ(line.find(fault), std::string::npos) << line;
    }

    CKyvEngine m_Engine;
    CKyvHost m_Host{m_Engine};
    CPeer m_Peer;
    std::unique_ptr<CServerListWeb> m_pWeb;
    std::unique_ptr<CSampleGameCopy> m_pSample;
};

TEST_F(SampleGameRoadTest, StartsAndWalksIntoTheSampleWorldWithoutAMissingFile)
{
    EXPECT_EQ(m_Host.StartServerShell(), 0u);
    ASSERT_EQ(m_Host.StartClientShell(), uint32_t(LT_OK));
    ExpectNoFaultLines(m_Engine.GetConsoleLines());

    std::vector<uint32_t> dispatched;
    // The client's object when the world has loaded: the main player that the
    // server side made as the client entered.
    HOBJECT player = nullptr;
    bool isMainPlayer = false;
    m_Engine.SetClientDeliveryObserver([&](const CRecordedMessage& message) {
        if (message.GetGroup() == 7)
            dispatched.push_back(message.GetEventId());
        if (message.GetGroup() == 7 && message.GetEventId() == INLMSG_C2C_WORLD_LOADED && !player) {
            player = m_Engine.GetClient()->GetClientObject();
            ILTServer* server = m_Engine.GetServer();
            isMainPlayer = player && server->IsKindOf(server->GetObjectClass(player),
                                                      server->GetClass("CServerPlayer")) == LT_YES;
        }
    });
    const std::string login =
        std::string("LoginRoad 1 ") + kLoginRoadAccount + " " + kLoginRoadPassword + " 1 501";
    ASSERT_TRUE(m_Engine.RunConsoleCommand(login.c_str()));
    const auto start = std::chrono::steady_clock::now();
    while (std::find(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_RETURN_TO_CHARSEL)) == dispatched.end()) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        m_Host.RunFrames(1, 10);
    }

    // The engine ran the map's world, the client shell entered it and the
    // world told the chat server it was loaded, before the way back.
    const std::vector<std::string> cached = m_Engine.GetCachedFiles();
    EXPECT_NE(std::find(cached.begin(), cached.end(), "RunWorld 7 Worlds\\Sample\\Meadow"), cached.end());
    const std::vector<std::string> lines = m_Engine.GetConsoleLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "OnEnterWorld()"), lines.end());
    // The server side started it first: the client joined once, entered the
    // world as the main player, and the world's files were cached.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("OnAddClient(", 0) == 0; }),
              1);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Client ID(0)"), lines.end());
    EXPECT_LT(std::find(lines.begin(), lines.end(), "OnClientEnterWorld"),
              std::find(lines.begin(), lines.end(), "OnEnterWorld()"));
    EXPECT_TRUE(player && isMainPlayer);
    const auto run = std::find(cached.begin(), cached.end(), "RunWorld 7 Worlds\\Sample\\Meadow");
    EXPECT_NE(std::find(run, cached.end(), "0 MODELS\\CHARACTER\\RACE_1\\MALE\\PLAYERMALE_1_.LTB"), cached.end());
    const auto loaded = std::find(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_C2C_WORLD_LOADED));
    const auto logout = std::find(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_WORLD_LOGOUT_CONFIRM));
    EXPECT_LT(loaded, logout);
    ExpectNoFaultLines(lines);
}

// The world screen as the player finds it on entering the world: exactly the
// windows that are shown at entry, each on the 1024 x 768 screen, none over
// another; and every picture the windows asked for on the road was there.
TEST_F(SampleGameRoadTest, TheWorldScreenAtEntryShowsItsWindowsInPlace)
{
    EXPECT_EQ(m_Host.StartServerShell(), 0u);
    ASSERT_EQ(m_Host.StartClientShell(), uint32_t(LT_OK));
    bool back = false;
    m_Engine.SetClientDeliveryObserver([&](const CRecordedMessage& message) {
        back = back || (message.GetGroup() == 7 && message.GetEventId() == INLMSG_RETURN_TO_CHARSEL);
    });
    const std::string login =
        std::string("LoginRoad 1 ") + kLoginRoadAccount + " " + kLoginRoadPassword + " 1 501";
    ASSERT_TRUE(m_Engine.RunConsoleCommand(login.c_str()));
    const auto start = std::chrono::steady_clock::now();
    while (!back) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        m_Host.RunFrames(1, 10);
    }

    const std::vector<ShownWindow> windows = WorldWindowsSaid(m_Engine.GetConsoleLines());
    std::map<std::string, ShownWindow> shown;
    for (const ShownWindow& window : windows)
        EXPECT_TRUE(shown.emplace(window.name, window).second) << window.name << " twice";
    for (const auto& [name, reason] : kShownAtWorldEntry)
        EXPECT_EQ(shown.count(name), 1u) << name << " is missing: " << reason;
    for (const ShownWindow& window : windows) {
        EXPECT_EQ(kShownAtWorldEntry.count(window.name), 1u) << window.name << " is shown at entry";
        // The idle chat input slides left by its send button's offset: only
        // the send button and the channel buttons stay on the screen.
        const int32_t left = window.name == "DlgChat_Input" ? window.x + window.width - 1 : window.x;
        EXPECT_TRUE(left >= 0 && window.y >= 0 && window.x + window.width <= 1024 &&
                    window.y + window.height <= 768)
            << window.name << " at " << window.x << "," << window.y << " " << window.width << "x" << window.height;
    }
    for (size_t i = 0; i < windows.size(); ++i)
        for (size_t j = i + 1; j < windows.size(); ++j) {
            const ShownWindow& a = windows[i];
            const ShownWindow& b = windows[j];
            const bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                               b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << a.name << " and " << b.name << " overlap";
        }
    EXPECT_EQ(m_Engine.GetMissingImages(), std::vector<std::string>());
}

} // namespace
