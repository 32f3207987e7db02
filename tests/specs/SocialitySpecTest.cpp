// The sociality spec: its requests, the buddy, relation and guild post
// messages with their notices, the look-ups the client makes, and the duel
// marks on the opponent and the player.
#include "SocialSpecTestSupport.h"

#include <functional>

namespace {

using wire::Builder;

// Adds ways to read the spec's state as plain values. The tests feed it raw payloads by message
// number, then compare that state and the notices raised, so both the wire layout and the effect
// are checked.
class SocialitySpecTest : public SocialSpecTest {
public:
    // The fields of a buddy record that the spec may change, and its texts.
    static std::string Describe(const BuddyInfoEntry& b)
    {
        // The record becomes one line of text, so that a single comparison covers all these fields
        // and a failure prints both sides in full.
        std::string out = std::to_string(b.byUnplaced0) + "/" + std::to_string(b.byOnline);
        for (uint32_t w : {b.nSex, b.nCharId, b.nLine, b.nProvinceId, b.dwUnplaced5[0], b.dwUnplaced5[1], b.nProfession,
                           b.nClanPost, b.nGangPost, b.nClanValue, b.nGangCounter1})
            out += " " + std::to_string(w);
        out += " | " + std::to_string(b.wLevel) + " " + std::to_string(b.wTitleId) + " |";
        for (uint32_t w : {b.nChatFlags, b.nGangAbility, b.nPartnerNaza, b.nGameVipTitleId, b.nPlatformVipTitleId})
            out += " " + std::to_string(w);
        out += " | " + std::string(Codec::FieldText(b.szName)) + " " + std::string(Codec::FieldText(b.szTitleArg)) +
               " " + std::string(Codec::FieldText(b.szText3)) + " " + std::string(Codec::FieldText(b.szUnplaced45)) +
               " " + std::to_string(b.nGangCounter2);
        return out;
    }
    std::vector<uint32_t> RelationIds()
    {
        std::vector<uint32_t> ids;
        for (const auto& [id, relation] : Social().GetRelationMap())
            ids.push_back(id);
        // Sorted so that the expected lists do not depend on the order in which the map is walked.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Returns 0xDEAD for a character without a relation, a value that none of the tests uses as
    // flags, so that a missing entry and one with flags 0 stay distinct.
    uint32_t FlagsOf(uint32_t charId)
    {
        auto it = Social().GetRelationMap().find(charId);
        return it == Social().GetRelationMap().end() ? 0xDEADu : it->second.nFlags;
    }
    static std::string Text(const std::string& s, size_t n) { return s + std::string(n - s.size(), '\0'); }
};

TEST_F(SocialitySpecTest, RequestsSendTheirMessagesByteForByte)
{
    const std::string long64(64, 'n');
    const std::string long68 = long64 + "tail";
    const std::string long200(200, 't');
    // GBK texts of 65 bytes: a two-byte character at bytes 62-63 (which the
    // 63-byte cut would split), or at bytes 61-62.
    const std::string splitAt63 = std::string(62, 'a') + "\xD6\xD0" + "b";
    const std::string endsAt63 = std::string(61, 'a') + "\xD6\xD0" + "bc";
    // Each row gives the request's fields and the exact bytes expected. A field is a bit width
    // with its value, or width 0 with a text.
    const struct {
        const char* what;
        uint32_t event;
        std::vector<Field> fields;
        uint16_t id;
        Bytes payload;
        // How many casts the answer cancels. Only answer 1 to kinds 11, 12 and 15 does so in these
        // rows; kinds 10 and 16 mark the edges, and answer 2 shows that not just any nonzero
        // answer counts as yes.
        size_t castsStopped;
    } rows[] = {
        {"yes to kind 12 stops the cast", INLMSG_C2D_RESPONSE_INVITE, {{8, 1}, {8, 12}, {0, 0, "inviter"}}, 80,
         Builder().u8(1).u8(12).str("inviter"), 1},
        {"yes to kind 11", INLMSG_C2D_RESPONSE_INVITE, {{8, 1}, {8, 11}, {0, 0, ""}}, 80, Builder().u8(1).u8(11).str(""),
         1},
        {"yes to kind 15", INLMSG_C2D_RESPONSE_INVITE, {{8, 1}, {8, 15}, {0, 0, "x"}}, 80,
         Builder().u8(1).u8(15).str("x"), 1},
        {"yes to kind 10", INLMSG_C2D_RESPONSE_INVITE, {{8, 1}, {8, 10}, {0, 0, "x"}}, 80,
         Builder().u8(1).u8(10).str("x"), 0},
        {"yes to kind 16", INLMSG_C2D_RESPONSE_INVITE, {{8, 1}, {8, 16}, {0, 0, "x"}}, 80,
         Builder().u8(1).u8(16).str("x"), 0},
        {"no to kind 12", INLMSG_C2D_RESPONSE_INVITE, {{8, 0}, {8, 12}, {0, 0, "x"}}, 80,
         Builder().u8(0).u8(12).str("x"), 0},
        {"answer 2 to kind 12", INLMSG_C2D_RESPONSE_INVITE, {{8, 2}, {8, 12}, {0, 0, "x"}}, 80,
         Builder().u8(2).u8(12).str("x"), 0},
        {"an invitation text is cut to 127 bytes", INLMSG_C2D_RESPONSE_INVITE, {{8, 0}, {8, 3}, {0, 0, long200.c_str()}},
         80, Builder().u8(0).u8(3).str(std::string(127, 't')), 0},
        {"a society action: first word 0, then A, action, B, parameter, C", INLMSG_C2D_REQUEST_SOCIETY_ACTION,
         {{0, 0, "me"}, {0, 0, "you"}, {32, 258}, {32, 0xFFFFFFF0u}, {0, 0, "why"}}, 100,
         Builder().u32(0).str("me").u32(258).str("you").u32(0xFFFFFFF0u).str("why"), 0},
        {"empty society texts", INLMSG_C2D_REQUEST_SOCIETY_ACTION, {{0, 0, ""}, {0, 0, ""}, {32, 1}, {32, 0}, {0, 0, ""}},
         100, Builder().u32(0).str("").u32(1).str("").u32(0).str(""), 0},
        {"a trade invitation", INLMSG_C2D_REQUEST_TRADE, {}, 70, Builder().u32(0), 0},
        {"a post rename fills its 64 bytes", INLMSG_C2S_RENAME_GUILD_TITLE_REQ, {{32, 3}, {32, 0x10004}, {0, 0, "Elder"}},
         251, Builder().u32(3).u32(0x10004).chars(64, "Elder"), 0},
        {"a longer post name is cut to 63 bytes and terminated", INLMSG_C2S_RENAME_GUILD_TITLE_REQ,
         {{32, 1}, {32, 2}, {0, 0, long68.c_str()}}, 251, Builder().u32(1).u32(2).chars(64, long64.substr(0, 63)), 0},
        {"a double-byte character across the cut stays out whole", INLMSG_C2S_RENAME_GUILD_TITLE_REQ,
         {{32, 1}, {32, 2}, {0, 0, splitAt63.c_str()}}, 251,
         Builder().u32(1).u32(2).chars(64, splitAt63.substr(0, 62)), 0},
        {"a double-byte character that ends at byte 63 stays", INLMSG_C2S_RENAME_GUILD_TITLE_REQ,
         {{32, 1}, {32, 2}, {0, 0, endsAt63.c_str()}}, 251,
         Builder().u32(1).u32(2).chars(64, endsAt63.substr(0, 63)), 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The same player serves all rows, so the cancels of the row before must go for the count
        // to be this row's own.
        m_Self.m_Cancels.clear();
        EXPECT_EQ(RequestFields(row.event, row.fields), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{row.id, row.payload}}));
        // This builds as many zeros as casts should stop: one cancel with argument 0, or an empty
        // list.
        EXPECT_EQ(m_Self.m_Cancels, std::vector<int32_t>(row.castsStopped, 0));
    }
    // This event is one the spec raises for the client, not a request it takes, so it answers 0,
    // here without even a reader.
    EXPECT_EQ(Social().OnRequest(INLMSG_S2C_PEACEDUEL_START, nullptr), 0);

