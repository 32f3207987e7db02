// The fly-path A*, the automatic fly-path manager's joining and reshaping,
// and the auto-path and auto-fly movements.
#include <cmath>

#include "AIPathPlanner.h"
#include "AIVolumeMgr.h"
#include "AStarFly.h"
#include "AutoFlyPathMgr.h"
#include "AutoMovements.h"
#include "InlMsg.h"
#include "LiteObjectMgr.h"
#include "MovementTestSupport.h"
#include "NavMeshPathFinder.h"
#include "NavMeshTestSupport.h"
#include "WorldMessagesByHand.h"

namespace {

// Shared fixture for the flight tests. It installs its own lite-object manager and path planner on
// top of MovementTest, and offers builders for flight volumes and walls. A test that flies goes
// through a fixed order: create the volumes, call m_pPlanner->Init(), then Manager(), and only
// then search or start a movement.
class FlyPathTest : public MovementTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, and the lite-object manager is installed before the
        // planner is built. TearDown undoes this in reverse, so the planner is destroyed while the
        // manager it was created under is still installed.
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
        // Pos is the centre of the box and Dims its half extents, not its full size. The box
        // (-100, 400, -100) to (100, 600, 100) becomes Pos (0, 500, 0) and Dims (100, 100, 100).
        // The cast yields null if the created object is not an AIVolume.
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
        // The manager is a singleton that outlives a single test, so each test gets it through
        // this helper, which runs Init() again before handing it out.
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
    // The fractions are deliberate: the route begins at (0, 10, -3), so the start is truncated
    // towards zero. Rounding down would have given -4 for z.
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
    // The lattice step is 1200 units long and turned towards the goal. For a 45 degree heading
    // each component is 1200 x 0.7071 = 848.5, kept as the integer 848.
    search.SetDirection(start, goal);
    EXPECT_EQ(search.GetForward()[0], 848);
    EXPECT_EQ(search.GetForward()[1], 848);
    // Starting at -1 makes a call that leaves the costs unwritten show up, because 0 is a
    // legitimate result for g.
    int32_t g = -1, f = -1;
    // A step straight along the heading is free, while leaving it costs 1. (0, 0, 1696) is one
    // forward step (848, 848) plus one sideways step (-848, 848), so it counts as a diagonal; a
    // climb of 1200 costs the same 1.
    search.ComputeCost(start, LTVector(848, 0, 848), g, f, goal);
    EXPECT_EQ(g, 0);
    search.ComputeCost(start, LTVector(0, 0, 1696), g, f, goal);
    EXPECT_EQ(g, 1);
    search.ComputeCost(start, LTVector(0, 1200, 0), g, f, goal);
    EXPECT_EQ(g, 1);
    // Height adds to the estimate on its own scale: 150 units up already count as 1, although 150
    // is only an eighth of a lattice step. The difference is taken against a zero-length estimate
    // so that a constant part cancels out.
    EXPECT_EQ(search.Estimate(LTVector(0, 150, 0), LTVector(0, 0, 0)) - search.Estimate(start, start), 1);
    // Far goals stay exact in 64 bits (dx^2 + dz^2 beyond 32 bits).
    EXPECT_EQ(search.Estimate(LTVector(0, 0, 0), LTVector(60000, 0, 60000)), 70);
    // With no sideways offset to the goal the step is not split between two components, so one of
    // them carries the full 1200.
    search.SetDirection(start, LTVector(0, 0, 500));
    EXPECT_EQ(search.GetForward()[0], 1200);
    EXPECT_EQ(search.GetSideways()[1], 1200);
}

TEST_F(FlyPathTest, ASearchHidingTheGoalStopsAtAFlightVolumeOrAtTheNodeCap)
{
    // The wall crosses the straight line at x = 2000 and reaches 100000 units up, down and to both
    // sides, far beyond what the capped search can get around.
    Wall(LTVector(2000, -100000, -100000), LTVector(2100, 100000, 100000));
    {
        AStarFly search;
        // With no volume to stop at, the search expands until its node count passes kMaxNodes and
        // answers null. The nodes stay countable afterwards, until Reset().
        EXPECT_EQ(search.FindPath(LTVector(0, 0, 0), LTVector(5000, 0, 0)), nullptr);
        EXPECT_GT(search.GetNodeCount(), AStarFly::kMaxNodes);
    }
    FlightVolume("air", LTVector(-100, 400, -100), LTVector(100, 600, 100));
    m_pPlanner->Init();
    AStarFly search;
    AStarNode* node = search.FindPath(LTVector(0, 0, 0), LTVector(5000, 0, 0));
    ASSERT_NE(node, nullptr);
    // A node that is not null does not mean the goal was reached. Here the search stopped at the
    // volume, and its end point is the box's centre, so callers have to ask GoalReached() as well.
    EXPECT_FALSE(search.GoalReached());
    EXPECT_EQ(search.GetEndPoint(), LTVector(0, 500, 0));
}

