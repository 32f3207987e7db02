// The society action results: the system messages, notices and spec calls
// each result code makes, the private chat room answers, and the recruit
// number the sociality spec leaves behind.
#include "SocialSpecTestSupport.h"

namespace {

using wire::Builder;

// The fixture sends each result through ReceiveBytes as message 1126, so a test sees what the
// whole receive path does and not just one method of the result object.
class SocietyResultSpecTest : public SocialSpecTest {
public:
    // A result: an unused word, the code, an unused word, the value, a text.
    void Result(uint32_t code, uint32_t value, const std::string& text = "")
    {
        // The two filler words are non-zero and match no code or value in the tables, so a reader
        // that is off by one word picks up 0xEEEE or 0xDDDD and fails the row.
        ReceiveBytes(1126, Builder().u32(0xEEEE).u32(code).u32(0xDDDD).u32(value).str(text));
    }
};

TEST_F(SocietyResultSpecTest, EachResultCodeHasItsFeedback)
{
    // An empty list is a real expectation: nothing of that kind may appear. The rows with three
    // empty lists, such as 0, 4 or 771, therefore pin down codes that must stay silent.
    const struct {
        uint32_t code;
        std::vector<uint32_t> messages;
        std::vector<uint32_t> events;
        // Only the last notice has its words compared. For 513, which raises four notices, the
        // first three are checked by event id and flags alone.
        std::vector<uint32_t> words; // of the last notice
        int guildClears = 0;
        bool refresh = false;
    } rows[] = {
        {2, {604}, {}, {}},
        {3, {606}, {}, {}},
        {5, {610}, {}, {}},
        {6, {626}, {}, {}},
        {7, {625}, {}, {}},
        {8, {611}, {}, {}},
        {9, {624}, {}, {}},
        {10, {612}, {}, {}},
        {11, {613}, {}, {}},
        {13, {619}, {}, {}},
        {14, {611}, {}, {}},
        {15, {614}, {}, {}},
        {16, {655}, {}, {}},
        {17, {620}, {}, {}},
        {263, {610}, {}, {}},
        {21, {}, {INLMSG_SUC_TEAM_RECURIT}, {}},
        {22, {}, {INLMSG_CLEAR_TEAM_RECURIT}, {}},
        {25, {}, {INLMSG_LOOKFOR_TEAM_FAILED}, {0, 77}},
        {513, {}, {INLMSG_GANG_LEAVE, 551, 554, INLMSG_GANG_PLAYER_MEMBER_NOTIFY}, {}, 1, true},
        {514, {}, {INLMSG_GANG_PLAYER_MEMBER_NOTIFY}, {}},
        {515, {}, {INLMSG_GANG_TITLE_CHANGE_SUCCESS}, {}},
        {593, {}, {INLMSG_CLAN_LEAVE}, {77}, 0, true},
        {594, {}, {INLMSG_CLAN_UPDATE_TITLE}, {}},
        {0, {}, {}, {}},
        {1, {}, {}, {}},
        {4, {}, {}, {}},
        {12, {}, {}, {}},
        {18, {}, {}, {}},
        {19, {}, {}, {}},
        {20, {}, {}, {}},
        {23, {}, {}, {}},
        {24, {}, {}, {}},
        {771, {}, {}, {}},
        {0xFFFFFFFFu, {}, {}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        // One fixture serves all the rows, so whatever the last row recorded has to be cleared or
        // it would count towards this one.
        m_Messenger.m_Codes.clear();
        m_Messenger.m_ArgCounts.clear();
        // -1 marks the opponent's visibility as untouched; a refresh shows up as any other value
        // in the last check of the loop.
        m_Opponent.m_Visible = -1;
        // The clear count runs on across the rows, so a row is judged by the difference: 513 must
        // add 1, the others 0.
        const int clearsBefore = m_pGang->m_nClears;
        ClearNotices();
        Result(row.code, 77, "text");
        EXPECT_EQ(m_Messenger.m_Codes, row.messages);
        // Expects one zero per message, meaning that the messages go out without arguments: {0}
        // for code 2, an empty list for code 21.
        EXPECT_EQ(m_Messenger.m_ArgCounts, std::vector<size_t>(row.messages.size(), 0));
        std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices), row.events);
        for (const Notice& notice : notices)
            EXPECT_EQ(notice.nFlags, 1u);
        // back() on an empty vector is undefined, so silent rows skip the word check.
        if (!notices.empty()) {
            EXPECT_EQ(Words(notices.back()), row.words);
        }
        EXPECT_EQ(m_pGang->m_nClears - clearsBefore, row.guildClears);
        EXPECT_EQ(m_Opponent.m_Visible != -1, row.refresh);
    }
    // The clan record is left to the clan spec.
    EXPECT_EQ(m_pClan->m_nClears, 0);
}