    // With the game connection closed the sending requests answer 0; the
    // invitation answer answers 1 all the same.
    m_pDispatcher->DisconnectGame();
    // Drops what the disconnect itself may have sent, so that the last check speaks for the
    // requests alone.
    TakeSent();
    EXPECT_EQ(RequestFields(INLMSG_C2D_REQUEST_TRADE, {}), 0);
    EXPECT_EQ(RequestFields(INLMSG_C2D_REQUEST_SOCIETY_ACTION, {{0, 0, "a"}, {0, 0, "b"}, {32, 1}, {32, 2}, {0, 0, ""}}),
              0);
    EXPECT_EQ(RequestFields(INLMSG_C2D_RESPONSE_INVITE, {{8, 1}, {8, 1}, {0, 0, ""}}), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

// The number is taken from the third text of a request and stays in the spec until a later result
// message reports it. The rows therefore run in order on one spec: the row for action 13 expects
// the 7 left by the row above it.
TEST_F(SocialitySpecTest, SocietyActionFourteenLeavesItsRecruitNumberForTheResults)
{
    const struct {
        uint32_t action;
        const char* third;
        // Leading digits are read up to the first other character, so "12ab" gives 12. A text that
        // does not start with a digit gives 0, as does a number above 4294967295, and a 0 replaces
        // the earlier number too.
        uint32_t remembered;
    } rows[] = {
        {14, "12ab", 12},
        {14, "ab12", 0},
        {14, "", 0},
        {14, "4294967295", 4294967295u},
        {14, "4294967296", 0}, // beyond 32 bits: no number
        {14, "7", 7},
        {13, "99", 7}, // another action leaves the number alone
        {14, "-3", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.third);
        RequestFields(INLMSG_C2D_REQUEST_SOCIETY_ACTION,
                      {{0, 0, "me"}, {0, 0, "you"}, {32, row.action}, {32, 0}, {0, 0, row.third}});
        // Clears anything the request raised, since the check below accepts exactly one notice.
        ClearNotices();
        // This result makes the spec raise the failure notice, which carries the remembered number
        // followed by the 8 sent here. That is how the test gets to see the number.
        ReceiveBytes(1126, Builder().u32(0).u32(25).u32(0).u32(8).str(""));
        const Notice notice = OnlyNotice(INLMSG_LOOKFOR_TEAM_FAILED);
        EXPECT_EQ(Words(notice), (std::vector<uint32_t>{row.remembered, 8}));
    }
}

TEST_F(SocialitySpecTest, RelationRemovalClearsBitsAndAlwaysTellsTheClient)
{
    // The bits left are the old flags without the removed ones: 0x13 without 0x01 leaves 0x12.
    // When none are left, the relation itself goes, so a relation is not kept with flags 0 after a
    // removal.
    const struct {
        const char* what;
        uint32_t flagsBefore; // 0: no relation
        uint32_t removed;
        uint32_t flagsAfter; // 0xDEAD: no relation
    } rows[] = {
        {"some bits keep the relation", 0x13, 0x01, 0x12},
        {"the last bits remove it", 0x12, 0x12, 0xDEAD},
        {"more bits than it has remove it", 0x02, 0xFF, 0xDEAD},
        {"foreign bits change nothing", 0x02, 0x04, 0x02},
        {"no relation", 0, 0x01, 0xDEAD},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Without this the relation kept by the row before would still be there, and the last row,
        // which expects none, would find one.
        Social().ClearAll();
        if (row.flagsBefore)
            Relations({{1, kOpponent, row.flagsBefore, 5, 0}});
        ClearNotices();
        // The id's high word is not part of the key and not repeated.
        ReceiveBytes(1234, Builder().u64(0x0000000700000000ull | kOpponent).u32(row.removed));
        EXPECT_EQ(FlagsOf(kOpponent), row.flagsAfter);
        const Notice notice = OnlyNotice(INLMSG_NOTIFY_RELATION_REMOVE);
        EXPECT_EQ(notice.nFlags, 1u);
        // The notice has a zero word where the id's high word 7 would stand, and repeats the
        // removed bits as they were sent: 0xFF even though the relation had only 0x02.
        EXPECT_EQ(Words(notice), (std::vector<uint32_t>{kOpponent, 0, row.removed}));
    }
}

TEST_F(SocialitySpecTest, RelationsAreStoredWholeAndValuesReportTheirChange)
{
    // Two records in one message raise a single notice.
    Relations({{1, 700, 0x2, 10, 9}, {2, 701, 0x1, 3, 0}});
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NOTIFY_CHAR_RELATION});
    // A second record for a character overwrites all of the first.
    Relations({{5, 701, 0x40, 4, 7}});
    // Flags are replaced, not merged: 0x1 followed by 0x40 leaves 0x40 alone.
    const SocialRelation& stored = Social().GetRelationMap().at(701);
    EXPECT_EQ((std::vector<uint32_t>{stored.nFirst, stored.nCharId, stored.nFlags, stored.nValue, stored.byValue}),
              (std::vector<uint32_t>{5, 701, 0x40, 4, 7}));
    // The second message named only 701, yet 700 is still there. A relation message adds to the
    // map and overwrites by character; it does not replace the list.
    EXPECT_EQ(RelationIds(), (std::vector<uint32_t>{700, 701}));

