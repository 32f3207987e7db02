// The casters that play what the server reports: another player's chants,
// casts and multi-hit schedule, and an NPC's attacks and failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Animator.h"
#include "CharData.h"
#include "GameStatusManage.h"
#include "KeyTestData.h"
#include "Npc.h"
#include "ObjectMgrTestSupport.h"
#include "OtherPlayer.h"
#include "Player.h"
#include "ServerPlayer.h"
#include "ServerObjectMgr.h"
#include "MoveCommand.h"
#include "SkillButeMgr.h"
#include "SpellCastNpc.h"
#include "SpellCastPlayer.h"
#include "iltcommon.h"
#include "kyvwin.h"

namespace {

// Action 1 plays its fire animation as it stands, action 2 is a three-hit
// combo, action 3 picks its variant with the weapon's pattern.
const char kSkills[] = "[Skill1]\nFireAction = \"cast\"\nBehaveType = 0\n"
                       "[Skill2]\nFireAction = \"combo\"\nBehaveType = 3\n"
                       "[Skill3]\nFireAction = \"slash\"\nBehaveType = 1\n";

// The spell ids differ from their action ids, so a test that reads m_nRequestedSpell (10) and
// m_nCastActionId (1) after the same start would notice if the two were swapped.
constexpr uint32_t kPlainSpell = 10;  // action 1
constexpr uint32_t kComboSpell = 20;  // action 2
constexpr uint32_t kTargetedSpell = 30; // action 3, aimed at a target
constexpr uint64_t kCasterId = 601;
constexpr uint64_t kTargetId = 602;

// The answer of the cool-down hook that SetUp installs. The hook is a lambda without captures, so
// the value has to live at namespace scope, and SetUp sets it back to 0 because it would otherwise
// carry over into the next test.
uint32_t g_nCooldown = 0;

// Turns an interned number back into text for comparison. A number without a name gives an empty
// string instead of building a std::string from null, so a wrong or absent key shows up as a
// failed comparison and not as a crash.
std::string Name(uint32_t number)
{
    const char* name = GetInternedAnimationName(number);
    return name ? name : "";
}

// A key that no state plays, to see whether a state replaced it.
AnimationKeyRecord Marker()
{
    AnimationKeyRecord key;
    key.nMode = 4;
    key.nFirstName = InternAnimationName("marker");
    return key;
}

// Gives a test two other players, a caster and a target, with the same model, a manual clock and
// its own spell and skill tables. A test sends the caster server notices through Start or the
// On... methods, advances the clock, calls Update and reads the caster data that results. The
// clock, the template pointer and the player hooks are global, so what SetUp replaces TearDown has
// to put back.
class SpellCastTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        // From here time stands still until a test advances it, so hit times and action locks can
        // be checked against exact numbers.
        KyvClockSetManual(100000, 1700000000000ull);
        // Replaces the base fixture's m_Data, so that the spells added below are the ones the
        // casters find.
        g_pDataTemplate = &m_Tables;
        AddSpell(kPlainSpell, 1);
        AddSpell(kComboSpell, 2);
        // With this option type and the target type set on the next line, IsTargetedSpell holds
        // for spell 30. The plain spell stays as AddSpell makes it and is the counter-example in
        // TargetCheck.
        AddSpell(kTargetedSpell, 3).iEffectOptTypeA = 1;
        m_Tables.m_Spells[kTargetedSpell].iEffectTargetTypeA = 3;
        m_Folder.Write("Game/Attributes/Skills.txt", kSkills);
        // The path is given without the leading Game folder and with a doubled slash, and still
        // has to lead to the file written above. The assertion stops the setup here, since the
        // cast tests take their animation names from these skills.
        ASSERT_TRUE(m_Skills.Init("Attributes//Skills.txt"));
        CModelDesc model;
        // The numbers are the animation lengths that the expected values come from: 600 for "cast"
        // becomes the key value, the lock and the hit time, and 900 for a combo variant splits
        // into three hits of 300. Variant names are the fire action, the weapon part "unarm" and
        // an index, so "slash" becomes "slashunarm1".
        model.m_Animations = {{"cast", 600}, {"combounarm2", 900},
                              {"combounarm3", 900}, {"combounarm1", 900}, {"slashunarm1", 450}};
        m_Engine.RegisterModel("Models\\hero.ltb", model);
        g_nCooldown = 0;
        PlayerSpecHooks hooks;
        // Gives the same answer for every spell id. A value above 0 makes Update hold back a hit
        // that is already due.
        hooks.pGetCooldownRemaining = [](uint32_t) { return g_nCooldown; };
        SetPlayerSpecHooks(hooks);
        m_pCaster = Other(kCasterId);
        m_pTarget = Other(kTargetId);
        ASSERT_NE(m_pCaster, nullptr);
        ASSERT_NE(m_pTarget, nullptr);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse order. The template pointer must leave m_Tables before the
        // fixture is destroyed, because m_Tables is a member and goes with it.
        SetPlayerSpecHooks(PlayerSpecHooks());
        g_pDataTemplate = &m_Data;
        KyvClockSetReal();
        ObjectMgrTest::TearDown();
    }
    // Uses one action for both cast and chant, so a chant of spell 30 plays the same "slash"
    // animation as a cast of it. The returned reference is the table's own entry, and a caller can
    // set further fields on it directly.
    SpellTemplate& AddSpell(uint32_t id, int32_t castAction)
    {
        m_Tables.AddSpell(id, false);
        SpellTemplate& spell = m_Tables.m_Spells[id];
        spell.iCastActionId = castAction;
        spell.iChantActionId = castAction;
        return spell;
    }
    // An other player standing still with the test model.
    COtherPlayer* Other(uint64_t id)
    {
        CHAR_DATA record{};
        // Word 0 holds the low 32 bits of the id, which is the whole id for the small numbers used
        // here.
        record.SetWordAt(0, uint32_t(id));
        auto* other = dynamic_cast<COtherPlayer*>(m_pMgr->AddOtherPlayer(id, record));
        if (!other)
            return nullptr;
        other->ApplyCharData();
        ObjectCreateStruct files{};
        std::strcpy(files.m_Filename, "Models\\hero.ltb");
        // Has to name the model registered in SetUp, because the key lengths are taken from its
        // animations.
        Common()->SetObjectFilenames(other->GetHandle(), &files);
        // Move state 3 is standing at rest. A cast from it gives a first key with no move
        // animation in it, where state 1 would add "run".
        other->GetMoveState()->m_State = 3;
        return other;
    }
    // Changes word 47, which is 2 for a dead player and 1 for a living one, in a copy of the
    // record, and hands the whole record back to the manager. The id must belong to a player the
    // manager holds, because the record pointer is used without a check.
    void Kill(uint64_t id)
    {
        CHAR_DATA record = *m_pMgr->GetOtherPlayerCharData(id);
        record.SetWordAt(47, 2);
        m_pMgr->ReplaceOtherPlayerData(id, record);
    }
    INewSpellCast* Caster() { return m_pCaster->GetSpellCaster(); }
    // Refers to the caster's live data, so a test can also write to it, for example to clear the
    // keys before a notice and see whether the notice adds new ones.
    CCommonSpellCasterData& Data() { return *Caster()->GetCasterData(); }
    // Stands for one start notice from the server. An action with three hits takes three such
    // notices, so a combo test calls this three times per action.
    void Start(uint32_t spell, uint64_t target = kTargetId)
    {
        m_pCaster->OnSpellStart(SpellActionRecord{target, spell});
    }

    KeyTestData m_Tables;
    SkillButeFile::CSkillButeMgr m_Skills;
    COtherPlayer* m_pCaster = nullptr;
    COtherPlayer* m_pTarget = nullptr;
};

} // namespace

