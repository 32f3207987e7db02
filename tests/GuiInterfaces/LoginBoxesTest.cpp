// The login screen's boxes: the login window's progress box and what the
// login road reports (failures, kick-outs, lost connections, session close
// notices, the way back to the login page), the server list's choice boxes
// and the exit bar.
#include "LoginWindowTestSupport.h"

#include "DlgCharSelExit.h"
#include "DlgLogin.h"
#include "DlgMessageIDLink.h"
#include "DlgServerList.h"
#include "GuiFactories.h"
#include "HUDLVItem.h"
#include "HUDListView.h"
#include "InlMsg.h"
#include "KyvFormat.h"

namespace {

using logintest::CFields;
using logintest::LoginWindowTest;

// Server 7 can be entered and comes first, as row 0. Server 8 in row 1 is refused, and its
// noopentip is the very text that the refusal box must show.
constexpr const char* kTwoServers =
    "<ServerList>"
    "<ServerInfo id=\"7\" name=\"Open\" ip=\"10.0.0.7\" port=\"9001\" workload=\"1\"/>"
    "<ServerInfo id=\"8\" name=\"Shut\" ip=\"10.0.0.8\" port=\"9002\" workload=\"5\" noopentip=\"Opens at noon\"/>"
    "</ServerList>";

// Loads the real layouts of the server list, the exit bar and the login window. Tests press
// buttons or feed in messages with Notify, then compare the open boxes, the visible windows and
// the recorded messages.
class LoginBoxesTest : public LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        m_pList = Load<DlgServerList>("DlgServerList.xml");
        m_pExitBar = Load<DlgCharSelExit>("DlgChar_SelExit.xml");
        m_pLogin = Load<DlgLogin>("DlgLogin.xml");
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers without checking them.
        ASSERT_TRUE(m_pList && m_pExitBar && m_pLogin);
        ASSERT_EQ(m_pList->ParseServerList(kTwoServers), 1);
        m_pList->FillList();
        // Drops whatever loading and filling recorded, so that Sent starts empty in each test.
        m_pBed->Engine().ClearRecordedMessages();
    }

    // Fills the login window and presses its button.
    void LogIn()
    {
        m_pLogin->GetAccountBox()->SetText(u"player1");
        m_pLogin->GetPasswordBox()->SetText(u"Secret9");
        // Enabled by hand, so the helper does not depend on the button state that an earlier step
        // left behind.
        m_pLogin->GetLoginButton()->Enable(true);
        m_pLogin->GetLoginButton()->Click();
    }
    void SelectRow(int32_t row)
    {
        CHUDListView* view = m_pList->GetListView();
        // The column 0 item stands for the whole row.
        view->SetSelectedRow(view->GetItemAt(row, 0));
    }
    // The event ids of what went to the server and to the client itself.
    std::vector<std::pair<uint32_t, uint32_t>> Sent() const
    {
        std::vector<std::pair<uint32_t, uint32_t>> sent;
        // Each pair is the group, then the event id, in recorded order. Comparing the full vector
        // therefore checks the sequence and also that nothing else was sent.
        for (const CRecordedMessage& m : m_pBed->Engine().GetRecordedMessages())
            sent.push_back({m.GetGroup(), m.GetEventId()});
        return sent;
    }
    CHUDWindow* Focused(CHUDContainer* dialog) const { return dialog->GetFocusChild(); }
    // The open boxes' texts but the progress box's.
    std::vector<std::u16string> OtherBoxTexts() const
    {
        std::vector<std::u16string> texts;
        // Before the first login the progress box is null, so no box is filtered out.
        for (TKyvMessageBox* box : OpenKyvBoxes())
            if (box != m_pLogin->GetProgressBox())
                texts.push_back(box->GetLabel()->GetCaption());
        return texts;
    }

    DlgServerList* m_pList = nullptr;
    DlgCharSelExit* m_pExitBar = nullptr;
    DlgLogin* m_pLogin = nullptr;
};

