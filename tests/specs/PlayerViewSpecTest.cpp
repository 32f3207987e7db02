// The player view spec: the observation request, the two answers and what
// a reset keeps.
#include "FightSpecTestSupport.h"

#include "CharMiscMessages.h"
#include "PlayerViewSpec.h"
#include "SpecPointers.h"

namespace {

using PlayerViewTest = FightSpecTest;

ItemEntry Item(uint32_t key)
{
    ItemEntry item;
    item.nTemplateId = key;
    return item;
}

TEST_F(PlayerViewTest, ListsStoredAndThePreviewNeedsTheSameCharacter)
{
    ObserverCharInfoEntry info;
    info.nObjectId = 77;
    Receive(ObserverCharInfoPacket::kId, 0, uint64_t(0), info);
    EXPECT_TRUE(Notices().empty()) << "stored silently";
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedCharInfo().nObjectId, 77u);

    const std::vector<ItemEntry> equipment = {Item(5), Item(6), Item(5)};
    const std::vector<PartnerInfoEntry> partners(2);
    Receive(ObserverResponseMessage::kId, 0, uint64_t(0), uint8_t(0), equipment, uint8_t(0),
            std::vector<TrumpInfoEntry>(1), std::vector<ItemEntry>{Item(9)}, uint64_t(77), partners,
            std::vector<ItemEntry>{Item(10), Item(11)});
    EXPECT_EQ(NoticeEvents(), std::vector<uint32_t>{INLMSG_OBSERVER_RESPONSE});
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedCharId(), 77u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedEquipment().size(), 3u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedTrumps().size(), 1u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedTrumpItems().size(), 1u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedPartners().size(), 2u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedPartnerItems().size(), 2u);
    EXPECT_EQ(g_pPlayerViewSpec->FindViewedItem(5), &g_pPlayerViewSpec->GetViewedEquipment()[0]) << "the first";
    EXPECT_EQ(g_pPlayerViewSpec->FindViewedItem(7), nullptr);

    // A reset keeps the partners and the record.
    g_pPlayerViewSpec->Reset();
    EXPECT_TRUE(g_pPlayerViewSpec->GetViewedEquipment().empty());
    EXPECT_TRUE(g_pPlayerViewSpec->GetViewedTrumps().empty());
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedCharId(), 0u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedPartners().size(), 2u);
    EXPECT_EQ(g_pPlayerViewSpec->GetViewedCharInfo().nObjectId, 77u);
}

TEST_F(PlayerViewTest, RequestSendsTheNameWithinItsBuffer)
{
    const std::string longName(100, 'N');
    EXPECT_EQ(Request(INLMSG_OBSERVER_REQUEST, [&](IMessageWriter& w) { w.WriteString(longName.c_str()); }), 1);
    auto sent = TakePayloads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, ObserverRequestMessage::kId);
    std::vector<uint8_t> expected = {63, 0};
    expected.insert(expected.end(), 63, 'N');
    EXPECT_EQ(sent[0].second, expected);
    m_pDispatcher->DisconnectGame();
    TakePayloads();
    EXPECT_EQ(Request(INLMSG_OBSERVER_REQUEST, [&](IMessageWriter& w) { w.WriteString("x"); }), 1);
    EXPECT_TRUE(TakePayloads().empty());
}

} // namespace
