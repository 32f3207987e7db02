// The misc spec's target selection and visibility rules.
#include "CharacterSpecTestSupport.h"

#include "MiscSpec.h"
#include "NpcQuestMessages.h"

namespace {

// Both ids lie far above the small player ids used in these tests, so a lookup cannot confuse an
// NPC or a model with a character.
constexpr uint64_t kNpcId = 0x6F00000000000010ull;
constexpr uint64_t kModelId = 0x7F00000000000020ull;

class MiscSpecTargetTest : public CharacterSpecTest {
public:
    void SetUp() override
    {
        CharacterSpecTest::SetUp();
        // The registrations refer to fixture members, so the objects stay valid for the whole test
        // body.
        Objects().SetPlayer(&m_Player, kPlayerId);
        Objects().AddNpcEntry(m_Npc, MakeNpcRecord(kNpcId, 4));
        Objects().m_Objects[kModelId] = &m_Model;
    }
    FakePlayer m_Player;
    FakeNpc m_Npc;
    FakeObject m_Model{kObjectKindActiveModel};
};

TEST_F(MiscSpecTargetTest, SelectingTheSameIdTwiceTellsOnce)
{
    EXPECT_EQ(g_pMiscSpec->SelectTarget(kNpcId), 1);
    // The repeated call still reports success, but it must not send, notify or fire the guide
    // again. The checks below therefore each expect exactly one entry for the two calls.
    EXPECT_EQ(g_pMiscSpec->SelectTarget(kNpcId), 1);
    EXPECT_EQ(TakeSentIds(), (std::vector<uint16_t>{CharacterSelectTarget::kId}));
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_OBJECT_SELECTD}));
    EXPECT_EQ(Notices()[0].Payload().Bits(64), kNpcId);
    EXPECT_EQ(m_pGuide->m_Fired, std::vector<uint32_t>{25});
    EXPECT_EQ(g_pMiscSpec->GetSelectedTargetId(), kNpcId);
}

TEST_F(MiscSpecTargetTest, WhatMayBeSelected)
{
    // The two fakes are of the same kind. Only the first gets character data, so the data alone
    // decides between "selected" and "refused".
    FakePlayer other(kObjectKindOtherPlayer);
    FakePlayer unknown(kObjectKindOtherPlayer);
    FakeObject item(kObjectKindBase);
    Objects().AddOtherPlayer(other, MakeCharData(12));
    Objects().m_Objects[13] = &unknown; // no character data kept for it
    Objects().m_Objects[0x4F00000000000001ull] = &item;
    const struct {
        const char* name;
        uint64_t id;
        int result;
    } cases[] = {
        {"another player", 12, 1},
        {"another player without data", 13, 0},
        {"the local player", kPlayerId, 1},
        {"an active model", kModelId, 1},
        {"an item", 0x4F00000000000001ull, 0},
        {"no object", 99, 0},
        {"an NPC", kNpcId, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(g_pMiscSpec->SelectTarget(c.id), c.result) << c.name;
        // The target is compared only after a success. A refusal keeps the target of an earlier
        // case: after player 13 is refused, 12 is still selected.
        if (c.result) {
            EXPECT_EQ(g_pMiscSpec->GetSelectedTargetId(), c.id) << c.name;
        }
    }
}

TEST_F(MiscSpecTargetTest, ADeadNpcIsRefusedAndTheOldTargetStays)
{
    // A first target is needed so that the refusal has something to leave in place.
    ASSERT_EQ(g_pMiscSpec->SelectTarget(kModelId), 1);
    // The first selection has sent a message and raised a notice of its own. Both are dropped
    // here, so the empty checks below speak only of the refused one.
    TakeSent();
    ClearNotices();
    // The NPC stays registered and is merely marked dead, so the refusal does not come from a
    // failed lookup.
    Objects().m_Dead.insert(kNpcId);
    EXPECT_EQ(g_pMiscSpec->SelectTarget(kNpcId), 0);
    EXPECT_EQ(g_pMiscSpec->GetSelectedTargetId(), kModelId);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_TRUE(Notices().empty());
}

TEST_F(MiscSpecTargetTest, ClearingAndDeletion)
{
    // Clearing succeeds even when nothing is selected.
    EXPECT_EQ(g_pMiscSpec->ClearTarget(), 1);
    EXPECT_TRUE(TakeSent().empty()) << "nothing selected, nothing sent";
    g_pMiscSpec->SelectTarget(kModelId);
    // Deleting an object that is not the target must leave the selection alone.
    g_pMiscSpec->OnObjectDeleted(kNpcId);
    EXPECT_EQ(g_pMiscSpec->GetSelectedTargetId(), kModelId);
    TakeSent();
    ClearNotices();
    // Deleting the target clears it as a full change of selection: the server is sent the id 0 and
    // the notice carries 0 too.
    g_pMiscSpec->OnObjectDeleted(kModelId);
    EXPECT_EQ(g_pMiscSpec->GetSelectedTargetId(), 0u);
    auto sent = TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // Starting at 1 makes sure that the 0 checked below was really read from the message.
    uint64_t target = 1;
    ReadSent(sent[0], target);
    EXPECT_EQ(target, 0u);
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_OBJECT_SELECTD}));
    EXPECT_EQ(Notices()[0].Payload().Bits(64), 0u);
    // Request 214 selects as the spec's own operation does.
    EXPECT_EQ(Request(INLMSG_C2D_REQUEST_SELECTTARGET, [](IMessageWriter& w) { w.WriteBits64(kNpcId, 64); }), 1);
    // The target was 0 before the request, so this id can only have come from it.
    EXPECT_EQ(g_pMiscSpec->GetSelectedTargetId(), kNpcId);
}

