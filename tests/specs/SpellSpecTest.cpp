// The spell spec: cool-downs, hostile hits, fight outcomes, damage kinds,
// chants, the spell book and the client's spell requests.
#include "FightSpecTestSupport.h"

#include "GuideEmotionMessages.h"
#include "MovementMessages.h"
#include "NewSpellCast.h"
#include "SpecPointers.h"
#include "SpellMessages.h"
#include "SpellSpec.h"
#include "TrumpMessages.h"

namespace {

constexpr uint64_t kEnemyId = 0x0000000500000077ull; // another player
// The top byte tells the kinds of object apart in the hostile-hit test: 0 for a player as in
// kEnemyId, 0x6F for this wild NPC and 0x5F (95) for an NPC that a player owns. Changing it would
// change which hits count as hostile.
constexpr uint64_t kMonsterId = 0x6F00000000000001ull;

// A game object that records what its battle side is told.
class FightObject : public FakePlayer {
public:
    FightObject() : FakePlayer(kObjectKindOtherPlayer) {}
    void OnSpellStart(const SpellActionRecord& r) override { Log("start " + std::to_string(r.nSpellId)); }
    // Keeps the spell and the action number, so that actions 3, 20 and 21, which all end up in
    // this one callback, can still be told apart in the log.
    void OnSpellCastFailed(uint32_t, uint32_t, uint32_t spellId, uint32_t action) override
    {
        Log("failed " + std::to_string(spellId) + " " + std::to_string(action));
    }
    // The outcome callbacks come in pairs: the "target ..." form is what the caster hears and the
    // plain form is what the target hears. The differing log texts let a test see that the two
    // sides were not swapped.
    void OnTargetDodged(uint32_t, uint32_t, uint32_t) override { Log("target dodged"); }
    void OnDodge(uint32_t, uint32_t, uint32_t) override { Log("dodged"); }
    void OnTargetUnaffected(uint32_t, uint32_t, uint32_t) override { Log("target immune"); }
    void OnNoEffect(uint32_t, uint32_t, uint32_t) override { Log("immune"); }
    void OnTargetMissed(uint32_t, uint32_t, uint32_t) override { Log("target missed"); }
    void OnMiss(uint32_t, uint32_t, uint32_t) override { Log("missed"); }
    void OnTargetNoAction(uint32_t, uint32_t, uint32_t) override { Log("target no action"); }
    void OnNoAction(uint32_t, uint32_t, uint32_t) override { Log("no action"); }
    // Logs both the callback that was reached and the kind stored in the record, so a test sees a
    // wrong callback as well as a wrong nKind. The amount comes from the argument, not from the
    // record.
    int32_t OnDamageFlag1(uint32_t, uint32_t, int32_t amount, const DamageRecord* d) override
    {
        Log("damage1 " + std::to_string(amount) + " " + std::to_string(d->nKind));
        return 1;
    }
    int32_t OnDamageFlag2(uint32_t, uint32_t, int32_t amount, const DamageRecord* d) override
    {
        Log("damage2 " + std::to_string(amount) + " " + std::to_string(d->nKind));
        return 1;
    }
    // The log word follows the damage kind and not the flag value: flag 4 goes with kind 3, so a
    // hit of 50 reads "damage3 50 3".
    int32_t OnDamageFlag4(uint32_t, uint32_t, int32_t amount, const DamageRecord* d) override
    {
        Log("damage3 " + std::to_string(amount) + " " + std::to_string(d->nKind));
        return 1;
    }
    void OnIntonateBegin(const IntonateRecord& r) override
    {
        Log("chant " + std::to_string(r.nSpellEffectId) + " " + std::to_string(r.nDuration));
    }
    void OnIntonateEnd(const IntonateRecord&) override { Log("chant end"); }
    void Log(const std::string& line) { m_Log.push_back(line); }
    // Lines stay in call order and the tests compare the whole vector, so an extra or a missing
    // call fails just as a wrong one does. Tests that reuse an object have to clear this between
    // cases.
    std::vector<std::string> m_Log;
};

// Puts two recording objects into the object map, so that messages built by the helpers below are
// carried out on them by id. The local player is the m_Player of the base fixture and is reached
// by kPlayerId.
class SpellSpecTest : public FightSpecTest {
protected:
    void SetUp() override
    {
        FightSpecTest::SetUp();
        // The map stores plain pointers to members of this fixture, so the objects must stay in
        // place for as long as the map can be searched.
        Objects().m_Objects[kEnemyId] = &m_Enemy;
        Objects().m_Objects[kMonsterId] = &m_Monster;
    }
    void Action(uint64_t caster, uint64_t target, uint8_t action, uint32_t spell)
    {
        Receive(SpellActionNotify::kId, 0, caster, target, action, spell, uint32_t(0));
    }
    // The two zero words between the spell and the amount hold the place of fields these tests do
    // not vary; the amount has to stay last.
    void Damage(uint64_t attacker, uint64_t target, uint8_t flags, uint32_t spell, uint32_t amount)
    {
        Receive(SpellDamageNotify::kId, 0, attacker, target, flags, spell, uint32_t(0), uint32_t(0), amount);
    }
    // The argument order is status, id, kind, time. Status 0 begins a chant, 1 interrupts it and 2
    // stops it; the kind decides where the chant action is looked up, and for kind 3 the target
    // takes the place of the id.
    void Chant(uint64_t chanter, uint64_t target, uint32_t status, uint32_t id, uint32_t kind, uint32_t time)
    {
        Receive(NotifyChantStatus::kId, 0, chanter, target, status, id, kind, time);
    }
    void Book(std::vector<TalentEntry> records)
    {
        Receive(CharSpellBookMessage::kId, 0, uint32_t(0), records);
    }
    // Counts over the notices gathered so far and clears none of them. The totals therefore grow
    // through a test, and an unchanged number after further messages means that those messages
    // told the client nothing.
    size_t Count(uint32_t event)
    {
        size_t n = 0;
        for (uint32_t e : NoticeEvents())
            n += e == event;
        return n;
    }
    FightObject m_Enemy;
    FightObject m_Monster;
};

TEST_F(SpellSpecTest, CooldownsAgeAndRunOut)
{
    CoolInfoEntry record{31, {0, 5000, 4000}};
    // The entry is 100 ms old when it starts, so 4000 ms left becomes 4000 - 100 = 3900 ms. The
    // total of 5000 ms is not reduced by the age.
    g_pSpellSpec->StartCooldown(record, 100);
    float total = 0.0f;
    float left = 0.0f;
    // GetCooldown answers in seconds through its two pointers, while GetCooldownRemaining answers
    // in milliseconds: 3.9 and 3900 for the same moment.
    EXPECT_EQ(g_pSpellSpec->GetCooldown(31, &total, &left), 1);
    EXPECT_FLOAT_EQ(total, 5.0f);
    EXPECT_NEAR(left, 3.9f, 1e-4f);
    EXPECT_EQ(g_pSpellSpec->GetCooldownRemaining(31), 3900u);
    ASSERT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_S2C_COOL_SPELL});
    EXPECT_EQ(Notices()[0].Payload().U32(), 31u);
    // 4000 ms is 100 ms more than the 3900 ms left, so the cool-down has run out and both getters
    // must say so.
    KyvClockAdvance(4000);
    EXPECT_EQ(g_pSpellSpec->GetCooldown(31, &total, &left), 0);
    EXPECT_EQ(g_pSpellSpec->GetCooldownRemaining(31), 0u);

    // Remaining below the age (high word 0): an entry with nothing left,
    // erased by the first getter.
    g_pSpellSpec->StartCooldown(CoolInfoEntry{32, {0, 5000, 50}}, 100);
    // 50 ms left with an age of 100 ms would be -50, which an unsigned subtraction would turn into
    // a huge time. The answer has to be 0 instead.
    EXPECT_EQ(g_pSpellSpec->GetCooldownRemaining(32), 0u);
    // A mark that no cool-down could produce, to show that the getter leaves its outputs alone
    // when it answers 0.
    total = -1.0f;
    EXPECT_EQ(g_pSpellSpec->GetCooldown(32, &total, &left), 0);
    EXPECT_FLOAT_EQ(total, -1.0f) << "gone: nothing written";

    // The second start wins.
    g_pSpellSpec->StartCooldown(CoolInfoEntry{33, {0, 1000, 1000}}, 0);
    g_pSpellSpec->StartCooldown(CoolInfoEntry{33, {0, 3000, 3000}}, 0);
    EXPECT_EQ(g_pSpellSpec->GetCooldownRemaining(33), 3000u);
    // One notice for each start: 31, 32 and 33 twice. Even the start of 32, which had nothing
    // left, is told to the client.
    EXPECT_EQ(Count(INLMSG_S2C_COOL_SPELL), 4u);
    // A reset empties the table.
    g_pSpellSpec->Reset();
    EXPECT_EQ(g_pSpellSpec->GetCooldownRemaining(33), 0u);
}

