// Projectiles flying straight and homing, the returning soul, and the
// occluder volume's effect data.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "DynamicOccluderVolume.h"
#include "EffectLog.h"
#include "TrackObjects.h"
#include "WorldTestSupport.h"

namespace {

// Creates objects by class name through the server, launches them with a setup record and runs
// frames of 50 ms. The tests judge a flight from outside, by positions, by whether the object is
// still alive, and by the effect messages the engine recorded.
class TrackTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // At this frame length a speed of 100 moves an object 100 x 0.05 = 5 units a frame, which
        // is the basis of the distances expected below.
        Run(50); // frames from here on last 50 ms
    }
    void TearDown() override
    {
        // Has to come before the base class takes the world down, so that the objects are released
        // while their server still exists.
        m_Engine.ReleaseObjectClasses();
        WorldTest::TearDown();
    }
    // Returns null when the class has another type than T, which the registration test uses to
    // tell the classes apart.
    template <typename T>
    T* Create(const char* className, const LTVector& at)
    {
        ObjectCreateStruct create{};
        create.m_Pos = at;
        create.m_Scale = LTVector(1, 1, 1);
        return dynamic_cast<T*>(Server()->CreateObject(Server()->GetClass(className), &create));
    }
    // Setup already sends effect messages, so a test can read them before it runs a frame.
    KyvTrackBase* Launch(const char* className, const TrackSetupRecord& setup, const LTVector& at = LTVector())
    {
        KyvTrackBase* track = Create<KyvTrackBase>(className, at);
        if (track)
            track->Setup(setup);
        return track;
    }
    HOBJECT MakeObject(const char* name, const LTVector& at)
    {
        HOBJECT object = m_Engine.CreateTestObject(name);
        Server()->SetObjectPos(object, &at);
        return object;
    }
    LTVector Position(HOBJECT object)
    {
        LTVector position;
        Server()->GetObjectPos(object, &position);
        return position;
    }
    // At most size - 1 characters are copied, so the last byte of each name field is never written
    // and a long name cannot fill the field completely. A null moved object makes the track move
    // itself.
    static TrackSetupRecord Setup(const LTVector& velocity, const char* startFx, const char* secondFx, HOBJECT moved,
                                  HOBJECT target, float maxDistance = 0.0f)
    {
        TrackSetupRecord setup;
        setup.m_vVelocity = velocity;
        std::strncpy(setup.m_szStartFx, startFx, sizeof(setup.m_szStartFx) - 1);
        std::strncpy(setup.m_szSecondFx, secondFx, sizeof(setup.m_szSecondFx) - 1);
        setup.m_hMovedObject = moved;
        setup.m_hTarget = target;
        setup.m_fMaxDistance = maxDistance;
        return setup;
    }
    // Frames until the object is gone, at most 'limit'; the frames run.
    int FramesUntilGone(HOBJECT object, int limit)
    {
        for (int frame = 1; frame <= limit; ++frame) {
            // The frame runs before the check, so a result of 1 means the object went in the very
            // first frame.
            Run(50);
            if (!m_Engine.IsObjectAlive(object))
                return frame;
        }
        // No expected count is negative, so an object that outlives the limit makes the comparison
        // fail.
        return -1;
    }
};

} // namespace

// All four names create an object, but KyvMagicSoul is not a KyvTrackBase, so the cast to it gives
// null. The second creation as BaseClass proves that this null comes from the type and not from a
// missing class.
TEST_F(TrackTest, TheTrackClassesAreRegisteredForTrackObjects)
{
    for (const char* name : {"KyvTrackBase", "KyvLinearMotion", "KyvTraceObject", "KyvMagicSoul"}) {
        KyvTrackBase* track = Create<KyvTrackBase>(name, LTVector());
        BaseClass* object = Create<BaseClass>(name, LTVector());
        ASSERT_NE(object, nullptr) << name;
        EXPECT_EQ(track != nullptr, std::strcmp(name, "KyvMagicSoul") != 0) << name;
    }
    ASSERT_NE(Create<DynamicOccluderVolume>("DynamicOccluderVolume", LTVector()), nullptr);
}