// New data hands out 2 first, which is why the first combo start of a player plays "combounarm2".
// Six calls go through the cycle twice and so cover the step from 1 back to 2.
TEST(SpellCasterData, ComboIndexRunsTwoThreeOne)
{
    CCommonSpellCasterData data;
    EXPECT_EQ(data.m_nDataKind, 1);
    std::vector<uint32_t> indices;
    for (int i = 0; i < 6; ++i)
        indices.push_back(data.NextComboIndex());
    EXPECT_EQ(indices, (std::vector<uint32_t>{2, 3, 1, 2, 3, 1}));
}

// The dynamic_cast gives null if the player was given a caster of another class. The back pointer
// matters because the caster reads the move state from its player and plays its keys on it.
TEST_F(SpellCastTest, OtherPlayersOwnAPlayerCaster)
{
    auto* caster = dynamic_cast<TOtherPlayerSpellCast*>(Caster());
    ASSERT_NE(caster, nullptr);
    EXPECT_EQ(caster->GetPlayer(), m_pCaster);
    EXPECT_EQ(caster->GetState(), SCS_IDLE);
}

// A result of 0 lets the cast go on and 1 means the target is lost. Id 0 passes because a spell
// may have no target, while 999 names an object that does not exist and fails. The rows share one
// target, so the row that kills it has to come last.
TEST_F(SpellCastTest, TargetCheck)
{
    struct Case {
        uint64_t id;
        bool dead;
        int32_t expected;
    } const cases[] = {
        {0, false, 0},          // no target
        {999, false, 1},        // no object
        {kTargetId, false, 0},  // alive
        {kTargetId, true, 1},   // dead
    };
    for (const Case& c : cases) {
        if (c.dead)
            Kill(kTargetId);
        EXPECT_EQ(CheckSpellTarget(c.id), c.expected) << c.id << " " << c.dead;
    }
    EXPECT_TRUE(IsTargetedSpell(kTargetedSpell));
    EXPECT_FALSE(IsTargetedSpell(kPlainSpell));
    // An id without a template counts as not targeted.
    EXPECT_FALSE(IsTargetedSpell(12345));
}

