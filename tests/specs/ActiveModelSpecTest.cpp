// The active model spec and the activity spec's two query requests.
#include "FightSpecTestSupport.h"

#include "ActiveModelSpec.h"
#include "ActivityDAO.h"
#include "GuideEmotionMessages.h"
#include "NpcQuestMessages.h"
#include "SpecPointers.h"

namespace {

// Sends model messages and requests through the active model spec, then two activity queries
// through the request path. Server messages are checked by the stored records and updates that the
// call recorder collects, requests by the exact bytes sent. A model must be registered before its
// updates count.
constexpr uint64_t kModelId = 0x7F00000100000005ull;

using ActiveModelSpecTest = FightSpecTest;

// Puts the state in dwValues[1], the word that updates overwrite, and 42 in nValue3 as a marker
// that must survive them.
ModelInfoEntry MakeModel(uint64_t id, uint32_t state)
{
    ModelInfoEntry record;
    record.nValue1 = id;
    record.nValue3 = 42;
    record.dwValues[1] = state;
    return record;
}

TEST_F(ActiveModelSpecTest, RegisteredOnceThenUpdatedByStateKinds)
{
    Receive(ModelInfo::kId, 0, MakeModel(kModelId, 1));
    Receive(ModelInfo::kId, 0, MakeModel(kModelId, 99)); // already registered: no change
    ASSERT_EQ(m_Calls.m_Models.size(), 1u);
    EXPECT_EQ(m_Calls.m_Models[kModelId].dwValues[1], 1u);

    // Pairs are applied in order and by kind: kinds 1 and 2 each set the state, kind 3 is skipped.
    // So 5 and then 7 are reported, and 7 stays in the record.
    Receive(NotifyModelUpdate::kId, 0, kModelId,
            std::vector<IdValuePair>{{1, 5}, {3, 9}, {2, 7}});
    EXPECT_EQ(m_Calls.m_ModelUpdates,
              (std::vector<std::pair<uint64_t, uint32_t>>{{kModelId, 5}, {kModelId, 7}}));
    EXPECT_EQ(m_Calls.m_Models[kModelId].dwValues[1], 7u);
    EXPECT_EQ(m_Calls.m_Models[kModelId].nValue3, 42u) << "the rest of the record is kept";

    // Unknown models are dropped; the string update shows nothing.
    Receive(NotifyModelUpdate::kId, 0, kModelId + 1, std::vector<IdValuePair>{{1, 5}});
    Receive(ModelStringUpdate::kId, 0, kModelId, uint32_t(3), std::string("text"));
    // Still the two updates from before, so neither message added one.
    EXPECT_EQ(m_Calls.m_ModelUpdates.size(), 2u);
    EXPECT_TRUE(Notices().empty());
}

TEST_F(ActiveModelSpecTest, UsingAModelDropsTheQueuedSpell)
{
    EXPECT_EQ(g_pActiveModelSpec->RequestModelAction(kModelId), 1);
    EXPECT_EQ(m_Calls.m_QueueCleared, std::vector<CGameObjectBase*>{&m_Player});
    auto sent = TakePayloads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, RequestModelAction::kId);
    // Two 64-bit numbers, lowest byte first: 0x1267, then the model id.
    std::vector<uint8_t> expected = {0x67, 0x12, 0, 0, 0, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0x7F};
    EXPECT_EQ(sent[0].second, expected);

    // Even with the connection closed the queued spell goes.
    m_pDispatcher->DisconnectGame();
    // The call fails, yet the clear count rises to 2, so clearing the queue does not depend on a
    // successful send.
    EXPECT_EQ(g_pActiveModelSpec->RequestModelAction(kModelId), 0);
    EXPECT_EQ(m_Calls.m_QueueCleared.size(), 2u);

    Objects().m_pPlayer = nullptr;
    // With no player there is no queue to clear, and the count stays at 2.
    EXPECT_EQ(g_pActiveModelSpec->RequestModelAction(kModelId), 0);
    EXPECT_EQ(m_Calls.m_QueueCleared.size(), 2u);
    EXPECT_EQ(g_pActiveModelSpec->OnRequest(INLMSG_GS2C_MODEL_INFO, nullptr), 0);
}

TEST_F(ActiveModelSpecTest, ActivityQueries)
{
    EXPECT_EQ(Request(INLMSG_C2D_SCRIPT_QUERY, [](IMessageWriter& w) {
        // The top bit is set to catch sign extension: the number travels as 64 bits and its upper
        // four bytes must be zero.
        w.WriteBits(0x80000001u, 32);
        w.WriteBits(7, 32);
    }), 1);
    const std::string longLink(300, 'L');
    EXPECT_EQ(Request(INLMSG_C2D_RANK_REWARD_SELECT, [&](IMessageWriter& w) {
        w.WriteBits(3, 32);
        w.WriteString(longLink.c_str());
    }), 1);
    auto sent = TakePayloads();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, ScriptQueryRequest::kId);
    EXPECT_EQ(sent[0].second, (std::vector<uint8_t>{1, 0, 0, 0x80, 0, 0, 0, 0, 7, 0, 0, 0}));
    EXPECT_EQ(sent[1].first, QueryLinkSelect::kId);
    // Turns the last sent buffer into one that can be decoded. The test has to free it, which it
    // does once the fields are copied out.
    CPacketBuffer* copy = AsReceived(m_Owned.back());
    uint64_t charId = 0;
    std::string link;
    uint32_t a = 0;
    // The message puts the character id first and the number last, although the request gave the
    // number before the text.
    Codec::GetFields(*copy, charId, link, a);
    CPacketBuffer::Free(copy);
    EXPECT_EQ(charId, uint64_t(kPlayerId));
    EXPECT_EQ(link, std::string(259, 'L')) << "at most 260 bytes with the terminator";
    EXPECT_EQ(a, 3u);
}

} // namespace
