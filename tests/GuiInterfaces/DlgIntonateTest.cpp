// The casting bar on its layout: the chant's start, the bar's fill over the
// duration, the end pictures, and the cancel by Escape and by the shell.
#include "WorldWindowTestSupport.h"

#include <algorithm>

#include "DlgIntonate.h"
#include "HUDMessage.h"
#include "HUDProgressBar.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "WorldWindowService.h"
#include "WorldWindows.h"

namespace {

using logintest::CFields;
using worldtest::Request;
using worldtest::WorldWindowTest;

// Each test gets a freshly loaded bar and drives it by server messages, by keys or by direct calls
// with a chosen time, then reads the result from the bar, the player's status set and the recorded
// traffic.
class DlgIntonateTest : public WorldWindowTest {
protected:
    // The base set-up has to run first, since loading a layout needs the test bed it builds. A
    // failed assertion here keeps the test body from running, so the tests use m_pBar without a
    // null check.
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBar = LoadWorld<DlgIntonate>("DlgIntonate.xml");
        ASSERT_NE(m_pBar, nullptr);
        // Drops whatever loading recorded, so a test counts only the messages it caused.
        ClearSent();
    }
    // Plays the server's chant start: the kind and then the duration in milliseconds, both 32 bits
    // wide. The order is the wire order, so swapping the two writes would swap the values.
    void Start(uint32_t kind, uint32_t duration)
    {
        Notify(INLMSG_S2C_CHANT_START, [&](IMessageWriter& w) {
            w.WriteBits(kind, 32);
            w.WriteBits(duration, 32);
        });
    }
    static bool HasStatus()
    {
        const std::vector<uint32_t>& set = GetPlayerStatusSet();
        return std::find(set.begin(), set.end(), DlgIntonate::kStatusChanting) != set.end();
    }
    DlgIntonate* m_pBar = nullptr;
};

TEST_F(DlgIntonateTest, TheLayoutHoldsTheBar)
{
    m_pBed->WriteFile("HUD/Broken.xml", LayoutWithout("DlgIntonate.xml", "DlgIntonate_ProgressBar"));
    EXPECT_EQ(LoadWorld<DlgIntonate>("Broken.xml"), nullptr);
    // The expected text stops before the line number, so the check does not depend on where the
    // load code stands in its source.
    EXPECT_TRUE(ConsoleHas("Load Control Failed m_pProgressBar, File DlgIntonate, Line "));
    // The failed window went; the first stays the instance.
    EXPECT_EQ(g_pDlgIntonate, m_pBar);
}

