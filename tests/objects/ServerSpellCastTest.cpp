// The main player's spell caster on the headless engine: when a request goes
// to the server (at once, after the cast cache's delay, after a landing or
// once the approach reached the target), what it carries, and how failures,
// resets and time-outs end a cast.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "InlMsg.h"
#include "KyvTime.h"
#include "MoveCommand.h"
#include "ObjectMgrTestSupport.h"
#include "OtherPlayer.h"
#include "ServerPlayer.h"
#include "ServerSpellCast.h"
#include "SkillButeMgr.h"
#include "SystemMessageSink.h"
#include "kyvwin.h"
#include "SpecObjectCalls.h"

namespace {

// One call of the request hook, recorded with the values the caster passed. The tests judge a cast
// by these records, so a request that is cached or deferred leaves no entry until it really goes
// out.
struct CastRequest {
    uint32_t node;
    uint64_t target;
    float facing;
};

// What the specs above the objects answer and were asked.
struct CastSpecs {
    // The fixture replaces the whole object in SetUp, so a test begins without buff states,
    // cool-downs or recorded requests. A test that loops over cases has to clear the parts it
    // reuses itself.
    std::vector<uint32_t> buffStates;
    std::map<uint32_t, uint32_t> cooldowns;
    std::vector<CastRequest> requests;
};
CastSpecs g_Cast;

// The lambdas capture nothing and reach their data through g_Cast. A test can therefore change a
// buff state or a cool-down in mid-cast without binding again, and the caster sees the new value
// at its next question.
void BindCastSpecs()
{
    PlayerSpecHooks hooks;
    hooks.pHasBuffState = [](uint32_t state) {
        for (uint32_t s : g_Cast.buffStates)
            if (s == state)
                return true;
        return false;
    };
    hooks.pGetCooldownRemaining = [](uint32_t spellId) -> uint32_t {
        auto found = g_Cast.cooldowns.find(spellId);
        // A spell without an entry has no cool-down left, so a test lists only the spells that
        // should be cooling down.
        return found == g_Cast.cooldowns.end() ? 0 : found->second;
    };
    hooks.pRequestCastSpell = [](uint32_t node, uint64_t target, float facing) {
        g_Cast.requests.push_back({node, target, facing});
    };
    SetPlayerSpecHooks(hooks);
}

// Keeps the codes of system messages in the order they were shown and drops their arguments, so a
// test can compare the whole list and also notice a message it did not expect.
class Messages : public ISystemMessageSink {
public:
    void ShowSystemMessageV(uint32_t code, const KyvFormatArg*, size_t) override { codes.push_back(code); }
    void ShowSystemText(const char*) override {}
    void ShowSystemErrorMessage(const SystemErrorMessage&) override {}
    std::vector<uint32_t> codes;
};

// Data tables that also hold spells.
class SpellData : public FakeDataTemplate {
public:
    // The pointer leads into the map itself, so a test that edits m_Spells after SetUp changes
    // what the caster reads next. An unknown id gives null, which the case with spell 999 relies
    // on.
    const SpellTemplate* GetSpellTemplate(uint32_t id) const override
    {
        auto found = m_Spells.find(id);
        return found == m_Spells.end() ? nullptr : &found->second;
    }
    // A spell whose node id is its id plus 1000.
    SpellTemplate& AddSpell(uint32_t id)
    {
        // Adding an id again wipes its old template. References returned for other ids stay valid,
        // because a std::map does not move its elements on insertion; SetUp relies on this when it
        // fills in a spell after adding it.
        SpellTemplate& spell = m_Spells[id];
        std::memset(&spell, 0, sizeof(spell));
        spell.nSpellId = id;
        spell.iNodeId = int32_t(id + 1000);
        // The approach test depends on this range: at a distance of 250 the target is within
        // reach, at 1500 it is not.
        spell.iClientOptDistance = 300;
        return spell;
    }
    std::map<uint32_t, SpellTemplate> m_Spells;
};

// Spells of the fixture.
constexpr uint32_t kPlain = 11;     // untargeted, no cast time
constexpr uint32_t kOther = 12;     // untargeted, no cast time
constexpr uint32_t kCommon = 13;    // chanted, with a common cool-down
constexpr uint32_t kTimed = 14;     // has a cast time
constexpr uint32_t kTargeted = 15;  // aimed at a target
constexpr uint32_t kDefault = 16;   // a default spell with a cast time
constexpr uint64_t kTarget = 502;

} // namespace

class ServerSpellCastTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        // This must be asked before CreateInstance, since afterwards an instance exists in either
        // case. TearDown destroys the list only if this fixture brought it into being, so a list
        // that was there before survives the test.
        m_bOwnTimers = CTimerList::GetInstance() == nullptr;
        m_pTimers = CTimerList::CreateInstance();
        m_pSavedTemplate = g_pDataTemplate;
        // The spell tables are in place before the main player and its caster are made, and the
        // old pointer is kept because TearDown must put it back before m_Spells goes away with the
        // fixture.
        g_pDataTemplate = &m_Spells;
        m_Spells.AddSpell(kPlain);
        m_Spells.AddSpell(kOther);
        m_Spells.AddSpell(kCommon).isCommonCool = 1;
        m_Spells.AddSpell(kTimed).nCastTime = 1500;
        SpellTemplate& targeted = m_Spells.AddSpell(kTargeted);
        targeted.iEffectOptTypeA = 1;
        targeted.iEffectTargetTypeA = 3;
        SpellTemplate& byDefault = m_Spells.AddSpell(kDefault);
        byDefault.nCastTime = 800;
        byDefault.isSetDefault = 1;
        g_Cast = CastSpecs();
        BindCastSpecs();
        SetSystemMessageSink(&m_Messages);
        m_pMain = dynamic_cast<CServerPlayer*>(MakeMainPlayer(501));
        ASSERT_NE(m_pMain, nullptr);
        m_pMain->ApplyCharData();
        m_pCaster = dynamic_cast<TServerSpellCast*>(m_pMain->GetSpellCaster());
        ASSERT_NE(m_pCaster, nullptr);
        // Making the player may record messages of its own. Clearing them last lets a test count
        // from zero what its own steps send.
        m_Engine.ClearRecordedMessages();
    }
    void TearDown() override
    {
        // The sink is a member of the fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        SetSystemMessageSink(nullptr);
        SetPlayerSpecHooks(PlayerSpecHooks());
        g_pDataTemplate = m_pSavedTemplate;
        ObjectMgrTest::TearDown();
        // The list goes last, after the base class has torn its objects down: a caster's two
        // timers are entries of this list and leave it together with the caster.
        if (m_bOwnTimers)
            CTimerList::DestroyInstance();
    }

    // The clock moves on in 1 ms steps, the module's timers ticked after
    // each, as the server shell ticks them first in every frame.
    void Tick(uint32_t ms)
    {
        // Single steps make the result exact to the millisecond, as no timer can be late by more
        // than one step. Tests that call KyvClockAdvance directly move the clock without ticking
        // the timers, for example to let a chant overrun first.
        for (uint32_t i = 0; i < ms; ++i) {
            KyvClockAdvance(1);
            m_pTimers->Update();
        }
    }
    // The ms until the next request goes out (ticking), or -1 when none
    // went out within 'limit'.
    int32_t MsUntilRequest(uint32_t limit)
    {
        // Only requests sent from here on count, so one that went out at once before the call is
        // not seen. The clock stays where the search ended: a result of -1 means that the full
        // limit has passed, which matters to the steps that follow.
        const size_t before = g_Cast.requests.size();
        for (uint32_t ms = 1; ms <= limit; ++ms) {
            Tick(1);
            if (g_Cast.requests.size() != before)
                return int32_t(ms);
        }
        return -1;
    }
    // A result of 1 means that the request was accepted, not that it was sent: a request that is
    // cached or waits for a landing returns 1 as well. To tell these apart, a test looks at
    // g_Cast.requests.
    int32_t Request(uint32_t spellId, uint64_t target = 0)
    {
        return m_pCaster->RequestSpell(SpellRequestRecord{spellId, 0, target});
    }
    // A chant of 'spellId' for 1000 ms, begun now.
    void Chant(uint32_t spellId)
    {
        // The chant is due to end 1000 ms from now. Nothing ends it by itself in these tests, so
        // moving the clock on by 1000 plus x leaves the caster in SCS_INTONATE with an overrun of
        // x.
        IntonateRecord chant;
        chant.nKind = 1;
        chant.nSpellId = spellId;
        chant.nDuration = 1000;
        m_pCaster->OnChantStart(chant);
    }
    // Gives null if the manager did not add the object or it is not a COtherPlayer. The position
    // is set after the character data has been applied.
    COtherPlayer* Other(uint64_t id, const LTVector& position)
    {
        auto* other = dynamic_cast<COtherPlayer*>(m_pMgr->AddOtherPlayer(id, Record(uint32_t(id))));
        if (other) {
            other->ApplyCharData();
            other->SetPosition(position);
        }
        return other;
    }
    uint32_t Requested() const { return m_pCaster->GetCasterData()->m_nRequestedSpell; }
    // A result of 0 stands for no request, but a spell whose node is 0 would give the same, so
    // tests also check the number of requests.
    uint32_t LastNode() const { return g_Cast.requests.empty() ? 0 : g_Cast.requests.back().node; }

    SpellData m_Spells;
    CDataTemplate* m_pSavedTemplate = nullptr;
    Messages m_Messages;
    CTimerList* m_pTimers = nullptr;
    bool m_bOwnTimers = false;
    CServerPlayer* m_pMain = nullptr;
    TServerSpellCast* m_pCaster = nullptr;
};

// --- sending ----------------------------------------------------------------------------