// A spell of the book as the server sends it, every word its own, read back
// through the record's names, from the whole book and from a change.
TEST_F(SpellSpecTest, BookRecordReadsEveryFieldByName)
{
    // The five values differ from one another, so a record whose fields were read in the wrong
    // order could not pass by chance.
    Book({TalentEntry{{301, 30, 120, 0xB4, 45}}});
    const auto check = [](const SpellBookRecord& record, uint32_t spell) {
        EXPECT_EQ(record.nSpellId, spell);
        EXPECT_EQ(record.nNodeId, 30u);
        EXPECT_EQ(record.nProficiency, 120u);
        EXPECT_EQ(record.dwUnplaced4, 0xB4u);
        EXPECT_EQ(record.nDiggingTime, 45u);
    };
    // Has to be an ASSERT: at() throws for a missing key, and the test should stop here with a
    // clear message instead.
    ASSERT_EQ(g_pSpellSpec->GetSpellBook().count(301), 1u);
    check(g_pSpellSpec->GetSpellBook().at(301), 301);

    // A change of kind 1 puts its entry into the book, here beside 301. The same check runs on
    // both, so the two messages must fill a record alike.
    Receive(SpellBookChangeMessage::kId, 0, uint8_t(1), TalentEntry{{302, 30, 120, 0xB4, 45}}, uint64_t(0));
    ASSERT_EQ(g_pSpellSpec->GetSpellBook().count(302), 1u);
    check(g_pSpellSpec->GetSpellBook().at(302), 302);
}

