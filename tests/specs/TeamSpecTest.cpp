// The team manager: the team changes, member updates and buffs, the
// recruitment notice, the instance queue and the two requests.
#include "ItemSpecTestSupport.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TeamManage.h"
#include "TeamMessages.h"

namespace {

using wire::Builder;
using Words = std::vector<std::vector<uint32_t>>;

// The local player's character id. Tests put it among a message's members to show that the player
// is left out of the stored list.
constexpr uint32_t kSelf = ItemSpecTest::kPlayerId;
// Default receive stamp of the messages built here. The remaining buff times expected below hold
// only when the clock reads this value while a message is handled: a stamp 300 ms earlier must
// cost a buff exactly 300 ms.
constexpr uint64_t kNowMs = 1'700'000'000'000ull;

// One buff in a message. In a buff message op 1 adds, 2 renews and 3 removes; in a team update
// even op 3 adds the buff.
struct BuffWire {
    uint8_t op;
    uint32_t key;
    uint32_t remain;
};
// The defaults make {12} a complete member: online and without buffs.
struct MemberWire {
    uint32_t id;
    uint8_t offline = 0;
    std::vector<BuffWire> buffs = {};
};
// The start of a team update. An empty {} means team 9 led by 11 in mode 1, the same state
// FormTeam leaves, so a case shows a header change only where it sets a field.
struct Header {
    uint32_t team = 9;
    uint32_t leader = 11;
    uint8_t mode = 1;
    uint32_t value = 0;
    uint8_t freeJoin = 0;
};

// Writes a 16-bit count and then the buffs, each with op, key, remaining time and seven more
// words. The team update and the buff message share this layout, so a change here alters both.
void PutBuffs(Builder& b, const std::vector<BuffWire>& buffs)
{
    b.u16(uint16_t(buffs.size()));
    for (const BuffWire& buff : buffs)
        b.u8(buff.op).u32(buff.key).u32(buff.remain).u32s(7, 0xB0);
}

// Builds a team update. The field values matter to other tests: health is ten times the id, so
// member 11 starts with 110, and the profession 7, the position 1.5, 2.5, -3.5 and the second
// title 902 are checked again in MemberFieldUpdates. Type and subject come last, after the
// members, so a receiver must read the whole member list before it knows what kind of change it
// has.
Bytes TeamInfo(const Header& h, const std::vector<MemberWire>& members, uint32_t type, uint32_t subject = 0)
{
    Builder b;
    b.u32(h.team).u32(h.leader).u8(h.mode).u32(h.value).u8(h.freeJoin).u16(uint16_t(members.size()));
    for (const MemberWire& m : members) {
        b.u32(m.id).u32(m.id * 10).u32(2000).u32(50).u32(500).u16(30).u16(7).u32(2'000'012);
        b.f32(1.5f).f32(2.5f).f32(-3.5f).str("m" + std::to_string(m.id)).u32(901).u32(902);
        b.u8(m.offline).u8(3).u32(77);
        PutBuffs(b, m.buffs);
    }
    b.u32(type).u32(subject);
    return b;
}

// One entry of the instance queue. The fixed values differ from each other, so that two fields
// read in the wrong order show up in TheQueueListAndItsEntries.
Bytes QueueEntry(uint32_t id, const std::string& name, uint8_t state)
{
    Builder b;
    b.u32(id).chars(36, name).u8(0x51).u32(0x5201).u32(0x5302).u8(state);
    return b;
}

// Drives the team manager with hand-built messages and reads the results back as plain vectors, so
// that one comparison covers content and order. Its Receive hides the base class overloads of that
// name, which then need the qualified call LoginRoadTest::Receive.
class TeamSpecTest : public ItemSpecTest {
public:
    CTeamManage& Team() { return *g_pTeamManage; }

