// The game status manager: the status round trip and the per-object flags.
#include "SpecTestSupport.h"

#include "GameStatusManage.h"

namespace {

using GameStatusTest = SpecModuleTest;

TEST_F(GameStatusTest, StartsAtStatusOneOnline)
{
    ASSERT_NE(g_pGameStatusSpec, nullptr);
    EXPECT_EQ(g_pGameStatusSpec->GetStatus(), 1u);
    EXPECT_EQ(g_pGameStatusSpec->IsOfflineMode(), 0u);
    EXPECT_FALSE(g_pGameStatusSpec->IsPlaying());
    EXPECT_TRUE(g_pGameStatusSpec->IsInLoginStage());
}

TEST_F(GameStatusTest, EachChangePostsOldAndNewToTheServerSideOnce)
{
    CGameStatusManage& status = *g_pGameStatusSpec;
    status.SetStatus(5);
    status.SetStatus(5); // unchanged values are posted as well
    status.SetStatus(12);
    const auto posted = Sent(EMessageRoute::ToServer);
    ASSERT_EQ(posted.size(), 3u);
    // The status starts at 1, so the first pair is {1, 5}, and the repeated 5 gives {5, 5}.
    const uint32_t expected[3][2] = {{1, 5}, {5, 5}, {5, 12}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(posted[i].GetGroup(), 265u);
        // Three 32-bit words make 96 bits: the first is skipped here, the old status starts at bit
        // 32 and the new one at bit 64.
        EXPECT_EQ(posted[i].m_SizeBits, 96u);
        EXPECT_EQ(posted[i].m_Flags, 0u);
        EXPECT_EQ(RecordedU32(posted[i], 32), expected[i][0]) << i;
        EXPECT_EQ(RecordedU32(posted[i], 64), expected[i][1]) << i;
    }
    EXPECT_EQ(status.GetStatus(), 12u);
    EXPECT_TRUE(status.IsPlaying());
    EXPECT_FALSE(status.IsInLoginStage());
    // A count of 0 shows that the messages made for posting were released again.
    EXPECT_EQ(m_Engine.GetLiveMessageCount(), 0);
}

TEST_F(GameStatusTest, OfflineModeCountsAsPlayingAndNotAsLogin)
{
    CGameStatusManage& status = *g_pGameStatusSpec;
    status.SetOfflineMode(1);
    EXPECT_TRUE(status.IsPlaying());
    EXPECT_FALSE(status.IsInLoginStage());
}

TEST_F(GameStatusTest, ObjectFlagsStartFromOne)
{
    CGameStatusManage& status = *g_pGameStatusSpec;
    const uint64_t id = 0x1234;
    EXPECT_EQ(status.GetObjectStatusFlags(id), 1u);
    // The 1 read above is a default for an object with no entry, not a stored flag. Setting 4
    // stores 1 | 4 = 5, and from then on flag 1 counts as set.
    EXPECT_FALSE(status.HasObjectStatusFlag(id, 1));

    status.SetObjectStatusFlag(id, 4, true);
    EXPECT_EQ(status.GetObjectStatusFlags(id), 5u);
    EXPECT_TRUE(status.HasObjectStatusFlag(id, 1));

    status.SetObjectStatusFlag(id + 1, 2, false);
    EXPECT_EQ(status.GetObjectStatusFlags(id + 1), 1u);
    // Taking 3 from the default 1 leaves 0, which is stored and does not fall back to 1.
    status.SetObjectStatusFlag(id + 2, 3, false);
    EXPECT_EQ(status.GetObjectStatusFlags(id + 2), 0u);

    status.ClearObjectStatusFlags(id);
    EXPECT_EQ(status.GetObjectStatusFlags(id), 0u);
    status.ClearObjectStatusFlags(id + 3); // absent stays absent
    EXPECT_EQ(status.GetObjectStatusFlags(id + 3), 1u);

    // Id 0 never gets an entry, so it keeps reading as the default.
    status.SetObjectStatusFlag(0, 8, true);
    EXPECT_EQ(status.GetObjectStatusFlags(0), 1u);
    EXPECT_FALSE(status.HasObjectStatusFlag(0, 8));
}

} // namespace
