// Picking game objects near the local player: the attack target by target
// mode and priority, NPCs of a kind and scene models by name.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "CameraMgr.h"
#include "ClanSpec.h"
#include "ClientObjectRegistry.h"
#include "GangSpec.h"
#include "PlayerController.h"
#include "ShellTestSupport.h"
#include "SocialitySpec.h"
#include "TargetPicking.h"
#include "TeamManage.h"

namespace {

// Character data words the picking reads.
constexpr int kSin = 36, kState = 47, kMode = 94, kFlags = 95, kPvp = 97;

// Answers gang membership from a set that the test fills, so a test can change it between two
// picks without rebuilding anything.
struct FakeGang : CGangSpec {
    bool IsPlayerMember(uint32_t charId) override { return m_Members.count(charId) != 0; }
    std::set<uint32_t> m_Members;
};
struct FakeClan : CClanSpec {
    bool IsClanMember(uint32_t charId) override { return m_Members.count(charId) != 0; }
    std::set<uint32_t> m_Members;
};
struct FakeSociality : CSocialitySpec {
    // True when the stored word shares at least one bit with the mask. The lookup uses find(), so
    // asking about a stranger adds no entry for it.
    bool HasRelation(uint32_t charId, uint32_t mask) override
    {
        auto it = m_Relations.find(charId);
        return it != m_Relations.end() && (it->second & mask) != 0;
    }
    std::map<uint32_t, uint32_t> m_Relations;
};
struct FakeTeam : CTeamManage {
    bool IsMember(uint32_t charId) override { return m_Members.count(charId) != 0; }
    std::set<uint32_t> m_Members;
};
// Stands in for the current selection; 0, the default, means that nothing is selected.
struct SelectingMisc : shelltest::CRecordingMiscSpec {
    uint64_t GetSelectedTargetId() override { return m_nSelected; }
    uint64_t m_nSelected = 0;
};

// Sets up a world in which a test states only who stands where. Objects reach the registry through
// the same notification the client receives, character data sits in the fake object store, and
// relations come from the fakes behind the global pointers.
class TargetPickingTest : public shelltest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        m_pRegistry = std::make_unique<CClientObjectRegistry>();
        Notify(INLMSG_NULL); // the registry hears from here on
        m_pGang = std::make_unique<FakeGang>();
        m_pClan = std::make_unique<FakeClan>();
        m_pSociality = std::make_unique<FakeSociality>();
        // The picking code reaches these services through globals, so they must point at the fakes
        // before the first pick.
        g_pGangSpec = m_pGang.get();
        g_pClanSpec = m_pClan.get();
        g_pSocialitySpec = m_pSociality.get();
        g_pTeamManage = &m_Team;
        g_pMiscSpec = &m_Selecting;

        m_hPlayer = Object("player", LTVector());
        CPlayerController::GetInstance()->BindObject(m_hPlayer);
        // The camera sits behind the player and the view runs along +z, so in the tests a positive
        // z is in front and a negative one behind.
        HOBJECT camera = Object("camera", LTVector(0, 5, -10));
        CCameraControllerList::Fill();
        CCamera* view = new CCamera();
        view->m_hObject = camera;
        view->SetActive(true);
        CCameraMgr::GetInstance()->AddCamera(view);
        m_Objects.m_bHasPlayer = true;
        // Word 0 is the character's own id; the player is 1, so the tests give others different
        // ids.
        m_Objects.m_PlayerData.SetWordAt(0, 1);
    }
    void TearDown() override
    {
        CCameraMgr::GetInstance()->DestroyCameras();
        CCameraControllerList::Destroy();
        CPlayerController::GetInstance()->BindObject(nullptr);
        // The fakes are members and live until the fixture is destroyed, so the globals are
        // cleared first and never point at dead objects.
        g_pGangSpec = nullptr;
        g_pClanSpec = nullptr;
        g_pSocialitySpec = nullptr;
        m_pRegistry.reset();
        ClientTest::TearDown();
    }
    HOBJECT Object(const char* name, LTVector at)
    {
        HOBJECT object = m_Engine.CreateTestObject(name);
        m_Engine.GetClient()->SetObjectPos(object, &at);
        return object;
    }
    void Add(uint64_t id, LTVector at, uint32_t flags)
    {
        HOBJECT object = Object("entry", at);
        Notify(INLMSG_WORLD_OBJECT_ADD, [&](IMessageWriter& w) {
            w.WriteBits64(id, 64);
            w.WriteObject(object);
            w.WriteBits(flags, 32);
        });
    }
    // Another player: its character data with the words given.
    CHAR_DATA& AddPlayer(uint32_t charId, LTVector at)
    {
        Add(charId, at, CClientObjectRegistry::kOtherPlayer);
        CHAR_DATA& data = m_Objects.m_OtherPlayers[charId];
        data.SetWordAt(0, charId);
        return data;
    }
    // An owner of 0 means none and leaves no entry, so only companions appear in the owner table.
    void AddNpc(uint64_t id, LTVector at, int8_t kind, uint32_t owner = 0)
    {
        Add(id, at, CClientObjectRegistry::kNpc);
        m_Objects.m_Npcs[id] = shelltest::NpcRecord(kind, 100, 0);
        if (owner)
            m_Objects.m_NpcOwners[id] = owner;
    }
    void SetMode(uint32_t mode) { m_Objects.m_PlayerData.SetWordAt(kMode, mode); }

    std::unique_ptr<CClientObjectRegistry> m_pRegistry;
    std::unique_ptr<FakeGang> m_pGang;
    std::unique_ptr<FakeClan> m_pClan;
    std::unique_ptr<FakeSociality> m_pSociality;
    FakeTeam m_Team;
    SelectingMisc m_Selecting;
    HOBJECT m_hPlayer = nullptr;
};