TEST_F(LoginBoxesTest, TheExitBarBindsItsButtonsAndLeadsBackOrOut)
{
    EXPECT_EQ(DlgCharSelExit::Instance(), m_pExitBar);
    // Back to the servers: logged out of the server, the list shown.
    m_pList->Show(false);
    m_pExitBar->GetServerButton()->Click();
    EXPECT_EQ(RequestIds(), std::vector<uint32_t>{INLMSG_DISCONNECT_FROM_SERVER});
    EXPECT_EQ(m_Status.GetStatus(), 3u);
    EXPECT_TRUE(m_pList->IsVisible());

    // Quit asks first; only Yes ends the game.
    for (int32_t answer : {4, 2}) {
        // The count adds up over the loop, so each pass compares with its own starting value.
        const uint32_t before = m_pBed->Engine().GetShutdownCount();
        m_Boxes.clear();
        // The answer is arranged before the click, because the box is asked and answered while the
        // click is still being handled.
        AnswerBox(answer);
        m_pExitBar->GetExitButton()->Click();
        EXPECT_EQ(m_Boxes, std::vector<std::u16string>{Text("IDS_DLG_CHARSELEXIT_EXIT_CONFIRM")});
        EXPECT_EQ(m_pBed->Engine().GetShutdownCount(), before + (answer == 2 ? 1u : 0u)) << answer;
    }

    // Each button is needed; the bar says nothing about a missing one.
    for (const char* name : {"DlgChar_SelExit_Thread", "DlgChar_SelExit_Server", "DlgChar_SelExit_Exit"}) {
        std::string layout = logintest::ReadSourceFile("DlgChar_SelExit.xml");
        // Renames one control in a copy of the layout, so that binding it fails. If the name were
        // not in the layout, replace would throw, and the case could not pass without a real
        // change.
        layout.replace(layout.find(name), std::strlen(name), "DlgChar_SelExit_Renamed");
        m_pBed->WriteFile("HUD/DlgBroken.xml", layout);
        // Cleared for each name, so that a line from an earlier load is not mistaken for this
        // one's.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(Load<DlgCharSelExit>("DlgBroken.xml"), nullptr) << name;
        EXPECT_FALSE(ConsoleHas("Load Control Failed")) << name;
    }
}

TEST_F(LoginBoxesTest, TheLoginPageHidesTheOtherWindowsAndShowsTheExitBar)
{
    // The windows start out opposite to what the login page should produce: the list visible, the
    // bar hidden and disabled. A Show that did nothing would fail the checks below.
    m_pList->Show(true);
    m_pExitBar->Show(false);
    m_pExitBar->Enable(false);
    m_pExitBar->GetServerButton()->Enable(false);
    m_pLogin->Enable(false);
    m_pLogin->Show(true);
    EXPECT_FALSE(m_pList->IsVisible());
    EXPECT_TRUE(m_pLogin->IsVisible());
    EXPECT_TRUE(m_pLogin->IsEnable());
    EXPECT_TRUE(m_pExitBar->IsVisible());
    EXPECT_TRUE(m_pExitBar->IsEnable());
    EXPECT_TRUE(m_pExitBar->GetServerButton()->IsEnable());
    EXPECT_TRUE(m_pExitBar->GetExitButton()->IsEnable());
}

TEST_F(LoginBoxesTest, TheProgressBoxIsMadeOnceAndFollowsTheConnection)
{
    m_pLogin->Show(true);
    // The box does not exist until the first login creates it.
    EXPECT_EQ(m_pLogin->GetProgressBox(), nullptr);
    LogIn();
    TKyvMessageBox* progress = m_pLogin->GetProgressBox();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetButtonCount(), 0u);
    EXPECT_EQ(progress->GetOwner(), m_pLogin);
    EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{Text("IDS_DLG_LOGIN_LOGINGING")});
    EXPECT_FALSE(m_pLogin->IsEnable());

    // The cases build on each other, since the box keeps its last text. Stage 0 with error 5 would
    // bring back the first text if it were handled, so the gate text staying shows that it was
    // ignored.
    const struct {
        uint32_t stage;
        uint32_t error;
        const char* shown;
    } stages[] = {
        {0, 0, "IDS_LOGIN_CONNECT_LOG"},
        {1, 0, "IDS_LOGIN_CONNECT_GATE"},
        {0, 5, "IDS_LOGIN_CONNECT_GATE"}, // an error changes nothing
        {2, 0, "IDS_LOGIN_CONNECT_GATE"}, // nor does another stage
    };
    for (const auto& c : stages) {
        // The stage goes first and the error second, 32 bits each, in the order in which the
        // receiver reads them.
        Notify(INLMSG_CONNECT_STATE, [&c](IMessageWriter& w) {
            w.WriteBits(c.stage, 32);
            w.WriteBits(c.error, 32);
        });
        EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{Text(c.shown)}) << c.stage << "/" << c.error;
        EXPECT_EQ(m_pLogin->GetProgressBox(), progress);
    }

    // A failure closes it; the next login opens the same box again.
    Notify(INLMSG_CONNECT_TO_SERVER_FAILED);
    EXPECT_FALSE(progress->IsVisible());
    // Removes the failure's own box, so that the next check sees the progress box alone.
    CloseKyvBoxes();
    LogIn();
    // The same pointer as before: the window keeps its box and shows it again instead of making a
    // second one.
    EXPECT_EQ(m_pLogin->GetProgressBox(), progress);
    EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{Text("IDS_DLG_LOGIN_LOGINGING")});
    // Hiding the window closes it too.
    m_pLogin->Show(false);
    EXPECT_TRUE(OpenKyvBoxes().empty());
}

