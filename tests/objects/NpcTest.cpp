// The NPC objects on the headless engine: states from the server, monster
// death, quest markers and their arrow notices, moves, the idle variation,
// talk, combat numbers and reactions by attacker, the owned fighter's rule,
// partner effects and the inert editor classes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ActionNames.h"
#include "AnimationKeyFactory.h"
#include "Animator.h"
#include "EngineInterfaces.h"
#include "NpcComponents.h"
#include "TransformComponent.h"
#include "BuffHandlers.h"
#include "EffectLog.h"
#include "InlMsg.h"
#include "MoveCommand.h"
#include "NpcKinds.h"
#include "NpcPlaceHolder.h"
#include "ObjectMgrTestSupport.h"
#include "Player.h"
#include "ServerPlayer.h"
#include "ServerUtilities.h"
#include "WorldRecords.h"
#include "iltmessage.h"
#include "iltmodel.h"
#include "kyvwin.h"

namespace {

// Runs the NPC classes through the object manager on the headless engine and checks their state,
// animation keys and sent messages. The specs around the objects are replaced by hooks that take
// their answers from g_Side and log calls into it, so a test sets g_Side, acts on an NPC and then
// reads g_Side, the animator or the recorded messages. The fixture resets g_Side and binds the
// hooks before each test and unbinds them afterwards. Add drops the messages of an NPC's creation,
// so the checks see just what follows.
constexpr uint32_t kMainCharId = 501;
constexpr uint64_t kSecondId = 0x6F00000000000077ull;
constexpr uint64_t kThirdId = 0x6F00000000000078ull;
// No target hook answers with this id, so it serves as an attacker with no tie to the main player.
// It shares its high word with the two ids above and differs in the low word.
constexpr uint64_t kStrangerId = 0x6F00000000000079ull;

// What the specs above the objects were asked, and what they answer.
struct SpecSide {
    // Set by the test. pSelectTarget logs its argument in selections and leaves this value alone,
    // so the selected target does not change by itself.
    uint64_t selected = 0;
    std::vector<uint64_t> selections;
    std::vector<uint64_t> talks;
    // Holds the NPC ids from pRemoveListEntry; the second argument is not kept.
    std::vector<uint64_t> listRemovals;
    bool quiet = false; // a buff of effect type 10 on every object
    // Tells whether a partner record exists. When false, mood and badState are still filled in,
    // and the hook's answer is what says to ignore them.
    bool partner = false;
    int32_t mood = 0;
    int32_t badState = 0;
};
// The hook lambdas capture nothing, so the state they share with the tests has to be global.
SpecSide g_Side;

// Starts from default hook sets and fills in just the entries these tests need. It can run once
// per test because the lambdas read g_Side at the time of the call, so later changes to g_Side
// take effect without binding again.
void BindSpecs()
{
    PlayerSpecHooks player;
    player.pGetSecondTargetId = []() { return kSecondId; };
    player.pGetThirdTargetId = []() { return kThirdId; };
    player.pHasBuffEffect = [](uint64_t, uint32_t type) { return g_Side.quiet && type == 10; };
    SetPlayerSpecHooks(player);
    ObjectMgrSpecHooks mgr;
    mgr.pGetSelectedTarget = []() { return g_Side.selected; };
    mgr.pSelectTarget = [](uint64_t id) -> int32_t {
        g_Side.selections.push_back(id);
        return 1;
    };
    mgr.pIsOwnerShown = [](uint64_t) { return true; };
    mgr.pGetShowPartners = []() -> uint32_t { return 1; };
    SetObjectMgrSpecHooks(mgr);
    NpcSpecHooks npc;
    npc.pRequestTalk = [](uint64_t id) { g_Side.talks.push_back(id); };
    // Says yes for whichever NPC is asked about, as long as the list is the main player's; that is
    // what lets a dying monster be taken off it.
    npc.pNpcListContains = [](uint64_t, uint64_t player) { return player == kMainCharId; };
    npc.pRemoveListEntry = [](uint64_t id, uint64_t) { g_Side.listRemovals.push_back(id); };
    npc.pGetPartnerState = [](uint64_t, int32_t& mood, int32_t& badState) {
        mood = g_Side.mood;
        badState = g_Side.badState;
        return g_Side.partner;
    };
    SetNpcSpecHooks(npc);
}

} // namespace

class NpcTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        // g_Side outlives a single test, so without this a quiet flag or logged call would leak
        // into the next one.
        g_Side = SpecSide();
        BindSpecs();
        CModelDesc model;
        // Each pair is an animation name and its length. The idle test relies on standby1 being
        // 2000 long, and the hit test on both wound and wound2h being there to choose from.
        model.m_Animations = {{"stand", 0},     {"walk", 0},  {"run", 0},    {"death", 1500},
                              {"standby1", 2000}, {"dead", 0}, {"wound", 400}, {"wound2h", 400}};
        model.m_Dims = LTVector(10.0f, 20.0f, 10.0f);
        m_Engine.RegisterModel("Models\\default.ltb", model);
        // Record uses template 7001, so the template has to exist before the first NPC is added.
        m_Data.AddNpcTemplate(7001, 90, "Guard");
    }
    // Default hook sets replace the lambdas before the base tears down, so no later test in the
    // program runs with these answers.
    void TearDown() override
    {
        SetNpcSpecHooks(NpcSpecHooks());
        SetPlayerSpecHooks(PlayerSpecHooks());
        SetObjectMgrSpecHooks(ObjectMgrSpecHooks());
        ObjectMgrTest::TearDown();
    }
    // Copies the bits instead of converting the value, because messages carry floats as 32-bit
    // words: 250.0f becomes 0x437A0000, not 250.
    static void PutFloat(uint32_t& word, float value) { std::memcpy(&word, &value, 4); }
    // Builds a server record for an NPC at (100, 0, 200) with 100 of 100 hit points unless told
    // otherwise. Passing 0 hit points is how the tests describe a dead one.
    static NpcInfoEntry Record(uint64_t id, int8_t kind, int32_t hitPoints = 100, uint64_t owner = 0)
    {
        NpcInfoEntry record{};
        record.nObjectId = id;
        record.nTemplateId = 7001;
        record.nHp = uint32_t(hitPoints);
        record.nMaxHp = 100;
        record.fPosX = 100.0f;
        record.fPosZ = 200.0f;
        std::strcpy(record.szName, "Guard");
        record.nOwnerId = owner;
        record.byState = 1;
        record.byKind = uint8_t(kind);
        return record;
    }
    // Makes the NPC through the manager, so kind has to fit T: if the manager made another class,
    // the cast gives null and the caller's assertion stops the test. Messages from the creation
    // are dropped.
    template <class T = CNpc>
    T* Add(uint64_t id, int8_t kind, int32_t hitPoints = 100, uint64_t owner = 0)
    {
        auto* npc = dynamic_cast<T*>(m_pMgr->AddNpc(id, Record(id, kind, hitPoints, owner)));
        m_Engine.ClearRecordedMessages();
        return npc;
    }
    // Gives the first name of the key the animator holds now, or an empty text when that name is
    // not interned.
    static std::string KeyName(CNpc* npc)
    {
        const char* name = GetInternedAnimationName(npc->GetAnimator()->GetCurrentKey().nFirstName);
        return name ? name : "";
    }
    std::vector<std::string> Effects() const { return EffectLines(m_Engine); }
    // The combat numbers shown, as "value/style".
    std::vector<std::string> Numbers() const
    {
        std::vector<std::string> numbers;
        for (const CRecordedMessage& message : Sent(EMessageRoute::Positional)) {
            // The cursor moves on with each read, so the fields must be taken in message order:
            // effect code, position, value, style. Other effects are skipped after the first byte.
            BitCursor read(message);
            if (read.U(8) != kFxNumber)
                continue;
            read.V();
            // Read in a statement of its own, because two reads inside one expression would have
            // no fixed order and could swap value and style.
            const uint32_t value = read.U();
            numbers.push_back(std::to_string(value) + "/" + std::to_string(read.U()));
        }
        return numbers;
    }
    // Builds the start of an expected line and ends in a space, so the caller appends the flags:
    // Play(npc, "Shadow") + "1".
    std::string Play(CNpc* npc, const char* name) const
    {
        return "play " + std::string(name) + " on " + Id(npc->GetHandle()) + " ";
    }
};

TEST_F(NpcTest, ServerStatesOutsideOneToThreeAndFiveChangeNothing)
{
    // Gives the state sent by the server, the NPC's state afterwards and the key then showing.
    // States 1 to 3 keep their number and 5 becomes 4. The others leave the NPC in state 1, the
    // idle state it was given.
    const struct {
        int32_t server;
        int32_t state;
        const char* key; // null: nothing plays
    } cases[] = {
        {0, 1, nullptr}, {4, 1, nullptr}, {6, 1, nullptr},  {7, 1, nullptr},     {-1, 1, nullptr},
        {1, 1, nullptr}, {2, 2, "walk"},  {3, 3, "run"},    {5, 4, "death"},
    };
    uint64_t id = 0x6F00000000000001ull;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        // A new NPC for each case, so no state or key carries over from the one before.
        CNpc* npc = Add(id++, 0);
        ASSERT_NE(npc, nullptr);
        npc->SetState(kNpcStateIdle);
        const AnimationKeyRecord before = npc->GetAnimator()->GetCurrentKey();
        npc->SetStateFromServer(c.server);
        EXPECT_EQ(npc->GetState(), c.state);
        const AnimationKeyRecord after = npc->GetAnimator()->GetCurrentKey();
        // Without an expected key the mode and first name must be unchanged. This includes server
        // state 1, since the NPC is idle already.
        if (c.key)
            EXPECT_EQ(KeyName(npc), c.key);
        else
            EXPECT_TRUE(after.nMode == before.nMode && after.nFirstName == before.nFirstName);
    }
}

