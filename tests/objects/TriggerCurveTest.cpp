// Triggers, start points, Bezier curves and the debug-line object.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "WorldTestSupport.h"
#include "BezierCurve.h"
#include "DebugLineSystem.h"
#include "GameObjectBase.h"
#include "ServerObjectMgr.h"
#include "SpecialFX.h"
#include "Trigger.h"

namespace {

// Minimal player whose handle is a plain field, so a test picks which engine object counts as the
// player by assigning m_hObject before the first touch.
struct Player : CGameObjectBase {
    HOBJECT GetHandle() override { return m_hObject; }
    HOBJECT m_hObject = nullptr;
};

// Answers GetPlayer with a pointer it does not own. The Player is a local of the test body and is
// already gone when TearDown deletes the manager, so nothing run during destruction may use
// m_pPlayer.
struct PlayerObjects : CServerObjectMgr {
    explicit PlayerObjects(Player* player) : m_pPlayer(player) {}
    CGameObjectBase* GetPlayer() override { return m_pPlayer; }
    Player* m_pPlayer;
};

// Packs floats as raw 32-bit patterns, low byte first whatever the host's byte order. For example
// 1.0f has the bits 0x3F800000 and becomes 00 00 80 3F.
std::string Bytes(std::initializer_list<float> values)
{
    std::string out;
    for (float value : values) {
        // memcpy reads the bit pattern without converting the value; a plain cast to uint32_t
        // would turn 0.1f into 0.
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        // Each cast keeps the low eight bits after the shift. The braces build the string from a
        // list of characters, so zero bytes are appended like any other instead of ending it.
        out += std::string{char(bits), char(bits >> 8), char(bits >> 16), char(bits >> 24)};
    }
    return out;
}

// Builds a curve blob: a four-byte count, then 28 bytes per section for start point, end point and
// curvature. The declared count is passed separately from the sections, so a test can claim more
// than the blob holds. Each inner vector needs at least seven values, as they are indexed without
// a check.
std::vector<uint8_t> CurveData(uint32_t declared, const std::vector<std::vector<float>>& sections)
{
    std::string data{char(declared), char(declared >> 8), char(declared >> 16), char(declared >> 24)};
    for (const auto& s : sections)
        data += Bytes({s[0], s[1], s[2], s[3], s[4], s[5], s[6]});
    return std::vector<uint8_t>(data.begin(), data.end());
}

class TriggerCurveTest : public WorldTest {
protected:
    // Deletes the manager a test may have made before the base fixture takes down the world. Tests
    // that make none rely on delete accepting a null pointer.
    void TearDown() override
    {
        delete g_pServerObjectMgr;
        WorldTest::TearDown();
    }
    // Creates a named level object. The properties are taken by value, so adding the name leaves
    // the caller's list unchanged. Pass a record to inspect what the class did to it; otherwise a
    // zeroed local one serves for the length of the call.
    ILTBaseClass* Make(const char* className, std::vector<CWorldProp> props, const char* name,
                       ObjectCreateStruct* record = nullptr)
    {
        ObjectCreateStruct local{};
        props.push_back(CWorldProp::Text("Name", name));
        return m_Engine.CreateWorldObject(className, props, record ? record : &local);
    }
    ILTBaseClass* MakeTrigger(const char* name, std::vector<CWorldProp> props)
    {
        return Make("Trigger", props, name);
    }
    // Counts the client messages of group 25 recorded so far. It is a running total, so a test
    // with several triggers has to compare it right after the touch it cares about.
    uint32_t Effects() const
    {
        uint32_t count = 0;
        for (const CRecordedMessage& message : Sent(EMessageRoute::ToClient))
            count += message.GetGroup() == 25 ? 1 : 0;
        return count;
    }
    // A trigger is armed while bit 0x10000 of its object flags is set. Firing clears the bit, and
    // another numbered trigger's firing sets it again.
    bool Armed(ILTBaseClass* object) { return (Flags(HandleOf(object), OFT_Flags) & 0x10000u) != 0; }
};

} // namespace

