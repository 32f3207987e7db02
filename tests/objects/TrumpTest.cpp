// The talisman beside its owner: the spring that follows the socket, the
// look by grade and main attribute, the special effect and the glow.
#include <cstring>
#include <string>
#include <vector>

#include "EffectLog.h"
#include "KeyTestData.h"
#include "ObjectMgrTestSupport.h"
#include "Player.h"
#include "Trump.h"
#include "iltphysics.h"

namespace {

constexpr uint32_t kOwnerId = 501;
constexpr uint32_t kItemId = 7001;
constexpr uint64_t kTrumpId = 9001;

// Gives the same aptitudes to both queries and logs which one was asked and with what arguments,
// so a test can tell the player's own talisman from another character's and count the reads.
struct FakeTrumpSource : ITrumpInfoSource {
    bool GetOwnTrumpInfo(uint32_t container, uint32_t slot, int32_t (&aptitudes)[kAptitudeCount]) override
    {
        calls.push_back("own " + std::to_string(container) + " " + std::to_string(slot));
        // The values are copied even when present is false. A caller that ignored the result would
        // pick them up, which is what the empty-slot test relies on.
        std::memcpy(aptitudes, values, sizeof(values));
        return present;
    }
    bool GetOtherTrumpInfo(uint32_t charId, uint32_t container, uint32_t slot,
                           int32_t (&aptitudes)[kAptitudeCount]) override
    {
        calls.push_back("other " + std::to_string(charId) + " " + std::to_string(container) + " " +
                        std::to_string(slot));
        std::memcpy(aptitudes, values, sizeof(values));
        return present;
    }
    void SetAll(int32_t value)
    {
        for (int32_t& v : values)
            v = value;
    }
    bool present = true;
    int32_t values[kAptitudeCount] = {};
    std::vector<std::string> calls;
};

class TrumpTest : public ObjectMgrTest {
protected:
    // Installs the tables and the aptitude source before creating the objects that use them, then
    // builds the lookup chain: the item leads to attachment 30 for the idle look, its trump entry
    // gives the attribute mask, and grade 4 selects the facade. No update runs here, so each test
    // sees the first one itself.
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        g_pDataTemplate = &m_Tables;
        SetTrumpInfoSource(&m_Source);
        m_Source.SetAll(1500); // grade 4

        ItemTemplate& item = m_Tables.AddItemTemplate(kItemId);
        item.iAttachId = 30;
        Attachment& attachment = m_Tables.AddAttachment(30, "Models\\trump.ltb");
        SetField(attachment.szSpecialFx, "fabao_idle");
        SetField(attachment.szRenderStyle, "RS\\trump.ltb");
        // Mask 0x4 has bit 2 set, so the main attribute is 2 and the PHYDEF pair of the facade
        // applies.
        m_Tables.AddTrump(kItemId, 0x4); // physical defence
        // The facade belongs to grade 4, and its 150 is a percentage that shows up as a scale
        // factor of 1.5.
        TrumpFacade& facade = m_Tables.AddFacade(4, 150);
        SetField(facade.szPHYATKFx, "atk_fx");
        SetField(facade.szPHYATKRs, "RS\\atk.ltb");
        SetField(facade.szPHYDEFFx, "def_fx");
        SetField(facade.szPHYDEFRs, "RS\\def.ltb");

