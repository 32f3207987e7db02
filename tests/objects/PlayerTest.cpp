// The player objects on the headless engine: buff events before and after
// the record, the action lock, record reactions (state, talisman), mounts,
// other players' combat feedback and the main player's orders and reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Animator.h"
#include "BuffHandlers.h"
#include "DataRecords.h"
#include "GameStatusManage.h"
#include "InlMsg.h"
#include "ItemRecords.h"
#include "MoveCommand.h"
#include "ObjectMgrTestSupport.h"
#include "Component.h"
#include "PlayerComponent.h"
#include "PlayerWeapon.h"
#include "TransformComponent.h"
#include "OtherPlayer.h"
#include "ServerSpellCast.h"
#include "ServerPlayer.h"
#include "ServerUtilities.h"
#include "SystemMessageSink.h"
#include "iltmessage.h"
#include "iltphysics.h"
#include "kyvwin.h"

namespace {

// What the specs above the objects were asked, and what they answer.
struct SpecState {
    // Ids the hooks report as second and third target, 0 until a test sets them. Damage and battle
    // effects on other players depend on whether the attacker is one of them.
    uint64_t second = 0;
    uint64_t third = 0;
    // Bits asked for on landing: in the tests 0x10 leads to a jump and 0x2 to walking on.
    uint32_t moveMode = 0;
    uint64_t selected = 0;
    std::vector<uint64_t> selections;
    // Movement reports in the order sent, as the words forward, stop and jump.
    std::vector<std::string> sends;
    std::vector<uint64_t> pickups;
    // Buff states the player is said to have. The tests use 113 to keep it from acting and 10 to
    // hide damage numbers.
    std::vector<uint32_t> buffStates;
    // What the hook answers about double experience: the tests use 1 for running and 0 for not
    // running.
    int32_t doubleExp = -1;
    std::vector<LTVector> arrivals;
    std::vector<uint32_t> doubleExpOperations;
};
// Global because the hook lambdas capture nothing. SetUp assigns a new SpecState, so no test sees
// what another recorded.
SpecState g_Spec;

void BindSpecs()
{
    // Hooks that are not assigned here keep the default that PlayerSpecHooks gives them.
    PlayerSpecHooks hooks;
    hooks.pHasBuffState = [](uint32_t state) {
        for (uint32_t s : g_Spec.buffStates)
            if (s == state)
                return true;
        return false;
    };
    hooks.pGetSecondTargetId = []() { return g_Spec.second; };
    hooks.pGetThirdTargetId = []() { return g_Spec.third; };
    hooks.pGetMoveMode = []() { return g_Spec.moveMode; };
    // Always reports a direction along +X, so a landing with the walk bit set has somewhere to go.
    hooks.pGetMoveDirection = [](LTVector& direction) {
        direction = LTVector(1.0f, 0.0f, 0.0f);
        return true;
    };
    hooks.pSendMoveForward = [](const LTVector&, const LTVector&) { g_Spec.sends.push_back("forward"); };
    hooks.pSendStopMove = [](const LTVector&) { g_Spec.sends.push_back("stop"); };
    hooks.pSendJump = [](const LTVector&, const LTVector&) { g_Spec.sends.push_back("jump"); };
    hooks.pRequestItemAction = [](uint64_t id) { g_Spec.pickups.push_back(id); };
    hooks.pSendFlightArrive = [](uint32_t, uint32_t, const LTVector& position, float) {
        g_Spec.arrivals.push_back(position);
    };
    hooks.pGetDoubleExpRunning = []() { return g_Spec.doubleExp; };
    hooks.pSendDoubleExpOperation = [](uint32_t value) { g_Spec.doubleExpOperations.push_back(value); };
    SetPlayerSpecHooks(hooks);
    ObjectMgrSpecHooks mgrHooks;
    mgrHooks.pGetSelectedTarget = []() { return g_Spec.selected; };
    mgrHooks.pSelectTarget = [](uint64_t id) -> int32_t {
        // Notes the id but leaves g_Spec.selected alone; a test that needs an existing selection
        // sets it itself.
        g_Spec.selections.push_back(id);
        return 1;
    };
    SetObjectMgrSpecHooks(mgrHooks);
}

// A buff handler with a scale bonus.
class FakeBuff : public CPlayerBuff {
public:
    float GetRateBonus() override { return 2.0f; }
};

// Collects the codes of system messages and drops their arguments, so tests compare plain code
// lists. Texts and error messages are ignored.
class SystemMessages : public ISystemMessageSink {
public:
    void ShowSystemMessageV(uint32_t code, const KyvFormatArg*, size_t) override { codes.push_back(code); }
    void ShowSystemText(const char*) override {}
    void ShowSystemErrorMessage(const SystemErrorMessage&) override {}
    std::vector<uint32_t> codes;
};

} // namespace

