// The system menu on its layout: its controls, its buttons, the item-lock
// request field by field, and the quit road with the server: the quit-window
// question and its 12-second watchdog, the countdowns and the final step.
#include "WorldWindowTestSupport.h"

#include <algorithm>

#include "DlgLogoutConfirm.h"
#include "DlgSystem.h"
#include "GuideManage.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "PlayerStatus.h"
#include "TKyvMessageBox.h"
#include "WorldWindowService.h"
#include "WorldWindows.h"

namespace {

using logintest::CFields;
using worldtest::Request;
using worldtest::WorldWindowTest;

// Takes the place of the real guide spec in the quit tests: it records each question with its two
// arguments, so a test can count the questions and read the flag, and no server is needed.
class CQuitGuide final : public CGuideManage {
public:
    std::vector<std::pair<uint32_t, uint8_t>> m_Asked;
    int RequestQuitDlgGuide(uint32_t value, uint8_t flag) override
    {
        m_Asked.emplace_back(value, flag);
        return 1;
    }
};

// The fixture loads the menu with the surroundings its quit road looks for: the guide spec and two
// hidden quit windows on the world screen. Each test then drives the menu by clicks, by notices
// posted with Notify and by a clock it moves itself.
class DlgSystemTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        // The global points into this fixture, so TearDown has to clear it before m_Guide is
        // destroyed.
        g_pGuideManage = &m_Guide;
        m_Objects.m_bHasPlayer = true;
        m_pMenu = LoadWorld<DlgSystem>("DlgSystem.xml");
        ASSERT_NE(m_pMenu, nullptr);
        CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
        // Bare dialogs are enough, because the menu finds the quit windows by name:
        // QuitAsksTheServerWhichWindowToShow renames the first one and RequestQuit then returns
        // false.
        for (const char* name : {"DlgQuit_First", "DlgQuit_Common"}) {
            auto* window = new CHUDDialog(nullptr, -1, HUD_RECT());
            window->SetWindowName(name);
            window->Show(false);
            ASSERT_TRUE(world->AddWindow(window));
            m_QuitWindows.push_back(window);
        }
        // Only the layout is put in place here. The desktop quit tests find the dialog itself,
        // named DlgQuit, once the logout notice has come.
        m_pBed->WriteFile("HUD/DlgQuit.xml", logintest::ReadSourceFile("DlgQuit.xml"));
        // Whatever the setup sent is dropped, so the exact lists compared in the tests hold only
        // what the tests caused.
        ClearSent();
    }
    void TearDown() override
    {
        g_pGuideManage = nullptr;
        WorldWindowTest::TearDown();
    }
    void Click(const char* button)
    {
        auto* control = dynamic_cast<CHUDButton*>(m_pMenu->GetChildByName(button));
        ASSERT_NE(control, nullptr) << button;
        control->Click();
    }
    // The clock moves first and the timers are then polled once against the new time. A step of
    // 13000 is therefore one poll, not thirteen.
    void Tick(uint32_t milliseconds)
    {
        m_pBed->AdvanceClock(milliseconds);
        CTimerList::GetInstance()->Update();
    }
    // Gives the message ids in sending order. The id is the second word of a message; one too
    // short to have it counts as 0, so it still shows up in a comparison instead of being passed
    // over.
    std::vector<uint32_t> Events() const
    {
        std::vector<uint32_t> ids;
        for (const Request& r : Requests())
            ids.push_back(r.words.size() > 1 ? r.words[1] : 0);
        return ids;
    }
    CQuitGuide m_Guide;
    DlgSystem* m_pMenu = nullptr;
    std::vector<CHUDDialog*> m_QuitWindows;
};

