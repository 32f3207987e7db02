// Buff, experience and character-notice messages.
#include "CatalogueTestSupport.h"

#include "CharNoticeMessages.h"

#include <gtest/gtest.h>

using wire::Builder;
using wire::Bytes;
using wire::DecodeAs;
using wire::Payload;

// Each request is built with fixed arguments and its payload, without the 16-byte header, is
// compared with bytes laid out by hand. The ids of the rows are gathered on the way, because the
// coverage check at the end needs them.
TEST(CharNoticeMessages, SentMessagesOnTheWire)
{
    CharSettingEntry setting;
    setting.nValue = 4711;
    setting.byValue = 1;
    Codec::CopyChars(setting.szText, "keys");
    struct Case {
        uint16_t id;
        Bytes payload;
        Bytes expected;
    };
    // The setting row shows the longest layout: a count of 1 (2 bytes), the value (4), the flag
    // byte (1), then the text as its length 256 (2), "keys" and 252 zeros, 265 bytes in all.
    const Case cases[] = {
        {114, Payload(CancelBuffRequest(0, 77)), Builder().u32(77)},
        {239, Payload(GiveBuffRequest(0, 2)), Builder().u32(2)},
        {225, Payload(DoubleExpTimeOperation(0, 1)), Builder().u8(1)},
        {243, Payload(RequestOfflineExp(0)), Bytes{}},
        {249, Payload(CharSettingRequest(0, {setting})), Builder().u16(1).u32(4711).u8(1).chars(256, "keys")},
        {248, Payload(RequestNearPlayerList(0, 3)), Builder().u32(3)},
        {250, Payload(ReqRankReward(0, 1, 2)), Builder().u32(1).u32(2)},
        {252, Payload(CharOperateRequest(0, 5, 6, 7)), Builder().u8(5).u32(6).u32(7)},
    };
    std::set<uint16_t> ids;
    for (const Case& c : cases) {
        EXPECT_EQ(c.payload, c.expected) << wire::FindSent(c.id)->szClass;
        ids.insert(c.id);
    }
    // An empty list still sends its 16-bit count.
    EXPECT_EQ(Payload(CharSettingRequest(0, {})), Bytes({0, 0}));
    // The received ids are kept by hand, one for each class decoded in the next test; a received
    // class added to the table fails here until its id is listed.
    wire::ExpectCovered("CharNoticeMessages", ids, {1245, 1387, 1425, 1426, 1414, 1366, 1282, 1242, 1435, 1434});
}

TEST(CharNoticeMessages, ReceivedMessagesDecode)
{
    // Nine words follow the byte, so index 8 is the last one. DecodeAs also decodes the 45 bytes
    // cut to 44 and expects the valid flag cleared.
    auto buff = DecodeAs<BuffStateMessage>(Builder().u64(4711).u8(1).u32s(9, 2));
    EXPECT_EQ(buff->nObjectId, 4711u);
    EXPECT_EQ(buff->stBuff.byValue, 1);
    EXPECT_EQ(buff->stBuff.dwValues[8], 2u);

    EXPECT_EQ(DecodeAs<DoubleExpTimeResponse>(Builder().u8(1))->byState, 1);
    EXPECT_EQ(DecodeAs<NotifyOfflineExp>(Builder().u32(1).u32(2).u32(3))->nValue3, 3u);
    EXPECT_EQ(DecodeAs<ResponseOfflineExp>(Builder().u32(4))->nResult, 4u);
    EXPECT_EQ(DecodeAs<NotifyEquipRidePet>(Builder().u32(5))->nValue, 5u);
    EXPECT_EQ(DecodeAs<ConsumeCardOpenNotify>(Builder().u32(0).u32(1))->nOpen, 1u);

    auto glory = DecodeAs<NotifyCharGloryInfo>(Builder().u64(4711).u32(1).u32(250).u32s(9).u8(1));
    EXPECT_EQ(glory->stGlory.dwValues[1], 250u);
    EXPECT_EQ(glory->byShowGain, 1);

    // The count of 2 comes after two leading words; distinct ids and values show that the pairs
    // are not swapped.
    auto renown = DecodeAs<NotifyCharRenownInfo>(Builder().u32(0).u32(0).u16(2).u32(1).u32(10).u32(2).u32(20));
    ASSERT_EQ(renown->vRenown.size(), 2u);
    EXPECT_EQ(renown->vRenown[1].nId, 2u);
    EXPECT_EQ(renown->vRenown[1].nValue, 20u);

    auto settings = DecodeAs<CharSettingNotify>(Builder().u16(1).u32(4711).u8(0).chars(256, "layout"));
    ASSERT_EQ(settings->vSettings.size(), 1u);
    EXPECT_STREQ(settings->vSettings[0].szText, "layout");
    EXPECT_TRUE(DecodeAs<CharSettingNotify>(Builder().u16(0))->vSettings.empty());

    auto near = DecodeAs<NearPlayerList>(Builder().u16(1).u32(4712).u32(3));
    ASSERT_EQ(near->vPlayers.size(), 1u);
    EXPECT_EQ(near->vPlayers[0].nId, 4712u);
}

TEST(CharNoticeMessages, SettingTextLongerThanItsArrayLeavesTheSurplus)
{
    // A text count of 260 for the 256-byte array: 256 bytes land in it and
    // the following four are read as the next entry's word.
    Builder b;
    // The last u16 is the second entry's own text count, zero.
    b.u16(2).u32(1).u8(1).u16(260).raw(std::string(256, 'a').data(), 256).u32(4712).u8(0).u16(0);
    const CharSettingNotify notify(wire::Received(1435, b));
    ASSERT_EQ(notify.vSettings.size(), 2u);
    // The text fills the array with no terminator, so the length is given explicitly.
    EXPECT_EQ(std::string(notify.vSettings[0].szText, 256), std::string(256, 'a'));
    EXPECT_EQ(notify.vSettings[1].nValue, 4712u);
}