// Fixture for player objects whose surroundings are hooks. Calls on a player end up in three
// places the tests read: g_Spec for requests to the game's other systems, m_Messages for system
// message codes, and the engine's recorded messages for events and effects. The hooks, the message
// sink and the status manager are globals, so SetUp installs or saves them and TearDown puts them
// back.
class PlayerTest : public ObjectMgrTest {
protected:
    void SetUp() override
    {
        ObjectMgrTest::SetUp();
        // The module's own status manager, put back before the module unloads
        // and deletes it.
        m_pSavedStatus = g_pGameStatusSpec;
        g_Spec = SpecState();
        BindSpecs();
        SetSystemMessageSink(&m_Messages);
    }
    void TearDown() override
    {
        // The sink is a member of this fixture, so the global pointer to it must be cleared before
        // the fixture goes.
        SetSystemMessageSink(nullptr);
        SetPlayerSpecHooks(PlayerSpecHooks());
        SetObjectMgrSpecHooks(ObjectMgrSpecHooks());
        // After Playing the global points at m_Status, which dies with the fixture.
        g_pGameStatusSpec = m_pSavedStatus;
        ObjectMgrTest::TearDown();
    }
    // Null when the manager makes no main player or one of another class, hence the ASSERT_NE in
    // the tests. Messages from the creation are already cleared.
    CServerPlayer* Main(uint32_t charId = 501)
    {
        return dynamic_cast<CServerPlayer*>(MakeMainPlayer(charId));
    }
    // An other player whose appearance is complete (its record applied).
    COtherPlayer* Other(uint32_t charId, CHAR_DATA record = {})
    {
        // Overwrites the id word, so a caller can pass a record holding just the fields it cares
        // about.
        record.SetWordAt(0, charId);
        auto* other = dynamic_cast<COtherPlayer*>(m_pMgr->AddOtherPlayer(charId, record));
        if (other)
            other->ApplyCharData();
        // Drops what adding the player sent, so a test sees the messages of its own actions.
        m_Engine.ClearRecordedMessages();
        return other;
    }
    // Changes one word of the stored record. Needs a main player, since the present record is read
    // through a pointer. Tests that want the player to react call ApplyCharData or
    // OnCharDataChanged afterwards.
    void SetMainRecordWord(int word, uint32_t value)
    {
        CHAR_DATA record = *m_pMgr->GetPlayerCharData();
        record.SetWordAt(word, value);
        m_pMgr->SetMainPlayerData(record.GetCharId(), record, false);
    }
    // Puts the fixture's own status manager, in offline mode, in the global's place until
    // TearDown.
    void Playing()
    {
        m_Status.SetOfflineMode(1);
        g_pGameStatusSpec = &m_Status;
    }
    // Whether a message to the clients names the effect.
    bool EffectSent(const std::string& name) const
    {
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            const std::string bytes(message.m_Data.begin(), message.m_Data.end());
            // The closing zero byte is part of the search, so a name does not match the beginning
            // of a longer one.
            if (bytes.find(name + '\0') != std::string::npos)
                return true;
        }
        return false;
    }
    // Combat numbers (value, style) in the order sent.
    std::vector<std::pair<uint32_t, uint32_t>> Numbers() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> numbers;
        for (const CRecordedMessage& message : Sent(EMessageRoute::Positional)) {
            BitCursor cursor(message);
            // Positional messages start with an eight-bit effect id; those of other effects are
            // skipped. A number continues with position, value and style.
            if (cursor.U(8) != kFxNumber)
                continue;
            cursor.V();
            // Read in a statement of its own: as two arguments of one call, value and style could
            // be read in either order.
            const uint32_t value = cursor.U();
            numbers.emplace_back(value, cursor.U());
        }
        return numbers;
    }
    // The name of the key the animator plays (its queue's front).
    const char* CurrentKeyName(CPlayer* player)
    {
        const AnimationKeyRecord* key = player->GetAnimator()->IsBusy();
        // The empty string stands for an idle animator, so the result can go straight into a
        // string comparison.
        return key ? GetInternedAnimationName(key->nFirstName) : "";
    }
    // The player's own notices, without the manager's world-object ones.
    std::vector<uint32_t> PlayerEvents() const
    {
        std::vector<uint32_t> events;
        for (uint32_t event : Events())
            if (event != INLMSG_WORLD_OBJECT_ADD && event != INLMSG_WORLD_OBJECT_REMOVE)
                events.push_back(event);
        return events;
    }

    SystemMessages m_Messages;
    CGameStatusManage m_Status;
    CGameStatusManage* m_pSavedStatus = nullptr;
};

// --- buff events and the action lock ------------------------------------------------

TEST_F(PlayerTest, BuffEventsBeforeTheRecordQueueAndReplayAtTheNextBodyUpdate)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    CHAR_DATA record{};
    record.SetWordAt(0, 502);
    // Added directly and not through Other(), which would apply the record at once; this test
    // needs the time before that.
    auto* other = dynamic_cast<COtherPlayer*>(m_pMgr->AddOtherPlayer(502, record));
    ASSERT_NE(other, nullptr);
    other->SetBuffHandler(new FakeBuff());
    EXPECT_EQ(other->OnObjectMessageId(118, nullptr, nullptr), 1) << "nothing queued";
    // The answer is 1 although the event is merely queued. Message 118 shows the difference: it
    // answers 0 while something waits and 1 otherwise.
    EXPECT_EQ(other->OnBuffEvent(7), 1);
    EXPECT_EQ(other->GetQueuedBuffEventCount(), 1u);
    EXPECT_EQ(other->OnObjectMessageId(118, nullptr, nullptr), 0);
    other->ApplyCharData();
    EXPECT_TRUE(other->IsReady());
    EXPECT_EQ(other->GetQueuedBuffEventCount(), 1u) << "applying the record does not replay";
    EXPECT_EQ(other->GetScale().x, 1.0f);
    // The body update is what replays the queue. Event 7 takes the bonus of 2.0 from the FakeBuff,
    // so the scale goes from 1 to 2.
    other->UpdateBody();
    EXPECT_EQ(other->GetQueuedBuffEventCount(), 0u);
    EXPECT_EQ(other->GetScale().x, 2.0f) << "event 7 scaled by the rate bonus";
    EXPECT_EQ(other->OnObjectMessageId(118, nullptr, nullptr), 1);
}

TEST_F(PlayerTest, MovementCommandsBeforeTheRecordAreSwallowed)
{
    Main();
    CHAR_DATA record{};
    record.SetWordAt(0, 502);
    auto* other = dynamic_cast<COtherPlayer*>(m_pMgr->AddOtherPlayer(502, record));
    ASSERT_NE(other, nullptr);
    CMoveCommand command;
    command.SetMoveType(kMovePoint);
    // 1 means the command counts as handled, although the record has not been applied yet. Compare
    // the 0 a dead player answers below.
    EXPECT_EQ(other->StartMove(command), 1);
    other->ApplyCharData();
    SetMainRecordWord(47, 0);
    CHAR_DATA dead = *m_pMgr->GetOtherPlayerCharData(502);
    // Word 47 is the life state; 2 makes IsDead true.
    dead.SetWordAt(47, 2);
    m_pMgr->ReplaceOtherPlayerData(502, dead);
    EXPECT_TRUE(other->IsDead());
    EXPECT_EQ(other->StartMove(command), 0) << "a dead player takes no command";
}

