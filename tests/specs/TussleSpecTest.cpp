// The tussle spec: its relayed queue, entry, result and scoreboard messages,
// the member list with its selection and team-sign rules, the leave requests
// and the side effects shown on a player and its companion.
#include "ItemSpecTestSupport.h"

#include <array>
#include <string>

#include "MiscSpec.h"
#include "ServerClock.h"
#include "ServerUtilities.h"
#include "SpecPointers.h"
#include "TussleDao.h"

namespace {

using wire::Builder;

constexpr uint32_t kMember = 900;
constexpr uint32_t kOtherMember = 901;

class TussleSpecTest : public ItemSpecTest {
public:
    // The player and two other members are registered with the object manager. The companion gets
    // a handle but is not registered until the test that needs it. m_OtherMember has no engine
    // object, so effects cannot be checked on it. The notices are cleared last, so a test starts
    // with none from the registration.
    void SetUp() override
    {
        ItemSpecTest::SetUp();
        m_Self.m_hHandle = m_Engine.CreateTestObject("self");
        m_Member.m_hHandle = m_Engine.CreateTestObject("member");
        m_Companion.m_hHandle = m_Engine.CreateTestObject("companion");
        m_pObjects->SetPlayer(&m_Self, kPlayerId);
        m_pObjects->AddOtherPlayer(m_Member, MakeCharData(kMember));
        m_pObjects->AddOtherPlayer(m_OtherMember, MakeCharData(kOtherMember));
        ClearNotices();
    }

    CTussleDao& Tussle() { return *g_pTussleDao; }

    // A received message that waited this long in the queue.
    void ReceiveWaited(uint16_t messageId, const Bytes& payload, uint64_t waitedMs)
    {
        // The message is built by hand because its receive time must be chosen. The buffer is
        // given to Deliver and not freed here.
        auto* buffer = new CPacketBuffer();
        buffer->InitForSend(int32_t(PACKET_HEADER_SIZE + payload.size() + 16), messageId, 0);
        // The exit message has no payload, and an empty vector's data pointer may be null, so
        // nothing is appended for it.
        if (!payload.empty())
            buffer->AppendBytes(payload.data(), int32_t(payload.size()));
        // The length is written after the payload has been added, so that it covers the whole
        // message.
        StoreLE16(buffer->GetData() + PACKET_HDR_SIZE, uint16_t(buffer->GetLength()));
        // The receive time is set back by the wait, so the message looks as if it had been in the
        // queue for that long.
        StoreLE64(buffer->GetData() + PACKET_HDR_TIME, CServerClock::GetLocalTimeMs() - waitedMs);
        // The read position is put just behind the header, where a handler expects the first
        // payload field.
        buffer->Rewind();
        buffer->Skip(PACKET_HEADER_SIZE);
        Deliver(buffer);
    }
    // The message is ten bytes: a 64-bit id, then one byte each for sign and state.
    void MemberState(uint64_t id, uint8_t sign, uint8_t state)
    {
        ReceiveBytes(1406, Builder().u64(id).u8(sign).u8(state));
    }
    // Copies the member list into plain arrays in the list's own order, so a comparison covers the
    // order as well as the values.
    std::vector<std::array<uint32_t, 4>> Members()
    {
        std::vector<std::array<uint32_t, 4>> out;
        for (const TussleMemberEntry& m : Tussle().GetMembers())
            out.push_back({m.nIdLow, m.nIdHigh, m.nSign, m.nState});
        return out;
    }

    FakePlayer m_Self{kObjectKindServerPlayer};
    FakePlayer m_Member{kObjectKindOtherPlayer};
    FakePlayer m_OtherMember{kObjectKindOtherPlayer};
    FakeNpc m_Companion;
    // The one notice since the last clearing, of that event.
    Notice OnlyNotice(uint32_t eventId)
    {
        // Taking the notices also empties the list, so a second call would not find the same
        // notice again.
        std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices), std::vector<uint32_t>{eventId});
        // The check above does not stop the test, so an empty list is handled here instead of
        // calling front() on it.
        return notices.empty() ? Notice{} : notices.front();
    }
};

using Member = std::array<uint32_t, 4>;

TEST_F(TussleSpecTest, AMemberReportedTwiceIsUpdatedInPlace)
{
    MemberState(kMember, 1, 1);
    MemberState(kOtherMember, 0, 2);
    MemberState(kMember, 0, 2);
    // The third message changes the first entry to sign 0, state 2 and leaves it in first place.
    EXPECT_EQ(Members(), (std::vector<Member>{{kMember, 0, 0, 2}, {kOtherMember, 0, 0, 2}}));
}

// An id whose high word is not 0 is one member too: reported again and
// again it keeps one entry, updated in place, and the list stays as long as
// the ids reported.
TEST_F(TussleSpecTest, AnIdWithAHighWordKeepsOneEntry)
{
    // The low word 0x384 is 900, the same as kMember, and the high word is 7. The two ids differ
    // in the high word alone, so the list has to compare both words to keep them apart.
    const uint64_t highId = 0x0000000700000384ull;
    for (int i = 0; i < 50; ++i)
        MemberState(highId, uint8_t(i), 1);
    MemberState(kMember, 1, 1);
    // After fifty reports and another member's entry, this one must still find the first entry and
    // change it, giving two entries in all.
    MemberState(highId, 9, 3);
    EXPECT_EQ(Members(), (std::vector<Member>{{0x384, 7, 9, 3}, {kMember, 0, 1, 1}}));
}