    // A received message stamped with the time the network worker took it.
    void Receive(uint16_t messageId, const Bytes& payload, uint64_t receivedMs = kNowMs)
    {
        auto* buffer = new CPacketBuffer();
        // PACKET_HEADER_SIZE is the length of the header, while PACKET_HDR_SIZE and
        // PACKET_HDR_TIME below are offsets of fields inside it. The 16 bytes are spare room
        // beyond the payload.
        buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + payload.size() + 16), messageId, 0);
        if (!payload.empty())
            buffer->AppendBytes(payload.data(), int32_t(payload.size()));
        // The length is known only after the payload is appended, so it is written into the header
        // afterwards. It is a 16-bit field: header and payload together must stay below 65536
        // bytes.
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        StoreLE64(buffer->GetData() + PACKET_HDR_TIME, receivedMs);
        buffer->Rewind();
        // Puts the read position on the first payload byte, where the handlers start to read.
        buffer->Skip(PACKET_HEADER_SIZE);
        Deliver(buffer);
    }
    // Each notice as its event and 32-bit payload words.
    Words TakeWords()
    {
        // Suits only notices made of whole 32-bit words. The queue results carry an 8-bit field
        // and are read with Bits(8) in their own test.
        Words out;
        for (const Notice& notice : TakeNotices()) {
            std::vector<uint32_t> words{notice.nEvent};
            auto payload = notice.Payload();
            while (!payload.AtEnd())
                words.push_back(payload.U32());
            out.push_back(words);
        }
        return out;
    }
    std::vector<uint32_t> MemberIds()
    {
        // Keeps the stored order, so the comparisons also check that a new leader moves to the
        // front.
        std::vector<uint32_t> ids;
        for (const TEAM_MEMBER& member : Team().GetMembers())
            ids.push_back(member.nCharId);
        return ids;
    }
    std::vector<uint32_t> BuffKeys(uint64_t member)
    {
        // A member without a buff list and one with an empty list both give an empty result. Tests
        // that need the difference compare GetMemberBuffs with nullptr.
        std::vector<uint32_t> keys;
        if (const std::vector<CBuffInfo>* buffs = Team().GetMemberBuffs(member))
            for (const CBuffInfo& buff : *buffs)
                keys.push_back(buff.nBuffId);
        return keys;
    }
    // A team of the local player with 11 (leader) and 12.
    void FormTeam()
    {
        // Type 0 replaces the stored members, so calling this again in a loop undoes what the
        // previous case did to 11 and 12. The message carries the default stamp, so buff 501 keeps
        // its full 9000 ms.
        Receive(NotifyTeamInfo::kId, TeamInfo({}, {{kSelf}, {11, 0, {{1, 501, 9000}}}, {12}}, 0));
        ClearNotices();
    }
};

