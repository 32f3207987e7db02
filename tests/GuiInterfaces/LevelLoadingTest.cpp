// The loading screen and its render thread: the layout at 4:3, the screens
// the map notifications switch to, the requests around a load, the bar, the
// frames the thread draws and its stop.
#include "LoginWindowTestSupport.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <thread>

#include "DlgLevelLoading.h"
#include "HUDLabel.h"
#include "HUDProgressBar.h"
#include "InlMsg.h"
#include "KyvClientShell.h"
#include "LevelLoadingCtrl.h"
#include "LoginScreenService.h"
#include "LoginScreens.h"

namespace {

using logintest::LoginWindowTest;

// Waits (in real time, bounded) until the thread drew at least n frames.
bool WaitForFrames(uint32_t n)
{
    // The steady clock does not jump when the system time is set. After 20 seconds the wait gives
    // false, so a thread that never draws fails the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (CLevelLoadingCtrl::GetInstance()->GetFramesDrawn() < n) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A pair lets one comparison check both numbers and print both when it fails.
std::pair<int32_t, int32_t> Size(CHUDWindow* window)
{
    return {window->GetSize().width, window->GetSize().height};
}
std::pair<int32_t, int32_t> Pos(const CHUDWindow* window)
{
    return {window->GetPos().x, window->GetPos().y};
}

// One screen size with the picture size and panel height expected for it. The positions across are
// worked out in the test.
struct LayoutCase {
    int32_t width, height;
    int32_t pictureWidth, pictureHeight;
    int32_t panelY;
};

class LevelLoadingLayoutTest : public LoginWindowTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
    // Each parameter gets a bed with a screen of its own size.
    CHudTestBed::Options BedOptions() const override
    {
        CHudTestBed::Options options;
        options.width = GetParam().width;
        options.height = GetParam().height;
        return options;
    }
};

TEST_P(LevelLoadingLayoutTest, ThePictureKeepsFourToThreeInTheMiddle)
{
    const LayoutCase& c = GetParam();
    DlgLevelLoading* dialog = Load<DlgLevelLoading>("DlgLevelLoading.xml", kScreenLoading);
    ASSERT_NE(dialog, nullptr);
    dialog->Prepare(7);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(Size(dialog), (std::pair{c.width, c.height}));
    // At 1920 x 1080 the position below comes to (1920 - 8 - 1440) / 2 = 236 and (1080 - 8 - 1080)
    // / 2 = -4: a picture that fills the screen's height starts above the middle piece.
    CHUDWindow* picture = dialog->GetPicture();
    EXPECT_EQ(Size(picture), (std::pair{c.pictureWidth, c.pictureHeight}));
    // Centred in the frame's middle piece: the fixture's frame pieces are 4
    // pixels wide.
    EXPECT_EQ(Pos(picture),
              (std::pair{(c.width - 8 - c.pictureWidth) / 2, (c.height - 8 - c.pictureHeight) / 2}));
    CHUDWindow* panel = dialog->GetCenterPanel();
    // The panel is centred across the picture, not the screen. Its y is the picture height times
    // the factor noted at the cases, cut to a whole number: 1080 gives 815.6 and so 815.
    EXPECT_EQ(Pos(panel), (std::pair{(c.pictureWidth - panel->GetSize().width) / 2, c.panelY}));
}

// A screen narrower than 4:3 is bound by its width, 1280 * 3 / 4 = 960, and a wider one by its
// height, 1080 * 4 / 3 = 1440.
INSTANTIATE_TEST_SUITE_P(
    Screens, LevelLoadingLayoutTest,
    ::testing::Values(LayoutCase{1280, 1024, 1280, 960, 724},  // 960 x 0.7552083 lies just below 725
                      LayoutCase{1920, 1080, 1440, 1080, 815}, // wider: the full height
                      LayoutCase{1024, 768, 1024, 768, 579},   // exactly 4:3 takes the full width
                      LayoutCase{800, 600, 800, 600, 453}));

class LevelLoadingTest : public LoginWindowTest {
protected:
    void SetUp() override
    {
        LoginWindowTest::SetUp();
        // The bound service and controller answer the map notifications, so they must be there
        // before a test sends one.
        BindLoginScreens();
        m_pDialog = Load<DlgLevelLoading>("DlgLevelLoading.xml", kScreenLoading);
        // A fatal failure here makes the test framework skip the test body, so the tests may use
        // the dialog without a null check.
        ASSERT_NE(m_pDialog, nullptr);
    }
    void TearDown() override
    {
        // Goes before the base tear-down: unbinding ends a loading thread that is still running,
        // so it cannot draw with a bed that is being taken down.
        UnbindLoginScreens();
        LoginWindowTest::TearDown();
    }
    void PreLoading(uint32_t mapId)
    {
        // The message body is just the map id in 32 bits.
        Notify(INLMSG_WORLD_PRE_LOADING, [mapId](IMessageWriter& w) { w.WriteBits(mapId, 32); });
    }
    int32_t ActiveScreen() const { return GetWindowManager()->GetActiveScreen()->GetKey(); }