    const struct {
        uint32_t charId;
        uint32_t value;
        // The notice holds the character and the new value minus the old one, as a 32-bit word.
        // The rows build on each other: 10 to 4 gives -6, 4 to 15 gives 11, and 15 again gives 0,
        // which is still reported.
        std::vector<uint32_t> notice; // empty: none
        uint32_t stored;
    } rows[] = {
        {700, 4, {700, uint32_t(-6)}, 4},
        {700, 15, {700, 11}, 15},
        {700, 15, {700, 0}, 15},
        {702, 1, {}, 0xDEAD},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        ClearNotices();
        ReceiveBytes(1182, Builder().u32(row.charId).u32(row.value));
        std::vector<Notice> notices = TakeNotices();
        if (row.notice.empty()) {
            EXPECT_TRUE(notices.empty());
            // A value for an unknown character must not create a relation for it.
            EXPECT_EQ(RelationIds(), (std::vector<uint32_t>{700, 701}));
            // The checks below need a notice to index and a stored relation, and this row has
            // neither.
            continue;
        }
        // Stops the test here if the notice is missing, as the lines below index into the list.
        ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{INLMSG_UPDATE_FRIEND_INFO});
        EXPECT_EQ(notices[0].nFlags, 0u);
        EXPECT_EQ(Words(notices[0]), row.notice);
        EXPECT_EQ(Social().GetRelationMap().at(row.charId).nValue, row.stored);
    }
}

