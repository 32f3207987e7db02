// The activity spec (activity list, enrolment, instance counters, awards),
// the online reward and double experience against the headless engine.
#include "MarketSpecTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "ActivityDAO.h"
#include "DaoDoubleExpTime.h"
#include "GangSpec.h"
#include "LoginMessages.h"
#include "OLRewardSpec.h"
#include "ServerClock.h"
#include "SpecPointers.h"
#include "SystemInfoSpec.h"

namespace {

using wire::Builder;

// The fixture's wall clock: 2023-11-14 22:13:20 UTC, 06:13:20 on 2023-11-15
// in the fixed zone UTC+8, whose day ends 63999 seconds later.
constexpr int64_t kNow = 1'700'000'000;
// 06:13:20 is second 22400 of the day and 23:59:59 is second 86399, which gives the difference of
// 63999.
constexpr int64_t kEndOfDay = 1'700'063'999;

// An activity record as the server sends it.
struct Act {
    uint32_t id = 1;
    uint32_t allDay = 1;
    // A minute ahead of the clock and with level counters, so a default record counts as open and
    // a test sets only the fields it is about.
    uint32_t start = uint32_t(kNow + 60);
    uint32_t counterA = 0;
    uint32_t counterB = 0;
    uint16_t state = 0;
    // At 0, an update with owner 0 is dropped; an update for the guild is taken all the same.
    uint32_t present = 1;
    // Routes a state update: 0 goes to the activity list, 1 to the guild's states, and 2 to
    // neither.
    uint32_t owner = 0;
    int32_t enrolled = 0;
    int32_t limit = 10;
    std::string text = "Race";
};

// Writes one record of 304 bytes: 8 for id, filler and state, 32 for eight words, 256 of
// fixed-width text and 8 for the enrolment numbers. The fillers 0x55, 7 and 8 are checked again
// where the list is decoded, so change both together.
void PutAct(Builder& b, const Act& a)
{
    b.u32(a.id).u16(0x55).u16(a.state);
    b.u32(a.allDay).u32(a.start).u32(a.counterA).u32(a.counterB).u32(a.present).u32(7).u32(8).u32(a.owner);
    b.chars(256, a.text).u32(uint32_t(a.enrolled)).u32(uint32_t(a.limit));
}

// Runs the market fixture inside a fixed time zone and adds builders for the server's activity
// messages. List, StateUpdate and Counters encode records and deliver them as received bytes; the
// tests then read the notices, the activity data object and the guild's states. Day-end rules
// depend on local time, so the zone surrounds the base fixture's whole life.
class ActivitySpecTest : public MarketSpecTest {
public:
    void SetUp() override
    {
        // The sign follows the POSIX convention, where UTC-8 means eight hours ahead of UTC. It is
        // set before the base fixture starts, so nothing there sees the machine's own zone.
        m_Zone.emplace("UTC-8");
        MarketSpecTest::SetUp();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the base fixture is taken down while the zone still holds.
        MarketSpecTest::TearDown();
        m_Zone.reset();
    }

    CActivityDAO& Acts() { return *g_pActivityDao; }
    const std::vector<ActivityEntry>& GuildStates() { return g_pGangSpec->GetActivityStates(); }

    // A 16-bit count and then the records. Each call replaces the whole list, as the list test
    // proves.
    void List(const std::vector<Act>& acts)
    {
        Builder b;
        b.u16(uint16_t(acts.size()));
        for (const Act& a : acts)
            PutAct(b, a);
        ReceiveBytes(1184, b.bytes());
    }
    // A single record with no count in front, unlike the list message.
    void StateUpdate(const Act& a)
    {
        Builder b;
        PutAct(b, a);
        ReceiveBytes(1367, b.bytes());
    }
    // Each entry is four words, the instance id and three values, behind a 16-bit count.
    void Counters(const std::vector<std::array<uint32_t, 4>>& entries)
    {
        Builder b;
        b.u16(uint16_t(entries.size()));
        for (const auto& e : entries)
            b.u32(e[0]).u32(e[1]).u32(e[2]).u32(e[3]);
        ReceiveBytes(1412, b.bytes());
    }
    // A message the network worker stamped `waitedMs` ago.
    void ReceiveWaited(uint16_t messageId, const Bytes& payload, uint64_t waitedMs)
    {
        auto* buffer = new CPacketBuffer();
        buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + payload.size() + 16), messageId, 0);
        buffer->AppendBytes(payload.data(), int32_t(payload.size()));
        // The length can be written only after the payload is appended, since it covers header and
        // payload.
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        // Dating the message back makes it look as if it had sat in the queue for waitedMs.
        StoreLE64(buffer->GetData() + PACKET_HDR_TIME, CServerClock::GetLocalTimeMs() - waitedMs);
        // Leaves the read position on the first payload byte, past the header, before the buffer
        // is handed to Deliver.
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        Deliver(buffer);
    }
    void CloseGame()
    {
        // The disconnect leaves messages and notices of its own, which are thrown away so that a
        // test sees just its own.
        Receive(CltDisconnectIndicatePacket::kId, 0, uint32_t(0), uint32_t(0));
        TakeSent();
        ClearNotices();
    }
    std::vector<uint32_t> Ids()
    {
        std::vector<uint32_t> ids;
        for (const ActivityEntry& entry : Acts().GetActivityList())
            ids.push_back(entry.nActId);
        return ids;
    }

    // Optional so that the zone can begin in SetUp and end in TearDown instead of living as long
    // as the fixture object.
    std::optional<FixedTimeZone> m_Zone;
};