TEST_F(PlayerTest, ActionLockRemaining)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    const uint32_t now = timeGetTime();
    struct Case {
        // What remains is the duration less the time passed: 300 - 100 = 200, and 300 - 300 = 0.
        // With a start 50 ahead the unsigned difference wraps to 4294967246, far beyond 300, so
        // the answer is 0.
        uint32_t start, duration, expected;
    } const cases[] = {
        {0, 0, 0},
        {now - 100, 300, 200},
        {now - 300, 300, 0},
        {now + 50, 300, 0}, // a start in the future underflows
    };
    for (const Case& c : cases) {
        main->SetActionLock(c.start, c.duration);
        EXPECT_EQ(main->GetActionLockRemaining(), c.expected) << c.start << " " << c.duration;
    }
}

// --- record reactions -------------------------------------------------------------------

TEST_F(PlayerTest, StateChangesDieAndRevive)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    CHAR_DATA before = *m_pMgr->GetPlayerCharData();
    CHAR_DATA after = before;
    // Entering state 2 reports a death and going from 2 to 1 a rebirth. Leaving 2 for 3 is no
    // rebirth, and an unchanged state reports nothing.
    struct Case {
        uint32_t from, to;
        std::vector<uint32_t> events;
    } const cases[] = {
        {1, 2, {INLMSG_S2C_PLAYER_DEAD}},
        {2, 1, {INLMSG_S2C_REBIRTH}},
        {2, 3, {}},
        {1, 1, {}},
    };
    for (const Case& c : cases) {
        before.SetWordAt(47, c.from);
        after.SetWordAt(47, c.to);
        m_Engine.ClearRecordedMessages();
        m_Messages.codes.clear();
        // The two records are made by hand and passed in, so the player reacts to them while the
        // manager's copy stays as it was.
        main->OnCharDataChanged(before, after, 47);
        EXPECT_EQ(Events(), c.events) << c.from << "->" << c.to;
        if (c.to == 2 && c.from != 2) {
            EXPECT_EQ(m_Messages.codes, (std::vector<uint32_t>{16600}));
        }
    }
}

TEST_F(PlayerTest, AppliedDeadTakesThePoseWithoutTheDeathKey)
{
    Playing();
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    // The flag and the lock are set beforehand so that the checks at the end can see them being
    // cleared.
    main->SetKeySequenceFlag(true);
    main->SetActionLock(timeGetTime(), 1000);
    SetMainRecordWord(47, 2);
    main->ApplyCharData();
    EXPECT_STREQ(CurrentKeyName(main), "dead");
    // The player was already dead when the record was applied, so it must lie there at once. The
    // fall, named death, may not wait further back in the queue either.
    for (const AnimationKeyRecord& key : main->GetAnimator()->GetData().queue)
        EXPECT_STRNE(GetInternedAnimationName(key.nFirstName), "death");
    EXPECT_FALSE(main->GetKeySequenceFlag());
    EXPECT_EQ(main->GetActionLockRemaining(), 0u);
}

TEST_F(PlayerTest, TalismanIsMadeAndRemovedKeepingItsId)
{
    // The item leads to attachment 71 and that to the model; SetTalisman needs the chain to make
    // an object.
    m_Data.AddItemTemplate(7001).iAttachId = 71;
    m_Data.AddAttachment(71, "Models\\Talisman.ltb");
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    // Answers 1 since there is nothing to do, and makes no object.
    EXPECT_EQ(main->SetTalisman(0), 1) << "no talisman asked for";
    EXPECT_EQ(main->GetTalisman(), nullptr);
    ASSERT_EQ(main->SetTalisman(7001), 1);
    CGameObjectBase* first = main->GetTalisman();
    ASSERT_NE(first, nullptr);
    const uint64_t firstId = main->GetTalismanId();
    EXPECT_EQ(main->GetTalismanItemId(), 7001u);
    ASSERT_EQ(main->SetTalisman(7001), 1) << "the same item makes a new object";
    EXPECT_NE(main->GetTalismanId(), firstId);
    // Read again because the second call replaced the object; this is the id that must survive the
    // removal.
    const uint64_t id = main->GetTalismanId();
    EXPECT_EQ(main->RemoveTalisman(), 1);
    EXPECT_EQ(main->GetTalismanItemId(), 0u);
    EXPECT_EQ(main->GetTalismanId(), id) << "the id stays";
    EXPECT_EQ(main->GetTalisman(), nullptr);
    EXPECT_EQ(main->RemoveTalisman(), 0);
    // The qualified call bypasses the main player's override, so the base answer of 0 can be seen
    // beside the override's 1.
    EXPECT_EQ(main->CPlayer::OnBuffEvent(1), 0) << "no talisman to glow";
    EXPECT_EQ(main->OnBuffEvent(1), 1) << "the main player answers 1 in every case";
}

