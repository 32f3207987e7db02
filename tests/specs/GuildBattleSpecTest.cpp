// Guild battles and challenges: the requests, the battle list's merge and
// the events it reports with and without a guild, the effects of a decided
// battle, the weekday and count questions, and the challenge list.
#include "MarketSpecTestSupport.h"

#include <cstdlib>
#include <ctime>
#include <optional>

#include "GangSpec.h"
#include "GuildBattleSpec.h"
#include "GuildChallengeSpec.h"
#include "ServerUtilities.h"
#include "SpecPointers.h"

namespace {

using wire::Builder;

// The guild spec as far as the battles ask it: the guild record or none.
struct GuildOfPlayer : CGangSpec {
    // Hands out the test's own record or null. The battles have to treat null as a player without
    // a guild.
    const GuildDataEntry* GetGuildInfo() override { return m_bHasGuild ? &m_Guild : nullptr; }
    // Without a value the id is set to 0 as well, but GetGuildInfo returns null then, so that 0 is
    // not seen through it.
    void Set(std::optional<uint32_t> guildId)
    {
        m_bHasGuild = guildId.has_value();
        m_Guild.nGuildId = guildId.value_or(0);
    }
    GuildDataEntry m_Guild{};
    bool m_bHasGuild = false;
};

// One battle entry as the tests vary it: the target tells the battles apart.
struct Battle {
    // Rows begin with the target and then the requester, while the message has them the other way
    // round; BattleMessage swaps them.
    uint32_t target;
    uint32_t requester;
    uint32_t state;
    uint32_t winner = 0;
    std::string text = {};
    uint32_t battleTime = 0;
    uint32_t defender = 0;
};

// Own only after m_Gang.Set(kOwnGuild); a test that skips the call runs without a guild.
constexpr uint32_t kOwnGuild = 10;
constexpr uint32_t kOtherGuild = 20;

class GuildBattleTest : public MarketSpecTest {
public:
    void SetUp() override
    {
        // Weekdays are those of this fixed zone (eight hours east of UTC).
        m_Zone.emplace("UTC-8");
        MarketSpecTest::SetUp();
        // Exchanged after the base set-up and given back before the base tear-down, so the base
        // class finds the pointer it left.
        m_pSavedGang = g_pGangSpec;
        g_pGangSpec = &m_Gang;
        // The player needs an engine object, because the effects are recorded with an object id.
        m_Self.m_hHandle = m_Engine.CreateTestObject("self");
        m_pObjects->SetPlayer(&m_Self, kPlayerId);
    }
    void TearDown() override
    {
        m_pObjects->SetPlayer(nullptr, kPlayerId);
        g_pGangSpec = m_pSavedGang;
        MarketSpecTest::TearDown();
        // The zone goes last, so the base tear-down still runs under the zone the test used.
        m_Zone.reset();
    }

    CGuildBattleSpec& Battles() { return *g_pGuildBattleSpec; }
    CGuildChallengeSpec& Challenges() { return *g_pGuildChallengeSpec; }