TEST_F(ServerSpellCastTest, AnIdleRequestSendsTheNodeTargetAndYaw)
{
    // A turn by an angle about the y axis has sin and cos of half that angle as its y and w parts.
    // For 90 degrees both are sqrt(0.5), and for 180 degrees they are 1 and 0, which gives the
    // last case its yaw of pi.
    const float kHalf = std::sqrt(0.5f);
    struct Case {
        LTRotation rotation;
        float yaw;
    } const cases[] = {
        {LTRotation(), 0.0f},
        {LTRotation(0.0f, kHalf, 0.0f, kHalf), float(M_PI / 2)},
        {LTRotation(0.0f, -kHalf, 0.0f, kHalf), -float(M_PI / 2)},
        {LTRotation(0.0f, 1.0f, 0.0f, 0.0f), float(M_PI)},
    };
    for (const Case& c : cases) {
        // The previous case left the caster in SCS_REQUESTED, where a new request is no longer
        // sent at once, so each case has to start from idle again.
        m_pCaster->SetState(SCS_IDLE);
        g_Cast.requests.clear();
        m_Engine.ClearRecordedMessages();
        m_pMain->SetRotation(c.rotation);
        EXPECT_EQ(Request(kPlain, 0x0000000700000009ull), 1);
        ASSERT_EQ(g_Cast.requests.size(), 1u);
        EXPECT_EQ(g_Cast.requests[0].node, kPlain + 1000);
        // The target has bits set in both halves, so a conversion to 32 bits on the way would show
        // here as 9.
        EXPECT_EQ(g_Cast.requests[0].target, 0x0000000700000009ull);
        EXPECT_NEAR(g_Cast.requests[0].facing, c.yaw, 1e-5f) << c.yaw;
        EXPECT_EQ(m_pCaster->GetState(), SCS_REQUESTED);
        ASSERT_EQ(ToClient().size(), 1u);
        BitCursor cursor(ToClient()[0]);
        EXPECT_EQ(cursor.U(), 7u);
        EXPECT_EQ(cursor.U(), uint32_t(INLMSG_XP_SPELL_AUTO_ACTIVE_XP));
        EXPECT_EQ(cursor.U(), kPlain);
        EXPECT_TRUE(cursor.AtEnd());
    }
}

// Each case expects as many requests as its result says, so an accepted request must send exactly
// one and a refused one none. The accepted targeted case names an id for which no object was made:
// the caster asks for a target id, not for an object. Of the refusals only the missing target
// shows a message.
TEST_F(ServerSpellCastTest, RefusedRequestsSendNothing)
{
    struct Case {
        const char* what;
        uint32_t spell;
        uint64_t target;
        std::vector<uint32_t> buffStates;
        int32_t result;
        std::vector<uint32_t> messages;
    } const cases[] = {
        {"targeted without target", kTargeted, 0, {}, 0, {12019}},
        {"targeted with target", kTargeted, kTarget, {}, 1, {}},
        {"no template", 999, 0, {}, 0, {}},
        {"stunned", kPlain, 0, {10}, 0, {}},
        {"state 114", kPlain, 0, {114}, 0, {}},
        {"state 202", kPlain, 0, {202}, 0, {}},
        {"state 112, node 1011", kPlain, 0, {112}, 0, {}},
        {"state 113 only blocks control", kPlain, 0, {113}, 1, {}},
    };
    for (const Case& c : cases) {
        m_pCaster->SetState(SCS_IDLE);
        g_Cast.requests.clear();
        g_Cast.buffStates = c.buffStates;
        m_Messages.codes.clear();
        EXPECT_EQ(Request(c.spell, c.target), c.result) << c.what;
        EXPECT_EQ(g_Cast.requests.size(), size_t(c.result)) << c.what;
        EXPECT_EQ(m_Messages.codes, c.messages) << c.what;
    }
    // Under state 112 only spells of node 0 may be cast.
    m_Spells.m_Spells[kPlain].iNodeId = 0;
    g_Cast.buffStates = {112};
    m_pCaster->SetState(SCS_IDLE);
    EXPECT_EQ(Request(kPlain), 1);
}

// --- the cast cache -------------------------------------------------------------------------

TEST_F(ServerSpellCastTest, ARequestDuringAChantWaitsForCooldownOverrunAndMargin)
{
    struct Case {
        uint32_t chantSpell;
        uint32_t cooldown;
        uint32_t overrun;
        int32_t sentAfter;
    } const cases[] = {
        {kPlain, 0, 0, 401},
        {kPlain, 700, 0, 1101},
        {kPlain, 0, 250, 651},
        {kPlain, 300, 120, 821},
        {kCommon, 0, 0, 1401},
        {kCommon, 500, 100, 2001},
    };
    for (const Case& c : cases) {
        // A request sent in the last case has changed the caster's state. StopCast brings it back
        // to idle and clears both timers, so no delay from one case runs into the next.
        m_pCaster->StopCast();
        g_Cast.requests.clear();
        g_Cast.cooldowns = {{kOther, c.cooldown}};
        Chant(c.chantSpell);
        ASSERT_EQ(m_pCaster->GetState(), SCS_INTONATE);
        // The delay is the requested spell's cool-down plus the chant's overrun plus 400 ms, and
        // another 1000 ms if the chanted spell has a common cool-down. The timer fires one step
        // after its interval. For kCommon with 500 and 100 that makes 500 + 100 + 1000 + 400 =
        // 2000, so the request leaves at 2001.
        KyvClockAdvance(1000 + c.overrun);
        EXPECT_EQ(Request(kOther, kTarget), 1);
        EXPECT_TRUE(g_Cast.requests.empty());
        EXPECT_EQ(MsUntilRequest(3000), c.sentAfter) << c.chantSpell << " " << c.cooldown << " " << c.overrun;
        ASSERT_EQ(g_Cast.requests.size(), 1u);
        EXPECT_EQ(g_Cast.requests[0].node, kOther + 1000);
        EXPECT_EQ(g_Cast.requests[0].target, kTarget);
        EXPECT_EQ(m_pCaster->GetCachedSpell(), TServerSpellCast::kNoCachedSpell);
    }
}

