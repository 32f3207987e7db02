// The fly-path A*, the automatic fly-path manager's joining and reshaping,
// and the auto-path and auto-fly movements.
#include "AIPathPlanner.h"
#include "AIVolumeMgr.h"
#include "AStarFly.h"
#include "AutoFlyPathMgr.h"
#include "AutoMovements.h"
#include "InlMsg.h"
#include "LiteObjectMgr.h"
#include "MovementTestSupport.h"
#include "NavMeshPathFinder.h"

namespace {

class FlyPathTest : public MovementTest {
protected:
    void SetUp() override
    {
        MovementTest::SetUp();
        SetLiteObjectMgr(&m_Lites);
        m_pPlanner = std::make_unique<CAIPathPlanner>();
    }
    void TearDown() override
    {
        m_pPlanner.reset();
        SetLiteObjectMgr(nullptr);
        MovementTest::TearDown();
    }
    AIVolume* FlightVolume(const char* name, const LTVector& min, const LTVector& max)
    {
        return dynamic_cast<AIVolume*>(m_Engine.CreateWorldObject(
            "AIVolumeFly",
            {CWorldProp::Text("Name", name),
             CWorldProp::Vector("Pos", LTVector((min.x + max.x) / 2, (min.y + max.y) / 2, (min.z + max.z) / 2)),
             CWorldProp::Vector("Dims", LTVector((max.x - min.x) / 2, (max.y - min.y) / 2, (max.z - min.z) / 2))}));
    }
    // A world wall of the level geometry that segment tests hit.
    void Wall(const LTVector& min, const LTVector& max)
    {
        HOBJECT wall = m_Engine.CreateTestObject("wall");
        m_Engine.SetObjectType(wall, OT_WORLDMODEL);
        m_Engine.AddCollisionBox(min, max, wall);
    }
    CAutoFlyPathMgr& Manager()
    {
        CAutoFlyPathMgr& manager = CAutoFlyPathMgr::GetInstance();
        manager.Init();
        return manager;
    }

