// Cross-map routes over the transport table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "MapCoordinates.h"
#include "MapWindowService.h"
#include "QuestTrackService.h"
#include "QuestWindowService.h"
#include "RouteFinder.h"
#include "ShellTestSupport.h"

namespace shelltest {
namespace {

// The quest log's side of an auto path: the place it heads for.
class CRouteTestQuestLog final : public IQuestWindowService {
public:
    // The tests read back just the keyword id, so no window stands behind this service.
    CHUDWindow* GetQuestLogWindow() override { return nullptr; }
    void SetPathTarget(uint32_t keyWordId) override { m_nPathTarget = keyWordId; }
    uint32_t m_nPathTarget = 0;
};

// The map manager's side: the maps it reports, the moves and marks asked of
// it, in order.
class CRouteTestMaps final : public IMapWindowService {
public:
    // The arguments of one AutoPathTo call. The fields keep the order of the parameters, because
    // AutoPathTo fills them by position in a braced list.
    struct AutoPath {
        int32_t nFirst = 0;
        LTVector Target;
        int32_t nValue = 0;
    };
    const MapData* GetCurrentMap() override { return m_pCurrent; }
    const MapData* GetShownMap() override { return m_pShown; }
    int32_t AutoPathTo(int32_t first, const LTVector& position, int32_t value) override
    {
        m_AutoPaths.push_back({first, position, value});
        return 1;
    }
    void ShowBigMap(int32_t show, const MapData* map) override
    {
        // A call with show 0 leaves m_pShown as it is; tests set it back to null themselves
        // between cases.
        if (show)
            m_pShown = map;
    }
    bool IsBigMapShown() override { return m_pShown != nullptr; }
    void ShowTrackTarget(const LTVector& position, const std::u16string& text) override
    {
        m_Marks.push_back({position, text});
    }
    void SetCurrentMap(const MapData&, uint32_t) override {}
    void UpdateSelf() override {}
    void LeaveWorld() override {}

    const MapData* m_pCurrent = nullptr;
    const MapData* m_pShown = nullptr;
    std::vector<AutoPath> m_AutoPaths;
    std::vector<std::pair<LTVector, std::u16string>> m_Marks;
};

// Serves transport rows, keywords and maps from plain containers that a test fills directly. SetUp
// installs it as the global data template, which is how the code under test reaches the rows.
class RouteTemplates : public CFakeDataTemplate {
public:
    std::vector<TransportTemplate> m_Rows;
    std::map<uint32_t, KeyWord> m_KeyWords;
    const RecordList<TransportTemplate>& GetTransportTemplateList() const override
    {
        // Rebuilt on each call because the list holds pointers into m_Rows, and those go stale
        // when the vector grows or is cleared. The returned reference names the same list every
        // time, so a later call refills what an earlier caller holds.
        m_List.clear();
        for (const TransportTemplate& row : m_Rows)
            m_List.push_back(&row);
        return m_List;
    }
    const KeyWord* GetKeyWord(uint32_t id) const override
    {
        auto it = m_KeyWords.find(id);
        return it == m_KeyWords.end() ? nullptr : &it->second;
    }
    const MapData* GetMapData(uint32_t id) const override
    {
        // The pointer leads into m_Maps itself, so it lasts only until that vector grows.
        // TrackingAFunctionNpc compares it with the address of the last element.
        for (const MapData& map : m_Maps)
            if (map.nMapId == id)
                return &map;
        return nullptr;
    }

private:
    // Mutable because the const getter refills it.
    mutable RecordList<TransportTemplate> m_List;
};

// One transport row in short form, with indices instead of map ids: {1, 2, 5} leads from map 101
// to index 2 at a cost of 5.
struct Link {
    uint32_t from, to, weight;
};

// The quest tracker's side of the shell service: the last path it was told.
class CRouteTestTracker final : public IQuestTrackService {
public:
    void SetLastPathKeyWord(uint32_t keyWordId) override { m_nTrackedNpc = keyWordId; }
    uint32_t m_nTrackedNpc = 0;
};

class RouteFinderTest : public ClientTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first, so the route rows are the last thing assigned to the global
        // template.
        ClientTest::SetUp();
        g_pDataTemplate = &m_Routes;
        SetMapWindowService(&m_Maps);
    }
    void TearDown() override
    {
        // The finder and the service pointers outlive a test, while the objects behind them are
        // fixture members or locals of a test body. Clearing them keeps the next test from
        // reaching destroyed objects.
        CRouteFinder::DestroyInstance();
        SetMapWindowService(nullptr);
        SetQuestTrackService(nullptr);
        SetQuestWindowService(nullptr);
        ClientTest::TearDown();
    }
    // Map id of index i is 100 + i; the transport point's x is the target
    // index.
    void Build(const std::vector<Link>& links)
    {
        // Rows are appended, so a test that builds several graphs has to clear m_Rows first.
        for (const Link& link : links) {
            TransportTemplate row{};
            row.nIndex = link.from;
            row.nMap = 100 + link.from;
            // Lets a test tell from an auto path's Target.x which hop was chosen: 2 means the
            // point that leads to index 2.
            row.fTransportX = float(link.to);
            row.nObjectIndex = link.to;
            row.nWeight = link.weight;
            m_Routes.m_Rows.push_back(row);
        }
        // Dropping the instance makes the next GetInstance create a finder after the new rows are
        // in place.
        CRouteFinder::DestroyInstance();
    }
    // Index 4 takes part only as a target of no row; a row 4 -> 4 names it.
    RouteTemplates m_Routes;
    CRouteTestMaps m_Maps;
};