TEST_F(ActivitySpecTest, TheClockAndZoneAreTheFixtures)
{
    ASSERT_EQ(int64_t(g_pSystemInfoSpec->GetServerTime() / 1000), kNow);
    struct tm local {};
    ASSERT_TRUE(win_localtime64(kNow, &local));
    // In UTC it is still 22:13 on the 14th, so hour 6 on the 15th proves that the zone is in
    // force.
    EXPECT_EQ(local.tm_hour, 6);
    EXPECT_EQ(local.tm_mday, 15);
}

// --- requests --------------------------------------------------------------------------------

TEST_F(ActivitySpecTest, RequestsSendTheirMessages)
{
    struct Case {
        uint32_t event;
        // Each field is a bit width and a value; a width of 0 marks a text, given as the third
        // member.
        std::vector<MarketSpecTest::Field> fields;
        uint16_t id;
        Bytes payload;
        int result;
    };
    // Several values are chosen to show conversions: 0x1FF and 0x104 are cut to their low bytes
    // 0xFF and 4, 0xFFFFFFFF widens to 64 bits without sign extension, and the double experience
    // value 7 becomes 1. Asking for the list sends the id 0xFFFFFFFF, and so does the midnight
    // event.
    const Case cases[] = {
        {INLMSG_C2D_RANK_REWARD_SELECT, {{32, 7}, {0, 0, "rank"}}, 181,
         Builder().u64(kPlayerId).str("rank").u32(7).bytes(), 1},
        {INLMSG_C2D_SCRIPT_QUERY, {{32, 0xFFFFFFFF}, {32, 6}}, 131, Builder().u64(0xFFFFFFFFull).u32(6).bytes(), 1},
        {INLMSG_ACTIVITY_ENROLL, {{32, 9}}, 127, Builder().u32(9).bytes(), 1},
        {INLMSG_ACTIVITY_REQUEST_LIST, {}, 128, Builder().u32(0xFFFFFFFF).bytes(), 1},
        {INLMSG_ACTIVITY_REQUEST_LEAVE, {{32, 9}}, 183, Builder().u32(9).bytes(), 1},
        {INLMSG_AWARD_TOKEN_RESPONSE, {{32, 3}, {32, 0x1FF}, {0, 0, "tok"}}, 135,
         Builder().u32(3).u8(0xFF).str("tok").bytes(), 1},
        {INLMSG_AWARD_CONFIRM, {{32, 1}, {32, 2}, {32, 3}, {32, 0x104}}, 136,
         Builder().u32(1).u32(2).u32(3).u8(4).bytes(), 1},
        {INLMSG_NTFY_TIME_ZERO, {}, 128, Builder().u32(0xFFFFFFFF).bytes(), 1},
        {INLMSG_ONLINE_REWARD_GAIN_REQUEST, {}, 175, {}, 1},
        {INLMSG_DOUBLEEXPTIME_REQUEST, {{32, 0}}, 225, Builder().u8(0).bytes(), 1},
        {INLMSG_DOUBLEEXPTIME_REQUEST, {{32, 7}}, 225, Builder().u8(1).bytes(), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RequestFields(c.event, c.fields), c.result) << c.event;
        // Comparing the whole list also proves that each request sends exactly one message.
        EXPECT_EQ(TakePayloads(), (Payloads{{c.id, c.payload}})) << c.event;
    }
}

TEST_F(ActivitySpecTest, ARankRewardTextIsCutAt260Bytes)
{
    const std::string text(300, 'x');
    RequestFields(INLMSG_C2D_RANK_REWARD_SELECT, {{32, 1}, {0, 0, text.c_str()}});
    // 259 characters and the terminator fill the 260 bytes.
    EXPECT_EQ(TakePayloads(), (Payloads{{181, Builder().u64(kPlayerId).str(text.substr(0, 259)).u32(1).bytes()}}));
}