TEST_F(TussleSpecTest, TheMemberStateIsRelayedAsItsSixteenBytes)
{
    MemberState(0x0000000500000384ull, 0xAB, 0xCD);
    const Notice notice = OnlyNotice(INLMSG_TUSSLE_MEM_STATE);
    EXPECT_EQ(notice.nFlags, 1u);
    // Ten bytes received become four words: the id is split into its low and high halves, and sign
    // and state are widened from a byte to 32 bits each.
    EXPECT_EQ(Words(notice), (std::vector<uint32_t>{0x384, 5, 0xAB, 0xCD}));
}

TEST_F(TussleSpecTest, AMemberOutOfTheFightStopsBeingTheSelectedTarget)
{
    struct Row {
        const char* what;
        uint64_t selected;
        uint64_t reported;
        uint8_t state;
        uint64_t after;
    };
    // States 3 and 4 clear the selection when the reported member is the selected one; state 2
    // does not. The player's own entry leaves it alone even in state 3. In the last row the
    // reported id is 0x100000384 and still clears the target 0x384, unlike the member list, which
    // tells such ids apart.
    const Row rows[] = {
        {"selected member, state 3", kMember, kMember, 3, 0},
        {"selected member, state 4", kMember, kMember, 4, 0},
        {"selected member, state 2", kMember, kMember, 2, kMember},
        {"another member, state 3", kMember, kOtherMember, 3, kMember},
        {"the player itself, state 3", kPlayerId, kPlayerId, 3, kPlayerId},
        {"the high word is not compared", kMember, 0x100000000ull | kMember, 3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(g_pMiscSpec->SelectTarget(row.selected), 1);
        MemberState(row.reported, 0, row.state);
        EXPECT_EQ(g_pMiscSpec->GetSelectedTargetId(), row.after);
        // Rows that keep their target would otherwise pass it on to the next row.
        g_pMiscSpec->ClearTarget();
    }
}

TEST_F(TussleSpecTest, TheTeamSignFollowsOnlyAfterThePlayersOwnEntry)
{
    // The player has no entry in the list yet, so there is no team sign to announce and the state
    // notice stands alone.
    MemberState(kMember, 1, 1);
    EXPECT_EQ(EventsOf(TakeNotices()), std::vector<uint32_t>{INLMSG_TUSSLE_MEM_STATE});
    MemberState(kPlayerId, 7, 1);
    std::vector<Notice> notices = TakeNotices();
    // The entry is stored before the notices are raised: the player's sign 7 is already known when
    // the team sign is announced, and that notice comes ahead of the state notice.
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_TUSSLE_TEAMSIGN, INLMSG_TUSSLE_MEM_STATE}));
    EXPECT_EQ(Words(notices[0]), std::vector<uint32_t>{7});
    // The report is about another member with sign 2, yet the team sign is announced again, still
    // with the player's 7.
    MemberState(kOtherMember, 2, 1);
    notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>{INLMSG_TUSSLE_TEAMSIGN, INLMSG_TUSSLE_MEM_STATE}));
    EXPECT_EQ(Words(notices[0]), std::vector<uint32_t>{7}) << "the player's own sign";
}

TEST_F(TussleSpecTest, ServerMessagesAreRelayed)
{
    struct Row {
        const char* what;
        uint16_t id;
        Bytes bytes;
        std::vector<uint32_t> events;
        Bytes payload; // of the last notice, byte by byte
    };
    // The first byte of "register", 9, is not relayed. "result" widens its bytes and its 16-bit
    // count to words, so the first record (3, 0x0A0B0C0D) takes eight bytes instead of five.
    // "info" raises two notices, and its opening word 1 is not in the last of them. The two bytes
    // of "info update" stay bytes.
    const Row rows[] = {
        {"register", 1399, Builder().u8(9).u32(0x11223344), {INLMSG_TUSSLE_QUEUE_START}, Bytes{0x44, 0x33, 0x22, 0x11}},
        {"uncomplete", 1400, Builder().u32(5), {INLMSG_TUSSLE_UNFINISHED}, Bytes{5, 0, 0, 0}},
        {"ignored", 1401, Builder().u32(5), {}, {}},
        {"exit", 1402, Bytes{}, {INLMSG_TUSSLE_EXIT_NOTIFY}, {}},
        {"result", 1403, Builder().u8(2).u16(2).u8(3).u32(0x0A0B0C0D).u8(4).u32(6), {INLMSG_TUSSLE_RESULT},
         Builder().u32(2).u32(2).u32(3).u32(0x0A0B0C0D).u32(4).u32(6)},
        {"result without records", 1403, Builder().u8(1).u16(0), {INLMSG_TUSSLE_RESULT}, Builder().u32(1).u32(0)},
        {"info", 1404, Builder().u32(1).u32(2).u32(3).u8(4).u8(5),
         {INLMSG_TUSSLE_ENTER_NOTIFY, INLMSG_TUSSLE_INFO_NOTIFY}, Builder().u32(2).u32(3).u32(2).u8(4).u8(5)},
        {"info update", 1405, Builder().u8(6).u8(7), {INLMSG_TUSSLE_INFO_UPDATE}, Bytes{6, 7}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ReceiveWaited(row.id, row.bytes, 2'999);
        const std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices), row.events);
        // The ignored message raises nothing, so there is no last notice to read.
        if (notices.empty())
            continue;
        // The payload is read to its end, not to the expected length, so extra bytes at the tail
        // fail the comparison.
        Bytes got;
        auto reader = notices.back().Payload();
        while (!reader.AtEnd())
            got.push_back(uint8_t(reader.Bits(8)));
        EXPECT_EQ(got, row.payload);
    }
}