TEST_F(ServerSpellCastTest, ASecondRequestDuringAChantReplacesTheCachedOne)
{
    Chant(kPlain);
    KyvClockAdvance(1000);
    Request(kOther, kTarget);
    // The first request has now used 100 of its 401 ms. If it were still waiting it would go out
    // 301 ms from here, well before the 501 expected for its replacement: 100 overrun + 400 + 1.
    Tick(100);
    Request(kTimed, kTarget + 1);
    // The chant has now overrun by 100 ms.
    EXPECT_EQ(MsUntilRequest(1000), 501);
    EXPECT_EQ(MsUntilRequest(2000), -1) << "only one request goes out";
    ASSERT_EQ(g_Cast.requests.size(), 1u);
    EXPECT_EQ(g_Cast.requests[0].node, kTimed + 1000);
    EXPECT_EQ(g_Cast.requests[0].target, kTarget + 1);
}

// A cool-down of 1 to 2000 ms is waited out with a margin of 200 ms, so 2000 gives 2000 + 200 + 1
// = 2201. Beyond that limit, or with neither a cool-down nor a running animation, the request goes
// to the server at once. With a cache timer already pending the new request is not scheduled,
// though it still becomes the requested spell.
TEST_F(ServerSpellCastTest, ARequestDuringAStartIsCachedOnlyForAShortCooldownOrARunningAnimation)
{
    struct Case {
        uint32_t cooldown;
        bool animationRuns;
        bool cachePending;
        int32_t sentAfter; // 0: at once; -1: not at all
    } const cases[] = {
        {0, false, false, 0},
        {1, false, false, 202},
        {2000, false, false, 2201},
        {2001, false, false, 0},
        {0, true, false, 201},
        {0, false, true, -1},
    };
    for (const Case& c : cases) {
        m_pCaster->StopCast();
        m_pCaster->SetState(SCS_START);
        g_Cast.requests.clear();
        g_Cast.cooldowns = {{kOther, c.cooldown}};
        if (c.animationRuns) {
            // The interval lies far beyond the 3000 ms searched, so the timer stays active
            // throughout. That the request still leaves after 201 ms shows that the cache's own
            // delay decides, not the end of the animation.
            m_pCaster->GetAnimTimer()->Restart(100000);
            m_pCaster->GetAnimTimer()->Start(false);
        }
        if (c.cachePending) {
            m_pCaster->GetCacheTimer()->Restart(100000);
            m_pCaster->GetCacheTimer()->Start(false);
        }
        EXPECT_EQ(Request(kOther, kTarget), 1);
        EXPECT_EQ(Requested(), kOther) << "the request is kept in every case";
        if (c.sentAfter == 0) {
            EXPECT_EQ(g_Cast.requests.size(), 1u) << c.cooldown;
            EXPECT_EQ(m_pCaster->GetState(), SCS_REQUESTED);
        } else {
            EXPECT_TRUE(g_Cast.requests.empty()) << c.cooldown;
            EXPECT_EQ(MsUntilRequest(3000), c.sentAfter) << c.cooldown << " " << c.animationRuns;
        }
    }
}

// In this state a request without a cool-down is never scheduled. One with a short cool-down waits
// for that cool-down, the cast time of the spell requested before it and 400 ms. The order of the
// requests matters, because each becomes the previous spell of the next.
TEST_F(ServerSpellCastTest, ARequestWhileAwaitingTheAnswerIsCachedBehindThePreviousCastTime)
{
    Request(kTimed);
    ASSERT_EQ(m_pCaster->GetState(), SCS_REQUESTED);
    g_Cast.requests.clear();
    // No cool-down of its own: only kept as the requested spell.
    Request(kPlain);
    EXPECT_EQ(MsUntilRequest(5000), -1);
    EXPECT_EQ(Requested(), kPlain);
    // A short cool-down: sent after it, the previous spell's cast time and
    // the margins (here the previous spell was kPlain, without cast time).
    g_Cast.cooldowns = {{kOther, 100}};
    Request(kOther);
    // 100 cool-down + 0 cast time of kPlain + 400 margin + 1 step until the timer fires.
    EXPECT_EQ(MsUntilRequest(5000), 501);

    // The cached request has gone out, so the state is set back by hand to wait for an answer
    // again. kTimed is then requested first to become the previous spell with its 1500 ms.
    m_pCaster->SetState(SCS_REQUESTED);
    g_Cast.requests.clear();
    Request(kTimed);
    g_Cast.cooldowns = {{kOther, 100}};
    Request(kOther);
    EXPECT_EQ(MsUntilRequest(5000), 100 + 1500 + 400 + 1) << "behind kTimed's cast time";
}