TEST_F(RouteFinderTest, TheRouteFollowsTheCheapestChain)
{
    struct Case {
        const char* name;
        std::vector<Link> links;
        // Indices, turned into map ids by adding 100 when the route is started.
        uint32_t from, to;
        // The hops after the start, destination included. Empty means that StartRoute returns
        // false.
        std::vector<int32_t> route;
    };
    // In the first case 5 + 5 = 10 beats the direct 20; in the second both cost 10 and the direct
    // hop stays. The overwritten weight gives 3 + 5 = 8 against 10, where the earlier 9 would have
    // given 14. With index 12 the detour would cost 1 + 1 = 2 against 50, so {2} shows that those
    // rows were left out.
    const Case cases[] = {
        {"cheaper through 2", {{1, 2, 5}, {2, 3, 5}, {1, 3, 20}, {3, 3, 0}}, 1, 3, {2, 3}},
        {"a tie keeps the direct hop", {{1, 2, 5}, {2, 3, 5}, {1, 3, 10}, {3, 3, 0}}, 1, 3, {3}},
        {"a later row overwrites", {{1, 2, 9}, {1, 2, 3}, {2, 3, 5}, {1, 3, 10}, {3, 3, 0}}, 1, 3, {2, 3}},
        {"same map", {{1, 2, 5}}, 1, 1, {}},
        {"unlinked maps give the one-map route", {{1, 2, 5}, {4, 4, 0}}, 1, 4, {4}},
        {"a map outside the graph", {{1, 2, 5}}, 1, 7, {}},
        {"indices above 11 are skipped", {{1, 12, 1}, {12, 2, 1}, {1, 2, 50}, {2, 2, 0}}, 1, 2, {2}},
        {"a negative cycle stays bounded", {{1, 2, 0xFFFFFFF0u}, {2, 1, 0xFFFFFFF0u}, {2, 3, 1}, {3, 3, 0}}, 1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Routes.m_Rows.clear();
        Build(c.links);
        CRouteFinder* routes = CRouteFinder::GetInstance();
        const bool found = routes->StartRoute(100 + c.from, 100 + c.to, LTVector());
        // 0xFFFFFFF0 is -16 as a signed number, so each turn around 1 and 2 lowers the cost by 32
        // and no cheapest route exists. The check is therefore on the length alone, at most 11 *
        // 11 + 1 = 122 hops.
        if (std::string(c.name) == "a negative cycle stays bounded") {
            EXPECT_LE(routes->GetRoute().size(), size_t(11 * 11 + 1));
            continue;
        }
        EXPECT_EQ(routes->GetRoute(), c.route);
        EXPECT_EQ(found, !c.route.empty());
    }
}

TEST_F(RouteFinderTest, EachArrivalWalksToTheNextTransportPoint)
{
    Build({{1, 2, 5}, {2, 3, 5}, {3, 3, 0}});
    MapData current{};
    current.nMapId = 101;
    CRouteTestMaps* maps = &m_Maps;
    // The service keeps a pointer to the local record, so changing current.nMapId below moves the
    // player to another map without a further call.
    maps->m_pCurrent = &current;
    KeyWord npc{};
    npc.nId = 9;
    npc.nCamp1MapID = 103;
    m_Routes.m_KeyWords[9] = npc;

    CRouteFinder* routes = CRouteFinder::GetInstance();
    routes->m_nTrackedKeyWord = 9;
    // The position belongs to the destination map and is used once the player stands there; until
    // then the walks go to transport points.
    ASSERT_TRUE(routes->StartRoute(101, 103, LTVector(7.0f, 8.0f, 9.0f)));
    routes->ContinueRoute();
    ASSERT_EQ(maps->m_AutoPaths.size(), 1u);
    EXPECT_EQ(maps->m_AutoPaths[0].nFirst, 103); // the NPC's map with every hop
    EXPECT_FLOAT_EQ(maps->m_AutoPaths[0].Target.x, 2.0f);
    // Still in map 1: no row leads from it to map 3, nothing happens.
    routes->ContinueRoute();
    EXPECT_EQ(maps->m_AutoPaths.size(), 1u);
    current.nMapId = 102;
    // On map 102 the row from 2 to 3 applies, and its point has x = 3.
    routes->ContinueRoute();
    ASSERT_EQ(maps->m_AutoPaths.size(), 2u);
    EXPECT_FLOAT_EQ(maps->m_AutoPaths[1].Target.x, 3.0f);
    current.nMapId = 103;
    // On the last map the walk goes to the position given to StartRoute, hence z = 9. That ends
    // the route, so the call after it adds no path.
    routes->ContinueRoute();
    ASSERT_EQ(maps->m_AutoPaths.size(), 3u);
    EXPECT_FLOAT_EQ(maps->m_AutoPaths[2].Target.z, 9.0f);
    EXPECT_FALSE(routes->IsPending());
    routes->ContinueRoute();
    EXPECT_EQ(maps->m_AutoPaths.size(), 3u);
}

TEST_F(RouteFinderTest, TheNpcIsSoughtOnTheCampMapOfThePlayer)
{
    KeyWord npc{};
    npc.nCamp1MapID = 10;
    npc.nCamp2MapID = 20;
    npc.nCamp3MapID = 30;
    EXPECT_EQ(GetNpcMapForPlayer(npc), 10u); // no player data
    m_Objects.m_bHasPlayer = true;
    // Map 20 is the second camp's map and is chosen for that reason. Map 40 below belongs to none
    // of the three camps, so the answer falls back to the first camp's map.
    m_Objects.m_PlayerData.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), 20);
    EXPECT_EQ(GetNpcMapForPlayer(npc), 20u);
    m_Objects.m_PlayerData.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), 40);
    EXPECT_EQ(GetNpcMapForPlayer(npc), 10u);

    // Spot 1 is (10, 0) and spot 3 is (5, 7); the other pairs stay zero and must not be picked.
    // One nonzero coordinate is enough to make a spot usable.
    npc.fX1 = 10.0f;
    npc.fX3 = 5.0f;
    npc.fY3 = 7.0f;
    // The pick is random, so either spot is accepted on each draw; repeated draws give an empty
    // pair more chances to show up.
    for (int i = 0; i < 20; ++i) {
        const LTVector at = GetNpcRandomPosition(npc);
        EXPECT_TRUE((at.x == 10.0f && at.z == 0.0f) || (at.x == 5.0f && at.z == 7.0f));
    }
    // A keyword without a spot yields the origin.
    EXPECT_FLOAT_EQ(GetNpcRandomPosition(KeyWord{}).x, 0.0f);
}