    static Bytes BattleMessage(uint8_t operation, const std::vector<Battle>& entries)
    {
        // One byte for the operation, a 16-bit count and then the entries. The first six words,
        // requester to defender, identify a battle; state, winner and text come behind them and
        // may change from one message to the next.
        Builder b;
        b.u8(operation).u16(uint16_t(entries.size()));
        for (const Battle& e : entries)
            b.u32(e.requester)
                .u32(e.target)
                .u32(0)
                .u32(e.battleTime)
                .u32(0)
                .u32(e.defender)
                .u32(e.state)
                .u32(e.winner)
                .str(e.text);
        return b;
    }
    // The kept battles as "target:state:text".
    std::vector<std::string> Kept()
    {
        // Target, state and text are enough to see which entry was replaced, removed or appended,
        // and the order of the list is kept.
        std::vector<std::string> out;
        for (const GuildBattleInfoEntry& e : Battles().GetBattleList())
            out.push_back(std::to_string(e.stBattle.nTargetId) + ":" + std::to_string(e.stBattle.nState) + ":" +
                          e.strText);
        return out;
    }
    // The notices since the last clearing as "event[:bit[:text]]"; every
    // one of them goes out without flags.
    std::vector<std::string> Reports()
    {
        std::vector<std::string> out;
        for (const Notice& notice : TakeNotices()) {
            EXPECT_EQ(notice.nFlags, 0u) << notice.nEvent;
            Notice::Reader payload = notice.Payload();
            std::string line = std::to_string(notice.nEvent);
            // These three events begin with one bit. Event 681, the accept notice, has the guild
            // name behind it.
            if (notice.nEvent == INLMSG_D2C_GUILDBATTLE_ACCEPT || notice.nEvent == INLMSG_D2C_GUILDBATTLE_RESULT ||
                notice.nEvent == INLMSG_D2C_GUILDBATTLE_SHOWSPR)
                line += ":" + std::to_string(payload.Bits(1));
            if (notice.nEvent == INLMSG_D2C_GUILDBATTLE_ACCEPT)
                line += ":" + ReadText(payload);
            // A payload that is longer than expected fails here, so the strings in the tables
            // describe the notices completely.
            EXPECT_TRUE(payload.AtEnd()) << line;
            out.push_back(line);
        }
        return out;
    }
    // The client effects played since the last clearing, as "name on object".
    std::vector<std::string> Effects()
    {
        // Walks the recorded engine messages without taking them. The tests call it before
        // Reports, which takes the notices.
        std::vector<std::string> out;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            Notice::Reader read{message, 0};
            // The route is tested first, so the leading word is read from messages to the client
            // alone. That word tells an effect from other messages.
            if (message.m_Route != EMessageRoute::ToClient || read.U32() != kMsgClientFx)
                continue;
            const uint32_t object = read.U32();
            std::string name;
            // The name is read byte by byte until its zero byte, which ends the loop and is not
            // added.
            while (char c = char(read.Bits(8)))
                name.push_back(c);
            out.push_back(name + " on " + std::to_string(object));
        }
        return out;
    }
    // Worked out at the call from the player's handle, so the expected text follows whatever id
    // the engine gave the object.
    std::string Self() { return std::to_string(m_Engine.GetObjectId(m_Self.m_hHandle)); }

    GuildOfPlayer m_Gang;
    CGangSpec* m_pSavedGang = nullptr;
    FakePlayer m_Self{kObjectKindServerPlayer};
    std::optional<FixedTimeZone> m_Zone;
};

