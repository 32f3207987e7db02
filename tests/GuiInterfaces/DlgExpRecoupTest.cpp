// The offline experience window on its layout: the texts it opens with, the
// claim and the results that close it.
#include "WorldWindowTestSupport.h"

#include "DlgExpRecoup.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDStringTable.h"
#include "KyvFormat.h"

namespace {

using worldtest::WorldWindowTest;

// Sends the offline experience window its offers and results as notices and checks its captions,
// its visibility and the one request it makes. An offer opens the window, a click on its button
// sends the claim, and the window then waits for a result. Results 0 and 2 close it, as does a
// logout, while result 1 leaves it open.
class DlgExpRecoupTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgExpRecoup.xml", logintest::ReadSourceFile("DlgExpRecoup.xml"));
        m_pDlg = LoadWorld<DlgExpRecoup>("DlgExpRecoup.xml");
        ASSERT_NE(m_pDlg, nullptr);
        // Hidden first, so that a visible window later proves the offer opened it.
        m_pDlg->Show(false);
        // Drops anything sent while loading, as the claim test counts the requests.
        ClearSent();
    }
    void Offer(uint32_t seconds, uint32_t gain, uint32_t recoup)
    {
        Notify(INLMSG_EXP_RECOUP, [&](IMessageWriter& w) {
            for (uint32_t v : {seconds, gain, recoup})
                w.WriteBits(v, 32);
        });
    }
    void Result(uint32_t result)
    {
        Notify(INLMSG_REQ_EXP_RESULT, [result](IMessageWriter& w) { w.WriteBits(result, 32); });
    }
    DlgExpRecoup* m_pDlg = nullptr;
};

TEST_F(DlgExpRecoupTest, AMissingControlFailsTheWindow)
{
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgExpRecoup.xml", "DlgExpRecoup_LblExp2"));
    EXPECT_EQ(LoadWorld<DlgExpRecoup>("Broken.xml"), nullptr);
    // The message names the member that was left unset, not the control missing from the layout.
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_ui.m_pLblExpRecoup, File DlgExpRecoup, Line "));
}

TEST_F(DlgExpRecoupTest, TheOfferOpensTheWindowAndTheResultsCloseIt)
{
    // No time at all, then 90061 seconds, which is one day, one hour, one minute and one second,
    // then the largest value, which must not turn negative.
    for (uint32_t seconds : {0u, 90061u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seconds);
        Offer(seconds, 1200, 345);
        EXPECT_TRUE(m_pDlg->IsVisible());
        std::u16string duration, text;
        FormatDurationByFlags(duration, int64_t(uint64_t(seconds)), 10);
        // The expected text uses the same string table as the window, so rewording the strings
        // does not break the test.
        FormatW(text, GetHUDString("IDS_EXP_RECOUP_OFFLINE_TIME_FMT").c_str(), duration);
        EXPECT_EQ(m_pDlg->GetControls().m_pLblTime->GetCaption(), text);
        FormatW(text, GetHUDString("IDS_EXP_RECOUP_EXP_FMT").c_str(), 345);
        EXPECT_EQ(m_pDlg->GetControls().m_pLblExpRecoup->GetCaption(), text);
    }
    m_pDlg->GetControls().m_pBtnRequest->Click();
    const auto requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].words, (std::vector<uint32_t>{6, INLMSG_REQ_EXP_RECOUP}));
    EXPECT_TRUE(m_pDlg->IsVisible());
    Result(1);
    EXPECT_TRUE(m_pDlg->IsVisible());
    Result(2);
    EXPECT_FALSE(m_pDlg->IsVisible());
    // The window is opened again because result 2 has just closed it; otherwise result 0 would
    // prove nothing.
    Offer(10, 1, 1);
    Result(0);
    EXPECT_FALSE(m_pDlg->IsVisible());
    Offer(10, 1, 1);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pDlg->IsVisible());
}

} // namespace
