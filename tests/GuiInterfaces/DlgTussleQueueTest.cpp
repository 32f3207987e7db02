// The arena queue window on its layout: the queue countdown in its time
// format, the hide and leave buttons with the one confirmation, the
// unfinished-match notice shown anew rather than doubled, and what the
// invitation and the logout take away.
#include "WorldWindowTestSupport.h"

#include <algorithm>
#include <vector>

#include "DlgTussleQueue.h"
#include "HUDButton.h"
#include "HUDStringTable.h"
#include "HUDTimerLabel.h"
#include "KyvTime.h"
#include "TKyvMessageBox.h"

namespace {

using worldtest::WorldWindowTest;

// Each test drives the window from outside: Notify feeds it messages, Frame moves the clock and
// button clicks stand in for the player. The results are read back from the captions, the open
// boxes and the recorded requests.
class DlgTussleQueueTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgPVPWait.xml", logintest::ReadSourceFile("DlgPVPWait.xml"));
        m_pQueue = LoadWorld<DlgTussleQueue>("DlgPVPWait.xml");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use m_pQueue
        // without checking it again.
        ASSERT_NE(m_pQueue, nullptr);
        ASSERT_FALSE(m_pQueue->IsVisible());
    }
    void Start(uint32_t seconds)
    {
        Notify(INLMSG_TUSSLE_QUEUE_START, [seconds](IMessageWriter& w) { w.WriteBits(seconds, 32); });
    }
    void Unfinished(uint32_t reason)
    {
        Notify(INLMSG_TUSSLE_UNFINISHED, [reason](IMessageWriter& w) { w.WriteBits(reason, 32); });
    }
    size_t QueueQuits() const
    {
        const std::vector<uint32_t> ids = RequestIds();
        // Counts this one id, so other requests in the list do not change the result.
        return size_t(std::count(ids.begin(), ids.end(), uint32_t(INLMSG_QUIT_TUSSLE_QUEUE)));
    }
    // Builds the expected caption from the string table and the duration formatter, so a reworded
    // string does not break the tests.
    static std::u16string Waiting(uint32_t seconds)
    {
        std::u16string duration;
        FormatDurationByFlags(duration, int64_t(seconds), 10);
        std::u16string text = GetHUDString("IDS_DLGTUSSLEQUEUE_TIMER_FMT");
        // The string must contain %s: without it find returns npos and replace throws
        // std::out_of_range.
        text.replace(text.find(u"%s"), 2, duration);
        return text;
    }

    DlgTussleQueue* m_pQueue = nullptr;
};