TEST_F(SpellSpecTest, HostileHitsAfterQuietPeriods)
{
    // A nonzero iEffectFlagTypeA makes spell 40 harmful; spell 41 differs in this field alone and
    // serves as the counterexample below.
    m_Tables.Spell(40).iEffectFlagTypeA = 1;
    m_Tables.Spell(41).iEffectFlagTypeA = 0;
    KyvClockAdvance(60000);
    Damage(kEnemyId, kPlayerId, 1, 40, 10);
    KyvClockAdvance(3000);
    // Only 3 s after the first hit, so no second notice comes. The damage that follows is 12 s
    // after this action and 15 s after the first hit, and it is told again.
    Action(kEnemyId, kPlayerId, 5, 40);
    EXPECT_EQ(Count(INLMSG_ON_NEGETIVE_SPELL), 1u);
    KyvClockAdvance(12000);
    Damage(kEnemyId, kPlayerId, 1, 40, 10);
    EXPECT_EQ(Count(INLMSG_ON_NEGETIVE_SPELL), 2u);

    // A full minute of quiet first, so that the four hits below are refused for what they are and
    // not because a notice was given shortly before.
    KyvClockAdvance(60000);
    Damage(kEnemyId, kPlayerId, 1, 41, 10);         // not harmful
    Damage(kPlayerId, kPlayerId, 1, 40, 10);        // the own spell
    Damage(kMonsterId, kPlayerId, 1, 40, 10);       // a wild NPC
    Damage(kEnemyId, kEnemyId, 1, 40, 10);          // not at the player
    EXPECT_EQ(Count(INLMSG_ON_NEGETIVE_SPELL), 2u);
    // An NPC that a player owns (top byte 95, kind 6) is hostile.
    FakeNpc pet;
    Objects().AddNpcEntry(pet, MakeNpcRecord(0x5F00000000000002ull, 6));
    // The clock has not moved since the four refused hits, yet this one is told. Refused hits must
    // therefore not begin a new quiet period.
    Damage(0x5F00000000000002ull, kPlayerId, 1, 40, 10);
    EXPECT_EQ(Count(INLMSG_ON_NEGETIVE_SPELL), 3u);
}