TEST_F(TeamSpecTest, EachChangeTypeOfATeamUpdate)
{
    // Short names keep the table readable. B carries the new mode and then the old one, so {B, 2,
    // 1} is a change from 1 to 2; ADD comes only for a member not stored before, while ON also
    // comes for a known one that is online.
    constexpr uint32_t B = INLMSG_NOTIFY_TEAM_DISTRIBUTEMODE, U = INLMSG_S2C_TEAM_UPDATE,
                       ON = INLMSG_MAP_UPDATE_TEAMPLAYER, OFF = INLMSG_MAP_REMOVE_TEAMPLAYER,
                       ADD = INLMSG_TEAM_MBR_ADD, CLR = INLMSG_MAP_CLEAR_TEAMPLAYER, RC = INLMSG_CLEAR_TEAM_RECURIT,
                       KICK = INLMSG_TEAM_BE_KICKOUT, LEAD = INLMSG_TEAM_LEADER_CHG;
    // kTeamThenReset differs from kTeam in that Reset has put the mode back to 255, so the next
    // update reports 255 as the old mode.
    enum Start { kFresh, kTeam, kTeamThenReset };
    // Each row holds the message, the exact notices in order and the state afterwards. The header
    // is not stored for every type: 9, 10 and 42 carry leader 12 and mode 4, yet leader 11 and
    // mode 1 remain, whereas type 11 takes both over without touching the member order or sending
    // a mode notice. When the player is the kicked leader, the others are merged again and the
    // stored leader becomes 0.
    const struct {
        const char* name;
        Start start;
        Header header;
        std::vector<MemberWire> members;
        uint32_t type, subject;
        Words notices;
        std::vector<uint32_t> members_after;
        uint32_t team_after, leader_after;
        uint8_t mode_after;
    } cases[] = {
        {"0 on a new spec: mode from 255, self skipped, leader first", kFresh, {9, 12, 1},
         {{11}, {kSelf}, {12}}, 0, 0, {{B, 1, 255}, {ON, 11}, {ADD, 11}, {ON, 12}, {ADD, 12}, {U}}, {12, 11}, 9, 12, 1},
        {"0 after Reset: old mode 255, no leader change", kTeamThenReset, {9, 12, 3}, {{12}}, 0, 0,
         {{B, 3, 255}, {ON, 12}, {ADD, 12}, {U}}, {12}, 9, 12, 3},
        {"5: known members overwritten, an offline one leaves the map", kTeam, {9, 11, 1},
         {{11, 1}, {13}}, 5, 0, {{OFF, 11, 0}, {ON, 13}, {ADD, 13}, {U}}, {11, 12, 13}, 9, 11, 1},
        {"1: a member leaves", kTeam, {9, 11, 1}, {}, 1, 12, {{OFF, 12, 0}, {U}}, {11}, 9, 11, 1},
        {"1: the player leaves", kTeam, {9, 11, 1}, {}, 1, kSelf, {{CLR}, {RC}, {KICK}, {U}}, {}, 0, 0, 255},
        {"1: a stranger leaves", kTeam, {9, 11, 1}, {}, 1, 99, {{U}}, {11, 12}, 9, 11, 1},
        {"2: kick, then merge", kTeam, {9, 11, 1}, {{11}}, 2, 12, {{OFF, 12, 0}, {ON, 11}, {U}}, {11}, 9, 11, 1},
        {"2: the kicked leader is the player", kTeam, {9, kSelf, 1}, {{kSelf}, {11}}, 2, kSelf,
         {{CLR}, {RC}, {ON, 11}, {ADD, 11}, {U}}, {11}, 9, 0, 1},
        {"2: without a stored team", kFresh, {9, 11, 1}, {{11}}, 2, 12, {{U}}, {}, 0, 0, 255},
        {"3: disbanded", kTeam, {9, 11, 1}, {{11}}, 3, 0, {{CLR}, {RC}, {U}}, {}, 0, 0, 255},
        {"4: rebuilt from the message", kTeam, {9, 11, 1}, {{13}}, 4, 0, {{ON, 13}, {ADD, 13}, {U}}, {13}, 9, 11, 1},
        {"6: mode change and merge", kTeam, {9, 11, 2}, {{11}, {12}}, 6, 0, {{B, 2, 1}, {ON, 11}, {ON, 12}, {U}},
         {11, 12}, 9, 11, 2},
        {"7: merge appends", kTeam, {9, 11, 1}, {{14}}, 7, 0, {{ON, 14}, {ADD, 14}, {U}}, {11, 12, 14}, 9, 11, 1},
        {"8: new leader goes offline and first", kTeam, {9, 12, 1}, {}, 8, 12, {{LEAD}, {U}}, {12, 11}, 9, 12, 1},
        {"11: header only", kTeam, {9, 12, 4, 0, 1}, {{13}}, 11, 0, {{LEAD}, {U}}, {11, 12}, 9, 12, 4},
        {"9: nothing", kTeam, {9, 12, 4}, {{13}}, 9, 0, {{U}}, {11, 12}, 9, 11, 1},
        {"10: nothing", kTeam, {9, 12, 4}, {{13}}, 10, 0, {{U}}, {11, 12}, 9, 11, 1},
        {"unknown type: nothing", kTeam, {9, 12, 4}, {{13}}, 42, 0, {{U}}, {11, 12}, 9, 11, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager keeps its state between rows, so each one starts from a cleared team. The
        // notices from this and from the setup are dropped just before the message under test.
        Team().ClearTeam();
        if (c.start != kFresh)
            FormTeam();
        if (c.start == kTeamThenReset)
            Team().Reset();
        ClearNotices();
        Receive(NotifyTeamInfo::kId, TeamInfo(c.header, c.members, c.type, c.subject));
        EXPECT_EQ(TakeWords(), c.notices);
        EXPECT_EQ(MemberIds(), c.members_after);
        EXPECT_EQ(Team().GetTeamRecord().nTeam, c.team_after);
        EXPECT_EQ(Team().GetTeamRecord().nLeader, c.leader_after);
        EXPECT_EQ(Team().GetDistributeMode(), c.mode_after);
        EXPECT_FALSE(Team().IsMember(kSelf)) << "the player is never stored";
        // The player is not in the list, so the count of others and the count of stored members
        // must agree.
        EXPECT_EQ(Team().CountOtherMembers(), Team().GetMemberCount());
    }
    // Type 8 marks its subject offline.
    FormTeam();
    // The header still names 11 as leader here, which shows that the subject, 12, is the one
    // marked offline.
    Receive(NotifyTeamInfo::kId, TeamInfo({9, 11, 1}, {}, 8, 12));
    ASSERT_NE(Team().FindMember(12), nullptr);
    EXPECT_EQ(Team().FindMember(12)->byOffline, 1);
    EXPECT_EQ(Team().CountOnlineOthers(), 1);
}

TEST_F(TeamSpecTest, TheSixthMemberFillsTheTeamOnce)
{
    // The player is not stored, so five names give four others. With 15 there are five others, and
    // the player makes six.
    Receive(NotifyTeamInfo::kId, TeamInfo({}, {{kSelf}, {11}, {12}, {13}, {14}}, 0));
    EXPECT_EQ(Team().CountOtherMembers(), 4);
    ClearNotices();
    const std::vector<uint32_t> full{INLMSG_TEAM_FULL};
    // Takes all waiting notices and keeps only the full ones, so each call covers everything since
    // the call before.
    const auto fullNotices = [&] {
        std::vector<uint32_t> events;
        for (uint32_t event : EventsOf(TakeNotices()))
            if (event == INLMSG_TEAM_FULL)
                events.push_back(event);
        return events;
    };
    Receive(NotifyTeamInfo::kId, TeamInfo({}, {{15}}, 7));
    EXPECT_EQ(fullNotices(), full);
    // Merging names that are already stored leaves five others, and a team that was full before
    // must not report it again.
    Receive(NotifyTeamInfo::kId, TeamInfo({}, {{kSelf}, {11}, {15}}, 5));
    EXPECT_TRUE(fullNotices().empty()) << "still five";
    Receive(NotifyTeamInfo::kId, TeamInfo({}, {}, 1, 15));
    // With 15 gone there are four others, and this message brings back the fifth. The check that
    // follows covers the leave as well, which must not add a full notice of its own.
    Receive(NotifyTeamInfo::kId, TeamInfo({}, {{15}}, 6));
    EXPECT_EQ(fullNotices(), full) << "full again after a leave";
}

TEST_F(TeamSpecTest, TeamUpdatesWithoutThePlayersDataOnlyStoreTheHeader)
{
    FormTeam();
    // Done after FormTeam, because without the player's data the members of an update are not
    // stored and there would be no team to test.
    m_pObjects->m_pPlayerData.reset();
    // Leader 12 is taken from the header, but 13 is not added.
    Receive(NotifyTeamInfo::kId, TeamInfo({9, 12, 1}, {{13}}, 7));
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{11, 12}));
    EXPECT_EQ(Team().GetTeamRecord().nLeader, 12u);
    Receive(NotifyTeamInfo::kId, TeamInfo({9, 12, 1}, {}, 1, 11));
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{11, 12})) << "no removal either";
}

