// Cross-map routes over the transport table.
#include <gtest/gtest.h>

#include <cstring>

#include "RouteFinder.h"
#include "ShellTestSupport.h"

namespace shelltest {
namespace {

class RouteTemplates : public CFakeDataTemplate {
public:
    std::vector<TransportTemplate> m_Rows;
    std::map<uint32_t, KeyWord> m_KeyWords;
    const RecordList<TransportTemplate>& GetTransportTemplateList() const override
    {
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

private:
    mutable RecordList<TransportTemplate> m_List;
};

struct Link {
    uint32_t from, to, weight;
};

class RouteFinderTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        g_pDataTemplate = &m_Routes;
    }
    void TearDown() override
    {
        CRouteFinder::DestroyInstance();
        CMapMgr::GetInstance()->m_pSavedMap = nullptr;
        CMapMgr::GetInstance()->m_AutoPaths.clear();
        ClientTest::TearDown();
    }
    // Map id of index i is 100 + i; the transport point's x is the target
    // index.
    void Build(const std::vector<Link>& links)
    {
        for (const Link& link : links) {
            TransportTemplate row{};
            row.nIndex = link.from;
            row.nMap = 100 + link.from;
            row.fTransportX = float(link.to);
            row.nObjectIndex = link.to;
            row.nWeight = link.weight;
            m_Routes.m_Rows.push_back(row);
        }
        CRouteFinder::DestroyInstance();
    }
    // Index 4 takes part only as a target of no row; a row 4 -> 4 names it.
    RouteTemplates m_Routes;
};

TEST_F(RouteFinderTest, TheRouteFollowsTheCheapestChain)
{
    struct Case {
        const char* name;
        std::vector<Link> links;
        uint32_t from, to;
        std::vector<int32_t> route;
    };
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
    CMapMgr* maps = CMapMgr::GetInstance();
    maps->m_pSavedMap = &current;
    KeyWord npc{};
    npc.nId = 9;
    npc.nCamp1MapID = 103;
    m_Routes.m_KeyWords[9] = npc;

    CRouteFinder* routes = CRouteFinder::GetInstance();
    routes->m_nTrackedKeyWord = 9;
    ASSERT_TRUE(routes->StartRoute(101, 103, LTVector(7.0f, 8.0f, 9.0f)));
    routes->ContinueRoute();
    ASSERT_EQ(maps->m_AutoPaths.size(), 1u);
    EXPECT_EQ(maps->m_AutoPaths[0].nMapId, 103u); // the NPC's map with every hop
    EXPECT_FLOAT_EQ(maps->m_AutoPaths[0].Target.x, 2.0f);
    // Still in map 1: no row leads from it to map 3, nothing happens.
    routes->ContinueRoute();
    EXPECT_EQ(maps->m_AutoPaths.size(), 1u);
    current.nMapId = 102;
    routes->ContinueRoute();
    ASSERT_EQ(maps->m_AutoPaths.size(), 2u);
    EXPECT_FLOAT_EQ(maps->m_AutoPaths[1].Target.x, 3.0f);
    current.nMapId = 103;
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
    m_Objects.m_PlayerData.SetWord(CHAR_DATA::kWordMapId, 20);
    EXPECT_EQ(GetNpcMapForPlayer(npc), 20u);
    m_Objects.m_PlayerData.SetWord(CHAR_DATA::kWordMapId, 40);
    EXPECT_EQ(GetNpcMapForPlayer(npc), 10u);

    npc.fX1 = 10.0f;
    npc.fX3 = 5.0f;
    npc.fY3 = 7.0f;
    for (int i = 0; i < 20; ++i) {
        const LTVector at = GetNpcRandomPosition(npc);
        EXPECT_TRUE((at.x == 10.0f && at.z == 0.0f) || (at.x == 5.0f && at.z == 7.0f));
    }
    EXPECT_FLOAT_EQ(GetNpcRandomPosition(KeyWord{}).x, 0.0f);
}

} // namespace
} // namespace shelltest