TEST_F(DlgSystemTest, EveryControlIsBound)
{
    // Each round loads a layout that lacks one control. The load must fail as a whole and name the
    // member left unbound.
    const struct {
        const char* control;
        const char* member;
    } cases[] = {{"DlgSystem_BtnHelp", "m_ui.m_pBtnHelp"},       {"DlgSystem_BtnQuit", "m_ui.m_pBtnQuit"},
                 {"DlgSystem_LblTipActivity", "m_ui.m_pLblTipActivity"}, {"DlgSystem_Rbl", "m_ui.m_pRbl"},
                 {"DlgSystem_Btn", "m_ui.m_pBtnItemLock"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgSystem.xml", c.control));
        // Cleared in each round, so a line logged by an earlier round cannot satisfy the check
        // below.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(LoadWorld<DlgSystem>("Broken.xml"), nullptr);
        // The expected text stops before the line number, so edits to the dialog's source do not
        // break the test.
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgSystem, Line "));
    }
    // The failed ones are gone; the first stays the instance.
    EXPECT_EQ(g_pDlgSystem, m_pMenu);
}

TEST_F(DlgSystemTest, TheItemLockRequestFieldByField)
{
    Click("DlgSystem_Btn");
    const std::vector<Request> sent = Requests();
    ASSERT_EQ(sent.size(), 1u);
    std::vector<uint32_t> expected = {6, INLMSG_OPT_WORTH_LOCK_PWD_REQ, 4};
    // The 72 zero bytes are 18 words, which makes the whole request 3 + 18 + 2 = 23 words.
    // Comparing the full vector also catches a missing or an extra field.
    expected.insert(expected.end(), 72 / 4, 0u);
    expected.push_back(0xFFFFFFFFu);
    expected.push_back(0xFFFFFFFFu);
    EXPECT_EQ(sent[0].words, expected);
    // No bits are left over, so the message ends exactly on a word boundary.
    EXPECT_EQ(sent[0].restBits, 0u);
}

TEST_F(DlgSystemTest, ButtonsAndEscapeCloseTheMenu)
{
    const struct {
        const char* button;
        bool closes;
    } cases[] = {{"DlgSystem_BtnKeySet", true}, {"DlgSystem_BtnReturn", true}, {"DlgSystem_BtnSystemSet", true},
                 {"DlgSystem_BtnHelp", true}};
    // The help button opens its topic in the guide book, so the book has to be loaded before the
    // loop.
    ASSERT_NE(LoadGuideBook(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The click of the round before closed the menu, so it is shown again; otherwise the check
        // would pass without the button doing anything.
        m_pMenu->Show(true);
        Click(c.button);
        EXPECT_EQ(m_pMenu->IsVisible(), !c.closes);
    }
    EXPECT_EQ(ShownHelpTopic(), 1);

    // Without "HelpID" the help button does nothing and the menu stays.
    g_pDlgGuideSystem->Show(false);
    // Drops the menu's properties, "HelpID" among them. As the guide was hidden just before, a
    // topic of -1 below means that this click did not open it, with nothing left over from the
    // loop.
    m_pMenu->GetProperties().Destroy();
    m_pMenu->Show(true);
    Click("DlgSystem_BtnHelp");
    EXPECT_TRUE(m_pMenu->IsVisible());
    EXPECT_EQ(ShownHelpTopic(), -1);

    // 27 is the key code of Escape. The handler is called directly, so the test does not depend on
    // which window has the focus.
    CHUDKeyMessage escape(27, 0);
    m_pMenu->OnKeyDown(&escape);
    EXPECT_FALSE(m_pMenu->IsVisible());
}

TEST_F(DlgSystemTest, ShownTheMenuHoldsItsStatusAndChecksTheBarButton)
{
    // The button that must follow the menu's state sits on the shortcut bar, so the bar is needed
    // first.
    ASSERT_NE(LoadShortcutBar(), nullptr);
    m_pMenu->Show(true);
    // 1021 is the entry the menu holds in the shared status set while it is shown. The lambda
    // fetches the set anew at each call, since showing and hiding change it between the checks.
    auto has = [] {
        const std::vector<uint32_t>& set = GetPlayerStatusSet();
        return std::find(set.begin(), set.end(), 1021u) != set.end();
    };
    EXPECT_TRUE(has());
    EXPECT_TRUE(FuncButtonChecked(PanelShortcutFunc::ST_SYSTEM));
    m_pMenu->Show(false);
    EXPECT_FALSE(has());
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_SYSTEM));
}

