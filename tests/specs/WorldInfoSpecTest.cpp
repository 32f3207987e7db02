// The world info spec: map ids, world entry and its refusals, logout.
#include "LoginRoadTestSupport.h"

#include "ServerObjectMgr.h"
#include "MapTableFixture.h"
#include "SpecPointers.h"
#include "SystemMessenger.h"
#include "WorldPoints.h"
#include "WorldInfoSpec.h"
#include "MovementMessages.h"
#include "WorldMessages.h"

namespace {

class WorldInfoSpecTest : public LoginRoadTest {
protected:
    // Opens the game connection and then throws away what was sent and announced on the way, so
    // that tests see their own messages alone.
    void OpenGame()
    {
        m_pDispatcher->Connect("127.0.0.1", "7000", CONNECT_KIND_REGION);
        OpenSlot(0, CONNECT_KIND_REGION);
        TakeSent();
        ClearNotices();
    }
};

TEST_F(WorldInfoSpecTest, MapTemplateIds)
{
    // This is the value before any map has been set.
    EXPECT_EQ(g_pWorldInfoSpec->GetMapTemplateId(), 999u);
    // Ids up to 1000 stay as they are, while 1001 and 12345 are divided by 1000 with the remainder
    // dropped, giving 1 and 12. The id 3000005 follows another rule: it gives 5 and not 3000.
    const struct {
        uint32_t map, templ;
    } rows[] = {{5, 5}, {12345, 12}, {1000, 1000}, {1001, 1}, {3000005, 5}, {999, 999}};
    for (const auto& row : rows)
        EXPECT_EQ(CWorldInfoSpec::TemplateIdOf(row.map), row.templ) << row.map;
}

TEST_F(WorldInfoSpecTest, SetMapIdLoadsOnlyANewTemplate)
{
    g_pWorldInfoSpec->SetMapId(1001);
    ClearNotices();
    // Maps 1001 and 1002 share template 1, so nothing is loaded and the status is 12 at once. Map
    // 2001 has template 2, which raises the loading notice with the template id, not the map id,
    // in it.
    g_pWorldInfoSpec->SetMapId(1002);
    EXPECT_EQ(Status(), 12u);
    EXPECT_TRUE(Notices().empty());
    g_pWorldInfoSpec->SetMapId(2001);
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_WORLD_PRE_LOADING}));
    EXPECT_EQ(Notices()[0].Payload().U32(), 2u);
}

TEST_F(WorldInfoSpecTest, WorldEntryGoesThroughTenElevenTwelve)
{
    OpenGame();
    EXPECT_EQ(Request(INLMSG_AUTH_REQUEST_WORLD_ENTER), 1);
    EXPECT_EQ(Status(), 10u);
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{WorldEnterMessage::kId}));

    // The confirm names map 2001. Its template is new, so the loading notice comes first, then the
    // map id in full, and the confirm is passed on last.
    Receive(WorldEnterConfirm::kId, 0, uint32_t(0), uint32_t(2001));
    EXPECT_EQ(Status(), 11u);
    EXPECT_EQ(NoticeEvents(),
              (std::vector<uint32_t>{INLMSG_WORLD_PRE_LOADING, INLMSG_MAP_UPDATE_MAPID, INLMSG_WORLD_ENTER_CONFIRM}));
    EXPECT_EQ(Notices()[1].Payload().U32(), 2001u);

    // While the world loads, the pump holds messages back.
    Receive(NotifyWorldLevel::kId, 0, uint32_t(3), uint8_t(1));
    // The count is still the three notices of the confirm, which shows that the level message was
    // not handled yet.
    EXPECT_EQ(Notices().size(), 3u);
    // The client reports loading and then its end. The second report brings the status to 12,
    // after which the pump may hand out messages again.
    EXPECT_EQ(Request(INLMSG_WORLD_LOADING), 1);
    EXPECT_EQ(Request(INLMSG_WORLD_POST_LOADING), 1);
    EXPECT_EQ(Status(), 12u);
    // The held message is not lost: the next pump delivers it with its values intact.
    m_pDispatcher->PumpPackets();
    ASSERT_EQ(NoticeEvents().back(), uint32_t(INLMSG_NOTIFY_WORLD_LEVEL));
    auto level = Notices().back().Payload();
    EXPECT_EQ(level.U32(), 3u);
    EXPECT_EQ(level.Bits(1), 1u);
}

