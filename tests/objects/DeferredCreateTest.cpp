// Deferred creation: the tree over the ground plane, what the view box and
// the camera let in, the budgets, cull distances and resets.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "WorldTestSupport.h"
#include "DeferredCreateMgr.h"
#include "GameObjectBase.h"
#include "ServerObjectMgr.h"

namespace {

struct Player : CGameObjectBase {
    HOBJECT GetHandle() override { return m_hObject; }
    HOBJECT m_hObject = nullptr;
};

struct PlayerObjects : CServerObjectMgr {
    explicit PlayerObjects(Player* player) : m_pPlayer(player) {}
    CGameObjectBase* GetPlayer() override { return m_pPlayer; }
    Player* m_pPlayer;
};

class DeferredCreateTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        m_pManager = CDeferredCreateMgr::GetInstance();
        m_Player.m_hObject = m_Engine.CreateTestObject("player");
        new PlayerObjects(&m_Player); // sets g_pServerObjectMgr
    }
    void TearDown() override
    {
        delete g_pServerObjectMgr;
        WorldTest::TearDown();
    }

    DeferredCreateEntry* Add(LTVector position, uint32_t kind = kDeferredProp, int32_t cull = 8000)
    {
        ObjectCreateStruct record{};
        record.m_Scale = LTVector(1, 1, 1);
        DeferredCreateEntry* entry = m_pManager->AddEntry(record, kind);
        entry->m_Pos = position;
        entry->m_CullDistance = cull;
        return entry;
    }
    void SeeAll() { m_Engine.SetViewBox(LTVector(-100000, 0, -100000), LTVector(100000, 0, 100000)); }
    void PlacePlayer(LTVector position) { Server()->SetObjectPos(m_Player.m_hObject, &position); }

    CDeferredCreateMgr* m_pManager = nullptr;
    Player m_Player;
};

} // namespace

TEST_F(DeferredCreateTest, TenEntriesStayALeafElevenSplit)
{
    EXPECT_TRUE(m_pManager->IsCollecting());
    for (int i = 0; i < 10; ++i)
        Add(LTVector(float(i), 0, float(i * 2)));
    m_pManager->Build();
    const CDeferredCreateMgr::Node& leaf = m_pManager->GetRoot();
    EXPECT_EQ(leaf.m_bHasChildren, 0);
    EXPECT_EQ(leaf.m_MaxX, 9.0f);
    EXPECT_EQ(leaf.m_MaxZ, 18.0f);

    m_pManager->Clear();
    // Corners (0, 0) and (10, 10): the centre lines are x = 5 and z = 5.
    const LTVector spots[] = {{0, 0, 0}, {10, 0, 10}, {1, 0, 9}, {9, 0, 1}, {2, 0, 2}, {8, 0, 8},
                              {3, 0, 6}, {7, 0, 4}, {5, 0, 7}, {2, 0, 5}, {5, 0, 5}};
    std::vector<DeferredCreateEntry*> entries;
    for (const LTVector& spot : spots)
        entries.push_back(Add(spot));
    m_pManager->Build();
    const CDeferredCreateMgr::Node& root = m_pManager->GetRoot();
    ASSERT_EQ(root.m_bHasChildren, 1);
    auto holds = [&](int child, const DeferredCreateEntry* entry) {
        const auto& list = root.m_pChildren[child]->m_Entries;
        return std::find(list.begin(), list.end(), entry) != list.end();
    };
    EXPECT_TRUE(holds(1, entries[8])) << "on x = cx: right";
    EXPECT_TRUE(holds(2, entries[9])) << "on z = cz: lower";
    EXPECT_TRUE(holds(3, entries[10])) << "on both centre lines: right and lower";
    EXPECT_TRUE(holds(0, entries[2]));
    EXPECT_EQ(root.m_pChildren[0]->m_Entries.size() + root.m_pChildren[1]->m_Entries.size() +
                  root.m_pChildren[2]->m_Entries.size() + root.m_pChildren[3]->m_Entries.size(),
              11u);
    EXPECT_EQ(root.m_Entries.size(), 11u) << "a split node keeps its entries";
}