// A start from rest builds two keys: the cast itself in mode 8, with an empty first name and the
// animation as second name, and the ready key that follows it. The start also stores the target,
// the spell and the action, which Update and the end of the cast work from.
TEST_F(SpellCastTest, AStartPlaysTheCastKeyThenTheReadyKeyAndLocksTheAction)
{
    Start(kPlainSpell);
    EXPECT_EQ(Caster()->GetState(), SCS_START);
    EXPECT_EQ(Data().m_nCurrentTarget, kTargetId);
    EXPECT_EQ(Data().m_nRequestedSpell, kPlainSpell);
    EXPECT_EQ(Data().m_nCastActionId, 1u);
    ASSERT_EQ(Data().m_Keys.size(), 2u);
    const AnimationKeyRecord& cast = Data().m_Keys[0];
    EXPECT_EQ(cast.nMode, 8u);
    EXPECT_EQ(cast.nFirstName, 0u);
    EXPECT_EQ(Name(cast.nSecondName), "cast");
    EXPECT_EQ(cast.nValue, 600);
    const AnimationKeyRecord& ready = Data().m_Keys[1];
    // 5 | 0x10 is 21: the mode of a looping key with the state flag added. The NPC's ready key
    // further down has 5 without the flag.
    EXPECT_EQ(ready.nMode, 5u | 0x10u);
    EXPECT_EQ(Name(ready.nFirstName), "readyunarm");
    EXPECT_STREQ(Caster()->GetCastKeyName(), "cast");
    // The animation length of 600 sets the lock as well as the single entry of the hit schedule,
    // so the hit falls due when the lock runs out.
    EXPECT_EQ(m_pCaster->GetActionLockRemaining(), 600u);
    EXPECT_TRUE(m_pCaster->IsInCombatStance());
    EXPECT_EQ(Data().m_HitSchedule, (std::vector<uint32_t>{600}));
}

// The move state is changed before the start because the start builds the keys from it. Cast and
// movement then share one key: "run" is the first name, "cast" the second, and the mode is 13
// instead of 8.
TEST_F(SpellCastTest, AMovingCasterCastsOverItsMoveKey)
{
    m_pCaster->GetMoveState()->m_State = 1;
    Start(kPlainSpell);
    // An assertion and not an expectation, because the next lines index the vector and must not
    // run when it is empty.
    ASSERT_FALSE(Data().m_Keys.empty());
    EXPECT_EQ(Data().m_Keys[0].nMode, 13u);
    EXPECT_EQ(Name(Data().m_Keys[0].nFirstName), "run");
    EXPECT_EQ(Name(Data().m_Keys[0].nSecondName), "cast");
}

// Nine starts make three actions of three hits. The start that opens an action takes the next
// combo index and sets two extra hits; the two starts after it count those down to 0, so the start
// after them opens a new action. Taking an index at every start would give the names 2, 2, 2
// instead of 2, 3, 1.
TEST_F(SpellCastTest, ComboStartsPickTheNextIndexOncePerAction)
{
    std::vector<std::string> names;
    for (int action = 0; action < 3; ++action) {
        Start(kComboSpell);
        names.emplace_back(Caster()->GetCastKeyName());
        Start(kComboSpell); // the second and third hit of the same action
        Start(kComboSpell);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"combounarm2", "combounarm3", "combounarm1"}));
}