TEST_F(SocialitySpecTest, BuddyFieldUpdatesSetTheirFieldAndTellTheClient)
{
    using Change = std::function<void(BuddyInfoEntry&)>;
    // Each row names a field number, the value sent and the one change expected in the record.
    // Narrow fields keep the low bits: 0x12345 leaves level 0x2345, and 0x200 leaves the online
    // byte at 0. Fields 4, 9 and 255 leave the record as it was.
    const struct {
        uint8_t field;
        uint32_t value;
        Change change;
        uint32_t second; // 0: no second notice
        // Set for field 4 with value 0 only, which raises the partner event ahead of the general
        // one. Field 4 with 9 raises just the general one.
        bool partnerForgotten = false;
    } rows[] = {
        {0, 0x11223344, [](BuddyInfoEntry& b) { b.nLine = 0x11223344; }, INLMSG_NOTIFY_BUDDY_INFO_UPDATE_THREAD},
        {1, 0x12345, [](BuddyInfoEntry& b) { b.wLevel = 0x2345; }, INLMSG_NOTIFY_BUDDY_INFO_UPDATE_LEVEL},
        {2, 16, [](BuddyInfoEntry& b) { b.nChatFlags = 16; }, INLMSG_NOTIFY_BUDDY_INFO_UPDATE_CHATCHANNEL},
        {3, 3, [](BuddyInfoEntry& b) { b.nGangAbility = 3; }, INLMSG_NOTIFY_BUDDY_INFO_UPDATE_GANG_ABILITY},
        {4, 0, nullptr, 0, true},
        {4, 9, nullptr, 0},
        {5, 5, [](BuddyInfoEntry& b) { b.nPartnerNaza = 5; }, INLMSG_NOTIFY_BUDDY_INFO_UPDATE_PARTNER_NAZA},
        {6, 6, [](BuddyInfoEntry& b) { b.nGameVipTitleId = 6; }, INLMSG_NOTIFY_BUDDY_INFO_UPDATE_VIPINFO},
        {7, 7, [](BuddyInfoEntry& b) { b.nPlatformVipTitleId = 7; }, INLMSG_NOTIFY_BUDDY_INFO_UPDATE_VIPINFO},
        {8, 0x200, [](BuddyInfoEntry& b) { b.byOnline = 0; }, 0},
        {9, 1, nullptr, 0},
        {255, 1, nullptr, 0},
    };
    for (const auto& row : rows) {
        // Cast to int so that the trace prints a number instead of a character.
        SCOPED_TRACE(int(row.field));
        // The whole record arrives anew for each row and overwrites what the row before changed.
        Buddies({BuddyBytes(kOpponent, "Opp")});
        // A copy taken before the update. The row's change is made on it, so a write to any other
        // described field shows up as a difference.
        BuddyInfoEntry expected = *Social().FindBuddy(kOpponent);
        if (row.change)
            row.change(expected);
        ClearNotices();
        // The high word 3 of the id is not part of the key: the buddy is found by the low word
        // alone.
        ReceiveBytes(1281, Builder().u64(0x0000000300000000ull | kOpponent).u8(row.field).u32(row.value));
        EXPECT_EQ(Describe(*Social().FindBuddy(kOpponent)), Describe(expected));

        std::vector<Notice> notices = TakeNotices();
        std::vector<uint32_t> events;
        if (row.partnerForgotten)
            events.push_back(INLMSG_O2C_PARTNER_UPDATE);
        events.push_back(INLMSG_BUFFYFRIEF_FIELD_UPDATE);
        if (row.second)
            events.push_back(row.second);
        ASSERT_EQ(EventsOf(notices), events);
        // Where the partner event was raised, it comes first and moves the general notice to index
        // 1.
        const Notice& first = notices[row.partnerForgotten ? 1 : 0];
        EXPECT_EQ(first.nFlags, 1u);
        // The notice repeats the value as sent, not as stored: for the level it still says
        // 0x12345.
        EXPECT_EQ(Words(first), (std::vector<uint32_t>{kOpponent, row.field, row.value}));
        if (row.second) {
            EXPECT_EQ(notices.back().nFlags, 0u);
            // The second notice has a zero between the character and the value, and its flags are
            // 0 where the general one has 1.
            EXPECT_EQ(Words(notices.back()), (std::vector<uint32_t>{kOpponent, 0, row.value}));
        }
    }

    // No buddy: nothing at all.
    ClearNotices();
    // Field 4 with value 0 would raise the partner event for a buddy, so this also shows that the
    // buddy is looked up before that event is raised.
    ReceiveBytes(1281, Builder().u64(kSecondOpponent).u8(4).u32(0));
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(Social().FindBuddy(kSecondOpponent), nullptr);
}