TEST_F(SpellSpecTest, OutcomesReachCasterAndTarget)
{
    // One row for each action number: what the caster logs and what the target logs. Start and
    // failure reach the caster alone, the outcomes 1 and 4 to 6 reach both sides, and 2 and 22
    // reach neither.
    const struct {
        uint8_t action;
        std::vector<std::string> caster;
        std::vector<std::string> target;
    } cases[] = {
        {0, {"start 9"}, {}},
        {1, {"target dodged"}, {"dodged"}},
        {2, {}, {}},
        {3, {"failed 9 3"}, {}},
        {4, {"target immune"}, {"immune"}},
        {5, {"target missed"}, {"missed"}},
        {6, {"target no action"}, {"no action"}},
        {7, {}, {}}, // another player's ordered cast
        {20, {"failed 9 20"}, {}},
        {21, {"failed 9 21"}, {}},
        {22, {}, {}},
    };
    for (const auto& c : cases) {
        // Both objects serve all rows, so their logs are emptied first; otherwise a row would also
        // see the calls of the rows before it.
        m_Enemy.m_Log.clear();
        m_Monster.m_Log.clear();
        Action(kEnemyId, kMonsterId, c.action, 9);
        EXPECT_EQ(m_Enemy.m_Log, c.caster) << int(c.action);
        EXPECT_EQ(m_Monster.m_Log, c.target) << int(c.action);
    }
    // Either side may be absent.
    m_Enemy.m_Log.clear();
    // 0x1234 is in no map entry. In the first message the target is missing and the enemy hears
    // the caster's side; in the second the caster is missing and the enemy hears the target's
    // side. One absent object must not silence the other.
    Action(kEnemyId, 0x1234, 1, 9);
    Action(0x1234, kEnemyId, 1, 9);
    EXPECT_EQ(m_Enemy.m_Log, (std::vector<std::string>{"target dodged", "dodged"}));
    // An ordered cast of the local player goes to the player object.
    Action(kPlayerId, kMonsterId, 7, 9);
    // The list holds exactly one entry, which also shows that the enemy's action 7 in the table
    // above was not passed on as an ordered cast.
    EXPECT_EQ(m_Calls.m_OrderedCasts, std::vector<CGameObjectBase*>{&m_Player});
}

TEST_F(SpellSpecTest, DamageKindsFromTheFlags)
{
    // When several flags are set, one callback is chosen. 0x03 shows flag 2 going before flag 1,
    // and 0x05 shows flag 1 going before flag 4; 0x08 on its own reaches no callback.
    const struct {
        uint8_t flags;
        const char* logged; // null: none
    } cases[] = {
        {0x03, "damage2 50 2"}, {0x01, "damage1 50 1"}, {0x04, "damage3 50 3"},
        {0x05, "damage1 50 1"}, {0x08, nullptr},         {0x00, nullptr},
    };
    for (const auto& c : cases) {
        m_Monster.m_Log.clear();
        Damage(kEnemyId, kMonsterId, c.flags, 9, 50);
        // A null entry needs its own branch, because a std::string must not be built from a null
        // pointer.
        if (c.logged)
            EXPECT_EQ(m_Monster.m_Log, std::vector<std::string>{c.logged}) << int(c.flags);
        else
            EXPECT_TRUE(m_Monster.m_Log.empty()) << int(c.flags);
    }
}