TEST_F(FlyPathTest, TheManagerFliesDirectOnlyUnderOpenSkyAndWithinRange)
{
    FlightVolume("mid", LTVector(4000, 0, -500), LTVector(5000, 1000, 500));
    m_pPlanner->Init();
    CAutoFlyPathMgr& manager = Manager();
    // The result begins at the point set here with its fraction cut off, (0, 500, 0), so the start
    // set on the manager decides where the route begins.
    manager.SetStartPoint(LTVector(0.5f, 500, 0));
    manager.SetDestination(LTVector(5000, 500, 0));
    ASSERT_TRUE(manager.FindPathBetween(LTVector(), LTVector(5000, 500, 0), nullptr, 512));
    EXPECT_EQ(manager.GetResult(), std::vector<LTVector>({LTVector(0, 500, 0), LTVector(5000, 500, 0)}));

    // The destination moves from 5000 to 9000 units away with nothing in between blocking the
    // view. The added points therefore come from the distance limit for direct flights and not
    // from an obstacle.
    manager.SetDestination(LTVector(9000, 500, 0));
    ASSERT_TRUE(manager.FindPathBetween(LTVector(), LTVector(9000, 500, 0), nullptr, 512));
    EXPECT_GT(manager.GetResult().size(), 2u); // through the volume
    const uint64_t before = m_Engine.GetSegmentQueryCount();
    // Each clearance check costs exactly one engine segment query, which matters because
    // shortening a path runs many of them.
    EXPECT_TRUE(CAutoFlyPathMgr::IsSegmentClear(LTVector(), LTVector(1, 0, 0)));
    EXPECT_EQ(m_Engine.GetSegmentQueryCount(), before + 1);
}

TEST_F(FlyPathTest, WithoutVolumesEveryFlightFails)
{
    m_pPlanner->Init();
    CAutoFlyPathMgr& manager = Manager();
    manager.SetStartPoint(LTVector(0, 0, 0));
    manager.SetDestination(LTVector(100, 0, 0));
    // The target is only 100 units away in open air, yet the flight fails: at least one flight
    // volume has to exist even for a route that would not pass through it. The other flight tests
    // place a distant volume for this reason.
    EXPECT_FALSE(manager.FindPath(nullptr, 512));
    EXPECT_TRUE(manager.GetResult().empty());
}

TEST_F(FlyPathTest, SubdivisionIsReadLiterally)
{
    std::vector<LTVector> out;
    CAutoFlyPathMgr::Subdivide(LTVector(0, 0, 0), LTVector(899, 0, 0), 0.5f, out);
    EXPECT_TRUE(out.empty()); // under 1.5 units of 600
    // The 1800 units give points at 0 and 600 only. Neither 1200 nor the end itself is produced,
    // so a caller that needs the end has to add it.
    CAutoFlyPathMgr::Subdivide(LTVector(0, 0, 0), LTVector(1800, 0, 0), 0.5f, out);
    EXPECT_EQ(out, std::vector<LTVector>({LTVector(0, 0, 0), LTVector(600, 0, 0)}));
}

// Shortening keeps the first two points, then from the last point kept
// jumps to the farthest point it sees (or the next one when it sees none)
// until it sees the destination, which ends the line.
TEST_F(FlyPathTest, ShorteningJumpsToTheFarthestVisiblePoint)
{
    struct Box {
        LTVector min, max;
    };
    const LTVector D(2400, 0, 2400);
    const std::vector<LTVector> corner{LTVector(0, 0, 0),       LTVector(0, 0, 600),      LTVector(0, 0, 1200),
                                       LTVector(0, 0, 2400),    LTVector(600, 0, 2400),   LTVector(1200, 0, 2400),
                                       D};
    // In the block case, the sight line from (0, 600) to (1200, 2400) crosses the block at (600,
    // 1500), and the one to D at (600, 1050), whereas (600, 2400) is reached past its edge. In the
    // next case the small wall hides (0, 1200), (0, 2400) and (600, 2400), and the large one hides
    // the rest. The walk then takes (0, 1200), from which (0, 2400) is the farthest point in view,
    // and from there D is visible along z = 2400.
    const struct {
        const char* what;
        std::vector<Box> walls;
        std::vector<LTVector> line;
        std::vector<LTVector> expected;
    } cases[] = {
        {"open air: the destination right after the second point", {}, corner,
         {LTVector(0, 0, 0), LTVector(0, 0, 600), D}},
        {"a block inside the corner: the farthest point seen past it",
         {{LTVector(600, -100, 600), LTVector(1800, 100, 1800)}},
         corner,
         {LTVector(0, 0, 0), LTVector(0, 0, 600), LTVector(600, 0, 2400), D}},
        {"nothing seen from the second point: the next one",
         {{LTVector(-100, -100, 800), LTVector(100, 100, 1000)}, {LTVector(200, -100, 1500), LTVector(2300, 100, 2300)}},
         corner,
         {LTVector(0, 0, 0), LTVector(0, 0, 600), LTVector(0, 0, 1200), LTVector(0, 0, 2400), D}},
        {"start and destination only: the destination twice", {}, {LTVector(0, 0, 0), D},
         {LTVector(0, 0, 0), D, D}},
        {"one point stays as it is", {}, {LTVector(5, 0, 5)}, {LTVector(5, 0, 5)}},
    };
    CAutoFlyPathMgr& manager = Manager();
    // ShortenPath ends its output with the manager's destination, not with the last point of the
    // line it is given, so this has to be set before the loop.
    manager.SetDestination(D);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The boxes live in the engine shared by all rows; without clearing them, the walls of one
        // case would still block the next.
        m_Engine.ClearCollisionBoxes();
        for (const Box& box : c.walls)
            Wall(box.min, box.max);
        std::vector<LTVector> line = c.line;
        manager.ShortenPath(line);
        EXPECT_EQ(line, c.expected);
    }
    m_Engine.ClearCollisionBoxes();
}