TEST_F(RouteFinderTest, TrackingAFunctionNpc)
{
    Build({{1, 2, 5}, {2, 3, 5}, {3, 3, 0}});
    MapData current{};
    current.nMapId = 101;
    MapData far{};
    far.nMapId = 200;
    // Map 200 appears in no transport row, which leaves the NPC on it without a route.
    far.fRealAxisX = 2000.0f;
    far.fRealAxisY = 4000.0f;
    m_Routes.m_Maps.push_back(far);
    CRouteTestMaps* maps = &m_Maps;
    maps->m_pCurrent = &current;
    auto npc = [](uint32_t id, uint32_t map, float x, float y) {
        KeyWord record{};
        record.nId = id;
        std::strcpy(record.szName, "Smith");
        record.nCamp1MapID = map;
        // Filling a single pair leaves one candidate, so the random pick is predictable and the
        // target can be compared exactly.
        record.fX4 = x;
        record.fY4 = y;
        return record;
    };
    m_Routes.m_KeyWords[1] = npc(1, 101, 30.0f, 40.0f); // on the player's map
    m_Routes.m_KeyWords[2] = npc(2, 103, 50.0f, 60.0f); // two hops away
    m_Routes.m_KeyWords[3] = npc(3, 200, 1000.0f, 2000.0f); // no route to its map
    m_Routes.m_KeyWords[4] = npc(4, 101, 0.0f, 0.0f); // no spot

    struct Case {
        const char* name;
        uint32_t id;
        // Decides whether the quest log receives the id. The tracker is told the id even when no
        // keyword record exists.
        bool recordFound;
        size_t autoPaths;
        float targetX; // of the auto-path
        bool marked;
    };
    const Case cases[] = {
        {"same map", 1, true, 1, 30.0f, false},
        {"route", 2, true, 1, 2.0f, false}, // the transport point towards index 2
        {"no route", 3, true, 0, 0.0f, true},
        {"no spot", 4, true, 0, 0.0f, false},
        {"unknown", 5, false, 0, 0.0f, false},
    };
    // The windows outlive the cases: the route test after them still uses them.
    CRouteTestTracker tracker;
    CRouteTestQuestLog questLog;
    SetQuestTrackService(&tracker);
    SetQuestWindowService(&questLog);
    shelltest::CRecordingGuideManage guide;
    // The global points at a local object, so it is set back to null before the test body ends.
    g_pGuideManage = &guide;
    shelltest::CRecordingGuideService guides;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tracker.m_nTrackedNpc = 0;
        questLog.m_nPathTarget = 0;
        // Drops the route left by the previous case, and the recorders around it are emptied too,
        // so the counts below belong to one call of TrackFunctionNpc.
        CRouteFinder::GetInstance()->Reset();
        maps->m_AutoPaths.clear();
        maps->m_Marks.clear();
        maps->m_pShown = nullptr;
        guides.m_Events.clear();
        guide.m_Events.clear();

        TrackFunctionNpc(c.id);
        EXPECT_EQ(tracker.m_nTrackedNpc, c.id);
        EXPECT_EQ(questLog.m_nPathTarget, c.recordFound ? c.id : 0u);
        // The same guide event is expected once in every case, whether or not the NPC can be
        // reached.
        EXPECT_EQ(guides.m_Events,
                  (std::vector<std::pair<uint32_t, uint32_t>>{{23u, 0u}}));
        EXPECT_EQ(guide.m_Events, (std::vector<shelltest::CRecordingGuideManage::Event>{{23, 0, 0}}));
        ASSERT_EQ(maps->m_AutoPaths.size(), c.autoPaths);
        if (c.autoPaths) {
            // On the player's own map the target is the NPC's spot, x = 30; on a route it is the
            // first transport point, x = 2.
            EXPECT_EQ(maps->m_AutoPaths[0].Target.x, c.targetX);
            EXPECT_EQ(maps->m_AutoPaths[0].nValue, 1);
        }
        ASSERT_EQ(maps->m_Marks.size(), c.marked ? 1u : 0u);
        if (c.marked) {
            // With no route, the NPC's map is opened and its spot marked there instead of a walk
            // being started. The spot's second coordinate becomes the world z.
            EXPECT_EQ(maps->m_pShown, &m_Routes.m_Maps.back());
            EXPECT_EQ(maps->m_Marks[0].first.x, 1000.0f);
            EXPECT_EQ(maps->m_Marks[0].first.z, 2000.0f);
        }
    }
    // The route was started for the tracked NPC.
    TrackFunctionNpc(2);
    EXPECT_EQ(CRouteFinder::GetInstance()->m_nTrackedKeyWord, 2u);
    // The full route from 101 to 103 is {2, 3}. Tracking has already begun the walk towards index
    // 2, which leaves {3}.
    EXPECT_EQ(CRouteFinder::GetInstance()->GetRoute(), (std::vector<int32_t>{3}));

    // Without the windows the tracking goes on.
    SetQuestTrackService(nullptr);
    SetQuestWindowService(nullptr);
    maps->m_AutoPaths.clear();
    TrackFunctionNpc(1);
    EXPECT_EQ(maps->m_AutoPaths.size(), 1u);
    // Without the map manager nothing moves and nothing fails.
    SetMapWindowService(nullptr);
    // The fixture's object still exists but is no longer registered, so its count must stay at the
    // 1 from the call before.
    TrackFunctionNpc(1);
    TrackFunctionNpc(3);
    EXPECT_EQ(maps->m_AutoPaths.size(), 1u);
    g_pGuideManage = nullptr;
}

