// The creation screen's character: a perform plays the table's two
// animations, the return brings the character back to its standing pose.
#include "CharacterSpecTestSupport.h"

#include <cstring>

#include "AnimationKeys.h"
#include "DataTemplate.h"

namespace {

// Runs the creation screen's two requests against a one-row animation table, a fake player and the
// engine's message recorder. SetUp swaps the global table pointer for the fixture's own, and
// TearDown puts it back. A perform looks its id up in that table and sends the player one object
// message with two animation keys, while the return ends in the player's OnRevive. Each request
// answers 1 even when there is no player or no such row.
class PerformTables : public CDataTemplate {
public:
    const CharCreatePerformAnim* GetCharCreatePerformAnim(uint32_t performId) const override
    {
        return performId == m_Perform.nPerformId ? &m_Perform : nullptr;
    }
    CharCreatePerformAnim m_Perform{};
};

struct PerformingPlayer : FakePlayer {
    // Counts the calls in place of the inherited behaviour, so a test can tell that the return
    // reached the player exactly once.
    void OnRevive() override { ++m_nRevived; }
    int m_nRevived = 0;
};

class CharCreatePerformTest : public CharacterSpecTest {
public:
    void SetUp() override
    {
        CharacterSpecTest::SetUp();
        m_Tables.m_Perform.nPerformId = 7;
        std::strcpy(m_Tables.m_Perform.szAnimate1, "bow");
        // A text that fills its field has no terminator.
        std::memset(m_Tables.m_Perform.szAnimate2, 'x', sizeof(m_Tables.m_Perform.szAnimate2));
        // Kept for TearDown: m_Tables dies with the fixture, and the global must not go on
        // pointing at it.
        m_pSavedTables = g_pDataTemplate;
        g_pDataTemplate = &m_Tables;
        m_Player.m_hHandle = m_Engine.CreateTestObject("player");
    }
    void TearDown() override
    {
        // Restored first, so the base class tears down with the table it was set up with.
        g_pDataTemplate = m_pSavedTables;
        CharacterSpecTest::TearDown();
    }
    int Perform(uint32_t id)
    {
        return Request(INLMSG_CHARCREATE_PLAY_PERFORM, [id](IMessageWriter& w) { w.WriteBits(id, 32); });
    }

    PerformTables m_Tables;
    CDataTemplate* m_pSavedTables = nullptr;
    PerformingPlayer m_Player;
};

TEST_F(CharCreatePerformTest, APerformPlaysItsTwoAnimationsOnThePlayer)
{
    EXPECT_EQ(Perform(7), 1);
    // The player object exists but has not been registered with Objects() yet.
    EXPECT_TRUE(Sent(EMessageRoute::ToObject).empty()) << "no player, nothing played";

    Objects().SetPlayer(&m_Player, kPlayerId);
    EXPECT_EQ(Perform(8), 1);
    EXPECT_TRUE(Sent(EMessageRoute::ToObject).empty()) << "no such perform";

    EXPECT_EQ(Perform(7), 1);
    const auto sent = Sent(EMessageRoute::ToObject);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].m_hTarget, m_Player.m_hHandle);
    // {111, 2 keys, {4, "bow", none, its value on the model}, {5, the 32 x's, none, 0}}.
    EXPECT_EQ(sent[0].m_SizeBits, 64u + 2 * 128);
    EXPECT_EQ(sent[0].GetGroup(), 111u);
    EXPECT_EQ(sent[0].GetEventId(), 2u);
    Notice::Reader keys{sent[0]};
    EXPECT_EQ(keys.U32(), 4u);
    EXPECT_EQ(keys.U32(), InternAnimationName("bow"));
    EXPECT_EQ(keys.U32(), 0u);
    EXPECT_EQ(int32_t(keys.U32()), GetAnimationIndex(m_Player.m_hHandle, "bow"));
    EXPECT_EQ(keys.U32(), 5u);
    // The name is exactly the 32 bytes of the field, so reading it has to stop at the field's end
    // with no terminator to help.
    EXPECT_EQ(keys.U32(), InternAnimationName(std::string(32, 'x').c_str()));
    EXPECT_EQ(m_Player.m_nRevived, 0);
}

TEST_F(CharCreatePerformTest, TheReturnRevivesThePlayer)
{
    EXPECT_EQ(Request(INLMSG_CHARCREATE_RETURN), 1);
    Objects().SetPlayer(&m_Player, kPlayerId);
    // The first return had no player to act on and still answered 1, so the count of 1 below comes
    // from this call.
    EXPECT_EQ(Request(INLMSG_CHARCREATE_RETURN), 1);
    EXPECT_EQ(m_Player.m_nRevived, 1);
}

} // namespace
