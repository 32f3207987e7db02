// The movement framework and the movement types without a path search:
// switching, the shared record, the halt and heading steps, and each type's
// start, tick and stop.
#include <array>
#include <cmath>
#include <cstring>

#include "BezierCurve.h"
#include "InlMsg.h"
#include "MovementTestSupport.h"
#include "Movements.h"

namespace {

// A movement that notes what is asked of it.
struct ScriptedMovement : IMovement {
    // The log is held by reference, so it must outlive the movement. Sharing one log among several
    // movements shows the order of calls across them.
    ScriptedMovement(uint32_t type, std::vector<std::string>& log, int32_t allow = 1)
        : m_nType(type), m_Log(log), m_nAllow(allow)
    {
    }
    uint32_t GetMoveType() override { return m_nType; }
    void Activate() override { m_Log.push_back("activate " + std::to_string(m_nType)); }
    void Stop() override { m_Log.push_back("stop " + std::to_string(m_nType)); }
    // The answer is fixed per object, whatever type is asked for; 0 makes a movement that refuses
    // to be replaced.
    int32_t AllowSwitch(uint32_t) override { return m_nAllow; }
    int32_t Start(const CMoveCommand&) override { return 1; }
    int32_t ApplyCommand(const CMoveCommand&) override { return 1; }
    int32_t Tick() override { return 0; }

    uint32_t m_nType;
    std::vector<std::string>& m_Log;
    int32_t m_nAllow;
};

// The blind data of a flight track: the section count, then per section its
// start, end and curvature (seven floats).
std::vector<uint8_t> TrackData(const std::vector<std::array<float, 7>>& sections)
{
    // Four bytes of count plus 28 per section: three sections take 4 + 3 * 28 = 88 bytes. The
    // value-initialised buffer is then filled without gaps, count first.
    std::vector<uint8_t> data(4 + sections.size() * 28);
    const uint32_t count = uint32_t(sections.size());
    std::memcpy(data.data(), &count, 4);
    for (size_t i = 0; i < sections.size(); ++i)
        std::memcpy(data.data() + 4 + i * 28, sections[i].data(), 28);
    return data;
}

// The rotation's up axis.
LTVector UpAxis(const LTRotation& r)
{
    const float x = r.m_Quat[0], y = r.m_Quat[1], z = r.m_Quat[2], w = r.m_Quat[3];
    // This is the y axis turned by the quaternion, which must have unit length. The identity (0,
    // 0, 0, 1) gives (0, 1, 0), and the y part is the cosine of the tilt, which the banking checks
    // rely on.
    return LTVector(2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x));
}

// The view range hooks count their calls here. They are globals so that the lambdas set as hooks
// need no captures; the track flight test zeroes them before use.
int g_nViewRangeOn = 0;
int g_nViewRangeOff = 0;

using MovementFrameworkTest = MovementTest;

// The type 8 movement is built with allow 0, so once it is current it blocks the later change to
// type 2. The log is cleared between steps, so each comparison covers just the calls of its own
// step.
TEST_F(MovementFrameworkTest, SwitchStopsTheOldAndActivatesTheNewUnlessSameRefusedOrMissing)
{
    std::vector<std::string> log;
    auto* factory = new CMovementFactory();
    auto* walk = new ScriptedMovement(1, log);
    auto* stubborn = new ScriptedMovement(8, log, 0);
    factory->Add(walk);
    factory->Add(stubborn);
    factory->Add(new ScriptedMovement(2, log));
    m_Mover.SetMovementFactory(factory);

    EXPECT_EQ(m_Mover.SetMovementType(1), 1);
    EXPECT_EQ(log, std::vector<std::string>({"activate 1"}));
    log.clear();
    // The same type: nothing stops.
    EXPECT_EQ(SwitchMovement(&m_Mover, walk, 1), walk);
    EXPECT_TRUE(log.empty());
    // A missing type stops nothing.
    EXPECT_EQ(SwitchMovement(&m_Mover, walk, 6), nullptr);
    // The two calls report an absent type differently: SwitchMovement gives null, SetMovementType
    // gives 0 and leaves the current movement in place.
    EXPECT_EQ(m_Mover.SetMovementType(6), 0);
    EXPECT_EQ(m_Mover.GetCurrentMovement(), walk);
    EXPECT_TRUE(log.empty());
    // Else stop, then activate.
    EXPECT_EQ(m_Mover.SetMovementType(8), 1);
    EXPECT_EQ(log, std::vector<std::string>({"stop 1", "activate 8"}));
    // From here on an empty log proves that neither Stop nor Activate ran.
    log.clear();
    // A refusing movement stays current.
    EXPECT_EQ(m_Mover.SetMovementType(2), 1);
    EXPECT_EQ(m_Mover.GetCurrentMovement(), stubborn);
    EXPECT_TRUE(log.empty());
}