// The flight ends on the step after which the distance covered is greater than the limit: 5 passes
// 4.9, 10 passes 9.9, and 10.1 needs the third step to 15. The last step is not shortened, so the
// bolt ends at 15 and not at 10.1. A limit of 0 ends after one step.
TEST_F(TrackTest, ALinearMotionFinishesOnTheStepThatPassesItsDistance)
{
    const struct {
        float maxDistance;
        int frames; // 5 units a frame
    } cases[] = {{0.0f, 1}, {4.9f, 1}, {9.9f, 2}, {10.1f, 3}};
    for (const auto& c : cases) {
        m_Engine.ClearRecordedMessages();
        HOBJECT bolt = MakeObject("bolt", LTVector());
        // The track and the bolt are separate objects. The finish removes just the track, so the
        // bolt can still be asked for its position and id afterwards.
        HOBJECT track = Launch("KyvLinearMotion", Setup(LTVector(100, 0, 0), "arrow", "", bolt, nullptr, c.maxDistance))
                            ->m_hObject;
        EXPECT_EQ(FramesUntilGone(track, 10), c.frames) << c.maxDistance;
        // The finishing step still moves the object.
        EXPECT_NEAR(Position(bolt).x, 5.0f * float(c.frames), 1e-3f) << c.maxDistance;
        const std::string id = Id(bolt);
        EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play arrow on " + id + " 131073",
                                                                   "end arrow on " + id + " 1"}))
            << c.maxDistance;
    }
}

// The velocity runs along z while the target lies on the x axis: the target receives the effect
// but does not steer the flight. After one frame the track is at 200 x 0.05 = 10.
TEST_F(TrackTest, ALinearMotionPlaysTheHitEffectOnItsTargetAtOnceAndMovesItself)
{
    HOBJECT target = MakeObject("target", LTVector(300, 0, 0));
    KyvTrackBase* track = Launch("KyvLinearMotion", Setup(LTVector(0, 0, 200), "", "hit", nullptr, target, 100.0f));
    EXPECT_EQ(track->GetMovedObject(), track->m_hObject) << "no moved object: the track itself";
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play hit on " + Id(target) + " 0"}));
    Run(50);
    EXPECT_NEAR(Position(track->m_hObject).z, 10.0f, 1e-3f);
    EXPECT_EQ(EffectLines(m_Engine).size(), 1u) << "no start effect: nothing to end";
}

// One distance is too great for homing and the other too small. In both cases the first frame puts
// the missile exactly on the target, although its velocity points elsewhere, then plays the hit
// effect and ends the trail.
TEST_F(TrackTest, ATraceObjectTooNearOrTooFarSnapsOntoItsTargetAndFinishes)
{
    for (float distance : {2000.5f, 19.9f}) {
        m_Engine.ClearRecordedMessages();
        HOBJECT missile = MakeObject("missile", LTVector());
        HOBJECT target = MakeObject("target", LTVector(distance, 0, 0));
        HOBJECT track = Launch("KyvTraceObject", Setup(LTVector(0, 0, 10), "trail", "boom", missile, target))->m_hObject;
        EXPECT_EQ(FramesUntilGone(track, 1), 1) << distance;
        EXPECT_EQ(Position(missile), LTVector(distance, 0, 0)) << distance;
        EXPECT_EQ(EffectLines(m_Engine),
                  (std::vector<std::string>{"play trail on " + Id(missile) + " 131073", "play boom on " + Id(target) + " 0",
                                            "end trail on " + Id(missile) + " 1"}))
            << distance;
    }
}

// Unlike the snap in the test before, this finish leaves the missile where it was, at the origin.
// The hit effect still plays on the target.
TEST_F(TrackTest, ATraceObjectWhoseStepWouldPassTheTargetFinishesUnmoved)
{
    HOBJECT missile = MakeObject("missile", LTVector());
    HOBJECT target = MakeObject("target", LTVector(30, 0, 0));
    // 1000 x 1.06 x 0.05 = 53 units: past the target 30 units away.
    HOBJECT track = Launch("KyvTraceObject", Setup(LTVector(1000, 0, 0), "", "boom", missile, target))->m_hObject;
    EXPECT_EQ(FramesUntilGone(track, 1), 1);
    EXPECT_EQ(Position(missile), LTVector());
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play boom on " + Id(target) + " 0"}));
}

// The launch is at a right angle to the target, so a position with both x and z above 0 after one
// frame shows a curve and not an instant turn.
TEST_F(TrackTest, ATraceObjectCurvesInSpeedingUpAndArrives)
{
    HOBJECT target = MakeObject("target", LTVector(500, 0, 0));
    auto* trace = static_cast<KyvTraceObject*>(
        Launch("KyvTraceObject", Setup(LTVector(0, 0, 200), "", "boom", nullptr, target), LTVector()));
    // Kept as a handle because the track object is gone after its arrival and the pointer must not
    // be used then.
    const HOBJECT self = trace->m_hObject;
    Run(50);
    const LTVector first = Position(self);
    EXPECT_GT(first.x, 0.0f) << "turned toward the target";
    EXPECT_GT(first.z, 0.0f) << "not yet straight at it";
    EXPECT_TRUE(trace->IsTurning());
    const LTVector velocity = trace->GetVelocity();
    // A step raises the speed by the factor 1.06, so 200 becomes 212. The length of the whole
    // vector is compared because the turn spreads it over the axes.
    EXPECT_NEAR(std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z), 212.0f, 0.01f);
    LTRotation facing;
    Server()->GetObjectRotation(self, &facing);
    EXPECT_NE(facing, LTRotation()) << "turned to its flight";

    m_Engine.ClearRecordedMessages();
    const int frames = FramesUntilGone(self, 100);
    EXPECT_GT(frames, 1);
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play boom on " + Id(target) + " 0"}));
}