TEST_F(FlyPathTest, ASteepFinalDescentIsEasedAndAShallowOneIsNot)
{
    CAutoFlyPathMgr& manager = Manager();
    // Both lines descend 1000 units on the last leg. Over 1500 units the slope is 0.67 and gets
    // eased, over 2500 it is 0.4 and stays, so the limit lies between these two.
    for (const auto& [horizontal, eased] : {std::pair{1500.0f, true}, std::pair{2500.0f, false}}) {
        std::vector<LTVector> line{LTVector(-3000, 1000, 0), LTVector(0, 1000, 0), LTVector(horizontal, 0, 0)};
        // Easing works in place and moves the start of the descent back along the level leg. That
        // leg is sampled every 480 units from x = -3000, which makes the first usable sample -3000
        // + 480 = -2520.
        manager.EaseFinalApproach(line);
        EXPECT_EQ(line[1] != LTVector(0, 1000, 0), eased) << horizontal;
        if (eased) {
            EXPECT_EQ(line[1], LTVector(-2520, 1000, 0)); // the first 480-unit sample after the dropped one
        }
    }
    // A line ending twice on its destination tries to ease (0 / 0).
    std::vector<LTVector> doubled{LTVector(-3000, 0, 0), LTVector(0, 0, 0), LTVector(0, 0, 0)};
    // Such a doubled end is what ShortenPath produces for a line of start and destination only.
    // With no drop and no run the slope is NaN, which compares false against every limit, so
    // writing the steepness test the other way round would change this result.
    manager.EaseFinalApproach(doubled);
    EXPECT_EQ(doubled[1], LTVector(-2520, 0, 0));
}

TEST_F(FlyPathTest, ShortCornersStaySharpAndLongerOnesGetTwentyCurvePoints)
{
    // The shorter leg decides: 19 units before the corner leave it sharp, while 30 are enough for
    // a curve. The 100-unit leg after the corner is the same in both lines.
    std::vector<LTVector> sharp{LTVector(0, 0, 0), LTVector(19, 0, 0), LTVector(19, 0, 100)};
    CAutoFlyPathMgr::RoundCorners(sharp);
    EXPECT_EQ(sharp.size(), 3u);
    std::vector<LTVector> curved{LTVector(0, 0, 0), LTVector(30, 0, 0), LTVector(30, 0, 100)};
    CAutoFlyPathMgr::RoundCorners(curved);
    // 22 is the start, 20 curve points and the end. The corner point itself is replaced by the
    // curve.
    ASSERT_EQ(curved.size(), 22u);
    // The curve begins 30 units back, which is the whole first leg, so its first point coincides
    // with the start and the line holds that position twice.
    EXPECT_EQ(curved[1], LTVector(0, 0, 0)); // 30 units before the corner (t = 1)
    EXPECT_EQ(curved.back(), LTVector(30, 0, 100));
}