TEST_F(PlayerTest, AWeaponChangeInShapeWaitsForTheShapesEnd)
{
    m_Data.AddItemWithParts(3001, {});
    m_Data.AddItemWithParts(3002, {});
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    SetMainRecordWord(251, 3001);
    main->ApplyCharData();
    EXPECT_EQ(main->GetWeapon()->GetWeapon(), 3001u);
    // Event 3 puts the player into the shape and event 4 takes it out again.
    main->OnBuffEvent(3);
    EXPECT_EQ(main->GetBodyType(), uint32_t(kPlayerShapeComponent));
    EXPECT_EQ(main->GetWeapon()->GetWeapon(), 0u) << "the shape takes the weapon away";
    // A copy, taken before the record changes, so that old and new differ in word 251, the weapon.
    CHAR_DATA before = *m_pMgr->GetPlayerCharData();
    SetMainRecordWord(251, 3002);
    // The notice changes nothing while in shape, but the record already holds 3002. Leaving the
    // shape reads the weapon from there, so the change is late and not lost.
    main->OnCharDataChanged(before, *m_pMgr->GetPlayerCharData(), 251);
    EXPECT_EQ(main->GetWeapon()->GetWeapon(), 0u) << "ignored in shape";
    EXPECT_EQ(main->OnBuffEvent(4), 1);
    EXPECT_EQ(main->GetBodyType(), uint32_t(kPlayerBodyComponent));
    EXPECT_EQ(main->GetWeapon()->GetWeapon(), 3002u) << "the record's weapon comes back";
}

TEST_F(PlayerTest, LeavingTheShapeWithoutARecordAnswersZero)
{
    COtherPlayer* other = Other(502);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->OnBuffEvent(3), 1);
    // Event 4 needs the record to rebuild the body. With none under this id it must fail and leave
    // the shape on, not a half-built body.
    other->SetObjectId(0x0000000700000001ull); // an id the manager keeps no record for
    EXPECT_EQ(other->OnBuffEvent(4), 0);
    EXPECT_EQ(other->GetBodyType(), uint32_t(kPlayerShapeComponent)) << "still in shape";
    // The manager added the player under 502, so it gets that id back before the teardown.
    other->SetObjectId(502);
}

// --- mounts ---------------------------------------------------------------------------------

class PlayerMountTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        // A ride is looked up as an attachment. Ids 880 and 881 are known; 999, used below, is
        // not.
        m_Data.AddAttachment(kRide, "Models\\Horse.ltb");
        m_Data.AddAttachment(kOtherRide, "Models\\Horse2.ltb");
    }
    static constexpr uint32_t kRide = 880;
    static constexpr uint32_t kOtherRide = 881;
};

TEST_F(PlayerMountTest, MountRemountAndDismount)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->SetMount(0), 1) << "on foot: the shadow is set up again";
    EXPECT_TRUE(PlayerEvents().empty());
    // The first mount sends the pair of events once. The flag 0x20000 on the rider is cleared
    // until it dismounts.
    ASSERT_EQ(main->SetMount(kRide), 1);
    EXPECT_TRUE(main->IsMounted());
    ASSERT_NE(main->GetMount(), nullptr);
    EXPECT_EQ(main->GetMountOrSelf(), main->GetMount());
    EXPECT_EQ(PlayerEvents(), (std::vector<uint32_t>{INLMSG_AUTOPATH_RESPONSE, INLMSG_SET_CAMERA_BIND_OBJECT}));
    uint32_t flags = 0;
    Common()->GetObjectFlags(main->GetHandle(), 0, &flags);
    EXPECT_EQ(flags & 0x20000u, 0u) << "cleared while riding";

    m_Engine.ClearRecordedMessages();
    // Asking for the present ride succeeds without making a new horse, so the camera is not bound
    // a second time.
    EXPECT_EQ(main->SetMount(kRide), 1) << "the same ride changes nothing";
    EXPECT_TRUE(PlayerEvents().empty());

    const uint64_t firstHorse = main->GetMountId();
    // Changing rides takes the player off the old horse and puts it on the new one, so the pair of
    // events appears twice.
    ASSERT_EQ(main->SetMount(kOtherRide), 1);
    EXPECT_NE(main->GetMountId(), firstHorse);
    EXPECT_EQ(PlayerEvents(), (std::vector<uint32_t>{INLMSG_AUTOPATH_RESPONSE, INLMSG_SET_CAMERA_BIND_OBJECT,
                                               INLMSG_AUTOPATH_RESPONSE, INLMSG_SET_CAMERA_BIND_OBJECT}))
        << "event 26 with 0, then with the new ride";

    EXPECT_EQ(main->Dismount(), 1);
    EXPECT_FALSE(main->IsMounted());
    EXPECT_EQ(main->GetMountOrSelf(), main);
    Common()->GetObjectFlags(main->GetHandle(), 0, &flags);
    EXPECT_EQ(flags & 0x20000u, 0x20000u) << "set while walking";
    // Nothing is left to get off, which the answer 0 tells the caller.
    EXPECT_EQ(main->Dismount(), 0);
}

TEST_F(PlayerMountTest, ARideWithoutItsRecordLeavesThePlayerOnFoot)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->SetMount(999), 0);
    EXPECT_FALSE(main->IsMounted());
    // A failed mount must not leave an id behind, or the player would seem to have a ride that
    // does not exist.
    EXPECT_EQ(main->GetMountId(), 0u);
}

TEST_F(PlayerMountTest, BuffEventTenMountsTheBuffsRideAndReportsTheStop)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    auto* buff = new FakeBuff();
    // Event 10 carries no ride of its own; the id comes from the buff handler's model in effect.
    buff->SetModelInEffect(int32_t(kRide));
    main->SetBuffHandler(buff);
    EXPECT_EQ(main->OnBuffEvent(10), 1);
    EXPECT_EQ(main->GetRideId(), kRide);
    // Mounting interrupts the movement, so exactly one stop is reported.
    EXPECT_EQ(g_Spec.sends, (std::vector<std::string>{"stop"}));
    EXPECT_EQ(main->OnBuffEvent(11), 1);
    EXPECT_FALSE(main->IsMounted());
}