        CModelDesc hero;
        // The socket sits 100 above the model's origin, so with the owner at the origin the spring
        // pulls towards (0, 100, 0).
        hero.m_Sockets.push_back({"talisman", LTVector(0, 100, 0)});
        m_Engine.RegisterModel("Models\\hero.ltb", hero);
        CHAR_DATA record = Record(kOwnerId);
        record.SetWordAt(266, kItemId);
        m_pOwner = m_pMgr->CreateMainPlayer(kOwnerId, record);
        ASSERT_NE(m_pOwner, nullptr);
        ObjectCreateStruct files{};
        std::strcpy(files.m_Filename, "Models\\hero.ltb");
        // The owner's object gets its model file by hand, since the socket is looked up on the
        // model.
        Common()->SetObjectFilenames(m_pOwner->GetHandle(), &files);
        // The cast yields null if the manager made another type, which the assertion below
        // catches.
        m_pTrump = dynamic_cast<CTrump*>(m_pMgr->AddTrump(kTrumpId, kOwnerId, kItemId));
        ASSERT_NE(m_pTrump, nullptr);
        m_pTrump->SetVisible(true); // the world shows the owner's things
        // Whatever creation recorded is dropped, so the exact log comparisons in the tests cover
        // just their own actions.
        m_Engine.ClearRecordedMessages();
        m_Engine.ClearObjectCallLog();
    }
    // Detaches the source first, because m_Source is a member of the fixture and dies with it. The
    // object classes are released before the base fixture is taken down.
    void TearDown() override
    {
        SetTrumpInfoSource(nullptr);
        m_Engine.ReleaseObjectClasses();
        ObjectMgrTest::TearDown();
    }
    void Place(HOBJECT object, const LTVector& at) { Server()->SetObjectPos(object, &at); }
    LTVector Acceleration()
    {
        LTVector acceleration;
        m_Engine.GetPhysics()->GetAcceleration(m_pTrump->GetHandle(), &acceleration);
        return acceleration;
    }
    // Picks the SetObjectFile lines out of the engine's call log in their original order.
    // Searching backwards from position 0 can match only at the start of a line, so it works as a
    // prefix test.
    std::vector<std::string> StyleCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& line : m_Engine.GetObjectCallLog())
            if (line.rfind("SetObjectFile ", 0) == 0)
                calls.push_back(line);
        return calls;
    }
    std::string Self() const { return Id(m_pTrump->GetHandle()); }

    KeyTestData m_Tables;
    FakeTrumpSource m_Source;
    // Both objects are made through m_pMgr, and the fixture never deletes them itself.
    CGameObjectBase* m_pOwner = nullptr;
    CTrump* m_pTrump = nullptr;
};

} // namespace

TEST(TrumpGrade, GradeFromTheFiveAptitudes)
{
    // Zero and negative aptitudes have no logarithm but must still give grade 1. At the top, 3000
    // and 100000 both stop at grade 9.
    const struct {
        int32_t value; // all five
        int32_t grade;
    } cases[] = {{0, 1}, {1000, 1}, {1100, 1}, {1200, 2}, {1500, 4}, {2000, 7}, {3000, 9}, {100000, 9}, {-5000, 1}};
    for (const auto& c : cases) {
        const int32_t aptitudes[5] = {c.value, c.value, c.value, c.value, c.value};
        EXPECT_EQ(ComputeTrumpGrade(aptitudes), c.grade) << c.value;
    }
    // The sum decides, not the single values: 6000 / 5000 = 1.2 is the same ratio as five times
    // 1200, and both give grade 2.
    const int32_t mixed[5] = {2000, 1000, 1000, 1000, 1000}; // 1.2: ln 0.1823 x -7.14 = -1.30
    EXPECT_EQ(ComputeTrumpGrade(mixed), 2);
}