TEST_F(LoginBoxesTest, FailuresShowTheirTextEnableAndFocus)
{
    using Write = std::function<void(IMessageWriter&)>;
    // Builds the two 32-bit fields of a failed login: the result code, then a number that goes
    // with it.
    auto codes = [](uint32_t a, uint32_t b) -> Write {
        return [a, b](IMessageWriter& w) {
            w.WriteBits(a, 32);
            w.WriteBits(b, 32);
        };
    };
    const Write none = [](IMessageWriter&) {};
    std::u16string activity;
    // Formatted with 5, the number that the "auth 31" case sends in its second field.
    FormatW(activity, Text("IDS_AUTH_RESULT_SESSION_ALREADY_ACTIVITY").c_str(), 5);
    // The enabled flag holds for the login window and the exit bar alike. Codes 29 and 34 show no
    // box but still hand control back, while the chat and map cases leave both windows disabled.
    const struct {
        const char* name;
        uint32_t eventId;
        Write fields;
        std::vector<std::u16string> boxes;
        bool enabled;
        bool passwordFocused; // else the account box
    } cases[] = {
        {"connect", INLMSG_CONNECT_TO_SERVER_FAILED, none, {Text("IDS_DLG_LOGIN_CONNECT_TO_SERVER_FAILED")}, true, false},
        {"version", INLMSG_PROTOCOL_VERSION_FAILED, none, {Text("IDS_DLG_LOGIN_VERSION_FAILED")}, true, false},
        {"chat", INLMSG_DISCONNECTED_CHAT, none, {Text("IDS_DLG_LOGIN_LOST_CONNECTION_CHAT")}, false, false},
        {"auth 3", INLMSG_AUTH_LOGIN_FAILED, codes(3, 0), {Text("IDS_DLG_LOGIN_AUTH_RESULT_WRONGACCOUNT_PASSWORD")},
         true, true},
        {"auth 4", INLMSG_AUTH_LOGIN_FAILED, codes(4, 0), {Text("IDS_DLG_LOGIN_AUTH_RESULT_WRONGACCOUNT_PASSWORD")},
         true, true},
        {"auth 31", INLMSG_AUTH_LOGIN_FAILED, codes(31, 5), {activity}, true, false},
        {"auth 29", INLMSG_AUTH_LOGIN_FAILED, codes(29, 0), {}, true, false},
        {"auth 34", INLMSG_AUTH_LOGIN_FAILED, codes(34, 0), {}, true, false},
        {"map", INLMSG_MAP_MISS, none, {Text("IDS_MAP_MISS_PROMPT")}, false, false},
    };
    m_pLogin->Show(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseKyvBoxes();
        // Logging in disables the window and opens the progress box, which gives the failure
        // something to undo in each case.
        LogIn();
        m_pExitBar->Enable(false);
        // Focus is put on the box that should not have it afterwards, so the check passes only if
        // the failure moves it.
        m_pLogin->SetFocusChild(c.passwordFocused ? m_pLogin->GetAccountBox() : m_pLogin->GetPasswordBox());
        Notify(c.eventId, c.fields);
        EXPECT_EQ(OtherBoxTexts(), c.boxes);
        EXPECT_EQ(m_pLogin->IsEnable(), c.enabled);
        EXPECT_EQ(m_pExitBar->IsEnable(), c.enabled);
        // The map notice is held to its text and the two enabled states alone; nothing is required
        // of the progress box or the focus.
        if (c.eventId != INLMSG_MAP_MISS) {
            EXPECT_FALSE(m_pLogin->GetProgressBox()->IsVisible());
            // The cast brings both branches to one pointer type, which the conditional expression
            // needs.
            EXPECT_EQ(Focused(m_pLogin), c.passwordFocused ? static_cast<CHUDWindow*>(m_pLogin->GetPasswordBox())
                                                           : m_pLogin->GetAccountBox());
        }
        // The boxes belong to the login window and have one OK button.
        for (TKyvMessageBox* box : OpenKyvBoxes()) {
            if (box == m_pLogin->GetProgressBox())
                continue;
            EXPECT_EQ(box->GetOwner(), m_pLogin);
            EXPECT_EQ(box->GetButtonCount(), 1u);
        }
    }
}