TEST_F(SocialitySpecTest, StatusChangesSetTheOnlineFlagAndAlwaysNotify)
{
    // The record stores the low byte of the status, while the notice sends one bit that says
    // whether the whole status is nonzero. So 0x102 is stored as 2 and sent as 1, and 0x100 is
    // stored as 0 but still sent as 1.
    const struct {
        const char* what;
        bool buddy;
        uint32_t status;
        uint8_t online;
        uint32_t bit;
    } rows[] = {
        {"online", true, 1, 1, 1},
        {"the low byte is stored", true, 0x102, 2, 1},
        {"a status with a zero low byte is stored as offline but sent as set", true, 0x100, 0, 1},
        {"offline", true, 0, 0, 0},
        {"no buddy", false, 1, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Social().ClearAll();
        // The online byte starts as 0x55, which no row expects, so even a stored 0 proves that the
        // message wrote it.
        if (row.buddy)
            Buddies({BuddyBytes(kOpponent, "Opp", 0x55)});
        ClearNotices();
        ReceiveBytes(1235, Builder().u64(0x0000000900000000ull | kOpponent).u32(0xABCD).u32(row.status));
        if (row.buddy) {
            EXPECT_EQ(Social().FindBuddy(kOpponent)->byOnline, row.online);
        } else {
            EXPECT_EQ(Social().FindBuddy(kOpponent), nullptr);
        }
        const Notice notice = OnlyNotice(INLMSG_NOTIFY_CHAR_STATUS);
        EXPECT_EQ(notice.nFlags, 1u);
        auto payload = notice.Payload();
        EXPECT_EQ(payload.U32(), kOpponent);
        // Here the id's high word 9 is passed on, unlike in the notice for a removed relation.
        EXPECT_EQ(payload.U32(), 9u);
        EXPECT_EQ(payload.U32(), 0xABCDu);
        // A single bit ends this payload, so it is read piece by piece and not as a list of whole
        // words.
        EXPECT_EQ(payload.Bits(1), row.bit);
        EXPECT_TRUE(payload.AtEnd());
    }
}

TEST_F(SocialitySpecTest, BuddyListsAreStoredAndTellTheGuildWindowOnlyAboutMembers)
{
    // The notice depends on whether any id in the message is in the guild's member set. It is
    // raised once however many match, and an empty list matches none.
    const struct {
        const char* what;
        std::vector<uint32_t> ids;
        std::set<uint32_t> members;
        bool notified;
    } rows[] = {
        {"strangers change the map silently", {700, 701}, {}, false},
        {"strangers beside other members", {700}, {800}, false},
        {"one member among two", {700, 701}, {701}, true},
        {"two members: one notice", {700, 701}, {700, 701}, true},
        {"an empty list", {}, {700}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Social().ClearAll();
        m_pGang->m_Set = row.members;
        std::vector<Bytes> records;
        for (uint32_t id : row.ids)
            records.push_back(BuddyBytes(id, "b" + std::to_string(id)));
        ClearNotices();
        Buddies(records);
        EXPECT_EQ(NoticeEvents(), row.notified ? std::vector<uint32_t>{INLMSG_GANG_BUDDY_UPDATE}
                                               : std::vector<uint32_t>{});
        // Strangers are stored as well; membership decides only the notice.
        EXPECT_EQ(Social().GetBuddyMap().size(), row.ids.size());
        for (uint32_t id : row.ids)
            ASSERT_NE(Social().GetBuddy(id), nullptr);
    }

    // A record arriving again overwrites the whole record.
    Buddies({BuddyBytes(700, "old", 1, 10)});
    Buddies({BuddyBytes(700, "new", 0, 20)});
    const BuddyInfoEntry* buddy = Social().FindBuddy(700);
    ASSERT_NE(buddy, nullptr);
    EXPECT_EQ(BuddyName(*buddy), "new");
    EXPECT_EQ(BuddyLevel(*buddy), 20);
    EXPECT_FALSE(IsBuddyOnline(*buddy));
    // These words show that the fields sit where the wire has them: the support writes 0xA0 + i
    // for its first words, so i = 10 gives 0xAA, and 0xD0 is the last word of the record.
    EXPECT_EQ(buddy->nGangCounter1, 0xAAu);
    EXPECT_EQ(buddy->nGangCounter2, 0xD0u);
}

TEST_F(SocialitySpecTest, LookUpsByIdNameAndMask)
{
    // Asked before any buddy or relation has arrived, the look-ups must answer with nothing found.
    EXPECT_EQ(Social().FindBuddyByName("Opp"), nullptr);
    EXPECT_FALSE(Social().HasRelationByName("Opp", 0xFFFFFFFFu));
    // The third name fills its 36 bytes and leaves no room for a terminator, so comparing it must
    // stop at the field's end.
    Buddies({BuddyBytes(700, "Opp", 1), BuddyBytes(701, "Other", 0), BuddyBytes(702, std::string(36, 'L'), 1)});
    // First fields name the buddy whose online flag counts.
    Relations({{700, 700, 0x1, 100, 0},
               {701, 701, 0x2 | 0x10, 5, 0},
               {700, 703, 0x2, 7, 0},
               {999, 704, 0x2 | 0x40, 0xFFFFFFFFu, 0}});
    // Relation 700 lacks flag 2, so its 100 stays out of the sum: 5 + 7 + 0xFFFFFFFF wraps to 11.
    // Mask 0x2 matches 701, 703 and 704. Of their first fields, 701 is offline, 700 is online and
    // 999 is no buddy, so one counts as online. Mask 0x41 needs only one of its bits, which 700
    // and 704 have.
    const struct {
        const char* what;
        // A function, so that the look-up runs inside the loop under the row's trace and not while
        // the table is being built.
        std::function<uint32_t()> ask;
        uint32_t answer;
    } rows[] = {
        {"by name", [&] { return BuddyCharId(*Social().FindBuddyByName("Opp")); }, 700},
        {"a full 36-byte name", [&] { return BuddyCharId(*Social().FindBuddyByName(std::string(36, 'L'))); }, 702},
        {"a prefix is no name", [&] { return uint32_t(Social().FindBuddyByName("Op") != nullptr); }, 0},
        {"case matters", [&] { return uint32_t(Social().FindBuddyByName("opp") != nullptr); }, 0},
        {"a friend by flag 1", [&] { return uint32_t(Social().IsFriend(700)); }, 1},
        {"flag 2 is not asked by IsFriend", [&] { return uint32_t(Social().IsFriend(701)); }, 0},
        {"no relation", [&] { return uint32_t(Social().HasRelation(702, 0xFFFFFFFFu)); }, 0},
        {"mask intersects", [&] { return uint32_t(Social().HasRelation(701, 0x50)); }, 1},
        {"mask misses", [&] { return uint32_t(Social().HasRelation(701, 0x41)); }, 0},
        {"by name and mask", [&] { return uint32_t(Social().HasRelationByName("Other", 0x10)); }, 1},
        {"unknown name", [&] { return uint32_t(Social().HasRelationByName("Nobody", 0xFF)); }, 0},
        {"flag 2 values wrap in 32 bits", [&] { return Social().SumRelationValues(); }, 5 + 7 - 1},
        {"count by mask", [&] { return Social().CountRelations(0x2, 0); }, 3},
        {"count online by first field", [&] { return Social().CountRelations(0x2, 1); }, 1},
        {"count of several bits", [&] { return Social().CountRelations(0x41, 0); }, 2},
        {"count of nothing", [&] { return Social().CountRelations(0, 0); }, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.ask(), row.answer);
    }
}

TEST_F(SocialitySpecTest, ClearingAndSweeping)
{
    Buddies({BuddyBytes(700, "Opp")});
    // Flags 0x10, 0x11 and 0x2: the sweep takes every relation that has bit 0x10, even the one
    // that also has 0x01, and removes it whole instead of clearing the bit.
    Relations({{0, 700, 0x10, 1, 0}, {0, 701, 0x11, 1, 0}, {0, 702, 0x2, 1, 0}});
    ReceiveBytes(1445, Builder().u16(1).u32(1).u32(2).chars(64, "Head"));
    ClearNotices();

    Social().RemoveFlag16Relations();
    EXPECT_EQ(RelationIds(), std::vector<uint32_t>{702});
    // One notice for the whole sweep, although two relations went.
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NOTIFY_CHAR_RELATION});
    ClearNotices();

    // The world's end keeps it all.
    ReleaseAllDataObjects();
    // Any notices from the release are dropped, so that the silence of ClearAll can be checked
    // further down.
    ClearNotices();
    EXPECT_EQ(Social().GetBuddyMap().size(), 1u);
    EXPECT_EQ(RelationIds(), std::vector<uint32_t>{702});

    // Empties buddies and relations and has the clan spec clear itself, all without a notice. The
    // guild post names survive this and need their own call, ClearGuildTitleNames.
    Social().ClearAll();
    EXPECT_TRUE(Social().GetBuddyMap().empty());
    EXPECT_TRUE(Social().GetRelationMap().empty());
    EXPECT_EQ(Social().GetGuildTitleNames().size(), 1u);
    EXPECT_EQ(m_pClan->m_nClears, 1);
    EXPECT_EQ(m_pGang->m_nClears, 0); // the silent reset, not the clearing
    EXPECT_TRUE(Notices().empty());
    Social().ClearGuildTitleNames();
    EXPECT_TRUE(Social().GetGuildTitleNames().empty());

    // Without guild and clan specs.
    g_pGangSpec = nullptr;
    // The spec reaches both through these globals, so it has to cope with null. The fixture puts
    // the saved pointers back at teardown.
    g_pClanSpec = nullptr;
    Social().ClearAll();
    EXPECT_EQ(m_pClan->m_nClears, 1);
}