TEST(TrumpGrade, TheMainAttributeIsTheLowestOfBitsZeroToFour)
{
    // Only bits 0 to 4 count. 0x16 is binary 10110, so its lowest bit is 1. 0x20 has just bit 5
    // and gives -1 like an empty mask, while 0x21 also has bit 0 and gives 0.
    const struct {
        int32_t mask;
        int32_t attribute;
    } cases[] = {{0, -1}, {0x4, 2}, {0x16, 1}, {0x20, -1}, {0x21, 0}, {0x10, 4}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(LowestAttributeBit(c.mask), c.attribute) << c.mask;
}

TEST_F(TrumpTest, TheSpringJumpsBeyondAThousandAndStopsBelowTen)
{
    Place(m_pOwner->GetHandle(), LTVector(0, 0, 0)); // socket at (0, 100, 0)
    // A quarter turn about the y axis. The socket lies on that axis, so turning the owner does not
    // move it and the offsets below stay valid.
    const LTRotation turned(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    m_pOwner->SetRotation(turned);
    // The pull is (distance - 12) x 40, where 12 is the rest length. At 500 that is 488 x 40 =
    // 19520; at 10 it is negative and pushes the talisman away. Both limits are strict: exactly
    // 1000 still pulls and exactly 10 still pushes.
    const struct {
        float offset;         // along x from the socket
        bool jumps;
        float pull;           // acceleration along -x without velocity
    } cases[] = {
        {1000.5f, true, 0.0f}, {1000.0f, false, (1000.0f - 12.0f) * 40.0f}, {500.0f, false, 488.0f * 40.0f},
        {10.0f, false, -2.0f * 40.0f}, {9.99f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        const LTVector start(c.offset, 100, 0);
        Place(m_pTrump->GetHandle(), start);
        // A left-over acceleration shows that the follow step overwrites the old one. At 9.99 it
        // has to write zero, or the talisman would keep drifting.
        const LTVector leftOver(1, 2, 3);
        m_Engine.GetPhysics()->SetAcceleration(m_pTrump->GetHandle(), &leftOver);
        m_pTrump->FollowOwner(static_cast<CPlayer*>(m_pOwner));
        LTVector position;
        m_pTrump->GetPosition(position);
        EXPECT_EQ(position, c.jumps ? LTVector(0, 100, 0) : start);
        // After a jump only position and rotation are checked; the acceleration is left open.
        if (!c.jumps) {
            const LTVector acceleration = Acceleration();
            EXPECT_NEAR(acceleration.x, -c.pull, 1e-2f);
            EXPECT_EQ(acceleration.y, 0.0f);
            EXPECT_EQ(acceleration.z, 0.0f);
        }
        LTRotation rotation;
        m_pTrump->GetRotation(rotation);
        EXPECT_EQ(rotation, turned) << "the talisman turns with its owner";
    }
    // The velocity is damped.
    Place(m_pTrump->GetHandle(), LTVector(0, 100, 112));
    const LTVector velocity(0, 0, 5);
    m_Engine.GetPhysics()->SetVelocity(m_pTrump->GetHandle(), &velocity);
    m_pTrump->FollowOwner(static_cast<CPlayer*>(m_pOwner));
    // The distance is 112, so the pull is (112 - 12) x 40 = 4000. The velocity of 5 adds a damping
    // of 10 x 5 = 50 against the motion, which makes -4050 in total.
    EXPECT_NEAR(Acceleration().z, -(100.0f * 40.0f) - 50.0f, 1e-2f);
}

TEST_F(TrumpTest, TheFirstVisibleUpdateAppliesTheLookOnce)
{
    Run(50);
    // The owner is the main player, so the own-talisman query is used, with container 1 and slot
    // 11. The 50 ms run fits one read.
    EXPECT_EQ(m_Source.calls, (std::vector<std::string>{"own 1 11"}));
    EXPECT_EQ(m_pTrump->GetGrade(), 4);
    EXPECT_EQ(m_pTrump->GetAttribute(), 2);
    EXPECT_FLOAT_EQ(m_pTrump->GetScaleFactor(), 1.5f);
    EXPECT_EQ(m_pTrump->GetSpecialEffect(), "fabao_idle");
    // The attachment's idle effect comes first, then the facade effect for attribute 2.
    EXPECT_EQ(EffectLines(m_Engine),
              (std::vector<std::string>{"play fabao_idle on " + Self() + " 1", "play def_fx on " + Self() + " 1"}));
    EXPECT_EQ(StyleCalls(), (std::vector<std::string>{"SetObjectFile " + Self() + " 2 0 RS\\def.ltb"}));

    m_Engine.ClearRecordedMessages();
    m_Engine.ClearObjectCallLog();
    Run(200);
    // The call list was not cleared with the logs, so the three include the first read.
    EXPECT_GE(m_Source.calls.size(), 3u) << "every 0.06 s while visible";
    // Later reads find the same grade and attribute, so nothing is applied again.
    EXPECT_TRUE(EffectLines(m_Engine).empty());
    EXPECT_TRUE(StyleCalls().empty());
}

TEST_F(TrumpTest, ANewAttributeAtTheSameGradeFirstUndoesTheOldLook)
{
    Run(50);
    m_Engine.ClearRecordedMessages();
    m_Engine.ClearObjectCallLog();
    // The aptitudes stay the same, so the grade remains 4 and just the attribute changes from 2 to
    // 0.
    m_Tables.AddTrump(kItemId, 0x1); // physical attack
    Run(100);
    EXPECT_EQ(m_pTrump->GetAttribute(), 0);
    EXPECT_EQ(EffectLines(m_Engine),
              (std::vector<std::string>{"end def_fx on " + Self() + " 1", "play atk_fx on " + Self() + " 1"}));
    // The style first returns to the attachment's own file and then takes the new attribute's
    // file. The idle effect is not touched by either step.
    EXPECT_EQ(StyleCalls(), (std::vector<std::string>{"SetObjectFile " + Self() + " 2 0 RS\\trump.ltb",
                                                      "SetObjectFile " + Self() + " 2 0 RS\\atk.ltb"}));
    EXPECT_FLOAT_EQ(m_pTrump->GetScaleFactor(), 1.5f);
}

TEST_F(TrumpTest, WithoutAMainAttributeOnlyTheScaleChangesAndNothingIsUndone)
{
    // Mask 0x20 has no bit from 0 to 4. The grade still selects the facade and its scale, but no
    // effect or style can be chosen without an attribute.
    m_Tables.AddTrump(kItemId, 0x20);
    Run(50);
    EXPECT_EQ(m_pTrump->GetAttribute(), -1);
    EXPECT_FLOAT_EQ(m_pTrump->GetScaleFactor(), 1.5f);
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play fabao_idle on " + Self() + " 1"}));
    m_Engine.ClearRecordedMessages();
    m_Tables.AddTrump(kItemId, 0x4);
    Run(100);
    // Moving from attribute -1 to 2 logs no end line, because no attribute effect had been
    // started.
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play def_fx on " + Self() + " 1"}));
}

TEST_F(TrumpTest, TheSpecialEffectPlaysOncePerTalismanEvenWhenTheItemChanges)
{
    Run(50);
    SetField(m_Tables.AddAttachment(31, "Models\\other.ltb").szSpecialFx, "other_idle");
    // The item now leads to an attachment with another idle effect, which must not start on a
    // talisman that has already played one.
    m_Tables.m_ItemTemplates[kItemId].iAttachId = 31;
    m_Engine.ClearRecordedMessages();
    Run(200);
    // Both idle effects have "idle" in their names, so this catches a start of the new one as well
    // as an end or restart of the old one.
    for (const std::string& line : EffectLines(m_Engine))
        EXPECT_EQ(line.find("idle"), std::string::npos) << line;
}

TEST_F(TrumpTest, NoItemInTheTalismanSlotKeepsTheLook)
{
    Run(50);
    m_Engine.ClearRecordedMessages();
    m_Source.present = false;
    // Aptitudes of 3000 would give grade 9. The source still hands them out, so the false result
    // alone has to keep the grade at 4.
    m_Source.SetAll(3000);
    Run(200);
    EXPECT_EQ(m_pTrump->GetGrade(), 4);
    EXPECT_TRUE(EffectLines(m_Engine).empty());
}

TEST_F(TrumpTest, MissingRecordsSkipTheLook)
{
    // Cleared before the first update, so the look is never applied: the grade is stored, but the
    // scale stays at 1.
    m_Tables.m_Facades.clear();
    Run(50);
    EXPECT_EQ(m_pTrump->GetGrade(), 4) << "the grade is taken even without its facade";
    EXPECT_FLOAT_EQ(m_pTrump->GetScaleFactor(), 1.0f);
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play fabao_idle on " + Self() + " 1"}));

    m_Engine.ClearRecordedMessages();
    m_Tables.m_Trumps.clear();
    // Aptitudes of 2000 would give grade 7. Without the item's trump entry the update has to stop
    // before it stores a grade, unlike with a missing facade.
    m_Source.SetAll(2000);
    Run(100);
    EXPECT_EQ(m_pTrump->GetGrade(), 4) << "no talisman template";
    EXPECT_TRUE(EffectLines(m_Engine).empty());
}

TEST_F(TrumpTest, AHiddenTalismanNeitherFollowsNorChangesItsLook)
{
    m_pTrump->SetVisible(false);
    // Two seconds of hidden updates must not read the source once, and the grade keeps its initial
    // -1.
    Run(2000);
    EXPECT_TRUE(m_Source.calls.empty());
    EXPECT_EQ(m_pTrump->GetGrade(), -1);
    m_pTrump->SetVisible(true);
    // A hidden talisman may wait up to a second until its next check, so the run is slightly
    // longer than that.
    Run(1050);
    EXPECT_EQ(m_pTrump->GetGrade(), 4) << "checked again within a second";
}

TEST_F(TrumpTest, ATalismanWithoutItsOwnerStops)
{
    // No object was created under this owner id, so the owner lookup finds nothing.
    auto* orphan = dynamic_cast<CTrump*>(m_pMgr->AddTrump(kTrumpId + 1, 0x0000000200000777ull, kItemId));
    ASSERT_NE(orphan, nullptr);
    orphan->SetVisible(true);
    // Removing the fixture's own talisman leaves the orphan as the one that could read the source
    // or play effects.
    m_pMgr->RemoveTrump(kTrumpId);
    m_Engine.ClearRecordedMessages();
    Run(500);
    EXPECT_EQ(orphan->GetGrade(), -1);
    EXPECT_TRUE(EffectLines(m_Engine).empty());
    EXPECT_TRUE(m_Source.calls.empty());
}

TEST_F(TrumpTest, TheGlowPlaysAtStateThreeAndEndsOtherwise)
{
    // No update runs between these calls, so the glow effect has to start and end inside SetGlow
    // itself.
    m_pTrump->SetGlow(3);
    m_pTrump->SetGlow(1);
    EXPECT_EQ(m_pTrump->GetGlow(), 1);
    EXPECT_EQ(EffectLines(m_Engine), (std::vector<std::string>{"play test_fabao_005 on " + Self() + " 1",
                                                               "end test_fabao_005 on " + Self() + " 1"}));
}
