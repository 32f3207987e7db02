// The noble spec's level changes and the NPC talk spec: owners, quest
// states, conversation pages, talking and the NPC objects.
#include "CharacterSpecTestSupport.h"

#include "../net/CatalogueTestSupport.h"
#include "MiscSpec.h"
#include "MovementMessages.h"
#include "NpcQuestMessages.h"
#include "NpcSpec.h"
#include "TitleRouletteMessages.h"

namespace {

using wire::Builder;
using Bytes = std::vector<uint8_t>;
using Payloads = std::vector<std::pair<uint16_t, Bytes>>;

// The NPC that the fixture registers. The ids ending in 77 and 99 further down are left out of the
// registry on purpose.
constexpr uint64_t kNpcId = 0x6F00000000000010ull;

// The direction of the change picks the event. A rise carries the old and the new level, a fall
// has no payload, and an unchanged level gives no notice.
TEST_F(CharacterSpecTest, NobleLevelsRiseOrFall)
{
    // The first word of the notice list is the event and the rest its payload. The levels are
    // signed but travel as 32 bits, so -1 is read back as 0xFFFFFFFF; the comparison must still be
    // signed, or -1 to 0 would count as a fall.
    const struct {
        int32_t from, to;
        std::vector<uint32_t> notice; // event, then the payload
    } cases[] = {
        {0, 1, {INLMSG_NOBLE_LEVEL_UP, 0, 1}},
        {3, 2, {INLMSG_NOBLE_LEVEL_DOWN}},
        {2, 2, {}},
        {-1, 0, {INLMSG_NOBLE_LEVEL_UP, 0xFFFFFFFFu, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        ClearNotices();
        Receive(NobleLevelChangeNotify::kId, 0, c.from, c.to);
        const std::vector<Notice> notices = Notices();
        if (c.notice.empty()) {
            EXPECT_TRUE(notices.empty());
            continue;
        }
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_EQ(notices[0].nEvent, c.notice[0]);
        auto payload = notices[0].Payload();
        // Starts at 1 because word 0 is the event, which was compared above.
        for (size_t i = 1; i < c.notice.size(); ++i)
            EXPECT_EQ(payload.U32(), c.notice[i]);
        // Makes sure that nothing follows the expected words; for the fall from 3 to 2 this proves
        // the payload empty.
        EXPECT_TRUE(payload.AtEnd());
    }
}

// Registers one NPC of kind 1 and offers shorthands for the owner list and the attribute update.
// Tests that need another kind or a position register the same id again with a new record.
class NpcSpecTest : public CharacterSpecTest {
public:
    void SetUp() override
    {
        CharacterSpecTest::SetUp();
        Objects().AddNpcEntry(m_Npc, MakeNpcRecord(kNpcId, 1));
    }
    void Owners(uint64_t npcId, std::vector<uint32_t> owners)
    {
        Receive(NpcBelongerNotify::kId, 0, npcId, uint32_t(0), owners);
    }
    // The count is sent apart from the pairs, so that a test can let the two disagree.
    void InfoUpdate(uint64_t npcId, int32_t count, std::vector<IdValuePair> pairs)
    {
        Receive(NpcInfoUpdate::kId, 0, npcId, uint64_t(0), count, pairs);
    }
    FakeNpc m_Npc;
};

// The state has three answers: 1 when the NPC has no entry or the local player is in its list, 0
// when the list is empty, and -1 when just others own it.
TEST_F(NpcSpecTest, OwnerStatesFollowTheOwnerLists)
{
    // Gives the local player an id without an object; the owner check needs no more than the id.
    Objects().SetPlayer(nullptr, kPlayerId);
    const uint64_t npc = 0x6F00000000000077ull;
    EXPECT_EQ(g_pNpcSpec->GetNpcOwnerState(npc), 1) << "never reported";
    // Without an entry the list counts as holding whoever is asked about, in line with the owner
    // state of 1.
    EXPECT_TRUE(g_pNpcSpec->NpcListContains(npc, 5));
    // An empty list still makes an entry, which is a different case from no report: the state
    // turns from 1 to 0.
    Owners(npc, {});
    EXPECT_EQ(g_pNpcSpec->GetNpcOwnerState(npc), 0);
    EXPECT_FALSE(g_pNpcSpec->NpcListContains(npc, 5));
    Owners(npc, {5, 6});
    EXPECT_EQ(g_pNpcSpec->GetNpcOwnerState(npc), -1);
    Owners(npc, {kPlayerId});
    EXPECT_EQ(g_pNpcSpec->GetNpcOwnerState(npc), 1);
    EXPECT_FALSE(g_pNpcSpec->NpcListContains(npc, 5)) << "a second list replaces the first";
    // Character 9 is not in the list, so the removal must leave the entry as it is.
    g_pNpcSpec->RemoveNpcOwner(npc, 9);
    EXPECT_EQ(g_pNpcSpec->GetNpcOwnerState(npc), 1);
    // Removing the last owner erases the entry instead of leaving an empty list. The state is
    // therefore 1, as before the first report, and not 0.
    g_pNpcSpec->RemoveNpcOwner(npc, kPlayerId);
    EXPECT_EQ(g_pNpcSpec->GetNpcOwnerState(npc), 1) << "the last owner gone, the entry goes";
    EXPECT_TRUE(g_pNpcSpec->NpcListContains(npc, 5));
    g_pNpcSpec->Reset();
    // Owned by somebody else, so the state is -1 while the entry exists and would turn to 1 if the
    // reset dropped it.
    Owners(npc, {5});
    g_pNpcSpec->Reset();
    EXPECT_EQ(g_pNpcSpec->GetNpcOwnerState(npc), -1) << "a reset keeps the owners";
}

// The quest state is the value of the first pair with id 0 among the first count pairs, and the
// scan also ends where the pairs do. The states 2 and 5 remove the mark, while 3 and 4 update it.
TEST_F(NpcSpecTest, QuestStatesFromTheAttributeUpdate)
{
    NpcInfoEntry record = MakeNpcRecord(kNpcId, 1);
    record.fPosX = 1.0f; // position 1, 2, 3
    record.fPosY = 2.0f;
    record.fPosZ = 3.0f;
    // Registers the NPC again, now with a position, because the update notice has to carry the
    // coordinates.
    Objects().AddNpcEntry(m_Npc, record);
    const struct {
        const char* name;
        uint64_t npc;
        int32_t count;
        std::vector<IdValuePair> pairs;
        std::vector<uint32_t> events;
    } cases[] = {
        {"a count of 0 scans nothing", kNpcId, 0, {{0, 2}}, {}},
        {"state 2 removes the mark", kNpcId, 1, {{0, 2}}, {INLMSG_NPC_QUEST_STATE_REMOVE}},
        {"the first pair of id 0 counts", kNpcId, 3, {{5, 1}, {0, 3}, {0, 2}}, {INLMSG_NPC_QUEST_STATE_UPDATE}},
        {"never past the pairs", kNpcId, 9, {{5, 1}}, {}},
        {"state 3 of an unknown NPC", 0x6F00000000000099ull, 1, {{0, 3}}, {}},
        {"state 5 of an unknown NPC", 0x6F00000000000099ull, 1, {{0, 5}}, {INLMSG_NPC_QUEST_STATE_REMOVE}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClearNotices();
        InfoUpdate(c.npc, c.count, c.pairs);
        EXPECT_EQ(NoticeEvents(), c.events);
    }
    // The registry is told of the attributes in each of the six cases, including those that give
    // no quest notice.
    EXPECT_EQ(Objects().m_Updates.size(), std::size(cases)) << "every update reaches the NPC";
    ClearNotices();
    InfoUpdate(kNpcId, 1, {{0, 4}});
    auto mark = Notices().at(0).Payload();
    EXPECT_EQ(mark.Bits(64), kNpcId);
    EXPECT_EQ(mark.U32(), 4u);
    // The position as float bits: 0x3F800000 is 1.0, 0x40000000 is 2.0 and 0x40400000 is 3.0.
    EXPECT_EQ(mark.U32(), 0x3F800000u);
    EXPECT_EQ(mark.U32(), 0x40000000u);
    EXPECT_EQ(mark.U32(), 0x40400000u);
    EXPECT_TRUE(mark.AtEnd());
}

// A talk request has to pass the checks on the NPC before it has any effect: a refused one neither
// cancels the player's cast nor sends a packet.
TEST_F(NpcSpecTest, TalkingToAnNpc)
{
    FakePlayer player;
    Objects().SetPlayer(&player, kPlayerId);
    Objects().AddNpcEntry(m_Npc, MakeNpcRecord(kNpcId, 2, 0, 1)); // fighting, flag set
    EXPECT_EQ(g_pNpcSpec->RequestNpcTalk(kNpcId), 0);
    EXPECT_TRUE(player.m_Cancels.empty()) << "the cast stays";
    EXPECT_TRUE(TakeSent().empty());

    // With the flag at 0, the kinds 1, 9 and 2 can be talked to and 11, 19 and 20 cannot. Kind 2
    // was refused above with the flag at 1, so for that kind the flag decides.
    const struct {
        uint8_t kind, flag;
        int result;
    } kinds[] = {{1, 0, 1}, {9, 0, 1}, {2, 0, 1}, {11, 0, 0}, {19, 0, 0}, {20, 0, 0}};
    for (const auto& k : kinds) {
        Objects().AddNpcEntry(m_Npc, MakeNpcRecord(kNpcId, k.kind, 0, k.flag));
        EXPECT_EQ(g_pNpcSpec->RequestNpcTalk(kNpcId), k.result) << int(k.kind);
    }
    // One cancel for each of the three accepted kinds. The refused requests, including the first
    // one, added none.
    EXPECT_EQ(player.m_Cancels, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(TakePayloads(), (Payloads(3, {NpcTalkRequest::kId, Builder().u64(kNpcId)})));
    EXPECT_EQ(g_pNpcSpec->RequestNpcTalk(0x6F00000000000099ull), 0) << "an NPC the registry does not hold";
}

// The answer to a talk page names both the selected target and the character, so without character
// data the request returns 0 and sends nothing.
TEST_F(NpcSpecTest, ASelectionNeedsCharacterData)
{
    EXPECT_EQ(Request(INLMSG_NPC_TALK_SELECT, [](IMessageWriter& w) { w.WriteString("link"); }), 0);
    EXPECT_TRUE(TakeSent().empty());
    Objects().SetPlayer(nullptr, kPlayerId);
    FakeObject model(kObjectKindActiveModel);
    // Put straight into the registry's map, since the target here is an active model and not an
    // NPC with a record.
    Objects().m_Objects[0x7F00000000000001ull] = &model;
    g_pMiscSpec->SelectTarget(0x7F00000000000001ull);
    // Drops what selecting the target may have sent, so that the payload check sees the talk
    // selection alone.
    TakeSent();
    EXPECT_EQ(Request(INLMSG_NPC_TALK_SELECT, [](IMessageWriter& w) { w.WriteString("link"); }), 1);
    EXPECT_EQ(TakePayloads(), (Payloads{{NpcTalkSelect::kId,
                                         Builder().u64(0x7F00000000000001ull).u64(kPlayerId).str("link")}}));
}

// Opening and closing a page each give one notice, while the third message gives none. The open
// notice carries the text, the word 65541 unchanged and the NPC's id.
TEST_F(NpcSpecTest, ConversationPages)
{
    Receive(NpcShowPage::kId, 0, kNpcId, std::string("Hello"), uint32_t(65541));
    Receive(NpcClosePage::kId, 0, kNpcId);
    Receive(uint16_t(48), 0, uint32_t(1)); // the server's target notice, taken unread
    ASSERT_EQ(NoticeEvents(), (std::vector<uint32_t>{INLMSG_SHOW_NPC_TALK, INLMSG_CLOSE_NPC_TALK}));
    auto page = Notices()[0].Payload();
    EXPECT_EQ(page.U32(), 5u);
    std::string text;
    // The text sits in the notice as 8-bit characters ended by a zero, which the loop reads but
    // does not keep. The next field starts right behind that zero.
    for (uint64_t c = page.Bits(8); c != 0; c = page.Bits(8))
        text.push_back(char(c));
    EXPECT_EQ(text, "Hello");
    EXPECT_EQ(page.U32(), 65541u);
    EXPECT_EQ(page.Bits(64), kNpcId);
    // The engine strings made on the way to the notice must have been released by now; a leftover
    // would be a leak.
    EXPECT_EQ(m_Engine.GetLiveStringCount(), 0);
}

// Follows an NPC through three messages: its record places it, a move mode reaches the object, and
// an action plays an animation. The last two pass over ids that the registry does not hold.
TEST_F(NpcSpecTest, NpcObjectsAppearMoveAndAnimate)
{
    NpcInfoEntry record = MakeNpcRecord(0x6F00000000000055ull, 3);
    Receive(NpcInfo::kId, 0, record);
    ASSERT_EQ(Objects().m_Added.size(), 1u);
    EXPECT_EQ(Objects().m_Added[0].first, 0x6F00000000000055ull);
    EXPECT_EQ(Objects().m_Added[0].second.byKind, 3);
    // A record cut short places no NPC built from zeroes.
    Receive(NpcInfo::kId, 0, uint64_t(0x6F00000000000056ull), uint32_t(7));
    // Still the one NPC from the complete record above.
    EXPECT_EQ(Objects().m_Added.size(), 1u);

    Receive(NotifyChangeMoveMode::kId, 0, kNpcId, uint32_t(2));
    Receive(NotifyChangeMoveMode::kId, 0, uint64_t(0x6F00000000000099ull), uint32_t(3));
    EXPECT_EQ(m_Npc.m_MoveModes, std::vector<uint32_t>{2});

    // The animation message is sent to an engine object, so the NPC needs a handle. The recorded
    // messages are cleared afterwards, to count just those from the actions.
    m_Npc.m_hHandle = m_Engine.CreateTestObject("npc");
    m_Engine.ClearRecordedMessages();
    // Just the first row plays. The others each change one thing: the play flag is 0, the name is
    // empty, the id is of another sort, or the NPC is not registered.
    const struct {
        uint64_t id;
        uint8_t play;
        const char* name;
        uint8_t byName;
        bool sent;
    } actions[] = {
        {kNpcId, 1, "attack", 1, true},
        {kNpcId, 0, "attack", 1, false},
        {kNpcId, 1, "", 1, false},
        {0x1200000000000001ull, 1, "attack", 1, false},
        {0x6F00000000000099ull, 1, "attack", 1, false},
    };
    for (const auto& a : actions)
        Receive(ObjectPlayAction::kId, 0, a.id, uint64_t(0), a.play, std::string(a.name), a.byName);
    const auto played = Sent(EMessageRoute::ToObject);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].m_hTarget, m_Npc.m_hHandle);
    EXPECT_EQ(played[0].GetGroup(), 112u);
    EXPECT_EQ(played[0].GetEventId(), 5u) << "by name";
    // The group word and four more words, 160 bits in total.
    EXPECT_EQ(played[0].m_SizeBits, 32u + 128);
}

} // namespace
