// The skill attribute manager and the fixed action-name tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "../attrib/AttribTestFiles.h"
#include "ActionNames.h"
#include "ModuleFixture.h"
#include "SkillButeMgr.h"
#include "kyvwin.h"

namespace {

// Checks how skill attributes are read from a text file and how animation names and keys are
// chosen from fixed tables. The fixture writes this text into a temporary game folder, a manager
// loads it with Init, and the getters are compared with the values in it. A successful Init also
// registers the manager globally, which is how GetNpcFireAction reaches the skills without being
// handed one. Tests that need other contents overwrite the file before Init or Reload. The table
// tests at the end need neither file nor manager.
const char kSkills[] =
    "[Skill1]\n"
    "FlyTrack = 3\nBehaveType = 2\nIgnorebehave = 1\nFireAction = \"slash\"\n"
    "ProjectileHitFX = \"hit_fx\"\nPrepareFireFX = \"prepare_fx\"\nProjectionBindFX = \"bind_fx\"\n"
    "ProjectitlesPositionOffset = <1.0, 2.0, 3.0>\nProjectileSpeed = 500.0f\nProjectileCount = 5\n"
    "ProjectileMaxAngleOnHorizontal = 40.0f\nProjectileMinAngleOnHorizontal = -40.0f\n"
    "ProjectileAngleOnVertical = 10.0f\nProjectileAngleIsRandomOnHorizontal = TRUE\n"
    "ProjectileAngleIsRandomOnVertical = FALSE\nProjectileRange = 30.0f\n"
    "[Skill2]\n"
    "ProjectileCount = 1\nProjectileMaxAngleOnHorizontal = 40.0f\nProjectileMinAngleOnHorizontal = 0.0f\n"
    "[Skill4]\n"
    "FlyTrack = 1\nFireAction = \"unreached\"\n";

// The smallest positive normal float, which the manager returns for a float key missing from a
// valid action. It is not zero, so comparing such a value with 0 does not detect a missing key.
constexpr float kSmallestNormal = 1.17549435e-38f;

class SkillButeMgrTest : public ModuleTest {
protected:
    // The game folder is set before the base setup runs and reset after the base teardown, so the
    // module has it for its whole life.
    void SetUp() override
    {
        KyvSetGameFolder(m_Folder.Root().c_str());
        ModuleTest::SetUp();
        m_Folder.Write("Game/Attributes/Skills.txt", kSkills);
    }
    void TearDown() override
    {
        ModuleTest::TearDown();
        KyvSetGameFolder("");
    }