TEST_F(FlyPathTest, DebugLinesCarryTheirIdsAndColourCycle)
{
    // Four points make three segments. Each is sent as its own message holding both ends, three
    // colour bytes and a 32-bit id.
    CAutoFlyPathMgr::DrawPath({LTVector(0, 0, 0), LTVector(1, 0, 0), LTVector(2, 0, 0), LTVector(3, 0, 0)});
    std::vector<CRecordedMessage> lines;
    for (const CRecordedMessage& message : ToClient())
        if (message.GetGroup() == 260)
            lines.push_back(message);
    ASSERT_EQ(lines.size(), 3u);
    for (uint32_t i = 1; i <= 3; ++i) {
        // Reading starts 32 bits in, so the first field compared is the segment's start point.
        BitCursor cursor(lines[i - 1], 32);
        EXPECT_EQ(cursor.V(), LTVector(float(i - 1), 0, 0));
        EXPECT_EQ(cursor.V(), LTVector(float(i), 0, 0));
        // Segments count from 1, so the lit byte cycles second, third, first: segment 1 sets the
        // second byte, segment 2 the third and segment 3 the first. The ids follow the same count,
        // from 100001 to 100003.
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
    // With a single point left there is no previous point, so the last leg is measured from the
    // position passed in. It is 300 long, within the 500, and the path ends up empty; callers have
    // to cope with that.
    state.SetPath({LTVector(300, 0, 0)});
    state.ShortenLastLeg(LTVector(0, 0, 0), 500.0f);
    EXPECT_TRUE(state.m_Path.empty());

    state.SetPath({LTVector(0, 0, 0), LTVector(800, 0, 0), LTVector(950, 0, 0), LTVector(1000, 0, 0)});
    // The points at 800, 950 and 1000 lie within 300 units of the target and are dropped. The leg
    // that enters that radius is then cut where it crosses it, at 1000 - 300 = 700.
    state.TrimPathToTarget(LTVector(1000, 0, 0), 300.0f);
    EXPECT_EQ(state.m_Path, std::vector<LTVector>({LTVector(0, 0, 0), LTVector(700, 0, 0)}));
    // A lone point 995 units from the target is outside the radius and is left untouched.
    state.SetPath({LTVector(5, 0, 0)});
    state.TrimPathToTarget(LTVector(1000, 0, 0), 300.0f);
    EXPECT_EQ(state.m_Path, std::vector<LTVector>({LTVector(5, 0, 0)}));
}

TEST_F(FlyPathTest, AnAutoFlyResumedWithAnOffsetStartsAlongThePathAndLandsAfterItsLastPoint)
{
    AddFlight(900, 100.0f);
    // The volume lies far from the route and is not flown through. It exists because a flight
    // without any volume finds no path, even a direct one.
    FlightVolume("air", LTVector(-10000, -1000, -10000), LTVector(-9000, 0, -9000));
    m_pPlanner->Init();
    Manager();
    CAutoFlyMovement fly(&m_Mover);
    CMoveCommand command;
    command.SetMoveType(7);
    command.m_FlightId = 900;
    command.m_StartPosition = LTVector(0, 1000, 0);
    command.m_TargetPosition = LTVector(2000, 1000, 0);
    // An offset of 3 seconds at the record's speed of 100 units per second means 300 units are
    // already flown. Start() cuts them off the path, places the mover at x = 300 and begins the
    // elapsed time at 3 instead of 0.
    command.m_fTimeOffset = 3.0f;
    ASSERT_EQ(fly.Start(command), 1);
    EXPECT_EQ(State().m_State, 11);
    EXPECT_FLOAT_EQ(fly.GetFlownDistance(), 300.0f);
    EXPECT_NEAR(Position().x, 300.0f, 0.01f);
    EXPECT_NEAR(fly.GetElapsedTime(), 3.0f, 0.01f);
    // Flights cannot be switched away from.
    EXPECT_EQ(fly.AllowSwitch(1), 0);
    KyvClockAdvance(100000);
    // 100 seconds are far more than the 17 the remaining 1700 units need, but this tick stops on
    // the last point still in state 12. Landing, state 13, takes one more tick, so observers get
    // every state in order.
    EXPECT_EQ(fly.Tick(), 1);
    EXPECT_EQ(State().m_State, 12);
    EXPECT_EQ(Position(), LTVector(2000, 1000, 0));
    EXPECT_EQ(fly.Tick(), 1);
    EXPECT_EQ(State().m_State, 13);
    EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({11, 12, 13}));
}