TEST_F(NpcTest, AMonsterArrivingWithoutHitPointsLiesDeadWithoutTheDeathSequence)
{
    MakeMainPlayer(kMainCharId);
    const uint64_t id = 0x6F00000000000010ull;
    // The monster is selected on purpose: a death sequence would clear the selection, so the empty
    // log below shows that none ran.
    g_Side.selected = id;
    auto* monster = Add<CNpcMonster>(id, 3, 0);
    ASSERT_NE(monster, nullptr);
    // State 0 puts the monster back to before its first refresh. The refresh then sees no hit
    // points and goes straight to dead with the "dead" key, not the "death" key of a monster that
    // dies later.
    monster->SetStateDirect(0);
    EXPECT_EQ(monster->RefreshFromData(), 1);
    EXPECT_EQ(monster->GetState(), kNpcStateDead);
    EXPECT_TRUE(monster->IsDead());
    EXPECT_TRUE(m_pMgr->IsNpcDead(id));
    EXPECT_EQ(KeyName(monster), "dead");
    EXPECT_TRUE(g_Side.selections.empty()) << "no death sequence";
    EXPECT_TRUE(g_Side.listRemovals.empty());

    // Dead stays dead: moves and server states leave it.
    monster->ApplyMoveCommand(CMoveCommand());
    monster->SetStateFromServer(2);
    EXPECT_EQ(monster->GetState(), kNpcStateDead);
}

TEST_F(NpcTest, AMonsterDyingLaterStopsClearsTheSelectionAndPlaysDeath)
{
    MakeMainPlayer(kMainCharId);
    const uint64_t id = 0x6F00000000000011ull;
    auto* monster = Add<CNpcMonster>(id, 3, 100);
    ASSERT_NE(monster, nullptr);
    monster->SetStateDirect(0);
    monster->RefreshFromData();
    EXPECT_EQ(monster->GetState(), kNpcStateIdle) << "the first refresh makes it idle";
    EXPECT_FALSE(m_pMgr->IsNpcDead(id));

    g_Side.selected = id;
    // The new record has 0 hit points while the monster is idle, so this is a real death.
    // Replacing the data is enough to trigger it, with no separate refresh.
    ASSERT_EQ(m_pMgr->ReplaceNpcData(id, Record(id, 3, 0)), 1); // object message 119
    EXPECT_EQ(monster->GetState(), kNpcStateDead);
    EXPECT_EQ(KeyName(monster), "death");
    // Selecting id 0 clears the target.
    EXPECT_EQ(g_Side.selections, (std::vector<uint64_t>{0}));
    EXPECT_EQ(g_Side.listRemovals, (std::vector<uint64_t>{id}));
    EXPECT_EQ(monster->GetState(), kNpcStateDead);
}

TEST_F(NpcTest, OtherNpcsTurnDeadWithoutAnimationWhenTheirRecordHasNoHitPoints)
{
    const uint64_t id = 0x6F00000000000013ull;
    auto* gf = Add<CNpcGF>(id, 6, 0);
    ASSERT_NE(gf, nullptr);
    // Taken before the state changes, so the last check proves that neither going idle nor dying
    // put another key on this kind of NPC.
    const AnimationKeyRecord before = gf->GetAnimator()->GetCurrentKey();
    gf->SetState(kNpcStateIdle);
    gf->RefreshFromData();
    EXPECT_EQ(gf->GetState(), kNpcStateDead);
    EXPECT_EQ(gf->GetAnimator()->GetCurrentKey().nFirstName, before.nFirstName);
}

TEST_F(NpcTest, QuestMarkersPlayTheirEffectsAndSendTheArrowNotices)
{
    const uint64_t id = 0x6F00000000000020ull;
    auto* npc = Add<CNpcNormal>(id, 0);
    ASSERT_NE(npc, nullptr);
    npc->SetPosition(LTVector(1.5f, 2.5f, 3.5f));

    // Answers 1 when the marker changes and 0 when the same marker is set again.
    EXPECT_EQ(npc->SetQuestMarker(5), 1);
    std::vector<CRecordedMessage> sent = ToClient();
    ASSERT_EQ(sent.size(), 2u) << "the effect, then the notice";
    // The notice carries 7, the message code, the low and high halves of the NPC's id and its
    // position, so 0x6F00000000000020 is read as 0x20 and then 0x6F000000.
    BitCursor add(sent[1]);
    EXPECT_EQ(add.U(), 7u);
    EXPECT_EQ(add.U(), uint32_t(INLMSG_S2C_ADDARROW));
    EXPECT_EQ(add.U(), 0x20u);
    EXPECT_EQ(add.U(), 0x6F000000u);
    EXPECT_EQ(add.V(), LTVector(1.5f, 2.5f, 3.5f));
    EXPECT_TRUE(add.AtEnd());
    EXPECT_EQ(sent[1].m_Flags, 1u);
    EXPECT_EQ(Effects(), (std::vector<std::string>{Play(npc, "GoldQuestion") + "3"}));
    EXPECT_EQ(npc->SetQuestMarker(5), 0) << "unchanged";

    m_Engine.ClearRecordedMessages();
    npc->SetQuestMarker(0);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"end GoldQuestion on " + Id(npc->GetHandle()) + " 1"}));
    sent = ToClient();
    // One message, where setting the marker gave two: the end of an effect does not go out on the
    // client route, so just the notice is left. It carries the id without a position.
    ASSERT_EQ(sent.size(), 1u);
    BitCursor remove(sent[0]);
    EXPECT_EQ(remove.U(), 7u);
    EXPECT_EQ(remove.U(), uint32_t(INLMSG_DELARROW));
    EXPECT_EQ(remove.U(), 0x20u);
    EXPECT_EQ(remove.U(), 0x6F000000u);
    EXPECT_TRUE(remove.AtEnd());

    // Marker 4 gives marker 6 an effect to end; the messages of 4 itself are cleared before the
    // change to 6.
    npc->SetQuestMarker(4);
    m_Engine.ClearRecordedMessages();
    npc->SetQuestMarker(6);
    EXPECT_EQ(npc->GetQuestMarker(), 6);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"end GoldExclamation on " + Id(npc->GetHandle()) + " 1"}));
    EXPECT_TRUE(ToClient().empty()) << "marker 6 sends nothing";

    // The record's marker byte (+144) arrives with the refresh.
    NpcInfoEntry record = Record(id, 0);
    record.byFlag1 = 3;
    m_Engine.ClearRecordedMessages();
    m_pMgr->ReplaceNpcData(id, record);
    EXPECT_EQ(npc->GetQuestMarker(), 3);
    const std::vector<std::string> effects = Effects();
    // Looks for the one line instead of comparing the whole list, so other effects of the refresh
    // do not matter.
    EXPECT_NE(std::find(effects.begin(), effects.end(), Play(npc, "SilverExclamation_blue") + "3"), effects.end());
}