TEST_F(ActivitySpecTest, WithTheGameClosedRequestsSendNothing)
{
    CloseGame();
    struct Case {
        uint32_t event;
        int result;
    };
    // The result does not tell whether something was sent: the last four requests still return 1
    // with the game closed, the others return 0.
    const Case cases[] = {
        {INLMSG_ACTIVITY_ENROLL, 0},         {INLMSG_ACTIVITY_REQUEST_LIST, 0}, {INLMSG_ACTIVITY_REQUEST_LEAVE, 0},
        {INLMSG_AWARD_TOKEN_RESPONSE, 0},    {INLMSG_AWARD_CONFIRM, 0},         {INLMSG_NTFY_TIME_ZERO, 0},
        {INLMSG_C2D_SCRIPT_QUERY, 1},        {INLMSG_C2D_RANK_REWARD_SELECT, 1},
        {INLMSG_ONLINE_REWARD_GAIN_REQUEST, 1}, {INLMSG_DOUBLEEXPTIME_REQUEST, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RequestU32s(c.event, {1, 1, 1, 1}), c.result) << c.event;
    // Checked once after the loop, so it covers all ten requests.
    EXPECT_TRUE(TakeSent().empty());
}

// Called directly, 0 is sent as 1 and 3 as 0. The request event with 0 sends 0, so the value is
// inverted once more on that path; changing one side alone would flip the meaning.
TEST_F(ActivitySpecTest, DoubleExperienceAsksWithTheInvertedFlag)
{
    CDaoDoubleExpTime& dx = *g_pDaoDoubleExpTime;
    EXPECT_EQ(dx.RequestDoubleExpTime(0), 1);
    EXPECT_EQ(dx.RequestDoubleExpTime(3), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{225, {1}}, {225, {0}}}));
}

// --- instance counters -------------------------------------------------------------------------

TEST_F(ActivitySpecTest, CountersAreAskedForOnlyAfterTheServersOwnAndFifteenMinutes)
{
    struct Step {
        const char* what;
        uint64_t advanceMs;
        bool counters; // the server's counters arrive before the request
        bool sends;
    };
    // The steps share one clock and build on each other, so their order matters. Before the first
    // counters no wait is running, and even a day later nothing is asked. The bound is strict:
    // 900000 ms after the counters is too early, 900001 sends. A sent request and newly arrived
    // counters both restart the wait.
    const Step steps[] = {
        {"unset", 0, false, false},
        {"unset a day later", 86'400'000, false, false},
        {"right after the counters", 0, true, false},
        {"15 minutes", 900'000, false, false},
        {"one more millisecond", 1, false, true},
        {"again at once", 0, false, false},
        {"15 minutes after the request", 900'001, false, true},
        {"new counters", 0, true, false},
        {"14 minutes later", 840'000, false, false},
    };
    for (const Step& s : steps) {
        KyvClockAdvance(s.advanceMs);
        // Counters arrive after the clock has moved and before the request, so the wait starts at
        // the step's own time.
        if (s.counters)
            Counters({{1, 0, 0, 0}});
        // The result is 1 even when the wait holds the request back.
        EXPECT_EQ(RequestU32s(INLMSG_REQ_INST_INFO_FIELD_UP, {}), 1) << s.what;
        const Payloads expected = s.sends ? Payloads{{234, {}}} : Payloads{};
        EXPECT_EQ(TakePayloads(), expected) << s.what;
    }
}

TEST_F(ActivitySpecTest, AFailedCounterRequestStillRestartsTheWait)
{
    Counters({{1, 0, 0, 0}});
    // Just past the wait, so the next request would go out if the game were open.
    KyvClockAdvance(900'001);
    CloseGame();
    EXPECT_EQ(RequestU32s(INLMSG_REQ_INST_INFO_FIELD_UP, {}), 1);
    // Reopens the connection; whatever that sends is dropped on the next line.
    OpenSlot(0, 1);
    TakeSent();
    // Exactly 15 minutes after the failed attempt nothing goes out, though 30 minutes have passed
    // since the counters. One millisecond more does it, so the failure itself restarted the wait.
    KyvClockAdvance(900'000);
    RequestU32s(INLMSG_REQ_INST_INFO_FIELD_UP, {});
    EXPECT_TRUE(TakePayloads().empty());
    KyvClockAdvance(1);
    RequestU32s(INLMSG_REQ_INST_INFO_FIELD_UP, {});
    EXPECT_EQ(TakePayloads(), (Payloads{{234, {}}}));
}

TEST_F(ActivitySpecTest, CountersReplaceByIdOrJoinAndAreNotifiedInOrder)
{
    Counters({{5, 1, 2, 3}, {6, 4, 5, 6}});
    // One notice per entry, not one per message.
    EXPECT_EQ(EventsOf(Notices()), (std::vector<uint32_t>{528, 528}));
    ClearNotices();
    // Id 6 is known and is overwritten in its place; id 2 is new and goes to the end. The list
    // becomes 5, 6, 2, while the notices follow the message's order, 6 and then 2.
    Counters({{6, 7, 8, 9}, {2, 0, 0, 1}});
    std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].nEvent, uint32_t(INLMSG_INSTANCE_INFO_FIELD_UP));
    EXPECT_EQ(notices[0].Payload().U32(), 6u);
    EXPECT_EQ(notices[1].Payload().U32(), 2u);

    const std::vector<InstanceCountEntry>& list = Acts().GetInstanceList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].nValue3, 3u);
    EXPECT_EQ(list[1].nInstanceId, 6u);
    EXPECT_EQ(list[1].nValue1, 7u);
    EXPECT_EQ(list[1].nValue3, 9u);
    EXPECT_EQ(list[2].nInstanceId, 2u);
    ASSERT_NE(Acts().FindInstance(2), nullptr);
    EXPECT_EQ(Acts().FindInstance(2)->nValue3, 1u);
    // An id that never arrived gives a null pointer, so callers have to test the result.
    EXPECT_EQ(Acts().FindInstance(3), nullptr);
}

TEST_F(ActivitySpecTest, TheInstanceListMessageIsOnlyRelayed)
{
    ReceiveBytes(1364, Builder().u32(1).u32(2).bytes());
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_INSTANCE_LIST_NOTIFY});
    // The message leaves no entry behind; the list is filled by the counter message.
    EXPECT_TRUE(Acts().GetInstanceList().empty());
}