TEST_F(PlayerMountTest, MountingWhileWalkingResendsTheWalkToTheShell)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    auto* buff = new FakeBuff();
    buff->SetModelInEffect(int32_t(kRide));
    main->SetBuffHandler(buff);
    // Movement type, state 2 and target are set by hand to look like a walk to a point that is
    // under way when the mount happens.
    main->SetMovementType(kMovePoint);
    main->GetMoveState()->m_State = 2;
    main->GetMoveState()->m_Target = LTVector(10.0f, 20.0f, 30.0f);
    m_Engine.ClearRecordedMessages();
    main->OnBuffEvent(10);
    ASSERT_TRUE(main->IsMounted());
    std::vector<CRecordedMessage> toServer = Sent(EMessageRoute::ToServer);
    // The message is 100, the movement type, then the target. The old target has to come through
    // unchanged so that the walk goes on after mounting.
    ASSERT_EQ(toServer.size(), 1u);
    BitCursor cursor(toServer[0]);
    EXPECT_EQ(cursor.U(), 100u);
    EXPECT_EQ(cursor.U(), uint32_t(kMovePoint));
    const LTVector target = cursor.V();
    EXPECT_EQ(target.x, 10.0f);
    EXPECT_EQ(target.y, 20.0f);
    EXPECT_EQ(target.z, 30.0f);
    EXPECT_TRUE(cursor.AtEnd());

    main->OnBuffEvent(11);
    // State 3 stands for no walk in progress. The player has just dismounted, so event 10 mounts
    // it afresh and differs from the first time in this state.
    main->GetMoveState()->m_State = 3;
    m_Engine.ClearRecordedMessages();
    // Clears the reports of the first mount, so that the single stop belongs to the second.
    g_Spec.sends.clear();
    main->OnBuffEvent(10);
    EXPECT_TRUE(Sent(EMessageRoute::ToServer).empty()) << "standing: only the stop report";
    EXPECT_EQ(g_Spec.sends, (std::vector<std::string>{"stop"}));
}

TEST_F(PlayerMountTest, AMountedFlightEndReportsTheLandingPoint)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->SetMount(kRide), 1);
    CGameObjectBase* horse = main->GetMount();
    ASSERT_NE(horse, nullptr);
    FlightDisplayTemplate flight{};
    flight.nFlightId = 4;
    flight.fLandingPointX = 100.0f;
    flight.fLandingPointY = 200.0f;
    flight.fLandingPointZ = 300.0f;
    // Far from the landing point, so the reported position shows which of the two was used.
    horse->SetPosition(LTVector(1.0f, 2.0f, 3.0f));
    horse->GetMoveState()->m_pFlightRecord = &flight;
    horse->GetMoveState()->m_Flags = 0;
    m_Engine.ClearRecordedMessages();
    // The flight ends on the horse, not on the rider, and the arrival must still be reported
    // through the player hooks.
    horse->OnMoveStateChanged(13);
    ASSERT_EQ(g_Spec.arrivals.size(), 1u);
    EXPECT_EQ(g_Spec.arrivals[0].x, 100.0f);
    EXPECT_EQ(g_Spec.arrivals[0].z, 300.0f);
    EXPECT_TRUE(PlayerEvents().empty()) << "code 13 sends no automatic-path response from the horse";
    // The flight record is a local of this test, so the horse may not keep a pointer to it.
    horse->GetMoveState()->m_pFlightRecord = nullptr;
}

// --- other players ------------------------------------------------------------------------------

TEST_F(PlayerTest, OtherPlayerDamageByInvolvement)
{
    Main(501);
    g_Spec.second = 900;
    g_Spec.third = 901;
    COtherPlayer* other = Other(502);
    ASSERT_NE(other, nullptr);
    // The attacker decides the outcome. The main player 501 and the second target 900 show a
    // number in styles of their own; the third target 901 shows it in the main player's style but
    // answers 0. Attacker 777 shows none, yet flag 4 still answers 1 for it. An amount of 0
    // answers 0 without a number.
    struct Case {
        int flag;
        uint64_t attacker;
        int32_t amount;
        int32_t result;
        std::vector<std::pair<uint32_t, uint32_t>> numbers;
    } const cases[] = {
        {1, 501, 30, 1, {{30, 1}}}, {1, 900, 30, 1, {{30, 2}}}, {1, 901, 30, 0, {{30, 1}}},
        {1, 777, 30, 0, {}},        {1, 501, 0, 0, {}},         {2, 501, 30, 1, {{30, 8}}},
        {2, 900, 30, 1, {{30, 7}}}, {2, 901, 30, 0, {{30, 8}}}, {4, 501, 30, 1, {{30, 3}}},
        {4, 501, 0, 0, {}},         {4, 777, 30, 1, {}},
    };
    for (const Case& c : cases) {
        m_Engine.ClearRecordedMessages();
        // The handlers take the 64-bit id as two halves. The ids used here fit the low half, so
        // high is 0.
        const uint32_t low = uint32_t(c.attacker), high = uint32_t(c.attacker >> 32);
        const int32_t result = c.flag == 1   ? other->OnDamageFlag1(low, high, c.amount, nullptr)
                               : c.flag == 2 ? other->OnDamageFlag2(low, high, c.amount, nullptr)
                                             : other->OnDamageFlag4(low, high, c.amount, nullptr);
        EXPECT_EQ(result, c.result) << c.flag << " " << c.attacker << " " << c.amount;
        EXPECT_EQ(Numbers(), c.numbers) << c.flag << " " << c.attacker << " " << c.amount;
    }
}

TEST_F(PlayerTest, OtherPlayerBattleEffectsOnlyWhereTheMainPlayerIsInvolved)
{
    Main(501);
    g_Spec.second = 900;
    COtherPlayer* other = Other(502);
    ASSERT_NE(other, nullptr);
    // 777 is neither the main player nor its second target, so both forms of the effect must stay
    // away.
    other->OnDodge(777, 0, 0);
    EXPECT_FALSE(EffectSent("1shanbi"));
    EXPECT_FALSE(EffectSent("2shanbi"));
    other->OnNoEffect(777, 0, 0);
    EXPECT_FALSE(EffectSent("1wuxiao"));
    // The leading digit tells the two apart: 2 for the second target's attack and 1 for the main
    // player's own.
    other->OnDodge(900, 0, 0);
    EXPECT_TRUE(EffectSent("2shanbi"));
    other->OnMiss(501, 0, 0);
    EXPECT_TRUE(EffectSent("1weimingzhong"));
}

