// Guild, PvP-revenge and refine-record messages.
#include "CatalogueTestSupport.h"

#include "GuildRefineMessages.h"

#include <gtest/gtest.h>

using wire::Builder;
using wire::Bytes;
using wire::DecodeAs;
using wire::Payload;

// Checks the byte layout of these messages in both directions. The sending test builds each
// message from known values and compares its payload with bytes written out through Builder. The
// receiving test goes the other way, decoding such bytes and probing selected fields, mostly ones
// that sit behind others. The ids of the sent cases then go into a coverage check together with a
// list kept by hand.
TEST(GuildRefineMessages, SentMessagesOnTheWire)
{
    GuildTitleNameEntry title;
    title.nValue1 = 1;
    title.nValue2 = 2;
    Codec::CopyChars(title.szTitle, "Elder");
    struct Case {
        uint16_t id;
        Bytes payload;
        Bytes expected;
    };
    // The leading 0 of each call shows up in none of the expected payloads. Values within a row
    // differ, so swapped fields would fail: the title must go out as 1, 2, "Elder".
    const Case cases[] = {
        {208, Payload(BuildConstructionRequest(0, 4711, 3)), Builder().u32(4711).u32(3)},
        {137, Payload(GuildActList(0, 1)), Builder().u32(1)},
        {138, Payload(MakeGuildAct(0, 1, 2, 3)), Builder().u32(1).u32(2).u32(3)},
        {184, Payload(RequestGActReleaseList(0, 4)), Builder().u32(4)},
        {251, Payload(RenameGuildTitleReq(0, title)), Builder().u32(1).u32(2).chars(64, "Elder")},
        {229, Payload(EnterGuildBaseRequest(0, 5)), Builder().u32(5)},
        {226, Payload(PvpRevengeTeleportReq(0, 6)), Builder().u32(6)},
    };
    std::set<uint16_t> ids;
    for (const Case& c : cases) {
        EXPECT_EQ(c.payload, c.expected) << wire::FindSent(c.id)->szClass;
        ids.insert(c.id);
    }
    // A new row above adds its id by itself, while the ids in the braces have to be added by hand.
    wire::ExpectCovered("GuildRefineMessages", ids, {1302, 1347, 1346, 1446, 1388, 1391, 1355, 1356, 1357, 1360});
}

TEST(GuildRefineMessages, ReceivedMessagesDecode)
{
    Builder guild;
    guild.u32(12).chars(36, "Owls").u32s(15).chars(256).chars(256).chars(512, "news").chars(64).u32s(4).chars(64);
    guild.u32s(7, 9);
    auto data = DecodeAs<GuildDataNotify>(guild);
    // The text lies behind several other fields, so one of them read at the wrong length would
    // shift it.
    EXPECT_STREQ(data->stGuild.szUnplaced153, "news");
    EXPECT_EQ(data->stGuild.dwUnplaced317[6], 9u);

    auto building = DecodeAs<BuildingInfoMessage>(Builder().u64(7).u32s(8, 2));
    EXPECT_EQ(building->stBuilding.nObjectId, 7u);
    auto action = DecodeAs<GuildBuildingActionNotify>(Builder().u64(4711).u8(2).u32(1));
    EXPECT_EQ(action->byAction, 2);
    EXPECT_EQ(action->nValue, 1u);
    auto title = DecodeAs<NotifyGuildTitleName>(Builder().u32(1).u32(2).chars(64, "Elder"));
    EXPECT_STREQ(title->stTitle.szTitle, "Elder");
    auto revenge = DecodeAs<PvpRevengeTeleportNotify>(
        Builder().u32s(3).chars(36, "A").u32(1).chars(36, "B").u32(2).chars(36, "C").u32(3).u32(4));
    EXPECT_STREQ(revenge->stRevenge.szName2, "B");
    auto res = DecodeAs<PvpRevengeTeleportRes>(Builder().u32(1).u32(2).u32(3));
    EXPECT_EQ(res->nValue2, 2u);

    auto furnaces = DecodeAs<RefineFurnaceNotify>(Builder().u32(4711).u16(1).u32s(7).u32(120).u32s(2).u16(3).u32s(3, 5));
    // Stops the test on an empty vector, before the index below would read past its end.
    ASSERT_EQ(furnaces->vFurnaces.size(), 1u);
    EXPECT_EQ(furnaces->vFurnaces[0].dwValues[7], 120u);
    EXPECT_EQ(furnaces->vFurnaces[0].dwArray[2], 5u);

    // The inner lists have counts 0, 6 and 0. An empty one takes up just its count, so the six
    // words of 2 land in list 1 and the byte 3 follows the last count.
    auto products = DecodeAs<RefineProductNotify>(
        Builder().u32(4711).u16(1).u32s(5, 1).u16(0).u16(6).u32s(6, 2).u16(0).u8(3));
    ASSERT_EQ(products->vProducts.size(), 1u);
    EXPECT_EQ(products->vProducts[0].stLists[1].dwValues[5], 2u);
    EXPECT_EQ(products->vProducts[0].byValue, 3);

    auto gains = DecodeAs<RefineProductGainNotify>(Builder().u32(4711).u32(0).u16(1).u32(8).u32(0).u8(1).u16(6).u32s(6, 4));
    ASSERT_EQ(gains->vGains.size(), 1u);
    EXPECT_EQ(gains->vGains[0].stList.dwValues[0], 4u);

    auto log = DecodeAs<PartnerOpRecordNotify>(Builder().u32(4711).u16(1).u32(1).chars(36, "Ann").u32(2).chars(1200, "fed"));
    ASSERT_EQ(log->vRecords.size(), 1u);
    EXPECT_STREQ(log->vRecords[0].szText, "fed");
}