TEST_F(TeamSpecTest, MemberFieldUpdates)
{
    // The second value counts only for flags 1 and 2, which set a pair. Narrow fields keep the low
    // bits: 0x12345 becomes level 0x2345 and 0x1FF becomes 0xFF. Positions are read as signed
    // whole numbers and then converted, so uint32_t(-5) becomes -5.0f. Flag 2048 is unknown and
    // changes no checked field, but its notices are still sent.
    const struct {
        uint32_t flag, value, second;
        std::function<bool(const TEAM_MEMBER&)> check;
        uint32_t mapEvent;
    } cases[] = {
        {1, 80, 40, [](const TEAM_MEMBER& m) { return m.nHP == 80 && m.nMP == 40 && m.nMaxHP == 2000; }, 370},
        {2, 900, 700, [](const TEAM_MEMBER& m) { return m.nMaxHP == 900 && m.nMaxMP == 700 && m.nHP == 110; }, 370},
        {4, 0x12345, 0, [](const TEAM_MEMBER& m) { return m.wLevel == 0x2345 && m.wProfession == 7; }, 370},
        {8, 3'000'100, 0, [](const TEAM_MEMBER& m) { return m.nLocation == 3'000'100; }, 370},
        {16, uint32_t(-5), 0, [](const TEAM_MEMBER& m) { return m.fPosX == -5.0f && m.fPosY == 2.5f; }, 370},
        {32, 1000, 0, [](const TEAM_MEMBER& m) { return m.fPosY == 1000.0f; }, 370},
        {64, uint32_t(-70000), 0, [](const TEAM_MEMBER& m) { return m.fPosZ == -70000.0f; }, 370},
        {128, 333, 0, [](const TEAM_MEMBER& m) { return m.nGameTitleId == 333 && m.nSecondTitleId == 902; }, 370},
        {256, 0x101, 0, [](const TEAM_MEMBER& m) { return m.byOffline == 1; }, 371},
        {512, 0xABCDEF, 0, [](const TEAM_MEMBER& m) { return m.nAttack == 0xABCDEF; }, 370},
        {1024, 0x1FF, 0, [](const TEAM_MEMBER& m) { return m.byInQueue == 0xFF; }, 370},
        {2048, 5, 5, [](const TEAM_MEMBER& m) { return m.nHP == 110 && m.byInQueue == 3 && m.byOffline == 0; },
         370},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flag);
        FormTeam();
        // The message holds a leading word, the character id and a 16-bit count, then a flag and
        // two values per change. Both values are present even where a flag uses one.
        Receive(TeamInfoUpdate::kId, Builder().u32(0).u32(11).u16(1).u32(c.flag).u32(c.value).u32(c.second));
        const TEAM_MEMBER* member = Team().FindMember(11);
        ASSERT_NE(member, nullptr);
        EXPECT_TRUE(c.check(*member));
        // Going offline is the one case with event 371, which has an extra zero word; the other
        // flags give 370 with the id alone.
        const Words expected =
            c.mapEvent == 370 ? Words{{151, 11}, {370, 11}} : Words{{151, 11}, {371, 11, 0}};
        EXPECT_EQ(TakeWords(), expected);
    }
    // Several fields in order; the later one wins.
    Receive(TeamInfoUpdate::kId, Builder().u32(0).u32(12).u16(2).u32(8).u32(1).u32(0).u32(8).u32(2).u32(0));
    // Both changes have flag 8, with 1 and then 2, so the location ends as 2.
    EXPECT_EQ(Team().FindMember(12)->nLocation, 2u);
    ClearNotices();
    // Not a member: nothing.
    Receive(TeamInfoUpdate::kId, Builder().u32(0).u32(99).u16(1).u32(1).u32(1).u32(1));
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(TeamSpecTest, TeamBuffsAreCorrectedByTheQueueingDelay)
{
    FormTeam();
    // The message waited 300 ms before it was handled, and that time has already run off the buffs
    // it carries.
    const uint64_t sent = kNowMs - 300;
    // The steps build on each other, as the team is formed once before the loop. Only buffs named
    // in a message are changed: 7 goes from 10000 - 300 = 9700 to 5000 - 300 = 4700 and stays
    // there while others are updated. For buff 8, 200 - 300 would be negative and is held at 0.
    const struct {
        const char* name;
        std::vector<BuffWire> buffs;
        std::vector<std::pair<uint32_t, int32_t>> after; // key, remaining ms
    } steps[] = {
        {"add: the wait is taken off", {{1, 7, 10000}}, {{501, 9000}, {7, 9700}}},
        {"renew in place", {{2, 7, 5000}}, {{501, 9000}, {7, 4700}}},
        {"add of a held key renews", {{1, 501, 1000}}, {{501, 700}, {7, 4700}}},
        {"never below zero", {{1, 8, 200}}, {{501, 700}, {7, 4700}, {8, 0}}},
        {"remove, then an unknown operation", {{3, 501, 0}, {9, 7, 1}}, {{7, 4700}, {8, 0}}},
        {"removing what is not held", {{3, 44, 0}}, {{7, 4700}, {8, 0}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        Builder b;
        b.u32(0).u32(11);
        PutBuffs(b, step.buffs);
        Receive(NotifyTeamBuff::kId, b, sent);
        // The notice comes for each step, even when the removed buff was not held.
        EXPECT_EQ(TakeWords(), (Words{{INLMSG_S2C_TEAM_BUFF_UPDATE, 11, 0}}));
        std::vector<std::pair<uint32_t, int32_t>> held;
        for (const CBuffInfo& buff : *Team().GetMemberBuffs(11))
            held.push_back({buff.nBuffId, buff.nRemainTime});
        EXPECT_EQ(held, step.after);
    }
    // The stored member record's buffs were corrected when they came.
    EXPECT_EQ(Team().FindMember(11)->vBuffs.at(0).nRemainTime, 9000);
    // A stranger's buffs: nothing.
    Builder b;
    b.u32(0).u32(99);
    PutBuffs(b, {{1, 7, 100}});
    Receive(NotifyTeamBuff::kId, b);
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(Team().GetMemberBuffs(99), nullptr);
}

TEST_F(TeamSpecTest, TeamUpdatesReplaceOrMergeMemberBuffs)
{
    // Types 0 and 5 replace the buff list of a named member; types 6 and 7 merge into it. That is
    // why an empty list clears 501 under type 0 but leaves it under type 7.
    const struct {
        uint32_t type;
        std::vector<BuffWire> buffs;
        std::vector<uint32_t> keys;
    } cases[] = {
        {0, {{1, 600, 50}}, {600}},
        {0, {}, {}},
        {5, {{3, 601, 50}}, {601}}, // any operation adds
        {6, {{1, 600, 50}}, {501, 600}},
        {7, {}, {501}},
        {6, {{2, 501, 50}}, {501}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        FormTeam();
        Receive(NotifyTeamInfo::kId, TeamInfo({}, {{11, 0, c.buffs}, {kSelf, 0, {{1, 1, 1}}}}, c.type), kNowMs - 40);
        EXPECT_EQ(BuffKeys(11), c.keys);
        // The message does give the player a buff, but no list is kept for the player here.
        EXPECT_EQ(Team().GetMemberBuffs(kSelf), nullptr);
    }
    FormTeam();
    Receive(NotifyTeamInfo::kId, TeamInfo({}, {{11, 0, {{1, 600, 50}}}}, 0), kNowMs - 40);
    // 50 ms less a wait of 40 ms leaves 10, in both the buff list and the member record.
    EXPECT_EQ(Team().GetMemberBuffs(11)->at(0).nRemainTime, 10);
    EXPECT_EQ(Team().FindMember(11)->vBuffs.at(0).nRemainTime, 10);
    Receive(NotifyTeamInfo::kId, TeamInfo({}, {{13}}, 4));
    EXPECT_EQ(Team().GetMemberBuffs(11), nullptr) << "type 4 empties the buff map";
}

TEST_F(TeamSpecTest, QueueActionResults)
{
    constexpr uint32_t kOther = 21;
    // Who the result is about matters as much as its code. Register, requeue and enter answers are
    // passed on only for the player, while a ready answer for the other one is passed on even when
    // it failed, though only success sets that entry to state 2. A successful quit empties the
    // list if it is the player's and removes one entry otherwise. Action 8 with result 0 sets both
    // entries to 0, including the one in state 4.
    const struct {
        uint8_t action, result;
        bool self;
        uint32_t event; // 0: none
        std::vector<uint8_t> states; // of kSelf's and kOther's entries afterwards; empty: list cleared
        std::vector<uint32_t> extra = {}; // events before it
    } cases[] = {
        {0, 0, true, INLMSG_INSTANCE_QUEUE_REGISTER_RESPONSE, {4, 3}},
        {0, 9, true, INLMSG_INSTANCE_QUEUE_REGISTER_COOLING_RESPONSE, {4, 3}},
        {0, 0, false, 0, {4, 3}},
        {1, 5, true, INLMSG_INSTANCE_QUEUE_REQUEUE_RESPONSE, {4, 3}},
        {1, 0, false, 0, {4, 3}},
        {2, 0, true, 0, {4, 3}},
        {3, 0, false, INLMSG_INSTANCE_QUEUE_PREPARE_RESPONSE, {4, 3}},
        {3, 1, true, 0, {4, 3}},
        {4, 0, false, INLMSG_INSTANCE_QUEUE_READY_RESPONSE, {4, 2}},
        {4, 1, false, INLMSG_INSTANCE_QUEUE_READY_RESPONSE, {4, 3}},
        {5, 0, true, INLMSG_INSTANCE_QUEUE_ENTER_RESPONSE, {4, 3}},
        {5, 0, false, 0, {4, 3}},
        {6, 0, true, INLMSG_INSTANCE_QUEUE_QUIT_RESPONSE, {}},
        {6, 0, false, INLMSG_INSTANCE_QUEUE_QUIT_RESPONSE, {4}, {INLMSG_INSTANCE_QUEUE_MEMBER_LIST_NOTICE}},
        {6, 2, false, 0, {4, 3}},
        {7, 0, true, INLMSG_INSTANCE_QUEUE_RE_REGISTER_RESPONSE, {4, 3}},
        {7, 0, false, 0, {4, 3}},
        {7, 1, true, 0, {4, 3}},
        {8, 0, false, INLMSG_INSTANCE_QUEUE_BACK_TO_WAITING_RESPONSE, {0, 0}},
        {8, 3, true, 0, {4, 3}},
        {9, 0, true, 0, {4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.action) << "/" << int(c.result) << (c.self ? " self" : " other"));
        Builder list;
        // Sent anew for each row, because some rows change or empty the list. The player starts in
        // state 4 and the other in state 3.
        list.u16(2).add(QueueEntry(kSelf, "me", 4)).add(QueueEntry(kOther, "you", 3));
        Receive(InstanceQueueMemberListNotify::kId, list);
        ClearNotices();
        const uint32_t id = c.self ? kSelf : kOther;
        Receive(InstanceQueueActionResultNotify::kId,
                Builder().u32(id).u8(c.action).u8(c.result).u32(0xA1A2A3A4).u32(0xB1B2B3B4));
        std::vector<Notice> notices = TakeNotices();
        std::vector<uint32_t> expected = c.extra;
        if (c.event)
            expected.push_back(c.event);
        EXPECT_EQ(EventsOf(notices), expected);
        // The check for an empty vector keeps back() valid after a failed comparison above. The
        // result is the last notice, since a list notice may come before it.
        if (c.event && !notices.empty()) {
            Notice::Reader r = notices.back().Payload();
            EXPECT_EQ(r.U32(), id);
            // The result is 8 bits wide, so the two words after it do not start on a 32-bit
            // boundary.
            EXPECT_EQ(r.Bits(8), c.result);
            EXPECT_EQ(r.U32(), 0xA1A2A3A4u);
            EXPECT_EQ(r.U32(), 0xB1B2B3B4u);
            EXPECT_TRUE(r.AtEnd());
        }
        std::vector<uint8_t> states;
        for (const INSTANCE_QUEUE_MEMBER& entry : Team().GetInstanceQueueMembers())
            states.push_back(entry.byState);
        EXPECT_EQ(states, c.states);
    }
}

TEST_F(TeamSpecTest, TheQueueListAndItsEntries)
{
    // Exactly as long as the field, so no terminator is stored. Such a name must be read with an
    // explicit length or with strnlen.
    const std::string full36(36, 'N');
    Builder list;
    list.u16(3).add(QueueEntry(31, full36, 4)).add(QueueEntry(32, "b", 1)).add(QueueEntry(33, "c", 2));
    Receive(InstanceQueueMemberListNotify::kId, list);
    // A reference to the manager's own vector, so the changes made below are seen without fetching
    // it again.
    const auto& queue = Team().GetInstanceQueueMembers();
    ASSERT_EQ(queue.size(), 3u);
    EXPECT_EQ(std::string(queue[0].szName, sizeof(queue[0].szName)), full36) << "a full name keeps to its field";
    EXPECT_EQ(queue[0].byProfession, 0x51);
    EXPECT_EQ(queue[0].nLevel, 0x5201u);
    EXPECT_EQ(queue[0].nAttack, 0x5302u);
    EXPECT_EQ(Team().CountInstanceQueueMembers(), 2) << "state 4 is not counted";

    // Added: the same character in place, a new one at the end.
    Receive(InstanceQueueAddMemberNotify::kId, QueueEntry(32, "bb", 4));
    Receive(InstanceQueueAddMemberNotify::kId, QueueEntry(34, "d", 0));
    std::vector<std::string> names;
    for (const INSTANCE_QUEUE_MEMBER& entry : queue)
        names.emplace_back(entry.szName, strnlen(entry.szName, sizeof(entry.szName)));
    EXPECT_EQ(names, (std::vector<std::string>{full36, "bb", "c", "d"}));
    // Entry 32 moved to state 4 and dropped out of the count, while 34 joined it, so the count is
    // 33 and 34.
    EXPECT_EQ(Team().CountInstanceQueueMembers(), 2);
    EXPECT_EQ(EventsOf(TakeNotices()),
              (std::vector<uint32_t>(3, INLMSG_INSTANCE_QUEUE_MEMBER_LIST_NOTICE)));

    // Only 34 is still counted afterwards. The id 99 is not in the queue and must leave it
    // unchanged, here and in the removal below.
    Team().SetInstanceQueueMemberState(33, 4);
    Team().SetInstanceQueueMemberState(99, 0);
    EXPECT_EQ(Team().CountInstanceQueueMembers(), 1);
    Team().RemoveInstanceQueueMember(32);
    Team().RemoveInstanceQueueMember(99);
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue[1].nCharId, 33u);
    EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>(2, INLMSG_INSTANCE_QUEUE_MEMBER_LIST_NOTICE)));

    Team().Reset();
    EXPECT_EQ(queue.size(), 3u) << "Reset keeps the queue";
    Team().ClearInstanceQueue();
    EXPECT_EQ(Team().CountInstanceQueueMembers(), 0);
    // Neither Reset nor ClearInstanceQueue sends a notice.
    EXPECT_TRUE(TakeNotices().empty());
}

