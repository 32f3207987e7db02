// The online-time reward window on its layout: the countdown and its text,
// the ready button, the notice when all rewards are taken, the closing
// phase and the system-off notice.
#include "WorldWindowTestSupport.h"

#include "DlgOLReward.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"

namespace {

using worldtest::WorldWindowTest;

class DlgOLRewardTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgOLReward.xml", logintest::ReadSourceFile("DlgOLReward.xml"));
        m_pDlg = LoadWorld<DlgOLReward>("DlgOLReward.xml");
        ASSERT_NE(m_pDlg, nullptr);
        ClearSent();
    }
    void Reward(uint32_t kind, uint32_t seconds = 0)
    {
        Notify(INLMSG_ONLINE_REWARD_NOTIFY, [kind, seconds](IMessageWriter& w) {
            w.WriteBits(kind, 8);
            w.WriteBits(seconds, 32);
        });
    }
    size_t Gains() const
    {
        size_t count = 0;
        for (uint32_t id : RequestIds())
            count += id == uint32_t(INLMSG_ONLINE_REWARD_GAIN_REQUEST);
        return count;
    }
    std::u16string Tick(int64_t seconds) const
    {
        std::u16string duration, text;
        FormatDurationByFlags(duration, seconds, 10);
        FormatW(text, GetHUDString("IDS_DLG_ONLINEREWARD_TICK").c_str(), duration);
        return text;
    }
    DlgOLReward* m_pDlg = nullptr;
};

TEST_F(DlgOLRewardTest, AMissingControlFailsTheWindow)
{
    EXPECT_EQ(g_pDlgOLReward, m_pDlg);
    EXPECT_FALSE(m_pDlg->IsVisible());
    for (const char* c : {"DlgOLReward_Btn", "DlgOLReward_Frm", "DlgOLReward_PicVector", "DlgOLReward_Lbl"}) {
        SCOPED_TRACE(c);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgOLReward.xml", c));
        EXPECT_EQ(LoadWorld<DlgOLReward>("Broken.xml"), nullptr);
    }
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_pPicVector, File DlgOLReward, Line "));
}

TEST_F(DlgOLRewardTest, TheCountdownTicksWholeSeconds)
{
    Reward(0, 3661);
    EXPECT_TRUE(m_pDlg->IsVisible());
    EXPECT_FALSE(m_pDlg->GetButton()->IsVisible());
    m_pBed->Frame(1000);
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), Tick(3661));
    EXPECT_TRUE(m_pDlg->GetFrame()->IsVisible());
    m_pBed->Frame(1000);
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), Tick(3660));
    m_pBed->Frame(1000);
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), Tick(3659));
    // The button does nothing before a ready notification.
    m_pDlg->GetButton()->Click();
    EXPECT_EQ(Gains(), 0u);
}

TEST_F(DlgOLRewardTest, TheAllTakenNoticeComesOncePerRequest)
{
    Reward(1);
    EXPECT_TRUE(m_pDlg->GetButton()->IsVisible());
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), u"");
    m_pDlg->GetButton()->Click();
    EXPECT_EQ(Gains(), 1u);
    EXPECT_TRUE(m_pDlg->IsRequested());
    m_pDlg->Show(false);
    Reward(2);
    EXPECT_TRUE(m_pDlg->IsVisible());
    EXPECT_FALSE(m_pDlg->IsRequested());
    EXPECT_EQ(m_pDlg->GetState(), DlgOLReward::kClosing);
    // A second one without a new request shows nothing.
    m_pDlg->Show(false);
    Reward(2);
    EXPECT_FALSE(m_pDlg->IsVisible());
    // A login clears the request.
    Reward(1);
    m_pDlg->GetButton()->Click();
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    m_pDlg->Show(false);
    Reward(2);
    EXPECT_FALSE(m_pDlg->IsVisible());
}

TEST_F(DlgOLRewardTest, TheClosingPhaseEndsHiddenAndTheSystemOffNoticeStays)
{
    Reward(1);
    m_pDlg->GetButton()->Click();
    Reward(2);
    for (int i = 0; i < 7 && m_pDlg->GetState() != DlgOLReward::kIdle; ++i)
        m_pBed->Frame(1000);
    EXPECT_EQ(m_pDlg->GetState(), DlgOLReward::kIdle);
    EXPECT_FALSE(m_pDlg->IsVisible());

    Reward(3);
    m_pBed->Frame(1);
    EXPECT_TRUE(m_pDlg->IsVisible());
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), GetHUDString("IDS_DLG_ONLINEREWARD_SYSDISABLE"));
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pDlg->IsVisible());
}

// Hidden by the player (the mini map's button), the window's countdown and
// closing phase still step on every frame; idle, it is left out of them.
TEST_F(DlgOLRewardTest, AHiddenWindowStepsOnlyWhileItCounts)
{
    ASSERT_FALSE(m_pDlg->IsVisible());
    EXPECT_EQ(HiddenVisitsOf(m_pDlg), 0u);
    const uint64_t idle = HiddenVisitsOfAFrame();
    Reward(0, 3661);
    m_pDlg->Show(false);
    EXPECT_EQ(HiddenVisitsOfAFrame(1000), idle + 1);
    EXPECT_EQ(HiddenVisitsOfAFrame(1000), idle + 1);
    EXPECT_EQ(m_pDlg->GetLabel()->GetCaption(), Tick(3660));

    // Without a request the closing phase keeps the window hidden and ends.
    Reward(2);
    ASSERT_FALSE(m_pDlg->IsVisible());
    for (int i = 0; i < 7 && m_pDlg->GetState() != DlgOLReward::kIdle; ++i)
        EXPECT_EQ(HiddenVisitsOfAFrame(1000), idle + 1);
    EXPECT_EQ(m_pDlg->GetState(), DlgOLReward::kIdle);
    EXPECT_EQ(HiddenVisitsOfAFrame(1000), idle);
    Reward(1);
    m_pDlg->Show(false);
    EXPECT_EQ(HiddenVisitsOf(m_pDlg), 0u);
}

} // namespace
