// The quit-to-desktop countdown on its layout, as the system menu makes it
// when the server starts the logout: its controls, its two countdown lines,
// and its buttons (cancel asks the server to keep the player, quit leaves).
#include "WorldWindowTestSupport.h"

#include <string>

#include "DlgLogoutConfirm.h"
#include "DlgSystem.h"
#include "HUDButton.h"
#include "HUDStringTable.h"
#include "HUDText.h"
#include "HUDTimerLabel.h"

namespace {

using worldtest::Request;
using worldtest::WorldWindowTest;

class DlgLogoutConfirmTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgQuit.xml", logintest::ReadSourceFile("DlgQuit.xml"));
        m_pMenu = LoadWorld<DlgSystem>("DlgSystem.xml");
        ASSERT_NE(m_pMenu, nullptr);
        m_pMenu->ConfirmQuit(true);
        ClearSent();
    }
    // The server starts the countdown; the dialog the menu made, if any.
    DlgLogoutConfirm* StartCountdown(uint32_t seconds)
    {
        Notify(INLMSG_WORLD_LOGOUT_NOTIFY, [seconds](IMessageWriter& w) { w.WriteBits(seconds, 32); });
        return dynamic_cast<DlgLogoutConfirm*>(FindWorldDialog("DlgQuit"));
    }
    // A format with the duration text of the remaining seconds for its "%s".
    std::u16string Shown(const char* key, uint32_t seconds) const
    {
        std::u16string text = Text(key), duration;
        FormatDurationByFlags(duration, int64_t(seconds), 10);
        text.replace(text.find(u"%s"), 2, duration);
        return text;
    }

    DlgSystem* m_pMenu = nullptr;
};

TEST_F(DlgLogoutConfirmTest, TheMenusCountdownBuildsItFromItsLayoutAndBothLinesCountDown)
{
    DlgLogoutConfirm* dialog = StartCountdown(90);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(m_pMenu->IsQuitDialogShown());
    ASSERT_NE(dialog->GetCaption(), nullptr);
    EXPECT_EQ(dialog->GetCaption()->GetText(), Text("IDS_DLG_QUIT_EXITGAME"));
    ASSERT_NE(dialog->GetQuitButton(), nullptr);
    ASSERT_NE(dialog->GetCancelButton(), nullptr);
    ASSERT_NE(dialog->GetLabel1(), nullptr);
    ASSERT_NE(dialog->GetLabel2(), nullptr);
    EXPECT_EQ(dialog->GetLabel1()->GetCaption(), Shown("IDS_DLG_QUIT_TIME_FMT1", 90));
    EXPECT_EQ(dialog->GetLabel2()->GetCaption(), Shown("IDS_DLG_QUIT_TIME_FMT2", 90));

    // Thirty seconds later both lines show the one remaining time.
    m_pBed->Frame(30000);
    EXPECT_EQ(dialog->GetLabel1()->GetCaption(), Shown("IDS_DLG_QUIT_TIME_FMT1", 60));
    EXPECT_EQ(dialog->GetLabel2()->GetCaption(), Shown("IDS_DLG_QUIT_TIME_FMT2", 60));

    // A second countdown reuses the kept dialog and starts both lines again.
    dialog->Close();
    EXPECT_EQ(StartCountdown(20), dialog);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(dialog->GetLabel1()->GetCaption(), Shown("IDS_DLG_QUIT_TIME_FMT1", 20));
    EXPECT_EQ(dialog->GetLabel2()->GetCaption(), Shown("IDS_DLG_QUIT_TIME_FMT2", 20));
}

TEST_F(DlgLogoutConfirmTest, AMissingControlIsLoggedAndNothingIsKept)
{
    const struct {
        const char* control;
        const char* member;
    } cases[] = {{"DlgQuit_BtnQuit", "m_ui.m_pBtnQuit"},
                 {"DlgQuit_BtnCancel", "m_ui.m_pBtnCancel"},
                 {"DlgQuit_Lbl1", "m_ui.m_pLbl1"},
                 {"DlgQuit_Lbl2", "m_ui.m_pLbl2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/DlgQuit.xml", LayoutWithout("DlgQuit.xml", c.control));
        EXPECT_EQ(StartCountdown(30), nullptr);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgLogoutConfirm, Line "));
        EXPECT_FALSE(m_pMenu->IsQuitDialogShown());
    }
    // With its layout whole again the next countdown builds it.
    m_pBed->WriteFile("HUD/DlgQuit.xml", logintest::ReadSourceFile("DlgQuit.xml"));
    EXPECT_NE(StartCountdown(30), nullptr);
}

TEST_F(DlgLogoutConfirmTest, CancelAsksTheServerOnceAndCloses)
{
    DlgLogoutConfirm* dialog = StartCountdown(30);
    ASSERT_NE(dialog, nullptr);
    const uint32_t shutdowns = m_pBed->Engine().GetShutdownCount();
    dialog->GetCancelButton()->Click();

    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_WORLD_REQUEST_CANCLE_LOGOUT}));
    EXPECT_EQ(sent[0].words[1], 99u);
    EXPECT_EQ(sent[0].restBits, 0u);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(m_pMenu->IsQuitDialogShown());
    EXPECT_EQ(m_pBed->Engine().GetShutdownCount(), shutdowns);
}

TEST_F(DlgLogoutConfirmTest, QuitClosesAndEndsTheApplication)
{
    DlgLogoutConfirm* dialog = StartCountdown(30);
    ASSERT_NE(dialog, nullptr);
    const uint32_t shutdowns = m_pBed->Engine().GetShutdownCount();
    dialog->GetQuitButton()->Click();

    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_EQ(m_pBed->Engine().GetShutdownCount(), shutdowns + 1);
    EXPECT_TRUE(Requests().empty());
}

} // namespace