TEST_F(DlgTussleQueueTest, EveryControlIsNeeded)
{
    EXPECT_EQ(g_pDlgTussleQueue, m_pQueue);
    for (const char* control : {"DlgPVPWait_Frm1", "DlgPVPWait_Frm", "DlgPVPWait_BtnHide", "DlgPVPWait_BtnQuit",
                                "DlgPVPWait_Lbl"}) {
        SCOPED_TRACE(control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgPVPWait.xml", control));
        // Clears what the previous control logged, so each pass needs its own error line.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgTussleQueue>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(", File DlgTussleQueue, Line "));
    }
}

TEST_F(DlgTussleQueueTest, TheQueueCountsDownInItsFormatThenShowsTheTimeOutText)
{
    Start(90);
    EXPECT_TRUE(m_pQueue->IsVisible());
    EXPECT_EQ(m_pQueue->GetTimerLabel()->GetCaption(), Waiting(90));
    m_pBed->Frame(0);
    // Frame times add up: 30 s of the 90 leave 60 here, and the next 60 s use up the rest, where
    // the caption changes to another string.
    m_pBed->Frame(30000);
    EXPECT_EQ(m_pQueue->GetTimerLabel()->GetCaption(), Waiting(60));
    m_pBed->Frame(60000);
    EXPECT_EQ(m_pQueue->GetTimerLabel()->GetCaption(), GetHUDString("IDS_DLGTUSSLEQUEUE_TIMER_OUT"));

    // Hiding keeps the player queued: nothing is sent.
    m_pQueue->GetHideButton()->Click();
    EXPECT_FALSE(m_pQueue->IsVisible());
    EXPECT_TRUE(RequestIds().empty());
}

TEST_F(DlgTussleQueueTest, LeavingAsksOnceAndSendsOnlyOnOK)
{
    Start(60);
    m_pQueue->GetQuitButton()->Click();
    m_pQueue->GetQuitButton()->Click();
    // Comparing the whole list makes a second box from the second click fail the test.
    ASSERT_EQ(OpenKyvTexts(kScreenWorld), std::vector<std::u16string>{GetHUDString("IDS_DLGTUSSLEQUEUE_CONFIRM")});
    m_pQueue->GetConfirmBox()->PressButton(kKyvBoxCancel);
    EXPECT_EQ(QueueQuits(), 0u);
    EXPECT_EQ(m_pQueue->GetConfirmBox(), nullptr);
    EXPECT_TRUE(m_pQueue->IsVisible());

    m_pQueue->GetQuitButton()->Click();
    // Cancel cleared the earlier box, so the pointer is fetched again and checked before use.
    ASSERT_NE(m_pQueue->GetConfirmBox(), nullptr);
    m_pQueue->GetConfirmBox()->PressButton(kKyvBoxOK);
    EXPECT_EQ(QueueQuits(), 1u);
    const std::vector<worldtest::Request> sent = Requests();
    // QueueQuits ignores other ids, so the total is checked as well: the quit must be the only
    // request sent.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].words, (std::vector<uint32_t>{6, INLMSG_QUIT_TUSSLE_QUEUE}));
    EXPECT_EQ(sent[0].restBits, 0u);
    EXPECT_FALSE(m_pQueue->IsVisible());
}

TEST_F(DlgTussleQueueTest, AnUnfinishedMatchIsNoticedOnceAndSomeReasonsOnlyHide)
{
    for (uint32_t reason : {4u, 5u, 6u}) {
        // Shows the window again for each reason; otherwise the hide from the previous pass would
        // satisfy the check.
        Start(60);
        Unfinished(reason);
        EXPECT_FALSE(m_pQueue->IsVisible()) << reason;
        EXPECT_EQ(m_pQueue->GetNoticeBox(), nullptr) << reason;
    }
    Start(60);
    Unfinished(3);
    EXPECT_FALSE(m_pQueue->IsVisible());
    ASSERT_NE(m_pQueue->GetNoticeBox(), nullptr);
    // Kept so that the second message can be shown to reuse the same box object.
    TKyvMessageBox* notice = m_pQueue->GetNoticeBox();
    Unfinished(0);
    EXPECT_EQ(m_pQueue->GetNoticeBox(), notice) << "shown anew, not doubled";
    // Reasons 3 and 0 arrived, yet a single prompt is open.
    EXPECT_EQ(OpenKyvTexts(kScreenWorld), std::vector<std::u16string>{GetHUDString("IDS_TUSSLE_UNFINISHED_PROMPT")});
    notice->PressButton(kKyvBoxOK);
    EXPECT_EQ(m_pQueue->GetNoticeBox(), nullptr);
}

TEST_F(DlgTussleQueueTest, TheArenaInvitationAndTheLogoutHideIt)
{
    const struct {
        uint32_t type;
        bool shown;
    } invitations[] = {{90, true}, {91, false}};
    for (const auto& c : invitations) {
        // Type 91 hides the window and type 90 leaves it up, so each row starts from a shown
        // window.
        Start(60);
        Notify(INLMSG_GS2C_INVITE_ME, [&c](IMessageWriter& w) { w.WriteBits(c.type, 32); });
        EXPECT_EQ(m_pQueue->IsVisible(), c.shown) << c.type;
    }
    Start(60);
    m_pQueue->GetQuitButton()->Click();
    Unfinished(1);
    Start(60);
    // The confirmation opened before the unfinished notice and the new start is still there, which
    // gives the logout a box to close.
    ASSERT_NE(m_pQueue->GetConfirmBox(), nullptr);
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pQueue->IsVisible());
    EXPECT_EQ(m_pQueue->GetConfirmBox(), nullptr);
    // Covers every box on the world screen, so a notice left over from the unfinished match would
    // fail here too.
    EXPECT_TRUE(OpenKyvBoxes(kScreenWorld).empty());
    // The next session may leave the queue again.
    Start(60);
    m_pQueue->GetQuitButton()->Click();
    EXPECT_NE(m_pQueue->GetConfirmBox(), nullptr);
}

} // namespace