// The target is removed between two frames. The next frame ends the flight, and the hit effect is
// left out because there is no object to play it on.
TEST_F(TrackTest, ATraceObjectWhoseTargetGoesAwayFinishesWithoutTheHitEffect)
{
    HOBJECT target = MakeObject("target", LTVector(500, 0, 0));
    HOBJECT track = Launch("KyvTraceObject", Setup(LTVector(100, 0, 0), "", "boom", nullptr, target))->m_hObject;
    Run(50);
    ASSERT_TRUE(m_Engine.IsObjectAlive(track));
    Server()->RemoveObject(target);
    EXPECT_EQ(FramesUntilGone(track, 1), 1);
    EXPECT_TRUE(EffectLines(m_Engine).empty());
}

// --- the soul ------------------------------------------------------------------------

namespace {

// The owner stands at z = 300 and its model has a socket 50 above its origin, so the point the
// soul has to reach is (0, 50, 300), not the owner's position.
class MagicSoulTest : public TrackTest {
protected:
    void SetUp() override
    {
        TrackTest::SetUp();
        CModelDesc model;
        model.m_Sockets.push_back({"GUI", LTVector(0, 50, 0)});
        m_Engine.RegisterModel("Models\\owner.ltb", model);
        m_hOwner = MakeObject("owner", LTVector(0, 0, 300));
        ObjectCreateStruct files{};
        std::strcpy(files.m_Filename, "Models\\owner.ltb");
        Common()->SetObjectFilenames(m_hOwner, &files);
        m_pSoul = Create<KyvMagicSoul>("KyvMagicSoul", LTVector());
        ASSERT_NE(m_pSoul, nullptr);
    }
    // SetFlight takes its start time on the server's clock, so with this value the delay counts
    // from the current frame.
    float Now() { return Server()->GetTime(); }

    HOBJECT m_hOwner = nullptr;
    KyvMagicSoul* m_pSoul = nullptr;
};

} // namespace

// A negative delay never runs out, so the soul keeps its drift velocity: 20 units a second for 2
// seconds is 40. No effect message is sent, because the phase does not change.
TEST_F(MagicSoulTest, WithANegativeDelayTheSoulDriftsForEver)
{
    m_pSoul->SetFlight(Now(), -1.0f, 100.0f, LTVector(20, 0, 0), m_hOwner, "a", "b");
    Run(2000);
    EXPECT_EQ(m_pSoul->GetPhase(), KyvMagicSoul::kDrift);
    EXPECT_NEAR(Position(m_pSoul->m_hObject).x, 40.0f, 1e-2f);
    EXPECT_TRUE(EffectLines(m_Engine).empty());
}

// The delay of 0.175 seconds falls between two frames: at 150 ms the soul still drifts, at 200 ms
// it has begun to turn. That change ends the first effect, starts the second and fixes the target
// point at the socket.
TEST_F(MagicSoulTest, TheSoulDriftsTurnsAndHomesOnItsOwnersSocket)
{
    const HOBJECT soul = m_pSoul->m_hObject;
    m_pSoul->SetFlight(Now(), 0.175f, 400.0f, LTVector(0, 0, -20), m_hOwner, "drift", "home");
    Run(150);
    EXPECT_EQ(m_pSoul->GetPhase(), KyvMagicSoul::kDrift);
    Run(50);
    ASSERT_EQ(m_pSoul->GetPhase(), KyvMagicSoul::kTurn);
    EXPECT_EQ(m_pSoul->GetTargetPoint(), LTVector(0, 50, 300));
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"end drift on " + Id(soul) + " 1",
                                                               "play home on " + Id(soul) + " 1"}));
    m_Engine.ClearRecordedMessages();
    // The id is read while the soul is alive, because the last message is compared after the
    // object has gone.
    const std::string id = Id(soul);
    int frames = 0;
    // The counter stops the loop after 200 frames, so a soul that never arrives fails the next
    // check instead of hanging the test.
    while (m_Engine.IsObjectAlive(soul) && frames++ < 200)
        Run(50);
    EXPECT_FALSE(m_Engine.IsObjectAlive(soul));
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"end home on " + id + " 1"}));
}