TEST_F(TriggerCurveTest, TriggersAreTouchBrushesNamedByTheLevel)
{
    ObjectCreateStruct record{};
    // The target is 40 characters long and names no object; creation has to succeed all the same.
    ILTBaseClass* trigger = Make("Trigger", {CWorldProp::Text("Target", std::string(40, 'T').c_str())}, "Gate",
                                 &record);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(record.m_ObjectType, 2u);
    EXPECT_EQ(record.m_Flags & 0x10000u, 0x10000u);
    // The record's file name carries the level name "Gate" rather than a path.
    EXPECT_STREQ(record.m_Filename, "Gate");
    EXPECT_TRUE(Armed(trigger));
}

TEST_F(TriggerCurveTest, AMainRoleTriggerIgnoresOtherObjects)
{
    Player player;
    player.m_hObject = m_Engine.CreateTestObject("me");
    new PlayerObjects(&player);
    ILTBaseClass* trigger = MakeTrigger("Trigger1", {CWorldProp::Bool("MainRoleTrigger", true)});
    HOBJECT stranger = m_Engine.CreateTestObject("someone");
    // The result is 1 although the touch is ignored, so the return value does not tell whether the
    // trigger fired; the armed bit does.
    EXPECT_EQ(trigger->Notice3(stranger, 0.0f), 1u);
    EXPECT_TRUE(Armed(trigger)) << "another player's touch does nothing";
    trigger->Notice3(player.m_hObject, 0.0f);
    EXPECT_FALSE(Armed(trigger));

    // Without the main-role flag anyone fires it.
    ILTBaseClass* open = MakeTrigger("Open", {CWorldProp::Bool("MainRoleTrigger", false)});
    open->Notice3(stranger, 0.0f);
    EXPECT_FALSE(Armed(open));
}

TEST_F(TriggerCurveTest, FiringReArmsTheNumberedTriggersButItself)
{
    std::vector<ILTBaseClass*> triggers;
    // The names Trigger0 to Trigger3 are part of the test, since re-arming is expected for
    // numbered triggers.
    for (int i = 0; i < 4; ++i)
        triggers.push_back(MakeTrigger(("Trigger" + std::to_string(i)).c_str(), {}));
    // A value of 0 under the mask 0x10000 clears that one bit and leaves the other flags alone.
    // Trigger2 is left out because it must still be armed to fire next.
    for (int i : {0, 1, 3})
        Common()->SetObjectFlags(HandleOf(triggers[size_t(i)]), OFT_Flags, 0, 0x10000);
    triggers[2]->Notice3(nullptr, 0.0f);
    EXPECT_TRUE(Armed(triggers[0]));
    EXPECT_TRUE(Armed(triggers[1]));
    EXPECT_FALSE(Armed(triggers[2]));
    EXPECT_TRUE(Armed(triggers[3]));
    // Re-armed by another trigger, it fires again.
    triggers[0]->Notice3(nullptr, 0.0f);
    // Trigger0 got its bit back from Trigger2's firing, so its own touch counts and in turn
    // re-arms Trigger2.
    EXPECT_TRUE(Armed(triggers[2]));
}