TEST_F(DeferredCreateTest, EntriesThatCannotBePartedStayALeaf)
{
    for (int i = 0; i < 40; ++i)
        Add(LTVector(3, float(i), 3)); // one vertical line
    m_pManager->Build();
    EXPECT_EQ(m_pManager->GetRoot().m_bHasChildren, 0);
    EXPECT_EQ(m_pManager->GetRoot().m_Entries.size(), 40u);

    m_pManager->Clear();
    for (int i = 0; i < 40; ++i)
        Add(LTVector(3, 0, float(i))); // a line across the ground still parts
    m_pManager->Build();
    EXPECT_EQ(m_pManager->GetRoot().m_bHasChildren, 1);
}

// Objects placed so that every split parts only the outermost from the rest
// (each twice as near the corner as the one before) would make the tree as
// deep as there are objects; it stops at 48 levels, and a frame walks it.
TEST_F(DeferredCreateTest, AnArrangementThatSplitsOnAndOnStopsAtItsDepth)
{
    for (int i = 0; i < 1000; ++i) {
        const float at = std::ldexp(1.0f, -(i % 140));
        Add(LTVector(at, 0, at));
    }
    m_pManager->Build();
    int deepest = 0;
    std::vector<std::pair<const CDeferredCreateMgr::Node*, int>> pending{{&m_pManager->GetRoot(), 1}};
    while (!pending.empty()) {
        auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        if (node->m_bHasChildren)
            for (const auto& child : node->m_pChildren)
                if (child)
                    pending.emplace_back(child.get(), depth + 1);
    }
    EXPECT_EQ(deepest, 49);
    SeeAll();
    PlacePlayer(LTVector(0, 0, 0));
    m_pManager->Update();
}

// Props crowded ever closer towards one spot part at every level, a few at
// a time: a small crowd ends in a leaf of at most ten, a large one stops
// splitting at depth 48 with more than ten left in the leaf.
TEST_F(DeferredCreateTest, CrowdedPropsStopSplittingAtDepth48)
{
    const struct {
        int props;
        bool capped;
    } cases[] = {{40, false}, {100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.props);
        m_pManager->Clear();
        float at = 1.0f;
        for (int i = 0; i < c.props; ++i, at /= 2.0f)
            Add(LTVector(at, 0, at));
        m_pManager->Build();
        // Down the crowded side: the child that holds the most.
        const CDeferredCreateMgr::Node* node = &m_pManager->GetRoot();
        int depth = 0;
        while (node->m_bHasChildren) {
            const CDeferredCreateMgr::Node* fullest = node->m_pChildren[0].get();
            for (const auto& child : node->m_pChildren)
                if (child->m_Entries.size() > fullest->m_Entries.size())
                    fullest = child.get();
            node = fullest;
            ++depth;
        }
        if (c.capped) {
            EXPECT_EQ(depth, 48);
            EXPECT_GT(node->m_Entries.size(), 10u);
        } else {
            EXPECT_LT(depth, 48);
            EXPECT_LE(node->m_Entries.size(), 10u);
        }
    }
}