TEST(MapCoordinatesTest, DisplayCoordinatesAreThousandthsOfTheLongerSide)
{
    MapData map{};
    map.fRealAxisX = 2000.0f;
    map.fRealAxisY = 4000.0f;
    struct Case {
        LTVector position;
        int32_t x, y;
    };
    // Both axes are divided by the longer side, 4000, so x = 1000 gives 1000 / 4000 * 1000 = 250
    // although the map is 2000 wide. The world z supplies the displayed y. Half is added before
    // truncation: z = 3 gives 0.75 + 0.5 = 1.25, shown as 1.
    const Case cases[] = {
        {LTVector(1000.0f, 0.0f, 2000.0f), 250, 500},
        {LTVector(1.0f, 0.0f, 3.0f), 0, 1}, // 0.75 and 1.25 truncate
        {LTVector(2.0f, 0.0f, 2.0f), 1, 1}, // 0.5 rounds up
        {LTVector(4000.0f, 0.0f, 4000.0f), 1000, 1000},
    };
    for (const Case& c : cases) {
        const HUD_POSITION shown = MapPosToDisplay(c.position, map);
        EXPECT_EQ(shown.x, c.x);
        EXPECT_EQ(shown.y, c.y);
    }
    // A map without extent shows (0, 0) instead of dividing.
    const HUD_POSITION none = MapPosToDisplay(LTVector(1.0f, 0.0f, 1.0f), MapData{});
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);
}

