// The newbie online reward window on its layout: the slot's item and count,
// waiting and ready states, the slot click and the end.
#include "WorldWindowTestSupport.h"

#include <cstring>

#include <DataRecords.h>

#include "DlgTyroReward.h"
#include "HUDPicture.h"
#include "HUDSlot.h"
#include "HUDText.h"
#include "HUDTimerLabel.h"
#include "SlotObject.h"

namespace {

using worldtest::WorldWindowTest;

class DlgTyroRewardTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgReward_NewHand.xml", logintest::ReadSourceFile("DlgReward_NewHand.xml"));
        m_pDlg = LoadWorld<DlgTyroReward>("DlgReward_NewHand.xml");
        ASSERT_NE(m_pDlg, nullptr);
        // Drops whatever loading the window may have sent, so Gains counts only what the test
        // itself causes.
        ClearSent();
    }
    // The state takes 8 bits and the four values after it 32 bits each, in this order.
    void Reward(uint32_t state, uint32_t total, uint32_t remaining, uint32_t item, uint32_t count)
    {
        Notify(INLMSG_TYRO_REWARD, [&](IMessageWriter& w) {
            w.WriteBits(state, 8);
            for (uint32_t v : {total, remaining, item, count})
                w.WriteBits(v, 32);
        });
    }
    size_t Gains() const
    {
        size_t count = 0;
        // Each comparison adds 1 for a gain request and 0 for another message.
        for (uint32_t id : RequestIds())
            count += id == uint32_t(INLMSG_ONLINE_REWARD_GAIN_REQUEST);
        return count;
    }
    DlgTyroReward* m_pDlg = nullptr;
};

TEST_F(DlgTyroRewardTest, AMissingControlFailsTheWindow)
{
    EXPECT_FALSE(m_pDlg->IsVisible());
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgReward_NewHand.xml", "DlgReward_NewHand_Lbl"));
    EXPECT_EQ(LoadWorld<DlgTyroReward>("Broken.xml"), nullptr);
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pLbl, File DlgTyroReward, Line "));
}

TEST_F(DlgTyroRewardTest, StatesShowTheTimerOrTheHighlightAndTheClickAsks)
{
    // Without the item's record the slot stays empty, the state still counts.
    Reward(0, 600, 400, 9999, 5);
    EXPECT_TRUE(m_pDlg->IsVisible());
    EXPECT_EQ(m_pDlg->GetSlot()->GetObject(), nullptr);
    EXPECT_TRUE(m_pDlg->GetLabel()->IsVisible());
    EXPECT_FALSE(m_pDlg->GetPicture()->IsVisible());
    // A click while waiting asks nothing.
    m_pDlg->OnSlotClick();
    EXPECT_EQ(Gains(), 0u);

    // State 1 is the ready state: the highlight replaces the timer, and now the click sends its
    // request.
    Reward(1, 600, 0, 9999, 1);
    EXPECT_TRUE(m_pDlg->IsVisible());
    EXPECT_FALSE(m_pDlg->GetLabel()->IsVisible());
    EXPECT_TRUE(m_pDlg->GetPicture()->IsVisible());
    m_pDlg->OnSlotClick();
    EXPECT_EQ(Gains(), 1u);
    const auto requests = Requests();
    // The request is just its two header words, with no payload.
    EXPECT_EQ(requests.back().words, (std::vector<uint32_t>{6, INLMSG_ONLINE_REWARD_GAIN_REQUEST}));

    Reward(2, 600, 0, 9999, 1);
    EXPECT_FALSE(m_pDlg->IsVisible());
    // State 2 has closed the window, so it is opened again to give the end notification something
    // to close.
    Reward(1, 600, 0, 9999, 1);
    Notify(INLMSG_TYRO_REWARD_END);
    EXPECT_FALSE(m_pDlg->IsVisible());
    // A short notification is dropped.
    Notify(INLMSG_TYRO_REWARD, [](IMessageWriter& w) { w.WriteBits(1, 8); });
    // State 1 opens the window when the message is whole, so staying hidden shows that the 8 bits
    // alone were not acted on.
    EXPECT_FALSE(m_pDlg->IsVisible());
}

} // namespace