TEST_F(LoginBoxesTest, SessionCloseNoticesLeadBackToLogin)
{
    // Reasons 1 to 12 plus 0. Those with a null key must pass silently, without a box and without
    // a return to login.
    const struct {
        int32_t reason;
        const char* key; // null: nothing shown
    } cases[] = {
        {1, "IDS_CLOSE_CONFIRM_EXPIRED"},         {2, "IDS_CLOSE_CONFIRM_WRONGSESSION"},
        {3, nullptr},                             {4, "IDS_CLOSE_CONFIRM_SVCUNAVAILABLE"},
        {5, "IDS_CLOSE_CONFIRM_LOSTCONNECTION"},  {6, "IDS_CLOSE_CONFIRM_BEINGKICED"},
        {7, nullptr},                             {8, "IDS_CLOSE_CONFIRM_PASSWORD_FAIL"},
        {9, nullptr},                             {10, "IDS_CLOSE_CONFIRM_ANOTHER_LOGIN"},
        {11, "IDS_CLOSE_CONFIRM_LOST_IN_RESYNC"}, {12, nullptr},
        {0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const char* key = GetSessionCloseTextKey(c.reason);
        // Null becomes an empty string on both sides, since a std::string must not be built from a
        // null pointer.
        EXPECT_EQ(key ? std::string(key) : "", c.key ? std::string(c.key) : "");
        CloseKyvBoxes();
        m_pBed->Engine().ClearRecordedMessages();
        Notify(INLMSG_AUTH_SESSION_CLOSECONFIRM, [&c](IMessageWriter& w) { w.WriteBits(uint32_t(c.reason), 32); });
        EXPECT_EQ(OpenKyvTexts(), c.key ? std::vector<std::u16string>{Text(c.key)} : std::vector<std::u16string>{});
        EXPECT_TRUE(Sent().empty()) << "nothing before the OK";
        // Without a key no box is open, so taking the first one below would read past an empty
        // list.
        if (!c.key)
            continue;
        OpenKyvBoxes()[0]->PressButton(kKyvBoxOK);
        // OK sends the return to login and nothing else; unlike a kick-out, no logout message
        // follows.
        EXPECT_EQ(Sent(), (std::vector<std::pair<uint32_t, uint32_t>>{{6, INLMSG_RETURN_TO_LOGIN}}));
    }
}

TEST_F(LoginBoxesTest, KickOutsShowTheServersTextAndLogOut)
{
    // 1500 bytes, well past the limit, so the expected text is exactly the first 1024.
    const std::string longText(1500, 'k');
    const struct {
        std::string text;
        std::u16string shown; // empty: no box
    } cases[] = {
        {"You were removed by a game master.", u"You were removed by a game master."},
        {"", u""},
        // A text past 1024 bytes is cut there.
        {longText, std::u16string(1024, u'k')},
    };
    m_pLogin->Show(true);
    for (const auto& c : cases) {
        CloseKyvBoxes();
        m_pBed->Engine().ClearRecordedMessages();
        // Starts on the password box, so that finding the focus on the account box proves it was
        // moved.
        m_pLogin->SetFocusChild(m_pLogin->GetPasswordBox());
        Notify(INLMSG_NOTIFY_KICKOUT, [&c](IMessageWriter& w) {
            // Two numbers of 64 and 32 bits precede the text. The receiver has to read both at
            // their full width, or the text comes out wrong.
            w.WriteBits64(0x1122334455667788ull, 64);
            w.WriteBits(9, 32);
            w.WriteString(c.text.c_str());
        });
        EXPECT_EQ(OpenKyvTexts(), c.shown.empty() ? std::vector<std::u16string>{} : std::vector{c.shown})
            << c.text.size();
        EXPECT_EQ(Focused(m_pLogin), m_pLogin->GetAccountBox());
        // The order counts: first the return to login, then the logout. Both are sent even when
        // the text is empty and no box appears.
        EXPECT_EQ(Sent(), (std::vector<std::pair<uint32_t, uint32_t>>{{6, INLMSG_RETURN_TO_LOGIN},
                                                                       {7, INLMSG_S2C_PLAYER_LOGOUT}}));
    }
    // A kick-out cut short shows nothing and still logs out.
    CloseKyvBoxes();
    m_pBed->Engine().ClearRecordedMessages();
    // Just 16 bits, less than the first 64-bit field, so reading fails at once.
    Notify(INLMSG_NOTIFY_KICKOUT, [](IMessageWriter& w) { w.WriteBits(1, 16); });
    EXPECT_TRUE(OpenKyvBoxes().empty());
    EXPECT_EQ(Sent(), (std::vector<std::pair<uint32_t, uint32_t>>{{6, INLMSG_RETURN_TO_LOGIN},
                                                                   {7, INLMSG_S2C_PLAYER_LOGOUT}}));
}

TEST_F(LoginBoxesTest, ALostGameConnectionAsksThenReturnsToLogin)
{
    std::u16string withCode;
    // The 42 matches the code written into the message below.
    FormatW(withCode, Text("IDS_DLG_LOGIN_LOST_CONNECTION_FMT").c_str(), 42);
    const struct {
        bool hasCode;
        std::u16string shown;
    } cases[] = {{true, withCode}, {false, Text("IDS_DLG_LOGIN_LOST_CONNECTION")}};
    m_pLogin->Show(true);
    for (const auto& c : cases) {
        // Each round logs in again, because the round before closed the progress box.
        LogIn();
        // Cleared after the login, so that the login's own messages do not count as a reaction to
        // the lost connection.
        m_pBed->Engine().ClearRecordedMessages();
        m_Boxes.clear();
        std::vector<std::pair<uint32_t, uint32_t>> sentWhileAsking;
        // The callback runs while the question is open and notes what has been sent by then. It
        // must be set before Notify, which does not return until the box is answered.
        AnswerBox(1, u"", [&] { sentWhileAsking = Sent(); });
        Notify(INLMSG_DISCONNECTED_GAME, [&c](IMessageWriter& w) {
            // One bit tells whether a code follows; without it the message ends there and the text
            // without a number is shown.
            w.WriteBits(c.hasCode ? 1 : 0, 1);
            if (c.hasCode)
                w.WriteBits(42, 32);
        });
        EXPECT_EQ(m_Boxes, std::vector<std::u16string>{c.shown});
        EXPECT_TRUE(sentWhileAsking.empty());
        EXPECT_FALSE(m_pLogin->GetProgressBox()->IsVisible());
        EXPECT_EQ(Sent(), (std::vector<std::pair<uint32_t, uint32_t>>{{6, INLMSG_RETURN_TO_LOGIN}}));
    }
}

TEST_F(LoginBoxesTest, ReturnToLoginBringsTheLoginScreenBack)
{
    // Begins in the wrong state, with the list shown and the world screen active, so that the
    // message itself has to bring about the changes.
    m_pList->Show(true);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    Notify(INLMSG_RETURN_TO_LOGIN);
    EXPECT_EQ(GetWindowManager()->GetActiveScreen(), GetWindowManager()->FindScreen(kScreenLogin));
    EXPECT_FALSE(m_pList->IsVisible());
    EXPECT_TRUE(m_pLogin->IsVisible());
    EXPECT_TRUE(m_pExitBar->IsVisible());
}

TEST_F(LoginBoxesTest, PlayTimeReportsOfKindTwoAreAtLeastTheLongNotice)
{
    // The layout is put where the loader looks, and the factories are registered before
    // LoadDialogLayout needs them to create the controls.
    m_pBed->WriteFile("HUD/DlgMessage_IDLink.xml", logintest::ReadSourceFile("DlgMessage_IDLink.xml"));
    RegisterGuiFactories(*GetFactoryMgr());
    auto* notice = new DlgMessageIDLink();
    ASSERT_TRUE(GetFactoryMgr()->LoadDialogLayout(notice, "DlgMessage_IDLink.xml"));
    ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(notice));
    // The global has to name this window, so that a report arriving later uses the notice loaded
    // here.
    ASSERT_EQ(g_pDlgMessageIDLink, notice);
    const struct {
        uint32_t kind;
        uint32_t seconds;
        bool backToLogin; // the long notice
    } cases[] = {{2, 600, true}, {1, 600, false}, {2, 10800, true}, {1, 10800, true}, {1, 10700, false}};
    for (const auto& c : cases) {
        m_pBed->Engine().ClearRecordedMessages();
        Notify(INLMSG_NOTIFY_ILLTIME, [&c](IMessageWriter& w) {
            w.WriteBits(c.kind, 32);
            w.WriteBits(c.seconds, 32);
        });
        std::vector<std::pair<uint32_t, uint32_t>> logout;
        // Picks out group 6 and the logout event, so other messages sent around the notice do not
        // disturb the comparison.
        for (const auto& sent : Sent())
            if (sent.first == 6 || sent.second == INLMSG_S2C_PLAYER_LOGOUT)
                logout.push_back(sent);
        std::vector<std::pair<uint32_t, uint32_t>> expected;
        if (c.backToLogin)
            expected = {{6, INLMSG_RETURN_TO_LOGIN}, {7, INLMSG_S2C_PLAYER_LOGOUT}};
        EXPECT_EQ(logout, expected) << c.kind << "/" << c.seconds;
    }
}