    CLiteObjectMgr m_Lites;
    std::unique_ptr<CAIPathPlanner> m_pPlanner;
};

TEST_F(FlyPathTest, OpenAirReturnsTheStartAtOnce)
{
    AStarFly search;
    const LTVector start(0.7f, 10.2f, -3.9f), goal(5000, 0, 0);
    AStarNode* node = search.FindPath(start, goal);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(search.GoalReached());
    std::vector<LTVector> route;
    search.AppendPath(node, route);
    EXPECT_EQ(route, std::vector<LTVector>({LTVector(0, 10, -3), goal}));
    search.Reset();
    EXPECT_EQ(search.GetNodeCount(), 0u);
}

TEST_F(FlyPathTest, TheLatticeTurnsTowardsTheGoalAndCostsFollowThePart)
{
    AStarFly search;
    const LTVector start(0, 0, 0), goal(1000, 0, 1000);
    search.SetDirection(start, goal);
    EXPECT_EQ(search.GetForward()[0], 848);
    EXPECT_EQ(search.GetForward()[1], 848);
    int32_t g = -1, f = -1;
    search.ComputeCost(start, LTVector(848, 0, 848), g, f, goal);
    EXPECT_EQ(g, 0);
    search.ComputeCost(start, LTVector(0, 0, 1696), g, f, goal);
    EXPECT_EQ(g, 1);
    search.ComputeCost(start, LTVector(0, 1200, 0), g, f, goal);
    EXPECT_EQ(g, 1);
    EXPECT_EQ(search.Estimate(LTVector(0, 150, 0), LTVector(0, 0, 0)) - search.Estimate(start, start), 1);
    // Far goals stay exact in 64 bits (dx^2 + dz^2 beyond 32 bits).
    EXPECT_EQ(search.Estimate(LTVector(0, 0, 0), LTVector(60000, 0, 60000)), 70);
    search.SetDirection(start, LTVector(0, 0, 500));
    EXPECT_EQ(search.GetForward()[0], 1200);
    EXPECT_EQ(search.GetSideways()[1], 1200);
}

TEST_F(FlyPathTest, ASearchHidingTheGoalStopsAtAFlightVolumeOrAtTheNodeCap)
{
    Wall(LTVector(2000, -100000, -100000), LTVector(2100, 100000, 100000));
    {
        AStarFly search;
        EXPECT_EQ(search.FindPath(LTVector(0, 0, 0), LTVector(5000, 0, 0)), nullptr);
        EXPECT_GT(search.GetNodeCount(), AStarFly::kMaxNodes);
    }
    FlightVolume("air", LTVector(-100, 400, -100), LTVector(100, 600, 100));
    m_pPlanner->Init();
    AStarFly search;
    AStarNode* node = search.FindPath(LTVector(0, 0, 0), LTVector(5000, 0, 0));
    ASSERT_NE(node, nullptr);
    EXPECT_FALSE(search.GoalReached());
    EXPECT_EQ(search.GetEndPoint(), LTVector(0, 500, 0));
}

TEST_F(FlyPathTest, TheManagerFliesDirectOnlyUnderOpenSkyAndWithinRange)
{
    FlightVolume("mid", LTVector(4000, 0, -500), LTVector(5000, 1000, 500));
    m_pPlanner->Init();
    CAutoFlyPathMgr& manager = Manager();
    manager.SetStartPoint(LTVector(0.5f, 500, 0));
    manager.SetDestination(LTVector(5000, 500, 0));
    ASSERT_TRUE(manager.FindPathBetween(LTVector(), LTVector(5000, 500, 0), nullptr, 512));
    EXPECT_EQ(manager.GetResult(), std::vector<LTVector>({LTVector(0, 500, 0), LTVector(5000, 500, 0)}));

    manager.SetDestination(LTVector(9000, 500, 0));
    ASSERT_TRUE(manager.FindPathBetween(LTVector(), LTVector(9000, 500, 0), nullptr, 512));
    EXPECT_GT(manager.GetResult().size(), 2u); // through the volume
    const uint64_t before = m_Engine.GetSegmentQueryCount();
    EXPECT_TRUE(CAutoFlyPathMgr::IsSegmentClear(LTVector(), LTVector(1, 0, 0)));
    EXPECT_EQ(m_Engine.GetSegmentQueryCount(), before + 1);
}

TEST_F(FlyPathTest, WithoutVolumesEveryFlightFails)
{
    m_pPlanner->Init();
    CAutoFlyPathMgr& manager = Manager();
    manager.SetStartPoint(LTVector(0, 0, 0));
    manager.SetDestination(LTVector(100, 0, 0));
    EXPECT_FALSE(manager.FindPath(nullptr, 512));
    EXPECT_TRUE(manager.GetResult().empty());
}

TEST_F(FlyPathTest, SubdivisionIsReadLiterally)
{
    std::vector<LTVector> out;
    CAutoFlyPathMgr::Subdivide(LTVector(0, 0, 0), LTVector(899, 0, 0), 0.5f, out);
    EXPECT_TRUE(out.empty()); // under 1.5 units of 600
    CAutoFlyPathMgr::Subdivide(LTVector(0, 0, 0), LTVector(1800, 0, 0), 0.5f, out);
    EXPECT_EQ(out, std::vector<LTVector>({LTVector(0, 0, 0), LTVector(600, 0, 0)}));
}

TEST_F(FlyPathTest, ASteepFinalDescentIsEasedAndAShallowOneIsNot)
{
    CAutoFlyPathMgr& manager = Manager();
    for (const auto& [horizontal, eased] : {std::pair{1500.0f, true}, std::pair{2500.0f, false}}) {
        std::vector<LTVector> line{LTVector(-3000, 1000, 0), LTVector(0, 1000, 0), LTVector(horizontal, 0, 0)};
        manager.EaseFinalApproach(line);
        EXPECT_EQ(line[1] != LTVector(0, 1000, 0), eased) << horizontal;
        if (eased) {
            EXPECT_EQ(line[1], LTVector(-2520, 1000, 0)); // the first 480-unit sample after the dropped one
        }
    }
    // A line ending twice on its destination tries to ease (0 / 0).
    std::vector<LTVector> doubled{LTVector(-3000, 0, 0), LTVector(0, 0, 0), LTVector(0, 0, 0)};
    manager.EaseFinalApproach(doubled);
    EXPECT_EQ(doubled[1], LTVector(-2520, 0, 0));
}

TEST_F(FlyPathTest, ShortCornersStaySharpAndLongerOnesGetTwentyCurvePoints)
{
    std::vector<LTVector> sharp{LTVector(0, 0, 0), LTVector(19, 0, 0), LTVector(19, 0, 100)};
    CAutoFlyPathMgr::RoundCorners(sharp);
    EXPECT_EQ(sharp.size(), 3u);
    std::vector<LTVector> curved{LTVector(0, 0, 0), LTVector(30, 0, 0), LTVector(30, 0, 100)};
    CAutoFlyPathMgr::RoundCorners(curved);
    ASSERT_EQ(curved.size(), 22u);
    EXPECT_EQ(curved[1], LTVector(0, 0, 0)); // 30 units before the corner (t = 1)
    EXPECT_EQ(curved.back(), LTVector(30, 0, 100));
}

TEST_F(FlyPathTest, DebugLinesCarryTheirIdsAndColourCycle)
{
    CAutoFlyPathMgr::DrawPath({LTVector(0, 0, 0), LTVector(1, 0, 0), LTVector(2, 0, 0), LTVector(3, 0, 0)});
    std::vector<CRecordedMessage> lines;
    for (const CRecordedMessage& message : ToClient())
        if (message.GetGroup() == 260)
            lines.push_back(message);
    ASSERT_EQ(lines.size(), 3u);
    for (uint32_t i = 1; i <= 3; ++i) {
        BitCursor cursor(lines[i - 1], 32);
        EXPECT_EQ(cursor.V(), LTVector(float(i - 1), 0, 0));
        EXPECT_EQ(cursor.V(), LTVector(float(i), 0, 0));
        EXPECT_EQ(cursor.U(8), i % 3 == 0 ? 255u : 0u);
        EXPECT_EQ(cursor.U(8), i % 3 == 1 ? 255u : 0u);
        EXPECT_EQ(cursor.U(8), i % 3 == 2 ? 255u : 0u);
        EXPECT_EQ(cursor.U(32), 100000u + i);
        EXPECT_TRUE(cursor.AtEnd());
    }
}

// --- the path movements ---------------------------------------------------------------------

TEST_F(FlyPathTest, PathTrimmingTables)
{
    CMoveState state;
    // A last leg exactly D long drops the point; a longer one ends D - 100 back.
    state.SetPath({LTVector(0, 0, 0), LTVector(500, 0, 0)});
    state.ShortenLastLeg(LTVector(), 500.0f);
    EXPECT_EQ(state.m_Path, std::vector<LTVector>({LTVector(0, 0, 0)}));
    state.SetPath({LTVector(0, 0, 0), LTVector(1000, 0, 0)});
    state.ShortenLastLeg(LTVector(), 500.0f);
    EXPECT_EQ(state.m_Path.back(), LTVector(600, 0, 0));
    state.SetPath({LTVector(300, 0, 0)});
    state.ShortenLastLeg(LTVector(0, 0, 0), 500.0f);
    EXPECT_TRUE(state.m_Path.empty());

    state.SetPath({LTVector(0, 0, 0), LTVector(800, 0, 0), LTVector(950, 0, 0), LTVector(1000, 0, 0)});
    state.TrimPathToTarget(LTVector(1000, 0, 0), 300.0f);
    EXPECT_EQ(state.m_Path, std::vector<LTVector>({LTVector(0, 0, 0), LTVector(700, 0, 0)}));
    state.SetPath({LTVector(5, 0, 0)});
    state.TrimPathToTarget(LTVector(1000, 0, 0), 300.0f);
    EXPECT_EQ(state.m_Path, std::vector<LTVector>({LTVector(5, 0, 0)}));
}

TEST_F(FlyPathTest, AnAutoFlyResumedWithAnOffsetStartsAlongThePathAndLandsAfterItsLastPoint)
{
    AddFlight(900, 100.0f);
    FlightVolume("air", LTVector(-10000, -1000, -10000), LTVector(-9000, 0, -9000));
    m_pPlanner->Init();
    Manager();
    CAutoFlyMovement fly(&m_Mover);
    CMoveCommand command;
    command.SetMoveType(7);
    command.m_FlightId = 900;
    command.m_StartPosition = LTVector(0, 1000, 0);
    command.m_TargetPosition = LTVector(2000, 1000, 0);
    command.m_fTimeOffset = 3.0f;
    ASSERT_EQ(fly.Start(command), 1);
    EXPECT_EQ(State().m_State, 11);
    EXPECT_FLOAT_EQ(fly.GetFlownDistance(), 300.0f);
    EXPECT_NEAR(Position().x, 300.0f, 0.01f);
    EXPECT_NEAR(fly.GetElapsedTime(), 3.0f, 0.01f);
    // Flights cannot be switched away from.
    EXPECT_EQ(fly.AllowSwitch(1), 0);
    KyvClockAdvance(100000);
    EXPECT_EQ(fly.Tick(), 1);
    EXPECT_EQ(State().m_State, 12);
    EXPECT_EQ(Position(), LTVector(2000, 1000, 0));
    EXPECT_EQ(fly.Tick(), 1);
    EXPECT_EQ(State().m_State, 13);
    EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({11, 12, 13}));
}