// A relation of 16 or 64 adds 2, and being a player rather than an NPC adds 1. A related NPC (3)
// therefore ranks above an unrelated player (2). Relation 1 counts the same as no relation.
TEST_F(TargetPickingTest, PriorityFollowsTheListedRelationsAndTheEntryKind)
{
    m_pSociality->m_Relations = {{1, 16}, {2, 64}, {3, 1}};
    const struct {
        uint32_t flags;
        uint32_t charId;
        int32_t priority;
    } cases[] = {
        {CClientObjectRegistry::kOtherPlayer, 1, 4}, {CClientObjectRegistry::kNpc, 1, 3},
        {CClientObjectRegistry::kOtherPlayer, 2, 4}, {CClientObjectRegistry::kNpc, 2, 3},
        {CClientObjectRegistry::kOtherPlayer, 3, 2}, {CClientObjectRegistry::kNpc, 3, 1},
        {CClientObjectRegistry::kOtherPlayer, 9, 2}, {CClientObjectRegistry::kNpc, 9, 1},
    };
    for (const auto& c : cases) {
        TargetCandidate candidate;
        candidate.nFlags = c.flags;
        EXPECT_EQ(GetTargetPriority(candidate, c.charId), c.priority) << c.flags << " " << c.charId;
    }
}

TEST_F(TargetPickingTest, CandidatesSplitByTheViewAndSortByDistance)
{
    AddNpc(10, LTVector(0, 0, 300), 4);
    AddNpc(11, LTVector(0, 0, 100), 4);
    AddNpc(12, LTVector(0, 0, -50), 4);
    AddNpc(13, LTVector(0, 0, 2001), 4);
    std::vector<TargetCandidate> front, back;
    // Sorts the hits into those in view and those behind. The NPC at 2001 lies just past the range
    // of 2000 and lands in neither list.
    ASSERT_TRUE(CollectNearbyTargets(front, back, CClientObjectRegistry::kNpc, false, 2000.0f));
    ASSERT_EQ(front.size(), 2u);
    EXPECT_EQ(front[0].nServerId, 11u);
    EXPECT_EQ(front[0].fDistance, 100.0f);
    EXPECT_EQ(front[1].nServerId, 10u);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].nServerId, 12u);
    // The mask selects, and without the player's object nothing is collected.
    ASSERT_TRUE(CollectNearbyTargets(front, back, CClientObjectRegistry::kOtherPlayer, false, 2000.0f));
    // Both vectors still held the earlier NPCs when passed in, so this also shows that the call
    // empties them first.
    EXPECT_TRUE(front.empty() && back.empty());
    CPlayerController::GetInstance()->BindObject(nullptr);
    EXPECT_FALSE(CollectNearbyTargets(front, back, CClientObjectRegistry::kNpc, false, 2000.0f));
}

TEST_F(TargetPickingTest, ACandidateBehindWinsOnlyWithAHigherPriority)
{
    SetMode(0);
    AddPlayer(21, LTVector(0, 0, 100)).SetWordAt(kFlags, 2);
    AddPlayer(22, LTVector(0, 0, -100)).SetWordAt(kFlags, 2);
    m_pSociality->m_Relations[22] = 16;
    // Both stand 100 away. Relation 16 lifts 22 to priority 4 against 2 for 21, which outweighs
    // its place behind the player.
    EXPECT_EQ(PickNextTarget(), 22u);
    m_pSociality->m_Relations[21] = 64;
    // Now both have priority 4, and on a tie the candidate in view wins.
    EXPECT_EQ(PickNextTarget(), 21u);
    // Pressing again skips the selected target.
    m_Selecting.m_nSelected = 21;
    EXPECT_EQ(PickNextTarget(), 22u);
}