TEST_F(WorldInfoSpecTest, RefusalsByReason)
{
    // Reasons 0 to 2 have events of their own. Reason 7 stands for one without, and it ends in the
    // general refusal.
    const struct {
        uint32_t reason, event;
    } rows[] = {{0, INLMSG_WORLD_ENTER_REJECTED_CHAR_NOTEXISTS},
                {1, INLMSG_WORLD_ENTER_REJECTED_CHAR_LOGGEDIN},
                {2, INLMSG_WORLD_ENTER_REJECTED_CHAR_NOMAP},
                {7, INLMSG_WORLD_ENTER_REJECTED}};
    for (const auto& row : rows) {
        ClearNotices();
        Receive(WorldEnterRejected::kId, 0, uint32_t(0), row.reason);
        EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{row.event})) << row.reason;
    }
}

TEST_F(WorldInfoSpecTest, LogoutCountdownAndConfirm)
{
    OpenGame();
    EXPECT_EQ(Request(INLMSG_WORLD_REQUEST_LOGOUT), 1);
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{WorldLogoutMessage::kId}));
    Receive(AuthWorldLogoutNotify::kId, 0, uint32_t(10500));
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_WORLD_LOGOUT_NOTIFY}));
    EXPECT_EQ(Notices()[0].nFlags, 0u);
    // The server sends milliseconds and the notice gives whole seconds with the remainder dropped:
    // 10500 becomes 10.
    EXPECT_EQ(Notices()[0].Payload().U32(), 10u);
    ClearNotices();
    // The reset runs before the confirm is announced, so a client that reacts to the last notice
    // finds the old world's state already gone.
    Receive(WorldLogoutConfirm::kId, 0, uint32_t(0), uint32_t(0), std::string());
    // The reset of every spec forgets the map instance and ends the flight
    // display (the movement spec).
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_S2C_PLAYER_LOGOUT, INLMSG_INSTANCE_CLIENT_INFO,
                                                     INLMSG_FLYSTATE, INLMSG_WORLD_LOGOUT_CONFIRM}));
}

TEST_F(WorldInfoSpecTest, ServerDisconnectKeepsTheConnection)
{
    OpenGame();
    Receive(WorldDisconnetedMessage::kId, 0, uint32_t(0));
    // The same three reset notices as at logout come first, followed by the disconnect notice. The
    // connection itself stays open and no message goes out.
    EXPECT_EQ(NoticeEvents(),
              (std::vector<uint32_t>{INLMSG_S2C_PLAYER_LOGOUT, INLMSG_INSTANCE_CLIENT_INFO, INLMSG_FLYSTATE,
                                     INLMSG_DISCONNECTED_GAME}));
    EXPECT_EQ(m_pDispatcher->IsGameOpen(), 1);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(WorldInfoSpecTest, NewMapFileCountIsBoundedByTheRequest)
{
    // A count far beyond the ids that follow reads no further than they go.
    EXPECT_EQ(Request(INLMSG_NEW_MAP_FILE, [](IMessageWriter& w) {
                  w.WriteBits(0xFFFFFFFFu, 32);
                  w.WriteBits(5, 32);
              }),
              1);
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_STOP_TIMER4CHECK_MAP}));
    // The count announces over four billion ids but a single one, 5, follows. The loop has to stop
    // at the end of the data; trusting the count would raise this counter.
    EXPECT_EQ(m_Engine.GetReadPastEndCount(), 0u);
}

} // namespace

