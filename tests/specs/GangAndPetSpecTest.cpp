// The guild spec (record, member characters and clans, activities, science
// tree, buildings and their effects, trump ranking, requests) and the pet
// command spec.
#include "MarketSpecTestSupport.h"

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "DataUpdateMessages.h"
#include "GFManager.h"
#include "GangSpec.h"
#include "ServerUtilities.h"

namespace {

using wire::Builder;

constexpr uint32_t kGuildId = 12;
// The NPC that SetUp registers; the next id up serves as one that does not exist.
constexpr uint64_t kBuildingNpc = 0x6F00000000000041ull;

// Guild science templates by id; every other look-up finds none.
class GangTables : public ItemTables {
public:
    const GuildScienceTemplate* GetGuildScienceTemplate(uint32_t id) const override
    {
        auto it = m_Sciences.find(id);
        return it == m_Sciences.end() ? nullptr : &it->second;
    }
    // The record is zeroed before it is filled, so fields without a parameter are 0, and a second
    // call with the same id replaces the first.
    void Science(uint32_t id, int32_t layer, int32_t giveCost, int32_t giveBoom)
    {
        GuildScienceTemplate& record = m_Sciences[id];
        std::memset(static_cast<void*>(&record), 0, sizeof(record));
        record.nScienceId = id;
        record.iLayer = layer;
        record.iGiveCost = giveCost;
        record.iGiveBoom = giveBoom;
    }

private:
    std::map<uint32_t, GuildScienceTemplate> m_Sciences;
};

struct Clan {
    uint32_t id;
    std::string name;
};

class GangSpecTest : public MarketSpecTest {
public:
    void SetUp() override
    {
        // The base's SetUp comes first so that the science tables replace its data template. The
        // NPC needs its engine handle before it is entered, and whatever this set-up sends is
        // cleared so that a test begins with no notices.
        MarketSpecTest::SetUp();
        g_pDataTemplate = &m_ScienceTables;
        m_Npc.m_hHandle = m_Engine.CreateTestObject("building");
        m_pObjects->AddNpcEntry(m_Npc, MakeNpcRecord(kBuildingNpc, 9));
        ClearNotices();
    }

    CGangSpec& Gang() { return *g_pGangSpec; }
    // Delivers a disconnect and then throws away what it caused to be sent or announced, so later
    // checks see just the test's own traffic.
    void CloseGame()
    {
        Receive(CltDisconnectIndicatePacket::kId, 0, uint32_t(0), uint32_t(0));
        TakeSent();
        ClearNotices();
    }