// --- activity list ---------------------------------------------------------------------------------

TEST_F(ActivitySpecTest, TheListMessageReplacesTheList)
{
    List({{.id = 1}, {.id = 2}});
    // Nearly every field gets its own value, so two swapped fields would show. The text fills all
    // 256 bytes and leaves no terminator.
    List({{.id = 3, .allDay = 0, .start = 0x12345678, .counterA = 4, .counterB = 5, .state = 2, .enrolled = -2,
           .limit = 9, .text = std::string(256, 'T')}});
    EXPECT_EQ(EventsOf(TakeNotices()), (std::vector<uint32_t>{521, 521}));
    ASSERT_EQ(Acts().GetActivityList().size(), 1u);
    const ActivityEntry& e = Acts().GetActivityList()[0];
    EXPECT_EQ(e.nActId, 3u);
    EXPECT_EQ(e.wValue, 0x55);
    EXPECT_EQ(e.wState, 2);
    EXPECT_EQ(e.nAllDay, 0u);
    EXPECT_EQ(e.nStartTime, 0x12345678u);
    EXPECT_EQ(e.nCounterA, 4u);
    EXPECT_EQ(e.nCounterB, 5u);
    EXPECT_EQ(e.nStatePresent, 1u);
    EXPECT_EQ(e.nValue1, 7u);
    EXPECT_EQ(e.nValue2, 8u);
    EXPECT_EQ(e.nOwnerKind, 0u);
    // Built with an explicit length because a full text has no terminator to stop at.
    EXPECT_EQ(std::string(e.szText, sizeof(e.szText)), std::string(256, 'T'));
    EXPECT_EQ(e.nEnrolled, -2);
    EXPECT_EQ(e.nEnrollLimit, 9);
}