TEST_F(DeferredCreateTest, TheBudgetTakesTheNearestAndCountsThoseThatExist)
{
    SeeAll();
    PlacePlayer(LTVector(0, 0, 0));
    std::vector<DeferredCreateEntry*> props;
    for (int i = 0; i < 60; ++i) {
        props.push_back(Add(LTVector(100.0f * float(60 - i), 0, 0))); // the nearest last
        props.back()->m_bInRange = i < 10 ? 1 : 0; // the farthest as a former update left them
    }
    // Sounds: 20 in range under a budget of 15.
    std::vector<DeferredCreateEntry*> sounds;
    for (int i = 0; i < 20; ++i)
        sounds.push_back(Add(LTVector(0, 0, 50.0f * float(i + 1)), kDeferredSound));
    m_pManager->Build();
    m_pManager->Update();
    EXPECT_FALSE(m_pManager->IsCollecting());
    EXPECT_EQ(m_pManager->GetInRange(0).size(), 60u);
    for (int i = 0; i < 60; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(props[size_t(i)]->m_Distance, 100 * (60 - i));
        EXPECT_EQ(props[size_t(i)]->m_bInRange, 1) << "the 50 nearest taken, the 10 farthest left as they were";
    }
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sounds[size_t(i)]->m_bInRange, i < 15 ? 1 : 0);
        EXPECT_EQ(sounds[size_t(i)]->m_bCreated, i < 15 ? 1 : 0);
    }
    // The next update counts the 15 made sounds against the budget again.
    sounds[19]->m_Pos = LTVector(0, 0, 1);
    m_pManager->Update();
    EXPECT_EQ(sounds[19]->m_bCreated, 1);
    EXPECT_EQ(sounds[14]->m_bCreated, 1) << "made objects stay";
}

TEST_F(DeferredCreateTest, WithRoomToSpareEveryEntryIsMadeInTreeOrder)
{
    SeeAll();
    PlacePlayer(LTVector(0, 0, 0));
    std::vector<DeferredCreateEntry*> sounds;
    for (int i = 0; i < 5; ++i)
        sounds.push_back(Add(LTVector(1000.0f - 100.0f * float(i), 0, 0), kDeferredSound));
    m_pManager->Build();
    m_pManager->Update();
    const std::vector<DeferredCreateEntry*>& inRange = m_pManager->GetInRange(2);
    EXPECT_EQ(inRange, sounds) << "no sorting below the budget";
    for (DeferredCreateEntry* sound : sounds) {
        EXPECT_EQ(sound->m_bCreated, 1);
        EXPECT_EQ(sound->m_LastInRangeTime, timeGetTime());
        ASSERT_NE(sound->m_hObject.GetObject(), nullptr);
        EXPECT_EQ(Server()->GetObjectClass(sound->m_hObject.GetObject()), Server()->GetClass("SoundFX"));
    }
    // A made object is not made again.
    m_pManager->Update();
    EXPECT_EQ(Sent(EMessageRoute::ToObject).size(), 0u);
}

TEST_F(DeferredCreateTest, CullDistancesAndTheViewBox)
{
    SeeAll();
    PlacePlayer(LTVector(0, 0, 0));
    DeferredCreateEntry* unlimited = Add(LTVector(20000, 0, 0), kDeferredProp, 0);
    DeferredCreateEntry* culled = Add(LTVector(20000, 0, 100), kDeferredProp, 8000);
    DeferredCreateEntry* edge = Add(LTVector(0, 0, 7999), kDeferredProp, 8000);
    DeferredCreateEntry* atLimit = Add(LTVector(0, 0, -8000), kDeferredProp, 8000);
    m_pManager->Build();
    m_pManager->Update();
    EXPECT_EQ(unlimited->m_bInRange, 1);
    EXPECT_EQ(culled->m_bInRange, 0);
    EXPECT_EQ(edge->m_bInRange, 1);
    EXPECT_EQ(atLimit->m_bInRange, 0) << "at the cull distance the entry is out";

    // The view box moves away: the visible tree goes out of range.
    m_Engine.SetViewBox(LTVector(50000, 0, 50000), LTVector(60000, 0, 60000));
    m_pManager->Update();
    EXPECT_EQ(unlimited->m_bInRange, 0);
    EXPECT_EQ(edge->m_bInRange, 0);
    EXPECT_EQ(m_pManager->GetRoot().m_State, 0);
}

