// The honour spec's counters and its floating gain, and the reputation
// spec's renown list.
#include "CharacterSpecTestSupport.h"

#include <cmath>
#include <cstring>

#include "CharNoticeMessages.h"
#include "HonorSpec.h"
#include "ReputationSpec.h"

namespace {

// A player that faces along its rotation.
class TurnedPlayer : public FakePlayer {
public:
    void GetRotation(LTRotation& rotation) override { rotation = m_Rotation; }
    LTRotation m_Rotation;
};

class HonorSpecTest : public CharacterSpecTest {
public:
    // Entry i is sent as 100 + i, so a counter's expected value names the index it was read from:
    // 108 comes from index 8. Only index 1, today's honour, is set by the caller, and it must be
    // written after the loop or the loop would overwrite it.
    void Glory(uint32_t todayHonor, uint8_t show, uint64_t charId = kPlayerId)
    {
        CharGloryEntry glory;
        for (uint32_t i = 0; i < glory.dwValues.size(); ++i)
            glory.dwValues[i] = 100 + i;
        glory.dwValues[1] = todayHonor;
        Receive(NotifyCharGloryInfo::kId, 0, charId, glory, show);
    }
    std::vector<CRecordedMessage> Numbers() const { return Sent(EMessageRoute::Positional); }
    TurnedPlayer m_Player;
};

// {u8 59, point, value, kind}.
struct NumberFx {
    uint32_t type;
    float x, y, z;
    uint32_t value, kind;
};
// Reads the fields in the order they were written: 8 bits of type, three floats, then two 32-bit
// numbers. A read out of order would shift all that follow.
NumberFx ReadNumber(const CRecordedMessage& message)
{
    Notice::Reader reader{message, 0};
    NumberFx fx{};
    fx.type = uint32_t(reader.Bits(8));
    // The floats are fetched as raw 32-bit words and copied bit for bit. Assigning the integers to
    // the floats would convert their values instead.
    uint32_t bits[3];
    for (uint32_t& b : bits)
        b = reader.U32();
    std::memcpy(&fx.x, &bits[0], 4);
    std::memcpy(&fx.y, &bits[1], 4);
    std::memcpy(&fx.z, &bits[2], 4);
    fx.value = reader.U32();
    fx.kind = reader.U32();
    return fx;
}

TEST_F(HonorSpecTest, StoresEveryCounterAndRaisesItsEvent)
{
    // The id has bits set above the low 32, so storing only half of it would fail the next check.
    Glory(120, 0, 0x0000000700001234ull);
    EXPECT_EQ(g_pHonorSpec->m_nCharId, 0x0000000700001234ull);
    const GloryBlock& glory = g_pHonorSpec->m_Glory;
    EXPECT_EQ(glory.nTodayKill, 100);
    EXPECT_EQ(glory.nTodayHonor, 120);
    EXPECT_EQ(glory.nLastWeekRank, 108);
    EXPECT_EQ(glory.nHonorUsable, 110);
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NOTIFY_CHAR_GLORY});
    EXPECT_TRUE(Notices()[0].Payload().AtEnd());
}

TEST_F(HonorSpecTest, AGainOfTodaysHonourFloatsInFrontOfThePlayer)
{
    // The sine and cosine of 45 degrees, which as a quaternion's y and w make a turn of 90
    // degrees.
    const float half = std::sqrt(0.5f);
    const struct {
        const char* name;
        LTRotation rotation;
        // The unturned point lies 50 along x: (10 + 50, 20, 30). The quarter turn carries that
        // offset to -50 along z: (10, 20, 30 - 50). The height stays the player's own.
        float x, z; // the point, from the player at (10, 20, 30)
    } cases[] = {
        {"unturned", {0, 0, 0, 1}, 60.0f, 30.0f},
        {"a quarter turn about the up axis", {0, half, 0, half}, 10.0f, -20.0f},
    };
    m_Player.m_Position = LTVector(10.0f, 20.0f, 30.0f);
    Objects().SetPlayer(&m_Player, kPlayerId);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_Player.m_Rotation = c.rotation;
        // The gain is measured from the stored honour, so each pass first puts it back to 120.
        // Flag 0 keeps this step from floating a number.
        Glory(120, 0);
        // Drops what the baseline message raised, so that the checks below count the second
        // message alone.
        ClearNotices();
        Glory(150, 1);
        const std::vector<CRecordedMessage> numbers = Numbers();
        ASSERT_EQ(numbers.size(), 1u);
        const NumberFx fx = ReadNumber(numbers[0]);
        EXPECT_EQ(fx.type, 59u);
        EXPECT_NEAR(fx.x, c.x, 1e-3);
        EXPECT_NEAR(fx.y, 20.0f, 1e-3);
        EXPECT_NEAR(fx.z, c.z, 1e-3);
        // 150 less the stored 120.
        EXPECT_EQ(fx.value, 30u);
        EXPECT_EQ(fx.kind, 1u);
        EXPECT_EQ(g_pHonorSpec->m_Glory.nTodayHonor, 150);
        EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NOTIFY_CHAR_GLORY});
    }
}