TEST_F(ActivitySpecTest, CanEnrollNeedsTheActivityAndRoomBelowItsLimit)
{
    // The rule is enrolled below limit, compared as signed numbers: -1 < 0 has room, 0 < -1 has
    // not. Record 5 guards against subtracting: 0x80000000 - 0x7FFFFFFF wraps to 1 and would look
    // like one free place.
    List({{.id = 1, .enrolled = 3, .limit = 4},
          {.id = 2, .enrolled = 4, .limit = 4},
          {.id = 3, .enrolled = -1, .limit = 0},
          {.id = 4, .enrolled = 0, .limit = -1},
          {.id = 5, .enrolled = 0x7FFFFFFF, .limit = int32_t(0x80000000)}});
    struct Case {
        uint32_t id;
        uint8_t can;
    };
    // The ids 99 and 0 are not in the list, and an unknown activity cannot be enrolled in.
    const Case cases[] = {{1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {99, 0}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Acts().CanEnroll(c.id), c.can) << c.id;
}

TEST_F(ActivitySpecTest, AnEnrolmentSetsCounterAOfEveryActivityWithItsIdOnlyOnSuccess)
{
    // Id 7 appears twice, to show that an enrolment updates every match and not just the first.
    List({{.id = 7, .counterA = 1}, {.id = 8, .counterA = 1}, {.id = 7, .counterA = 2}});
    ClearNotices();
    struct Case {
        uint32_t result;
        std::vector<uint32_t> counters;
    };
    // Result 3 is a failure and leaves the counters as they were; result 0 writes the message's
    // last word, 44, into both records with id 7 and skips id 8.
    const Case cases[] = {{3, {1, 1, 2}}, {0, {44, 1, 44}}};
    for (const Case& c : cases) {
        ReceiveBytes(1185, Builder().u32(7).u32(99).u32(c.result).u32(44).bytes());
        std::vector<uint32_t> counters;
        for (const ActivityEntry& entry : Acts().GetActivityList())
            counters.push_back(entry.nCounterA);
        EXPECT_EQ(counters, c.counters) << c.result;
        // The notice goes out for failure and success alike, with the activity id and the result
        // but without the new counter.
        Notice notice = OnlyNotice(INLMSG_ACTIVITY_ENROLL_REPONSE);
        auto payload = notice.Payload();
        EXPECT_EQ(payload.U32(), 7u);
        EXPECT_EQ(payload.U32(), c.result);
        EXPECT_TRUE(payload.AtEnd());
    }
}

TEST_F(ActivitySpecTest, StateUpdatesGoToTheListOrTheGuild)
{
    List({{.id = 1, .limit = 1}, {.id = 2, .limit = 2}});
    ClearNotices();
    struct Case {
        const char* what;
        Act update;
        std::vector<uint32_t> ids;
        int32_t limitOfSecond;
        size_t guildPuts;
    };
    // The cases run on one list and add up: id 3 joins in the second case and stays, and the limit
    // 20 set in the first must survive the later updates. Those carry 99 and 77 for the same id 2,
    // so a wrongly applied one would show.
    const Case cases[] = {
        {"replaces", {.id = 2, .limit = 20}, {1, 2}, 20, 0},
        {"joins", {.id = 3, .limit = 30}, {1, 2, 3}, 20, 0},
        {"carries nothing", {.id = 2, .present = 0, .limit = 99}, {1, 2, 3}, 20, 0},
        {"guild", {.id = 2, .present = 0, .owner = 1, .limit = 77}, {1, 2, 3}, 20, 1},
        {"other owner", {.id = 4, .owner = 2}, {1, 2, 3}, 20, 1},
    };
    for (const Case& c : cases) {
        StateUpdate(c.update);
        // Every update is announced, including those that change nothing.
        EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_ACTIVITY_STATE_UPDATE}) << c.what;
        EXPECT_EQ(Ids(), c.ids) << c.what;
        // Index 1 holds id 2 in every case, because a replacement keeps its place and new records
        // join at the end.
        EXPECT_EQ(Acts().GetActivityList()[1].nEnrollLimit, c.limitOfSecond) << c.what;
        EXPECT_EQ(GuildStates().size(), c.guildPuts) << c.what;
    }
    ASSERT_EQ(GuildStates().size(), 1u);
    EXPECT_EQ(GuildStates()[0].nActId, 2u);
    EXPECT_EQ(GuildStates()[0].nEnrollLimit, 77);
}

// --- open and next activities --------------------------------------------------------------------

TEST_F(ActivitySpecTest, OpenActivitiesEndAtTheLastSecondOfTheLocalDay)
{
    struct Case {
        const char* what;
        Act act;
        bool open;
    };
    const uint32_t now = uint32_t(kNow);
    const uint32_t end = uint32_t(kEndOfDay);
    // An all-day activity is open if it starts before 23:59:59; a timed one must also start later
    // than now. Either is closed when counter B minus counter A is positive as a signed number: 2
    // - 1 closes it, 0 and -1 do not, and 0x80000000 - 0 is negative and leaves it open. The start
    // is compared with the day's end as signed too, so 0x80000000 lies far in the past.
    const Case cases[] = {
        {"all day, starts in the last second but one", {.allDay = 1, .start = end - 1}, true},
        {"all day, starts at 23:59:59", {.allDay = 1, .start = end}, false},
        {"all day, starts tomorrow", {.allDay = 1, .start = end + 3600}, false},
        {"all day, started this morning", {.allDay = 1, .start = now - 3600}, true},
        {"timed, still to start", {.allDay = 0, .start = now + 1}, true},
        {"timed, starts now", {.allDay = 0, .start = now}, false},
        {"timed, started", {.allDay = 0, .start = now - 1}, false},
        {"timed, starts at 23:59:59", {.allDay = 0, .start = end}, false},
        {"used up", {.allDay = 1, .start = now, .counterA = 1, .counterB = 2}, false},
        {"counters level", {.allDay = 1, .start = now, .counterA = 2, .counterB = 2}, true},
        {"counter A ahead", {.allDay = 1, .start = now, .counterA = 3, .counterB = 2}, true},
        {"difference negative as signed", {.allDay = 1, .start = now, .counterA = 0, .counterB = 0x80000000}, true},
        {"start negative as signed", {.allDay = 1, .start = 0x80000000}, true},
        {"closed state still counts", {.allDay = 1, .start = now, .state = 2}, true},
    };
    int expected = 0;
    std::vector<Act> all;
    for (const Case& c : cases) {
        // Each record is first tried alone, so a failure names its case.
        List({c.act});
        EXPECT_EQ(Acts().CountOpenActivities(), c.open ? 1 : 0) << c.what;
        expected += c.open ? 1 : 0;
        all.push_back(c.act);
    }
    // Then all fourteen together, of which eight are open. They share the default id 1, so this
    // also shows that records are counted one by one and not per id.
    List(all);
    EXPECT_EQ(Acts().CountOpenActivities(), expected);
}

