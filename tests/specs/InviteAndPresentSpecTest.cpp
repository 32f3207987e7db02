// Invitations relayed to the client, and the friend-present notices: their
// list, the present request against its bytes, the sample notices of the
// console, short messages and the reset.
#include "MarketSpecTestSupport.h"

#include "DAOFriendPresent.h"
#include "InviteDAO.h"
#include "ServerCommands.h"

namespace {

using wire::Builder;

constexpr uint16_t kInviteRequest = 1056;
constexpr uint16_t kInviteCancel = 1057;
constexpr uint16_t kInviteResponse = 1058;
constexpr uint16_t kSpringNotify = 1337;

class InviteAndPresentTest : public MarketSpecTest {
public:
    CDAOFriendPresent& Presents() { return *g_pFriendLargess; }

    // The wire order of a notice: the sender's name first, then four 32-bit numbers. Leaving out
    // the last number makes the short notice tested below.
    static Bytes SpringNotice(const std::string& name, uint32_t senderId, uint32_t type, uint32_t param, uint32_t value)
    {
        return Builder().str(name).u32(senderId).u32(type).u32(param).u32(value);
    }
    // (sender id, trigger type, trigger parameter, notice value) of the list.
    std::vector<std::vector<uint32_t>> Pending()
    {
        std::vector<std::vector<uint32_t>> out;
        // Walks the list from front to back, so comparing the result checks the order of the
        // entries as well as their values.
        for (const FRIEND_PRESENT& p : Presents().GetPresents())
            out.push_back({p.nSenderId, p.nTriggerType, p.nTriggerParam, p.nNoticeValue});
        return out;
    }
    // The notice's payload: texts as written, numbers as decimal.
    static std::vector<std::string> Fields(const Notice& notice, const std::string& shape)
    {
        // The shape has one letter for each field: 't' reads a text, and any other letter a 32-bit
        // number. Too short a shape fails the end check below, so a field added to a notice cannot
        // pass unseen.
        std::vector<std::string> out;
        Notice::Reader reader = notice.Payload();
        for (char kind : shape)
            out.push_back(kind == 't' ? ReadText(reader) : std::to_string(reader.U32()));
        EXPECT_TRUE(reader.AtEnd());
        return out;
    }
};

using Strings = std::vector<std::string>;

// The notices do not keep the wire order. An invitation arrives as a byte, three texts and six
// numbers, and leaves as the byte, the first text, four numbers, the other two texts and the last
// two numbers. An answer has its two bytes swapped: 1, 0 becomes 0, 1. A cancel raises no notice,
// and a message that lacks its last field is dropped whole.
TEST_F(InviteAndPresentTest, InvitationsAreRelayed)
{
    const struct {
        const char* name;
        uint16_t id;
        Bytes payload;
        std::vector<uint32_t> events;
        std::string shape; // u: u32, t: text
        Strings fields;
    } rows[] = {
        {"tussle invitation", kInviteRequest,
         Builder().u8(91).str("Ren").str("one").str("two").u32(1).u32(2).u32(3).u32(4).u32(5).u32(0xFFFFFFFF),
         {INLMSG_GS2C_INVITE_ME}, "utuuuuttuu",
         {"91", "Ren", "1", "2", "3", "4", "one", "two", "5", "4294967295"}},
        {"empty texts", kInviteRequest, Builder().u8(0).str("").str("").str("").u32s(6, 7), {INLMSG_GS2C_INVITE_ME},
         "utuuuuttuu", {"0", "", "7", "7", "7", "7", "", "", "7", "7"}},
        {"answer", kInviteResponse, Builder().u8(1).u8(0).str("Ren").str("Tao"), {INLMSG_GS2C_INVITE_RESPONSE}, "uutt",
         {"0", "1", "Ren", "Tao"}},
        {"answer, bytes zero-extended", kInviteResponse, Builder().u8(0xFF).u8(0x80).str("").str("x"),
         {INLMSG_GS2C_INVITE_RESPONSE}, "uutt", {"128", "255", "", "x"}},
        {"cancel", kInviteCancel, Builder().u32(5), {}, "", {}},
        {"cancel, empty", kInviteCancel, {}, {}, "", {}},
        {"short invitation", kInviteRequest, Builder().u8(91).str("Ren").str("one").str("two").u32s(5), {}, "", {}},
        {"short answer", kInviteResponse, Builder().u8(1).u8(0).str("Ren"), {}, "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ReceiveBytes(row.id, row.payload);
        const std::vector<Notice> notices = TakeNotices();
        EXPECT_EQ(EventsOf(notices), row.events);
        // Rows that expect no event have no fields to compare. The check above has already failed
        // if the count is wrong.
        if (notices.size() == 1) {
            EXPECT_EQ(notices[0].nFlags, uint32_t(MESSAGE_GUARANTEED));
            EXPECT_EQ(Fields(notices[0], row.shape), row.fields);
        }
    }
    // It serves no request, and answers 1 to any.
    EXPECT_EQ(g_pInviteDAO->OnRequest(INLMSG_GS2C_INVITE_REQUEST, nullptr), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

// Notices are kept in order of arrival and not merged by sender: 7 is listed twice, with 8
// between. The event carries only the sender's id, so whoever handles it has to fetch the rest
// from the list.
TEST_F(InviteAndPresentTest, NoticesQueueBySender)
{
    ReceiveBytes(kSpringNotify, SpringNotice("Ren", 7, 1, 30, 100));
    ReceiveBytes(kSpringNotify, SpringNotice("Tao", 8, 2, 40, 200));
    ReceiveBytes(kSpringNotify, SpringNotice("Ren", 7, 3, 50, 300));
    const std::vector<Notice> notices = TakeNotices();
    ASSERT_EQ(EventsOf(notices), (std::vector<uint32_t>(3, INLMSG_S2C_FRIEND_LARGESS_SPRING_NOTIFY)));
    EXPECT_EQ(Fields(notices[0], "u"), Strings{"7"});
    EXPECT_EQ(Fields(notices[1], "u"), Strings{"8"});
    EXPECT_EQ(Pending(), (std::vector<std::vector<uint32_t>>{{7, 1, 30, 100}, {8, 2, 40, 200}, {7, 3, 50, 300}}));

    // The first notice of the sender, its name first.
    const FRIEND_PRESENT* first = Presents().GetPresentSender(7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->strSenderName, "Ren");
    // 30 is from the sender's first notice; the later one has 50. An unknown sender gives null.
    EXPECT_EQ(first->nTriggerParam, 30u);
    EXPECT_EQ(Presents().GetPresentSender(9), nullptr);

    // Removes both notices of sender 7, not just the first, and leaves 8 in place.
    Presents().RemovePresent(7);
    EXPECT_EQ(Presents().GetPresentSender(7), nullptr);
    EXPECT_EQ(Pending(), (std::vector<std::vector<uint32_t>>{{8, 2, 40, 200}}));
    EXPECT_FALSE(Presents().IsEmpty());
    Presents().PopFirstPresent();
    EXPECT_TRUE(Presents().IsEmpty());
    Presents().PopFirstPresent(); // an empty list stays empty
    EXPECT_TRUE(Presents().IsEmpty());

    // A short notice adds nothing and tells nobody.
    ReceiveBytes(kSpringNotify, Builder().str("Ren").u32s(3));
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_TRUE(Presents().IsEmpty());

    ReceiveBytes(kSpringNotify, SpringNotice("Ren", 7, 1, 30, 100));
    // The list holds one notice at this point, so the reset has something to clear.
    Presents().Reset();
    EXPECT_TRUE(Presents().IsEmpty());
}

TEST_F(InviteAndPresentTest, PresentRequestReordersItsValues)
{
    using F = MarketSpecTest::Field;
    // Longer than the 259 characters that are sent, so the cut shows.
    const std::string longText(300, 'm');
    const struct {
        const char* name;
        std::vector<F> fields;
        Bytes payload;
    } rows[] = {
        {"in order", {{0, 0, "A"}, {0, 0, "B"}, {32, 1}, {32, 2}, {32, 3}, {32, 4}, {32, 5}},
         Builder().str("B").str("A").u32(3).u32(4).u32(1).u32(2).u32(5)},
        {"long texts cut", {{0, 0, longText.c_str()}, {0, 0, ""}, {32, 0}, {32, 0}, {32, 0}, {32, 0}, {32, 0xFFFFFFFF}},
         Builder().str("").str(longText.substr(0, 259)).u32s(4).u32(0xFFFFFFFF)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(RequestFields(INLMSG_C2GS_FRIEND_LARGESS_REQUEST, row.fields), 1);
        EXPECT_EQ(TakePayloads(), (Payloads{{201, row.payload}}));
    }
    // Other events answer 1 and send nothing.
    EXPECT_EQ(Presents().OnRequest(INLMSG_S2C_FRIEND_LARGESS_SPRING_NOTIFY, nullptr), 1);
    EXPECT_TRUE(TakePayloads().empty());
    // A closed connection: nothing sent, 0.
    m_pDispatcher->DisconnectGame();
    TakeSent();
    // The same request as in the first row, so the closed connection alone accounts for the 0.
    EXPECT_EQ(RequestFields(INLMSG_C2GS_FRIEND_LARGESS_REQUEST,
                            {{0, 0, "A"}, {0, 0, "B"}, {32, 1}, {32, 2}, {32, 3}, {32, 4}, {32, 5}}),
              0);
    EXPECT_TRUE(TakePayloads().empty());
}

TEST_F(InviteAndPresentTest, SampleNoticesForTheConsole)
{
    // The command is run while the instance exists. The entries it adds belong to the
    // friend-present list, so they are still there after the instance is deleted.
    CServerCommands::GetInstance();
    EXPECT_TRUE(m_Engine.RunConsoleCommand("FriendLargess"));
    CServerCommands::DeleteInstance();
    EXPECT_EQ(Pending(), (std::vector<std::vector<uint32_t>>{{1, 1, 30, 0}, {3, 1, 40, 0}, {4, 1, 50, 0}}));
    for (const FRIEND_PRESENT& present : Presents().GetPresents())
        EXPECT_EQ(present.strSenderName, "");
    // Three entries are added but only one notice is raised, and it names the first sender, 1. A
    // listener that counted notices would miss senders 3 and 4.
    const Notice notice = OnlyNotice(INLMSG_S2C_FRIEND_LARGESS_SPRING_NOTIFY);
    EXPECT_EQ(Fields(notice, "u"), Strings{"1"});
}

} // namespace