TEST_F(TussleSpecTest, ShortTussleMessagesChangeNothing)
{
    // One member is stored beforehand, so a short message that overwrites an entry would be
    // noticed as well as one that adds an entry.
    MemberState(kMember, 1, 1);
    ClearNotices();
    // The result in the third row announces two records and brings one that is complete, and still
    // nothing is relayed. The last row lacks the state byte; its sign 2 must not replace the
    // stored 1.
    const std::pair<uint16_t, Bytes> rows[] = {
        {1399, Builder().u8(9).u16(1)},
        {1400, Builder().u16(1)},
        {1403, Builder().u8(2).u16(2).u8(3).u32(1)},
        {1404, Builder().u32(1).u32(2).u32(3).u8(4)},
        {1405, Builder().u8(6)},
        {1406, Builder().u64(kMember).u8(2)},
    };
    for (const auto& [id, bytes] : rows) {
        SCOPED_TRACE(id);
        ReceiveBytes(id, bytes);
        EXPECT_TRUE(TakeNotices().empty());
        EXPECT_EQ(Members(), (std::vector<Member>{{kMember, 0, 1, 1}}));
    }
}

TEST_F(TussleSpecTest, LeaveRequestsSendTheirOperation)
{
    // The two requests share message 232 and differ in its 32-bit little-endian word: 1 to leave
    // the queue, 2 to leave the fight.
    const std::pair<uint32_t, Bytes> rows[] = {
        {INLMSG_QUIT_TUSSLE_QUEUE, Bytes{1, 0, 0, 0}},
        {INLMSG_QUIT_TUSSLE, Bytes{2, 0, 0, 0}},
    };
    for (const auto& [event, bytes] : rows) {
        SCOPED_TRACE(event);
        EXPECT_EQ(Request(event), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{232, bytes}}));
    }
    // This event is one the client is told about when message 1402 arrives. Sent the other way, as
    // a request, it is answered with 0.
    EXPECT_EQ(Request(INLMSG_TUSSLE_EXIT_NOTIFY), 0);
}

TEST_F(TussleSpecTest, TheSideSignIsShownOnThePlayerThenItsCompanion)
{
    // Both NPC records name kMember, one with 6 and the other with 14. The effects expected below
    // are played on the first but not on the second, so naming the member is not enough to receive
    // the sign.
    m_pObjects->AddNpcEntry(m_Companion, MakeNpcRecord(0x6F00000000000041ull, 6, kMember));
    FakeNpc partner;
    m_pObjects->AddNpcEntry(partner, MakeNpcRecord(0x6F00000000000042ull, 14, kMember));
    struct Row {
        uint32_t player;
        uint32_t side;
        std::vector<std::string> effects;
    };
    const std::string member = Id(m_Member.m_hHandle);
    const std::string companion = Id(m_Companion.m_hHandle);
    const std::string self = Id(m_Self.m_hHandle);
    // Side 1 plays PVP_futou and side 0 plays PVP_jian. Both are stopped before one is played, so
    // a change of side leaves no old sign behind. The player has no companion here and gets three
    // effects instead of six. The unknown id 12345 gets none, and the request still answers 1.
    const Row rows[] = {
        {kMember, 1,
         {"stop PVP_futou " + member, "stop PVP_jian " + member, "play PVP_futou " + member + " flags 3",
          "stop PVP_futou " + companion, "stop PVP_jian " + companion, "play PVP_futou " + companion + " flags 3"}},
        {kPlayerId, 0, {"stop PVP_futou " + self, "stop PVP_jian " + self, "play PVP_jian " + self + " flags 3"}},
        {12345, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.player);
        // The effects are recorded by the engine across calls, so they are cleared for each row.
        m_Engine.ClearRecordedMessages();
        EXPECT_EQ(Request(INLMSG_PLAY_TUSSLE_SIGN, [&](IMessageWriter& w) {
                      w.WriteBits(row.player, 32);
                      w.WriteBits(row.side, 1);
                  }),
                  1);
        EXPECT_EQ(Effects(), row.effects);
    }
}

} // namespace