// Removing the owner switches the phase at once, before another frame runs, but the soul itself
// goes in the frame after. The closing message ends the second effect.
TEST_F(MagicSoulTest, TheSoulEndsWhenItsOwnerGoesAway)
{
    const HOBJECT soul = m_pSoul->m_hObject;
    const std::string id = Id(soul);
    m_pSoul->SetFlight(Now(), -1.0f, 100.0f, LTVector(20, 0, 0), m_hOwner, "a", "b");
    Run(100);
    Server()->RemoveObject(m_hOwner);
    EXPECT_EQ(m_pSoul->GetPhase(), KyvMagicSoul::kEnd);
    Run(50);
    EXPECT_FALSE(m_Engine.IsObjectAlive(soul));
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"end b on " + id + " 1"}));
}

TEST_F(MagicSoulTest, AWorldSoulTakesItsNameAsItsFile)
{
    ObjectCreateStruct record{};
    ASSERT_NE(m_Engine.CreateWorldObject("KyvMagicSoul", {CWorldProp::Text("Name", "Souls\\wisp")}, &record), nullptr);
    EXPECT_STREQ(record.m_Filename, "Souls\\wisp");
    EXPECT_EQ(record.m_ObjectType, 0u);
}

// --- the occluder volume --------------------------------------------------------------

TEST_F(TrackTest, TheOccluderVolumeSendsTheObjectsAndGroupsItFound)
{
    // Both objects must exist before the volume is created, since it looks its names up then. A
    // name without an object, such as NoSuchObject, is left out of the message, so Wall from slot
    // 1 and Roof from slot 10 are sent next to each other.
    HOBJECT wall = MakeObject("Wall", LTVector());
    HOBJECT roof = MakeObject("Roof", LTVector());
    ObjectCreateStruct record{};
    auto* volume = static_cast<DynamicOccluderVolume*>(m_Engine.CreateWorldObject(
        "DynamicOccluderVolume",
        {CWorldProp::Text("Name", "Occ1"), CWorldProp::Text("OccluderName1", "Wall"),
         CWorldProp::Text("OccluderName3", "NoSuchObject"), CWorldProp::Text("OccluderName4", ""),
         CWorldProp::Text("OccluderName10", "Roof"), CWorldProp::Text("RenderGroup2", "7"),
         CWorldProp::Text("RenderGroup20", "300"), CWorldProp::Text("RenderGroup5", "")},
        &record));
    ASSERT_NE(volume, nullptr);
    EXPECT_STREQ(record.m_Filename, "Occ1");
    EXPECT_EQ(record.m_ObjectType, 9u);
    EXPECT_EQ(record.m_ContainerCode, 18u);
    // Checks that these bits are set and allows others beside them.
    EXPECT_EQ(record.m_Flags & 0x21200000u, 0x21200000u);
    EXPECT_EQ(record.m_SkinNames[0][0], '\0');
    EXPECT_EQ(Flags(volume->m_hObject, OFT_User) & 0x80u, 0x80u);

    // {u8 53, u8 n, n x u32 object id, u8 m, m x u8}
    const CRecordedMessage effect = m_Engine.GetObjectEffectMessage(volume->m_hObject);
    std::vector<uint8_t> expected = {53, 2};
    for (HOBJECT object : {wall, roof}) {
        const uint32_t id = m_Engine.GetObjectId(object);
        // Ids are sent with the low byte first.
        for (int b = 0; b < 4; ++b)
            expected.push_back(uint8_t(id >> (8 * b)));
    }
    // Two groups are sent, one byte each, so 300 is cut to 300 - 256 = 44.
    expected.insert(expected.end(), {2, 7, 300 & 0xFF});
    // The size is in bits: 2 + 2 x 4 + 1 + 2 = 13 bytes make 104 bits.
    EXPECT_EQ(effect.m_SizeBits, expected.size() * 8);
    EXPECT_EQ(effect.m_Data, expected);
}

// Without objects or groups both counts are still sent, so the message keeps its layout and is
// three bytes long.
TEST_F(TrackTest, AnEmptyOccluderVolumeSendsTwoZeroCounts)
{
    auto* volume = static_cast<DynamicOccluderVolume*>(
        m_Engine.CreateWorldObject("DynamicOccluderVolume", {CWorldProp::Text("Name", "Occ2")}));
    ASSERT_NE(volume, nullptr);
    const CRecordedMessage effect = m_Engine.GetObjectEffectMessage(volume->m_hObject);
    EXPECT_EQ(effect.m_Data, (std::vector<uint8_t>{53, 0, 0}));
}