TEST_F(NpcTest, AMoveWithinOneUnitTeleportsAndStartsNoMovement)
{
    auto* npc = Add(0x6F00000000000030ull, 3);
    ASSERT_NE(npc, nullptr);
    // The distance is measured on the ground plane and must be below 1. Offsets of 0.6 and 0.7
    // give about 0.92 and teleport, 0.99 does too, while exactly 1.0 starts a movement.
    const struct {
        LTVector end;
        bool teleports;
    } cases[] = {
        {LTVector(100.6f, 0.0f, 200.7f), true},
        {LTVector(100.0f, 500.0f, 200.99f), true}, // height does not count
        {LTVector(101.0f, 0.0f, 200.0f), false},
        {LTVector(150.0f, 0.0f, 250.0f), false},
    };
    for (const auto& c : cases) {
        // Position and move state are put back because the previous case has moved the same NPC.
        npc->SetPosition(LTVector(100.0f, 0.0f, 200.0f));
        npc->GetMoveState()->m_State = 0;
        CMoveCommand command;
        command.SetMoveType(kMovePoint);
        command.m_StartPosition = LTVector(100.0f, 0.0f, 200.0f);
        command.m_TargetPosition = c.end;
        EXPECT_EQ(npc->StartMove(command), 1);
        LTVector position;
        npc->GetPosition(position);
        if (c.teleports) {
            EXPECT_EQ(position, c.end);
            EXPECT_EQ(npc->GetMoveState()->m_State, 0u);
        } else {
            EXPECT_EQ(npc->GetMoveState()->m_State, 1u) << "the NPC movement started";
        }
    }
}

TEST_F(NpcTest, TheIdleKeyWaitsForTheTimerAndAFreeAnimator)
{
    auto* npc = Add(0x6F00000000000040ull, 0);
    ASSERT_NE(npc, nullptr);
    npc->SetState(kNpcStateStand);
    EXPECT_EQ(npc->UpdateIdleVariation(), 0) << "only idle NPCs vary";
    npc->SetState(kNpcStateIdle);

    // The first idle key may come 5 s after the clock's start.
    EXPECT_EQ(npc->UpdateIdleVariation(), 0);
    EXPECT_FALSE(npc->IsIdleKeyPlaying());
    KyvClockAdvance(5000);

    // Run out, but the animator is busy: no idle key, the timer restarts.
    npc->PlayAnimationKeys({AnimationKeyRecord{4, InternAnimationName("wound"), 0, 400}}, 0);
    // Answers 1 because the timer ran out, even though no idle key could start. The answer
    // therefore does not tell whether a key plays; IsIdleKeyPlaying does.
    EXPECT_EQ(npc->UpdateIdleVariation(), 1);
    EXPECT_FALSE(npc->IsIdleKeyPlaying());
    EXPECT_EQ(KeyName(npc), "wound");
    // The new wait lies between 10 and 30 seconds and is not known beforehand, so it is read back
    // to step the clock to its exact end.
    const int32_t wait = npc->GetIdleTimer().GetDuration();
    EXPECT_GE(wait, 10000);
    EXPECT_LE(wait, 30000);

    // Puts the stand key back in place of the wound key, which both frees the animator and gives
    // the idle variation a key to save.
    npc->PlayKey(GetNpcStateKey(kNpcStateIdle), 1);
    npc->GetAnimator()->Update(); // a looping key leaves the queue at once
    ASSERT_EQ(npc->GetAnimator()->IsBusy(), nullptr);
    // Stopping one millisecond short and then adding it pins the moment when the wait is over.
    KyvClockAdvance(uint32_t(wait) - 1);
    EXPECT_EQ(npc->UpdateIdleVariation(), 0) << "1 ms left";
    KyvClockAdvance(1);
    EXPECT_EQ(npc->UpdateIdleVariation(), 1);
    EXPECT_TRUE(npc->IsIdleKeyPlaying());
    EXPECT_EQ(KeyName(npc), "standby1");

    // The saved key comes back when the main tracker reports the end.
    npc->UpdateIdleVariation();
    // The tracker has not reached the end yet, so another update must leave the idle key alone.
    EXPECT_EQ(KeyName(npc), "standby1");
    // Sets the tracker to 2000, the length given to standby1 in SetUp, which makes the animation
    // report its end without playing it through.
    ASSERT_EQ(g_pLTModel->SetAnimationTime(npc->GetHandle(), 255, 2000), LT_OK);
    npc->UpdateIdleVariation();
    EXPECT_FALSE(npc->IsIdleKeyPlaying());
    EXPECT_EQ(KeyName(npc), "stand");
    EXPECT_EQ(npc->GetAnimator()->GetCurrentKey().nMode, 0x15u);
}