TEST_F(GuildBattleTest, RequestsSendTheirMessages)
{
    // The two 16-bit inputs are widened differently. 0xBEEF goes out as 0x0000BEEF although its
    // top bit is set, while 0xFFFE in the battle action becomes 0xFFFFFFFE. The row with 0x7FFF
    // shows that a positive value stays as it is.
    const struct {
        uint32_t event;
        std::vector<Field> fields;
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {INLMSG_C2D_GUILDBATTLE_REQUEST_GUILDLIST, {{16, 0xBEEF}}, 217, Builder().u32(0xBEEF)},
        // The 16-bit value goes out sign-extended.
        {INLMSG_C2D_GUILDBATTLE_REQUESTBATTLEACTION,
         {{8, 3}, {32, 0x11223344}, {32, 1800000000}, {16, 0xFFFE}, {32, 77}},
         218,
         Builder().u8(3).u32(0x11223344).u32(1800000000).u32(0xFFFFFFFEu).u32(77)},
        {INLMSG_C2D_GUILDBATTLE_REQUESTBATTLEACTION,
         {{8, 0}, {32, 1}, {32, 2}, {16, 0x7FFF}, {32, 4}},
         218,
         Builder().u8(0).u32(1).u32(2).u32(0x7FFF).u32(4)},
        {INLMSG_C2D_GUILDBATTLE_JOIN, {}, 219, {}},
        {INLMSG_C2D_GUILDCHALLENGEINFO_REQUEST, {}, 223, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(RequestFields(row.event, row.fields), 1);
        // One request, one message: a second payload would fail the comparison too.
        EXPECT_EQ(TakePayloads(), (Payloads{{row.id, row.payload}}));
    }
    // Events the specs do not serve: 0 from the battles, 1 from the
    // challenges; nothing is sent.
    EXPECT_EQ(Battles().OnRequest(INLMSG_D2C_GUILDBATTLE_UPDATE, nullptr), 0);
    EXPECT_EQ(Challenges().OnRequest(INLMSG_D2C_GUILDBATTLE_UPDATE, nullptr), 1);
    EXPECT_TRUE(TakePayloads().empty());
    // A closed connection answers 0.
    m_pDispatcher->DisconnectGame();
    // Empties the record after the disconnection, so the check at the end sees what the two
    // refused requests did and nothing earlier.
    TakeSent();
    EXPECT_EQ(RequestFields(INLMSG_C2D_GUILDBATTLE_JOIN, {}), 0);
    // The challenge spec answers 1 for an event it does not serve but 0 when the send fails; the
    // two must not be mixed up.
    EXPECT_EQ(RequestFields(INLMSG_C2D_GUILDCHALLENGEINFO_REQUEST, {}), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(GuildBattleTest, BattleMessagesMergeAndReport)
{
    const std::optional<uint32_t> none;
    // Operation 0 is a full list and 1 an update. With a guild, an entry ends with 683, whose bit
    // is 1 when the battle is in state 0 and another guild requested it. So requester 20 in state
    // 0 gives "683:1", requester 10 in state 0 gives "683:0", and requester 20 in state 2 gives
    // "683:0". The closing 678 comes once per message.
    const struct Case {
        const char* name;
        std::optional<uint32_t> guild;
        // An update is matched against these. State is no part of the match: the same battle in
        // state 9 removes the kept one, in state 5 it takes its place, and with defender 1 instead
        // of 0 it is another battle and is appended.
        std::vector<Battle> before; // a full list received first
        uint8_t operation;
        std::vector<Battle> entries;
        std::vector<std::string> reports;
        std::vector<std::string> kept;
    } cases[] = {
        {"a full list without a guild reports 680 per state-6 entry only", none, {}, 0,
         {{1, kOwnGuild, 6}, {2, kOtherGuild, 0}, {3, kOtherGuild, 6}},
         {"680", "680", "678"}, {"1:6:", "2:0:", "3:6:"}},
        {"a full list with a guild reports 683 once per entry", kOwnGuild, {}, 0,
         {{1, kOwnGuild, 0}, {2, kOtherGuild, 0}, {3, kOtherGuild, 6}, {4, kOtherGuild, 2}},
         {"683:0", "683:1", "680", "683:0", "683:0", "678"}, {"1:0:", "2:0:", "3:6:", "4:2:"}},
        {"a full list replaces the kept one", none, {{1, kOwnGuild, 1}, {2, kOwnGuild, 1}}, 0,
         {{3, kOwnGuild, 1}}, {"678"}, {"3:1:"}},
        {"an update in state 2 sends 681, 683, then 678", kOwnGuild, {}, 1,
         {{1, kOwnGuild, 2, 0, "Iron Wolves"}},
         {"681:1:Iron Wolves", "683:0", "678"}, {"1:2:Iron Wolves"}},
        {"681 tells whether the requester is the own guild", kOwnGuild, {}, 1,
         {{1, kOtherGuild, 2, 0, "Us"}}, {"681:0:Us", "683:0", "678"}, {"1:2:Us"}},
        {"an update without a guild reports nothing", none, {}, 1,
         {{1, kOwnGuild, 2, 0, "x"}, {2, kOtherGuild, 8, kOwnGuild}}, {"678"}, {"1:2:x", "2:8:"}},
        {"an unknown state-9 entry is appended", kOwnGuild, {{1, kOwnGuild, 1}}, 1,
         {{2, kOwnGuild, 9}}, {"683:0", "678"}, {"1:1:", "2:9:"}},
        {"a known state-9 entry removes the battle", kOwnGuild, {{1, kOwnGuild, 1}, {2, kOwnGuild, 1}}, 1,
         {{1, kOwnGuild, 9}}, {"683:0", "678"}, {"2:1:"}},
        {"a known entry is replaced in place", none, {{1, kOwnGuild, 1}, {2, kOwnGuild, 1}}, 1,
         {{1, kOwnGuild, 5, 0, "new"}}, {"678"}, {"1:5:new", "2:1:"}},
        {"the words up to the defender identify a battle", none, {{1, kOwnGuild, 1}}, 1,
         {{1, kOwnGuild, 5, 0, "", 0, 1}}, {"678"}, {"1:1:", "1:5:"}},
        {"a challenge to the own guild is announced", kOwnGuild, {}, 1,
         {{1, kOtherGuild, 0}}, {"683:1", "678"}, {"1:0:"}},
        {"winner 0 sends neither 682 nor an effect", kOwnGuild, {}, 1,
         {{1, kOwnGuild, 8, 0}}, {"683:0", "678"}, {"1:8:"}},
        {"operation 2 changes nothing and still ends with 678", kOwnGuild, {{1, kOwnGuild, 1}}, 2,
         {{1, kOwnGuild, 9}, {2, kOwnGuild, 2}}, {"678"}, {"1:1:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list before the case is received without a guild and replaces whatever the last case
        // kept. Its notices are cleared below, after the guild of the case is set.
        m_Gang.Set(std::nullopt);
        ReceiveBytes(1370, BattleMessage(0, c.before));
        m_Gang.Set(c.guild);
        ClearNotices();
        ReceiveBytes(1370, BattleMessage(c.operation, c.entries));
        // None of these entries has a winner, so an effect here would be wrong whatever the state.
        EXPECT_EQ(Effects(), std::vector<std::string>{});
        EXPECT_EQ(Reports(), c.reports);
        EXPECT_EQ(Kept(), c.kept);
    }
}

TEST_F(GuildBattleTest, ADecidedBattlePlaysItsEffectOnThePlayer)
{
    // State 8 with a winner other than 0 sends 682, whose bit tells whether the winner is the own
    // guild, ahead of the usual 683 and 678. The effect needs a player object; the notices do not.
    const struct Case {
        const char* name;
        uint32_t winner;
        bool player;
        std::vector<std::string> reports;
        std::vector<std::string> effects;
    } cases[] = {
        {"won", kOwnGuild, true, {"682:1", "683:0", "678"}, {"BPZZ_shengli on " + Self()}},
        {"lost", kOtherGuild, true, {"682:0", "683:0", "678"}, {"BPZZ_shibai on " + Self()}},
        {"won without a player object", kOwnGuild, false, {"682:1", "683:0", "678"}, {}},
        {"lost without a player object", kOtherGuild, false, {"682:0", "683:0", "678"}, {}},
    };
    m_Gang.Set(kOwnGuild);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes the pointer alone; m_Self and its engine object stay, so Self() remains usable
        // in the cases without a player.
        m_pObjects->m_pPlayer = c.player ? &m_Self : nullptr;
        ClearNotices();
        // The same battle in all four rounds: the first appends it and the others replace it. The
        // result is reported again each time, so it does not depend on the battle being new.
        ReceiveBytes(1370, BattleMessage(1, {{1, kOwnGuild, 8, c.winner}}));
        EXPECT_EQ(Effects(), c.effects);
        EXPECT_EQ(Reports(), c.reports);
    }
}

TEST_F(GuildBattleTest, ScoreGuildListAndClearing)
{
    // A 16-bit count, then three words and a name per guild. One 677 follows for the whole list.
    ReceiveBytes(1369, Builder().u16(2).u32(1).u32(2).u32(3).str("North").u32(4).u32(5).u32(6).str("South"));
    EXPECT_EQ(Reports(), std::vector<std::string>{"677"});
    ASSERT_EQ(Battles().GetGuildList().size(), 2u);
    EXPECT_EQ(Battles().GetGuildList()[1].dwValues, (std::array<uint32_t, 3>{4, 5, 6}));
    EXPECT_EQ(Battles().GetGuildList()[1].strName, "South");

    // Both scores come before both names. The largest 32-bit value has to survive as unsigned.
    ReceiveBytes(1371, Builder().u32(120).u32(0xFFFFFFFFu).str("North").str("South"));
    EXPECT_EQ(Reports(), std::vector<std::string>{"679"});
    const GuildBattleScore& score = Battles().GetBattleInfo();
    EXPECT_EQ(score.nScore1, 120u);
    EXPECT_EQ(score.nScore2, 0xFFFFFFFFu);
    EXPECT_EQ(score.strName1, "North");
    EXPECT_EQ(score.strName2, "South");

    ReceiveBytes(1370, BattleMessage(0, {{1, kOwnGuild, 6}}));
    // Logout and disconnection keep everything.
    ReleaseAllDataObjects();
    EXPECT_EQ(Battles().GetGuildList().size(), 2u);
    EXPECT_EQ(Kept(), std::vector<std::string>{"1:6:"});
    ClearNotices();

    // Empties the guild list, the battle list and the score, and reports a single "683:0" without
    // the 678 that ends a battle message.
    Battles().ClearBattleInfo();
    EXPECT_EQ(Reports(), std::vector<std::string>{"683:0"});
    EXPECT_TRUE(Battles().GetGuildList().empty());
    EXPECT_TRUE(Battles().GetBattleList().empty());
    EXPECT_EQ(Battles().GetBattleInfo().nScore1, 0u);
    EXPECT_EQ(Battles().GetBattleInfo().nScore2, 0u);
    EXPECT_EQ(Battles().GetBattleInfo().strName1, "");
    EXPECT_EQ(Battles().GetBattleInfo().strName2, "");
}

TEST_F(GuildBattleTest, WeekdaysAndRequestedBattles)
{
    // 1700000000 is a Tuesday, 22:13 UTC, but Wednesday 06:13 in the zone.
    constexpr uint32_t kWednesday = 1700000000;
    constexpr uint32_t kDay = 86400;
    // One battle a day from Wednesday on: battle 5 falls on Sunday, 6 on Monday, 7 on Tuesday, and
    // 8 an hour after battle 2 on Thursday. States 2, 3, 5 and 6 count for the weekday question, 1
    // and 8 do not.
    ReceiveBytes(1370, BattleMessage(0, {
                                            {1, kOwnGuild, 5, 0, "", kWednesday},
                                            {2, kOtherGuild, 1, 0, "", kWednesday + 1 * kDay},
                                            {3, kOtherGuild, 1, 0, "", kWednesday + 2 * kDay},
                                            {4, kOwnGuild, 1, 0, "", kWednesday + 3 * kDay},
                                            {5, kOtherGuild, 2, 0, "", kWednesday + 4 * kDay},
                                            {6, kOtherGuild, 3, 0, "", kWednesday + 5 * kDay},
                                            {7, kOtherGuild, 6, 0, "", kWednesday + 6 * kDay},
                                            {8, kOtherGuild, 8, 0, "", kWednesday + kDay + 3600},
                                        }));
    // Weekday 0 is Sunday. By UTC the battles would fall a day earlier: battle 1 would leave
    // Wednesday without one, and battle 5 would turn Saturday, 6, to true. Weekday 7 does not
    // exist and answers false.
    const struct {
        uint32_t weekday;
        bool expected;
    } days[] = {
        {0, true},  // state 2
        {1, true},  // state 3
        {2, true},  // state 6
        {3, true},  // state 5, the local day, not the UTC one
        {4, false}, // states 1 and 8
        {5, false}, // state 1
        {6, false}, // state 1
        {7, false},
    };
    // No guild has been set at this point, so the weekday answer does not depend on having one.
    for (const auto& d : days)
        EXPECT_EQ(Battles().HasBattleOnWeekday(d.weekday), d.expected) << d.weekday;

    // Battles 2, 3 and 4 are in state 1, and the count agrees with taking those that another guild
    // requested. Guild 10 requested battle 4 itself and gets 2; guild 20 requested 2 and 3 and
    // gets 1; guild 99 requested none and gets 3. Without a guild the answer is 0.
    const struct {
        std::optional<uint32_t> guild;
        uint32_t count;
    } counts[] = {{std::nullopt, 0}, {kOwnGuild, 2}, {kOtherGuild, 1}, {99, 3}};
    for (const auto& c : counts) {
        m_Gang.Set(c.guild);
        EXPECT_EQ(Battles().CountGuildBattles(), c.count) << c.guild.value_or(0);
    }
}

// A challenge entry: three words (the key second), two bytes, sub-records.
Bytes Challenge(uint32_t key, uint32_t first, std::vector<std::pair<uint8_t, uint32_t>> subs)
{
    Builder b;
    // The other fields are derived from first, so one number tells which entry is stored: 400
    // gives the words 400 and 401 and the byte 400 & 0xFF = 144.
    b.u32(first).u32(key).u32(first + 1).u8(uint8_t(first)).u8(uint8_t(first + 2)).u16(uint16_t(subs.size()));
    for (const auto& [slot, value] : subs)
        b.u8(slot).u8(uint8_t(slot + 1)).u32(value);
    return b;
}

TEST_F(GuildBattleTest, ChallengesMergeByKeyInOrderOfArrival)
{
    // A word, a 16-bit count and the entries, here with the keys 5 and 7.
    ReceiveBytes(1365, Builder().u32(1).u16(2).add(Challenge(5, 100, {{1, 11}})).add(Challenge(7, 200, {})));
    EXPECT_EQ(Reports(), std::vector<std::string>{"675"});
    ReceiveBytes(1365, Builder()
                           .u32(2)
                           .u16(2)
                           .add(Challenge(9, 300, {}))
                           .add(Challenge(7, 400, {{1, 21}, {2, 22}, {3, 23}, {4, 24}})));
    // One 675 per message, not per entry, even when it both adds and replaces.
    EXPECT_EQ(Reports(), std::vector<std::string>{"675"});

    const std::vector<GuildChallengeInfoEntry>& list = Challenges().GetChallengeList();
    // Key 9 came first in the second message and key 7 after it. 9 is appended and 7 keeps its
    // place, which gives 5, 7, 9. Nothing is dropped for being absent from the second message, so
    // 5 stays.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(CGuildChallengeSpec::KeyOf(list[0]), 5u);
    EXPECT_EQ(CGuildChallengeSpec::KeyOf(list[1]), 7u);
    EXPECT_EQ(CGuildChallengeSpec::KeyOf(list[2]), 9u);
    // The known key took the new entry in its old place.
    EXPECT_EQ(list[1].dwUnplaced0, 400u);
    EXPECT_EQ(list[1].nChallengeId, 7u);
    EXPECT_EQ(list[1].nTime, 401u);
    EXPECT_EQ(list[1].byCategory, uint8_t(400 & 0xFF));
    EXPECT_EQ(list[1].stCheckpoints[3].byValue1, 4);
    // The fourth sub-record, slot 4 with value 24, shows that a message may fill index 3.
    EXPECT_EQ(list[1].stCheckpoints[3].nValue, 24u);
    // Sub-records the message does not carry stay zero.
    EXPECT_EQ(list[0].stCheckpoints[0].nValue, 11u);
    EXPECT_EQ(list[0].stCheckpoints[1].byValue1, 0);
    EXPECT_EQ(list[0].stCheckpoints[1].nValue, 0u);

    ReleaseAllDataObjects();
    EXPECT_EQ(Challenges().GetChallengeList().size(), 3u);
    ClearNotices();
    Challenges().ClearChallengeList();
    EXPECT_TRUE(Challenges().GetChallengeList().empty());
    // Unlike ClearBattleInfo, clearing the challenges sends no notice.
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(GuildBattleTest, ShortMessagesChangeNothing)
{
    // With a guild set, a cut update that was applied by mistake would also show up in the
    // notices.
    m_Gang.Set(kOwnGuild);
    // The four stores get one recognisable entry each, which the loop below looks for after each
    // short message.
    ReceiveBytes(1369, Builder().u16(1).u32(1).u32(2).u32(3).str("North"));
    ReceiveBytes(1370, BattleMessage(0, {{1, kOwnGuild, 1}}));
    ReceiveBytes(1371, Builder().u32(1).u32(2).str("a").str("b"));
    ReceiveBytes(1365, Builder().u32(1).u16(1).add(Challenge(5, 100, {})));
    ClearNotices();
    // If applied, this state-9 update would remove the kept battle 1, so its loss in Kept would
    // give the mistake away.
    const Bytes battle = BattleMessage(1, {{1, kOwnGuild, 9}});
    const Bytes challenge = Challenge(6, 100, {{1, 2}});
    // The second row announces two guilds and brings one complete entry; even that one must not be
    // taken. The other rows end inside an entry, before a name or before the count.
    const struct {
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {1369, Builder().u16(1).u32(9).u32(9).u32(9)},
        {1369, Builder().u16(2).u32(9).u32(9).u32(9).str("x")},
        {1370, Bytes(battle.begin(), battle.end() - 1)},
        {1370, Builder().u8(1)},
        {1371, Builder().u32(7).u32(8).str("c")},
        {1365, Builder().u32(1).u16(1).add(Bytes(challenge.begin(), challenge.end() - 1))},
        {1365, Builder().u32(1)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ReceiveBytes(row.id, row.payload);
        EXPECT_TRUE(TakeNotices().empty());
        // Looks at all the stores in every round, not just the one the message is meant for. The
        // size is asserted first because the next line reads element 0.
        ASSERT_EQ(Battles().GetGuildList().size(), 1u);
        EXPECT_EQ(Battles().GetGuildList()[0].strName, "North");
        EXPECT_EQ(Kept(), std::vector<std::string>{"1:1:"});
        EXPECT_EQ(Battles().GetBattleInfo().strName2, "b");
        ASSERT_EQ(Challenges().GetChallengeList().size(), 1u);
        EXPECT_EQ(CGuildChallengeSpec::KeyOf(Challenges().GetChallengeList()[0]), 5u);
    }
}

} // namespace