// The visibility rules: who is shown under a mask, partners under the
// partner flag, shadows under the display mode.
class VisibilityTest : public MiscSpecTargetTest {
public:
    // The values run from 20 to 25 without a gap. SetUp loops from the first name to the last, so
    // a new character belongs between kStranger and kStallKeeper.
    enum : uint32_t { kStranger = 20, kClanMate, kTeammate, kClanTeammate, kGangMate, kStallKeeper };

    void SetUp() override
    {
        MiscSpecTargetTest::SetUp();
        for (uint32_t id = kStranger; id <= kStallKeeper; ++id) {
            m_Others[id] = std::make_unique<FakePlayer>(kObjectKindOtherPlayer);
            // The second argument marks the stall keeper, and it is true for id 25 only.
            Objects().AddOtherPlayer(*m_Others[id], MakeCharData(id, id == kStallKeeper));
        }
        // kClanTeammate is in both the clan and the team, which lets the cases tell the two rules
        // apart. The stranger and the stall keeper belong to no group.
        m_pClan->m_Members = {kClanMate, kClanTeammate};
        m_pGang->m_Members = {kGangMate};
        m_Team.m_Members = {kTeammate, kClanTeammate};
        // The last argument names the owner. The records with 6 are the companions and those with
        // 14 the partners. Each sort has one owned by the local player and one owned by somebody
        // else, because the rules treat the two differently.
        Objects().AddNpcEntry(m_StallCompanion, MakeNpcRecord(0x6F00000000000031ull, 6, kStallKeeper));
        Objects().AddNpcEntry(m_OthersPartner, MakeNpcRecord(0x6F00000000000032ull, 14, kStranger));
        Objects().AddNpcEntry(m_OwnPartner, MakeNpcRecord(0x6F00000000000033ull, 14, kPlayerId));
        Objects().AddNpcEntry(m_OwnCompanion, MakeNpcRecord(0x6F00000000000034ull, 6, kPlayerId));
    }

    // Each player is held by pointer, so its address stays the same while the map grows and the
    // registered reference remains good.
    std::map<uint32_t, std::unique_ptr<FakePlayer>> m_Others;
    FakeNpc m_StallCompanion, m_OthersPartner, m_OwnPartner, m_OwnCompanion;
};