// These are the numbers later tests build on: 300 is the speed of a walk, 2 and 50 turn up as
// engine speeds on start and halt, and state 3 is rest.
TEST_F(MovementFrameworkTest, ANewRecordHoldsItsInitialValues)
{
    const CMoveState state;
    EXPECT_EQ(state.m_nTag, 1);
    EXPECT_EQ(state.m_State, 3);
    EXPECT_EQ(state.m_Velocity, LTVector());
    EXPECT_EQ(state.m_Rotation, LTRotation(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(state.m_Target, LTVector());
    EXPECT_EQ(state.m_fMoveSpeed, 300.0f);
    EXPECT_EQ(state.m_fHaltFactor, 50.0f);
    EXPECT_EQ(state.m_fMoveFactor, 2.0f);
    EXPECT_EQ(state.m_fJumpStartTime, 0.0f);
    EXPECT_EQ(state.m_Flags, 0u);
    EXPECT_EQ(state.m_pFlightRecord, nullptr);
    EXPECT_EQ(state.m_pFlightTrack, nullptr);
    EXPECT_EQ(state.m_fBankFactor, 0.0f);
    EXPECT_EQ(state.m_fPrevBankAngle, 0.0f);
    EXPECT_TRUE(state.m_Path.empty());
    EXPECT_EQ(state.m_bPendingMapChange, 0u);
    EXPECT_EQ(state.m_nTargetObjectId, 0u);
}

// AllowSwitch depends on three things: the movement asked, the state in the shared record and the
// type wanted. The table walks through combinations of them.
TEST_F(MovementFrameworkTest, TheFactoryHoldsTypesOneToEightAndTheStopAndSwitchTableHolds)
{
    std::unique_ptr<CMovementFactory> factory(CreateMovementFactory(&m_Mover));
    ASSERT_NE(factory, nullptr);
    for (uint32_t type = 1; type <= 8; ++type) {
        IMovement* movement = factory->GetMovement(type);
        ASSERT_NE(movement, nullptr) << type;
        EXPECT_EQ(movement->GetMoveType(), type);
    }
    EXPECT_EQ(factory->GetMovement(9), nullptr);

    // One question to AllowSwitch: the movement asked, the state the record holds at that moment,
    // the type that wants to take over, and the expected answer.
    struct Row {
        uint32_t type;
        int32_t state;
        uint32_t newType;
        int32_t allow;
    };
    // The wanted type can matter as much as the state: type 3 in state 5 refuses type 1 but gives
    // way to type 4. Type 8 refuses in state 2 and gives way in state 3.
    const Row rows[] = {
        {1, 2, 3, 1}, {2, 2, 3, 1},  {5, 1, 3, 1},  {6, 2, 1, 1}, {3, 5, 1, 0},  {3, 5, 4, 1}, {3, 4, 5, 1},
        {3, 9, 7, 1}, {3, 10, 1, 1}, {4, 11, 1, 0}, {4, 12, 5, 0}, {4, 13, 1, 1}, {7, 12, 4, 0}, {7, 3, 1, 1},
        {8, 2, 1, 0}, {8, 3, 1, 1},
    };
    for (const Row& row : rows) {
        // The movements were made for this mover and read its record, so writing the state here is
        // enough to put them in that situation without a start or a tick.
        State().m_State = row.state;
        EXPECT_EQ(factory->GetMovement(row.type)->AllowSwitch(row.newType), row.allow)
            << row.type << " in " << row.state << " to " << row.newType;
    }
    // The loop leaves the last row's state behind; 3 is the value a new record starts with.
    State().m_State = 3;
}

// A halt on a moving object clears the velocity and sets the engine speed to 50. Starting with
// velocity (5, 0, 0) and speed 0 makes either write visible.
TEST_F(MovementFrameworkTest, TheHaltStepOnAnIdleObjectTouchesNothing)
{
    CPointMovement point(&m_Mover);
    const LTVector moving(5.0f, 0.0f, 0.0f);
    Physics()->SetVelocity(m_Mover.m_hObject, &moving);
    // These are the resting states the other tests arrive at: 3 after a walk, 10 after a jump and
    // 13 after a flight.
    for (int32_t idle : {3, 10, 13}) {
        State().m_State = idle;
        // The command counts as taken, with result 1, even though there is nothing to halt.
        EXPECT_EQ(point.ApplyCommand(Command(1)), 1);
        EXPECT_EQ(State().m_State, idle);
    }
    EXPECT_TRUE(m_Mover.m_Notices.empty());
    EXPECT_EQ(m_Engine.GetObjectVelocity(m_Mover.m_hObject), moving);
    EXPECT_EQ(m_Engine.GetObjectSpeed(m_Mover.m_hObject), 0.0f);
}

TEST_F(MovementFrameworkTest, APointWalkStartsSteersKeepingTheEngineYAndHaltsWhenPassed)
{
    CPointMovement point(&m_Mover);
    EXPECT_EQ(point.Start(Command(2, LTVector(300, 0, 0))), 0); // another type
    // The direction to the target is (1, 0, 0) and the move speed 300, which gives the velocity
    // (300, 0, 0). Start leaves state 1; the first tick moves on to 2.
    ASSERT_EQ(point.Start(Command(1, LTVector(300, 0, 0))), 1);
    EXPECT_EQ(State().m_State, 1);
    EXPECT_EQ(State().m_Velocity, LTVector(300, 0, 0));
    // The value equals the record's initial m_fMoveFactor; after the halt below the speed equals
    // m_fHaltFactor, 50.
    EXPECT_EQ(m_Engine.GetObjectSpeed(m_Mover.m_hObject), 2.0f);
    // The engine's vertical motion stays.
    const LTVector falling(300.0f, -40.0f, 0.0f);
    // The vertical part is written to the engine and not to the record, so a tick that copied the
    // record's velocity as it stands would lose the -40.
    Physics()->SetVelocity(m_Mover.m_hObject, &falling);
    EXPECT_EQ(point.Tick(), 1);
    EXPECT_EQ(State().m_State, 2);
    EXPECT_EQ(m_Engine.GetObjectVelocity(m_Mover.m_hObject), LTVector(300.0f, -40.0f, 0.0f));
    // Past the target: halted.
    Place(LTVector(310, 0, 0));
    EXPECT_EQ(point.Tick(), 1);
    EXPECT_EQ(State().m_State, 3);
    EXPECT_EQ(m_Engine.GetObjectVelocity(m_Mover.m_hObject), LTVector());
    EXPECT_EQ(m_Engine.GetObjectSpeed(m_Mover.m_hObject), 50.0f);
    // One notice per state change: 1 from Start, 2 from the first tick and 3 from the halt. The
    // tick that follows finds the object at rest and returns 0.
    EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({1, 2, 3}));
    EXPECT_EQ(point.Tick(), 0);
}

// Start aims along +z at 100, then the object is placed at 150. The test covers passing the target
// before any tick has run, where no earlier tick could have seen the object in front of it.
TEST_F(MovementFrameworkTest, APointWhoseTargetIsBehindHaltsOnTheFirstTick)
{
    CPointMovement point(&m_Mover);
    ASSERT_EQ(point.Start(Command(1, LTVector(0, 0, 100))), 1);
    // The object was pushed past the target before its first update.
    Place(LTVector(0, 0, 150));
    // This single tick makes two changes, 1 to 2 and 2 to 3, so the notices are the same as for a
    // walk that took several ticks.
    EXPECT_EQ(point.Tick(), 1);
    EXPECT_EQ(State().m_State, 3);
    EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({1, 2, 3}));
}