    DlgLevelLoading* m_pDialog = nullptr;
};

TEST_F(LevelLoadingTest, AMissingControlFailsWithItsMemberName)
{
    // Pairs a control's name in the layout with the member name that the console line reports for
    // it.
    const struct {
        const char* control;
        const char* member;
    } cases[] = {
        {"DlgLevelLoadingPicture", "m_pPnlScale"},
        {"PnlLevelLoading", "m_pPnlCenter"},
        {"DlgLoading_LblTips", "m_pLblTips"},
        {"DlgLoading_Pbr", "m_pPbr"},
    };
    std::string layout = logintest::ReadSourceFile("DlgLevelLoading.xml");
    for (const auto& c : cases) {
        std::string broken = layout;
        const std::string name = std::string("name=\"") + c.control + "\"";
        // Renames a single control and leaves the rest of the layout intact. If the name were not
        // found, replace would throw, so a changed layout cannot pass unnoticed.
        broken.replace(broken.find(name), name.size(), "name=\"Renamed\"");
        m_pBed->WriteFile("HUD/DlgBroken.xml", broken);
        // Cleared for each case, so the line found below belongs to this load.
        m_pBed->Engine().ClearConsoleLines();
        EXPECT_EQ(Load<DlgLevelLoading>("DlgBroken.xml", kScreenLoading), nullptr) << c.control;
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member + ", File DlgLevelLoading, Line "))
            << c.control;
    }
}

TEST_F(LevelLoadingTest, ALoadSwitchesScreensAndTellsTheServer)
{
    m_Data.AddMap(12, "Harbour");
    m_Data.m_Tip = "Bring a lantern";
    // Starts from 40 so that the 0 below proves a reset.
    m_pDialog->SetProgress(40);
    PreLoading(12);
    EXPECT_EQ(ActiveScreen(), kScreenLoading);
    EXPECT_EQ(CLevelLoadingCtrl::GetInstance()->GetMapId(), 12u);
    EXPECT_EQ(m_pDialog->GetProgressBar()->GetProgress(), 0);
    EXPECT_EQ(m_pDialog->GetTips()->GetCaption(), u"Bring a lantern");

    // A map without a record resets the bar and keeps the tip.
    m_Data.m_Tip = "other";
    m_pDialog->SetProgress(40);
    PreLoading(13);
    EXPECT_EQ(m_pDialog->GetProgressBar()->GetProgress(), 0);
    EXPECT_EQ(m_pDialog->GetTips()->GetCaption(), u"Bring a lantern");

    Notify(INLMSG_WORLD_POST_LOADING);
    // The post-loading notification alone keeps the loading screen up; it is the switch message
    // that leads into the world.
    EXPECT_EQ(ActiveScreen(), kScreenLoading);
    Notify(INLMSG_SWITCH_SCREEN_INTO_WORLD);
    EXPECT_EQ(ActiveScreen(), kScreenWorld);
    // One request for each of the two loads, so a map without a record is reported to the server
    // as well.
    EXPECT_EQ(RequestIds(), (std::vector<uint32_t>{INLMSG_WORLD_LOADING, INLMSG_WORLD_LOADING}));
    for (const CRecordedMessage& m : Sent(EMessageRoute::ToServer, 6)) {
        EXPECT_EQ(m.m_SizeBits, 64u);
        EXPECT_EQ(m.m_Flags, 0u);
    }
}