TEST_F(ActivitySpecTest, TheNextActivityStartsFirstAmongTheOpenOnes)
{
    const uint32_t now = uint32_t(kNow);
    struct Case {
        const char* what;
        std::vector<Act> acts;
        int32_t margin;
        // Empty when no activity should be found, which the function reports as a null pointer.
        std::optional<uint32_t> id;
    };
    // A margin of 0 sets no extra bound. Any other margin requires a start no later than now minus
    // the margin: with 60, now - 30 is out and now - 100 beats now - 60; with -100, now + 100
    // passes and now + 101 does not. Among those left the lowest start wins as an unsigned number,
    // so 0x80000000 comes last here although the open check reads it as negative.
    const Case cases[] = {
        {"none", {}, 0, std::nullopt},
        {"earliest to start",
         {{.id = 1, .allDay = 0, .start = now + 50}, {.id = 2, .allDay = 0, .start = now + 30},
          {.id = 3, .allDay = 0, .start = now + 40}},
         0, 2},
        {"state 2 is passed over",
         {{.id = 1, .allDay = 0, .start = now + 50}, {.id = 2, .allDay = 0, .start = now + 30, .state = 2}}, 0, 1},
        {"state 1 is not", {{.id = 1, .allDay = 0, .start = now + 50}, {.id = 2, .allDay = 0, .start = now + 30, .state = 1}},
         0, 2},
        {"a tie goes to the first",
         {{.id = 1, .allDay = 0, .start = now + 30}, {.id = 2, .allDay = 0, .start = now + 30}}, 0, 1},
        {"not open", {{.id = 1, .allDay = 0, .start = now - 5}, {.id = 2, .start = uint32_t(kEndOfDay)}}, 0, std::nullopt},
        {"earliest by unsigned order",
         {{.id = 1, .allDay = 1, .start = 0x80000000}, {.id = 2, .allDay = 1, .start = now - 100}}, 0, 2},
        {"margin: started long enough ago",
         {{.id = 1, .allDay = 1, .start = now - 30}, {.id = 2, .allDay = 1, .start = now - 60},
          {.id = 3, .allDay = 1, .start = now - 100}},
         60, 3},
        {"margin: one exactly at now minus margin", {{.id = 1, .allDay = 1, .start = now - 60}}, 60, 1},
        {"negative margin: starting soon enough",
         {{.id = 1, .allDay = 0, .start = now + 150}, {.id = 2, .allDay = 0, .start = now + 100}}, -100, 2},
        {"negative margin: not soon enough", {{.id = 1, .allDay = 0, .start = now + 101}}, -100, std::nullopt},
    };
    for (const Case& c : cases) {
        List(c.acts);
        const ActivityEntry* next = Acts().FindNextActivity(c.margin);
        if (!c.id) {
            EXPECT_EQ(next, nullptr) << c.what;
            continue;
        }
        // Stops the test on null, since the next line reads through the pointer.
        ASSERT_NE(next, nullptr) << c.what;
        EXPECT_EQ(next->nActId, *c.id) << c.what;
        // True for the tie case alone; there the result has to be the first list element itself.
        if (c.id == 1u && c.acts.size() == 2 && c.acts[0].start == c.acts[1].start) {
            EXPECT_EQ(next, &Acts().GetActivityList()[0]) << c.what;
        }
    }
}

// --- awards ------------------------------------------------------------------------------------------------