TEST_F(TriggerCurveTest, TargetsStartAndEndTargetsStop)
{
    CDeferredCreateMgr::GetInstance()->Update();
    // Both effects are created with StartOn false, so the single client message counted after the
    // first touch comes from the trigger and not from creation.
    auto* torch = static_cast<SpecialFX*>(Make("SpecialFX",
                                               {CWorldProp::Text("FxName", "fx_torch"), CWorldProp::Bool("Loop", true),
                                                CWorldProp::Bool("StartOn", false),
                                                CWorldProp::Bool("DynamicCreate", false)},
                                               "torch"));
    auto* smoke = static_cast<SpecialFX*>(Make("SpecialFX",
                                               {CWorldProp::Text("FxName", "fx_smoke"), CWorldProp::Bool("Loop", true),
                                                CWorldProp::Bool("StartOn", false),
                                                CWorldProp::Bool("DynamicCreate", false)},
                                               "smoke"));
    ASSERT_NE(torch, nullptr);
    // One trigger names the torch as both target and end target. The start has to go out before
    // the stop; in the other order the torch would be left playing.
    ILTBaseClass* both = MakeTrigger("Both", {CWorldProp::Text("Target", "torch"), CWorldProp::Text("TargetEnd0", "torch")});
    both->Notice3(nullptr, 0.0f);
    EXPECT_EQ(Effects(), 1u);
    EXPECT_FALSE(torch->IsPlaying()) << "started and stopped in one touch";

    ILTBaseClass* light = MakeTrigger("Light", {CWorldProp::Text("Target", "smoke"),
                                                CWorldProp::Text("TargetEnd2", "nobody")});
    light->Notice3(nullptr, 0.0f);
    EXPECT_TRUE(smoke->IsPlaying());
    ILTBaseClass* dark = MakeTrigger("Dark", {CWorldProp::Text("TargetEnd1", "smoke")});
    dark->Notice3(nullptr, 0.0f);
    EXPECT_FALSE(smoke->IsPlaying());
    std::vector<CRecordedMessage> toObjects = Sent(EMessageRoute::ToObject);
    // Both sends two messages, Light one because "nobody" matches no object, and Dark one: 2 + 1 +
    // 1 = 4.
    ASSERT_EQ(toObjects.size(), 4u);
    // The first byte tells the commands apart: 1 starts the effect and 2 stops it. Their order
    // here proves that targets are handled before end targets.
    EXPECT_EQ(BitCursor(toObjects[0]).U(8), 1u);
    EXPECT_EQ(BitCursor(toObjects[1]).U(8), 2u);
    EXPECT_EQ(toObjects[3].m_hTarget, smoke->m_hObject);
}

