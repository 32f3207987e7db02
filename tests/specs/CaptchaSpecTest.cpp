// The captcha verification: the demand and the verdict in the dialog's
// order, the answer and the refresh.
#include "ItemSpecTestSupport.h"

#include "DAOCaptchaVerify.h"

namespace {

using wire::Builder;

using CaptchaSpecTest = ItemSpecTest;

// Checks the captcha exchange in both directions. Packets given to ReceiveBytes must come out as
// one notice with its values rearranged for the dialog, or as none if they are cut short. Client
// events given to Request must leave as packets 228 and 230. Both tests are tables of cases, and
// each case drains its notices or packets so the next one starts empty.
TEST_F(CaptchaSpecTest, TheDemandAndVerdictReachTheDialogInItsOrder)
{
    // The payload is in wire order and the values in dialog order: a demand of 1, 2, 3, 4 is told
    // as 2, 3, 1, 4 and a verdict of A, B as B, A. The short rows stop at 12 of 16 and 6 of 8
    // bytes.
    const struct {
        const char* name;
        uint16_t id;
        Bytes payload;
        uint32_t eventId;
        std::vector<uint32_t> values; // empty: nothing is told
    } cases[] = {
        {"demand", 1393, Builder().u32(1).u32(2).u32(3).u32(4), INLMSG_ON_CAPTCHA_VERIFY_REQUIRE, {2, 3, 1, 4}},
        {"verdict", 1392, Builder().u32(0xA).u32(0xB), INLMSG_ON_CAPTCHA_VERIFY_RESULT, {0xB, 0xA}},
        {"demand cut short", 1393, Builder().u32(1).u32(2).u32(3), INLMSG_ON_CAPTCHA_VERIFY_REQUIRE, {}},
        {"verdict cut short", 1392, Builder().u32(1).u16(0), INLMSG_ON_CAPTCHA_VERIFY_RESULT, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReceiveBytes(c.id, c.payload);
        std::vector<Notice> notices = TakeNotices();
        if (c.values.empty()) {
            EXPECT_TRUE(notices.empty());
            continue;
        }
        // Asserted, because notices[0] is read next and needs exactly one notice to be there.
        ASSERT_EQ(EventsOf(notices), std::vector<uint32_t>{c.eventId});
        EXPECT_EQ(notices[0].nFlags, 1u);
        Notice::Reader r = notices[0].Payload();
        for (uint32_t value : c.values)
            EXPECT_EQ(r.U32(), value);
        EXPECT_TRUE(r.AtEnd());
    }
    // Receiving a demand or a verdict sends nothing back by itself.
    EXPECT_TRUE(TakePayloads().empty());
    EXPECT_EQ(g_pDAOCaptchaVerify->OnPacket(INLMSG_ON_CAPTCHA_VERIFY_REQUIRE, nullptr), 0);
}

TEST_F(CaptchaSpecTest, TheAnswerAndTheRefreshGoToTheGameServer)
{
    const std::string longAnswer(300, 'x');
    // The result and the packet are listed apart because they do not go together: a refresh sends
    // 230 and still answers 0. An empty answer is sent like any other.
    const struct {
        const char* name;
        uint32_t eventId;
        const char* answer; // null: no parameter
        int result;
        Payloads sent;
    } cases[] = {
        {"answer", INLMSG_SEND_CAPTCHA_RESULT, "k7Qz", 1, {{228, Builder().str("k7Qz")}}},
        {"empty answer", INLMSG_SEND_CAPTCHA_RESULT, "", 1, {{228, Builder().str("")}}},
        {"long answer is cut to 127", INLMSG_SEND_CAPTCHA_RESULT, longAnswer.c_str(), 1,
         {{228, Builder().str(longAnswer.substr(0, 127))}}},
        {"refresh answers 0 though sent", INLMSG_SEND_CAPTCHA_REFRESH, nullptr, 0, {{230, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Request(c.eventId,
                          [&](IMessageWriter& w) {
                              // A null answer writes no parameter at all, while "" writes an empty
                              // string.
                              if (c.answer)
                                  w.WriteString(c.answer);
                          }),
                  c.result);
        EXPECT_EQ(TakePayloads(), c.sent);
    }
    // Another event is not the captcha's.
    EXPECT_EQ(g_pDAOCaptchaVerify->OnRequest(INLMSG_SEND_CHAT_MSG, nullptr), 0);
    EXPECT_TRUE(TakePayloads().empty());
}

} // namespace