TEST_F(ActivitySpecTest, AwardRequestsAndAwardDataAreRelayed)
{
    ReceiveBytes(1217, Builder().u32(3).u32(0xABCD).bytes());
    Notice token = OnlyNotice(INLMSG_AWARD_TOKEN_REQUEST);
    auto tokenPayload = token.Payload();
    EXPECT_EQ(tokenPayload.U32(), 3u);
    EXPECT_EQ(tokenPayload.U32(), 0xABCDu);
    EXPECT_TRUE(tokenPayload.AtEnd());

    Builder award;
    award.u32(0x42).u32(1).u32(2).u32(3).u32(4).u32(5);
    // Each group starts with a 16-bit count, and its items are packed to 17 bytes: an id of 8, two
    // words and a byte. In the image each item takes 24 bytes.
    award.u16(2).u64(0x1122334455667788ull).u32(0xA1).u32(0xA2).u8(0xA3).u64(9).u32(0).u32(0).u8(0);
    award.u16(1).u64(0x99).u32(0xB1).u32(0xB2).u8(0xB3);
    award.chars(256, "Gift");
    ReceiveBytes(1218, award.bytes());

    // The record's image: five words, a gap to the 8-byte aligned items,
    // twelve items of 24 bytes (id, two words, a byte, a gap), the text.
    Bytes image(568, 0);
    // Writes the n low bytes of v at offset at, lowest byte first, so the expected image does not
    // depend on the struct's own definition.
    auto put = [&](size_t at, uint64_t v, size_t n) {
        for (size_t i = 0; i < n; ++i)
            image[at + i] = uint8_t(v >> (8 * i));
    };
    // The five words end at byte 20; bytes 20 to 23 stay zero as the gap before the items.
    for (uint32_t i = 0; i < 5; ++i)
        put(4 * i, i + 1, 4);
    put(24, 0x1122334455667788ull, 8);
    put(32, 0xA1, 4);
    put(36, 0xA2, 4);
    put(40, 0xA3, 1);
    put(48, 9, 8);
    // Six slots are reserved for each group, so the second begins at 24 + 6 * 24 = 168 even though
    // the first holds only two items.
    put(24 + 6 * 24, 0x99, 8);
    put(24 + 6 * 24 + 8, 0xB1, 4);
    put(24 + 6 * 24 + 12, 0xB2, 4);
    put(24 + 6 * 24 + 16, 0xB3, 1);
    // The text follows all twelve slots: 24 + 12 * 24 = 312, and 256 bytes more make the image's
    // 568.
    std::memcpy(&image[312], "Gift", 4);

    Notice info = OnlyNotice(INLMSG_AWARD_INFO);
    auto payload = info.Payload();
    // The message's first word travels ahead of the image and is not part of it.
    EXPECT_EQ(payload.U32(), 0x42u);
    Bytes sent;
    for (size_t i = 0; i < image.size(); ++i)
        sent.push_back(uint8_t(payload.Bits(8)));
    // Covers the gaps and unused slots as well, so they have to be zero in the notice.
    EXPECT_EQ(sent, image);
    EXPECT_TRUE(payload.AtEnd());

    // The same bytes read through the image's names.
    AwardInfoImage named;
    // Must hold before the copy, which would otherwise read or write past an end.
    ASSERT_EQ(sent.size(), sizeof(named));
    std::memcpy(&named, sent.data(), sizeof(named));
    EXPECT_EQ(named.nTitleId, 1u);
    EXPECT_EQ(named.nMoney, 2);
    EXPECT_EQ(named.nMoneyType, 3);
    EXPECT_EQ(named.nChooseCount[0], 4);
    EXPECT_EQ(named.nChooseCount[1], 5);
    EXPECT_EQ(named.stChoices[0][0].nItemKey, 0x1122334455667788ull);
    EXPECT_EQ(named.stChoices[0][0].nItemId, 0xA1u);
    EXPECT_EQ(named.stChoices[0][0].nCount, 0xA2);
    EXPECT_EQ(named.stChoices[0][0].byBound, 0xA3);
    EXPECT_EQ(named.stChoices[0][1].nItemKey, 9u);
    EXPECT_EQ(named.stChoices[1][0].nItemKey, 0x99u);
    EXPECT_EQ(named.stChoices[1][0].nItemId, 0xB1u);
    EXPECT_EQ(named.stChoices[1][0].nCount, 0xB2);
    EXPECT_EQ(named.stChoices[1][0].byBound, 0xB3);
    EXPECT_STREQ(named.szName, "Gift");
}

// --- online reward --------------------------------------------------------------------------------------