// Follows one three-hit action through its notices. m_nExtraHits counts the start notices still to
// come (2, 1, 0), and m_HitSchedule holds the waiting time before each hit, 900 / 3 = 300. Update
// returns 1 when it consumes a due hit and 0 otherwise, and m_nDone shows that the current hit is
// done until the next start notice clears it.
TEST_F(SpellCastTest, ThreeHitActionConsumesAThirdPerDueUpdateWithoutCooldown)
{
    Start(kComboSpell);
    EXPECT_EQ(Data().m_nExtraHits, 2);
    EXPECT_EQ(Data().m_HitSchedule, (std::vector<uint32_t>{300, 300, 300}));
    EXPECT_EQ(m_pCaster->GetActionLockRemaining(), 900u);

    EXPECT_EQ(Caster()->Update(), 0) << "no hit due yet";
    // Uses 301 and not 300, because the difference of two float times can come out just short of
    // 0.3 seconds and the hit would then not be due yet.
    KyvClockAdvance(301); // engine time is in float seconds
    EXPECT_EQ(Caster()->Update(), 1) << "first hit";
    EXPECT_EQ(Data().m_nDone, 1u);
    EXPECT_EQ(Caster()->Update(), 0) << "consumed";

    // The second start notice only counts down: no new keys, no new lock.
    Data().m_Keys.clear();
    Start(kComboSpell);
    EXPECT_EQ(Data().m_nExtraHits, 1);
    EXPECT_TRUE(Data().m_Keys.empty());
    EXPECT_EQ(Data().m_nDone, 0u);

    KyvClockAdvance(301); // engine time is in float seconds
    // The hit falls due during the cool-down and is kept, not dropped: m_nHitsDue stays 1, and the
    // first Update after the cool-down consumes it without the clock moving again.
    g_nCooldown = 500;
    EXPECT_EQ(Caster()->Update(), 0) << "a running cool-down holds the hit";
    EXPECT_EQ(Data().m_nHitsDue, 1);
    g_nCooldown = 0;
    EXPECT_EQ(Caster()->Update(), 1) << "second hit";
    EXPECT_EQ(Data().m_nHitsDue, 0);

    Start(kComboSpell);
    EXPECT_EQ(Data().m_nExtraHits, 0);
    KyvClockAdvance(301); // engine time is in float seconds
    EXPECT_EQ(Caster()->Update(), 1) << "third hit";
    EXPECT_TRUE(Data().m_HitSchedule.empty());
    // Using up the schedule does not end the cast. The state stays SCS_START until something else
    // ends it, such as a failure, an abort, or a lost target or template in the tests below.
    EXPECT_EQ(Caster()->GetState(), SCS_START);
}

// Losing the target changes nothing at that moment, so the state is still SCS_START afterwards.
// The next Update, with the hit due, returns 1 and in the same call resets the caster: it is idle,
// with no target and no spell, yet m_nDone stays 1 for the consumed hit.
TEST_F(SpellCastTest, ATargetThatDiesResetsTheCastAtTheNextUpdate)
{
    for (bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "target removed" : "target dead");
        if (removed) {
            m_pTarget = nullptr;
            // The first round left kTargetId dead, so this round needs a living target of its own,
            // id 603, which it then removes. The check fails as it does for id 999 in TargetCheck.
            ASSERT_NE(Other(kTargetId + 1), nullptr);
            Start(kPlainSpell, kTargetId + 1);
            m_pMgr->RemoveOtherPlayer(kTargetId + 1);
        } else {
            Start(kPlainSpell);
            Kill(kTargetId);
        }
        EXPECT_EQ(Caster()->GetState(), SCS_START);
        KyvClockAdvance(601);
        EXPECT_EQ(Caster()->Update(), 1);
        EXPECT_EQ(Caster()->GetState(), SCS_IDLE);
        EXPECT_EQ(Data().m_nCurrentTarget, 0u);
        EXPECT_EQ(Data().m_pSpell, nullptr);
        EXPECT_EQ(Data().m_nDone, 1u);
    }
}

// The clock does not move here, so no hit is due and Update returns 0. It still resets the cast,
// which shows that the check for a missing template does not wait for a hit.
TEST_F(SpellCastTest, TheUpdateResetsACastWhoseSpellLostItsTemplate)
{
    Start(kPlainSpell);
    m_Tables.m_Spells.erase(kPlainSpell);
    EXPECT_EQ(Caster()->Update(), 0);
    EXPECT_EQ(Caster()->GetState(), SCS_IDLE);
}

// At rest the end keys replace the cast keys: the ready key held for 5000, then "stand". The
// action lock, which would otherwise run for 600, is lifted at once so that the player can act
// again.
TEST_F(SpellCastTest, AFailureEndsTheCastWithTheReadyKeyAtRest)
{
    Start(kPlainSpell);
    m_pCaster->OnSpellCastFailed(uint32_t(kTargetId), 0, kPlainSpell, 3);
    EXPECT_EQ(Caster()->GetState(), SCS_IDLE);
    EXPECT_EQ(Data().m_nCastActionId, 0u);
    EXPECT_EQ(Data().m_nOption, 0u);
    ASSERT_EQ(Data().m_Keys.size(), 2u);
    EXPECT_EQ(Name(Data().m_Keys[0].nFirstName), "readyunarm");
    EXPECT_EQ(Data().m_Keys[0].nValue, 5000);
    EXPECT_EQ(Name(Data().m_Keys[1].nFirstName), "stand");
    EXPECT_EQ(m_pCaster->GetActionLockRemaining(), 0u);
}