TEST_F(DeferredCreateTest, APartlySeenLeafLetsInWhatLiesInFrontOfTheCamera)
{
    PlacePlayer(LTVector(0, 0, 0));
    m_pManager->SetViewPosition(LTVector(0, 50, 0));
    m_pManager->SetViewRotation(LTRotation()); // looking along +z
    DeferredCreateEntry* ahead = Add(LTVector(10, 0, 100));
    DeferredCreateEntry* aside = Add(LTVector(100, 0, 10));
    DeferredCreateEntry* behind = Add(LTVector(0, 0, -100));
    behind->m_bInRange = 1;
    // The box covers only part of the leaf's corners.
    m_Engine.SetViewBox(LTVector(-50, 0, -50), LTVector(500, 0, 500));
    m_pManager->Build();
    m_pManager->Update();
    EXPECT_EQ(m_pManager->GetRoot().m_State, 1);
    EXPECT_EQ(ahead->m_bInRange, 1);
    EXPECT_EQ(aside->m_bInRange, 0);
    EXPECT_EQ(behind->m_bInRange, 0);

    // Turned round (half a turn about y) the camera sees what was behind.
    m_pManager->SetViewRotation(LTRotation(0, 1, 0, 0));
    m_pManager->Update();
    EXPECT_EQ(ahead->m_bInRange, 0);
    EXPECT_EQ(behind->m_bInRange, 1);
    // An entry's radius moves the point that is tested toward the view.
    aside->m_Radius = 400.0f;
    m_pManager->Update();
    EXPECT_EQ(aside->m_bInRange, 1);
}

TEST_F(DeferredCreateTest, CountsCapsAndClearing)
{
    EXPECT_TRUE(m_pManager->CanAdd(kDeferredProp));
    m_Engine.RunConsoleCommand("PropCount 2");
    m_Engine.RunConsoleCommand("SpecialFXCount 1");
    Add(LTVector(), kDeferredProp);
    EXPECT_TRUE(m_pManager->CanAdd(kDeferredProp));
    Add(LTVector(), kDeferredProp);
    EXPECT_FALSE(m_pManager->CanAdd(kDeferredProp));
    EXPECT_TRUE(m_pManager->CanAdd(kDeferredSpecialFx));
    Add(LTVector(), kDeferredSpecialFx);
    EXPECT_FALSE(m_pManager->CanAdd(kDeferredSpecialFx));
    EXPECT_TRUE(m_pManager->CanAdd(kDeferredSound));
    Add(LTVector(), kDeferredSound);
    EXPECT_EQ(m_pManager->GetPropCount(), 2u);
    EXPECT_EQ(m_pManager->GetSpecialFxCount(), 1u);

    m_pManager->Update();
    EXPECT_FALSE(m_pManager->IsCollecting());
    m_pManager->Clear();
    EXPECT_TRUE(m_pManager->IsCollecting());
    EXPECT_EQ(m_pManager->GetEntryCount(), 0u);
    EXPECT_EQ(m_pManager->GetPropCount(), 0u);
    EXPECT_TRUE(m_pManager->CanAdd(kDeferredProp));
    m_pManager->Update(); // nothing to do, but no longer collecting
    EXPECT_FALSE(m_pManager->IsCollecting());
}

TEST_F(DeferredCreateTest, DetailLevelsSetTheBudgets)
{
    EXPECT_EQ(m_pManager->GetDetailLevel(), 3u);
    m_pManager->SetDetailLevel(2);
    EXPECT_EQ(m_pManager->GetDetailLevel(), 2u) << "the first call always applies";
    m_pManager->SetDetailLevel(0);
    EXPECT_EQ(std::vector<int32_t>(m_pManager->GetBudgets(), m_pManager->GetBudgets() + 3),
              (std::vector<int32_t>{20, 20, 5}));
    m_pManager->SetDetailLevel(1);
    m_pManager->SetDetailLevel(1);
    EXPECT_EQ(std::vector<int32_t>(m_pManager->GetBudgets(), m_pManager->GetBudgets() + 3),
              (std::vector<int32_t>{40, 40, 10}));
    m_pManager->SetDetailLevel(99);
    EXPECT_EQ(m_pManager->GetDetailLevel(), 2u);
    EXPECT_EQ(m_pManager->GetBudgets()[2], 15);
}