    // A guild record: its id, name, the first value block from `level`
    // up, the member count word and the last word.
    static Bytes GuildRecord(uint32_t id, const char* name, uint32_t level, uint32_t memberWord, uint32_t last)
    {
        // In 32-bit words: id 0, name 1 to 9, values 10 to 24, texts from 25, 89, 153 and 281,
        // member count 297, then 298 to 300, a text from 301, and 317 to 323 with `last` at the
        // end. That makes 324 words. With level 5, word 10 holds 5 and word 11 holds 6.
        Builder b;
        b.u32(id).chars(36, name);
        for (uint32_t i = 0; i < 15; ++i)
            b.u32(level + i);
        b.chars(256, "t1").chars(256).chars(512).chars(64).u32(memberWord).u32s(3).chars(64).u32s(6).u32(last);
        return b.bytes();
    }
    // Operation 0 replaces the set, 1 adds and 2 removes. The count goes out as 16 bits ahead of
    // the ids.
    void Members(uint8_t operation, const std::vector<uint32_t>& ids)
    {
        Builder b;
        b.u8(operation).u32(0).u16(uint16_t(ids.size()));
        for (uint32_t id : ids)
            b.u32(id);
        ReceiveBytes(1303, b.bytes());
    }
    // Works like Members, but each entry also has a 36-byte name and two values made from its id,
    // so clan 3 carries 30 and 300. Operation 3, which members do not have, overwrites clans
    // already present.
    void Clans(uint8_t operation, const std::vector<Clan>& clans)
    {
        Builder b;
        b.u8(operation).u32(0).u16(uint16_t(clans.size()));
        for (const Clan& c : clans)
            b.u32(c.id).chars(36, c.name).u32(c.id * 10).u32(c.id * 100);
        ReceiveBytes(1304, b.bytes());
    }
    std::map<uint32_t, std::string> ClanNames()
    {
        std::map<uint32_t, std::string> out;
        // A name may fill its field without a terminating zero, so the read is bounded by the
        // field's size.
        for (const auto& [id, entry] : Gang().GetMemberClanMap())
            out[id] = std::string(entry.szName, strnlen(entry.szName, sizeof(entry.szName)));
        return out;
    }
    std::map<uint32_t, uint32_t> Sciences()
    {
        std::map<uint32_t, uint32_t> out;
        for (const auto& [id, entry] : Gang().GetScienceMap()) {
            // The entry repeats its own id, which has to agree with the key it is stored under.
            EXPECT_EQ(entry.first, id);
            out[id] = entry.second;
        }
        return out;
    }
    static Bytes Building(uint32_t type, uint32_t id, uint32_t value)
    {
        // Eight words in all. The value fills the third and the five after it, so a test can check
        // the last word to see that the whole entry was stored.
        return Builder().u32(type).u32(id).u32(value).u32s(5, value).bytes();
    }
    // (building id, third word) of a type's list, in stored order.
    std::vector<std::pair<uint32_t, uint32_t>> BuildingsOf(uint32_t type)
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        // A type without buildings has no list at all, and the null pointer becomes an empty
        // result.
        if (const CGangSpec::BuildingList* list = Gang().GetBuildingList(type))
            for (const GuildBuildingEntry& entry : *list)
                out.push_back({entry.dwValues[1], entry.dwValues[2]});
        return out;
    }
    // The effects sent since the last clearing: "play NAME OBJECT" or
    // "stop NAME VALUE".
    std::vector<std::string> Effects()
    {
        std::vector<std::string> out;
        for (const CRecordedMessage& message : m_Engine.GetRecordedMessages()) {
            Notice::Reader read{message, 0};
            // The lambda shares the reader with the code around it, so each call moves on past one
            // zero-terminated string, and the reads have to follow the order of the message.
            auto text = [&read] {
                std::string s;
                while (uint32_t c = uint32_t(read.Bits(8)))
                    s.push_back(char(c));
                return s;
            };
            // The route is compared before any bits are read. A message of another route therefore
            // reaches the second branch with its reader still at bit 0.
            if (message.m_Route == EMessageRoute::Positional && read.Bits(8) == kFxObjectStop) {
                const std::string name = text();
                // A 32-bit and an 8-bit field lie between the name and the value and have to be
                // read past.
                read.Bits(32);
                read.Bits(8);
                out.push_back("stop " + name + " " + std::to_string(read.U32()));
            } else if (message.m_Route == EMessageRoute::ToClient && read.U32() == kMsgClientFx) {
                // In this message the object comes ahead of the name, so it is read into a
                // variable first, although the text puts it last.
                const uint32_t object = read.U32();
                out.push_back("play " + text() + " " + std::to_string(object));
            }
        }
        return out;
    }
    // Effects name the engine's object id for the handle, which is not the NPC id the messages
    // carry.
    std::string NpcObject() { return std::to_string(m_Engine.GetObjectId(m_Npc.m_hHandle)); }

    GangTables m_ScienceTables;
    FakeObject m_Npc{kObjectKindNpc};
};

using Events = std::vector<uint32_t>;

// --- requests ----------------------------------------------------------------------------

