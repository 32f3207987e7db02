// NPC, quest and script messages.
#include "CatalogueTestSupport.h"

#include "NpcQuestMessages.h"

#include <gtest/gtest.h>

using wire::Builder;
using wire::Bytes;
using wire::DecodeAs;
using wire::Payload;

// Checks the NPC, quest and script messages against hand-built bytes, one test for each direction.
// The sent test serializes constructed messages, compares their payloads and passes the ids it saw
// to ExpectCovered along with the received ones. The received test decodes bytes into messages and
// reads back chosen fields, mostly those behind a string, a fixed-width text or a counted list,
// where a wrong size earlier in the layout would show.
TEST(NpcQuestMessages, SentMessagesOnTheWire)
{
    const uint64_t npc = 0x6F00000000000007ull;
    struct Case {
        uint16_t id;
        Bytes payload;
        Bytes expected;
    };
    // As the expected bytes show, the first constructor argument is not part of the payload. The
    // last case uses 0x400000000, which needs more than 32 bits and would become 0 if cut to a
    // u32.
    const Case cases[] = {
        {48, Payload(CharacterSelectTarget(0, npc)), Builder().u64(npc)},
        {76, Payload(NpcTalkRequest(0, npc)), Builder().u64(npc)},
        {77, Payload(NpcTalkSelect(0, npc, 4711, "link_2")), Builder().u64(npc).u64(4711).str("link_2")},
        {78, Payload(QuestOperateRequest(0, 4711, 300, 1, 0)), Builder().u64(4711).u32(300).u32(1).u32(0)},
        {106, Payload(QuestQuerySelect(0, 4711, "")), Builder().u64(4711).str("")},
        {131, Payload(ScriptQueryRequest(0, 9, 2)), Builder().u64(9).u32(2)},
        {181, Payload(QueryLinkSelect(0, 4711, "rank", 3)), Builder().u64(4711).str("rank").u32(3)},
        {86, Payload(RequestCommandGf(0, 1, 2, 3, 0x400000000ull)), Builder().u64(1).u32(2).u32(3).u64(0x400000000ull)},
    };
    std::set<uint16_t> ids;
    for (const Case& c : cases) {
        EXPECT_EQ(c.payload, c.expected) << wire::FindSent(c.id)->szClass;
        ids.insert(c.id);
    }
    wire::ExpectCovered("NpcQuestMessages", ids, {1105, 1113, 1122, 1114, 1092, 1093, 1095, 1096, 1195});
    // The server's use of id 48 has no class to read it.
    EXPECT_EQ(wire::FindReceived(48), nullptr);
}

TEST(NpcQuestMessages, ReceivedMessagesDecode)
{
    const uint64_t npc = 0x6F00000000000007ull;
    auto info = DecodeAs<NpcInfo>(Builder()
                                      .u64(npc)
                                      .u32s(10, 1)
                                      .chars(32, "Guard")
                                      .chars(64, "Town guard")
                                      .u8(1)
                                      .u8(0)
                                      .u64(2)
                                      .u8(0)
                                      .u8(0)
                                      .u8(0)
                                      .u8(0)
                                      .u8(9)
                                      .u32s(4, 3));
    // byKind lies behind both fixed-width texts, and 9 is given to no other field, so reading it
    // from a wrong offset shows.
    EXPECT_EQ(info->stNpc.nObjectId, npc);
    EXPECT_EQ(info->stNpc.byKind, 9);

    auto update = DecodeAs<NpcInfoUpdate>(Builder().u64(npc).u64(0).u32(0xFFFFFFFF).u16(2).u32(0).u32(5).u32(1).u32(6));
    // nCount is signed and separate from the list's length: 0xFFFFFFFF reads as -1 while the u16
    // behind it gives two entries.
    EXPECT_EQ(update->nCount, -1);
    // ASSERT rather than EXPECT, because the next line indexes the list and must not run when it
    // is shorter.
    ASSERT_EQ(update->vAttrs.size(), 2u);
    EXPECT_EQ(update->vAttrs[1].nValue, 6u);

    auto owners = DecodeAs<NpcBelongerNotify>(Builder().u64(npc).u32(0).u16(2).u32(11).u32(12));
    ASSERT_EQ(owners->vOwners.size(), 2u);
    EXPECT_EQ(owners->vOwners[1], 12u);
    EXPECT_TRUE(DecodeAs<NpcBelongerNotify>(Builder().u64(npc).u32(0).u16(0))->vOwners.empty());

    auto action = DecodeAs<ObjectPlayAction>(Builder().u64(0x7F00000000000001ull).u64(0).u8(1).str("wave").u8(1));
    EXPECT_EQ(action->strAnimation, "wave");
    EXPECT_EQ(action->byFlag, 1);

    auto page = DecodeAs<NpcShowPage>(Builder().u64(npc).str("<p>Hi</p>").u32(3));
    EXPECT_EQ(page->strPage, "<p>Hi</p>");
    // The value follows the text, so it comes out as 3 only if the whole string was consumed.
    EXPECT_EQ(page->nValue, 3u);
    EXPECT_EQ(DecodeAs<NpcClosePage>(Builder().u64(npc))->nObjectId, npc);

    Builder quests;
    // Lists nest here: one quest with seven words of 1, holding one quad of four 2s, then 3 for
    // its nValue. After two zero words comes a second list, the ids 300 and 301, which decodes
    // correctly only if the quest took exactly its own bytes.
    quests.u64(0).u32(0).u16(1).u32s(7, 1).u16(1).u32s(4, 2).u32(3).u32(0).u32(0).u16(2).u32(300).u32(301);
    auto list = DecodeAs<QuestInfoMessage>(quests);
    ASSERT_EQ(list->vQuests.size(), 1u);
    EXPECT_EQ(list->vQuests[0].stQuads[0].nValue3, 2u);
    EXPECT_EQ(list->vQuests[0].nValue, 3u);
    EXPECT_EQ(list->nMode, 0u);
    ASSERT_EQ(list->vQuestIds.size(), 2u);
    EXPECT_EQ(list->vQuestIds[1], 301u);

    // 0x102 has bits in two bytes; a state kept in one byte would read 2.
    auto change = DecodeAs<QuestChangeNotify>(Builder().u64(0).u32(300).u32(0x102));
    EXPECT_EQ(change->nState, 0x102u);
    auto data = DecodeAs<QuestQueryDataMessage>(Builder().u64(0).u32(0).u16(1).u32(42));
    ASSERT_EQ(data->vQuestIds.size(), 1u);
    EXPECT_EQ(data->vQuestIds[0], 42u);
}