// A second play-time report while the first notice is shown replaces it:
// one logout for both when either is the long notice; and the login window gone while the notice waits
// (the client's end) logs out of nothing.
TEST_F(LoginBoxesTest, ASecondPlayTimeNoticeDuringTheFirstLogsOutOnce)
{
    m_pBed->WriteFile("HUD/DlgMessage_IDLink.xml", logintest::ReadSourceFile("DlgMessage_IDLink.xml"));
    RegisterGuiFactories(*GetFactoryMgr());
    auto* notice = new DlgMessageIDLink();
    ASSERT_TRUE(GetFactoryMgr()->LoadDialogLayout(notice, "DlgMessage_IDLink.xml"));
    ASSERT_TRUE(GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(notice));
    // Used with 600 seconds throughout, where kind 1 stays a short notice and kind 2 is the long
    // one.
    auto report = [this](uint32_t kind, uint32_t seconds) {
        Notify(INLMSG_NOTIFY_ILLTIME, [kind, seconds](IMessageWriter& w) {
            w.WriteBits(kind, 32);
            w.WriteBits(seconds, 32);
        });
    };
    auto logouts = [this] {
        int count = 0;
        // Counts returns to login; two of them would mean that both notices ended the session.
        for (const auto& sent : Sent())
            count += sent == std::pair<uint32_t, uint32_t>{6, INLMSG_RETURN_TO_LOGIN} ? 1 : 0;
        return count;
    };
    // One long notice in either place is enough for a logout, and two still make one. Two short
    // ones make none.
    const struct {
        uint32_t firstKind, secondKind;
        int logouts;
    } cases[] = {{2, 2, 1}, {1, 2, 1}, {2, 1, 1}, {1, 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstKind) + " then " + std::to_string(c.secondKind));
        m_pBed->Engine().ClearRecordedMessages();
        bool secondShown = false;
        // Queued input runs while the first notice is waiting, so the second report arrives nested
        // inside the first. The flag proves that it really ran.
        m_pBed->QueueInput([&] {
            report(c.secondKind, 600);
            secondShown = true;
        });
        report(c.firstKind, 600);
        EXPECT_TRUE(secondShown);
        EXPECT_EQ(logouts(), c.logouts);
        EXPECT_FALSE(notice->IsVisible());
    }

    m_pBed->Engine().ClearRecordedMessages();
    // Takes the login window away while the notice waits. The member is cleared too, so the
    // fixture keeps no pointer to a removed window.
    m_pBed->QueueInput([this] {
        GetWindowManager()->FindScreen(kScreenLogin)->RemoveWindow(m_pLogin, true);
        m_pLogin = nullptr;
    });
    // Kind 2 would normally cause one logout; with the window gone the count must stay 0.
    report(2, 600);
    EXPECT_EQ(logouts(), 0);
}