TEST_F(MovementFrameworkTest, ACommandForAnObjectWithoutRecordOrOwnerIsRefused)
{
    // With a null owner there is no record to read, so both calls must return 0 before they touch
    // any state.
    CPointMovement orphan(nullptr);
    EXPECT_EQ(orphan.Start(Command(1, LTVector(1, 0, 0))), 0);
    EXPECT_EQ(orphan.Tick(), 0);
}

// The clock drives the jump: it is moved by hand before the ticks, and a tick compares the time
// since Start. The states run 4, 5, 8, 10, with the velocity written to the engine only after the
// wind-up.
TEST_F(MovementFrameworkTest, AJumpWindsUpRisesFallsAtPointNineAndLandsBelowZero)
{
    CJumpMovement jump(&m_Mover);
    // The jump state notices depend on this id. The next test keeps the fixture's id 77 and gets
    // none.
    m_Mover.SetObjectId(g_pServerObjectMgr->GetPlayerId()); // the main player
    Place(LTVector(0, 100, 0));
    // An odd velocity that no jump would produce, so finding it unchanged after the first tick
    // proves that the wind-up did not write one.
    const LTVector before(1.0f, 2.0f, 3.0f);
    Physics()->SetVelocity(m_Mover.m_hObject, &before);
    CMoveCommand command = Command(3);
    command.m_Direction = LTVector(1, 0, 0);
    ASSERT_EQ(jump.Start(command), 1);
    EXPECT_EQ(State().m_State, 4);
    // The horizontal part is the direction times the move speed of 300; the upward part starts at
    // 1200.
    EXPECT_EQ(State().m_Velocity, LTVector(300.0f, 1200.0f, 0.0f));
    // A second jump in the air is refused.
    EXPECT_EQ(jump.Start(command), 0);
    // Still one notice after the refused second start, so a refusal sends nothing.
    ASSERT_EQ(Notices(INLMSG_JUMP_STATE).size(), 1u);
    // The bit is 1 when the jump starts and 0 when it lands. Reading begins at bit 64, behind the
    // group and event ids.
    EXPECT_EQ(BitCursor(Notices(INLMSG_JUMP_STATE)[0], 64).U(1), 1u);

    KyvClockAdvance(100);
    EXPECT_EQ(jump.Tick(), 1);
    EXPECT_EQ(m_Engine.GetObjectVelocity(m_Mover.m_hObject), before); // the wind-up
    KyvClockAdvance(400);                                              // t = 0.5
    jump.Tick();
    EXPECT_EQ(State().m_State, 4);
    // Half a second after Start the upward velocity has dropped from 1200 to 200. The tolerance
    // leaves room for float time.
    EXPECT_NEAR(m_Engine.GetObjectVelocity(m_Mover.m_hObject).y, 200.0f, 0.5f);
    // The steps add up to 100 + 400 + 401 = 901 ms. The extra millisecond keeps rounding from
    // leaving the time just under the 0.9 limit.
    KyvClockAdvance(401); // t = 0.9 (engine seconds are floats)
    jump.Tick();
    EXPECT_EQ(State().m_State, 5);
    // Falling above the ground without a surface: on.
    KyvClockAdvance(50);
    jump.Tick();
    EXPECT_EQ(State().m_State, 5);
    Place(LTVector(0, -1, 0));
    jump.Tick();
    // Landing takes two ticks: the first enters state 8 and the second comes to rest in 10, the
    // state from which a new jump is accepted.
    EXPECT_EQ(State().m_State, 8);
    jump.Tick();
    EXPECT_EQ(State().m_State, 10);
    EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({4, 5, 8, 10}));
    const auto notices = Notices(INLMSG_JUMP_STATE);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(BitCursor(notices[1], 64).U(1), 0u);
    // Landed: a new jump is taken.
    EXPECT_EQ(jump.Start(command), 1);
}