TEST_F(NpcTest, TalkBelowFourHundredUnitsElseTheMainPlayerWalksUp)
{
    const uint64_t id = 0x6F00000000000050ull;
    auto* npc = Add<CNpcNormal>(id, 0);
    ASSERT_NE(npc, nullptr);
    npc->SetPosition(LTVector(0.0f, 0.0f, 0.0f));

    // Without a main player the request goes out at once.
    EXPECT_EQ(npc->OnTalk(), 1);
    EXPECT_EQ(g_Side.talks, (std::vector<uint64_t>{id}));

    auto* player = dynamic_cast<CServerPlayer*>(MakeMainPlayer(kMainCharId));
    ASSERT_NE(player, nullptr);
    // 399 units is still near enough, so the request goes out and the count rises from 1 to 2.
    player->SetPosition(LTVector(399.0f, 0.0f, 0.0f));
    npc->OnTalk();
    EXPECT_EQ(g_Side.talks.size(), 2u);

    // Exactly 400 no longer counts as near: the player gets an automatic path and no request is
    // sent.
    player->SetPosition(LTVector(400.0f, 0.0f, 0.0f));
    npc->OnTalk();
    EXPECT_EQ(g_Side.talks.size(), 2u) << "walks first";
    EXPECT_EQ(player->GetCurrentMoveType(), uint32_t(kMoveAutoPath));

    // The face-player byte (+145) turns the NPC to the player.
    NpcInfoEntry record = Record(id, 0);
    record.byFlag2 = 1;
    m_pMgr->ReplaceNpcData(id, record);
    // Brings the player back under 400 units, so this call is about turning and not about walking.
    player->SetPosition(LTVector(100.0f, 0.0f, 0.0f));
    LTRotation before;
    npc->GetRotation(before);
    npc->OnTalk();
    LTRotation after;
    npc->GetRotation(after);
    EXPECT_FALSE(before == after);
}

TEST_F(NpcTest, CombatNumbersAndReactionsByAttacker)
{
    MakeMainPlayer(kMainCharId);
    auto* npc = Add(0x6F00000000000060ull, 3);
    ASSERT_NE(npc, nullptr);
    const std::string id = Id(npc->GetHandle());
    // The main player and the third target get styles 1 and 8 with the "1" effects; the second
    // target gets 2 and 7 with the "2" effects. A stranger's hit shows nothing.
    const struct {
        uint64_t attacker;
        const char* first;  // the number of OnDamageFlag1, or "" for none
        const char* second; // OnDamageFlag2
        const char* dodge;
        const char* noAction;
    } cases[] = {
        {kMainCharId, "25/1", "25/8", "1shanbi", "1NoneAct"},
        {kSecondId, "25/2", "25/7", "2shanbi", "2NoneAct"},
        {kThirdId, "25/1", "25/8", "1shanbi", "1NoneAct"},
        {kStrangerId, "", "", "", ""},
        {uint64_t(kMainCharId) | (1ull << 32), "", "", "", ""}, // the high word counts
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attacker);
        m_Engine.ClearRecordedMessages();
        // The handlers take the attacker's id as two 32-bit halves, low half first.
        const uint32_t low = uint32_t(c.attacker), high = uint32_t(c.attacker >> 32);
        const bool shown = c.first[0] != 0;
        EXPECT_EQ(npc->OnDamageFlag1(low, high, 25, nullptr), shown ? 1 : 0);
        EXPECT_EQ(npc->OnDamageFlag2(low, high, 25, nullptr), shown ? 1 : 0);
        EXPECT_EQ(npc->OnDamageFlag1(low, high, 0, nullptr), 0) << "no amount, no number";
        std::vector<std::string> numbers;
        if (shown)
            numbers = {c.first, c.second};
        // Exactly one number for each of the first two calls, so the call with amount 0 has added
        // none.
        EXPECT_EQ(Numbers(), numbers);
        m_Engine.ClearRecordedMessages();
        npc->OnDodge(low, high, 1);
        npc->OnNoAction(low, high, 1);
        std::vector<std::string> effects;
        if (shown)
            effects = {Play(npc, c.dodge) + "0", Play(npc, c.noAction) + "0"};
        EXPECT_EQ(Effects(), effects);
    }

    // A buff of effect type 10 silences all of it.
    g_Side.quiet = true;
    // Clears the shown numbers and effects of the last case, so the empty lists below speak for
    // the silenced calls alone.
    m_Engine.ClearRecordedMessages();
    EXPECT_EQ(npc->OnDamageFlag1(kMainCharId, 0, 25, nullptr), 0);
    npc->OnMiss(kMainCharId, 0, 1);
    npc->OnNoEffect(uint32_t(kSecondId), uint32_t(kSecondId >> 32), 1);
    EXPECT_TRUE(Numbers().empty());
    EXPECT_TRUE(Effects().empty());
}