TEST_F(DlgSystemTest, QuitAsksTheServerWhichWindowToShow)
{
    // Not logged in: nothing.
    EXPECT_FALSE(m_pMenu->RequestQuit(true));
    EXPECT_TRUE(m_Guide.m_Asked.empty());
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_TRUE(m_pMenu->RequestQuit(true));
    ASSERT_EQ(m_Guide.m_Asked.size(), 1u);
    // The argument true reaches the spec as flag 1.
    EXPECT_EQ(m_Guide.m_Asked[0].second, 1);
    ASSERT_NE(m_pMenu->GetWatchdog(), nullptr);
    EXPECT_TRUE(m_pMenu->GetWatchdog()->IsActive());
    // A quit window up already: true, no new question.
    m_QuitWindows[1]->Show(true);
    EXPECT_TRUE(m_pMenu->RequestQuit(false));
    EXPECT_EQ(m_Guide.m_Asked.size(), 1u);
    m_QuitWindows[1]->Show(false);
    // Without a quit window, or without the guide spec: false.
    m_QuitWindows[0]->SetWindowName("Other");
    EXPECT_FALSE(m_pMenu->RequestQuit(true));
    // Each obstacle is removed before the next is set up, so every false has a single cause: here
    // the name is put back before the spec is taken away.
    m_QuitWindows[0]->SetWindowName("DlgQuit_First");
    g_pGuideManage = nullptr;
    EXPECT_FALSE(m_pMenu->RequestQuit(true));
    g_pGuideManage = &m_Guide;
    // After logout: false.
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    EXPECT_FALSE(m_pMenu->RequestQuit(true));
}

TEST_F(DlgSystemTest, QuitTwiceRestartsTheWatchdog)
{
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    Click("DlgSystem_BtnChooseChar"); // back to the characters
    Tick(6000);
    Click("DlgSystem_BtnChooseChar");
    EXPECT_EQ(m_Guide.m_Asked.size(), 2u);
    // 12001 ms after the first click but only 6001 after the second. A watchdog still running from
    // the first click would have opened its box by now.
    Tick(6001);
    EXPECT_EQ(m_pMenu->GetTimeoutBox(), nullptr);
    // Now 12001 ms have passed since the second click, just over the 12 seconds.
    Tick(6000);
    TKyvMessageBox* box = m_pMenu->GetTimeoutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetLabel()->GetCaption(), Text("IDS_DLG_QUIT_WAIT4RESPONE_TIMEOUT"));
    // OK, not quitting to the desktop: back to the login.
    box->GetButtonControl(0)->Click();
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_RETURN_TO_LOGIN}));
    EXPECT_EQ(m_pMenu->GetTimeoutBox(), nullptr);
}

TEST_F(DlgSystemTest, TheServersAnswerOrADisconnectStopsTheWatchdog)
{
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    m_pMenu->RequestQuit(true);
    Notify(INLMSG_QUIT_DLG_RESPONSE);
    // Longer than the 12 seconds, so a watchdog that the answer had not stopped would have fired.
    Tick(13000);
    EXPECT_EQ(m_pMenu->GetTimeoutBox(), nullptr);

    m_pMenu->RequestQuit(true);
    Tick(12001);
    ASSERT_NE(m_pMenu->GetTimeoutBox(), nullptr);
    Notify(INLMSG_DISCONNECTED_GAME);
    EXPECT_EQ(m_pMenu->GetTimeoutBox(), nullptr);
    EXPECT_FALSE(m_pMenu->GetWatchdog()->IsActive());
    // Unlike OK on the box, a disconnect takes the box down without asking for the return to the
    // login.
    EXPECT_TRUE(Requests().empty());
}