// --- answers and time-outs -----------------------------------------------------------------------

TEST_F(ServerSpellCastTest, AnUnansweredRequestIsGivenUpAfterMoreThanFiveWholeSeconds)
{
    // The wait is counted in whole seconds of the clock, not in elapsed milliseconds. At 15999 the
    // difference is 15 - 10 = 5, which is not yet more than five; at 16000 it is 6, although just
    // 5500 ms have passed since the request.
    KyvClockSetManual(10500, 1700000000000ull);
    Request(kPlain);
    ASSERT_EQ(m_pCaster->GetState(), SCS_REQUESTED);
    m_Engine.ClearRecordedMessages();
    // Sent in second 10: second 15 is five whole seconds on.
    KyvClockSetManual(15999, 1700000000000ull);
    m_pCaster->Update();
    EXPECT_EQ(m_pCaster->GetState(), SCS_REQUESTED);
    KyvClockSetManual(16000, 1700000000000ull);
    m_pCaster->Update();
    EXPECT_EQ(m_pCaster->GetState(), SCS_IDLE);
    EXPECT_TRUE(Events().empty()) << "no approach was cancelled";
}

// A spell with a cast time is held in SCS_WAITLAND while the player is in the jump, and Update
// looks again each time it runs. Once m_State has left the jump, the request goes out from Update,
// and the caster then stands in SCS_IDLE, unlike after a direct request, which leaves it in
// SCS_REQUESTED.
TEST_F(ServerSpellCastTest, AJumpDefersASpellWithACastTimeUntilTheLanding)
{
    m_pMain->SetMovementType(kMoveJump);
    m_pMain->GetMoveState()->m_State = 4;
    ASSERT_TRUE(m_pMain->IsInJumpMovement());
    // Without a cast time it goes at once.
    EXPECT_EQ(Request(kPlain), 1);
    EXPECT_EQ(g_Cast.requests.size(), 1u);

    m_pCaster->SetState(SCS_IDLE);
    g_Cast.requests.clear();
    EXPECT_EQ(Request(kTimed), 1);
    EXPECT_EQ(m_pCaster->GetState(), SCS_WAITLAND);
    m_pCaster->Update();
    EXPECT_TRUE(g_Cast.requests.empty());
    EXPECT_EQ(m_pCaster->GetState(), SCS_WAITLAND);

    m_pMain->GetMoveState()->m_State = 10;
    m_pCaster->Update();
    ASSERT_EQ(g_Cast.requests.size(), 1u);
    EXPECT_EQ(LastNode(), kTimed + 1000);
    EXPECT_EQ(m_pCaster->GetState(), SCS_IDLE);
}

// After most reasons a repeating spell stays requested and is sent again through the cache: 200 ms
// of margin plus the step in which the timer fires gives 201. Reasons 20 and 21 drop the requested
// spell, so there is nothing left to send.
TEST_F(ServerSpellCastTest, FailuresRetryADefaultSpellUnlessTheReasonForgetsIt)
{
    struct Case {
        uint32_t reason;
        int32_t sentAfter;
        uint32_t requestedAfter;
    } const cases[] = {
        {3, 201, kDefault},
        {7, 201, kDefault},
        {20, -1, 0},
        {21, -1, 0},
    };
    for (const Case& c : cases) {
        m_pCaster->StopCast();
        Request(kDefault);
        ASSERT_TRUE(m_pCaster->IsRepeating());
        // The first request went out at once. Dropping it leaves the retry as the only thing the
        // case can record.
        g_Cast.requests.clear();
        m_pCaster->OnSpellCastFailed(0, 0, kDefault, c.reason);
        EXPECT_EQ(m_pCaster->GetState(), SCS_IDLE);
        EXPECT_EQ(Requested(), c.requestedAfter) << c.reason;
        EXPECT_EQ(MsUntilRequest(2000), c.sentAfter) << c.reason;
    }
}

// Both ways of ending a cast must tell the interface to cancel the path, but only if an approach
// was under way. The state before the call decides this, so it has to be read before the caster
// goes back to idle.
TEST_F(ServerSpellCastTest, TheApproachCancelNoticeFollowsOnlyFromTheApproach)
{
    struct Case {
        int32_t state;
        bool byFailure;
        std::vector<uint32_t> events;
    } const cases[] = {
        {SCS_APPROACH, false, {INLMSG_SPELLAUTOPATH_CANCEL}},
        {SCS_APPROACH, true, {INLMSG_SPELLAUTOPATH_CANCEL}},
        {SCS_START, false, {}},
        {SCS_START, true, {}},
        {SCS_REQUESTED, false, {}},
        {SCS_REQUESTED, true, {}},
        {SCS_IDLE, false, {}},
        {SCS_IDLE, true, {}},
    };
    for (const Case& c : cases) {
        m_pCaster->SetState(c.state);
        m_Engine.ClearRecordedMessages();
        if (c.byFailure)
            m_pCaster->FailCast(0, 0, kPlain);
        else
            m_pCaster->Reset();
        EXPECT_EQ(Events(), c.events) << c.state << " " << c.byFailure;
        EXPECT_EQ(m_pCaster->GetState(), SCS_IDLE);
    }
}