TEST_F(NpcTest, AHitPlaysTheWoundKeyOfTheNpcsActionKindUnlessDead)
{
    auto* npc = Add(0x6F00000000000061ull, 3);
    ASSERT_NE(npc, nullptr);
    npc->SetState(kNpcStateIdle);
    npc->OnHitReaction(kMainCharId, 0, 5, nullptr);
    EXPECT_EQ(KeyName(npc), "wound");
    npc->SetState(kNpcStateDead);
    // The wound key from the first hit would still be showing, so another key is put on first. If
    // it stays, the dead NPC did not react.
    npc->PlayKey(GetNpcStateKey(kNpcStateWalk), 1);
    npc->OnHitReaction(kMainCharId, 0, 5, nullptr);
    EXPECT_EQ(KeyName(npc), "walk");
}

TEST_F(NpcTest, TheOwnedFighterShowsNumbersOnlyWhenItsOwnerIsInvolved)
{
    MakeMainPlayer(kMainCharId);
    const uint64_t ownPet = 0x6F00000000000070ull;
    const uint64_t otherPet = 0x6F00000000000071ull;
    // The two fighters differ in their owner: the main player, 501, and another player, 502.
    ASSERT_NE(Add(ownPet, 6, 100, kMainCharId), nullptr);
    ASSERT_NE(Add(otherPet, 6, 100, 502), nullptr);
    auto* mine = dynamic_cast<CNpcGF*>(m_pMgr->GetNpcObject(ownPet));
    auto* theirs = dynamic_cast<CNpcGF*>(m_pMgr->GetNpcObject(otherPet));
    ASSERT_TRUE(mine && theirs);
    // An attacker counts as involved when it is the main player or the main player's fighter, and
    // so does a target that the main player owns.
    const struct {
        CNpcGF* target;
        uint64_t attacker;
        bool involved;
    } cases[] = {
        {theirs, kMainCharId, true},                          // the main player attacks
        {theirs, uint64_t(kMainCharId) | (7ull << 32), true}, // low 32 bits only
        {theirs, ownPet, true},                               // the main player's own fighter attacks
        {mine, kStrangerId, true},                            // the main player's fighter is hit
        {theirs, kStrangerId, false},
        {theirs, kSecondId, false}, // no second-target rule here
        {theirs, otherPet, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attacker);
        const uint32_t low = uint32_t(c.attacker), high = uint32_t(c.attacker >> 32);
        EXPECT_EQ(c.target->IsOwnerInvolved(low, high), c.involved);
        m_Engine.ClearRecordedMessages();
        // Answers 1 even when nothing is shown, unlike an ordinary NPC, which answers 0 for a
        // stranger. Here 0 means that there was no amount.
        EXPECT_EQ(c.target->OnDamageFlag1(low, high, 9, nullptr), 1);
        EXPECT_EQ(c.target->OnDamageFlag2(low, high, 9, nullptr), 1);
        EXPECT_EQ(c.target->OnDamageFlag4(low, high, 9, nullptr), 1);
        EXPECT_EQ(c.target->OnDamageFlag4(low, high, 0, nullptr), 0);
        // OnDamageFlag1, 2 and 4 show styles 2, 7 and 3 whoever the attacker is.
        EXPECT_EQ(Numbers(), c.involved ? (std::vector<std::string>{"9/2", "9/7", "9/3"}) : std::vector<std::string>{});
        m_Engine.ClearRecordedMessages();
        c.target->OnDodge(low, high, 1);
        c.target->OnNoEffect(low, high, 1);
        c.target->OnMiss(low, high, 1);
        c.target->OnNoAction(low, high, 1);
        const std::string at = " on " + Id(c.target->GetHandle()) + " 0";
        // The first three reactions play the "2" effects, but OnNoAction plays the "1" effect.
        EXPECT_EQ(Effects(), c.involved ? (std::vector<std::string>{"play 2shanbi" + at, "play 2wuxiao" + at,
                                                                    "play 2weimingzhong" + at, "play 1NoneAct" + at})
                                        : std::vector<std::string>{});
    }
    // The owner rule has no buff test.
    g_Side.quiet = true;
    m_Engine.ClearRecordedMessages();
    // The same buff silences an ordinary NPC, but here the number still appears.
    EXPECT_EQ(theirs->OnDamageFlag1(kMainCharId, 0, 9, nullptr), 1);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"9/2"}));
}