TEST_F(VisibilityTest, MasksPartnersAndShadows)
{
    enum Setting { kMask, kPartners, kShadows };
    enum Seen { kVisible, kShadow };
    // The masks share 64 and differ in the low bits: 68 is 64 + 4 and shows the stranger, 66 is 64
    // + 2 and shows clan members, 65 is 64 + 1 and shows teammates. Someone in two groups is shown
    // if either bit allows it, as the clan member in the team is under both 66 and 65.
    const struct Case {
        const char* name;
        Setting setting;
        uint32_t value;
        // The object is fetched through a function because the table is shared by fakes of
        // different types, some of them held in the map.
        std::function<CGameObjectBase*(VisibilityTest&)> object;
        Seen seen;
        int32_t expected; // -1: left alone
    } cases[] = {
        {"68: a stranger is shown", kMask, 68, [](VisibilityTest& t) { return t.m_Others[kStranger].get(); },
         kVisible, 1},
        {"68: a clan member is hidden", kMask, 68, [](VisibilityTest& t) { return t.m_Others[kClanMate].get(); },
         kVisible, 0},
        {"68: a gang member is hidden", kMask, 68, [](VisibilityTest& t) { return t.m_Others[kGangMate].get(); },
         kVisible, 0},
        {"68: a teammate outside the clan is hidden", kMask, 68,
         [](VisibilityTest& t) { return t.m_Others[kTeammate].get(); }, kVisible, 0},
        {"66: a clan member is shown", kMask, 66, [](VisibilityTest& t) { return t.m_Others[kClanMate].get(); },
         kVisible, 1},
        {"66: a clan member in the team is shown", kMask, 66,
         [](VisibilityTest& t) { return t.m_Others[kClanTeammate].get(); }, kVisible, 1},
        {"66: a teammate outside clan and gang is hidden", kMask, 66,
         [](VisibilityTest& t) { return t.m_Others[kTeammate].get(); }, kVisible, 0},
        {"65: a teammate is shown", kMask, 65, [](VisibilityTest& t) { return t.m_Others[kTeammate].get(); },
         kVisible, 1},
        {"65: a clan member in the team is shown", kMask, 65,
         [](VisibilityTest& t) { return t.m_Others[kClanTeammate].get(); }, kVisible, 1},
        {"65: a clan member outside the team is hidden", kMask, 65,
         [](VisibilityTest& t) { return t.m_Others[kClanMate].get(); }, kVisible, 0},
        {"65: a stranger is hidden", kMask, 65, [](VisibilityTest& t) { return t.m_Others[kStranger].get(); },
         kVisible, 0},
        {"0: a stall keeper is shown", kMask, 0, [](VisibilityTest& t) { return t.m_Others[kStallKeeper].get(); },
         kVisible, 1},
        {"0: a stranger is hidden", kMask, 0, [](VisibilityTest& t) { return t.m_Others[kStranger].get(); },
         kVisible, 0},
        {"111: a stall keeper's companion is hidden", kMask, 111,
         [](VisibilityTest& t) { return &t.m_StallCompanion; }, kVisible, 0},
        {"111: the own companion is left alone", kMask, 111, [](VisibilityTest& t) { return &t.m_OwnCompanion; },
         kVisible, -1},
        {"partners 0: another player's partner is hidden", kPartners, 0,
         [](VisibilityTest& t) { return &t.m_OthersPartner; }, kVisible, 0},
        {"partners 0: the own partner keeps its visibility", kPartners, 0,
         [](VisibilityTest& t) { return &t.m_OwnPartner; }, kVisible, -1},
        {"partners 1: another player's partner is shown", kPartners, 1,
         [](VisibilityTest& t) { return &t.m_OthersPartner; }, kVisible, 1},
        {"shadows 0: the player", kShadows, 0, [](VisibilityTest& t) { return &t.m_Player; }, kShadow, 0},
        {"shadows 0: another player", kShadows, 0, [](VisibilityTest& t) { return t.m_Others[kStranger].get(); },
         kShadow, 0},
        {"shadows 0: an NPC", kShadows, 0, [](VisibilityTest& t) { return &t.m_Npc; }, kShadow, 0},
        {"shadows 0: the own companion", kShadows, 0, [](VisibilityTest& t) { return &t.m_OwnCompanion; },
         kShadow, 0},
        {"shadows 7: the player", kShadows, 7, [](VisibilityTest& t) { return &t.m_Player; }, kShadow, 1},
        {"shadows 7: another player", kShadows, 7, [](VisibilityTest& t) { return t.m_Others[kStranger].get(); },
         kShadow, 1},
        {"shadows 7: an NPC", kShadows, 7, [](VisibilityTest& t) { return &t.m_Npc; }, kShadow, 1},
        {"shadows 7: another's companion", kShadows, 7, [](VisibilityTest& t) { return &t.m_StallCompanion; },
         kShadow, 1},
        {"shadows 7: a partner is left alone", kShadows, 7, [](VisibilityTest& t) { return &t.m_OwnPartner; },
         kShadow, -1},
        {"shadows 1: only the own companion", kShadows, 1, [](VisibilityTest& t) { return &t.m_OwnCompanion; },
         kShadow, 1},
        {"shadows 1: not another's companion", kShadows, 1, [](VisibilityTest& t) { return &t.m_StallCompanion; },
         kShadow, 0},
    };
    // All cases run against the same spec, so a setting stays in force until a later case changes
    // it. The partner and shadow cases thus run under the last mask, 111.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGameObjectBase* target = c.object(*this);
        // Every object starts untold.
        for (auto& [id, other] : m_Others)
            other->m_Visible = other->m_Shadow = -1;
        // With every mark at -1, a value of 0 or 1 afterwards comes from this case's setter, and
        // -1 means that the setter did not touch the object.
        for (FakeNpc* npc : {&m_Npc, &m_StallCompanion, &m_OthersPartner, &m_OwnPartner, &m_OwnCompanion})
            npc->m_Visible = npc->m_Shadow = -1;
        m_Player.m_Visible = m_Player.m_Shadow = -1;
        switch (c.setting) {
        case kMask:
            g_pMiscSpec->SetModelShowMask(c.value);
            break;
        case kPartners:
            g_pMiscSpec->SetShowPartners(c.value);
            break;
        case kShadows:
            g_pMiscSpec->SetPlayerDisplayMode(c.value);
            break;
        }
        // No case expects -2, so a target that is neither a player nor an NPC fails the comparison
        // instead of passing unnoticed.
        int32_t seen = -2;
        // The two fakes are cast separately, since the marks are read through their own types and
        // not through the common base.
        if (auto* player = dynamic_cast<FakePlayer*>(target))
            seen = c.seen == kVisible ? player->m_Visible : player->m_Shadow;
        else if (auto* npc = dynamic_cast<FakeNpc*>(target))
            seen = c.seen == kVisible ? npc->m_Visible : npc->m_Shadow;
        EXPECT_EQ(seen, c.expected);
    }
    // The call returns the asked bits that are set in the mask. 111 is 0x6F, which has 0x40 and
    // 0x04 but not 0x10, so asking for 0x54 gives 0x44.
    EXPECT_EQ(g_pMiscSpec->HasModelShowBits(0x44 | 0x10), 0x44u) << "the last mask (111) stays";
}