TEST_F(FlyPathTest, AnAutoFlyAdvancesItsSpeedTimesTheElapsedTimeFromWhereItResumed)
{
    AddFlight(902, 100.0f);
    FlightVolume("air", LTVector(-10000, -1000, -10000), LTVector(-9000, 0, -9000));
    m_pPlanner->Init();
    Manager();
    // The kind is changed because the fly-state notices checked below belong to a server player.
    m_Mover.m_nKind = kObjectKindServerPlayer;
    struct Row {
        float offset;
        float startX;
        uint32_t firstMs;
        float firstX;
        uint32_t secondMs;
        float secondX;
    };
    // The times are clock advances, not totals. In the second row the flight resumes at 3 s x 100
    // = 300, reaches 300 + 200 = 500 after 2000 ms and 500 + 1250 = 1750 after another 12500 ms.
    // Counting the offset again on a tick would put the first value at 800.
    const Row rows[] = {
        {0.0f, 0.0f, 2500, 250.0f, 5000, 750.0f},
        {3.0f, 300.0f, 2000, 500.0f, 12500, 1750.0f},
        {12.5f, 1250.0f, 500, 1300.0f, 1000, 1400.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        // Engine messages and mover notices would otherwise pile up from row to row and spoil the
        // exact lists compared below.
        m_Engine.ClearRecordedMessages();
        m_Mover.m_Notices.clear();
        CAutoFlyMovement fly(&m_Mover);
        CMoveCommand command;
        command.SetMoveType(7);
        command.m_FlightId = 902;
        command.m_StartPosition = LTVector(0, 1000, 0);
        command.m_TargetPosition = LTVector(2000, 1000, 0);
        command.m_fTimeOffset = row.offset;
        ASSERT_EQ(fly.Start(command), 1);
        EXPECT_NEAR(Position().x, row.startX, 0.01f);
        EXPECT_NEAR(fly.GetElapsedTime(), row.offset, 0.01f);
        // The server player's take-off notice.
        EXPECT_EQ(FlyStateBits(Notices(INLMSG_FLYSTATE)), std::vector<uint32_t>({1}));
        // Both bits of 0x22000 are off for as long as the mover is airborne, and the landing tick
        // leaves both set.
        EXPECT_EQ(Flags(m_Mover.m_hObject, 0) & 0x22000u, 0u);
        for (const auto& [ms, x] : {std::pair(row.firstMs, row.firstX), std::pair(row.secondMs, row.secondX)}) {
            KyvClockAdvance(ms);
            EXPECT_EQ(fly.Tick(), 1);
            EXPECT_EQ(State().m_State, 12);
            EXPECT_NEAR(Position().x, x, 0.05f);
            EXPECT_NEAR(Position().y, 1000.0f, 0.01f);
            EXPECT_NEAR(Position().z, 0.0f, 0.01f);
            EXPECT_NEAR(fly.GetFlownDistance(), x, 0.05f);
        }
        // Past the end: on the last point, then landed.
        KyvClockAdvance(30000);
        EXPECT_EQ(fly.Tick(), 1);
        EXPECT_EQ(Position(), LTVector(2000, 1000, 0));
        EXPECT_EQ(State().m_State, 12);
        EXPECT_EQ(fly.Tick(), 1);
        EXPECT_EQ(State().m_State, 13);
        // The many ticks in state 12 produce one notice only: a notice marks a change of state,
        // not a tick.
        EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({11, 12, 13}));
        EXPECT_EQ(FlyStateBits(Notices(INLMSG_FLYSTATE)), std::vector<uint32_t>({1, 0}));
        EXPECT_EQ(Flags(m_Mover.m_hObject, 0) & 0x22000u, 0x22000u);
    }
}

struct FlightArrive {
    uint32_t flightId = 0;
    LTVector position;
    // Starts at -1 because the expected report is 0 seconds, which could not be told apart from a
    // field nobody wrote.
    float seconds = -1.0f;
    int calls = 0;
};
// The hook is a lambda without captures, so what it receives has to be stored in a global. The
// test resets it before use.
FlightArrive g_FlightArrive;

TEST_F(FlyPathTest, AnAutoFlyThatFindsNoPathReportsTheFlightAsArrived)
{
    MovementShellHooks hooks;
    hooks.pSendFlightArrive = [](uint32_t flightId, uint32_t, const LTVector& position, float seconds) {
        g_FlightArrive.flightId = flightId;
        g_FlightArrive.position = position;
        g_FlightArrive.seconds = seconds;
        ++g_FlightArrive.calls;
    };
    // The hooks are process-wide, so the old set is saved here and put back as the last step. The
    // checks in between are EXPECTs on purpose: a failing ASSERT would return early and leave this
    // test's hook installed.
    const MovementShellHooks saved = GetMovementShellHooks();
    SetMovementShellHooks(hooks);
    g_FlightArrive = FlightArrive();
    AddFlight(903, 100.0f);
    m_pPlanner->Init(); // no volumes: no path
    Manager();
    CAutoFlyMovement fly(&m_Mover);
    CMoveCommand command;
    command.SetMoveType(7);
    command.m_FlightId = 903;
    command.m_StartPosition = LTVector(0, 1000, 0);
    command.m_TargetPosition = LTVector(9000, 1000, 0);
    // A flight that finds no path still has to finish for the others waiting on it: the client
    // gets its auto-path end, and the flight is reported at its target position after 0 seconds.
    // The mover stays in state 3 and Start() answers 0.
    EXPECT_EQ(fly.Start(command), 0);
    EXPECT_EQ(Notices(INLMSG_MISSION_AUTOPATH_END).size(), 1u);
    EXPECT_EQ(g_FlightArrive.calls, 1);
    EXPECT_EQ(g_FlightArrive.flightId, 903u);
    EXPECT_EQ(g_FlightArrive.position, LTVector(9000, 1000, 0));
    EXPECT_EQ(g_FlightArrive.seconds, 0.0f);
    EXPECT_EQ(State().m_State, 3);
    SetMovementShellHooks(saved);
}