TEST_F(TeamSpecTest, RequestsSendTheirFieldsInOrder)
{
    // The client's text fills the field; it goes out cut to 63 bytes, so
    // that the server finds its end.
    const std::string text(64, 'R');
    // Five 32-bit values and 64 bytes of text: 20 + 64 = 84 bytes, which is the 672 bits written
    // below.
    uint8_t image[84];
    // A different value per word, so swapped words would be noticed.
    for (int i = 0; i < 5; ++i)
        StoreLE32(image + 4 * i, 0x01020304u * uint32_t(i + 1));
    std::memcpy(image + 20, text.data(), 64);
    EXPECT_EQ(Request(INLMSG_PUB_TEAM_RECURIT,
                      [&](IMessageWriter& w) {
                          w.WriteData(image, 672);
                          w.WriteBits(0xCAFEF00D, 32);
                      }),
              1);
    EXPECT_EQ(Request(INLMSG_INSTANCE_QUEUE_OPERATE_REQUEST,
                      [](IMessageWriter& w) {
                          // Only the low 8 bits are written, so 0x1F7 arrives as 0xF7.
                          w.WriteBits(0x1F7, 8);
                          w.WriteBits(0x11223344, 32);
                      }),
              1);
    Builder recruit;
    for (int i = 0; i < 5; ++i)
        recruit.u32(0x01020304u * uint32_t(i + 1));
    recruit.chars(64, text.substr(0, 63)).u32(0xCAFEF00D);
    // The two messages are expected under ids 241 and 247, in the order of the requests.
    const Payloads expected{{241, recruit}, {247, Builder().u8(0xF7).u32(0x11223344)}};
    EXPECT_EQ(TakePayloads(), expected);

    // Without the game connection nothing goes out, and both still answer 1.
    LoginRoadTest::Receive(CltDisconnectIndicatePacket::kId, 0, uint32_t(0), uint32_t(0));
    // Drops anything sent up to this point, so that the check below sees only what the two
    // requests send.
    TakeSent();
    EXPECT_EQ(Request(INLMSG_PUB_TEAM_RECURIT), 1);
    EXPECT_EQ(Request(INLMSG_INSTANCE_QUEUE_OPERATE_REQUEST), 1);
    EXPECT_TRUE(TakePayloads().empty());
    // An event that is not a request of this manager is answered with 0, where the two requests
    // answer 1.
    EXPECT_EQ(Team().OnRequest(INLMSG_S2C_TEAM_UPDATE, nullptr), 0);
}