TEST_F(DlgIntonateTest, TheBarFillsOverTheChant)
{
    // A start time of 0 means that no chant runs, as the reset column below relies on. With the
    // clock still at 0 a running chant could not be told from none.
    m_pBed->AdvanceClock(5000); // the engine's time is 5 s now
    Start(1, 2000);
    EXPECT_TRUE(m_pBar->IsVisible());
    EXPECT_TRUE(HasStatus());
    EXPECT_GT(m_pBar->GetStartTime(), 0.0f);
    const struct {
        float after; // seconds
        int32_t progress;
        // The progress is the whole percentage of 2 seconds, cut and not rounded: 1.999 / 2 is
        // 99.95 %, which gives 99. From 2.0 on it stays at 100 and the start time is cleared.
        bool reset;
    } cases[] = {{0.0f, 0, false}, {0.5f, 25, false}, {1.0f, 50, false}, {1.999f, 99, false},
                 {2.0f, 100, true}, {3.0f, 100, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        // Every row needs its own chant, because a row that reaches the end clears the start time.
        Start(1, 2000);
        const float begun = m_pBar->GetStartTime();
        // The time passed in is absolute, in seconds, so the row's offset is added to the start
        // and the clock need not move.
        m_pBar->UpdateProgress(begun + c.after);
        EXPECT_EQ(m_pBar->GetBar()->GetProgress(), c.progress);
        EXPECT_EQ(m_pBar->GetStartTime() == 0.0f, c.reset);
    }
}

TEST_F(DlgIntonateTest, KindFourKeepsTheRunningChantsTiming)
{
    Start(2, 4000);
    const float start = m_pBar->GetStartTime();
    // Moves the time on, so that a start time taken anew by kind 4 would differ from the saved
    // one.
    m_pBed->AdvanceClock(500);
    Start(4, 100);
    EXPECT_EQ(m_pBar->GetDurationMs(), 4000u);
    EXPECT_EQ(m_pBar->GetStartTime(), start);
    EXPECT_EQ(m_pBar->GetChantKind(), 4);
    // Another kind during the same chant does replace the duration, so the exception belongs to
    // kind 4 and not to each restart.
    Start(6, 100);
    EXPECT_EQ(m_pBar->GetDurationMs(), 100u);
}

// A chant that ends on screen shows its end picture over the bar for the
// picture's play, then the bar goes: frame by frame as the player sees it.
TEST_F(DlgIntonateTest, StopAndInterruptShowTheirPictureThenEndTheChant)
{
    // Pictures of one frame that play half a second (1 frame / (2 / 1)).
    m_pBed->WriteImage("HUD/Sprite/suc.png", 8, 8, std::vector<uint32_t>(64, 0xFF00FF00));
    m_pBed->WriteImage("HUD/Sprite/fail.png", 8, 8, std::vector<uint32_t>(64, 0xFFFF0000));
    m_pBed->WriteFile("HUD/Sprite/CastingSuc.spr", "2\nHUD\\Sprite\\suc.png\n");
    m_pBed->WriteFile("HUD/Sprite/CastingFail.spr", "2\nHUD\\Sprite\\fail.png\n");
    m_pBar->Show(false);
    m_pBed->AdvanceClock(5000);
    // Renders a frame and looks for a textured draw whose texture file name contains the given
    // name. Each call therefore moves the scene on by a frame and is itself a step of the sequence
    // below.
    const auto pictureDrawn = [this](const char* file) {
        for (const CRecordedDraw& draw : m_pBed->Frame(16).m_Draws) {
            if (draw.m_Kind != EDrawKind::TexturedQuads || !draw.m_hTexture)
                continue;
            CTextureSnapshot snapshot;
            m_pBed->Engine().GetTexture(draw.m_hTexture, &snapshot);
            if (snapshot.m_FileName.find(file) != std::string::npos)
                return true;
        }
        return false;
    };
    const struct {
        const char* what;
        uint32_t ending;
        const char* file;
    } cases[] = {{"stop", INLMSG_S2C_CHANT_STOP, "suc.png"}, {"interrupt", INLMSG_S2C_CHANT_INTERRUPT, "fail.png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Start(1, 2000);
        m_pBed->Frame(16);
        Notify(c.ending);
        // The status and the player flag go as soon as the message arrives, while the bar stays
        // visible for its picture.
        EXPECT_FALSE(HasStatus());
        EXPECT_FALSE(CPlayerController::GetInstance()->HasPlayerFlag(DlgIntonate::kPlayerFlagChanting));
        EXPECT_TRUE(m_pBar->IsVisible());
        EXPECT_FALSE(m_pBar->IsChanting());
        EXPECT_TRUE(pictureDrawn(c.file));
        // 300 ms is still inside the picture's 500 ms; the second advance brings it to at least
        // 600 ms, past the end.
        m_pBed->AdvanceClock(300);
        EXPECT_TRUE(pictureDrawn(c.file));
        EXPECT_TRUE(m_pBar->IsVisible());
        m_pBed->AdvanceClock(300);
        EXPECT_FALSE(pictureDrawn(c.file));
        EXPECT_FALSE(m_pBar->IsVisible());
    }
    // A stop while hidden changes nothing but the status; an interrupt
    // sets its picture and leaves the bar hidden.
    Notify(INLMSG_S2C_CHANT_STOP);
    Notify(INLMSG_S2C_CHANT_INTERRUPT);
    EXPECT_FALSE(m_pBar->IsVisible());
    EXPECT_NE(m_pBar->GetSprite(), nullptr);
    // A login hides a bar still shown.
    Start(1, 2000);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_FALSE(m_pBar->IsVisible());
}

TEST_F(DlgIntonateTest, EscapeCancelsChantsBelowKindSeven)
{
    const struct {
        uint32_t kind;
        bool shown;
        // Kind 7 sends nothing, yet 0xFF does: read as a signed byte it is -1 and so below seven.
        // The last row has a kind that could be cancelled, but a hidden bar.
        bool sent;
    } cases[] = {{3, true, true}, {6, true, true}, {7, true, false}, {0xFF, true, true}, {3, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Start(c.kind, 1000);
        // Must follow the start, which shows the bar and would undo a hidden row.
        m_pBar->Show(c.shown);
        ClearSent();
        CHUDKeyMessage escape(27, 0);
        m_pBar->OnKeyDown(&escape);
        // The bar marks the key as handled in every row, even where no cancel is sent.
        EXPECT_EQ(escape.GetHandlerWindow(), m_pBar);
        const auto sent = Sent(EMessageRoute::ToServer, 6);
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            CFields read(sent[0]);
            // The whole message is the 32-bit id 6, the 32-bit cancel code and the chant kind in 8
            // bits, with nothing after it.
            EXPECT_EQ(read.U32(), 6u);
            EXPECT_EQ(read.U32(), uint32_t(INLMSG_C2S_CANCEL_CHANT));
            EXPECT_EQ(read.Bits(8), c.kind & 0xFF);
            EXPECT_EQ(read.Remaining(), 0u);
        }
    }
}

TEST_F(DlgIntonateTest, TheShellCancelsThroughTheWorldWindows)
{
    BindWorldWindows();
    Start(2, 1000);
    EXPECT_TRUE(GetWorldWindowService()->IsCastingBarVisible());
    // The shell reaches the bar only through the service here, and one call for a running chant
    // makes exactly one request.
    GetWorldWindowService()->CancelCast();
    EXPECT_EQ(Requests().size(), 1u);
    UnbindWorldWindows();
}

} // namespace