    // As a member it is created before SetUp and destroyed after TearDown, so the folder outlives
    // the path setting that points to it.
    AttribTempFolder m_Folder;
};

TEST_F(SkillButeMgrTest, AGapEndsTheActionsAndLaterIdsAnswerAsInvalid)
{
    CSkillButeMgr skills;
    ASSERT_TRUE(skills.Init("Attributes//Skills.txt"));
    // Sections are counted from Skill1 up to the first missing number. Skill3 is absent, so Skill4
    // is not reached although the file contains it.
    EXPECT_EQ(skills.GetActionCount(), 2);
    EXPECT_EQ(SkillButeFile::GetRegisteredSkillButeMgr(), &skills);
    EXPECT_EQ(&SkillButeFile::GetSkillButeMgr(), &skills);

    EXPECT_EQ(skills.GetFlyTrack(1), 3u);
    EXPECT_EQ(skills.GetBehaveType(1), 2u);
    EXPECT_STREQ(skills.GetFireAction(1), "slash");
    // Covers the id below the first, the gap, the section behind the gap and a negative number.
    // They must all give the same answers.
    for (int32_t id : {0, 3, 4, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(skills.GetFlyTrack(id), 255u);
        EXPECT_EQ(skills.GetBehaveType(id), 255u);
        EXPECT_EQ(skills.GetFireAction(id), nullptr);
        EXPECT_EQ(skills.GetIgnoreBehave(id), 0);
        EXPECT_EQ(skills.GetProjIgnoreBehave(id), 0);
        const SkillProjectileInfo info = skills.GetProjectileInfo(id);
        EXPECT_EQ(info.nFlyTrack, 255);
        EXPECT_EQ(info.fSpeed, 0.0f);
        EXPECT_EQ(info.nCount, 0);
        EXPECT_STREQ(info.szHitFX, "");
        // Filled beforehand so that an empty result proves the getter wrote to the buffer even for
        // an invalid id.
        char buffer[8] = "x";
        skills.GetProjectileHitFX(id, buffer, sizeof(buffer));
        EXPECT_STREQ(buffer, "");
    }
}

TEST_F(SkillButeMgrTest, MissingKeysGiveTheirDefaults)
{
    CSkillButeMgr skills;
    ASSERT_TRUE(skills.Init("Attributes//Skills.txt"));
    EXPECT_EQ(skills.GetIgnoreBehave(1), 1);
    EXPECT_EQ(skills.GetIgnoreBehave(2), 0);
    EXPECT_EQ(skills.GetProjIgnoreBehave(2), 1) << "a valid action without the key";
    // Skill2 exists but lacks this key, and that is a different answer from the 255 of an invalid
    // id. The fire action makes the same distinction, with an empty string here and null there.
    EXPECT_EQ(skills.GetFlyTrack(2), 0x80000000u);
    EXPECT_EQ(skills.GetBehaveType(2), 0x80000000u);
    EXPECT_STREQ(skills.GetFireAction(2), "");
    // Stands directly after the GetFireAction lookup because it expects that key as the reported
    // error. Another failing lookup in between could change the text.
    EXPECT_TRUE(std::string(skills.GetButeMgr().GetErrorString()).ends_with("Symbol not found - [Skill2]:FireAction"))
        << skills.GetButeMgr().GetErrorString();
    // Four bytes hold three characters and the terminator, so "prepare_fx" is cut to "pre".
    char buffer[4] = "x";
    skills.GetPrepareFireFX(2, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "");
    skills.GetPrepareFireFX(1, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "pre") << "cut to the buffer";

    const SkillProjectileInfo info = skills.GetProjectileInfo(2);
    // The track is narrowed to one byte here, and 0x80000000 has a low byte of 0. In this
    // structure a missing track therefore looks like track 0.
    EXPECT_EQ(info.nFlyTrack, 0) << "the low byte of the missing-key value";
    EXPECT_EQ(info.fSpeed, kSmallestNormal);
    EXPECT_EQ(info.fAngleOnVertical, kSmallestNormal);
    EXPECT_EQ(info.fRange, kSmallestNormal);
    EXPECT_EQ(info.nCount, 1);
    // The step divides by the count minus one, which would be zero for a single projectile.
    EXPECT_EQ(info.fAngleStep, 0.0f) << "one projectile has no step";
    EXPECT_EQ(info.vOffset, LTVector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(info.bRandomOnHorizontal, 0);
}

// A count from the file launches at most kMaxCount projectiles; the angle
// step spreads the ones launched.
TEST_F(SkillButeMgrTest, TheProjectileCountIsCapped)
{
    m_Folder.Write("Game/Attributes/Skills.txt",
                   "[Skill1]\nProjectileCount = 2147483647\nProjectileMaxAngleOnHorizontal = 63.0f\n"
                   "ProjectileMinAngleOnHorizontal = 0.0f\n"
                   "[Skill2]\nProjectileCount = 64\n"
                   "[Skill3]\nProjectileCount = 65\n"
                   "[Skill4]\nProjectileCount = -3\n");
    CSkillButeMgr skills;
    ASSERT_TRUE(skills.Init("Attributes//Skills.txt"));
    // The limit is 64: one count far above it, one exactly on it and one just over it. The
    // negative count comes back unchanged, since the cap works upwards alone.
    const struct {
        int32_t id;
        int32_t count;
    } cases[] = {{1, 64}, {2, 64}, {3, 64}, {4, -3}};
    for (const auto& c : cases)
        EXPECT_EQ(skills.GetProjectileInfo(c.id).nCount, c.count) << c.id;
    // Uses the capped count: 63 degrees over the 63 gaps between 64 projectiles gives 1. The count
    // in the file would give a step close to zero.
    EXPECT_EQ(skills.GetProjectileInfo(1).fAngleStep, 1.0f);
}

TEST_F(SkillButeMgrTest, ProjectileInfoOfAFullAction)
{
    CSkillButeMgr skills;
    ASSERT_TRUE(skills.Init("Attributes//Skills.txt"));
    const SkillProjectileInfo info = skills.GetProjectileInfo(1);
    EXPECT_EQ(info.nFlyTrack, 3);
    EXPECT_EQ(info.fSpeed, 500.0f);
    // The value is read from the key ProjectitlesPositionOffset, so the text must keep that
    // spelling.
    EXPECT_EQ(info.vOffset, LTVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(info.nCount, 5);
    EXPECT_EQ(info.fMaxAngleOnHorizontal, 40.0f);
    EXPECT_EQ(info.fMinAngleOnHorizontal, -40.0f);
    EXPECT_EQ(info.fAngleOnVertical, 10.0f);
    EXPECT_EQ(info.bRandomOnHorizontal, 1);
    EXPECT_EQ(info.bRandomOnVertical, 0);
    // Five projectiles have four gaps between them: (40 - -40) / 4 = 20.
    EXPECT_EQ(info.fAngleStep, 20.0f);
    EXPECT_STREQ(info.szBindFX, "bind_fx");
    EXPECT_STREQ(info.szHitFX, "hit_fx");
    EXPECT_EQ(info.fRange, 30.0f);
    EXPECT_EQ(skills.GetProjectileOffset(1), LTVector(1.0f, 2.0f, 3.0f));
}

TEST_F(SkillButeMgrTest, OneRegisteredManagerAndReloads)
{
    // Never initialized, so it is not registered. The global getter still returns a usable
    // manager, a different one that answers as for invalid ids.
    CSkillButeMgr empty;
    EXPECT_EQ(&SkillButeFile::GetSkillButeMgr() == &empty, false);
    EXPECT_EQ(SkillButeFile::GetSkillButeMgr().GetFlyTrack(1), 255u) << "no manager: invalid-id answers";
    {
        CSkillButeMgr skills;
        // Neither failure may leave the manager registered or unusable, since the same object has
        // to load the real file next.
        EXPECT_FALSE(skills.Init(nullptr));
        EXPECT_FALSE(skills.Init("Attributes//None.txt"));
        ASSERT_TRUE(skills.Init("Attributes//Skills.txt"));
        CSkillButeMgr second;
        EXPECT_FALSE(second.Init("Attributes//Skills.txt")) << "one manager at a time";

        // Reload takes no path and reads the file given to Init again. Sections without any key
        // still count as actions, hence three.
        m_Folder.Write("Game/Attributes/Skills.txt", "[Skill1]\nFlyTrack = 7\n[Skill2]\n[Skill3]\n");
        ASSERT_TRUE(skills.Reload());
        EXPECT_EQ(skills.GetActionCount(), 3);
        EXPECT_EQ(skills.GetFlyTrack(1), 7u);

        // A value that cannot be parsed makes the reload fail. The earlier actions are dropped and
        // not kept, so callers get invalid-id answers until a load succeeds.
        m_Folder.Write("Game/Attributes/Skills.txt", "[Skill1]\nFlyTrack = ;\n");
        EXPECT_FALSE(skills.Reload());
        EXPECT_EQ(skills.GetActionCount(), 0);
        EXPECT_EQ(skills.GetFlyTrack(1), 255u) << "a failed reload leaves no actions";
    }
    EXPECT_EQ(SkillButeFile::GetRegisteredSkillButeMgr(), nullptr) << "unregistered when destroyed";
}

TEST(ActionNames, WeaponKindTables)
{
    struct Row {
        int32_t kind;
        const char *stand, *ready, *wound, *pattern;
    };
    // Kinds 1 and 2 share all their names. Kind 4 has its own stand name and attack pattern but
    // borrows the ready and wound names of kind 0. The patterns take a string and then a number.
    const Row rows[] = {
        {0, "stand", "readyunarm", "wound", "%sunarm%d"},
        {1, "standby1h", "ready1h", "wound1h", "%s1h%d"},
        {2, "standby1h", "ready1h", "wound1h", "%s1h%d"},
        {3, "standby2h", "ready2h", "wound2h", "%s2h%d"},
        {4, "standbycb", "readyunarm", "wound", "%scb%d"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_STREQ(GetNpcStandName(row.kind), row.stand);
        EXPECT_STREQ(GetReadyName(row.kind), row.ready);
        EXPECT_STREQ(GetNpcReadyName(row.kind), row.ready);
        EXPECT_STREQ(GetWoundName(row.kind), row.wound);
        EXPECT_STREQ(GetNpcWoundName(row.kind), row.wound);
        EXPECT_STREQ(GetAttackNamePattern(row.kind), row.pattern);
    }
    // The first values outside the range 0 to 4 on either side give null, so callers must check
    // before using the name.
    for (int32_t kind : {-1, 5}) {
        EXPECT_EQ(GetNpcStandName(kind), nullptr);
        EXPECT_EQ(GetReadyName(kind), nullptr);
        EXPECT_EQ(GetWoundName(kind), nullptr);
        EXPECT_EQ(GetAttackNamePattern(kind), nullptr);
    }
}

TEST(ActionNames, KeyTables)
{
    struct Row {
        int32_t index;
        uint32_t flags;
        const char* name;
        int32_t duration;
    };
    // Indices 2, 5 and 11 are not covered. The same name can carry different flags: "jump" has 4
    // at index 4 and 5 at index 6.
    const Row player[] = {{0, 0, nullptr, 0},     {1, 5, "run", 0},       {3, 21, "stand", 0},
                          {4, 4, "jump", 800},    {6, 5, "jump", 800},    {7, 4, "fall", 500},
                          {8, 4, "jumpland", 700}, {9, 4, "jumprun", 700}, {10, 21, "stand", 0},
                          {12, 5, "fly", 0},      {13, 5, "stand", 0}};
    for (const Row& row : player) {
        SCOPED_TRACE(row.index);
        const AnimationKeyRecord* key = GetPlayerMoveKey(row.index, false);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->nMode, row.flags);
        // Keys hold interned ids instead of text, so the expected name goes through the same
        // function. That includes the null name of an empty entry.
        EXPECT_EQ(key->nFirstName, InternAnimationName(row.name));
        EXPECT_EQ(key->nSecondName, 0u);
        EXPECT_EQ(key->nValue, row.duration);
    }
    const Row npc[] = {{0, 0, "stand", 0}, {2, 5, "run", 0}, {3, 21, "stand", 0},
                       {4, 0, nullptr, 0}, {9, 0, nullptr, 0}, {13, 21, "stand", 0}};
    for (const Row& row : npc) {
        SCOPED_TRACE(row.index);
        const AnimationKeyRecord* key = GetNpcMoveKey(row.index);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->nMode, row.flags);
        EXPECT_EQ(key->nFirstName, InternAnimationName(row.name));
    }
    const Row states[] = {{0, 5, "stand", 0}, {1, 21, "stand", 0}, {2, 5, "walk", 0}, {3, 5, "run", 0},
                          {4, 4, "death", 0}};
    for (const Row& row : states) {
        const AnimationKeyRecord* key = GetNpcStateKey(row.index);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->nMode, row.flags);
        EXPECT_EQ(key->nFirstName, InternAnimationName(row.name));
    }
    // The move tables end at index 13 and the state table at 4. Anything outside gives null, for
    // riding players as well.
    EXPECT_EQ(GetPlayerMoveKey(14, false), nullptr);
    EXPECT_EQ(GetPlayerMoveKey(-1, true), nullptr);
    EXPECT_EQ(GetNpcMoveKey(14), nullptr);
    EXPECT_EQ(GetNpcStateKey(5), nullptr);
    // Compares pointers, so both functions must return the same record and not an equal copy.
    EXPECT_EQ(GetPlayerMoveKey(3, true), GetRideKey(3)) << "riding answers from the ride table";

    // The position in this list is the input. Value 5 becomes 4, while 4 and 6 fall back to 0, and
    // so do values outside the list instead of failing.
    const int32_t mapped[] = {0, 1, 2, 3, 0, 4, 0};
    for (int32_t value = 0; value < 7; ++value)
        EXPECT_EQ(MapNpcState(value), mapped[value]);
    EXPECT_EQ(MapNpcState(7), 0);
    EXPECT_EQ(MapNpcState(-1), 0);
}

TEST_F(SkillButeMgrTest, NpcFireActionOfTrackThreeDrawsFromTheGenericPair)
{
    // Has to stay alive through all the calls below, because GetNpcFireAction finds it through the
    // global registration.
    CSkillButeMgr skills;
    m_Folder.Write("Game/Attributes/Skills.txt", "[Skill1]\nFlyTrack = 3\nFireAction = \"own\"\n"
                                                 "[Skill2]\nFlyTrack = 1\nFireAction = \"own\"\n");
    ASSERT_TRUE(skills.Init("Attributes//Skills.txt"));
    // The first argument is the action, the second the weapon kind. Action 2 has track 1, so its
    // own fire action is used whatever the generic names for the kind are.
    EXPECT_STREQ(GetNpcFireAction(2, 3), "own");
    EXPECT_EQ(GetNpcFireAction(3, 3), nullptr) << "an invalid action has no fire action";
    EXPECT_EQ(GetNpcFireAction(1, 5), nullptr);
    // The choice is random, so each draw may be either name. The repeats look for a result outside
    // the pair and do not demand that both names turn up.
    for (int i = 0; i < 20; ++i) {
        const std::string name = GetNpcFireAction(1, 3);
        ASSERT_TRUE(name == "attack2h" || name == "attack2hc") << name;
    }
    // The same action gives another generic name for kind 4, so the names depend on the kind and
    // the action's own "own" stays unused.
    EXPECT_STREQ(GetNpcFireAction(1, 4), "attackunarm");
}

} // namespace