namespace {

TEST_F(WorldInfoSpecTest, MissingMapsComeFromTheMapTable)
{
    CMapTableFixture maps;
    // The last argument says whether the map's file is present. Of the maps without one, 9 is left
    // out because it has no name and 30 is kept once. The result is in rising order, 7 before 30,
    // although 30 was added first.
    maps.Map(5, "town", true);
    maps.Map(30, "cave", false);
    maps.Map(9, "", false); // no name, no file to look for
    maps.Map(7, "Worlds\\forest", false);
    maps.Map(30, "cave", false); // listed once
    maps.Map(12, "Worlds\\hill", true);
    g_pWorldInfoSpec->BuildMissingMapList();
    EXPECT_EQ(g_pWorldInfoSpec->GetMissingMaps(), (std::vector<uint32_t>{7, 30}));
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_BEGIN_TIMER4CHECK_MAP}));

    // LacksId: the id is not on the list.
    for (uint32_t id : {5u, 9u, 12u})
        EXPECT_TRUE(g_pWorldInfoSpec->LacksId(id)) << id;
    for (uint32_t id : {7u, 30u})
        EXPECT_FALSE(g_pWorldInfoSpec->LacksId(id)) << id;
    // The world points ask the same question of the live spec.
    EXPECT_TRUE(IsNotInWorldList(5));
    EXPECT_FALSE(IsNotInWorldList(30));

    // With every file present the list stays empty and nothing is announced.
    ClearNotices();
    // The second build starts a new list, so 7 and 30 from the first one do not remain.
    CMapTableFixture complete;
    complete.Map(5, "town", true);
    g_pWorldInfoSpec->BuildMissingMapList();
    EXPECT_TRUE(g_pWorldInfoSpec->GetMissingMaps().empty());
    EXPECT_TRUE(Notices().empty());
}

TEST_F(WorldInfoSpecTest, WithoutTheSpecNoIdIsOffTheList)
{
    DestroyDataObjects();
    // With no spec there is no list to ask, and the answer is false, the same as for an id that is
    // on the list.
    EXPECT_FALSE(IsNotInWorldList(5));
    // The data objects are made again so that the fixture ends with them in place, as it began.
    CreateDataObjects();
}

TEST_F(WorldInfoSpecTest, MapChangesShowTheirSystemMessages)
{
    CSystemMessenger::GetInstance();
    OpenGame();
    // Character id and map id are written through their word positions, and the data is then set
    // as the main player's. Map 3001 is what the next message is compared with.
    CHAR_DATA data{};
    data.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nCharId)), 501);
    data.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), 3001);
    g_pServerObjectMgr->SetMainPlayerData(501, data, true);
    // The player's map: no change, the text of 18811.
    Receive(NotifyGotoMap::kId, 0, uint32_t(3001), uint32_t(0));
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_GS2C_BOTTOM_PROMPT}));
    EXPECT_TRUE(TakeSent().empty());
    ClearNotices();
    // Another map: a new world entry, then the text of 18810.
    Receive(NotifyGotoMap::kId, 0, uint32_t(4001), uint32_t(0));
    // A different map sends a world entry request to the server besides raising its notices, and
    // the prompt comes after the map notice.
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_NOTIFY_GOTO_MAP, INLMSG_GS2C_BOTTOM_PROMPT}));
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{WorldEnterMessage::kId}));
    if (g_pServerObjectMgr)
        g_pServerObjectMgr->SetMainPlayerData(0, CHAR_DATA{}, false);
    CSystemMessenger::DeleteInstance();
    for (const std::string& line : m_Engine.GetConsoleLines())
        EXPECT_EQ(line.find("System message"), std::string::npos) << line;
}

TEST_F(WorldInfoSpecTest, DownloadedResourceTextGoesToTheTextOutput)
{
    EXPECT_EQ(Request(INLMSG_REZ_DOWNLOADED,
                      [](IMessageWriter& w) {
                          w.WriteBits(5, 32);
                          w.WriteString("maps\\town.rez");
                      }),
              1);
    // The word written ahead of the path is 5, and the text that comes out is five characters long
    // once the escaped backslash is counted as one. The file name does not reach the output.
    EXPECT_EQ(m_Engine.GetOutputTexts(), (std::vector<std::string>{"maps\\"}));
}

TEST_F(WorldInfoSpecTest, LogoutNeedsTheObjectManager)
{
    OpenGame();
    delete m_pObjectMgr;
    // The pointer is cleared together with the object, so the fixture is not left holding a
    // dangling one.
    m_pObjectMgr = nullptr;
    // The connection is open, so the 0 and the empty sent list come from the missing object
    // manager and not from a failed send.
    EXPECT_EQ(Request(INLMSG_WORLD_REQUEST_LOGOUT), 0);
    EXPECT_TRUE(TakeSent().empty());
}

} // namespace