TEST_F(SpellSpecTest, ChantsByKindAndTheLocalNotices)
{
    m_Tables.Spell(50).iChantActionId = 501;
    m_Tables.Item(60).iChantActionId = 601;
    m_Tables.Item(61).iChantActionId = 0;
    // Gathering chants (kind 5) arrive with id 0 and still log action 942, so their action comes
    // from this fixed item template and not from the message.
    m_Tables.Item(94288).iChantActionId = 942;
    ModelTemplate& model = m_Tables.Model(70);
    // A model keeps its action as text, unlike the numbers of spells and items above: "703" has to
    // come out as action 703.
    std::memcpy(model.szOptAction, "703", 3);
    ModelInfoEntry activeModel;
    activeModel.nValue3 = 70;
    // Links the target's id to a model template for kind 3. The look-up goes from the target id to
    // this entry, from its nValue3 of 70 to template 70, and from there to action 703.
    m_Calls.m_Models[0x7F00000000000009ull] = activeModel;

    Chant(kEnemyId, kMonsterId, 0, 50, 1, 1500);  // spell
    Chant(kEnemyId, kMonsterId, 0, 51, 1, 1500);  // no template
    Chant(kEnemyId, kMonsterId, 2, 50, 1, 0);
    Chant(kEnemyId, kMonsterId, 0, 60, 2, 800);   // item
    Chant(kEnemyId, kMonsterId, 0, 61, 2, 800);   // item without an action
    Chant(kEnemyId, 0x7F00000000000009ull, 0, 0, 3, 900); // model
    Chant(kEnemyId, 0x7F0000000000000Aull, 0, 0, 3, 900); // unknown model
    Chant(kEnemyId, kMonsterId, 0, 0, 5, 700);    // gathering
    Chant(kEnemyId, kMonsterId, 1, 0, 6, 0);
    Chant(kEnemyId, kMonsterId, 0, 0, 4, 700);    // no such kind
    // Ten messages leave six lines. The ones without a template, without an action, for an unknown
    // model and of kind 4 leave none, and both status 1 and status 2 end a chant.
    EXPECT_EQ(m_Enemy.m_Log, (std::vector<std::string>{"chant 501 1500", "chant end", "chant 601 800",
                                                         "chant 703 900", "chant 942 700", "chant end"}));
    EXPECT_TRUE(Notices().empty()) << "only the local player's chants are told";
    EXPECT_TRUE(m_Messenger.m_Codes.empty());

    // The same chanting by the local player, through statuses 0 to 3. Besides the calls on the
    // object it now gives notices and exactly one messenger code.
    Chant(kPlayerId, kMonsterId, 0, 60, 2, 800);
    Chant(kPlayerId, kMonsterId, 1, 60, 2, 0);
    Chant(kPlayerId, kMonsterId, 2, 60, 2, 0);
    Chant(kPlayerId, kMonsterId, 3, 60, 2, 0);
    EXPECT_EQ(m_Messenger.m_Codes, std::vector<uint32_t>{3200});
    // Three notices for four messages: start, interrupt and stop in the order they arrived, and
    // nothing for status 3.
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_S2C_CHANT_START, INLMSG_S2C_CHANT_INTERRUPT,
                                                     INLMSG_S2C_CHANT_STOP}));
    // Kept in a variable because each read moves on through the payload: first the kind (2, an
    // item), then the duration of 800.
    auto start = Notices()[0].Payload();
    EXPECT_EQ(start.U32(), 2u);
    EXPECT_EQ(start.U32(), 800u);
}