TEST_F(LevelLoadingTest, ProgressBeforeAnyMapStartsNoThread)
{
    // No map has been announced, so the report moves the bar but starts no thread, and the stop
    // then has nothing to end and sends no request.
    GetLoadedClientShell()->OnWorldLoadProgress(30.0f);
    EXPECT_FALSE(CLevelLoadingCtrl::GetInstance()->IsRunning());
    EXPECT_EQ(m_pDialog->GetProgressBar()->GetProgress(), 30);
    GetLoginScreenService()->StopLoading();
    EXPECT_TRUE(RequestIds().empty());
}

TEST_F(LevelLoadingTest, TheThreadDrawsUntilTheWorldIsEnteredAndEndsAtOneHundred)
{
    PreLoading(12);
    // Cleared after the pre-loading, so that its request is not in the list and the call log
    // starts with the thread's own frames.
    m_pBed->Engine().ClearRecordedMessages();
    m_pBed->Engine().ClearClientCalls();
    GetLoadedClientShell()->OnWorldLoadProgress(57.9f);
    EXPECT_TRUE(CLevelLoadingCtrl::GetInstance()->IsRunning());
    // The fraction is cut off, not rounded: 57.9 shows as 57.
    EXPECT_EQ(m_pDialog->GetProgressBar()->GetProgress(), 57);
    // Without this wait the stop could come before the thread had drawn, and the count of three
    // flips below would not be certain.
    ASSERT_TRUE(WaitForFrames(2));

    // Returns with the thread ended, the bar at 100 and one last frame drawn.
    GetLoginScreenService()->StopLoading();
    EXPECT_FALSE(CLevelLoadingCtrl::GetInstance()->IsRunning());
    EXPECT_EQ(m_pDialog->GetProgressBar()->GetProgress(), 100);
    EXPECT_EQ(m_pDialog->GetLastProgress(), 100);
    // Entering the world again stops nothing: one post-loading request.
    GetLoginScreenService()->StopLoading();
    EXPECT_EQ(RequestIds(), std::vector<uint32_t>{INLMSG_WORLD_POST_LOADING});

    // Every frame: the screen cleared, the 2-D states in order, the loading
    // screen drawn, the flip.
    const std::vector<std::string> calls = m_pBed->Engine().GetClientCalls();
    const std::vector<std::string> frame = {
        "ClearScreen 3",    "Start3D",          "Begin2D",          "SetPrimStateA 1", "SetPrimStateD 0",
        "SetPrimStateF 1",  "SetPrimStateG 1",  "SetPrimStateB 1",  "SetPrimStateE 3", "SetPrimStateC 3",
        "SetPrimStateI 0",
    };
    size_t flips = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        // Each frame begins with this call, so it serves to find the frames in the log.
        if (calls[i] != "ClearScreen 3")
            continue;
        // Must hold before the range below is built, as an iterator past the end is undefined. The
        // check on end + 3 does the same for the two calls read after End2D.
        ASSERT_LE(i + frame.size(), calls.size());
        EXPECT_EQ(std::vector<std::string>(calls.begin() + long(i), calls.begin() + long(i + frame.size())), frame);
        auto end = std::find(calls.begin() + long(i), calls.end(), "End2D");
        ASSERT_NE(end, calls.end());
        ASSERT_LE(end + 3, calls.end());
        EXPECT_EQ(*(end + 1), "End3D 1");
        EXPECT_EQ(*(end + 2), "FlipScreen 0");
        ++flips;
    }
    // Ties the controller's counter to the frames found in the log, the last one after the stop
    // included.
    EXPECT_EQ(flips, CLevelLoadingCtrl::GetInstance()->GetFramesDrawn());
    EXPECT_GE(flips, 3u); // two while loading, the last one after the stop

    // The map id stays: the next progress report starts the thread again.
    GetLoadedClientShell()->OnWorldLoadProgress(1.0f);
    EXPECT_TRUE(CLevelLoadingCtrl::GetInstance()->IsRunning());
    GetLoginScreenService()->StopLoading();
}