// The end keys depend on the move state at the moment of the abort. Running players go straight
// back to "run", state 4 plays "jumpland" before "stand", and state 10 gets no key at all, though
// the cast still ends and the state becomes idle.
TEST_F(SpellCastTest, TheEndKeysFollowTheMoveState)
{
    struct Case {
        int32_t moveState;
        std::vector<std::string> keys;
    } const cases[] = {
        {3, {"readyunarm", "stand"}}, // at rest: the ready key held, then stand
        {1, {"run"}},
        {2, {"run"}},
        {4, {"jumpland", "stand"}},
        {10, {}},
    };
    for (const Case& c : cases) {
        m_pCaster->GetMoveState()->m_State = c.moveState;
        Start(kPlainSpell);
        // Set a second time so that the row's state holds at the abort, whatever the start did to
        // it.
        m_pCaster->GetMoveState()->m_State = c.moveState;
        Caster()->Abort(0);
        std::vector<std::string> keys;
        for (const AnimationKeyRecord& key : Data().m_Keys)
            keys.push_back(Name(key.nFirstName));
        EXPECT_EQ(keys, c.keys) << "move state " << c.moveState;
        EXPECT_EQ(Caster()->GetState(), SCS_IDLE);
    }
}

// Abort stores its option in m_nOption, and StopForCast reads it later. With option 0 the player
// leaves move state 1, with option 1 it stays there. StopForCast returns 1 in both cases, so the
// move state is what tells them apart.
TEST_F(SpellCastTest, AnAbortWithBitZeroKeepsTheChanterMoving)
{
    for (uint32_t option : {0u, 1u}) {
        Caster()->Abort(option);
        EXPECT_EQ(Data().m_nOption, option);
        m_pCaster->GetMoveState()->m_State = 1;
        auto* caster = dynamic_cast<TPlayerSpellCast*>(Caster());
        ASSERT_NE(caster, nullptr);
        EXPECT_EQ(caster->StopForCast(), 1);
        EXPECT_EQ(m_pCaster->GetMoveState()->m_State == 1, option == 1) << "option " << option;
    }
}

// A chant that arrives during an attack changes the state at once but holds its key back, because
// playing it would cut the running animation short. The Update after the 600 of the attack plays
// the key and clears the lock. The cleared key list makes sure that a key seen later comes from
// the chant and not from the start.
TEST_F(SpellCastTest, AChantWaitsForTheRunningAttackThenPlays)
{
    Start(kPlainSpell);
    Data().m_Keys.clear();
    m_pCaster->OnIntonateBegin(IntonateRecord{.nSpellEffectId = 3, .nDuration = 2000});
    EXPECT_EQ(Caster()->GetState(), SCS_INTONATE);
    EXPECT_EQ(Caster()->IsChanting(), 1);
    EXPECT_TRUE(Data().m_Keys.empty()) << "the attack still runs";

    KyvClockAdvance(600);
    EXPECT_EQ(Caster()->Update(), 1);
    ASSERT_EQ(Data().m_Keys.size(), 1u);
    EXPECT_EQ(Data().m_Keys[0].nMode, 10u | 0x10u);
    EXPECT_EQ(Name(Data().m_Keys[0].nSecondName), "slashunarm1");
    EXPECT_EQ(m_pCaster->GetActionLockStart(), 0u) << "the lock is cleared";
    EXPECT_EQ(Caster()->GetChantKeyName(), nullptr) << "another player's chant keeps no name";

    m_pCaster->OnIntonateEnd(IntonateRecord{});
    EXPECT_EQ(Caster()->IsChanting(), 0);
    EXPECT_EQ(Caster()->GetState(), SCS_IDLE);
}

TEST_F(SpellCastTest, WhileChantingTheStateAnimationIsTheCastsIdleKey)
{
    // The refresh plays nothing outside the game, as the first row of the next test shows, so the
    // test installs a status object in offline mode. It is a local variable, and the global
    // pointer has to go back to the saved one before the function ends.
    CGameStatusManage playing;
    playing.SetOfflineMode(1);
    CGameStatusManage* const saved = g_pGameStatusSpec;
    g_pGameStatusSpec = &playing;
    m_pCaster->OnIntonateBegin(IntonateRecord{.nSpellEffectId = 3, .nDuration = 2000});
    ASSERT_EQ(Caster()->IsChanting(), 1);

    // The chant action of the spell the caster holds, with the state flag.
    Data().m_nRequestedSpell = kTargetedSpell;
    m_pCaster->RefreshStateAnimation();
    const auto& queue = m_pCaster->GetAnimator()->GetData().queue;
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0].nMode, 10u | 0x10u);
    EXPECT_EQ(Name(queue[0].nSecondName), "slashunarm1");

    // A spell without its template gives no key: the animation stays.
    Data().m_nRequestedSpell = 999;
    m_pCaster->RefreshStateAnimation();
    ASSERT_EQ(m_pCaster->GetAnimator()->GetData().queue.size(), 1u);
    EXPECT_EQ(m_pCaster->GetAnimator()->GetData().queue[0].nMode, 10u | 0x10u);

    // Out of the chant the move state's key plays.
    m_pCaster->OnIntonateEnd(IntonateRecord{});
    m_pCaster->RefreshStateAnimation();
    ASSERT_FALSE(m_pCaster->GetAnimator()->GetData().queue.empty());
    // Shows that the chant key is gone. The last row of the next test checks which key the move
    // state gives.
    EXPECT_NE(m_pCaster->GetAnimator()->GetData().queue[0].nMode, 10u | 0x10u);
    g_pGameStatusSpec = saved;
}

