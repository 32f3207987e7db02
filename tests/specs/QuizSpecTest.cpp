// The quiz: the question, answers and board, the relayed notifications, the
// answer and help requests, and the stop of the player at a round's begin.
#include "MarketSpecTestSupport.h"

#include "MoveCommand.h"
#include "QuizSpec.h"
#include "ServerPlayer.h"

namespace {

using wire::Builder;

// The main player with its real follow order; its moves are recorded
// instead of carried out.
class QuizPlayer : public CServerPlayer {
public:
    // Hands out the fixed point below, so the test can tell which start position the stop command
    // has to carry.
    void GetPosition(LTVector& position) override { position = m_Position; }
    int32_t ApplyMoveCommand(const CMoveCommand& command) override
    {
        m_Applied.push_back(command);
        return 1;
    }
    // Three different values, one of them negative, so that swapped or dropped coordinates in a
    // command show up.
    LTVector m_Position{10.0f, 20.0f, -30.0f};
    std::vector<CMoveCommand> m_Applied;
};

class QuizTest : public MarketSpecTest {
public:
    void SetUp() override
    {
        MarketSpecTest::SetUp();
        m_pObjects->SetPlayer(&m_Player, kPlayerId);
    }
    void TearDown() override
    {
        // The registered player is a member of the fixture and dies with it, so the pointer is
        // taken back before the base tears down.
        m_pObjects->SetPlayer(nullptr, kPlayerId);
        MarketSpecTest::TearDown();
    }
    CQuizSpec& Quiz() { return *g_pQuizSpec; }

    // Builds the question message: two numbers, the question, a 16-bit answer count, then that
    // many strings. With no answers the payload ends right after the count.
    static Bytes Ask(uint32_t first, uint32_t second, const std::string& question,
                     const std::vector<std::string>& answers)
    {
        Builder b;
        b.u32(first).u32(second).str(question).u16(uint16_t(answers.size()));
        for (const std::string& answer : answers)
            b.str(answer);
        return b;
    }
    struct Top {
        std::string name;
        uint32_t a, b;
        std::string text;
        uint32_t c;
    };
    // Builds the board message: one leading number, a 16-bit entry count, then the fields of every
    // entry in wire order. The leading 9 is expected neither in the relayed notice nor in the
    // stored list.
    static Bytes Board(const std::vector<Top>& entries)
    {
        Builder b;
        b.u32(9).u16(uint16_t(entries.size()));
        for (const Top& e : entries)
            b.str(e.name).u32(e.a).u32(e.b).str(e.text).u32(e.c);
        return b;
    }
    // Keeps the list's own order, so comparing the result checks the order of the entries as well
    // as their names.
    std::vector<std::string> BoardNames()
    {
        std::vector<std::string> names;
        for (const QuizTopEntry& entry : Quiz().GetTopList())
            names.push_back(entry.strText1);
        return names;
    }

