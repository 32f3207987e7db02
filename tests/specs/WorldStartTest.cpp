// Starting the world of a map: the map record, the guide labels, the world
// name to the client, the engine's world start, and the map's path data.
#include "LoginRoadTestSupport.h"

#include <cstring>
#include <filesystem>

#include "../attrib/AttribTestFiles.h"
#include "AStarTools.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "ServerObjectMgr.h"
#include "MapFileWriter.h"
#include "NavMeshPathFinder.h"
#include "ServerObjectMgr.h"
#include "SpecClasses.h"
#include "SpecPointers.h"
#include "WorldInfoSpec.h"
#include "kyvwin.h"

namespace {

// The map table: template 12, "worlds\town", of the given type.
class MapTables : public CDataTemplate {
public:
    // The record is zeroed first, so a field that is not set here reads as zero rather than as
    // leftover memory.
    MapTables()
    {
        std::memset(&m_Map, 0, sizeof(m_Map));
        m_Map.nMapId = 12;
        std::strcpy(m_Map.szPath, "worlds\\town");
        m_Map.map_type = 100;
    }
    // Knows one id: 12 gives the record, another id gives null, which is how a map of template 5
    // comes to have no record. The pointer leads into this object, so a test that changes m_Map
    // changes what the next lookup reads.
    const MapData* GetMapData(uint32_t id) const override { return id == 12 ? &m_Map : nullptr; }
    MapData m_Map;
};

// Counts the calls in place of the base's own work, which the override does not call.
struct CountingObjects : CServerObjectMgr {
    void ClearDelayedRemovals() override { ++m_nCleared; }
    int m_nCleared = 0;
};

class WorldStartTest : public LoginRoadTest {
protected:
    // The game folder exists and is named before the base set-up runs, and the tables go in after
    // it, so that they are what the test finds. Notices and console lines are cleared last: a test
    // then sees only what it causes itself.
    void SetUp() override
    {
        std::filesystem::create_directories(m_Folder.Path("game"));
        KyvSetGameFolder(m_Folder.Path("game").c_str());
        LoginRoadTest::SetUp();
        g_pDataTemplate = &m_Tables;
        m_pObjects = std::make_unique<CountingObjects>();
        ClearNotices();
        m_Engine.ClearConsoleLines();
    }
    // g_pDataTemplate must not outlive the fixture, because m_Tables is a member of it. The main
    // player's data is emptied so that a value set by one test cannot meet the conditions of the
    // next.
    void TearDown() override
    {
        m_pObjects.reset();
        g_pDataTemplate = nullptr;
        if (g_pServerObjectMgr)
            g_pServerObjectMgr->SetMainPlayerData(0, CHAR_DATA{}, false);
        LoginRoadTest::TearDown();
        KyvSetGameFolder("");
    }

    // The three files of the map's path data: an open 8 by 8 picture, one adjustment, and a mesh
    // of two cells in a row. The picture goes below "game", the other two directly below the
    // temporary folder.
    void WriteTownFiles()
    {
        const std::vector<std::string> open(8, std::string(8, '.'));
        m_Folder.Write("game/Maps/town_mono.bmp", EncodeBmp(WalkPicture(open)));
        m_Folder.Write("Maps/town_mono.adj", EncodeAdjustFile({{3, 1.0f, 2.0f}}));
        m_Folder.Write("worlds/town.nav", EncodeNavMesh(SquareMesh({".."}, 100.0f)));
    }
    // Every other value of the player's data is zero. The manager pointer is used without a test,
    // so one has to be in place.
    void SetPlayerWord160(uint32_t value)
    {
        CHAR_DATA data{};
        data.SetWordAt(160, value);
        g_pServerObjectMgr->SetMainPlayerData(1, data, true);
    }
    // The groups of every message to the client, in order, notices as
    // {7, event, first value}.
    std::vector<std::vector<uint32_t>> ToClient() const
    {
        std::vector<std::vector<uint32_t>> out;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            if (message.m_Route != EMessageRoute::ToClient)
                continue;
            // A notice is told from another by its event and first value, so both are kept:
            // removing label 228 gives {7, INLMSG_REMOVE_GUIDE_LABEL, 228}. Other messages give
            // their group alone, such as {17} for the world name.
            if (message.GetGroup() == 7)
                out.push_back({7, message.GetEventId(), Notice{0, 0, message}.Payload().U32()});
            else
                out.push_back({message.GetGroup()});
        }
        return out;
    }
    // Takes the first message of group 17 and leaves later ones unread. An empty answer means that
    // no such message was sent, or that its name was empty.
    std::string WorldNameSent() const
    {
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            if (message.m_Route != EMessageRoute::ToClient || message.GetGroup() != 17)
                continue;
            std::string name;
            // The name starts after four bytes and ends at a zero byte or at the end of the data,
            // so a name without a terminator is not read past its end.
            for (size_t at = 4; at < message.m_Data.size() && message.m_Data[at]; ++at)
                name.push_back(char(message.m_Data[at]));
            return name;
        }
        return {};
    }
    bool EngineRan(const std::string& world) const
    {
        // The whole line has to match: a start with a number other than 7, or of a world whose
        // name only begins the same way, does not count.
        for (const std::string& line : m_Engine.GetCachedFiles())
            if (line == "RunWorld 7 " + world)
                return true;
        return false;
    }

    AttribTempFolder m_Folder;
    MapTables m_Tables;
    std::unique_ptr<CountingObjects> m_pObjects;
};