TEST_F(PlayerTest, OtherPlayerStallInteraction)
{
    Main(501);
    // Static so that the lambda can reach it without a capture. It outlives the test, hence the
    // clear when the test runs again.
    static std::vector<uint32_t> opened;
    opened.clear();
    // Starts from the hooks already installed, so adding one does not lose those of BindSpecs.
    PlayerSpecHooks hooks = GetPlayerSpecHooks();
    hooks.pViewOtherStall = [](uint32_t charId) { opened.push_back(charId); };
    SetPlayerSpecHooks(hooks);
    COtherPlayer* plain = Other(502);
    CHAR_DATA stall{};
    // Word 312 marks a player who keeps a stall. Both players answer 1 to message 102, but the
    // stall opens for the seller alone.
    stall.SetWordAt(312, 1);
    COtherPlayer* seller = Other(503, stall);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(seller, nullptr);
    EXPECT_EQ(plain->OnObjectMessageId(102, nullptr, nullptr), 1);
    EXPECT_EQ(seller->OnObjectMessageId(102, nullptr, nullptr), 1);
    EXPECT_EQ(opened, (std::vector<uint32_t>{503}));
}

// --- the main player ------------------------------------------------------------------------------

TEST_F(PlayerTest, FollowStopsKeepsOrCancelsByDistance)
{
    // At 200 the player is near enough and stops, keeping its target. At exactly 4000 it still
    // follows; one unit further cancels the follow with code 16701.
    struct Case {
        float distance;
        uint64_t followAfter;
        std::vector<uint32_t> messages;
        uint32_t moveType; // the main player's movement afterwards; 0 not looked at
    } const cases[] = {
        {200.0f, 502, {}, kMovePoint},
        {4000.0f, 502, {}, 0},
        {4001.0f, 0, {16701}, kMovePoint},
    };
    for (const Case& c : cases) {
        CServerPlayer* main = Main();
        ASSERT_NE(main, nullptr);
        COtherPlayer* other = Other(502);
        ASSERT_NE(other, nullptr);
        main->SetPosition(LTVector(0.0f, 0.0f, 0.0f));
        other->SetPosition(LTVector(c.distance, 0.0f, 0.0f));
        other->SetMovementType(kMoveDirection);
        // Begins with a movement type that none of the cases expects, so a player that was never
        // stopped cannot pass.
        main->SetMovementType(kMoveTransmit);
        m_Messages.codes.clear();
        m_Engine.ClearRecordedMessages();
        main->SetFollowTarget(502);
        main->UpdateFollow();
        EXPECT_EQ(main->GetFollowTarget(), c.followAfter) << c.distance;
        EXPECT_EQ(m_Messages.codes, c.messages) << c.distance;
        if (c.moveType) {
            EXPECT_EQ(main->GetCurrentMoveType(), c.moveType) << c.distance;
        }
        // The next pass adds player 502 again, so this one has to leave first.
        m_pMgr->RemoveOtherPlayer(502);
    }
}

TEST_F(PlayerTest, FollowCancelsWhenTheTargetIsGoneOrThePlayerCannotAct)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    // Player 502 has not been added yet, so the target cannot be found: code 16702 and the stop
    // event.
    main->SetFollowTarget(502);
    main->UpdateFollow();
    EXPECT_EQ(main->GetFollowTarget(), 0u);
    EXPECT_EQ(m_Messages.codes, (std::vector<uint32_t>{16702}));
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_PLAYER_FOLLOWSTOP}));

    ASSERT_NE(Other(502), nullptr);
    m_Messages.codes.clear();
    g_Spec.buffStates = {113};
    EXPECT_FALSE(main->CanAct());
    main->SetFollowTarget(502);
    // Goes through the regular update this time. The target exists, so the cancel with 16703 comes
    // from the player being unable to act.
    main->OnUpdate();
    EXPECT_EQ(main->GetFollowTarget(), 0u);
    EXPECT_EQ(m_Messages.codes, (std::vector<uint32_t>{16703}));
}

TEST_F(PlayerTest, PickupAtExactlyTwoHundred)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    // The dropped item needs a model: template 7002 names model 72, which is the attachment
    // registered next.
    m_Data.AddItemTemplate(7002).iModelNo = 72;
    m_Data.AddAttachment(72, "Models\\Drop.ltb");
    ItemEntry item{};
    item.nTemplateId = 7002;
    CGameObjectBase* object = m_pMgr->AddSceneItem(0x5000000000000001ull, item, {});
    ASSERT_NE(object, nullptr);
    main->SetPosition(LTVector(0.0f, 0.0f, 0.0f));
    object->SetPosition(LTVector(0.0f, 0.0f, 201.0f));
    main->SetPickupTarget(0x5000000000000001ull);
    // At 201 the item is just out of reach. No request goes out, and the target stays so that a
    // later update can try again.
    main->UpdatePickup();
    EXPECT_TRUE(g_Spec.pickups.empty());
    EXPECT_EQ(main->GetPickupTarget(), 0x5000000000000001ull);
    object->SetPosition(LTVector(0.0f, 0.0f, 200.0f));
    // The limit of 200 is inclusive. The request goes out once and the target is cleared, so
    // further updates do not repeat it.
    main->UpdatePickup();
    EXPECT_EQ(g_Spec.pickups, (std::vector<uint64_t>{0x5000000000000001ull}));
    EXPECT_EQ(main->GetPickupTarget(), 0u);
}