// The mover stays at height 500 throughout, which rules out the landing below zero, so the
// standing surface alone can end the fall.
TEST_F(MovementFrameworkTest, AFallingJumpLandsOnAStandingSurface)
{
    CJumpMovement jump(&m_Mover);
    Place(LTVector(0, 500, 0));
    ASSERT_EQ(jump.Start(Command(3)), 1);
    // One step beyond 0.9 s: the first tick goes straight from the rise to state 5, with no tick
    // during the wind-up or the rise.
    KyvClockAdvance(950);
    jump.Tick();
    ASSERT_EQ(State().m_State, 5);
    jump.Tick();
    EXPECT_EQ(State().m_State, 5);
    m_Engine.SetStandingSurface(m_Mover.m_hObject, m_Engine.CreateTestObject("floor"));
    jump.Tick();
    EXPECT_EQ(State().m_State, 8);
    // Not the main player: no jump notices.
    EXPECT_TRUE(Notices(INLMSG_JUMP_STATE).empty());
}

// Both starts return 0 for different reasons. The first changes nothing in the record; the second
// finds a flight under way and still takes over the command's time offset.
TEST_F(MovementFrameworkTest, ATrackFlightWithoutItsTrackIsRefusedAndAFlightInTheAirOnlyShiftsItsClock)
{
    FlightDisplayTemplate& flight = AddFlight(5, 400.0f);
    CFlyMovement fly(&m_Mover);
    CMoveCommand command = Command(4);
    command.m_FlightId = 5;
    EXPECT_EQ(fly.Start(command), 0); // no "pfly5a"
    EXPECT_EQ(State().m_State, 3);
    EXPECT_EQ(State().m_pFlightRecord, nullptr);

    // The flight is put in the air by hand, since flight 5 has no track to start on.
    State().m_State = 12;
    State().m_pFlightRecord = &flight;
    command.m_fTimeOffset = 2.0f;
    EXPECT_EQ(fly.Start(command), 0);
    // Moving the start time 2 s into the past makes the flight count as 2 s further on; at speed
    // 400 that is 800 units of track.
    EXPECT_FLOAT_EQ(State().m_fFlightStartTime, Now() - 2.0f);
    EXPECT_EQ(State().m_fFlightTimeOffset, 2.0f);
}