TEST_F(TriggerCurveTest, StartPointsKeepTheirNameAndDims)
{
    auto* start = static_cast<GameStartPoint*>(Make("GameStartPoint",
                                                    {CWorldProp::Vector("Dims", LTVector(16, 32, 16))}, "Start"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->GetName(), "Start");
    EXPECT_EQ(start->GetDims(), LTVector(16, 32, 16));
}

TEST_F(TriggerCurveTest, FlightTracksAreSampledAlongTheirSections)
{
    // Five sections of 3 units along x, each with its own curvature.
    std::vector<std::vector<float>> sections;
    // Section i runs from x = 3i to 3(i + 1) at height 10 with curvature 0.1i, so section 2 covers
    // 6 to 9 with 0.2. The differing curvatures reveal which section a sample came from.
    for (int i = 0; i < 5; ++i)
        sections.push_back({3.0f * float(i), 10, 0, 3.0f * float(i + 1), 10, 0, 0.1f * float(i)});
    // Stored under index 4, the number the curve's LineDataIndex property asks for.
    m_Engine.SetBlindObjectData(4, BezierCurve::kCurveDataKind, CurveData(5, sections));
    auto* curve = static_cast<BezierCurve*>(Make("BezierCurve",
                                                 {CWorldProp::Real("LineDataIndex", 4.0f),
                                                  CWorldProp::Real("SectionLength", 3.0f),
                                                  CWorldProp::Bool("UseForPathFinding", true)},
                                                 "pfly7a"));
    ASSERT_NE(curve, nullptr);
    EXPECT_STREQ(curve->GetName(), "pfly7a");
    EXPECT_EQ(curve->IsUsedForPathFinding(), 1);
    ASSERT_EQ(curve->GetSections().size(), 5u);

    // Expected samples for a section length of 3. A distance of 14.9 lies in section 4 with 2.9
    // left, so x is 12 + 2.9. Valid distances run from 0 up to but not including 15. Outside them
    // the result is false, yet the outputs still get the last end point and its curvature, for
    // negative distances too. The 1.0e30 case gives a section number far beyond a 32-bit integer.
    const struct {
        float distance;
        bool inside;
        LTVector position;
        float curvature;
    } cases[] = {
        {7.5f, true, LTVector(7.5f, 10, 0), 0.2f},  // section 2's start + 1.5
        {6.0f, true, LTVector(6.0f, 10, 0), 0.2f},  // exactly the start of section 2
        {0.0f, true, LTVector(0, 10, 0), 0.0f},
        {14.9f, true, LTVector(14.9f, 10, 0), 0.4f},
        {15.0f, false, LTVector(15, 10, 0), 0.4f},  // the last end point
        {1.0e30f, false, LTVector(15, 10, 0), 0.4f},
        {-4.0f, false, LTVector(15, 10, 0), 0.4f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        LTVector position, direction;
        // No section has a curvature of -1, so an output left unwritten would show.
        float curvature = -1.0f;
        EXPECT_EQ(curve->SampleFlightTrack(c.distance, &position, &direction, &curvature), c.inside);
        // Only x is built from a section start plus an offset, hence the tolerance for rounding
        // here and the exact match for y.
        EXPECT_NEAR(position.x, c.position.x, 1e-5f);
        EXPECT_EQ(position.y, c.position.y);
        EXPECT_EQ(direction, LTVector(1, 0, 0));
        EXPECT_FLOAT_EQ(curvature, c.curvature);
    }
}

TEST_F(TriggerCurveTest, CurveDataCountsOnlyWholeSections)
{
    std::vector<uint8_t> data = CurveData(1000, {{0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 4, 0, 2}});
    // The blob shrinks from 4 + 2 x 28 = 60 bytes to 57. After the count that leaves 53, enough
    // for one section of 28 with 25 bytes over, whatever the declared 1000 says.
    data.resize(data.size() - 3); // the second section is cut short
    m_Engine.SetBlindObjectData(1, BezierCurve::kCurveDataKind, data);
    auto* curve = static_cast<BezierCurve*>(Make("BezierCurve", {CWorldProp::Real("LineDataIndex", 1.0f)}, "c"));
    ASSERT_EQ(curve->GetSections().size(), 1u);
    // Start and end are the same point, so normalising the difference would divide by zero; a zero
    // vector is expected instead.
    EXPECT_EQ(curve->GetSections()[0].m_Direction, LTVector()) << "a section of no length has no direction";

    auto* bare = static_cast<BezierCurve*>(Make("BezierCurve", {CWorldProp::Real("LineDataIndex", 9.0f)}, "bare"));
    LTVector position(1, 2, 3);
    // No data was stored under index 9. Unlike a distance past the end, a curve without sections
    // leaves the position untouched, and the other two outputs may be null.
    EXPECT_FALSE(bare->SampleFlightTrack(0.0f, &position, nullptr, nullptr));
    EXPECT_EQ(position, LTVector(1, 2, 3));
}

TEST_F(TriggerCurveTest, TheDebugLineObjectAttachesItsEffectType)
{
    auto* lines = static_cast<DebugLineSystem*>(Make("DebugLineSystem", {CWorldProp::Long("MaxLines", 7)}, "dbg"));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->GetMaxLines(), 7);
    const CRecordedMessage effect = m_Engine.GetObjectEffectMessage(lines->m_hObject);
    // The effect message is a lone type byte; the line limit is not part of it.
    EXPECT_EQ(effect.m_SizeBits, 8u);
    EXPECT_EQ(BitCursor(effect).U(8), 46u);
    Run(500);
    // With no lines added, half a second of updates sends the client nothing.
    EXPECT_TRUE(Sent(EMessageRoute::ToClient).empty());
}