TEST_F(PlayerTest, ApplyMoveCommandIgnoresJumpsAndKeptCastsOnly)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    main->SetMovementType(kMoveTransmit);
    CMoveCommand jump;
    jump.SetMoveType(kMoveJump);
    // An ignored command also answers 1, so the movement type has to be checked to see that
    // nothing happened.
    EXPECT_EQ(main->ApplyMoveCommand(jump), 1);
    EXPECT_EQ(main->GetCurrentMoveType(), uint32_t(kMoveTransmit));
    CMoveCommand castKept;
    castKept.SetMoveType(kMovePoint);
    // With flag 4 the command gives way to a cast: it is dropped until the caster reaches state 5,
    // and the same command then takes effect.
    castKept.m_Flags = 4;
    EXPECT_EQ(main->ApplyMoveCommand(castKept), 1);
    EXPECT_EQ(main->GetCurrentMoveType(), uint32_t(kMoveTransmit)) << "ignored unless the cast state is 5";
    main->GetSpellCaster()->SetState(5);
    EXPECT_EQ(main->ApplyMoveCommand(castKept), 1);
    EXPECT_EQ(main->GetCurrentMoveType(), uint32_t(kMovePoint));
}

TEST_F(PlayerTest, LandingWithTheJumpBitJumpsWithoutAReport)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    // The movement mode at the moment of landing decides what follows. Jump and walk continue
    // without a stop report; with no bit set the movement type stays as it was and the stop is
    // reported.
    struct Case {
        uint32_t mode;
        uint32_t type;
        bool stopReported;
    } const cases[] = {
        {0x10, kMoveJump, false},
        {0x2, kMoveDirection, false},
        {0x0, kMoveTransmit, true},
    };
    for (const Case& c : cases) {
        // Undoes what the previous case left behind, so each landing starts from the same state.
        main->SetMovementType(kMoveTransmit);
        main->GetMoveState()->m_Flags = 0;
        g_Spec.moveMode = c.mode;
        g_Spec.sends.clear();
        main->OnMoveStateChanged(10);
        EXPECT_EQ(main->GetCurrentMoveType(), c.type) << c.mode;
        const bool stopped = std::find(g_Spec.sends.begin(), g_Spec.sends.end(), "stop") != g_Spec.sends.end();
        EXPECT_EQ(stopped, c.stopReported) << c.mode;
    }
}

TEST_F(PlayerTest, AnAttackSelectsTheAttackerOnlyWithoutASelection)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    // 501 is the player's own id, and hurting oneself must not select oneself.
    main->OnAttacked(501);
    EXPECT_TRUE(Events().empty()) << "the player itself";
    main->OnAttacked(777);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_ASSAILANT_SELECTD}));
    EXPECT_EQ(g_Spec.selections, (std::vector<uint64_t>{777}));
    m_Engine.ClearRecordedMessages();
    g_Spec.selected = 600;
    main->OnAttacked(778);
    EXPECT_TRUE(Events().empty());
    // Still the one selection from before: an existing target is not replaced by a new attacker.
    EXPECT_EQ(g_Spec.selections.size(), 1u);
}

TEST_F(PlayerTest, MainPlayerDamageNumbersAndTheBuffStateThatHidesThem)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    g_Spec.selected = 600;
    // Flags 1, 2 and 4 show as styles 0, 6 and 3. The amounts differ so that each number can be
    // matched to its call, and the 0 adds none.
    EXPECT_EQ(main->OnDamageFlag1(777, 0, 40, nullptr), 1);
    EXPECT_EQ(main->OnDamageFlag2(777, 0, 41, nullptr), 1);
    EXPECT_EQ(main->OnDamageFlag4(777, 0, 42, nullptr), 1);
    EXPECT_EQ(main->OnDamageFlag4(777, 0, 0, nullptr), 0);
    EXPECT_EQ(Numbers(), (std::vector<std::pair<uint32_t, uint32_t>>{{40, 0}, {41, 6}, {42, 3}}));
    m_Engine.ClearRecordedMessages();
    g_Spec.buffStates = {10};
    // With state 10 the hit also answers 0, so a caller sees it as a hit that showed nothing.
    EXPECT_EQ(main->OnDamageFlag1(777, 0, 40, nullptr), 0);
    EXPECT_TRUE(Numbers().empty());
}

TEST_F(PlayerTest, DoubleExperienceStopsAndResumesOnceInASpecialMap)
{
    MapData& map = m_Data.AddMap(12, "maps\\arena", 100.0f, 100.0f);
    // Type 101 makes this a special map, where double experience is suspended.
    map.map_type = 101;
    SetMapTemplateIdSource([]() -> uint32_t { return 12; });
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    g_Spec.doubleExp = 1;
    // Sends operation 0 to stop the running bonus and remembers that it did so; ResumeDoubleExp
    // relies on that mark.
    main->SuspendDoubleExp();
    EXPECT_EQ(g_Spec.doubleExpOperations, (std::vector<uint32_t>{0}));
    EXPECT_TRUE(main->IsDoubleExpSuspended());
    main->ResumeDoubleExp();
    // The first resume cleared the mark, so the second finds nothing to resume and sends no second
    // label.
    main->ResumeDoubleExp();
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_ADD_GUIDE_LABEL})) << "once";
    EXPECT_FALSE(main->IsDoubleExpSuspended());
    g_Spec.doubleExp = 0;
    main->SuspendDoubleExp();
    EXPECT_EQ(g_Spec.doubleExpOperations.size(), 1u) << "not running";
    // TearDown does not reset this source, so the test has to, or later tests would find
    // themselves on map 12.
    SetMapTemplateIdSource(nullptr);
}