TEST_F(TeamSpecTest, TheRecruitNoticeIsKeptAndPassedOnWhole)
{
    const std::string text(64, 'T');
    Builder b;
    // The leading word is not part of what is passed on. The five values follow at byte 4 and the
    // text after them.
    b.u32(0xEEEE).u32s(5, 0).chars(64, text);
    Bytes payload = b;
    // Marks the first and the last of the five values, at bytes 4 and 4 + 4 * 4 = 20, so that
    // reading one word too early or too late would show.
    StoreLE32(payload.data() + 4, 0xA1);
    StoreLE32(payload.data() + 20, 0xA5);
    Receive(NotifyTeamRecruitInfo::kId, payload);
    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_RCV_TEAM_RECURIT});
    Notice::Reader r = notices[0].Payload();
    Bytes image;
    for (int i = 0; i < 84; ++i)
        image.push_back(uint8_t(r.Bits(8)));
    EXPECT_TRUE(r.AtEnd()) << "672 bits, nothing more";
    Builder expected;
    expected.u32(0xA1).u32(0).u32(0).u32(0).u32(0xA5).raw(text.data(), 64);
    EXPECT_EQ(image, expected.bytes());
    // The text fills all 64 bytes without a terminator, hence the explicit length.
    EXPECT_EQ(std::string(Team().GetRecruitInfo().szText, 64), text);

    Team().Reset();
    EXPECT_EQ(Team().GetRecruitInfo().dwValues[0], 0xA1u) << "Reset keeps the notice";
    Team().ClearTeam();
    // The earlier notices were already taken, so this also shows that Reset sent none; both come
    // from ClearTeam.
    EXPECT_EQ(EventsOf(TakeNotices()),
              (std::vector<uint32_t>{INLMSG_MAP_CLEAR_TEAMPLAYER, INLMSG_CLEAR_TEAM_RECURIT}));
}