// The distance flown is speed times elapsed time, and it picks the section and the place in it. At
// 400 units a second 125 ms are 50 units, and the three sections of 100 end at 300. The test steps
// the clock along the track, then past its end.
TEST_F(MovementFrameworkTest, ATrackFlightFollowsItsTrackBanksWithTheCurvatureAndLandsPastItsEnd)
{
    // Three 100-unit sections: along x straight, along x curving, along z
    // curving the other way.
    m_Engine.SetBlindObjectData(3, BezierCurve::kCurveDataKind,
                                TrackData({{0, 500, 0, 100, 500, 0, 0.0f},
                                           {100, 500, 0, 200, 500, 0, 0.01f},
                                           {200, 500, 0, 200, 500, 100, -0.02f}}));
    ObjectCreateStruct create{};
    ASSERT_NE(m_Engine.CreateWorldObject("BezierCurve",
                                         {CWorldProp::Text("Name", "pfly7a"), CWorldProp::Real("LineDataIndex", 3.0f),
                                          CWorldProp::Real("SectionLength", 100.0f)},
                                         &create),
              nullptr);
    FlightDisplayTemplate& flight = AddFlight(7, 400.0f); // bank factor 400^2 x 0.0002 = 32
    flight.fLandingPointX = 250.0f;
    flight.fLandingPointY = 0.0f;
    flight.fLandingPointZ = 120.0f;
    MovementShellHooks hooks;
    hooks.pApplyFlightViewRange = [] { ++g_nViewRangeOn; };
    hooks.pRevertFlightViewRange = [] { ++g_nViewRangeOff; };
    // The hooks are shared beyond this fixture, so the set in place before is kept here and put
    // back as the last step.
    const MovementShellHooks saved = GetMovementShellHooks();
    SetMovementShellHooks(hooks);
    g_nViewRangeOn = g_nViewRangeOff = 0;
    m_Mover.m_nKind = kObjectKindServerPlayer;

    CFlyMovement fly(&m_Mover);
    CMoveCommand command = Command(4);
    command.m_FlightId = 7;
    ASSERT_EQ(fly.Start(command), 1);
    EXPECT_EQ(State().m_State, 11);
    EXPECT_FLOAT_EQ(State().m_fBankFactor, 32.0f);
    // Of the three masked bits, a started flight has 0x200000 set and the two of 0x22000 clear.
    // The landing turns this round, as the same mask shows below.
    EXPECT_EQ(Flags(m_Mover.m_hObject, 0) & 0x222000u, 0x200000u);
    EXPECT_EQ(FlyStateBits(Notices(INLMSG_FLYSTATE)), std::vector<uint32_t>({1}));
    EXPECT_EQ(g_nViewRangeOn, 1);

    // What one tick must produce. The time is the step since the previous row, not the time since
    // Start.
    struct Row {
        uint32_t advanceMs;
        LTVector position;
        LTVector direction;
        float curvature;
    };
    // The steps add up to 125, 375 and 625 ms, so 50, 150 and 250 units. The last is 50 into the
    // third section, which runs along z from (200, 500, 0), hence (200, 500, 50).
    const Row rows[] = {
        {125, LTVector(50, 500, 0), LTVector(1, 0, 0), 0.0f},     // d = 50
        {250, LTVector(150, 500, 0), LTVector(1, 0, 0), 0.01f},   // d = 150
        {250, LTVector(200, 500, 50), LTVector(0, 0, 1), -0.02f}, // d = 250
    };
    std::vector<float> sides;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.position.x + row.position.z);
        KyvClockAdvance(row.advanceMs);
        EXPECT_EQ(fly.Tick(), 1);
        // The first tick turns 11 into 12 and later ones stay there, so the notices after the loop
        // hold each number once.
        EXPECT_EQ(State().m_State, 12);
        const LTVector at = Position();
        EXPECT_NEAR(at.x, row.position.x, 0.1f);
        EXPECT_NEAR(at.y, row.position.y, 0.1f);
        EXPECT_NEAR(at.z, row.position.z, 0.1f);
        const LTVector forward = Move::Forward(State().m_Rotation);
        EXPECT_NEAR(forward.x, row.direction.x, 1e-4f);
        EXPECT_NEAR(forward.z, row.direction.z, 1e-4f);
        // Banked about the flight direction by atan(curvature x 32): the up
        // axis leans sideways by the bank angle, never forwards.
        const float bank = std::atan2(row.curvature * 32.0f, 1.0f);
        const LTVector up = UpAxis(State().m_Rotation);
        EXPECT_NEAR(up.y, std::cos(bank), 1e-4f);
        // The part of the up axis across the flight direction. Its size must be the sine of the
        // bank angle; its sign tells the side, which is compared between sections after the loop.
        const float side = up.x * row.direction.z - up.z * row.direction.x;
        EXPECT_NEAR(std::fabs(side), std::fabs(std::sin(bank)), 1e-4f);
        EXPECT_NEAR(up.x * row.direction.x + up.z * row.direction.z, 0.0f, 1e-4f);
        sides.push_back(side);
    }
    // Curving the other way banks to the other side.
    ASSERT_EQ(sides.size(), 3u);
    // A negative product means opposite signs, so the check does not depend on which side counts
    // as positive.
    EXPECT_LT(sides[1] * sides[2], 0.0f);
    EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({11, 12}));

    // A previous bank angle (none of the movements writes one) limits the
    // change to 0.0314 rad a tick.
    State().m_fPrevBankAngle = 0.1f;
    // 25 ms at speed 400 add 10 units to the 250 flown.
    KyvClockAdvance(25); // d = 260, curvature -0.02
    EXPECT_EQ(fly.Tick(), 1);
    // The curvature asks for about -0.57 rad, but from 0.1 one tick may go only to 0.1 - 0.0314 =
    // 0.0686 rad.
    EXPECT_NEAR(UpAxis(State().m_Rotation).y, std::cos(0.1f - 0.03141593f), 1e-4f);
    // Zero turns the limit off again. The rows above ran with zero and reached their full bank in
    // a single tick.
    State().m_fPrevBankAngle = 0.0f;

    // Past the track's end: landed on the landing point.
    KyvClockAdvance(200); // d = 340
    EXPECT_EQ(fly.Tick(), 1);
    EXPECT_EQ(State().m_State, 13);
    // The landing point comes from the flight record; the track itself ends at (200, 500, 100).
    EXPECT_EQ(Position(), LTVector(250, 0, 120));
    EXPECT_EQ(Flags(m_Mover.m_hObject, 0) & 0x222000u, 0x22000u);
    EXPECT_EQ(m_Mover.m_Notices, std::vector<uint32_t>({11, 12, 13}));
    // One bit per change: 1 at the start and 0 at the landing, with none sent by the ticks
    // between.
    EXPECT_EQ(FlyStateBits(Notices(INLMSG_FLYSTATE)), std::vector<uint32_t>({1, 0}));
    EXPECT_EQ(g_nViewRangeOff, 1);
    EXPECT_EQ(fly.Tick(), 0);
    SetMovementShellHooks(saved);
}

