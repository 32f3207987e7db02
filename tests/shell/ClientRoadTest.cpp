// Both modules loaded as the engine host loads them, the client shell
// started, and the login road walked against the protocol peer through the
// client module's own requests: every notification of the road reaches the
// client shell and its Datalayer, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "InlMsg.h"
#include "KyvEngine.h"
#include "KyvHost.h"
#include "LoginRoad.h"
#include "Peer.h"
#include "kyvsock.h"
#include "kyvwin.h"

namespace {

constexpr uint32_t kCharId = 501;

class ClientRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data;
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
        std::ifstream file(KYV_ROAD_SCRIPT);
        std::stringstream script;
        script << file.rdbuf();
        std::string error;
        ASSERT_TRUE(m_Peer.LoadScript(script.str(), &error)) << error;
        ASSERT_TRUE(m_Peer.Start());
        // The client's start reads its HUD resources from the game folder.
        m_PreviousFolder = KyvGetGameFolder();
        KyvSetGameFolder(KYV_SAMPLE_GAME_FOLDER);
        ASSERT_TRUE(m_Host.LoadModule(KYV_VARNIS_MODULE, &error)) << error;
        ASSERT_TRUE(m_Host.LoadModule(KYV_QUENLO_MODULE, &error)) << error;
        m_Host.StartServerShell();
        ASSERT_EQ(m_Host.StartClientShell(), uint32_t(LT_OK));
        ASSERT_TRUE(m_Engine.IsClientShellRunning());
    }
    void TearDown() override
    {
        m_Engine.SetClientDeliveryObserver(nullptr);
        m_Host.UnloadModules();
        EXPECT_EQ(m_Engine.GetLiveStringCount(), 0);
        m_Peer.Stop();
        KyvSetGameFolder(m_PreviousFolder.c_str());
        WSACleanup();
    }

    std::string LoginPort() const { return std::to_string(m_Peer.GetPort(PEER_LOGIN)); }

    CKyvEngine m_Engine;
    CKyvHost m_Host{m_Engine};
    CPeer m_Peer;
    std::string m_PreviousFolder;
};

TEST_F(ClientRoadTest, TheDatalayerSeesTheLoginRoad)
{
    m_Engine.RedactMessages(6, INLMSG_CONNECT_TO_SERVER);
    std::vector<uint32_t> dispatched;
    m_Engine.SetClientDeliveryObserver([&](const CRecordedMessage& message) {
        if (message.GetGroup() == 7)
            dispatched.push_back(message.GetEventId());
    });
    const std::string login = "LoginRoad 127.0.0.1 " + LoginPort() + " player01 secret99 1 " + std::to_string(kCharId);
    ASSERT_TRUE(m_Engine.RunConsoleCommand(login.c_str()));
    const auto start = std::chrono::steady_clock::now();
    while (std::find(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_RETURN_TO_CHARSEL)) == dispatched.end()) {
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        m_Host.RunFrames(1, 10);
    }

    // The heartbeat's answer comes whenever the network brings it.
    const auto heartbeats = std::count(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_NETLAGINFO));
    EXPECT_GE(heartbeats, 1);
    dispatched.erase(std::remove(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_NETLAGINFO)),
                     dispatched.end());
    // The character selection posts the approved pick to the client itself
    // once the player is logged in; the post arrives a frame later, among
    // the world's loading notices as the network brings them.
    const auto approved = std::find(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_CHAR_PICKAPPROVED));
    EXPECT_EQ(std::count(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_CHAR_PICKAPPROVED)), 1);
    EXPECT_LT(std::find(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_S2C_PLAYER_LOGIN)), approved);
    dispatched.erase(std::remove(dispatched.begin(), dispatched.end(), uint32_t(INLMSG_CHAR_PICKAPPROVED)),
                     dispatched.end());
    // On the sample game folder the map's record exists: the world runs
    // (its guide labels removed first), the client enters it and tells the
    // chat server it is loaded.
    EXPECT_EQ(dispatched, (std::vector<uint32_t>{
                              INLMSG_CONNECT_STATE, INLMSG_FLYSTATE, INLMSG_AUTH_LOGIN_OK, INLMSG_CONNECT_STATE,
                              INLMSG_S2C_LOAD_ACCOUNT_PROFILE, INLMSG_S2C_ACCOUNT_LOGIN, INLMSG_SERVER_THREAD_LIST,
                              INLMSG_CHAR_PICKINFOLIST, INLMSG_S2C_PLAYER_LOGIN, INLMSG_WORLD_PRE_LOADING,
                              INLMSG_MAP_UPDATE_MAPID, INLMSG_WORLD_ENTER_CONFIRM, INLMSG_REMOVE_GUIDE_LABEL,
                              INLMSG_REMOVE_GUIDE_LABEL, INLMSG_C2C_ENTER_WORLD, INLMSG_C2C_WORLD_LOADED,
                              INLMSG_LOGIN_TO_CHAT_SERVER_OK,
                              INLMSG_S2C_PLAYER_LOGOUT, INLMSG_INSTANCE_CLIENT_INFO, INLMSG_FLYSTATE,
                              INLMSG_WORLD_LOGOUT_CONFIRM,
                              INLMSG_WORLD_PRE_LOADING, INLMSG_RETURN_TO_CHARSEL,
                          }));

    // The requests the client module's windows sent, in order: the
    // character selection selects the first character and picks it on the
    // chosen line, the loading screen asks for the world on every loading
    // notice (the last one is the way back), the character selection opens
    // the chat connection once the world is confirmed, and the loaded world
    // ends the loading screen. The password is in none of the records.
    std::vector<uint32_t> requests;
    const auto u32At = [](const CRecordedMessage& message, size_t offset) {
        if (message.m_Data.size() < offset + 4)
            return ~0u;
        return uint32_t(message.m_Data[offset]) | uint32_t(message.m_Data[offset + 1]) << 8 |
               uint32_t(message.m_Data[offset + 2]) << 16 | uint32_t(message.m_Data[offset + 3]) << 24;
    };
    for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
        if (message.m_Route == EMessageRoute::ToServer && message.GetGroup() == 6)
            requests.push_back(message.GetEventId());
        if (message.GetGroup() == 6 && message.GetEventId() == INLMSG_AUTH_REQUEST_PICK_CHAR) {
            EXPECT_EQ(u32At(message, 8), 1u) << "the line chosen in the line list";
            EXPECT_EQ(u32At(message, 12), kCharId);
        }
        const std::string bytes(message.m_Data.begin(), message.m_Data.end());
        EXPECT_EQ(bytes.find("secret99"), std::string::npos);
    }
    EXPECT_EQ(requests, (std::vector<uint32_t>{INLMSG_CONNECT_TO_SERVER, INLMSG_SERVER_THREAD_CONFIRM,
                                               INLMSG_CHARSELECT_OK, INLMSG_AUTH_REQUEST_PICK_CHAR,
                                               INLMSG_WORLD_LOADING, INLMSG_CONNECT2CHAT_SVR_ON_WORLD_ENTER,
                                               INLMSG_WORLD_POST_LOADING, INLMSG_WORLD_REQUEST_LOGOUT,
                                               INLMSG_RETURN_TO_CHARSEL, INLMSG_WORLD_LOADING}));
}

TEST_F(ClientRoadTest, TheHostWalksTheRoadThroughTheClientShell)
{
    const uint16_t port = m_Peer.GetPort(PEER_LOGIN);
    EXPECT_EQ(RunLoginRoad(m_Engine, m_Host, port, 5000), 0);
}

} // namespace
