// Mail, instance, award, activity and quiz messages.
#include "CatalogueTestSupport.h"

#include "MailActivityMessages.h"

#include <gtest/gtest.h>

using wire::Builder;
using wire::Bytes;
using wire::DecodeAs;
using wire::Payload;

TEST(MailActivityMessages, SentMessagesOnTheWire)
{
    // A mail to "Bob" with one 64-bit item value: four texts (the first
    // empty), 0, the first value, 0, u8 3, the second value, the items.
    MailCreateEntry mail;
    mail.strText2 = "Bob";
    mail.strText3 = "Hi";
    mail.strText4 = "Body";
    mail.nValue2 = 100;
    mail.byValue = 3;
    mail.nValue4 = 2;
    // The item is sent after a 16-bit count of 1 as two 32-bit halves in the order given here, 5
    // and then 1.
    mail.vItems = {{0x00000005, 0x00000001}};
    struct Case {
        // The id names the class in a failure message and feeds the coverage check after the loop.
        uint16_t id;
        Bytes payload;
        Bytes expected;
    };
    // The first constructor argument, the slot, does not appear in the payloads. A request without
    // fields, such as InstanceCountReq, must give an empty payload.
    const Case cases[] = {
        {197, Payload(MailCreateRequest(0, 1, mail)),
         Builder().u8(1).str("").str("Bob").str("Hi").str("Body").u32(0).u32(100).u32(0).u8(3).u32(2).u16(1).u32(5).u32(1)},
        {196, Payload(MailOperateRequest(0, 2, "m-1", 7)), Builder().u8(2).str("m-1").u32(7)},
        {234, Payload(InstanceCountReq(0)), Bytes{}},
        {151, Payload(RequestInstanceAction(0, 4711, 9, 1, 2)), Builder().u32(4711).u32(9).u8(1).u32(2)},
        {135, Payload(AwardTokenResponse(0, 3, 4, "TOKEN")), Builder().u32(3).u8(4).str("TOKEN")},
        {136, Payload(AwardConfirm(0, 1, 2, 3, 4)), Builder().u32(1).u32(2).u32(3).u8(4)},
        {128, Payload(ActList(0, 0xFFFFFFFF)), Builder().u32(0xFFFFFFFF)},
        {127, Payload(ActEnrollRequest(0, 12)), Builder().u32(12)},
        {183, Payload(LeaveActivityRequest(0, 12)), Builder().u32(12)},
        {129, Payload(QuizAnswer(0, 1, 2, 3, 4)), Builder().u32(1).u32(2).u32(3).u32(4)},
        {130, Payload(QuizHelpRequest(0, 1, 2, 3)), Builder().u32(1).u32(2).u32(3)},
    };
    std::set<uint16_t> ids;
    for (const Case& c : cases) {
        // The class name is looked up only when the comparison fails, as gtest evaluates the
        // streamed part just then.
        EXPECT_EQ(c.payload, c.expected) << wire::FindSent(c.id)->szClass;
        ids.insert(c.id);
    }
    // The second list holds the received ids. Its fourteen entries match in number the messages
    // decoded in the next test, so a new received message belongs in both places.
    wire::ExpectCovered("MailActivityMessages", ids,
                        {1327, 1328, 1329, 1337, 1412, 1194, 1217, 1218, 1185, 1367, 1186, 1187, 1189, 1191});
    // Id 1364 is answered without a class.
    EXPECT_EQ(wire::FindReceived(1364), nullptr);
}

// Most checks look at a field near the end of a message: it reads correctly only if the fields
// before it were read with the right widths and in the right order.
TEST(MailActivityMessages, ReceivedMessagesDecode)
{
    // After the first byte comes a 16-bit count of 1, then one mail: three texts and five 32-bit
    // values.
    auto list = DecodeAs<MailListResponse>(Builder().u8(0).u16(1).str("Ann").str("Hi").str("2026").u32s(5, 1));
    ASSERT_EQ(list->vMails.size(), 1u);
    EXPECT_EQ(list->vMails[0].strText3, "2026");

    // The closing 16-bit 0 is the item count, hence the empty vItems.
    auto data = DecodeAs<MailDataResponse>(Builder().str("Body").u8(1).u32(2).u16(0));
    EXPECT_EQ(data->stMail.strText, "Body");
    EXPECT_TRUE(data->stMail.vItems.empty());

    auto op = DecodeAs<MailOperateResponse>(Builder().u8(1).u8(0).str("m-1"));
    EXPECT_EQ(op->strText, "m-1");
    auto present = DecodeAs<FriendLargessSpringNotify>(Builder().str("Ann").u32(1).u32(2).u32(3).u32(4));
    EXPECT_EQ(present->strName, "Ann");
    EXPECT_EQ(present->stPresent.nValue4, 4u);
    auto counters = DecodeAs<InstanceCountNotify>(Builder().u16(2).u32s(4, 1).u32s(4, 2));
    ASSERT_EQ(counters->vCounters.size(), 2u);
    // Each counter is four 32-bit values. The second was filled with u32s(4, 2), so its first
    // value must be 2 and not the 1 of its neighbour.
    EXPECT_EQ(counters->vCounters[1].nValue1, 2u);
    EXPECT_EQ(DecodeAs<InstanceClientInfo>(Builder().u32(9).u32s(3))->nInstanceId, 9u);
    EXPECT_EQ(DecodeAs<AwardTokenRequest>(Builder().u32(3).u32(1))->nAwardId, 3u);

    Builder award;
    // The first list has one item: a 64-bit id, two 32-bit values and a byte. The second list is
    // empty, and the 256-character text follows. The id 0x900000001 exceeds 32 bits, so a reader
    // that kept only the low half would return 1.
    award.u32(3).u32s(5, 1).u16(1).u64(0x900000001ull).u32(2).u32(3).u8(4).u16(0).chars(256, "Gift");
    auto info = DecodeAs<AwardInfo>(award);
    EXPECT_EQ(info->stAward.stItems1[0].nItemId, 0x900000001ull);
    EXPECT_EQ(info->stAward.stItems1[0].byValue, 4);
    EXPECT_STREQ(info->stAward.szText, "Gift");

    auto enroll = DecodeAs<ActEnrollResponse>(Builder().u32(12).u32(0).u32(1).u32(2));
    EXPECT_EQ(enroll->nResult, 1u);
    auto state = DecodeAs<ActStateNotify>(Builder().u32(12).u16(1).u16(2).u32s(7).u32(2).chars(256, "Race").u32(0).u32(0));
    // Seven 32-bit words precede the 2, which puts it at index 7.
    EXPECT_EQ(state->stState.dwValues[7], 2u);
    EXPECT_EQ(DecodeAs<QuizBegin>(Builder().u32(1).u32(2).u32(3))->nValue2, 3u);
    EXPECT_EQ(DecodeAs<QuizEnd>(Builder().u32(1).u32(2))->nValue, 2u);
    EXPECT_EQ(DecodeAs<QuizScore>(Builder().u32s(4).u32(5))->nValue5, 5u);
    EXPECT_EQ(DecodeAs<QuizHelpResponse>(Builder().u32s(3).u32(4))->nValue4, 4u);
}