TEST_F(FlyPathTest, AnAutoFlyWithoutAFlightRecordOrAPathIsRefused)
{
    CAutoFlyMovement fly(&m_Mover);
    CMoveCommand command;
    command.SetMoveType(7);
    command.m_FlightId = 901;
    // The two refusals differ. An unknown flight id is turned down silently, while a known flight
    // without a path also sends the client an auto-path end. The same movement object can be
    // started again after a refusal.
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
    // Of the 150 units, 100 use up the first leg and 50 go into the second, so the path now starts
    // at (100, 0, 50) and the passed points are gone.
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
    // This fixture loads no navigation mesh, so the ground search has nothing to walk on. The
    // failed start leaves neither a path nor a changed state behind.
    EXPECT_EQ(walk.Start(command), 0);
    EXPECT_EQ(Notices(INLMSG_MISSION_AUTOPATH_END).size(), 1u);
    EXPECT_TRUE(State().m_Path.empty());
    EXPECT_EQ(State().m_State, 3);
}

// --- the auto path on a navigation mesh ----------------------------------------------------

// An object manager whose main player and character record the test sets.
struct MapObjects : CServerObjectMgr {
    // Hands out the address of the record held in this object, so a test can change m_Data at any
    // time and the next call sees it.
    const CHAR_DATA* GetPlayerCharData() override { return &m_Data; }
    void SetPlayer(CGameObjectBase* player) { m_pPlayer = player; }
    CHAR_DATA m_Data{};
};

// The whole reshaping of a line that turns a corner under open sky: lifted
// by 1.5 x the main player's half height (50), subdivided into 600-unit
// steps, shortened to the second point and the destination, and the corner
// at the second point rounded: d = min(600, 3000) = 600, so the curve runs
// from (0, 0) to (480, 960), 600 units along the far leg.
TEST_F(FlyPathTest, ReshapingLiftsSubdividesShortensAndRoundsTheLine)
{
    // Saved before the local object manager exists and restored after its scope has closed, so the
    // global does not keep pointing at a destroyed object.
    CServerObjectMgr* previous = g_pServerObjectMgr;
    {
        MapObjects objects;
        objects.SetPlayer(&m_Mover); // half extents (20, 50, 20)
        CAutoFlyPathMgr& manager = Manager();
        // The height 75 equals the lift of 1.5 x 50, which keeps the whole line level: the curve
        // stays flat and there is no descent to ease.
        const LTVector D(2400, 75, 2400);
        manager.SetDestination(D);
        // The line stops at the corner and does not contain D; SmoothPath takes the end from
        // SetDestination().
        std::vector<LTVector> line{LTVector(0, 0, 0), LTVector(0, 0, 2400)};
        manager.SmoothPath(line);
        ASSERT_EQ(line.size(), 22u); // the start, 20 curve points, the destination
        EXPECT_EQ(line.front(), LTVector(0, 75, 0));
        EXPECT_EQ(line.back(), D);
        // Curve point k (1 to 20) at t = 1 - 0.05 (k - 1):
        // x = 480 (1 - t)^2, z = 1200 t (1 - t) + 960 (1 - t)^2, y = 75.
        const struct {
            size_t index;
            LTVector point;
        } curve[] = {
            {1, LTVector(0, 75, 0)},          {2, LTVector(1.2f, 75, 59.4f)},
            {6, LTVector(30, 75, 285)},       {11, LTVector(120, 75, 540)},
            {16, LTVector(270, 75, 765)},     {20, LTVector(433.2f, 75, 923.4f)},
        };
        // These are points of a quadratic curve from (0, 0) over the corner (0, 600) to (480,
        // 960). Point 6 has t = 0.75: x = 480 x 0.0625 = 30 and z = 1200 x 0.1875 + 960 x 0.0625 =
        // 285. Point 20 has t = 0.05, so the curve stops just before (480, 960) and the line runs
        // straight on to D.
        for (const auto& c : curve) {
            SCOPED_TRACE(c.index);
            EXPECT_NEAR(line[c.index].x, c.point.x, 1e-3f);
            EXPECT_NEAR(line[c.index].y, c.point.y, 1e-3f);
            EXPECT_NEAR(line[c.index].z, c.point.z, 1e-3f);
        }
    }
    g_pServerObjectMgr = previous;
}

// The L-shaped mesh of three 200-unit squares, (0, 0) -> (1, 0) -> (1, 1),
// with the module finding ground paths on it, and a main player whose
// character stands on a map the test chooses.
class AutoPathTest : public FlyPathTest {
protected:
    static constexpr uint32_t kPlayerId = 4242;