TEST_F(GangSpecTest, RequestsSendTheirValuesAndAnswerOne)
{
    // The payloads are little-endian words: 4711 is 0x1267 and goes out as 67 12 00 00, and 0x0300
    // as 00 03 00 00.
    const struct {
        uint32_t event;
        std::vector<uint32_t> values;
        uint16_t id;
        Bytes payload;
    } cases[] = {
        {INLMSG_GUILD_ACT_LIST, {0x11223344}, 137, {0x44, 0x33, 0x22, 0x11}},
        {INLMSG_MAKE_GUILD_ACT, {4711, 2, 0x0300}, 138, {0x67, 0x12, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0}},
        {INLMSG_GACTIVITY_REQUEST_RELEASELIST, {4711}, 184, {0x67, 0x12, 0, 0}},
        {INLMSG_GUILDSCIENCE_ALLOC_POINT, {0xFFFFFFFF}, 185, {0xFF, 0xFF, 0xFF, 0xFF}},
        {INLMSG_GUILDSCIENCE_REQUEST_TREE, {kGuildId}, 186, {12, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RequestU32s(c.event, c.values), 1) << c.event;
        EXPECT_EQ(TakePayloads(), (Payloads{{c.id, c.payload}})) << c.event;
    }
    // The notify event is one the spec sends, not one it serves, so it answers 0 and sends
    // nothing.
    EXPECT_EQ(Gang().OnRequest(INLMSG_GANG_DATA_NOTIFY, nullptr), 0);
    EXPECT_TRUE(TakePayloads().empty());

    // Without the game connection the message is dropped; the request still
    // counts as handled.
    CloseGame();
    EXPECT_EQ(RequestU32s(INLMSG_GUILD_ACT_LIST, {1}), 1);
    EXPECT_EQ(RequestFields(INLMSG_C2D_GF_COMMAND, {{64, 1}, {32, 2}, {32, 0}, {64, 0}}), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(GangSpecTest, BuildConstructionAndGuildPostNeedThePlayersData)
{
    m_pObjects->PlayerData().SetWordAt(33, 1); // guild post at byte 132: leader
    EXPECT_TRUE(Gang().IsPlayerGuildPost(1));
    EXPECT_FALSE(Gang().IsPlayerGuildPost(2));
    Gang().RequestBuildConstruction(0x0A0B);
    // The first word is 0x1267 = 4711, which the call does not pass in. Once the player's data is
    // gone, the same request answers 0 and sends nothing.
    EXPECT_EQ(TakePayloads(), (Payloads{{208, {0x67, 0x12, 0, 0, 0x0B, 0x0A, 0, 0}}}));

    m_pObjects->m_pPlayerData.reset();
    EXPECT_FALSE(Gang().IsPlayerGuildPost(1));
    EXPECT_EQ(Gang().RequestBuildConstruction(5), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

// --- the guild record ---------------------------------------------------------------------

TEST_F(GangSpecTest, TheRecordIsShownOnlyWithAGuildId)
{
    // A record with guild id 0 is still announced, but GetGuildInfo then gives null even though
    // the other fields are filled.
    ReceiveBytes(1302, GuildRecord(0, "Ghost", 5, 40, 9));
    EXPECT_EQ(NoticeEvents(), Events{INLMSG_GANG_DATA_NOTIFY});
    EXPECT_EQ(Gang().GetGuildInfo(), nullptr) << "guild id 0 with other data";

    ReceiveBytes(1302, GuildRecord(kGuildId, "Owls", 5, 40, 9));
    const GuildDataEntry* guild = Gang().GetGuildInfo();
    ASSERT_NE(guild, nullptr);
    EXPECT_STREQ(guild->szName, "Owls");
    EXPECT_EQ(guild->nLevel, 5u); // word 10
    EXPECT_EQ(guild->nFund, 6u);  // word 11
    EXPECT_STREQ(guild->szUnplaced25, "t1");
    EXPECT_EQ(guild->nMemberCount, 40u);
    EXPECT_EQ(guild->dwUnplaced317[6], 9u); // word 323, the last
}

TEST_F(GangSpecTest, MaskedUpdatesStayWithinTheRecord)
{
    ReceiveBytes(1302, GuildRecord(kGuildId, "Owls", 5, 40, 9));
    struct Case {
        const char* what;
        std::vector<uint16_t> bits;
        std::vector<uint32_t> values;
        uint32_t level, money, last;
    };
    // The cases build on each other, since the record is not sent again: the 1000 written by the
    // second is still there in the last. Values are handed out in the order of the set bits, so
    // with bits 10 and 11 and the single value 79, word 10 changes and word 11 stays.
    const Case cases[] = {
        {"level", {10}, {77}, 77, 6, 9},
        {"level and money", {10, 11}, {78, 1000}, 78, 1000, 9},
        {"last word", {323}, {1}, 78, 1000, 1},
        {"bit 400 writes nothing", {400}, {0xDEAD}, 78, 1000, 1},
        {"a bit without a value", {10, 11}, {79}, 79, 1000, 1},
    };
    for (const Case& c : cases) {
        // The mask covers more bits than the record has words, 416 against 324, so bit 400 points
        // past its end.
        const uint16_t bitCount = 416;
        Bytes mask(DataUpdateMessage::MaskBytes(bitCount), 0);
        // Bits 10 and 11 both fall in byte 1, as 0x04 and 0x08, and bit 323 is 0x08 in byte 40.
        for (uint16_t bit : c.bits)
            mask[bit / 8] |= uint8_t(1u << (bit % 8));
        Builder b;
        b.u64(kGuildId).u16(bitCount).u16(uint16_t(c.values.size())).raw(mask.data(), mask.size());
        for (uint32_t v : c.values)
            b.u32(v);
        ClearNotices();
        // The target byte that selects the guild follows the values, at the end of the message
        // rather than in its header.
        ReceiveBytes(DataUpdateMessage::kId, b.u8(DataUpdateMessage::TARGET_GUILD).u8(0).bytes());
        EXPECT_EQ(NoticeEvents(), Events{INLMSG_GANG_DATA_NOTIFY}) << c.what;
        const GuildDataEntry* guild = Gang().GetGuildInfo();
        ASSERT_NE(guild, nullptr) << c.what;
        EXPECT_EQ(guild->nLevel, c.level) << c.what;
        EXPECT_EQ(guild->nFund, c.money) << c.what;
        EXPECT_EQ(guild->dwUnplaced317[6], c.last) << c.what;
    }
}

// --- members ------------------------------------------------------------------------------

TEST_F(GangSpecTest, MemberOperationsWriteTheCountAndNotify)
{
    // The record claims 999 members so that the count read later can only come from the member
    // set.
    ReceiveBytes(1302, GuildRecord(kGuildId, "Owls", 5, 999, 9));
    struct Case {
        const char* what;
        uint8_t operation;
        std::vector<uint32_t> ids;
        std::set<uint32_t> members;
    };
    // Each case starts from the set the one before it left. The duplicate 6 in the first counts
    // once, giving 3 members, and the 5 added again in the second brings the total to 4, not 5. An
    // unknown operation leaves the set alone but is still announced.
    const Case cases[] = {
        {"replace", 0, {5, 6, 7, 6}, {5, 6, 7}},
        {"add", 1, {8, 5}, {5, 6, 7, 8}},
        {"remove non-members", 2, {99, 100}, {5, 6, 7, 8}},
        {"remove", 2, {5, 7}, {6, 8}},
        {"unknown operation", 3, {1}, {6, 8}},
        {"replace with none", 0, {}, {}},
    };
    for (const Case& c : cases) {
        ClearNotices();
        Members(c.operation, c.ids);
        EXPECT_EQ(NoticeEvents(), Events{INLMSG_GANG_PLAYER_MEMBER_NOTIFY}) << c.what;
        EXPECT_EQ(Gang().GetPlayerMemberSet(), c.members) << c.what;
        EXPECT_EQ(Gang().GetGuildInfo()->nMemberCount, c.members.size()) << c.what;
        for (uint32_t id : c.members)
            EXPECT_TRUE(Gang().IsPlayerMember(id)) << c.what;
    }
    EXPECT_FALSE(Gang().IsPlayerMember(6));
}

TEST_F(GangSpecTest, ClanOperationsKeepOverwriteOrDrop)
{
    struct Case {
        const char* what;
        uint8_t operation;
        std::vector<Clan> clans;
        std::map<uint32_t, std::string> names;
    };
    // These cases also carry on from one another. Adding clan 2 again keeps the name "B", while
    // overwriting changes clan 3 to "C3" and does not create clan 4. The last name takes up all 36
    // bytes, leaving no room for a terminator.
    const Case cases[] = {
        {"replace", 0, {{1, "A"}, {2, "B"}}, {{1, "A"}, {2, "B"}}},
        {"add keeps a present clan", 1, {{2, "B2"}, {3, "C"}}, {{1, "A"}, {2, "B"}, {3, "C"}}},
        {"overwrite ignores an absent clan", 3, {{3, "C3"}, {4, "D"}}, {{1, "A"}, {2, "B"}, {3, "C3"}}},
        {"remove", 2, {{1, ""}, {9, ""}}, {{2, "B"}, {3, "C3"}}},
        {"unknown operation", 4, {{7, "G"}}, {{2, "B"}, {3, "C3"}}},
        {"a name that fills its field", 3, {{2, std::string(36, 'n')}}, {{2, std::string(36, 'n')}, {3, "C3"}}},
    };
    for (const Case& c : cases) {
        ClearNotices();
        Clans(c.operation, c.clans);
        EXPECT_EQ(NoticeEvents(), Events{INLMSG_GANG_CLAN_MEMBER_NOTIFY}) << c.what;
        EXPECT_EQ(ClanNames(), c.names) << c.what;
    }
    const GuildClanMemberEntry* clan = Gang().GetMemberClan(3);
    ASSERT_NE(clan, nullptr);
    EXPECT_EQ(clan->nValue2, 30u);
    EXPECT_EQ(clan->nValue3, 300u);
    EXPECT_EQ(Gang().GetMemberClan(1), nullptr);
}

// One item of each kind is loaded first: record, member, clan, science and building. ClearGuild
// drops the first three and announces each drop; the science and the building stay.
TEST_F(GangSpecTest, ClearGuildKeepsWhatOnlyTheGuildRecordDoesNot)
{
    ReceiveBytes(1302, GuildRecord(kGuildId, "Owls", 5, 1, 9));
    Members(0, {5});
    Clans(0, {{1, "A"}});
    ReceiveBytes(1310, Builder().u32(7).u32(1).bytes());
    ReceiveBytes(1345, Builder().u32(0).u16(1).add(Building(1, 10, 3)).bytes());
    ClearNotices();

    Gang().ClearGuild();
    EXPECT_EQ(NoticeEvents(),
              (Events{INLMSG_GANG_DATA_NOTIFY, INLMSG_GANG_CLAN_MEMBER_NOTIFY, INLMSG_GANG_PLAYER_MEMBER_NOTIFY}));
    EXPECT_EQ(Gang().GetGuildInfo(), nullptr);
    EXPECT_TRUE(Gang().GetPlayerMemberSet().empty());
    EXPECT_TRUE(Gang().GetMemberClanMap().empty());
    EXPECT_TRUE(Gang().HasScience(7));
    EXPECT_EQ(BuildingsOf(1).size(), 1u);

    // The dispatcher's reset at disconnection forgets the buildings only.
    ReceiveBytes(1302, GuildRecord(kGuildId, "Owls", 5, 1, 9));
    Members(0, {5});
    ReleaseAllDataObjects();
    // After the reset the type has no list, which is a null pointer and not an empty list.
    EXPECT_EQ(Gang().GetBuildingList(1), nullptr);
    EXPECT_NE(Gang().GetGuildInfo(), nullptr);
    EXPECT_TRUE(Gang().IsPlayerMember(5));
    EXPECT_TRUE(Gang().HasScience(7));
}

// --- activities ---------------------------------------------------------------------------

TEST_F(GangSpecTest, TheActivityListRebuildsTheStates)
{
    // An entry stored ahead of the message shows that the list is rebuilt and not added to.
    ActivityEntry stored;
    stored.nActId = 50;
    Gang().PutActivityState(stored);

    const std::string fullText(256, 'x');
    Builder b;
    b.u32(0xABCD).u16(2);
    // Of the six words, the third is the activity id, the fourth its start time and the last two
    // its values. Fields the message does not carry, such as the counters and the enrolment, come
    // out as 0.
    b.u32(1).u32(2).u32(30).u32(1'700'000'000).u32(4).u32(5).chars(256, "Hunt");
    b.u32(9).u32(0).u32(31).u32(6).u32(7).u32(8).chars(256, fullText);
    ReceiveBytes(1219, b.bytes());
    const Notice notice = OnlyNotice(INLMSG_NOTIFY_GUILD_ACT_LIST);
    EXPECT_EQ(Words(notice), (std::vector<uint32_t>{0xABCD}));

    // The reference follows the spec's own list, so the entries stored further down show up in it
    // without asking again.
    const std::vector<ActivityEntry>& states = Gang().GetActivityStates();
    ASSERT_EQ(states.size(), 2u) << "the stored state is dropped";
    const ActivityEntry& first = states[0];
    EXPECT_EQ(first.nActId, 30u);
    EXPECT_EQ(first.wValue, 0);
    EXPECT_EQ(first.wState, 2);
    EXPECT_EQ(first.nAllDay, 1u);
    EXPECT_EQ(first.nStartTime, 1'700'000'000u);
    EXPECT_EQ(first.nCounterA, 0u);
    EXPECT_EQ(first.nCounterB, 0u);
    EXPECT_EQ(first.nStatePresent, 2u);
    EXPECT_EQ(first.nValue1, 4u);
    EXPECT_EQ(first.nValue2, 5u);
    EXPECT_EQ(first.nOwnerKind, 1u);
    EXPECT_STREQ(first.szText, "Hunt");
    EXPECT_EQ(first.nEnrolled, 0);
    EXPECT_EQ(first.nEnrollLimit, 0);
    // The text fills all 256 bytes and has no terminator, so the comparison has to give the length
    // itself.
    EXPECT_EQ(std::string(states[1].szText, sizeof(states[1].szText)), fullText);
    EXPECT_EQ(states[1].nEnrolled, 0) << "an unterminated text stays in its field";

    // Stored states replace the entry with their id or join the list.
    ActivityEntry update;
    update.nActId = 31;
    update.nEnrollLimit = 77;
    Gang().PutActivityState(update);
    // Id 31 matched the second activity and replaced it; with id 32 the same entry matches nothing
    // and is appended. Neither call raises a notice.
    update.nActId = 32;
    Gang().PutActivityState(update);
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[1].nEnrollLimit, 77);
    EXPECT_EQ(states[1].szText[0], 0) << "all of the entry is overwritten";
    EXPECT_EQ(states[2].nActId, 32u);
    EXPECT_TRUE(Notices().empty());
}

// The second list of times is shorter than the first on purpose: had it been merged, 300 would
// still be there. Each of the three messages raises its own notice, two of them with the same
// event.
TEST_F(GangSpecTest, ActivityTimesAndTemplatesAreReplacedWhole)
{
    ReceiveBytes(1220, Builder().u16(3).u32(100).u32(200).u32(300).bytes());
    ReceiveBytes(1220, Builder().u16(2).u32(1).u32(2).bytes());
    EXPECT_EQ(Gang().GetActivityTimes(), (std::vector<uint32_t>{1, 2}));
    // Each template: id, cost, two levels, two counts, then the name.
    ReceiveBytes(1221, Builder()
                           .u16(2)
                           .u32(7).u32(500).u32(3).u32(10).u32(5).u32(20).chars(64, "Siege")
                           .u32s(6, 2).chars(64, "Feast")
                           .bytes());
    const auto& templates = Gang().GetActivityTemplates();
    ASSERT_EQ(templates.size(), 2u);
    const GuildActTemplateEntry& siege = templates[0];
    EXPECT_EQ(siege.nTemplateId, 7u);
    EXPECT_EQ(siege.nCost, 500u);
    EXPECT_EQ(siege.nLevels[0], 3u);
    EXPECT_EQ(siege.nLevels[1], 10u);
    EXPECT_EQ(siege.nCounts[0], 5u);
    EXPECT_EQ(siege.nCounts[1], 20u);
    EXPECT_STREQ(siege.szName, "Siege");
    EXPECT_EQ(templates[1].nCounts[1], 2u);
    EXPECT_STREQ(templates[1].szName, "Feast");
    EXPECT_EQ(NoticeEvents(), (Events{INLMSG_NOTIFY_GUILD_ACT_TIMES, INLMSG_NOTIFY_GUILD_ACT_TIMES,
                                      INLMSG_NOTIFY_GUILD_ACT_TEMPLATE}));
}

// --- science ------------------------------------------------------------------------------

TEST_F(GangSpecTest, ScienceUpdatesNotifyOnlyChanges)
{
    struct Case {
        const char* what;
        uint32_t id, value;
        bool notified;
        std::map<uint32_t, uint32_t> sciences;
    };
    // The map carries over from case to case. Values 1 and 2 are stored, 0 removes the science and
    // others are ignored. A notice goes out just when the map changes, so repeating a stored value
    // or removing an absent science stays silent.
    const Case cases[] = {
        {"learn", 5, 1, true, {{5, 1}}},
        {"the stored value", 5, 1, false, {{5, 1}}},
        {"raise", 5, 2, true, {{5, 2}}},
        {"value 3 is ignored", 5, 3, false, {{5, 2}}},
        {"a negative value is ignored", 6, 0xFFFFFFFF, false, {{5, 2}}},
        {"learn at 2", 6, 2, true, {{5, 2}, {6, 2}}},
        {"forget an unknown one", 7, 0, false, {{5, 2}, {6, 2}}},
        {"forget", 5, 0, true, {{6, 2}}},
    };
    for (const Case& c : cases) {
        ClearNotices();
        ReceiveBytes(1310, Builder().u32(c.id).u32(c.value).bytes());
        EXPECT_EQ(NoticeEvents(), c.notified ? Events{INLMSG_GANG_TECHNOLOGY_UPDATE} : Events{}) << c.what;
        EXPECT_EQ(Sciences(), c.sciences) << c.what;
    }
    ASSERT_NE(Gang().GetScienceValue(6), nullptr);
    EXPECT_EQ(*Gang().GetScienceValue(6), 2u);
    // The look-up returns a pointer, so a forgotten science gives null and cannot be mistaken for
    // a value of 0.
    EXPECT_EQ(Gang().GetScienceValue(5), nullptr);
}

TEST_F(GangSpecTest, TheTreeReplacesTheSciencesAndSumsTheirTemplates)
{
    m_ScienceTables.Science(5, 1, 100, 7);
    m_ScienceTables.Science(6, 2, 50, 3);
    // Science 8 arrives with value 0 and must not count; its 1000s would stand out in the sums if
    // it did.
    m_ScienceTables.Science(8, 1, 1000, 1000);
    // Science 9 is learnt beforehand and is missing from the tree, so it has to be gone
    // afterwards.
    ReceiveBytes(1310, Builder().u32(9).u32(1).bytes());
    ClearNotices();
    // Entries {unused, science id, value}; 8 has value 0, 7 no template.
    ReceiveBytes(1311, Builder().u32(1).u16(4).u32(0).u32(5).u32(1).u32(0).u32(6).u32(2).u32(0).u32(7).u32(1)
                           .u32(0).u32(8).u32(0).bytes());
    EXPECT_EQ(NoticeEvents(), Events{INLMSG_GANG_TECHNOLOGY_UPDATE});
    EXPECT_EQ(Sciences(), (std::map<uint32_t, uint32_t>{{5, 1}, {6, 2}, {7, 1}}));
    EXPECT_EQ(Gang().GetScienceCount(), 3u);
    EXPECT_EQ(Gang().GetScienceCountInLayer(1), 1u);
    EXPECT_EQ(Gang().GetScienceCountInLayer(2), 1u);
    EXPECT_EQ(Gang().GetScienceCountInLayer(0), 0u) << "no template, no layer";
    // Sciences 5 and 6 give 100 + 50 = 150 and 7 + 3 = 10. Science 6 has value 2 but is added
    // once, and science 7, which has no template, adds nothing although it is counted as learnt.
    EXPECT_EQ(Gang().GetTotalScienceGiveCost(), 150);
    EXPECT_EQ(Gang().GetTotalScienceGiveBoom(), 10);
    EXPECT_TRUE(Gang().HasScience(7));
    EXPECT_FALSE(Gang().HasScience(8));
    EXPECT_FALSE(Gang().HasScience(9));

    ClearNotices();
    ReceiveBytes(1313, Builder().u32(3).u32(0xFFFFFFFE).bytes());
    EXPECT_EQ(Words(OnlyNotice(INLMSG_GUILDSCIENCE_RESULT)), (std::vector<uint32_t>{3, 0xFFFFFFFE}));
}

// --- buildings ----------------------------------------------------------------------------

TEST_F(GangSpecTest, BuildingsMergeByTypeAndId)
{
    Builder b;
    // Building 10 of type 1 comes twice in one message. The later entry replaces the earlier in
    // place, so its value goes from 1 to 4 and the list keeps two entries.
    b.u32(0).u16(4).add(Building(1, 10, 1)).add(Building(1, 11, 2)).add(Building(2, 20, 3)).add(Building(1, 10, 4));
    ReceiveBytes(1345, b.bytes());
    EXPECT_EQ(NoticeEvents(), Events{INLMSG_GUILDBUILDING_DATA_NOTIFY});
    EXPECT_EQ(BuildingsOf(1), (std::vector<std::pair<uint32_t, uint32_t>>{{10, 4}, {11, 2}}));

    ClearNotices();
    // The single-building message merges by the same rule, adding 21 and changing 20 from 3 to 6,
    // but raises no notice.
    ReceiveBytes(1347, Builder().u64(kBuildingNpc).add(Building(2, 21, 5)).bytes());
    ReceiveBytes(1347, Builder().u64(kBuildingNpc).add(Building(2, 20, 6)).bytes());
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(BuildingsOf(2), (std::vector<std::pair<uint32_t, uint32_t>>{{20, 6}, {21, 5}}));

    const GuildBuildingEntry* entry = Gang().GetBuilding(1, 11);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->dwValues[7], 2u);
    EXPECT_EQ(Gang().GetBuilding(1, 99), nullptr);
    EXPECT_EQ(Gang().GetBuilding(3, 10), nullptr);
    EXPECT_EQ(Gang().GetBuildingList(3), nullptr);
}

TEST_F(GangSpecTest, BuildingActionsPlayOrEndTheEffect)
{
    const std::string object = NpcObject();
    // Action 1 plays the effect even with value 0. Action 2 plays it for value 1 and stops it for
    // 0 and 7. Other actions do nothing, and neither does an NPC id without an object.
    const struct {
        uint64_t npc;
        uint8_t action;
        uint32_t value;
        std::vector<std::string> effects;
    } cases[] = {
        {kBuildingNpc, 1, 0, {"play player_levelup " + object}},
        {kBuildingNpc, 2, 1, {"play player_levelup " + object}},
        {kBuildingNpc, 2, 0, {"stop player_levelup 1"}},
        {kBuildingNpc, 2, 7, {"stop player_levelup 1"}},
        {kBuildingNpc, 3, 1, {}},
        {kBuildingNpc, 0, 1, {}},
        {kBuildingNpc + 1, 1, 0, {}},
    };
    for (const auto& c : cases) {
        ClearNotices();
        ReceiveBytes(1346, Builder().u64(c.npc).u8(c.action).u32(c.value).bytes());
        EXPECT_EQ(Effects(), c.effects) << int(c.action) << " " << c.value;
        EXPECT_TRUE(Notices().empty());
    }
}

// --- trump ranking ------------------------------------------------------------------------

TEST_F(GangSpecTest, TrumpRanksGoOutAsSixteenByteRecords)
{
    // A rank takes 12 bytes in the packet, a word and a 64-bit value, but 16 in the notice: a zero
    // word is put between them. 0x1122334455667788 goes out low half first, as 0x55667788 and
    // 0x11223344.
    const struct {
        Bytes payload;
        std::vector<uint32_t> words;
    } cases[] = {
        {Builder().u16(0).bytes(), {0}},
        {Builder().u16(2).u32(7).u64(0x1122334455667788ull).u32(0xFFFFFFFF).u64(1).bytes(),
         {2, 7, 0, 0x55667788, 0x11223344, 0xFFFFFFFF, 0, 1, 0}},
    };
    for (const auto& c : cases) {
        ReceiveBytes(1407, c.payload);
        EXPECT_EQ(Words(OnlyNotice(INLMSG_GANG_TRUMP_TAO)), c.words);
    }
    EXPECT_EQ(Gang().OnRawPacket(1408, nullptr), 0);
}

// --- hostile input ------------------------------------------------------------------------

TEST_F(GangSpecTest, ShortMessagesChangeNothing)
{
    // One entry of each lasting kind is stored first, so a message that is wrongly applied would
    // show as a loss or a change.
    ReceiveBytes(1302, GuildRecord(kGuildId, "Owls", 5, 1, 9));
    Members(0, {5});
    Clans(0, {{1, "A"}});
    ReceiveBytes(1310, Builder().u32(7).u32(1).bytes());
    ReceiveBytes(1345, Builder().u32(0).u16(1).add(Building(1, 10, 3)).bytes());
    ClearNotices();
    // Several of these would do damage if missing fields were read as zero: 1303 would replace the
    // members with none, and 1310 would forget science 7. The 1347 case has seven of a building's
    // eight words, and the 1219 case lacks its text.
    const Payloads cases = {
        {1302, Builder().u32(0).chars(36, "Short").bytes()},
        {1303, Builder().u8(0).u32(0).bytes()},
        {1304, Builder().u8(0).bytes()},
        {1219, Builder().u32(1).u16(1).u32s(6).bytes()},
        {1220, Builder().u16(2).u32(1).bytes()},
        {1221, Builder().u16(1).u32s(6).bytes()},
        {1310, Builder().u32(7).bytes()},
        {1311, {}},
        {1313, Builder().u32(1).bytes()},
        {1345, {}},
        {1347, Builder().u64(1).u32s(7).bytes()},
        {1346, Builder().u64(kBuildingNpc).u8(1).bytes()},
        {1407, Builder().u16(1).u32(1).bytes()},
    };
    for (const auto& [id, payload] : cases) {
        ReceiveBytes(id, payload);
        // The check covers all recorded messages and not just notices, so a building effect
        // started by the cut-off 1346 would be caught too.
        EXPECT_TRUE(m_Engine.GetRecordedMessages().empty()) << id;
    }
    ASSERT_NE(Gang().GetGuildInfo(), nullptr);
    EXPECT_STREQ(Gang().GetGuildInfo()->szName, "Owls");
    EXPECT_EQ(Gang().GetPlayerMemberSet(), (std::set<uint32_t>{5}));
    EXPECT_EQ(ClanNames(), (std::map<uint32_t, std::string>{{1, "A"}}));
    EXPECT_EQ(Sciences(), (std::map<uint32_t, uint32_t>{{7, 1}}));
    EXPECT_EQ(BuildingsOf(1), (std::vector<std::pair<uint32_t, uint32_t>>{{10, 3}}));
    EXPECT_TRUE(Gang().GetActivityTimes().empty());
    EXPECT_TRUE(Gang().GetActivityTemplates().empty());
    EXPECT_TRUE(Gang().GetActivityStates().empty());
}

// --- pet commands -------------------------------------------------------------------------

TEST_F(GangSpecTest, PetCommandsGoOutUnchanged)
{
    // The ids use all 64 bits, with distinct bytes in the first case and the top bit set in the
    // second, so a swapped, shortened or sign-changed value would alter the payload.
    const struct {
        const char* what;
        uint64_t first;
        uint32_t command, argument;
        uint64_t second;
    } cases[] = {
        {"stance", 0x0102030405060708ull, 1, 3, 0x1112131415161718ull},
        {"dismiss", 0x8000000000000001ull, 2, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RequestFields(INLMSG_C2D_GF_COMMAND,
                                {{64, c.first}, {32, c.command}, {32, c.argument}, {64, c.second}}),
                  1)
            << c.what;
        EXPECT_EQ(TakePayloads(),
                  (Payloads{{86, Builder().u64(c.first).u32(c.command).u32(c.argument).u64(c.second).bytes()}}))
            << c.what;
    }
    // The manager takes this one event; the next id up is answered with 0 and nothing is sent.
    EXPECT_EQ(g_pGFManager->OnRequest(INLMSG_C2D_GF_COMMAND + 1, nullptr), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

} // namespace
