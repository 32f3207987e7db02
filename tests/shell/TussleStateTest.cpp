/*
 * Feeds member, arena and object notices to a CTussleStateMgr and checks its member list, its
 * answers about enemies and the sign requests it sends to the server. A member state updates the
 * list and, once the local player is in it, signs every member again, in or out of the arena. An
 * appearing object is signed only inside the arena and only if it, or its owner, is a member.
 * TakeSigns empties the recording, so each check sees just the requests since the previous one.
 */
#include "ShellTestSupport.h"
#include "TussleStateMgr.h"

namespace {

using namespace shelltest;

class TussleStateTest : public ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_Objects.m_bHasPlayer = true;
        m_Objects.m_PlayerData.nCharId = kLocal;
        m_pTussle = std::make_unique<CTussleStateMgr>();
    }
    void TearDown() override
    {
        m_pTussle.reset();
        ClientTest::TearDown();
    }

    // The reader expects these fields in this order and width: 64 bits of id, then 32 each of side
    // and state.
    void MemberState(uint64_t id, uint32_t side, uint32_t state)
    {
        Notify(INLMSG_TUSSLE_MEM_STATE, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteBits(side, 32);
            w.WriteBits(state, 32);
        });
    }
    void Appear(uint64_t id, uint32_t kind)
    {
        Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            // The empty object fills the slot between the id and the kind; without it the kind
            // would be read from the wrong place.
            w.WriteObject(nullptr);
            w.WriteBits(kind, 32);
        });
    }
    // The sign requests sent since the last call, as {id, enemy}.
    std::vector<std::pair<uint32_t, bool>> TakeSigns()
    {
        std::vector<std::pair<uint32_t, bool>> signs;
        for (const CRecordedMessage& m : SentToServer(6)) {
            CRecordReader read(m);
            EXPECT_EQ(read.U32(), 6u);
            if (read.U32() != INLMSG_PLAY_TUSSLE_SIGN)
                continue;
            const uint32_t id = read.U32();
            const bool enemy = read.Bits(1) != 0;
            // Group, message and member id take 32 bits each and the enemy flag one: 3 * 32 + 1 =
            // 97.
            EXPECT_EQ(m.m_SizeBits, 97u);
            signs.emplace_back(id, enemy);
        }
        // Drops the other recorded messages too, not only the signs that were collected.
        m_Engine.ClearRecordedMessages();
        return signs;
    }

    static constexpr uint32_t kLocal = 500;
    std::unique_ptr<CTussleStateMgr> m_pTussle;
};

using Signs = std::vector<std::pair<uint32_t, bool>>;

TEST_F(TussleStateTest, SignsWaitForTheLocalEntryThenCoverEveryMember)
{
    MemberState(600, 2, 2);
    EXPECT_TRUE(TakeSigns().empty());
    MemberState(kLocal, 1, 2);
    // 600 was stored silently and is signed now, in list order. Its side 2 differs from the local
    // side 1, hence the enemy flag.
    EXPECT_EQ(TakeSigns(), (Signs{{600, true}, {kLocal, false}}));
    MemberState(600, 1, 1); // same id: updated in place, signed whatever its state
    ASSERT_EQ(m_pTussle->GetMembers().size(), 2u);
    EXPECT_EQ(m_pTussle->GetMembers()[0].nSide, 1u);
    EXPECT_EQ(TakeSigns(), (Signs{{600, false}, {kLocal, false}}));
}

TEST_F(TussleStateTest, EnemiesAreActiveMembersOfAnotherSide)
{
    MemberState(kLocal, 1, 2);
    MemberState(600, 2, 2);
    MemberState(601, 2, 1);
    MemberState(602, 1, 2);
    // The low word is 603, but ids are compared in all 64 bits, so asking for 603 finds nothing.
    MemberState((uint64_t(1) << 32) | 603, 2, 2);
    EXPECT_FALSE(m_pTussle->IsEnemy(600)); // not in the arena yet
    Notify(INLMSG_TUSSLE_ENTER_NOTIFY);
    struct Case {
        uint32_t id;
        bool enemy;
    } cases[] = {{600, true}, {601, false}, {602, false}, {603, false}, {604, false}, {kLocal, false}};
    for (const Case& c : cases)
        EXPECT_EQ(m_pTussle->IsEnemy(c.id), c.enemy) << c.id;
    // A stored id with a high word is never matched: a further state appends.
    MemberState((uint64_t(1) << 32) | 603, 2, 2);
    // The local player, 600, 601 and 602 make four, and the wide id, stored twice, adds two.
    EXPECT_EQ(m_pTussle->GetMembers().size(), 6u);
    // Without the local entry every active member is an enemy.
    m_Objects.m_PlayerData.nCharId = 1;
    // The player's id is looked up at each question, not remembered, so changing it takes effect
    // at once.
    EXPECT_TRUE(m_pTussle->IsEnemy(602));
}

TEST_F(TussleStateTest, AppearingMembersAndCompanions)
{
    MemberState(kLocal, 1, 2);
    MemberState(600, 2, 2);
    TakeSigns();
    Appear(600, 1);
    EXPECT_TRUE(TakeSigns().empty()); // not in the arena
    Notify(INLMSG_TUSSLE_ENTER_NOTIFY);
    m_Objects.m_NpcOwners[9000] = 600;
    m_Objects.m_NpcOwners[9001] = 777;
    m_Objects.m_NpcOwners[9002] = 0;
    Appear(600, 1);
    Appear(9000, 4); // a companion is signed with its owner
    Appear(9001, 4); // owner not a member
    Appear(9002, 4);
    Appear(9000, 5); // not exactly an NPC: its own id
    Appear(601, 1);
    // The first sign is for 600 itself and the second for its companion 9000, sent under the
    // owner's id. 9000 as kind 5 is looked up under its own id and, like 601, is no member.
    EXPECT_EQ(TakeSigns(), (Signs{{600, true}, {600, true}}));
}

TEST_F(TussleStateTest, ExitAndLogoutEmptyTheList)
{
    for (uint32_t leave : {uint32_t(INLMSG_TUSSLE_EXIT_NOTIFY), uint32_t(INLMSG_S2C_PLAYER_LOGOUT)}) {
        Notify(INLMSG_TUSSLE_ENTER_NOTIFY);
        MemberState(600, 2, 2);
        EXPECT_TRUE(m_pTussle->IsInArena());
        Notify(leave);
        EXPECT_FALSE(m_pTussle->IsInArena());
        EXPECT_TRUE(m_pTussle->GetMembers().empty());
    }
    // Entering again does not bring the old members back; the list fills only from new member
    // states.
    Notify(INLMSG_TUSSLE_ENTER_NOTIFY);
    EXPECT_TRUE(m_pTussle->GetMembers().empty());
}

TEST_F(TussleStateTest, ShortMemberStateIsDropped)
{
    MemberState(kLocal, 1, 2);
    TakeSigns();
    Notify(INLMSG_TUSSLE_MEM_STATE, [](IMessageWriter& w) {
        w.WriteBits64(600, 64);
        // The state field is left out. The message is dropped whole: 600 is not added with a
        // made-up state, and no signs go out.
        w.WriteBits(2, 32);
    });
    EXPECT_EQ(m_pTussle->GetMembers().size(), 1u);
    EXPECT_TRUE(TakeSigns().empty());
}

} // namespace