    void SetUp() override
    {
        FlyPathTest::SetUp();
        m_Folder.Write("l.nav", EncodeNavMesh(LMesh()));
        ASSERT_TRUE(NavMeshPathFinder::GetInstance().LoadFile(m_Folder.Path("l.nav").c_str()));
        g_bUseNavMesh = 1;
        // The old pointer is kept before MapObjects is created; TearDown destroys that object
        // first and then restores the pointer.
        m_pPrevious = g_pServerObjectMgr;
        m_pObjects = std::make_unique<MapObjects>();
        m_pObjects->m_Data.nCharId = kPlayerId;
        // The main player is an object of its own, separate from the walking m_Mover, so messages
        // to the arrival target can be told from those about the walker.
        m_Player.m_hObject = m_Engine.CreateTestObject("player");
        m_pObjects->SetPlayer(&m_Player);
        Place(LTVector(40, 0, 100));
    }
    void TearDown() override
    {
        g_bUseNavMesh = 0;
        NavMeshPathFinder::DestroyInstance();
        m_pObjects.reset();
        g_pServerObjectMgr = m_pPrevious;
        FlyPathTest::TearDown();
    }
    void SetPlayerMap(uint32_t mapId) { m_pObjects->m_Data.SetWordAt(CHAR_DATA::WordOf(offsetof(CHAR_DATA, nMapId)), mapId); }
    static CMoveCommand Walk(const LTVector& target, uint32_t mapId = 0, uint64_t targetObject = 0)
    {
        CMoveCommand command = Command(6, target);
        command.m_MapId = mapId;
        command.m_Distance = 9;
        command.m_TargetId = targetObject;
        return command;
    }
    // The engine messages {102} the main player's object got.
    size_t ArrivalsAtPlayer() const
    {
        size_t count = 0;
        for (const CRecordedMessage& message : Sent(EMessageRoute::ToObject)) {
            // Only messages addressed to the main player count. Each of them must consist of the
            // 32-bit value 102 and nothing else.
            if (message.m_hTarget != m_Player.m_hObject)
                continue;
            BitCursor cursor(message);
            EXPECT_EQ(cursor.U(32), 102u);
            EXPECT_TRUE(cursor.AtEnd());
            ++count;
        }
        return count;
    }

    AttribTempFolder m_Folder;
    MoverObject m_Player;
    std::unique_ptr<MapObjects> m_pObjects;
    CServerObjectMgr* m_pPrevious = nullptr;
};

TEST_F(AutoPathTest, AStartThatFindsAPathHeadsForItsFirstWaypoint)
{
    CAutoPathMovement walk(&m_Mover);
    // The straight line from (40, 100) to (300, 360) would enter the missing square at (140, 200),
    // so the route bends around the corner (200, 200) shared by the three squares.
    ASSERT_EQ(walk.Start(Walk(LTVector(300, 0, 360), 5, kPlayerId)), 1);
    // The start point is gone; the corner is the first waypoint.
    EXPECT_EQ(State().m_Path, std::vector<LTVector>({LTVector(200, 0, 200), LTVector(300, 0, 360)}));
    EXPECT_EQ(State().m_Target, LTVector(200, 0, 200));
    EXPECT_EQ(State().m_Destination, LTVector(300, 0, 360));
    EXPECT_EQ(State().m_nTargetObjectId, uint64_t(kPlayerId));
    EXPECT_EQ(State().m_bPendingMapChange, 1u);
    EXPECT_EQ(walk.GetTargetMapId(), 5u);
    EXPECT_EQ(State().m_State, 1);
    // The first leg is 160 by 100, about 188.7 units long. At a speed of 300 that gives a velocity
    // of about 254.4 in x and 159.0 in z.
    const float leg = std::sqrt(160.0f * 160.0f + 100.0f * 100.0f);
    EXPECT_NEAR(State().m_Velocity.x, 160.0f / leg * 300.0f, 0.01f);
    EXPECT_NEAR(State().m_Velocity.z, 100.0f / leg * 300.0f, 0.01f);
    EXPECT_EQ(m_Engine.GetObjectVelocity(m_Mover.m_hObject), State().m_Velocity);
    EXPECT_EQ(m_Engine.GetObjectSpeed(m_Mover.m_hObject), 2.0f);
    EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({1}));
    EXPECT_TRUE(Notices(INLMSG_MISSION_AUTOPATH_END).empty());
}

TEST_F(AutoPathTest, AStartWhereTheMeshHasNoPathNotifiesAndAnswersZero)
{
    CAutoPathMovement walk(&m_Mover);
    // (100, 300) lies in the missing square.
    EXPECT_EQ(walk.Start(Walk(LTVector(100, 0, 300), 5)), 0);
    EXPECT_EQ(Notices(INLMSG_MISSION_AUTOPATH_END).size(), 1u);
    EXPECT_TRUE(State().m_Path.empty());
    EXPECT_EQ(State().m_State, 3);
    EXPECT_TRUE(m_Mover.m_Notices.empty());
}