// Each time-out box a disconnect takes down leaves the world screen: a
// player who loses the line again and again gathers no hidden boxes.
TEST_F(DlgSystemTest, ADisconnectTakesTheTimeOutBoxOffTheScreen)
{
    CHUDScreen* world = GetWindowManager()->FindScreen(kScreenWorld);
    ASSERT_NE(world, nullptr);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    // A frame runs before the windows are counted, here and after each disconnect, so a removal
    // put off until the next frame does not distort the count.
    m_pBed->Frame();
    const size_t windows = world->GetTopWindows().size();
    // One leaked box per round would add up, and the trace names the round in which the count
    // first goes wrong.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        m_pMenu->RequestQuit(true);
        Tick(12001);
        ASSERT_NE(m_pMenu->GetTimeoutBox(), nullptr);
        EXPECT_EQ(world->GetTopWindows().size(), windows + 1);
        Notify(INLMSG_DISCONNECTED_GAME);
        m_pBed->Frame();
        EXPECT_EQ(world->GetTopWindows().size(), windows);
    }
}

TEST_F(DlgSystemTest, BackToTheCharactersCountsDownThenTheServerConfirms)
{
    m_pMenu->Show(true);
    m_pMenu->ConfirmQuit(false);
    EXPECT_FALSE(m_pMenu->IsVisible());
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_WORLD_REQUEST_LOGOUT}));
    // Two words mean that the request carries nothing after its id.
    EXPECT_EQ(Requests()[0].words.size(), 2u);

    // The countdown of 10 seconds runs out: nothing is sent.
    ClearSent();
    // The countdown box runs inside the Notify call below, so its frames have to be queued
    // beforehand. Eleven frames of 1000 ms outlast the 10 seconds the notice carries.
    for (int i = 0; i < 11; ++i)
        m_pBed->QueueFrame(1000);
    Notify(INLMSG_WORLD_LOGOUT_NOTIFY, [](IMessageWriter& w) { w.WriteBits(10, 32); });
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(m_pMenu->IsQuitDialogShown());
    // The end of the countdown alone does not leave the world; the return to the character
    // selection is requested only on this confirmation.
    Notify(INLMSG_WORLD_LOGOUT_CONFIRM);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_RETURN_TO_CHARSEL}));

    // Resumed: the cancel goes to the server.
    ClearSent();
    // Queued input runs while the box is up, which is the only time the test can reach its cancel
    // button.
    m_pBed->QueueInput([] {
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        auto* box = dynamic_cast<CDlgTickMessageBox*>(screen->FindTopWindowByName("DlgTickMessageBox"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(g_pDlgSystem->IsQuitDialogShown());
        box->GetCancelButton()->Click();
    });
    Notify(INLMSG_WORLD_LOGOUT_NOTIFY, [](IMessageWriter& w) { w.WriteBits(10, 32); });
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_WORLD_REQUEST_CANCLE_LOGOUT}));
}

// The server's confirmation ends the countdown: its box goes, and a resume
// can no longer cancel a logout the server already made.
TEST_F(DlgSystemTest, TheServersConfirmationEndsTheCountdownBox)
{
    m_pMenu->ConfirmQuit(false);
    ClearSent();
    // Starts as true, so the test also fails if the queued input never ran.
    bool boxAfterConfirm = true;
    m_pBed->QueueInput([this, &boxAfterConfirm] {
        // The confirmation arrives inside the notice that opened the box, while that outer Notify
        // has not yet returned.
        Notify(INLMSG_WORLD_LOGOUT_CONFIRM);
        CHUDScreen* screen = GetWindowManager()->GetActiveScreen();
        auto* box = dynamic_cast<CDlgTickMessageBox*>(screen->FindTopWindowByName("DlgTickMessageBox"));
        boxAfterConfirm = box && box->IsVisible();
        // If the box were still there, the click would close it so that the outer call can return,
        // and the cancel it sends would show up in the list compared at the end.
        if (boxAfterConfirm)
            box->GetCancelButton()->Click();
    });
    Notify(INLMSG_WORLD_LOGOUT_NOTIFY, [](IMessageWriter& w) { w.WriteBits(10, 32); });
    EXPECT_FALSE(boxAfterConfirm);
    EXPECT_FALSE(m_pMenu->IsQuitDialogShown());
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_RETURN_TO_CHARSEL}));
}