TEST(MapCoordinatesTest, WorldPositionsAndMapPointsMeetAtThePictureCorners)
{
    MapData map{};
    map.fRealAxisX = 1000.0f;
    map.fRealAxisY = 500.0f;
    const HUD_SIZE picture(200, 100);
    struct Case {
        LTVector position;
        int32_t x, y;
    };
    // The vertical axis is turned over: z = 0 lies at the bottom of the picture and z = 500 at the
    // top. The height above ground, 77 or -5 here, has no effect.
    const Case cases[] = {
        {LTVector(1000.0f, 77.0f, 0.0f), 200, 100}, // (fRealAxisX, y, 0): the bottom-right corner
        {LTVector(0.0f, -5.0f, 500.0f), 0, 0},      // (0, y, fRealAxisY): the top-left corner
        {LTVector(500.0f, 0.0f, 250.0f), 100, 50},
        {LTVector(2.4f, 0.0f, 0.0f), 0, 100},  // 0.48 + 0.5 truncates to 0
        {LTVector(2.5f, 0.0f, 0.0f), 1, 100},  // 0.5 + 0.5 gives 1
    };
    for (const Case& c : cases) {
        const HUD_POSITION point = WorldToMapPoint(c.position, picture, map);
        EXPECT_EQ(point.x, c.x);
        EXPECT_EQ(point.y, c.y);
    }
    // A map without extent gives the corner (0, 0), as there is nothing to divide by.
    const HUD_POSITION none = WorldToMapPoint(LTVector(5.0f, 0.0f, 5.0f), picture, MapData{});
    EXPECT_EQ(none.x, 0);
    EXPECT_EQ(none.y, 0);

    // The way back turns the axis over again: x is 100 / 200 * 1000 = 500 and z is (100 - 25) /
    // 100 * 500 = 375.
    const LTVector back = MapPointToWorld(HUD_POSITION(100, 25), picture, map);
    EXPECT_FLOAT_EQ(back.x, 500.0f);
    EXPECT_FLOAT_EQ(back.z, 375.0f);
    // An empty picture yields the origin instead of a division by zero.
    const LTVector flat = MapPointToWorld(HUD_POSITION(100, 25), HUD_SIZE(0, 0), map);
    EXPECT_FLOAT_EQ(flat.x, 0.0f);
    EXPECT_FLOAT_EQ(flat.z, 0.0f);
}