TEST_F(SocialitySpecTest, GuildPostNamesAreListedAndRenamed)
{
    // The list is kept as sent, in order and with duplicates: the first and third entries share
    // the pair 1 and 2.
    ReceiveBytes(1445, Builder()
                           .u16(3)
                           .u32(1).u32(2).chars(64, "Head")
                           .u32(3).u32(4).chars(64, "Hand")
                           .u32(1).u32(2).chars(64, "Twin"));
    EXPECT_EQ(NoticeEvents(),
              (std::vector<uint32_t>{INLMSG_S2C_GUILD_TITLE_NAME_LIST, INLMSG_C2C_NOTIFY_GUILD_TITLE_NAME_REFRESH}));
    // Writes each entry as its two numbers and its text, so a whole list can be compared at once.
    auto names = [&] {
        std::vector<std::string> out;
        for (const GuildTitleNameEntry& e : Social().GetGuildTitleNames())
            out.push_back(std::to_string(e.nValue1) + ":" + std::to_string(e.nValue2) + " " +
                          std::string(Codec::FieldText(e.szTitle)));
        return out;
    };
    // Fills the 64-byte field with no terminator, and must come back whole from both the list and
    // the notice.
    const std::string full(64, 'F');
    // A rename reaches every entry with the same pair, so both 1:2 entries become "Chief". The
    // order within the pair matters: 2:1 matches none and is appended. Each row starts from the
    // list the row before left.
    const struct {
        uint32_t first, second;
        std::string name;
        std::vector<std::string> after;
    } rows[] = {
        {1, 2, "Chief", {"1:2 Chief", "3:4 Hand", "1:2 Chief"}},
        {2, 1, "Swapped", {"1:2 Chief", "3:4 Hand", "1:2 Chief", "2:1 Swapped"}},
        {3, 4, full, {"1:2 Chief", "3:4 " + full, "1:2 Chief", "2:1 Swapped"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ClearNotices();
        ReceiveBytes(1446, Builder().u32(row.first).u32(row.second).chars(64, row.name));
        EXPECT_EQ(names(), row.after);
        std::vector<Notice> notices = TakeNotices();
        // The list of notices must be right before its first element is read below.
        ASSERT_EQ(EventsOf(notices),
                  (std::vector<uint32_t>{INLMSG_S2C_NOTIFY_GUILD_TITLE_NAME, INLMSG_C2C_NOTIFY_GUILD_TITLE_NAME_REFRESH}));
        auto payload = notices[0].Payload();
        EXPECT_EQ(payload.U32(), row.first);
        EXPECT_EQ(payload.U32(), row.second);
        EXPECT_EQ(ReadText(payload), row.name);
        EXPECT_TRUE(payload.AtEnd());
    }

    // A new list replaces the old one.
    ReceiveBytes(1445, Builder().u16(0));
    EXPECT_TRUE(names().empty());
}

TEST_F(SocialitySpecTest, DuelMessagesAreRelayed)
{
    ReceiveBytes(1397, Builder().u32(5));
    Notice notice = OnlyNotice(INLMSG_S2C_PEACEDUEL_START);
    EXPECT_EQ(notice.nFlags, 1u);
    EXPECT_TRUE(notice.Payload().AtEnd());
    // The start message's contents are not needed: an empty payload raises the same notice as the
    // one with a word, and that word was not passed on.
    ReceiveBytes(1397, Builder());
    OnlyNotice(INLMSG_S2C_PEACEDUEL_START);

    ReceiveBytes(1398, Builder().u32(0xFEEDu));
    notice = OnlyNotice(INLMSG_S2C_PEACEDUEL_FINISH);
    EXPECT_EQ(notice.nFlags, 0u);
    // The finish message does pass its word on, and its notice has flags 0 where the start has 1.
    EXPECT_EQ(Words(notice), std::vector<uint32_t>{0xFEEDu});
}

TEST_F(SocialitySpecTest, DuelMarksEndTheOldOpponentsBeforeMarkingTheNewOne)
{
    const std::string self = Id(m_Self.m_hHandle);
    const std::string first = Id(m_Opponent.m_hHandle);
    const std::string second = Id(m_SecondOpponent.m_hHandle);
    // Two marks are in play: PVP_futou on the opponent and PVP_jian on the player. The rows share
    // one spec, and each expects the opponent remembered by the row before. The player's mark is
    // always stopped before it is played, even in the first row, while an opponent's is stopped
    // only if one is remembered.
    const struct {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> effects;
        uint32_t remembered;
    } rows[] = {
        {"a first duel",
         [&] { Social().ApplyDuelEffects(kOpponent); },
         {"play PVP_futou " + first + " flags 3", "stop PVP_jian " + self, "play PVP_jian " + self + " flags 3"},
         kOpponent},
        {"a second duel ends the first mark first",
         [&] { Social().ApplyDuelEffects(kSecondOpponent); },
         {"stop PVP_futou " + first, "play PVP_futou " + second + " flags 3", "stop PVP_jian " + self,
          "play PVP_jian " + self + " flags 3"},
         kSecondOpponent},
        {"an opponent not in the world is not remembered",
         [&] { Social().ApplyDuelEffects(12345); },
         {"stop PVP_futou " + second, "stop PVP_jian " + self, "play PVP_jian " + self + " flags 3"},
         0},
        {"the end of a duel keeps the remembered opponent",
         [&] {
             // Brings back a remembered opponent, since the row before left 0. The notices are
             // then cleared so that only the effects of the ending are compared. The ending stops
             // the mark of the opponent it is given, 901, and leaves 900 remembered.
             Social().ApplyDuelEffects(kOpponent);
             ClearNotices();
             Social().EndDuelEffects(kSecondOpponent);
         },
         {"stop PVP_futou " + second, "stop PVP_jian " + self},
         kOpponent},
        {"ending an absent opponent ends the player's mark",
         [&] { Social().EndDuelEffects(12345); },
         {"stop PVP_jian " + self},
         kOpponent},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ClearNotices();
        row.call();
        EXPECT_EQ(Effects(), row.effects);
        EXPECT_EQ(Social().GetDuelOpponent(), row.remembered);
    }

    // Without a main player only the opponents are marked.
    m_pObjects->SetPlayer(nullptr, kPlayerId);
    ClearNotices();
    // The rows left the first opponent remembered, which is why its mark is stopped here before
    // the second one's is played.
    Social().ApplyDuelEffects(kSecondOpponent);
    EXPECT_EQ(Effects(), (std::vector<std::string>{"stop PVP_futou " + first, "play PVP_futou " + second + " flags 3"}));
}

TEST_F(SocialitySpecTest, ShortMessagesChangeNothing)
{
    Buddies({BuddyBytes(700, "Opp", 1, 30)});
    Relations({{0, 700, 0x3, 10, 0}});
    ReceiveBytes(1445, Builder().u16(1).u32(1).u32(2).chars(64, "Head"));
    // Taken before any short message arrives, to be compared with the record after each row.
    const std::string before = Describe(*Social().FindBuddy(700));
    ClearNotices();
    Bytes cutBuddy = BuddyBytes(701, "New");
    // One byte less than a whole record is enough for the message to be refused.
    cutBuddy.pop_back();
    // Each payload ends before its format does. Where the count says 2 and one whole record
    // follows, that record must not be stored either: a list is taken complete or not at all. The
    // relation row lacks only its trailing byte.
    const struct {
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {1233, Builder().u16(1).add(cutBuddy)},
        {1233, Builder().u16(2).add(BuddyBytes(701, "New"))},
        {1232, Builder().u16(1).u32(0).u32(701).u32(1).u32(1)},
        {1234, Builder().u64(700)},
        {1182, Builder().u32(700)},
        {1235, Builder().u64(700).u32(1)},
        {1281, Builder().u64(700).u8(1)},
        {1398, Builder().u16(1)},
        {1445, Builder().u16(2).u32(5).u32(6).chars(64, "X")},
        {1446, Builder().u32(1).u32(2)},
    };
    // The state is not rebuilt between rows, because each row must leave it untouched; after a
    // failure, later rows may fail for the same cause.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ReceiveBytes(row.id, row.payload);
        EXPECT_TRUE(Notices().empty());
        EXPECT_EQ(Social().GetBuddyMap().size(), 1u);
        EXPECT_EQ(Describe(*Social().FindBuddy(700)), before);
        EXPECT_EQ(RelationIds(), std::vector<uint32_t>{700});
        EXPECT_EQ(FlagsOf(700), 0x3u);
        EXPECT_EQ(Social().GetRelationMap().at(700).nValue, 10u);
        // The size is asserted first because the next line reads element 0. It also shows that a
        // cut list does not empty the old one.
        ASSERT_EQ(Social().GetGuildTitleNames().size(), 1u);
        EXPECT_EQ(Codec::FieldText(Social().GetGuildTitleNames()[0].szTitle), "Head");
    }
}

} // namespace