TEST_F(FlyPathTest, AnAutoFlyWithoutAFlightRecordOrAPathIsRefused)
{
    CAutoFlyMovement fly(&m_Mover);
    CMoveCommand command;
    command.SetMoveType(7);
    command.m_FlightId = 901;
    EXPECT_EQ(fly.Start(command), 0);
    EXPECT_TRUE(Notices(INLMSG_MISSION_AUTOPATH_END).empty());
    AddFlight(901, 100.0f);
    m_pPlanner->Init(); // no volumes: no path
    Manager();
    EXPECT_EQ(fly.Start(command), 0);
    EXPECT_EQ(Notices(INLMSG_MISSION_AUTOPATH_END).size(), 1u);
    EXPECT_EQ(State().m_State, 3);
}

TEST_F(FlyPathTest, TrimFlightPathCutsTheFlownLength)
{
    std::vector<LTVector> points{LTVector(0, 0, 0), LTVector(100, 0, 0), LTVector(100, 0, 100)};
    CAutoFlyMovement::TrimFlightPath(points, 150.0f);
    EXPECT_EQ(points, std::vector<LTVector>({LTVector(100, 0, 50), LTVector(100, 0, 100)}));
    std::vector<LTVector> kept{LTVector(0, 0, 0), LTVector(100, 0, 0)};
    CAutoFlyMovement::TrimFlightPath(kept, 0.0f);
    EXPECT_EQ(kept.size(), 2u);
}

TEST_F(FlyPathTest, WithoutAGroundPathTheAutoPathNotifiesAndRefuses)
{
    CAutoPathMovement walk(&m_Mover);
    CMoveCommand command;
    command.SetMoveType(6);
    command.m_TargetPosition = LTVector(500, 0, 0);
    EXPECT_EQ(walk.Start(command), 0);
    EXPECT_EQ(Notices(INLMSG_MISSION_AUTOPATH_END).size(), 1u);
    EXPECT_TRUE(State().m_Path.empty());
    EXPECT_EQ(State().m_State, 3);
}

} // namespace