TEST_F(ActivitySpecTest, TheOnlineRewardTimerLosesTheTimeTheMessageWaited)
{
    struct Case {
        const char* what;
        uint32_t kind;
        uint32_t remaining;
        uint64_t waitedMs;
        std::vector<uint32_t> events;
        uint32_t sentRemaining;
    };
    // Kinds below 100 send two notices and pass the remaining time on unchanged. From 100 on, the
    // whole seconds waited are taken off: 300 s after 2500 ms gives 298, and 999 ms costs nothing.
    // A wait longer than the rest gives 0 instead of wrapping. The last case, 0xFFFFFFF0 - 2 =
    // 0xFFFFFFEE, shows that a large value is not taken for a negative one.
    const Case cases[] = {
        {"online reward", 5, 300, 2'000, {INLMSG_TYRO_REWARD_END, INLMSG_ONLINE_REWARD_NOTIFY}, 300},
        {"online reward, late", 99, 1, 9'000, {INLMSG_TYRO_REWARD_END, INLMSG_ONLINE_REWARD_NOTIFY}, 1},
        {"kind 100 is a tyro reward", 100, 300, 2'500, {INLMSG_TYRO_REWARD}, 298},
        {"under a second", 101, 300, 999, {INLMSG_TYRO_REWARD}, 300},
        {"exactly used up", 100, 10, 10'999, {INLMSG_TYRO_REWARD}, 0},
        {"waited longer than remained", 100, 1, 5'000, {INLMSG_TYRO_REWARD}, 0},
        {"remaining beyond the signed range", 200, 0xFFFFFFF0u, 2'000, {INLMSG_TYRO_REWARD}, 0xFFFFFFEEu},
    };
    for (const Case& c : cases) {
        ReceiveWaited(1292, Builder().u8(4).u32(c.remaining).u32(c.kind).u32(0xD).u32(0xE).u32(0xF).bytes(),
                      c.waitedMs);
        std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices), c.events) << c.what;
        // The kind of reward is read from the last notice, and back() on an empty vector would be
        // undefined.
        if (notices.empty())
            continue;
        auto payload = notices.back().Payload();
        EXPECT_EQ(payload.Bits(8), 4u) << c.what;
        // The two notices differ in layout. The online reward carries just the byte and the time;
        // the other puts the message's last word, 0xF, before the time and 0xD and 0xE after it.
        if (c.kind < 100) {
            EXPECT_EQ(payload.U32(), c.sentRemaining) << c.what;
        } else {
            EXPECT_EQ(payload.U32(), 0xFu) << c.what;
            EXPECT_EQ(payload.U32(), c.sentRemaining) << c.what;
            EXPECT_EQ(payload.U32(), 0xDu) << c.what;
            EXPECT_EQ(payload.U32(), 0xEu) << c.what;
        }
        EXPECT_TRUE(payload.AtEnd()) << c.what;
    }
}

// --- double experience -----------------------------------------------------------------------------------

TEST_F(ActivitySpecTest, DoubleExperienceRunsWhileTheServerAnswers0)
{
    CDaoDoubleExpTime& dx = *g_pDaoDoubleExpTime;
    struct Case {
        uint8_t answer;
        uint8_t running;
    };
    // The order covers a repeated 0, a stop by 2, a restart and a stop by 1: only the latest
    // answer counts, and any tested value but 0 stops it.
    const Case cases[] = {{0, 1}, {0, 1}, {2, 0}, {0, 1}, {1, 0}};
    for (const Case& c : cases) {
        ReceiveBytes(1387, {c.answer});
        Notice notice = OnlyNotice(INLMSG_DOUBLEEXPTIME_RESPONSE);
        // The answer arrives as one byte and is passed on as a 32-bit word.
        EXPECT_EQ(notice.Payload().U32(), c.answer);
        EXPECT_EQ(dx.m_bRunning, c.running) << int(c.answer);
    }
    // Set running first, so that the reset has something to clear.
    ReceiveBytes(1387, {0});
    dx.Reset();
    EXPECT_EQ(dx.m_bRunning, 0);
}

// --- hostile input ------------------------------------------------------------------------------------------

TEST_F(ActivitySpecTest, ShortMessagesChangeNothing)
{
    // Known values go in first, so a message that is applied in part would be noticed at the end.
    List({{.id = 1, .counterA = 5}});
    Counters({{1, 2, 3, 4}});
    ReceiveBytes(1387, {0});
    ClearNotices();
    Builder oneAct;
    PutAct(oneAct, {.id = 9});
    // The count promises two records and only one follows. Keeping the complete one would put id 9
    // into the list.
    Bytes truncatedList = Builder().u16(2).add(oneAct.bytes()).bytes();
    Bytes truncatedState = oneAct.bytes();
    // One byte short, cutting into the record's last field.
    truncatedState.resize(truncatedState.size() - 1);
    struct Case {
        uint16_t id;
        Bytes payload;
    };
    // Every payload ends before its message is complete. The counter message names two entries and
    // carries one, for id 1 with nines, so storing entries as they are read would overwrite the 2
    // checked below. The reward message lacks just its final word.
    const Case cases[] = {
        {1184, truncatedList},
        {1184, {}},
        {1185, Builder().u32(1).u32(0).u32(0).bytes()},
        {1367, truncatedState},
        {1217, Builder().u32(1).bytes()},
        {1218, Builder().u32(1).u32s(5).bytes()},
        {1412, Builder().u16(2).u32(1).u32(9).u32(9).u32(9).bytes()},
        {1292, Builder().u8(1).u32(1).u32(100).u32(0).u32(0).bytes()},
        {1387, {}},
    };
    for (const Case& c : cases) {
        ReceiveBytes(c.id, c.payload);
        // A message that cannot be read in full must not be announced either.
        EXPECT_TRUE(TakeNotices().empty()) << c.id;
    }
    ASSERT_EQ(Acts().GetActivityList().size(), 1u);
    EXPECT_EQ(Acts().GetActivityList()[0].nActId, 1u);
    EXPECT_EQ(Acts().GetActivityList()[0].nCounterA, 5u);
    ASSERT_EQ(Acts().GetInstanceList().size(), 1u);
    EXPECT_EQ(Acts().GetInstanceList()[0].nValue1, 2u);
    EXPECT_TRUE(GuildStates().empty());
    // Still running from the answer 0 given at the start; the empty answer must not stop it.
    EXPECT_EQ(g_pDaoDoubleExpTime->m_bRunning, 1);
}

} // namespace