TEST_F(WorldStartTest, AMapWithoutARecordStartsNothing)
{
    // The path files are there on purpose: if no path data is loaded, the missing record is the
    // reason and not a missing file.
    WriteTownFiles();
    // Instance 5 of template 5: no record.
    EXPECT_EQ(g_pWorldInfoSpec->RunWorld(5005), 0);
    EXPECT_EQ(m_Engine.GetConsoleLines(), std::vector<std::string>{"Run 5 World Failed MapInst 5005"});
    EXPECT_TRUE(ToClient().empty());
    EXPECT_TRUE(m_Engine.GetCachedFiles().empty());
    EXPECT_FALSE(CAStarTools::GetInstance().IsLoaded());
    EXPECT_EQ(m_pObjects->m_nCleared, 0);
}

TEST_F(WorldStartTest, AMapWithARecordStartsItsWorldAndLoadsItsPathData)
{
    WriteTownFiles();
    SetPlayerWord160(3);
    // Instance 345 of template 12.
    EXPECT_EQ(g_pWorldInfoSpec->RunWorld(12345), 1);
    // The order counts too: both labels are removed before 227 is added, and the world name
    // follows the labels.
    EXPECT_EQ(ToClient(), (std::vector<std::vector<uint32_t>>{{7, INLMSG_REMOVE_GUIDE_LABEL, 228},
                                                              {7, INLMSG_REMOVE_GUIDE_LABEL, 227},
                                                              {7, INLMSG_ADD_GUIDE_LABEL, 227},
                                                              {17}}));
    EXPECT_EQ(WorldNameSent(), "worlds\\town");
    EXPECT_TRUE(EngineRan("worlds\\town"));
    EXPECT_TRUE(CAStarTools::GetInstance().IsLoaded());
    EXPECT_EQ(CAStarTools::GetInstance().GetMapName(), "town");
    ASSERT_NE(NavMeshPathFinder::GetInstance().GetMesh(), nullptr);
    // One polygon for each of the two cells that WriteTownFiles puts in the mesh.
    EXPECT_EQ(NavMeshPathFinder::GetInstance().GetMesh()->GetPolygonCount(), 2u);
    EXPECT_EQ(m_pObjects->m_nCleared, 1);
    EXPECT_TRUE(m_Engine.GetConsoleLines().empty());
}

TEST_F(WorldStartTest, TheDoubleExperienceLabelNeedsEveryCondition)
{
    WriteTownFiles();
    // Each row breaks one condition and keeps the others: map type 100, player data present, a
    // value other than 0 at 160, and a running flag of 0. The last row sets the flag to 1, and
    // that alone keeps the label away.
    const struct {
        const char* missing;
        uint32_t mapType;
        bool playerData;
        uint32_t word160;
        uint8_t running;
    } cases[] = {
        {"an ordinary map", 7, true, 3, 0},
        {"the player's data", 100, false, 3, 0},
        {"the player's value", 100, true, 0, 0},
        {"a clear running flag", 100, true, 3, 1},
    };
    for (const auto& c : cases) {
        m_Tables.m_Map.map_type = c.mapType;
        // Takes away the data of the row before. Without this the second row would still find the
        // 3 that the first one set, and its data would not be missing.
        if (g_pServerObjectMgr)
            g_pServerObjectMgr->SetMainPlayerData(0, CHAR_DATA{}, false);
        if (c.playerData)
            SetPlayerWord160(c.word160);
        g_pDaoDoubleExpTime->m_bRunning = c.running;
        ClearNotices();
        EXPECT_EQ(g_pWorldInfoSpec->RunWorld(12), 1) << c.missing;
        // Two removals and nothing after them: the world starts in each case, but the label is not
        // added.
        EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_REMOVE_GUIDE_LABEL, INLMSG_REMOVE_GUIDE_LABEL}))
            << c.missing;
    }
}

TEST_F(WorldStartTest, WorldLoadingStartsTheCurrentMapsWorldEvenWithoutPathFiles)
{
    g_pWorldInfoSpec->SetMapId(12);
    ClearNotices();
    // The path files are missing: the world starts all the same.
    EXPECT_EQ(Request(INLMSG_WORLD_LOADING), 1);
    EXPECT_EQ(WorldNameSent(), "worlds\\town");
    EXPECT_TRUE(EngineRan("worlds\\town"));
    // The list is compared whole, so the missing picture is the only thing reported; the absent
    // adjustment and mesh files add no line of their own.
    EXPECT_EQ(m_Engine.GetConsoleLines(),
              std::vector<std::string>{"Error CAStarTools, Load Mono Bitmap Failed Maps\\town_mono.bmp"});
    EXPECT_FALSE(CAStarTools::GetInstance().IsLoaded());
    EXPECT_EQ(NavMeshPathFinder::GetInstance().GetMesh(), nullptr);
    EXPECT_EQ(m_pObjects->m_nCleared, 1);
}

} // namespace