// The key a player replays for its state: the table runs each state on the
// same player, from an empty animator queue.
TEST_F(SpellCastTest, TheStateAnimationFollowsTheState)
{
    CGameStatusManage playing;
    playing.SetOfflineMode(1);
    CGameStatusManage* const saved = g_pGameStatusSpec;
    // The rows also fix the order of precedence: being out of the game beats everything, death
    // beats a chant, and a chant beats the move state. For that reason the first two rows have the
    // chant flag set although no chant key may play.
    struct Case {
        const char* what;
        bool playing;
        bool dead;
        bool chanting;
        uint32_t spell;
        size_t keys; // 1: a key was played, 0: the animation stays
        uint32_t mode;
        const char* first;
        const char* second;
    } const cases[] = {
        {"out of the game nothing plays", false, false, true, kTargetedSpell, 0, 0, "", ""},
        {"dead: the looping dead key", true, true, true, kTargetedSpell, 1, 5, "dead", ""},
        {"chanting: the chant action with the state flag", true, false, true, kTargetedSpell, 1, 10u | 0x10u, "",
         "slashunarm1"},
        {"a combo's chant is its first variant", true, false, true, kComboSpell, 1, 10u | 0x10u, "", "combounarm1"},
        {"a chant of an unknown spell plays nothing", true, false, true, 999, 0, 0, "", ""},
        {"idle: the move state's key", true, false, false, kTargetedSpell, 1, 5u | 0x10u, "stand", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_pGameStatusSpec = c.playing ? &playing : saved;
        CHAR_DATA record = *m_pMgr->GetOtherPlayerCharData(kCasterId);
        record.SetWordAt(47, c.dead ? 2 : 1);
        m_pMgr->ReplaceOtherPlayerData(kCasterId, record);
        // The flag is written directly and not through the chant notices, which would bring their
        // own keys and state changes into the row.
        Data().m_bChanting = c.chanting ? 1 : 0;
        Data().m_nRequestedSpell = c.spell;
        // The marker replaces what the row before left in the queue. Afterwards the queue holds
        // one key in either case: the marker if nothing played, or the state's own key.
        m_pCaster->GetAnimator()->PlayKey(Marker(), 1);
        // A combo's chant uses the first variant and must not take the next index. If it did, the
        // next cast of a new player would play variant 3 instead of 2.
        const uint32_t combo = Data().m_nComboCounter;

        m_pCaster->RefreshStateAnimation();
        const auto& queue = m_pCaster->GetAnimator()->GetData().queue;
        ASSERT_EQ(queue.size(), 1u);
        EXPECT_EQ(Data().m_nComboCounter, combo) << "replaying a state leaves the cast's combo alone";
        if (!c.keys) {
            EXPECT_EQ(Name(queue[0].nFirstName), "marker") << "the animation stays";
            continue;
        }
        EXPECT_EQ(queue[0].nMode, c.mode);
        EXPECT_EQ(Name(queue[0].nFirstName), c.first);
        EXPECT_EQ(Name(queue[0].nSecondName), c.second);
    }
    g_pGameStatusSpec = saved;
}

// Another player's death and revival: its own keys, and what the main player
// that casts at it or has it selected does.
TEST_F(SpellCastTest, ADyingPlayerStopsTheMainPlayersCastAtItAndItsApproach)
{
    constexpr uint64_t kElsewhere = 603;
    // Static, so that the hook lambda can read it without a capture and each row can change the
    // selection after the hook is installed.
    static uint64_t s_Selected = 0;
    ObjectMgrSpecHooks hooks;
    hooks.pGetSelectedTarget = [] { return s_Selected; };
    SetObjectMgrSpecHooks(hooks);
    auto* main = dynamic_cast<CServerPlayer*>(MakeMainPlayer(501));
    ASSERT_NE(main, nullptr);
    main->ApplyCharData();
    INewSpellCast* mainCaster = main->GetSpellCaster();
    ASSERT_NE(mainCaster, nullptr);
    // The record change as the object manager reports it.
    CHAR_DATA alive = *m_pMgr->GetOtherPlayerCharData(kTargetId);
    alive.SetWordAt(47, 1);
    CHAR_DATA dead = alive;
    dead.SetWordAt(47, 2);
    // Two reactions are checked. A main player casting at the dying player drops the cast, and one
    // that has it selected during an approach ends the walk. In the third row both apply, but the
    // dropped cast is already idle, so no approach is left to stop and no walk command follows.
    struct Case {
        const char* what;
        uint64_t castTarget;
        uint64_t selected;
        int32_t castState;
        bool castStopped;
        bool walkStopped; // the type-6 command at the main player's own position
    } const cases[] = {
        {"cast at it: stopped", kTargetId, 0, SCS_APPROACH, true, false},
        {"selected during an approach: the walk ends", kElsewhere, kTargetId, SCS_APPROACH, false, true},
        {"both: the stopped cast takes no walk command", kTargetId, kTargetId, SCS_APPROACH, true, false},
        {"selected while no approach runs: nothing", kElsewhere, kTargetId, SCS_REQUESTED, false, false},
        {"neither: nothing", kElsewhere, 0, SCS_APPROACH, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every row starts from this movement type, so a change to kMoveAutoPath can be put down
        // to the row's own notice.
        main->SetMovementType(kMoveDirection);
        mainCaster->GetCasterData()->m_nRequestedTarget = c.castTarget;
        mainCaster->SetState(c.castState);
        s_Selected = c.selected;
        m_pTarget->GetAnimator()->PlayKey(Marker(), 1);

        // The notice is sent directly with the old record, the new one and the changed word. The
        // manager's stored record is not touched, so the same player can die again in every row.
        m_pTarget->OnCharDataChanged(alive, dead, 47);
        EXPECT_EQ(mainCaster->GetCasterData()->m_nRequestedTarget == 0, c.castStopped);
        EXPECT_EQ(mainCaster->GetState() == SCS_IDLE, c.castStopped);
        EXPECT_EQ(main->GetCurrentMoveType() == uint32_t(kMoveAutoPath), c.walkStopped);
        const auto& queue = m_pTarget->GetAnimator()->GetData().queue;
        ASSERT_EQ(queue.size(), 2u);
        EXPECT_EQ(Name(queue[0].nFirstName), "death");
        EXPECT_EQ(Name(queue[1].nFirstName), "dead");
        EXPECT_NE(queue[0].nMode, queue[1].nMode) << "only the dead key loops";
    }

    // Back to life: the key of move action 3, the standing state key.
    m_pTarget->GetAnimator()->PlayKey(Marker(), 1);
    m_pTarget->OnCharDataChanged(dead, alive, 47);
    const auto& queue = m_pTarget->GetAnimator()->GetData().queue;
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(Name(queue[0].nFirstName), "stand");
    EXPECT_EQ(queue[0].nMode, 5u | 0x10u);
    // The hooks are global and read a variable of this test, so they are taken out here;
    // SpellCastTest::TearDown resets just the player hooks.
    SetObjectMgrSpecHooks(ObjectMgrSpecHooks());
}

// --- NPC caster ----------------------------------------------------------------------------

namespace {

// An NPC that records what its caster asks of it.
class RecordingNpc : public CNpc {
public:
    // Equip type 3 selects the "2h" animations, hence "ready2h" and "standby2h" in the tests below
    // where the players have "readyunarm".
    int32_t GetEquipType() override { return 3; }
    void StartIntonate(uint32_t chantActionId) override { m_Calls.push_back("chant " + std::to_string(chantActionId)); }
    // Logs the number of keys and the flag, so "play 2 0" is two keys with flag 0, and keeps a
    // copy of the keys for a closer look. Chants, stops and turns go into the same log, which lets
    // a test check the order of calls.
    int32_t PlayAnimationKeys(const std::vector<AnimationKeyRecord>& keys, int32_t firstKeyFlag) override
    {
        m_Calls.push_back("play " + std::to_string(keys.size()) + " " + std::to_string(firstKeyFlag));
        m_Played = keys;
        return 1;
    }
    void MoveToOwnPosition() override { m_Calls.push_back("stop"); }
    int32_t FaceObject(CGameObjectBase* other) override
    {
        m_Calls.push_back("face " + std::to_string(other ? other->GetObjectId() : 0));
        return 1;
    }
    std::vector<std::string> m_Calls;
    std::vector<AnimationKeyRecord> m_Played;
};

} // namespace

// The NPC is a plain member that did not come from the object manager, so SetUp gives it an engine
// object and the test model itself. The target gets a position away from the origin, so that a
// start that failed to copy it would be noticed.
class NpcSpellCastTest : public SpellCastTest {
protected:
    void SetUp() override
    {
        SpellCastTest::SetUp();
        m_Npc.m_hObject = m_Engine.CreateTestObject("npc");
        ObjectCreateStruct files{};
        std::strcpy(files.m_Filename, "Models\\hero.ltb");
        Common()->SetObjectFilenames(m_Npc.m_hObject, &files);
        m_pTarget->SetPosition(LTVector(5, 0, 7));
    }
    INewSpellCast* NpcCaster() { return m_Npc.GetSpellCaster(); }

    RecordingNpc m_Npc;
};

TEST_F(NpcSpellCastTest, NpcsOwnAnNpcCaster)
{
    auto* caster = dynamic_cast<TNpcSpellCast*>(NpcCaster());
    ASSERT_NE(caster, nullptr);
    EXPECT_EQ(caster->GetNpc(), &m_Npc);
}

// The log shows the order: chant, turn to the target, then the attack keys. The chant gets the
// action id 1, not the spell id 10. The start also stores the target's position.
TEST_F(NpcSpellCastTest, AStartChantsFacesTheTargetAndPlaysTheAttack)
{
    m_Npc.OnSpellStart(SpellActionRecord{kTargetId, kPlainSpell});
    EXPECT_EQ(m_Npc.m_Calls, (std::vector<std::string>{"chant 1", "face " + std::to_string(kTargetId), "play 2 0"}));
    ASSERT_EQ(m_Npc.m_Played.size(), 2u);
    EXPECT_EQ(m_Npc.m_Played[0].nMode, 8u);
    EXPECT_EQ(Name(m_Npc.m_Played[0].nSecondName), "cast");
    EXPECT_EQ(m_Npc.m_Played[0].nValue, 600);
    EXPECT_EQ(m_Npc.m_Played[1].nMode, 5u);
    EXPECT_EQ(Name(m_Npc.m_Played[1].nFirstName), "ready2h");
    CCommonSpellCasterData& data = *NpcCaster()->GetCasterData();
    EXPECT_EQ(NpcCaster()->GetState(), SCS_START);
    EXPECT_EQ(data.m_nCastActionId, 1u);
    EXPECT_EQ(data.m_TargetPosition, LTVector(5, 0, 7));

    m_Npc.m_Calls.clear();
    m_Npc.OnSpellStart(SpellActionRecord{kTargetId, 4242});
    EXPECT_TRUE(m_Npc.m_Calls.empty()) << "no template, no start";
}

// The same notice is sent twice. An idle caster ignores it, so a late failure cannot disturb what
// the NPC is playing. After a start it plays the ready pose held for 5000 and then "stand" in mode
// 21 (5 | 0x10), and clears target, spell and action.
TEST_F(NpcSpellCastTest, AFailureOnlyEndsARunningCast)
{
    m_Npc.OnSpellCastFailed(uint32_t(kTargetId), 0, kPlainSpell, 3);
    EXPECT_TRUE(m_Npc.m_Calls.empty()) << "state 2 changes nothing";
    EXPECT_EQ(NpcCaster()->GetState(), SCS_IDLE);

    m_Npc.OnSpellStart(SpellActionRecord{kTargetId, kPlainSpell});
    m_Npc.m_Calls.clear();
    m_Npc.OnSpellCastFailed(uint32_t(kTargetId), 0, kPlainSpell, 3);
    EXPECT_EQ(m_Npc.m_Calls, (std::vector<std::string>{"play 2 0"}));
    ASSERT_EQ(m_Npc.m_Played.size(), 2u);
    EXPECT_EQ(Name(m_Npc.m_Played[0].nFirstName), "standby2h");
    EXPECT_EQ(m_Npc.m_Played[0].nValue, 5000);
    EXPECT_EQ(m_Npc.m_Played[1].nMode, 21u);
    EXPECT_EQ(Name(m_Npc.m_Played[1].nFirstName), "stand");
    CCommonSpellCasterData& data = *NpcCaster()->GetCasterData();
    EXPECT_EQ(NpcCaster()->GetState(), SCS_IDLE);
    EXPECT_EQ(data.m_nCurrentTarget, 0u);
    EXPECT_EQ(data.m_pSpell, nullptr);
    EXPECT_EQ(data.m_nCastActionId, 0u);
}

// No start came before, so the key list is empty and the log shows "play 0 0". What counts is that
// the stop comes first, since moving on would play over the cast.
TEST_F(NpcSpellCastTest, MoveAndPlayStopsTheNpcFirst)
{
    auto* caster = dynamic_cast<TNpcSpellCast*>(NpcCaster());
    ASSERT_NE(caster, nullptr);
    caster->MoveAndPlayCastKeys();
    EXPECT_EQ(m_Npc.m_Calls, (std::vector<std::string>{"stop", "play 0 0"}));
}
