// Guide, emotion and active-model messages.
#include "CatalogueTestSupport.h"

#include "GuideEmotionMessages.h"

#include <gtest/gtest.h>

using wire::Builder;
using wire::Bytes;
using wire::DecodeAs;
using wire::Payload;

TEST(GuideEmotionMessages, SentMessagesOnTheWire)
{
    struct Case {
        uint16_t id;
        Bytes payload;
        Bytes expected;
    };
    const Case cases[] = {
        {171, Payload(RequestGuideAction(0, 12, 2, 3)), Builder().u32(12).u8(2).u32(3)},
        {238, Payload(ClientQuitDlgGuideRequest(0, 4)), Builder().u32(4)},
        // Stopping an emotion: target, emotion and flag all 0.
        {98, Payload(CharRequestActEmotion(0, 0, 0, 0)), Builder().u64(0).u32(0).u8(0)},
        {87, Payload(RequestModelAction(0, 0x7F00000000000001ull, 5)), Builder().u64(0x7F00000000000001ull).u64(5)},
    };
    // Collected from the rows, so a row added to the table counts as covered without a second
    // list.
    std::set<uint16_t> ids;
    for (const Case& c : cases) {
        // gtest evaluates the streamed part only on failure, so the class name is looked up just
        // for a row that differs.
        EXPECT_EQ(c.payload, c.expected) << wire::FindSent(c.id)->szClass;
        ids.insert(c.id);
    }
    // The target needs more than 32 bits, so a target cut to one word would show, which the zeros
    // in the table cannot do.
    EXPECT_EQ(Payload(CharRequestActEmotion(0, 0x123456789ull, 7, 1)), Builder().u64(0x123456789ull).u32(7).u8(1).bytes());
    wire::ExpectCovered("GuideEmotionMessages", ids,
                        {1289, 1290, 1291, 1428, 1415, 1312, 1146, 1142, 1134, 1135, 1136, 1137});
}

TEST(GuideEmotionMessages, ReceivedMessagesDecode)
{
    // One guide follows the count 1: six words, the pair count 4 and eight words for the four
    // pairs. The last pair is checked because it reads correctly only when what precedes it has
    // the right size.
    auto guides = DecodeAs<GuideInfoNotify>(Builder().u8(2).u32(0).u32(30).u16(1).u32s(6, 1).u16(4).u32s(8, 2));
    EXPECT_EQ(guides->byMode, 2);
    EXPECT_EQ(guides->nCreateDays, 30u);
    ASSERT_EQ(guides->vGuides.size(), 1u);
    EXPECT_EQ(guides->vGuides[0].stPairs[3].nValue, 2u);

    Builder history;
    history.u32(1).u16(32);
    // Each entry holds its own index, so entry 31 must read 31.
    for (uint64_t i = 0; i < 32; ++i)
        history.u64(i);
    EXPECT_EQ(DecodeAs<GuideHistoryNotify>(history)->stHistory.nHistory[31], 31u);

    auto op = DecodeAs<GuideOperateNotify>(Builder().u32(7).u8(1));
    EXPECT_EQ(op->nGuideId, 7u);
    EXPECT_EQ(op->byResult, 1);
    EXPECT_EQ(DecodeAs<NotifyCharCreateDayAmount>(Builder().u32(3))->nCreateDays, 3u);
    // Here the byte comes before the word, the reverse of the message with id and result above.
    auto quit = DecodeAs<ClientQuitDlgGuideResponse>(Builder().u8(0).u32(9));
    EXPECT_EQ(quit->nValue, 9u);
    EXPECT_EQ(DecodeAs<CommandCharUseEmotionMessage>(Builder().u32(5))->nEmotionId, 5u);
    EXPECT_EQ(DecodeAs<CurrentEmotionMessage>(Builder().u32(6))->nEmotionId, 6u);
    // The three floats differ, so a swapped coordinate would be noticed.
    auto emotion = DecodeAs<CharNotifyActEmotion>(Builder().u64(4712).u32(5).f32(1).f32(0).f32(2));
    EXPECT_EQ(emotion->fZ, 2.0f);

    // Both texts fill 32 bytes whatever their length, so the second one and the last word also
    // check the widths before them.
    auto model = DecodeAs<ModelInfo>(Builder()
                                         .u64(0x7F00000000000001ull)
                                         .u64(2)
                                         .u32(3)
                                         .chars(32, "Well")
                                         .u32s(8, 4)
                                         .chars(32, "well.mdl")
                                         .u32(5));
    EXPECT_EQ(model->stModel.nValue1, 0x7F00000000000001ull);
    EXPECT_STREQ(model->stModel.szText2, "well.mdl");
    EXPECT_EQ(model->stModel.nValue4, 5u);

    // The id precedes the value; 2 and 1 tell them apart.
    auto update = DecodeAs<NotifyModelUpdate>(Builder().u64(1).u16(1).u32(2).u32(1));
    ASSERT_EQ(update->vValues.size(), 1u);
    EXPECT_EQ(update->vValues[0].nId, 2u);
    EXPECT_EQ(DecodeAs<ModelStringUpdate>(Builder().u64(1).u32(0).str("text"))->strText, "text");
    // Four different words follow the two 64-bit values, and the checks pick the third and fourth.
    auto chant = DecodeAs<NotifyChantStatus>(Builder().u64(4711).u64(1).u32(0).u32(2).u32(5).u32(6));
    EXPECT_EQ(chant->nChantState, 5u);
    EXPECT_EQ(chant->nParam, 6u);
}