TEST_F(SocietyResultSpecTest, PrivateChatAnswersByValue)
{
    // The value picks either a system message or a notice, not both; 0, 2 and 16 give neither.
    const struct {
        uint32_t value;
        std::vector<uint32_t> messages;
        uint32_t event; // 0: none
    } rows[] = {
        {1, {}, INLMSG_CHAT_ROOM_PRIVATE_REQUEST_SUCESS},
        {5, {15014}, 0},
        {6, {}, INLMSG_CHAT_ROOM_PRIVATE_NO_PLAYER},
        {13, {15016}, 0},
        {14, {}, INLMSG_CHAT_ROOM_PRIVATE_OTHER_PRIVATE_MAX},
        {15, {15018}, 0},
        {0, {}, 0},
        {2, {}, 0},
        {16, {}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        m_Messenger.m_Codes.clear();
        ClearNotices();
        Result(1056, row.value, "Room <7>");
        EXPECT_EQ(m_Messenger.m_Codes, row.messages);
        std::vector<Notice> notices = TakeNotices();
        if (!row.event) {
            EXPECT_TRUE(notices.empty());
            continue;
        }
        // This must be an ASSERT, since the lines below index the first notice.
        ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{row.event});
        EXPECT_EQ(notices[0].nFlags, 1u);
        auto payload = notices[0].Payload();
        EXPECT_EQ(ReadText(payload), "Room <7>");
        // The room name has to be the whole payload, with nothing after it.
        EXPECT_TRUE(payload.AtEnd());
    }
}

TEST_F(SocietyResultSpecTest, TheRelationSweepAndTheRecruitNumber)
{
    // Before any society action 14 the number is 0.
    Result(25, 3);
    // The first word is the recruit number, the second the value of the result itself.
    EXPECT_EQ(Words(OnlyNotice(INLMSG_LOOKFOR_TEAM_FAILED)), (std::vector<uint32_t>{0, 3}));
    // It outlives the world's end.
    g_pSocietyActionResultDAO->SetRecruitNumber(41);
    ReleaseAllDataObjects();
    ClearNotices();
    Result(25, 0xFFFFFFFFu);
    EXPECT_EQ(Words(OnlyNotice(INLMSG_LOOKFOR_TEAM_FAILED)), (std::vector<uint32_t>{41, 0xFFFFFFFFu}));

    // Two relation records that differ in their id and in bit 0x10 of the next word: 700 has 0x12,
    // 701 has 0x2. The sweep by result 272 must drop 700 and keep 701.
    ReceiveBytes(1232, Builder().u16(2).u32(0).u32(700).u32(0x12).u32(1).u8(0).u32(0).u32(701).u32(0x2).u32(1).u8(0));
    // Drops what the relation list itself may have raised, so the single notice checked below
    // comes from the sweep.
    ClearNotices();
    Result(272, 0);
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NOTIFY_CHAR_RELATION});
    EXPECT_EQ(g_pSocialitySpec->GetRelationMap().count(700), 0u);
    EXPECT_EQ(g_pSocialitySpec->GetRelationMap().count(701), 1u);
}

TEST_F(SocietyResultSpecTest, RoutingAndShortMessages)
{
    CSocietyActionResultDAO& results = *g_pSocietyActionResultDAO;
    EXPECT_EQ(results.OnRequest(INLMSG_C2D_REQUEST_SOCIETY_ACTION, nullptr), 1);
    EXPECT_EQ(results.OnRequest(0, nullptr), 1);
    CPacketBuffer* other = MakeMessage(1127, 0);
    // Returning 0 leaves the buffer with the caller, which is why the test frees it.
    EXPECT_EQ(results.OnRawPacket(1127, other), 0);
    CPacketBuffer::Free(other);

    // A result cut short shows nothing.
    const Bytes rows[] = {
        Builder().u32(0).u32(2).u32(0).u32(1),
        Builder().u32(0).u32(21).u32(0),
        Builder().u32(0).u32(1056).u32(0).u32(1).u16(5).u8('a'),
        Builder(),
    };
    // Codes 2, 21 and 1056 with value 1 all give feedback when complete, so silence here comes
    // from the missing bytes. The third row announces a text of 5 bytes and holds only one.
    for (const Bytes& row : rows) {
        SCOPED_TRACE(row.size());
        m_Messenger.m_Codes.clear();
        ReceiveBytes(1126, row);
        EXPECT_TRUE(m_Messenger.m_Codes.empty());
        EXPECT_TRUE(Notices().empty());
    }
}

} // namespace