    QuizPlayer m_Player;
};

// The values with the top bit set show that the full 32 bits go out. Each row expects exactly one
// payload, so a request that sent twice would fail too.
TEST_F(QuizTest, RequestsSendTheirValuesInOrder)
{
    const struct {
        uint32_t event;
        std::vector<uint32_t> values;
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {INLMSG_QUIZ_ANSWER, {1, 2, 3, 0xFFFFFFFFu}, 129, Builder().u32(1).u32(2).u32(3).u32(0xFFFFFFFFu)},
        {INLMSG_QUIZ_HELP_REQUEST, {7, 0, 0x80000000u}, 130, Builder().u32(7).u32(0).u32(0x80000000u)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.event);
        EXPECT_EQ(RequestU32s(row.event, row.values), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{row.id, row.payload}}));
    }
    // A begin is something the server announces and not a request, so it is answered with 0, here
    // with a null second argument.
    EXPECT_EQ(Quiz().OnRequest(INLMSG_QUIZ_BEGIN, nullptr), 0);
    // A closed connection: nothing sent, 0.
    m_pDispatcher->DisconnectGame();
    // Throws away whatever closing the connection may have sent, so the check below sees the
    // refused request alone.
    TakeSent();
    EXPECT_EQ(RequestU32s(INLMSG_QUIZ_ANSWER, {1, 2, 3, 4}), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

// The values column is what the notice carries, which can be less than the message: an end message
// with 4 and 5 relays just the 5, a question relays its two numbers without the texts, and a board
// relays nothing. Listeners get the texts and entries from the spec's getters.
TEST_F(QuizTest, MessagesAreRelayedWithTheirValues)
{
    const struct {
        uint16_t id;
        Bytes payload;
        uint32_t event;
        std::vector<uint32_t> values;
    } rows[] = {
        {1186, Builder().u32(1).u32(2).u32(3), INLMSG_QUIZ_BEGIN, {1, 2, 3}},
        {1187, Builder().u32(4).u32(5), INLMSG_QUIZ_END, {5}},
        {1188, Ask(6, 7, "Q?", {"a", "b"}), INLMSG_QUIZ_ASK, {6, 7}},
        {1189, Builder().u32(1).u32(2).u32(3).u32(4).u32(0xFFFFFFFFu), INLMSG_QUIZ_SCORE, {1, 2, 3, 4, 0xFFFFFFFFu}},
        {1190, Board({{"n", 1, 2, "t", 3}}), INLMSG_QUIZ_TOP_BOARD, {}},
        {1191, Builder().u32(8).u32(7).u32(6).u32(5), INLMSG_QUIZ_HELP_RESPONSE, {8, 7, 6, 5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ReceiveBytes(row.id, row.payload);
        Notice notice = OnlyNotice(row.event);
        EXPECT_EQ(notice.nFlags, uint32_t(MESSAGE_GUARANTEED));
        Notice::Reader payload = notice.Payload();
        for (uint32_t value : row.values)
            EXPECT_EQ(payload.U32(), value);
        // Makes the expected list complete: a value relayed beyond it, such as a board's entry
        // count, would be left over here and fail.
        EXPECT_TRUE(payload.AtEnd());
    }
}

TEST_F(QuizTest, ShortMessagesChangeNothing)
{
    // A full question and board are stored first, so that a short message which cleared or half
    // overwrote them would be noticed.
    ReceiveBytes(1188, Ask(6, 7, "Q?", {"a", "b"}));
    ReceiveBytes(1190, Board({{"n", 1, 2, "t", 3}}));
    TakeNotices();
    // The rows break off at different depths. The question announces two answers but brings one,
    // and the board entry stops after its first number. Both use new texts, so storing fields
    // before the whole message is read would replace "Q?" or "n".
    const struct {
        uint16_t id;
        Bytes payload;
    } rows[] = {
        {1186, Builder().u32(1).u32(2)},
        {1187, Builder().u32(4)},
        {1188, Builder().u32(6).u32(7).str("R?").u16(2).str("c")},
        {1189, Builder().u32s(4)},
        {1190, Builder().u32(9).u16(1).str("m").u32(1)},
        {1191, Builder().u32s(3)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        ReceiveBytes(row.id, row.payload);
        EXPECT_TRUE(TakeNotices().empty());
        EXPECT_EQ(Quiz().GetQuestion(), "Q?");
        EXPECT_EQ(Quiz().GetAnswers(), (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(BoardNames(), std::vector<std::string>{"n"});
    }
    // A short begin must not stop the player either; a stop would have been recorded here.
    EXPECT_TRUE(m_Player.m_Applied.empty());
}

// The state carries over from step to step, so the order of the rows matters. A question leaves
// the board alone and a board leaves the question alone, while an end or a begin clears both. A
// question after the end is still taken, and an empty board replaces the old one.
TEST_F(QuizTest, TheRoundKeepsTheLastQuestionAndBoardUntilABeginOrEnd)
{
    // Steps in order: the question and board after each message.
    const struct {
        const char* what;
        uint16_t id;
        Bytes payload;
        std::string question;
        std::vector<std::string> answers;
        std::vector<std::string> board;
    } steps[] = {
        {"ask", 1188, Ask(1, 1, "First?", {"x", "y", "z"}), "First?", {"x", "y", "z"}, {}},
        {"board", 1190, Board({{"ann", 1, 9, "", 0}, {"bob", 2, 5, "s", 1}}), "First?", {"x", "y", "z"},
         {"ann", "bob"}},
        {"score", 1189, Builder().u32s(5, 1), "First?", {"x", "y", "z"}, {"ann", "bob"}},
        {"end", 1187, Builder().u32(1).u32(2), "", {}, {}},
        {"late ask", 1188, Ask(2, 2, "Late?", {}), "Late?", {}, {}},
        {"board", 1190, Board({{"cid", 1, 1, "", 0}}), "Late?", {}, {"cid"}},
        {"empty board", 1190, Board({}), "Late?", {}, {}},
        {"ask", 1188, Ask(3, 3, "Next?", {"p"}), "Next?", {"p"}, {}},
        {"board", 1190, Board({{"dan", 1, 1, "", 0}}), "Next?", {"p"}, {"dan"}},
        {"begin", 1186, Builder().u32(1).u32(2).u32(3), "", {}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        ReceiveBytes(step.id, step.payload);
        EXPECT_EQ(Quiz().GetQuestion(), step.question);
        EXPECT_EQ(Quiz().GetAnswers(), step.answers);
        EXPECT_EQ(BoardNames(), step.board);
    }
    // A board entry keeps every field.
    ReceiveBytes(1190, Board({{"eve", 7, 8, "tag", 9}}));
    // Has to be an ASSERT: front() on an empty list would be undefined.
    ASSERT_EQ(Quiz().GetTopList().size(), 1u);
    const QuizTopEntry& entry = Quiz().GetTopList().front();
    EXPECT_EQ(entry.nValue1, 7u);
    EXPECT_EQ(entry.nValue2, 8u);
    EXPECT_EQ(entry.strText2, "tag");
    EXPECT_EQ(entry.nValue3, 9u);
    // Resets keep the round.
    Quiz().Reset();
    Quiz().Clear();
    EXPECT_EQ(BoardNames(), std::vector<std::string>{"eve"});
}

// A follower gives two move commands, first the one that ends the following and then the stop; a
// standing player gives just the stop. Without a registered player the notice still goes out, but
// nothing moves.
TEST_F(QuizTest, ABeginStopsThePlayerWhereItStands)
{
    const struct {
        const char* what;
        // The first target needs more than 32 bits, so an id cut to its low half would not be the
        // one set here.
        uint64_t following;
        bool player;
        std::vector<uint32_t> codes;
        std::vector<uint32_t> events;
        std::vector<uint32_t> moveTypes;
    } rows[] = {
        // The following ends (message, notice and its own stop) before the
        // stop command.
        {"following", 0x1234500000077ull, true, {16703}, {INLMSG_QUIZ_BEGIN, INLMSG_PLAYER_FOLLOWSTOP},
         {kMovePoint, kMoveAutoPath}},
        {"standing", 0, true, {}, {INLMSG_QUIZ_BEGIN}, {kMoveAutoPath}},
        {"no player", 0x77, false, {}, {INLMSG_QUIZ_BEGIN}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        m_Player.SetFollowTarget(row.following);
        // One player object serves all rows, so its record is emptied; otherwise back() below
        // could return a command from the row before.
        m_Player.m_Applied.clear();
        m_Texts.m_Codes.clear();
        m_pObjects->SetPlayer(row.player ? &m_Player : nullptr, kPlayerId);
        ReceiveBytes(1186, Builder().u32(1).u32(2).u32(3));
        EXPECT_EQ(m_Texts.m_Codes, row.codes);
        // The order counts: the begin is announced before the follow stop that it causes.
        EXPECT_EQ(EventsOf(TakeNotices()), row.events);
        std::vector<uint32_t> types;
        for (const CMoveCommand& command : m_Player.m_Applied)
            types.push_back(command.m_MoveType);
        EXPECT_EQ(types, row.moveTypes);
        if (row.player) {
            EXPECT_EQ(m_Player.GetFollowTarget(), 0u);
            // The last command is the stop itself: it starts at the player's own position and has
            // no target, so the player stays where it is.
            const CMoveCommand& stop = m_Player.m_Applied.back();
            EXPECT_EQ(stop.m_Flags, 4u);
            EXPECT_EQ(stop.m_StartPosition.x, 10.0f);
            EXPECT_EQ(stop.m_StartPosition.y, 20.0f);
            EXPECT_EQ(stop.m_StartPosition.z, -30.0f);
            EXPECT_EQ(stop.m_TargetId, 0u);
        }
    }
}

} // namespace