TEST_F(TeamSpecTest, ShortMessagesChangeNothing)
{
    FormTeam();
    Receive(InstanceQueueMemberListNotify::kId, Builder().u16(1).add(QueueEntry(31, "a", 0)));
    ClearNotices();
    // The leader, mode and member differ from the formed team, so that a message applied in part
    // would show in the checks at the end.
    const Bytes info = TeamInfo({9, 12, 2}, {{13}}, 0);
    // Each payload stops inside or just before a required field. The team update lacks only the
    // last byte of its subject, so everything before it could be read and still must not be
    // stored. The queue list announces two entries and holds one, and must not replace the old
    // list with that one.
    const struct {
        uint16_t id;
        Bytes payload;
    } cases[] = {
        {NotifyTeamInfo::kId, Bytes(info.begin(), info.end() - 1)},
        {NotifyTeamBuff::kId, Builder().u32(0).u32(11).u16(1).u8(1).u32(7)},
        {TeamInfoUpdate::kId, Builder().u32(0).u32(11).u16(1).u32(1).u32(5)},
        {NotifyTeamRecruitInfo::kId, Builder().u32(0).u32s(5).u16(64).zeros(10)},
        {InstanceQueueActionResultNotify::kId, Builder().u32(kSelf).u8(0).u8(0).u32(1)},
        {InstanceQueueMemberListNotify::kId, Builder().u16(2).add(QueueEntry(32, "b", 0))},
        {InstanceQueueAddMemberNotify::kId, Builder().u32(33).chars(36, "c")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Receive(c.id, c.payload);
        EXPECT_TRUE(TakeNotices().empty());
    }
    // Checked once after all rows, so a change made by any of them would remain visible here.
    EXPECT_EQ(MemberIds(), (std::vector<uint32_t>{11, 12}));
    EXPECT_EQ(Team().FindMember(11)->nHP, 110u);
    EXPECT_EQ(BuffKeys(11), std::vector<uint32_t>{501});
    EXPECT_EQ(Team().GetDistributeMode(), 1);
    ASSERT_EQ(Team().GetInstanceQueueMembers().size(), 1u);
    EXPECT_EQ(Team().GetInstanceQueueMembers()[0].nCharId, 31u);
}

TEST_F(TeamSpecTest, Getters)
{
    FormTeam();
    // Type 6 merges, so 11 stays as it was, while 12 goes offline and the free join setting is
    // switched on. The first rows below rest on this mix.
    Receive(NotifyTeamInfo::kId, TeamInfo({9, 11, 1, 0, 1}, {{12, 1}}, 6));
    Team().SetTeamFlag(3);
    // Returning int64_t lets flags, counts and null checks share one table.
    const struct {
        const char* name;
        std::function<int64_t(CTeamManage&)> get;
        int64_t want;
    } cases[] = {
        {"leader", [](CTeamManage& t) { return t.IsLeader(11); }, 1},
        {"not leader", [](CTeamManage& t) { return t.IsLeader(12); }, 0},
        {"player not leader", [](CTeamManage& t) { return t.IsPlayerLeader(); }, 0},
        {"other member", [](CTeamManage& t) { return t.IsOtherMember(12); }, 1},
        {"stranger", [](CTeamManage& t) { return t.IsOtherMember(99); }, 0},
        {"members", [](CTeamManage& t) { return t.GetMemberCount(); }, 2},
        {"online others", [](CTeamManage& t) { return t.CountOnlineOthers(); }, 1},
        {"free join", [](CTeamManage& t) { return t.IsFreeJoinOpen(); }, 1},
        {"no member record", [](CTeamManage& t) { return t.FindMemberRecord(99) == nullptr; }, 1},
        {"replaced buffs leave an empty list", [](CTeamManage& t) { return t.GetMemberBuffs(12)->size(); }, 0},
        {"no buff list", [](CTeamManage& t) { return t.GetMemberBuffs(99) == nullptr; }, 1},
        {"flag", [](CTeamManage& t) { return t.GetTeamFlag(); }, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.get(Team()), c.want) << c.name;
    // The player counts as leader by the id in the header alone, without being in the member list.
    Receive(NotifyTeamInfo::kId, TeamInfo({9, kSelf, 1}, {}, 11));
    EXPECT_TRUE(Team().IsPlayerLeader());
    Team().Reset();
    EXPECT_EQ(Team().GetMemberCount(), 0);
    EXPECT_EQ(Team().GetMemberBuffs(11), nullptr);
    EXPECT_EQ(Team().GetTeamFlag(), 3) << "Reset keeps the flag";
    EXPECT_EQ(Team().GetDistributeMode(), 255);
}

} // namespace