TEST_F(DlgSystemTest, QuittingToTheDesktopOpensTheLogoutDialogThenShutsDown)
{
    m_pMenu->ConfirmQuit(true);
    // No frames are queued here: on the way to the desktop the notice returns at once and leaves
    // the logout dialog open.
    Notify(INLMSG_WORLD_LOGOUT_NOTIFY, [](IMessageWriter& w) { w.WriteBits(15, 32); });
    EXPECT_TRUE(m_pMenu->IsQuitDialogShown());
    auto* logout = dynamic_cast<DlgLogoutConfirm*>(FindWorldDialog("DlgQuit"));
    ASSERT_NE(logout, nullptr);
    EXPECT_TRUE(logout->IsVisible());
    m_pMenu->CloseQuitDialogs();
    EXPECT_FALSE(m_pMenu->IsQuitDialogShown());

    ClearSent();
    const uint32_t shutdowns = m_pBed->Engine().GetShutdownCount();
    // The dialogs are closed already, yet the confirmation still ends the game: the choice of the
    // desktop is kept apart from the windows that show it.
    Notify(INLMSG_WORLD_LOGOUT_CONFIRM);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_REQUEST_SERVER_LOGOUT}));
    EXPECT_EQ(m_pBed->Engine().GetShutdownCount(), shutdowns + 1);
}

TEST_F(DlgSystemTest, AQuitToTheDesktopLeftUnconfirmedEndsWithItsSession)
{
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    m_pMenu->ConfirmQuit(true);
    Notify(INLMSG_WORLD_LOGOUT_NOTIFY, [](IMessageWriter& w) { w.WriteBits(15, 32); });
    ASSERT_NE(FindWorldDialog("DlgQuit"), nullptr);
    EXPECT_TRUE(FindWorldDialog("DlgQuit")->IsVisible());
    // The line is lost before the server confirms; the player comes back.
    m_pMenu->CloseQuitDialogs();
    Notify(INLMSG_S2C_PLAYER_LOGOUT);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    // The end of the session has to drop the choice, or the next logout, which the player did not
    // ask for, would shut the game down.
    EXPECT_FALSE(m_pMenu->IsQuittingToDesktop());

    // The server logs him out: the countdown to the character selection,
    // and its confirmation goes back there instead of closing the game.
    ClearSent();
    const uint32_t shutdowns = m_pBed->Engine().GetShutdownCount();
    for (int i = 0; i < 11; ++i)
        m_pBed->QueueFrame(1000);
    Notify(INLMSG_WORLD_LOGOUT_NOTIFY, [](IMessageWriter& w) { w.WriteBits(10, 32); });
    // The dialog of the first attempt still exists but stays hidden, which shows that this notice
    // took the road to the character selection.
    EXPECT_FALSE(FindWorldDialog("DlgQuit")->IsVisible());
    Notify(INLMSG_WORLD_LOGOUT_CONFIRM);
    EXPECT_EQ(Events(), (std::vector<uint32_t>{INLMSG_RETURN_TO_CHARSEL}));
    EXPECT_EQ(m_pBed->Engine().GetShutdownCount(), shutdowns);
}

TEST_F(DlgSystemTest, TheShellsCloseRequestGoesThroughTheWorldWindows)
{
    BindWorldWindows();
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_TRUE(GetWorldWindowService()->RequestQuit(true));
    EXPECT_EQ(m_Guide.m_Asked.size(), 1u);
    m_pMenu->Show(false);
    // Queued first because ShowSystemMenu runs the menu until it is closed; OnOK is what ends it.
    m_pBed->QueueInput([] { g_pDlgSystem->OnOK(); });
    GetWorldWindowService()->ShowSystemMenu();
    EXPECT_FALSE(m_pMenu->IsVisible());
    UnbindWorldWindows();
}

} // namespace