TEST_F(VisibilityTest, MountsAndTalismansFollowTheirPlayer)
{
    // Neither object is registered by itself. The spec can reach them only through the stranger
    // who holds them.
    FakeObject mount(kObjectKindMount), talisman(kObjectKindBase);
    m_Others[kStranger]->m_pMount = &mount;
    m_Others[kStranger]->m_pTalisman = &talisman;
    // 0x40 alone hides the stranger, and adding 0x04 shows him again. Testing both directions
    // proves that mount and talisman are told about each change and not just about hiding.
    g_pMiscSpec->SetModelShowMask(0x40);
    EXPECT_EQ(mount.m_Visible, 0);
    EXPECT_EQ(talisman.m_Visible, 0);
    g_pMiscSpec->SetModelShowMask(0x44);
    EXPECT_EQ(mount.m_Visible, 1);
    EXPECT_EQ(talisman.m_Visible, 1);
}

TEST_F(VisibilityTest, CharacterIdsWithoutDataAreNotShown)
{
    // No character data exists for this id, so the answer is no. The other two have data and are
    // shown without this test setting a mask.
    EXPECT_FALSE(g_pMiscSpec->IsCharacterIdShown(999999));
    EXPECT_TRUE(g_pMiscSpec->IsCharacterIdShown(kPlayerId));
    EXPECT_TRUE(g_pMiscSpec->IsCharacterIdShown(kStranger));
}

} // namespace