// Each mode tries its filters one after another, and distance decides only among candidates of the
// same filter. That is why 31 at 500 wins in modes 0, 2 and 3, although 32 stands at 50.
TEST_F(TargetPickingTest, TargetModesTryTheirFiltersInOrder)
{
    // 31 flagged outsider far, 32 hostile outsider near, 33 PvP-marked clan
    // outsider, 34 a plain gang member, 35 a dead flagged player, a monster.
    AddPlayer(31, LTVector(0, 0, 500)).SetWordAt(kFlags, 2);
    AddPlayer(32, LTVector(0, 0, 50)).SetWordAt(kSin, 500);
    AddPlayer(33, LTVector(0, 0, 40)).SetWordAt(kPvp, 1);
    AddPlayer(34, LTVector(0, 0, 30));
    CHAR_DATA& dead = AddPlayer(35, LTVector(0, 0, 20));
    dead.SetWordAt(kFlags, 2);
    // State 2 marks the character as dead. Alive, it would pass the same flag filter as 31 and win
    // it by being nearer.
    dead.SetWordAt(kState, 2);
    // The nearest object of all, yet mode 4 alone picks it here, because the other modes find a
    // player first.
    AddNpc(36, LTVector(0, 0, 10), 5);
    m_pGang->m_Members = {34};
    m_pClan->m_Members = {31, 32};
    const struct {
        uint32_t mode;
        uint64_t picked;
    } cases[] = {{0, 31}, {1, 33}, {2, 31}, {3, 31}, {4, 36}};
    for (const auto& c : cases) {
        SetMode(c.mode);
        EXPECT_EQ(PickNextTarget(), c.picked) << c.mode;
    }
}

// Two unmarked gang members pass no filter in mode 2, which returns 0, while mode 3 ends with a
// filter that accepts them and takes the nearer one, 42 at 60.
TEST_F(TargetPickingTest, GangMembersWithoutMarksComeLastInModeThree)
{
    AddPlayer(41, LTVector(0, 0, 80));
    AddPlayer(42, LTVector(0, 0, 60));
    m_pGang->m_Members = {41, 42};
    SetMode(3);
    EXPECT_EQ(PickNextTarget(), 42u);
    SetMode(2);
    EXPECT_EQ(PickNextTarget(), 0u);
    // A living monster is the last resort.
    AddNpc(43, LTVector(0, 0, -30), 3);
    // The monster is behind the player and still chosen, since nothing in view competes with it.
    EXPECT_EQ(PickNextTarget(), 43u);
    // The player's object is still bound; missing character data alone is enough to stop the pick.
    m_Objects.m_bHasPlayer = false;
    EXPECT_EQ(PickNextTarget(), 0u);
}

TEST_F(TargetPickingTest, TeamMembersAndTheirCompanionsAreNeverChosenOutsideAnArena)
{
    SetMode(0);
    AddPlayer(51, LTVector(0, 0, 50)).SetWordAt(kFlags, 2);
    AddNpc(52, LTVector(0, 0, 40), 6, 51);
    m_Objects.m_OtherPlayers[51].SetWordAt(kFlags, 2);
    AddPlayer(53, LTVector(0, 0, 900)).SetWordAt(kFlags, 2);
    // The companion stands for its owner but ranks below a player.
    EXPECT_EQ(PickNextTarget(), 51u);
    m_Team.m_Members = {51};
    // With 51 on the team, its companion drops out along with it, leaving the flagged stranger at
    // 900.
    EXPECT_EQ(PickNextTarget(), 53u);
}

TEST_F(TargetPickingTest, NpcsOfAKind)
{
    AddNpc(61, LTVector(0, 0, 300), 1);
    AddNpc(62, LTVector(0, 0, -100), 1);
    AddNpc(63, LTVector(0, 0, 500), 7);
    AddNpc(64, LTVector(0, 0, -50), 7);
    // Kind 1: the nearer of the two first matches; other kinds: the view
    // first.
    EXPECT_EQ(FindNearbyNpcByKind(1), 62u);
    // For kind 7 the one in view wins at 500 over the one behind at 50. A kind that nobody nearby
    // has gives 0.
    EXPECT_EQ(FindNearbyNpcByKind(7), 63u);
    EXPECT_EQ(FindNearbyNpcByKind(9), 0u);
}

} // namespace