TEST(MapCoordinatesTest, HeadingOfTheForwardDirectionOnTheGround)
{
    // A turn of a degrees about the up axis takes forward (0, 0, 1) to
    // (sin a, 0, cos a) and right (1, 0, 0) to (cos a, 0, -sin a).
    auto yaw = [](float degrees) {
        // A quaternion holds half the turn, so degrees become radians with pi / 360 rather than pi
        // / 180.
        const float half = degrees * 3.14159265f / 360.0f;
        return LTRotation(0.0f, std::sin(half), 0.0f, std::cos(half));
    };
    struct Case {
        float yawDegrees;
        int32_t heading;
    };
    // The arc cosine of forward.x covers just 0 to 180 degrees, so the sign of right.x tells the
    // two halves of the circle apart. Yaw 0 and yaw 180 both have forward.x = 0 and an arc cosine
    // of 90; the negative right.x turns the second into 270.
    const Case cases[] = {
        {90.0f, 0},    // forward along +x; right.x is 0, the arc cosine stays
        {-90.0f, 180}, // forward along -x
        {0.0f, 90},    // forward along +z, right along +x
        {180.0f, 270}, // forward along -z, right along -x: 360 - 90
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.yawDegrees);
        EXPECT_EQ(GetHeadingDegrees(yaw(c.yawDegrees)), c.heading);
    }
    // Forward straight up: no direction on the ground.
    const float half = -90.0f * 3.14159265f / 360.0f;
    // Turning -90 degrees about the x axis takes (0, 0, 1) to (0, 1, 0), which leaves no ground
    // part to measure, and the heading is 0.
    EXPECT_EQ(GetHeadingDegrees(LTRotation(std::sin(half), 0.0f, 0.0f, std::cos(half))), 0);
}

TEST(MapCoordinatesTest, MapKeysNameLinesAndInstances)
{
    EXPECT_FALSE(IsInstanceMapKey(2000123));
    EXPECT_EQ(MapIdOfKey(2000123), 123u);
    EXPECT_EQ(LineOfKey(2000123), 2u);
    // The boundary of the instance test: a remainder of 1000 is still an ordinary key, 1001 is an
    // instance.
    EXPECT_FALSE(IsInstanceMapKey(1001000));
    EXPECT_TRUE(IsInstanceMapKey(1001001));
    // For an instance the map id is in the thousands of the remainder: 123456 / 1000 = 123.
    EXPECT_EQ(MapIdOfKey(1123456), 123u);
}

} // namespace
} // namespace shelltest