// The record is set to state 12 by hand and has no track, so this shows that a landing needs just
// the flight record.
TEST_F(MovementFrameworkTest, TheServerPlayersFlightLandingSendsTheFlyStateAndPlacesItOnTheLandingPoint)
{
    FlightDisplayTemplate& flight = AddFlight(6, 400.0f);
    flight.fLandingPointX = 10.0f;
    flight.fLandingPointY = 20.0f;
    flight.fLandingPointZ = 30.0f;
    m_Mover.m_nKind = kObjectKindServerPlayer;
    CFlyMovement fly(&m_Mover);
    State().m_State = 12;
    State().m_pFlightRecord = &flight;
    // Two bits are set beforehand; the landing has to clear bit 0.
    State().m_Flags = 3;
    // On an object in the air ApplyCommand ends the flight at once, without waiting for a tick or
    // the end of a track.
    EXPECT_EQ(fly.ApplyCommand(Command(4)), 1);
    EXPECT_EQ(State().m_State, 13);
    EXPECT_EQ(Position(), LTVector(10, 20, 30));
    EXPECT_EQ(State().m_Flags & 1u, 0u);
    const auto notices = Notices(INLMSG_FLYSTATE);
    ASSERT_EQ(notices.size(), 1u);
    // The payload is a 32-bit 2048 followed by the state bit, 0 for landed, and nothing after it.
    BitCursor cursor(notices[0], 64);
    EXPECT_EQ(cursor.U(32), 2048u);
    EXPECT_EQ(cursor.U(1), 0u);
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(Flags(m_Mover.m_hObject, 0) & 0x22000u, 0x22000u);
}