TEST_F(SpellSpecTest, SpellBookChangesAndLookUps)
{
    // Arguments are spell, node and level. Node 12 gets three spells so that look-ups by node have
    // to choose; 103 is not in the first book and joins it later.
    m_Tables.Spell(101, 12, 1);
    m_Tables.Spell(102, 12, 3);
    m_Tables.Spell(103, 12, 3);
    m_Tables.Spell(201, 20, 2);
    Book({TalentEntry{{101, 12, 0, 0, 0}}, TalentEntry{{102, 12, 0, 0, 0}}, TalentEntry{{201, 20, 7, 8, 9}}});
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_SPELL_BOOK});
    EXPECT_EQ(g_pSpellSpec->GetSpellBook().size(), 3u);
    ASSERT_NE(g_pSpellSpec->FindSpellByNode(12), nullptr);
    EXPECT_EQ(g_pSpellSpec->FindSpellByNode(12)->nSpellId, 102u) << "the higher level";
    EXPECT_EQ(g_pSpellSpec->GetNodeLevel(12), 3);
    // An unknown node has level 0, so callers can compare levels without asking first whether the
    // node is known.
    EXPECT_EQ(g_pSpellSpec->GetNodeLevel(99), 0);
    EXPECT_EQ(g_pSpellSpec->HasSpellNode(20), 1);
    EXPECT_EQ(g_pSpellSpec->HasSpellNodeLevel(12, 3), 1);
    // The level asked for is a minimum that the best spell of the node must reach: level 3 is
    // there, level 4 is not.
    EXPECT_EQ(g_pSpellSpec->HasSpellNodeLevel(12, 4), 0);
    // Spell 101 still counts as learned although 102 of the same node has the higher level; this
    // look-up goes by spell id and not by node.
    EXPECT_EQ(g_pSpellSpec->IsSpellLearned(101), 1);
    EXPECT_EQ(g_pSpellSpec->IsSpellLearned(999), 0);
    EXPECT_NE(g_pSpellSpec->FindSpell(201, 20), nullptr);
    // Spell and node must both fit. 201 is in the book, but under node 20.
    EXPECT_EQ(g_pSpellSpec->FindSpell(201, 12), nullptr);

    ClearNotices();
    // Kind 4 removes by node, so the spell id may be 0. Both 101 and 102 go and 201 of node 20
    // stays.
    Receive(SpellBookChangeMessage::kId, 0, uint8_t(4), TalentEntry{{0, 12, 0, 0, 0}}, uint64_t(0));
    EXPECT_EQ(g_pSpellSpec->GetSpellBook().size(), 1u) << "every level of node 12 goes";
    EXPECT_EQ(g_pSpellSpec->FindSpellByNode(12), nullptr);
    // Kind 0 leaves the book as it was, whereas kind 2 below adds the same entry. Both still give
    // their notices.
    Receive(SpellBookChangeMessage::kId, 0, uint8_t(0), TalentEntry{{103, 12, 0, 0, 0}}, uint64_t(0));
    EXPECT_EQ(g_pSpellSpec->GetSpellBook().size(), 1u);
    Receive(SpellBookChangeMessage::kId, 0, uint8_t(2), TalentEntry{{103, 12, 0, 0, 0}}, uint64_t(0));
    EXPECT_EQ(g_pSpellSpec->GetSpellBook().size(), 2u);
    // Three changes, each giving 112 and then 121, including the one that altered nothing. The
    // order matters to the check below, which takes index 1 as the first 121.
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{112, 121, 112, 121, 112, 121}));
    auto change = Notices()[1].Payload();
    EXPECT_EQ(change.Bits(8), 4u);
    EXPECT_EQ(change.U32(), 0u);
    EXPECT_EQ(change.U32(), 12u);

    // Talisman spells join the book with their node.
    ClearNotices();
    Receive(TrumpSpellMessage::kId, 0, uint32_t(201), uint32_t(1), uint32_t(0), uint32_t(2), uint32_t(555),
            uint32_t(3), uint32_t(4));
    EXPECT_EQ(g_pSpellSpec->GetSpellBook().size(), 2u) << "201 overwritten, 555 has no template";
    // None of the seven words in the message is 20: the node comes from the template of spell 201.
    EXPECT_EQ(g_pSpellSpec->GetSpellBook().at(201).nNodeId, 20u);
    // The book entry had a proficiency of 7 before, so 0 shows that the record was replaced and
    // not merely kept.
    EXPECT_EQ(g_pSpellSpec->GetSpellBook().at(201).nProficiency, 0u);
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_SPELL_BOOK});
}