TEST_F(AutoPathTest, AWaypointIsTakenWithinThirtyUnitsOrOnOvershoot)
{
    // From (40, 0, 100) the first leg runs to the corner (200, 0, 200),
    // about 188.7 units.
    struct Row {
        const char* what;
        LTVector position;
        bool taken;
    };
    // Closeness is measured horizontally, so 400 units of height do not matter. Overshoot compares
    // the distance moved from the leg's start with the leg's length, whatever the direction: (240,
    // 225) is 235.8 units away from the start and (40, 300) is 200, both above 188.7, while (40,
    // 280) is 180 and keeps the waypoint.
    const Row rows[] = {
        {"29 short", LTVector(171, 0, 200), true},
        {"31 short", LTVector(169, 0, 200), false},
        {"far above, horizontally close", LTVector(195, 400, 200), true},
        {"overshot by a quarter", LTVector(240, 0, 225), true},
        {"pushed aside farther than the leg", LTVector(40, 0, 300), true},
        {"pushed aside less than the leg", LTVector(40, 0, 280), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Place(LTVector(40, 0, 100));
        m_Mover.m_Notices.clear();
        CAutoPathMovement walk(&m_Mover);
        ASSERT_EQ(walk.Start(Walk(LTVector(300, 0, 360))), 1);
        Place(row.position);
        const LTVector falling(0.0f, -40.0f, 0.0f);
        // Set before the tick so that the vertical speed can be seen to survive: steering replaces
        // x and z and leaves the engine's y alone.
        Physics()->SetVelocity(m_Mover.m_hObject, &falling);
        EXPECT_EQ(walk.Tick(), 1);
        EXPECT_EQ(State().m_State, 2);
        const LTVector waypoint = row.taken ? LTVector(300, 0, 360) : LTVector(200, 0, 200);
        EXPECT_EQ(State().m_Target, waypoint);
        // A waypoint that is taken leaves the front of the path, which makes the next one the
        // target within the same tick.
        EXPECT_EQ(State().m_Path.size(), row.taken ? 1u : 2u);
        // A new leg notifies 1 again; the state stays 2.
        EXPECT_EQ(m_Mover.m_Notices, row.taken ? std::vector<uint32_t>({1, 2, 1}) : std::vector<uint32_t>({1, 2}));
        // Steered at the waypoint, keeping the engine's fall.
        const LTVector flat(waypoint.x - row.position.x, 0.0f, waypoint.z - row.position.z);
        const float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
        const LTVector velocity = m_Engine.GetObjectVelocity(m_Mover.m_hObject);
        EXPECT_NEAR(velocity.x, flat.x / length * 300.0f, 0.01f);
        EXPECT_EQ(velocity.y, -40.0f);
        EXPECT_NEAR(velocity.z, flat.z / length * 300.0f, 0.01f);
        walk.Stop();
    }
}

TEST_F(AutoPathTest, ArrivalNotifiesTheClientOnlyOnTheTargetMapAndMessagesTheTargetObject)
{
    struct Row {
        const char* what;
        uint32_t playerMap;
        uint32_t targetMap;
        uint64_t targetObject;
        size_t ends;
        size_t arrivals;
    };
    // Instance maps count as their base map: 5003 / 1000 gives 5, and 2005003 gives 5003 once the
    // millions are removed, hence 5 again. The client's notice depends on the map alone and the
    // message to the target object on the object id alone, so the rows cover both independently.
    const Row rows[] = {
        {"on the target map", 5, 5, kPlayerId, 1, 1},
        {"in an instance of it", 5003, 5, kPlayerId, 1, 1},
        {"instance numbers above a million", 2005003, 5, kPlayerId, 1, 1},
        {"on another map", 6, 5, kPlayerId, 0, 1},
        {"no target object", 5, 5, 0, 1, 0},
        {"another map, no target object", 6, 5, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_Engine.ClearRecordedMessages();
        SetPlayerMap(row.playerMap);
        Place(LTVector(40, 0, 100));
        m_Mover.m_Notices.clear();
        CAutoPathMovement walk(&m_Mover);
        // Straight along the bottom row: one waypoint, the end.
        ASSERT_EQ(walk.Start(Walk(LTVector(300, 0, 100), row.targetMap, row.targetObject)), 1);
        ASSERT_EQ(State().m_Path, std::vector<LTVector>({LTVector(300, 0, 100)}));
        Place(LTVector(280, 0, 110));
        // (280, 110) is about 22.4 units from the end, inside the 30-unit radius. This one tick
        // passes through state 2 and on to 3, hence the notices 1, 2, 3.
        EXPECT_EQ(walk.Tick(), 1);
        EXPECT_EQ(State().m_State, 3);
        EXPECT_TRUE(State().m_Path.empty());
        EXPECT_EQ(State().m_bPendingMapChange, 0u);
        EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({1, 2, 3}));
        EXPECT_EQ(Notices(INLMSG_MISSION_AUTOPATH_END).size(), row.ends);
        // The target map is cleared only together with the client's notice. On another map it is
        // kept, although the pending-change flag is reset in both cases.
        EXPECT_EQ(walk.GetTargetMapId(), row.ends ? 0u : row.targetMap);
        EXPECT_EQ(ArrivalsAtPlayer(), row.arrivals);
        // The arriving tick still answers 1; only the one after it answers 0, to say that the
        // movement is over.
        EXPECT_EQ(walk.Tick(), 0);
    }
}

} // namespace