// With the caster switch on, FailCast and Reset each send one notice, and Reset does so although
// FailCast has already made the caster idle. The third end comes after the switch is off and adds
// nothing, which leaves two messages.
TEST_F(ServerSpellCastTest, TheAutoFightHearsOfEveryEndWhileItRuns)
{
    m_pMain->EnableCasterSwitch();
    m_pCaster->SetState(SCS_START);
    m_pCaster->FailCast(0, 0, kPlain);
    m_pCaster->Reset();
    m_pMain->DisableCasterSwitch();
    m_pCaster->SetState(SCS_START);
    m_pCaster->FailCast(0, 0, kPlain);
    const auto sent = ToClient();
    ASSERT_EQ(sent.size(), 2u);
    for (const CRecordedMessage& message : sent) {
        BitCursor cursor(message);
        EXPECT_EQ(cursor.U(), 7u);
        EXPECT_EQ(cursor.U(), uint32_t(INLMSG_AUTOFIGHT_SPELLSTATE));
        EXPECT_EQ(cursor.U(), 0u);
        EXPECT_TRUE(cursor.AtEnd());
    }
}

// The start of a repeating spell sends the next request straight away and skips the animation
// timing. An active cache timer stands for a request that is already waiting, and the repeat must
// then hold back so that it does not get ahead of it.
TEST_F(ServerSpellCastTest, ADefaultSpellRepeatsAtItsStartUnlessARequestIsCached)
{
    Request(kDefault);
    ASSERT_EQ(g_Cast.requests.size(), 1u);
    m_pCaster->OnSpellStart(SpellActionRecord{0, kDefault});
    EXPECT_EQ(g_Cast.requests.size(), 2u) << "repeated at once";
    EXPECT_FALSE(m_pCaster->GetAnimTimer()->IsActive()) << "no timing for a repeating spell";

    m_pCaster->GetCacheTimer()->Restart(100000);
    m_pCaster->GetCacheTimer()->Start(false);
    m_pCaster->OnSpellStart(SpellActionRecord{0, kDefault});
    EXPECT_EQ(g_Cast.requests.size(), 2u);

    // While the auto fight runs, a default request does not switch repeating on.
    m_pCaster->StopCast();
    m_pMain->EnableCasterSwitch();
    Request(kDefault);
    EXPECT_FALSE(m_pCaster->IsRepeating());
    m_pMain->DisableCasterSwitch();
    // The caster still awaits the answer to the request before, so this one is merely kept.
    // Repeating is switched on nevertheless: it follows from the request itself, not from its
    // being sent.
    Request(kDefault);
    EXPECT_TRUE(m_pCaster->IsRepeating());
    Request(kPlain);
    EXPECT_FALSE(m_pCaster->IsRepeating());
}

TEST_F(ServerSpellCastTest, StopCastForgetsTheRequestTheCacheAndBothTimers)
{
    Chant(kPlain);
    Request(kOther, kTarget);
    // Started by hand so that both timers are active before StopCast; otherwise the check on the
    // animation timer below would prove nothing.
    m_pCaster->GetAnimTimer()->Start(true);
    m_pCaster->StopCast();
    EXPECT_EQ(m_pCaster->GetState(), SCS_IDLE);
    EXPECT_EQ(Requested(), 0u);
    EXPECT_EQ(m_pCaster->GetCachedSpell(), TServerSpellCast::kNoCachedSpell);
    EXPECT_FALSE(m_pCaster->GetCacheTimer()->IsActive());
    EXPECT_FALSE(m_pCaster->GetAnimTimer()->IsActive());
    EXPECT_EQ(MsUntilRequest(3000), -1);
}

// Unlike StopCast, this leaves the caster's state alone: the cached spell and its timer go, while
// the chant stays in progress.
TEST_F(ServerSpellCastTest, ClearingThePlayersQueuedSpellForgetsTheCachedRequestOnly)
{
    Chant(kPlain);
    Request(kOther, kTarget);
    ASSERT_EQ(m_pCaster->GetCachedSpell(), kOther);
    SpecObjectCalls().ClearQueuedSpell(m_pMain);
    EXPECT_EQ(m_pCaster->GetCachedSpell(), TServerSpellCast::kNoCachedSpell);
    EXPECT_FALSE(m_pCaster->GetCacheTimer()->IsActive());
    EXPECT_EQ(m_pCaster->GetState(), SCS_INTONATE) << "the chant goes on";
    EXPECT_EQ(MsUntilRequest(3000), -1);
}