TEST_F(SpellSpecTest, RequestsAndPassedNotices)
{
    // The width in bits given to each write must match what the spec reads back for that event: 8
    // here, 32 for the single numbers below.
    EXPECT_EQ(Request(INLMSG_C2S_CANCEL_CHANT, [](IMessageWriter& w) { w.WriteBits(0x5A, 8); }), 1);
    EXPECT_EQ(Request(INLMSG_REQUEST_FORGET_SPELL, [](IMessageWriter& w) { w.WriteBits(12, 32); }), 1);
    EXPECT_EQ(Request(INLMSG_AUTOFIGHT_REQUEST, [](IMessageWriter& w) { w.WriteBits(1, 32); }), 1);
    EXPECT_EQ(Request(INLMSG_C2S_SPELL_STUDY, [](IMessageWriter& w) { w.WriteBits(77, 32); }), 1);
    EXPECT_EQ(Request(INLMSG_NOTIFY_TRANSFER_CLI, [](IMessageWriter& w) {
        w.WriteBits(3, 32);
        const float p[3] = {1.0f, 2.0f, 3.0f};
        // 96 bits are the three floats of the position, written in one piece after the 32-bit
        // number.
        w.WriteData(p, 96);
    }), 1);
    auto sent = TakePayloads();
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].first, RequestChantAction::kId);
    // The request brings one byte, but two are sent: a leading 1 is put before it.
    EXPECT_EQ(sent[0].second, (std::vector<uint8_t>{1, 0x5A}));
    EXPECT_EQ(sent[1].first, RequestForgetSpell::kId);
    EXPECT_EQ(sent[2].first, AutoFightOperationRequest::kId);
    EXPECT_EQ(sent[3].first, ConsumeToLearnSpell::kId);
    EXPECT_EQ(sent[3].second, (std::vector<uint8_t>{77, 0, 0, 0}));
    // Little-endian bytes: the number 3, then 1.0f (0x3F800000), 2.0f (0x40000000) and 3.0f
    // (0x40400000).
    EXPECT_EQ(sent[4].second, (std::vector<uint8_t>{3, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40}));
    m_pDispatcher->DisconnectGame();
    // Drops whatever the disconnect itself may have left, so that the next look shows the effect
    // of the request alone.
    TakePayloads();
    // Still answered with 1: the answer says that the request was handled, not that a message went
    // out.
    EXPECT_EQ(Request(INLMSG_REQUEST_FORGET_SPELL, [](IMessageWriter& w) { w.WriteBits(12, 32); }), 1);
    EXPECT_TRUE(TakePayloads().empty());

    ClearNotices();
    Receive(AutoFightOperationResponse::kId, 0, uint32_t(8));
    Receive(TransferNotifyPacket::kId, 0, uint32_t(5), 1.0f, 2.0f, 3.0f);
    Receive(ChangePoseNotify::kId, 0, uint32_t(2));
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{63, 55, 57}));
    auto transfer = Notices()[1].Payload();
    EXPECT_EQ(transfer.U32(), 5u);
    // The floats are read back as their raw bits, so the comparison is exact: 0x3F800000 is 1.0f.
    EXPECT_EQ(transfer.U32(), 0x3F800000u);
    EXPECT_EQ(transfer.U32(), 0x40000000u);
    EXPECT_EQ(transfer.U32(), 0x40400000u);
}

} // namespace