TEST_F(LoginBoxesTest, ChoosingAServerConfirmsOrTellsItIsNotOpen)
{
    // The cases cover both answers for an open server, a refused one, and the last-server button.
    // Cancel still leaves server 7 selected; it just does not open the login page.
    const struct {
        const char* name;
        int32_t row;    // -1: the last-server button
        int32_t answer; // kKyvBoxOK or kKyvBoxCancel on the confirmation
        std::u16string shown;
        bool loginShown;
        int32_t chosen; // GetSelectedServer afterwards
    } cases[] = {
        {"open, OK", 0, kKyvBoxOK, Text("IDS_ENTERSEVER_PKCONFIRM"), true, 7},
        {"open, Cancel", 0, kKyvBoxCancel, Text("IDS_ENTERSEVER_PKCONFIRM"), false, 7},
        {"not open", 1, kKyvBoxOK, u"Opens at noon", false, 8},
        {"last, open", -1, kKyvBoxOK, Text("IDS_ENTERSEVER_PKCONFIRM"), true, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Undoes the previous case, which may have ended with the login page shown and the list
        // hidden.
        m_pLogin->Show(false);
        m_pList->Show(true);
        // Showing the list refreshes it; without a list address that tells.
        CloseKyvBoxes();
        // Cleared, because a flag left by an earlier case would make the last server count instead
        // of the selected row.
        m_pList->SetLastServerFlag(false);
        // The last-server case selects row 1, which is server 8. Ending up with 7 then shows that
        // the button overrides the row.
        SelectRow(c.row < 0 ? 1 : c.row);
        if (c.row < 0) {
            // The id is set before FillList, which brings up the button for it. The row is
            // selected again afterwards, because the list has been rebuilt.
            m_pList->SetLastServerId(7);
            m_pList->FillList();
            SelectRow(1);
            ASSERT_TRUE(m_pList->GetLastServerButton()->IsVisible());
            // The button carries the server's id as its window data.
            EXPECT_EQ(m_pList->GetLastServerButton()->GetWindowData(), 7u);
            m_pList->GetLastServerButton()->Click();
        } else {
            m_pList->GetOKButton()->Click();
        }
        ASSERT_EQ(OpenKyvTexts(), std::vector<std::u16string>{c.shown});
        TKyvMessageBox* box = OpenKyvBoxes()[0];
        EXPECT_EQ(box->GetOwner(), m_pList);
        if (c.chosen == 8) {
            // One button, captioned to refresh; pressing it refreshes.
            ASSERT_EQ(box->GetButtonCount(), 1u);
            EXPECT_EQ(box->GetButtonControl(0)->GetCaption(), Text("IDS_DLG_SERVER_NOOPEN_BTN"));
            box->PressButton(kKyvBoxOK);
            // The box that was pressed is gone, and the refresh has reported its failure with two
            // boxes of its own.
            EXPECT_EQ(OpenKyvTexts(), (std::vector<std::u16string>{Text("IDS_DLG_LOGIN_AUTH_ERR_SVRLIST"),
                                                                   Text("IDS_DLG_LOGIN_ERR_SVRLVL")}))
                << "refreshed";
        } else {
            EXPECT_EQ(box->GetButtonCount(), 2u);
            box->PressButton(c.answer);
        }
        // The login page opens for an open server confirmed with OK, and stays closed after Cancel
        // or a refusal.
        EXPECT_EQ(m_pLogin->IsVisible(), c.loginShown);
        // The login page hides the list.
        EXPECT_EQ(m_pList->IsVisible(), !c.loginShown);
        ServerInfo chosen;
        // Returns 1 when a server is chosen and fills in its data.
        ASSERT_EQ(m_pList->GetSelectedServer(chosen), 1);
        EXPECT_EQ(chosen.id, c.chosen) << "the last server stands for the selected row";
    }

    // A last server that is not open gets its notice and is not chosen.
    CloseKyvBoxes();
    m_pList->SetLastServerFlag(false);
    m_pList->SetLastServerId(8);
    m_pList->FillList();
    // Row 0 is the open server, so the notice for server 8 can come only from the button.
    SelectRow(0);
    m_pList->GetLastServerButton()->Click();
    EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{u"Opens at noon"});
    // The flag has to stay clear, or server 8 would stand in for the selected row in later
    // choices.
    EXPECT_FALSE(m_pList->IsLastServerFlagSet());

    // Enter presses OK.
    CloseKyvBoxes();
    // Row 0 is still selected and the flag is clear, so pressing OK asks the confirmation for
    // server 7 and does not repeat the notice.
    CHUDKeyMessage enter(0x0D, 0);
    m_pList->OnKeyDown(&enter);
    EXPECT_EQ(OpenKyvTexts(), std::vector<std::u16string>{Text("IDS_ENTERSEVER_PKCONFIRM")});
}

} // namespace