TEST_F(MovementFrameworkTest, ARushSendsNoStateNoticesAndRefusesSwitchesUntilHalted)
{
    CRushMove rush(&m_Mover);
    CMoveCommand command = Command(8, LTVector(0, 0, 1000));
    // The rush takes its speed from the command, so the velocity below is 900 along z and not the
    // record's 300.
    command.m_fRushSpeed = 900.0f;
    ASSERT_EQ(rush.Start(command), 1);
    EXPECT_EQ(State().m_Velocity, LTVector(0, 0, 900));
    // The refusal holds right after Start, before the first tick; it ends with the halt, when
    // state 3 lets type 1 in.
    EXPECT_EQ(rush.AllowSwitch(1), 0);
    EXPECT_EQ(rush.Tick(), 1);
    EXPECT_EQ(State().m_State, 2);
    // Another type reaches the rush: Start refuses it, ApplyCommand halts.
    EXPECT_EQ(rush.Start(Command(1, LTVector(5, 0, 0))), 0);
    EXPECT_EQ(rush.ApplyCommand(Command(1)), 1);
    EXPECT_EQ(State().m_State, 3);
    EXPECT_EQ(rush.AllowSwitch(1), 1);
    // The record went through 1, 2 and 3 like a point walk, which would have noted each change.
    EXPECT_TRUE(m_Mover.m_Notices.empty());
}

TEST_F(MovementFrameworkTest, TransmitEndsEveryCommandAtRest)
{
    CTransmitMovement transmit(&m_Mover);
    // A moving, a flying and a resting object: the earlier state must make no difference to the
    // result.
    for (int32_t before : {2, 12, 3}) {
        State().m_State = before;
        EXPECT_EQ(transmit.Start(Command(5, LTVector(100, 0, 200))), 1);
        EXPECT_EQ(State().m_State, 3);
        // The height is left out of the check; x and z must be the target's. No tick is needed,
        // and Tick has nothing to do afterwards.
        EXPECT_EQ(Position().x, 100.0f);
        EXPECT_EQ(Position().z, 200.0f);
    }
    EXPECT_EQ(transmit.Tick(), 0);
}

// The command has type 1, as for a point walk, yet this movement accepts it. A later command of
// type 7 does not start anything new but halts the walk.
TEST_F(MovementFrameworkTest, TheNpcMovementTakesAnyTypeAndKeepsTheStartPoint)
{
    CNpcMove npc(&m_Mover);
    CMoveCommand command = Command(1, LTVector(0, 0, 500));
    command.m_Flags = 1;
    // The start point differs from the mover's place, so the position check after Start shows that
    // the object was moved there before any tick.
    command.m_StartPosition = LTVector(0, 0, 10);
    ASSERT_EQ(npc.Start(command), 1);
    EXPECT_EQ(State().m_CommandStart, LTVector(0, 0, 10));
    EXPECT_EQ(Position(), LTVector(0, 0, 10));
    EXPECT_EQ(State().m_State, 1);
    EXPECT_EQ(npc.ApplyCommand(Command(7)), 1);
    EXPECT_EQ(State().m_State, 3);
}

} // namespace
