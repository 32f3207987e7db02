// Both modules started on the sample game folder as the run command starts
// them, and the login road walked into its world and out again: no file the
// start-up or the road reads is missing, no attribute file fails, and the
// character stands in the loaded world before it logs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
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
#include "iltserver.h"
#include "kyvsock.h"
#include "kyvwin.h"

namespace {

// What a line of the start-up or the road may not hold: a file that did not
// open, an attribute manager that failed, a world that did not run.
const char* const kSampleRoadFaults[] = {"Open File Failed", "couldn't open file", "failed", "Failed", "ERROR",
                                         "Could not find"};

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
    m_Engine.SetClientDeliveryObserver([&](const CRecordedMessage& message) {
        if (message.GetGroup() == 7)
            dispatched.push_back(message.GetEventId());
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
    const auto loaded = std::find(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_C2C_WORLD_LOADED));
    const auto logout = std::find(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_WORLD_LOGOUT_CONFIRM));
    EXPECT_LT(loaded, logout);
    ExpectNoFaultLines(lines);
}

} // namespace