TEST_F(PlayerTest, AShortKeyMessagePlaysOnlyTheKeysItHolds)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    IMessageWriter* writer = nullptr;
    ASSERT_EQ(Common()->CreateMessage(&writer), LT_OK);
    // The count cannot be relied on: reading has to end when the message runs out of whole keys,
    // here after two, with the 16 stray bits left over.
    writer->WriteBits(1000, 32); // claims far more keys than follow
    for (const char* name : {"attack1", "attack2"}) {
        AnimationKeyRecord key;
        key.nMode = 5;
        key.nFirstName = InternAnimationName(name);
        key.WriteTo(*writer);
    }
    writer->WriteBits(7, 16); // a stray tail shorter than a key
    IMessageReader* reader = writer->CreateReader();
    EXPECT_EQ(main->OnObjectMessageId(111, nullptr, reader), 1);
    const auto& queue = main->GetAnimator()->GetData().queue;
    // Fatal on mismatch, because the next lines index the queue.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_STREQ(GetInternedAnimationName(queue[0].nFirstName), "attack1");
    EXPECT_STREQ(GetInternedAnimationName(queue[1].nFirstName), "attack2");
    // The shortened sequence still counts as one, so the flag is set as for a complete message.
    EXPECT_TRUE(main->GetKeySequenceFlag());
    reader->Release();
    writer->Release();
}

TEST_F(PlayerTest, TheStuckCheckLiftsOnlyAPlayerThatBarelyMoved)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->SetMovementType(kMoveAutoPath), 1);
    ASSERT_EQ(main->GetCurrentMoveType(), uint32_t(kMoveAutoPath));
    main->SetPosition(LTVector(0.0f, 0.0f, 0.0f));
    // Long enough for the check to be due.
    KyvClockAdvance(1600);
    main->CheckAutoPathStuck();
    LTVector position;
    main->GetPosition(position);
    EXPECT_EQ(position.y, 0.0f) << "no velocity: no check";

    const LTVector velocity(1.0f, 0.0f, 0.0f);
    m_Engine.GetPhysics()->SetVelocity(main->GetHandle(), &velocity);
    // The clock has not moved since the call above, yet this one lifts the player by 200. So the
    // call without velocity must have left the timer running.
    main->CheckAutoPathStuck();
    main->GetPosition(position);
    EXPECT_EQ(position.y, 200.0f) << "moved under 100 since the last check";
    main->CheckAutoPathStuck();
    main->GetPosition(position);
    EXPECT_EQ(position.y, 200.0f) << "the timer was restarted";

    // 150 to the side is beyond the limit of 100, so with the timer due again the player counts as
    // moving and keeps its height.
    main->SetPosition(LTVector(150.0f, 200.0f, 0.0f));
    KyvClockAdvance(1600);
    main->CheckAutoPathStuck();
    main->GetPosition(position);
    EXPECT_EQ(position.y, 200.0f) << "moved 150: no lift";
}

TEST_F(PlayerTest, FashionShowsOnlyWhenAllowedAndItsModelOpens)
{
    // A real file, because fashion shows only if its model can be opened. Attachment 83 is
    // registered but has no file, and 82 is not registered at all.
    m_Folder.Write("Fashion.ltb", "model");
    m_Data.AddItemTemplate(8001).iAttachId = 81;
    m_Data.AddAttachment(81, "Fashion.ltb");
    m_Data.AddAttachment(83, "Missing.ltb");
    // The unset case has to come first, since later rows set the variable and none removes it.
    // Unset counts as allowed.
    struct Case {
        const char* variable; // null: not set
        uint32_t attachment;
        bool shown;
    } const cases[] = {
        {nullptr, 81, true}, {"1", 81, true}, {"0", 81, false}, {"1", 82, false}, {"1", 83, false},
    };
    for (const Case& c : cases) {
        if (c.variable)
            Server()->SetConsoleVariable("ShowFashion", c.variable);
        EXPECT_EQ(CanShowFashion(c.attachment), c.shown) << (c.variable ? c.variable : "-") << " " << c.attachment;
    }

    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    const CHAR_DATA before = *m_pMgr->GetPlayerCharData();
    CHAR_DATA after = before;
    // Word 270 holds the fashion item and word 277 the switch to show it. Item 8001 leads to
    // attachment 81, the model id expected below.
    after.SetWordAt(270, 8001);
    after.SetWordAt(277, 1);
    Server()->SetConsoleVariable("ShowFashion", "1");
    main->OnCharDataChanged(before, after, 277);
    EXPECT_EQ(main->GetBodyType(), uint32_t(kPlayerFashionComponent));
    EXPECT_EQ(main->GetFashionComponent()->GetModelId(), 81u);
    CHAR_DATA hidden = after;
    hidden.SetWordAt(277, 0);
    main->OnCharDataChanged(after, hidden, 277);
    EXPECT_EQ(main->GetBodyType(), uint32_t(kPlayerBodyComponent));
    Server()->SetConsoleVariable("ShowFashion", "0");
    // The same change that dressed the player above, now with the console variable off: the record
    // alone is not enough.
    main->OnCharDataChanged(hidden, after, 277);
    EXPECT_EQ(main->GetBodyType(), uint32_t(kPlayerBodyComponent)) << "switched off: the body shows";
    main->OnBuffEvent(3);
    Server()->SetConsoleVariable("ShowFashion", "1");
    // Answers true although the look does not change, so the result does not tell whether the
    // fashion is visible.
    EXPECT_TRUE(main->ApplyFashion(81));
    EXPECT_EQ(main->GetBodyType(), uint32_t(kPlayerShapeComponent)) << "in shape only the model id is kept";
}

TEST_F(PlayerTest, PlayerKindsAndClasses)
{
    CServerPlayer* main = Main();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetObjectKind(), uint32_t(kObjectKindServerPlayer));
    COtherPlayer* other = Other(502);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetObjectKind(), uint32_t(kObjectKindOtherPlayer));
    // An object cannot face itself or nothing; both answer 0 instead of turning.
    EXPECT_EQ(main->FaceObject(main), 0);
    EXPECT_EQ(main->FaceObject(nullptr), 0);
    main->SetPosition(LTVector(0.0f, 0.0f, 0.0f));
    other->SetPosition(LTVector(0.0f, 50.0f, 0.0f));
    // A target 50 straight up has no horizontal direction to turn to, while 10 along X does.
    EXPECT_EQ(main->FaceObject(other), 0) << "straight above";
    other->SetPosition(LTVector(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(main->FaceObject(other), 1);
}