// The list refers to the caster's two timers, so they must be gone from it once the player gives
// up its caster. The final Tick runs the list to show that it no longer reaches for them. The
// fixture's own pointer is dropped because it must not be used after this.
TEST_F(ServerSpellCastTest, TheTimersLeaveTheListWithTheCaster)
{
    const size_t withPlayer = m_pTimers->GetCount();
    ASSERT_TRUE(m_pTimers->Contains(m_pCaster->GetCacheTimer()));
    ASSERT_TRUE(m_pTimers->Contains(m_pCaster->GetAnimTimer()));
    m_pMain->SetSpellCaster(nullptr);
    m_pCaster = nullptr;
    EXPECT_EQ(m_pTimers->GetCount(), withPlayer - 2);
    Tick(10);
}

// --- the approach ----------------------------------------------------------------------------

TEST_F(ServerSpellCastTest, TheApproachFollowsTheTargetAndCastsOnceInRangeAndSight)
{
    m_pMain->SetPosition(LTVector(0.0f, 0.0f, 0.0f));
    COtherPlayer* other = Other(kTarget, LTVector(1000.0f, 0.0f, 0.0f));
    ASSERT_NE(other, nullptr);
    Request(kPlain, kTarget);
    m_pCaster->SetState(SCS_IDLE);
    g_Cast.requests.clear();

    m_pCaster->ApproachAndCast(SpellActionRecord{kTarget, kPlain});
    EXPECT_EQ(m_pCaster->GetState(), SCS_APPROACH);
    EXPECT_EQ(m_pCaster->GetCasterData()->m_TargetPosition, LTVector(1000.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pMain->GetCurrentMoveType(), uint32_t(kMoveAutoPath)) << "the walk to the target began";

    // Out of range and still walking: nothing new.
    other->SetPosition(LTVector(1500.0f, 0.0f, 0.0f));
    // State 2 counts as walking and 3 as at rest. The path is renewed only at rest, so a moving
    // target does not start a new path in every frame; the stored target position shows which path
    // is in use.
    m_pMain->GetMoveState()->m_State = 2;
    m_pCaster->Update();
    EXPECT_EQ(m_pCaster->GetCasterData()->m_TargetPosition, LTVector(1000.0f, 0.0f, 0.0f));
    // At rest but out of range: a new path to where the target is now.
    m_pMain->GetMoveState()->m_State = 3;
    m_pCaster->Update();
    EXPECT_EQ(m_pCaster->GetCasterData()->m_TargetPosition, LTVector(1500.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_pCaster->GetState(), SCS_APPROACH);
    EXPECT_TRUE(g_Cast.requests.empty());

    // In range behind a wall: the approach goes on.
    m_pMain->SetPosition(LTVector(1250.0f, 0.0f, 0.0f));
    m_Engine.AddCollisionBox(LTVector(1300.0f, -50.0f, -50.0f), LTVector(1310.0f, 50.0f, 50.0f));
    m_pCaster->Update();
    EXPECT_EQ(m_pCaster->GetState(), SCS_APPROACH);
    EXPECT_TRUE(g_Cast.requests.empty());

    // Blocked control stops the walk but keeps the approach.
    m_Engine.ClearCollisionBoxes();
    // State 113 blocks control but does not refuse a cast, as the table of refused requests shows.
    // Range and sight are both given here, so it is the blocked control alone that holds the
    // request back.
    g_Cast.buffStates = {113};
    m_pCaster->Update();
    EXPECT_EQ(m_pCaster->GetState(), SCS_APPROACH);
    EXPECT_TRUE(g_Cast.requests.empty());

    g_Cast.buffStates.clear();
    m_pCaster->Update();
    ASSERT_EQ(g_Cast.requests.size(), 1u);
    EXPECT_EQ(g_Cast.requests[0].target, kTarget);
    EXPECT_EQ(m_pCaster->GetState(), SCS_REQUESTED);
}

// A request from the player does not wait for the walk to finish: it replaces the approach, and
// the caster goes straight on to await the server's answer.
TEST_F(ServerSpellCastTest, ARequestDuringTheApproachIsSentAtOnce)
{
    Other(kTarget, LTVector(1000.0f, 0.0f, 0.0f));
    m_pCaster->ApproachAndCast(SpellActionRecord{kTarget, kPlain});
    ASSERT_EQ(m_pCaster->GetState(), SCS_APPROACH);
    EXPECT_EQ(Request(kOther, kTarget), 1);
    ASSERT_EQ(g_Cast.requests.size(), 1u);
    EXPECT_EQ(LastNode(), kOther + 1000);
    EXPECT_EQ(m_pCaster->GetState(), SCS_REQUESTED);
}

// The jump is checked with a target that exists, the missing target with the jump over, so that
// each outcome has a single cause. An approach to an unknown id ends in idle instead of waiting
// for an object to appear.
TEST_F(ServerSpellCastTest, AnApproachWaitsForALandingAndIgnoresAMissingTarget)
{
    m_pMain->SetMovementType(kMoveJump);
    m_pMain->GetMoveState()->m_State = 4;
    Other(kTarget, LTVector(1000.0f, 0.0f, 0.0f));
    m_pCaster->ApproachAndCast(SpellActionRecord{kTarget, kPlain});
    EXPECT_EQ(m_pCaster->GetState(), SCS_WAITLAND);

    m_pMain->GetMoveState()->m_State = 10;
    m_pCaster->ApproachAndCast(SpellActionRecord{kTarget + 1, kPlain});
    EXPECT_EQ(m_pCaster->GetState(), SCS_IDLE) << "no object for the target";
}

// --- three-hit actions ------------------------------------------------------------------------

TEST_F(ServerSpellCastTest, AThreeHitActionTimesEachThirdAndCountsItsFurtherStartsDown)
{
    m_Folder.Write("Game/Attributes/Skills.txt", "[Skill1]\nBehaveType = 3\nFireAction = \"slash\"\n");
    CSkillButeMgr skills;
    ASSERT_TRUE(skills.Init("Attributes//Skills.txt"));
    constexpr uint32_t kThree = 21;
    // The action id leads to the section Skill1 written above, whose BehaveType of 3 makes this a
    // three-hit action.
    m_Spells.AddSpell(kThree).iCastActionId = 1;

    Request(kThree);
    m_pCaster->OnSpellStart(SpellActionRecord{0, kThree});
    EXPECT_EQ(m_pCaster->GetState(), SCS_START);
    // The first start already stands for one of the three hits, so two are left to count down.
    EXPECT_EQ(m_pCaster->GetCasterData()->m_nExtraHits, 2);
    EXPECT_TRUE(m_pCaster->GetAnimTimer()->IsActive());
    // The animation's length: a third of it per hit.
    m_pCaster->SetupCastTiming(3, 900);
    EXPECT_EQ(m_pCaster->GetAnimTimer()->GetInterval(), 300u);

    m_pCaster->OnSpellStart(SpellActionRecord{0, kThree});
    EXPECT_EQ(m_pCaster->GetCasterData()->m_nExtraHits, 1);
    EXPECT_EQ(m_pCaster->GetAnimTimer()->GetInterval(), 300u) << "a further start sets nothing up";

    // Each third ends with the next request while hits are pending, and the
    // timer runs on.
    g_Cast.requests.clear();
    EXPECT_EQ(MsUntilRequest(1000), 301);
    EXPECT_TRUE(m_pCaster->GetAnimTimer()->IsActive());

    // Another spell's start ends the count.
    m_pCaster->OnSpellStart(SpellActionRecord{0, kPlain});
    EXPECT_EQ(m_pCaster->GetCasterData()->m_nExtraHits, 0);
    EXPECT_EQ(m_pCaster->GetCasterData()->m_pSpell->nSpellId, kPlain);
}

// --- chants -------------------------------------------------------------------------------------

TEST_F(ServerSpellCastTest, AChantDuringAnAttackAnimationPlaysOnceTheAnimationIsOver)
{
    m_Folder.Write("Game/Attributes/Skills.txt", "[Skill1]\nBehaveType = 0\nFireAction = \"pray\"\n");
    CSkillButeMgr skills;
    ASSERT_TRUE(skills.Init("Attributes//Skills.txt"));
    const std::vector<AnimationKeyRecord>& keys = m_pCaster->GetCasterData()->m_Keys;

    // The action lock stands for an attack animation of 500 ms that starts now. The chant's state
    // changes at once, but its animation has to wait for the lock to run out.
    m_pMain->SetActionLock(timeGetTime(), 500);
    IntonateRecord chant;
    chant.nSpellEffectId = 1;
    chant.nSpellId = kPlain;
    chant.nDuration = 2000;
    m_pCaster->OnChantStart(chant);
    EXPECT_EQ(m_pCaster->GetState(), SCS_INTONATE);
    EXPECT_TRUE(keys.empty()) << "the attack animation still runs";

    // At 499 ms the lock still holds, at 500 it is over. The animation is started by Update and
    // not by a timer, so Update has to run after the lock's end for the key to appear.
    KyvClockAdvance(499);
    m_pCaster->Update();
    EXPECT_TRUE(keys.empty());
    KyvClockAdvance(1);
    m_pCaster->Update();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].nMode, 10u | 0x10u);
    EXPECT_STREQ(GetInternedAnimationName(keys[0].nSecondName), "pray");
    // The lock is cleared when the chant's animation starts, so later updates do not take it for
    // one that still has to be waited for.
    EXPECT_EQ(m_pMain->GetActionLockStart(), 0u);
    EXPECT_EQ(m_pCaster->GetState(), SCS_INTONATE);

    // Its end forgets the chant: no overrun is left to wait for.
    m_pCaster->OnChantEnd(chant);
    EXPECT_EQ(m_pCaster->GetState(), SCS_IDLE);
    EXPECT_EQ(m_pCaster->GetChantOverrun(), 0u);
    EXPECT_FALSE(m_pCaster->IsChanting());
}