TEST_F(LevelLoadingTest, RenderStatusesThatSkipFrames)
{
    for (uint32_t status : {94u, 95u}) {
        // Binding again makes a new controller, so the frame count of one status does not carry
        // over to the next.
        UnbindLoginScreens();
        BindLoginScreens();
        PreLoading(12);
        m_pBed->Engine().ClearClientCalls();
        m_pBed->Engine().SetRenderStatus(status);
        GetLoadedClientShell()->OnWorldLoadProgress(10.0f);
        // Gives the thread time in which it would have drawn. The count of 0 is read after the
        // stop, so it covers the closing frame too.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        GetLoginScreenService()->StopLoading();
        EXPECT_EQ(CLevelLoadingCtrl::GetInstance()->GetFramesDrawn(), 0u) << status;
        const std::vector<std::string> calls = m_pBed->Engine().GetClientCalls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "FlipScreen 0"), 0) << status;
    }
    m_pBed->Engine().SetRenderStatus(0);
}

// Meant for ThreadSanitizer: the main thread moves the bar, prepares the
// screen again and switches screens while the thread draws it.
TEST_F(LevelLoadingTest, TheMainThreadAndTheLoadingThreadShareTheScreen)
{
    m_Data.AddMap(12, "Harbour");
    PreLoading(12);
    // The map id is known by now, so even a report of 0 starts the thread.
    GetLoadedClientShell()->OnWorldLoadProgress(0.0f);
    for (int i = 0; i <= 100; ++i) {
        GetLoadedClientShell()->OnWorldLoadProgress(float(i));
        if (i % 25 == 0)
            PreLoading(12);
        // Waits for one more frame at every tenth step, so the thread really draws between the
        // changes instead of the loop finishing ahead of it.
        if (i % 10 == 0)
            WaitForFrames(CLevelLoadingCtrl::GetInstance()->GetFramesDrawn() + 1);
    }
    // Switches the screen while the thread is still running; the stop comes after it on purpose.
    Notify(INLMSG_SWITCH_SCREEN_INTO_WORLD);
    GetLoginScreenService()->StopLoading();
    // The pre-loading at step 100 came after that step's report and set the bar back to 0, so this
    // 100 is the work of the stop.
    EXPECT_EQ(m_pDialog->GetProgressBar()->GetProgress(), 100);
    EXPECT_EQ(ActiveScreen(), kScreenWorld);
}

TEST_F(LevelLoadingTest, TheControllerStopsItsThreadWhenItGoes)
{
    PreLoading(12);
    GetLoadedClientShell()->OnWorldLoadProgress(5.0f);
    ASSERT_TRUE(CLevelLoadingCtrl::GetInstance()->IsRunning());
    // There is no StopLoading before this: the controller has to end its running thread by itself
    // as it goes.
    UnbindLoginScreens();
    EXPECT_FALSE(CLevelLoadingCtrl::HasInstance());
    EXPECT_EQ(GetLoginScreenService(), nullptr);
    // Without the service the shell's calls do nothing.
    GetLoadedClientShell()->OnWorldLoadProgress(6.0f);
    // A late progress report must not bring the controller back.
    EXPECT_FALSE(CLevelLoadingCtrl::HasInstance());
}

} // namespace