TEST_F(HonorSpecTest, AGainAcrossTheWholeRangeFloatsItsTrueSize)
{
    Objects().SetPlayer(&m_Player, kPlayerId);
    // From the smallest honour to the largest: 2^32 - 1 gained.
    Glory(0x80000000u, 0);
    m_Engine.ClearRecordedMessages();
    Glory(0x7FFFFFFFu, 1);
    const std::vector<CRecordedMessage> numbers = Numbers();
    ASSERT_EQ(numbers.size(), 1u);
    // From -2147483648 to 2147483647 the gain is 4294967295, which fits 32 bits only when
    // unsigned.
    EXPECT_EQ(ReadNumber(numbers[0]).value, 0xFFFFFFFFu);
    // And back down: a loss, no number.
    m_Engine.ClearRecordedMessages();
    // The 32-bit difference of this loss wraps round to 1. Whether there is a gain must therefore
    // come from comparing the two signed values, not from the difference.
    Glory(0x80000000u, 1);
    EXPECT_TRUE(Numbers().empty());
}

// A number needs three things at once: a higher honour than the stored one, a flag of exactly 1 (2
// does not count) and a player object. Each row takes away one of them.
TEST_F(HonorSpecTest, NoNumberWithoutAGainTheFlagOrAPlayer)
{
    const struct {
        const char* name;
        uint32_t today;
        uint8_t show;
        bool player;
    } cases[] = {
        {"flag 0", 150, 0, true},
        {"flag 2", 150, 2, true},
        {"lower", 90, 1, true},
        {"equal", 120, 1, true},
        {"no player", 150, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Objects().SetPlayer(c.player ? &m_Player : nullptr, kPlayerId);
        Glory(120, 0);
        m_Engine.ClearRecordedMessages();
        Glory(c.today, c.show);
        EXPECT_TRUE(Numbers().empty());
        // The counter is stored and its event raised in all five rows; only the floating number
        // depends on the conditions.
        EXPECT_EQ(g_pHonorSpec->m_Glory.nTodayHonor, int32_t(c.today));
        EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_NOTIFY_CHAR_GLORY});
    }
}

// The second message names only id 5. Its value goes from 7 to 9 in its old place, and id 3 stays
// although it was not sent again.
TEST_F(HonorSpecTest, RenownMergesByIdInFirstArrivalOrder)
{
    Receive(NotifyCharRenownInfo::kId, 0, uint32_t(1), uint32_t(2),
            std::vector<IdValuePair>{{3, 10}, {5, 7}});
    Receive(NotifyCharRenownInfo::kId, 0, uint32_t(1), uint32_t(2), std::vector<IdValuePair>{{5, 9}});
    const std::vector<RenownEntry>& list = g_pRequtationSpec->GetRenownList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].nRenownId, 3u);
    EXPECT_EQ(list[0].nValue, 10);
    EXPECT_EQ(list[1].nRenownId, 5u);
    EXPECT_EQ(list[1].nValue, 9);
    EXPECT_EQ(g_pRequtationSpec->GetRenown(4), nullptr);
    ASSERT_NE(g_pRequtationSpec->GetRenown(5), nullptr);
    EXPECT_EQ(g_pRequtationSpec->GetRenown(5)->nValue, 9);
    // One event for each message, not for each entry: the first message held two entries.
    EXPECT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_CHAR_RENOWN, INLMSG_CHAR_RENOWN}));
}

// Releasing the data objects must leave both the honour counters and the renown list as they were.
TEST_F(HonorSpecTest, BothOutliveAReset)
{
    Glory(120, 0);
    Receive(NotifyCharRenownInfo::kId, 0, uint32_t(0), uint32_t(0), std::vector<IdValuePair>{{3, 10}});
    ReleaseAllDataObjects();
    EXPECT_EQ(g_pHonorSpec->m_Glory.nTodayHonor, 120);
    EXPECT_EQ(g_pRequtationSpec->GetRenownList().size(), 1u);
}

} // namespace