TEST_F(NpcTest, ObjectMessagesOfTheNpc)
{
    auto* npc = Add(0x6F00000000000080ull, 3);
    ASSERT_NE(npc, nullptr);
    HOBJECT handle = npc->GetHandle();
    // 110: the move speed as float bits.
    uint32_t speed = 0;
    PutFloat(speed, 250.0f);
    {
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
        // Messages are reference counted; this reference and the reader's are given back by the
        // two Release calls at the end of the block.
        writer->AddRef();
        // The message code comes first in 32 bits and the body follows; the manager passes the
        // message to the object behind the handle.
        writer->WriteBits(110, 32);
        writer->WriteBits(speed, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        m_pMgr->SendMessageToHandle(reader, handle);
        reader->Release();
        writer->Release();
    }
    EXPECT_EQ(npc->GetMoveState()->m_fMoveSpeed, 250.0f);

    // 112 with a key plays it, then the stand key of action code 3; a short
    // 112 plays nothing.
    SendObjectMessage(nullptr, handle, 112, 32);
    EXPECT_EQ(npc->GetAnimator()->IsBusy(), nullptr);
    {
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        writer->WriteBits(112, 32);
        AnimationKeyRecord{4, InternAnimationName("wound"), 0, 400}.WriteTo(*writer);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        m_pMgr->SendMessageToHandle(reader, handle);
        reader->Release();
        writer->Release();
    }
    EXPECT_EQ(KeyName(npc), "wound");
    // The follow-up key is what the animator goes on to after the wound key, so the NPC returns to
    // standing without another message.
    const AnimationKeyRecord* followUp = npc->GetAnimator()->GetFollowUpKey();
    ASSERT_NE(followUp, nullptr);
    EXPECT_STREQ(GetInternedAnimationName(followUp->nFirstName), "stand");

    // 113 sub-code 7 scales by the buffs' rate bonus (none: 1).
    npc->SetScale(LTVector(3.0f, 3.0f, 3.0f));
    npc->OnBuffChange(7);
    EXPECT_EQ(npc->GetScale(), LTVector(1.0f, 1.0f, 1.0f));
    // 3 and 4 switch between the shape and the normal look.
    npc->OnBuffChange(3);
    EXPECT_EQ(npc->GetComponent(), static_cast<IComponent*>(npc->GetTransformComponent()));
    npc->OnBuffChange(4);
    EXPECT_EQ(npc->GetComponent(), static_cast<IComponent*>(npc->GetNormalComponent()));
    // A sub-code with no case of its own still answers 1.
    EXPECT_EQ(npc->OnBuffChange(99), 1);
}

// A shape buff's notice ({113, 3}) puts the newest shape model on the NPC,
// also when a shape already shows.
TEST_F(NpcTest, AShapeChangeShowsTheNewShapeAlsoOverAnOlderOne)
{
    m_Data.AddAttachment(40, "Models\\wolf.ltb");
    m_Data.AddAttachment(41, "Models\\bear.ltb");
    CNpc* npc = Add(0x6F00000000000101ull, 1);
    ASSERT_NE(npc, nullptr);
    // Answers with whatever model id the test puts in it, so the shape can change while the same
    // handler stays attached. It starts at -1, before a model is chosen.
    struct ShapeBuff : CNpcBuff {
        int32_t model = -1;
        int32_t GetModelOverride() override { return model; }
    };
    auto* buffs = new ShapeBuff();
    npc->SetBuffHandler(buffs);
    buffs->Attach(npc);
    // Sends {113, code} through the manager, so the test covers the path from the message to the
    // NPC and not just OnBuffChange.
    auto notice = [&](uint32_t code) {
        IMessageWriter* writer = nullptr;
        ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
        writer->AddRef();
        writer->WriteBits(113, 32);
        writer->WriteBits(code, 32);
        IMessageReader* reader = writer->CreateReader();
        reader->AddRef();
        m_pMgr->SendMessageToHandle(reader, npc->GetHandle());
        reader->Release();
        writer->Release();
    };
    buffs->model = 40;
    notice(3);
    EXPECT_EQ(npc->GetTransformComponent()->GetModelId(), 40u);
    EXPECT_EQ(m_Engine.GetObjectModelFile(npc->GetHandle()), "Models\\wolf.ltb");
    // Changed while the wolf still shows, with no notice 4 in between. The second notice 3 must
    // therefore replace the model instead of stopping because a shape is already on.
    buffs->model = 41;
    notice(3);
    EXPECT_EQ(npc->GetComponent(), static_cast<IComponent*>(npc->GetTransformComponent()));
    EXPECT_EQ(npc->GetTransformComponent()->GetModelId(), 41u);
    EXPECT_EQ(m_Engine.GetObjectModelFile(npc->GetHandle()), "Models\\bear.ltb");
}

TEST_F(NpcTest, MovementCodesPlayTheirKeysAndEngineCode16Runs)
{
    auto* npc = Add(0x6F00000000000081ull, 3);
    ASSERT_NE(npc, nullptr);
    npc->SetState(kNpcStateWalk);
    npc->OnMoveStateChanged(1);
    EXPECT_EQ(KeyName(npc), "walk") << "a walking NPC keeps walking";
    // Code 3 does change a walking NPC's key, to stand, and the movement mode keeps the code.
    npc->OnMoveStateChanged(3);
    EXPECT_EQ(KeyName(npc), "stand");
    EXPECT_EQ(npc->GetMovementMode(), 3u);
    npc->OnMoveStateChanged(2);
    // With movement code 2 set, engine code 16 moves the NPC to the run state and its key.
    npc->OnEngineCode16();
    EXPECT_EQ(npc->GetState(), kNpcStateRun);
    EXPECT_EQ(KeyName(npc), "run");
    // Death wins over movement: engine code 16 must not bring a dead NPC back to running.
    npc->SetState(kNpcStateDead);
    npc->OnEngineCode16();
    EXPECT_EQ(npc->GetState(), kNpcStateDead);
}

TEST_F(NpcTest, ShadowsAreFakeWithTheirKindsFlags)
{
    auto* npc = Add(0x6F00000000000090ull, 3);
    auto* partner = Add<CNpcPartner>(0x6F00000000000091ull, 14, 100, 502);
    ASSERT_TRUE(npc && partner);
    // Made without the engine shadow: the fake one already shows.
    npc->SetShadow(true);
    partner->SetShadow(true);
    m_Engine.ClearRecordedMessages();
    // Turning the engine shadow off starts the fake one. The repeated call must not start a
    // second, and turning the shadow on ends the fake one again.
    npc->SetShadow(false);
    npc->SetShadow(false);
    partner->SetShadow(false);
    npc->SetShadow(true);
    // The flags are 0x10001, printed as 65537, for the ordinary NPC and 1 for the partner. The
    // partner's shadow has no end line because it is never turned back on.
    EXPECT_EQ(Effects(), (std::vector<std::string>{Play(npc, "Shadow") + std::to_string(0x10001),
                                                   Play(partner, "Shadow") + "1",
                                                   "end Shadow on " + Id(npc->GetHandle()) + " 1"}));
}

TEST_F(NpcTest, PartnersShowTheMoodOfTheirRecord)
{
    auto* partner = Add<CNpcPartner>(0x6F000000000000A0ull, 14, 100, 502);
    ASSERT_NE(partner, nullptr);
    EXPECT_EQ(partner->RefreshPartnerEffect(), 0) << "no record";
    g_Side.partner = true;
    g_Side.badState = 2;
    // Becoming visible refreshes the partner effect by itself, so no explicit call is needed here.
    partner->SetVisible(true);
    EXPECT_EQ(partner->GetPartnerEffect(), "PartnerBadState2");
    g_Side.badState = 3;
    partner->RefreshPartnerEffect();
    // The second refresh finds the same bad state and must add nothing. That leaves three lines:
    // state 2 starts, state 2 ends, state 3 starts.
    partner->RefreshPartnerEffect();
    const std::string at = " on " + Id(partner->GetHandle()) + " 1";
    EXPECT_EQ(Effects(), (std::vector<std::string>{"play PartnerBadState2" + at, "end PartnerBadState2" + at,
                                                   "play PartnerBadState3" + at}));
}

TEST_F(NpcTest, GuildBuildingsAttachOnlyTheirBuildingAndNeverAskForUpdates)
{
    auto* building = Add<CNpcGuildBuild>(0x6F000000000000B0ull, 17);
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(building->GetComponent(), static_cast<IComponent*>(building->GetBuildingComponent()));
    // To the manager it is still an NPC, although the building is its current component.
    EXPECT_EQ(building->GetObjectKind(), uint32_t(kObjectKindNpc));
    m_pMgr->RemoveNpc(0x6F000000000000B0ull);
}

// Uses no fixture: the objects stand on the stack without an engine or handle, and the handlers
// must answer 0 even with null data.
TEST(NpcPlacementTest, EditorClassesAnswerZeroToEveryMessage)
{
    NpcPlaceHolder holder;
    RaceStartPoint start;
    PathPoint point;
    // The casts give the list entries one common type, which the loop over a braced list needs.
    for (BaseClass* object : {static_cast<BaseClass*>(&holder), static_cast<BaseClass*>(&start),
                              static_cast<BaseClass*>(&point)})
        for (uint32_t code : {0u, 1u, 2u, 5u, 16u}) {
            EXPECT_EQ(object->EngineMessageFn(code, nullptr, 0.0f), 0u);
            EXPECT_EQ(object->ObjectMessageFn(nullptr, nullptr), 0u);
        }
}

TEST_F(NpcTest, ModelStringKeysGoToTheNpcKeyHandler)
{
    auto* npc = Add(0x6F000000000000C0ull, 3);
    ASSERT_NE(npc, nullptr);
    // The first string names the command and the second its argument, here the effect to play; the
    // 2 below is the number of strings.
    const char* effect[] = {"play_specialfx_key", "fx_swing"};
    const char* empty[] = {""};
    ModelStringKeyData key{effect, 2};
    ModelStringKeyData blank{empty, 1};
    // A key with no strings has a null list, so the count must be checked before the first string
    // is read.
    ModelStringKeyData none{nullptr, 0};
    // An ignored key still answers 1, so the missing effect is what shows that nothing was done.
    EXPECT_EQ(npc->EngineMessageFn(5, &blank, 255.0f), 1u);
    EXPECT_EQ(npc->EngineMessageFn(5, &none, 255.0f), 1u);
    EXPECT_TRUE(Effects().empty()) << "empty keys are ignored";
    npc->EngineMessageFn(5, &key, 255.0f);
    EXPECT_EQ(Effects(), (std::vector<std::string>{Play(npc, "fx_swing") + "0"}));
}
