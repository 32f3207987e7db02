// The input entry functions and the window manager: pointer clamping, swallow
// counters, the key table, the drag loop and the screen switch.
#include <gtest/gtest.h>

#include "HUDControlFactory.h"
#include "HUDInput.h"
#include "HUDWindowManager.h"
#include "HUDWindowProbe.h"
#include "HudTestBed.h"
#include "kyvwin.h"

namespace {

// One dialog "D" covers the whole 800 by 600 screen and has the focus, so pointer and key events
// both end there unless an entry function or the window manager keeps them. Its log is how the
// tests see what was delivered.
class HUDInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pScreen = new CHUDScreen(1, "ScreenLogin");
        GetWindowManager()->AddScreen(m_pScreen);
        // The dialog sits at (0, 0), so the positions in its log equal screen positions.
        m_pDialog = MakeProbeDialog(&m_Log, "D", m_pScreen, 1, HUD_RECT(0, 0, 800, 600));
        m_pScreen->SetFocusWindow(m_pDialog);
    }

    CHudTestBed m_Bed;
    ProbeLog m_Log;
    CHUDScreen* m_pScreen = nullptr;
    CProbeDialog* m_pDialog = nullptr;
};

// The limits are 0 and the full width and height, not one less: x = 801 becomes 800 and y = 900
// becomes 600. The stored pointer and the position given to the dialog must agree.
TEST_F(HUDInputTest, PointerIsClampedToTheScreenBeforeDelivery)
{
    struct Case {
        int32_t x, y, wantX, wantY;
    } cases[] = {{-20, 900, 0, 600}, {801, -1, 800, 0}, {400, 300, 400, 300}, {800, 600, 800, 600}};
    for (const Case& c : cases) {
        m_Log.clear();
        EXPECT_EQ(m_Bed.MouseMove(c.x, c.y), 1);
        EXPECT_EQ(GetHUDCursorPos().x, c.wantX);
        EXPECT_EQ(GetHUDCursorPos().y, c.wantY);
        EXPECT_EQ(Entries(m_Log, "D move").back(), ProbeEntry("D", "move", HUD_POSITION(c.wantX, c.wantY)));
    }
    // The wheel uses the stored pointer.
    m_Log.clear();
    // The last case left the pointer at (800, 600), and that is the position the wheel message
    // must carry.
    EXPECT_EQ(m_Bed.Wheel(120), 1);
    EXPECT_EQ(Entries(m_Log, "D wheel"), ProbeLog{ProbeEntry("D", "wheel", HUD_POSITION(800, 600))});
}

// When a key press is taken, one release of the same key is held back from the windows, though it
// is still answered with 1. The second release finds nothing left to swallow and arrives.
TEST_F(HUDInputTest, ATakenKeySwallowsExactlyOneRelease)
{
    EXPECT_EQ(m_Bed.KeyDown(13), 1);
    EXPECT_EQ(m_Bed.KeyUp(13), 1);
    EXPECT_TRUE(Entries(m_Log, "D keyup").empty());
    EXPECT_EQ(m_Bed.KeyUp(13), 1);
    EXPECT_EQ(Entries(m_Log, "D keyup"), ProbeLog{"D keyup 13"});

    // A key the toolkit declines goes up through the window manager.
    m_pDialog->EnableKeyInput(false);
    m_Log.clear();
    // A declined press arms no swallowing, so the very first release reaches the dialog.
    EXPECT_EQ(m_Bed.KeyDown(65), 0);
    EXPECT_EQ(m_Bed.KeyUp(65), 0);
    EXPECT_EQ(Entries(m_Log, "D keyup"), ProbeLog{"D keyup 65"});
}

// SetInputSwallow takes a key code, the presses to eat and the releases to eat; codes 1 and 2
// stand for the left and right mouse buttons. Each eaten event uses up one count.
TEST_F(HUDInputTest, SwallowCountersAreSetNotAddedAndEatTheirEvents)
{
    EXPECT_EQ(SetInputSwallow(2, 0, 1), 1);
    // The press arrives and only the release is eaten; the click after it is delivered whole.
    EXPECT_EQ(m_Bed.RightClick(10, 10) != 0, true);
    EXPECT_EQ(Entries(m_Log, "D rup"), ProbeLog{});
    EXPECT_EQ(Entries(m_Log, "D rdown").size(), 1u);
    m_Bed.RightClick(10, 10);
    EXPECT_EQ(Entries(m_Log, "D rup").size(), 1u);

    // Setting twice does not add up: one left press is eaten, the next is not.
    SetInputSwallow(1, 1, 0);
    SetInputSwallow(1, 1, 0);
    m_Log.clear();
    EXPECT_EQ(HUDOnLButtonDown(5, 5), 1);
    EXPECT_TRUE(Entries(m_Log, "D ldown").empty());
    HUDOnLButtonDown(5, 5);
    EXPECT_EQ(Entries(m_Log, "D ldown").size(), 1u);
}

// A key counts as down only when both the toolkit's table and the system's key state say so. When
// the system says it is up, the query also clears the table entry, so a release that was never
// delivered cannot leave a key stuck.
TEST_F(HUDInputTest, KeyStateQueriesForgetStaleEntries)
{
    SetHUDKeyTableEntry(17, 1);
    KyvSetAsyncKeyState(17, false); // focus was lost while Ctrl was held
    EXPECT_EQ(IsKeyDown(17), 0);
    EXPECT_EQ(GetHUDKeyTableEntry(17), 0);

    SetHUDKeyTableEntry(16, 1);
    KyvSetAsyncKeyState(16, true);
    EXPECT_EQ(IsKeyDown(16), 1);

    m_Bed.LeftDown(5, 5);
    EXPECT_EQ(IsLButtonDown(), 1);
    KyvSetAsyncKeyState(1, false);
    EXPECT_EQ(IsLButtonDown(), 0);
    KyvSetAsyncKeyState(1, true);
    EXPECT_EQ(IsLButtonDown(), 0); // the stale flag was cleared
}

// 256 is the first code past the tables; -1 and 0x7FFFFFFF test both extremes. Setting a counter
// or an entry for such a code has no effect, but the key itself is still delivered. Its release
// arrives too, although the press was taken, because there is no counter to hold it back.
TEST_F(HUDInputTest, KeyCodesOutsideTheTablesAreNeverSwallowedOrDown)
{
    for (int32_t code : {-1, 256, 300, 0x7FFFFFFF}) {
        SetInputSwallow(code, 5, 5);
        SetHUDKeyTableEntry(code, 1);
        EXPECT_EQ(IsKeyDown(code), 0) << code;
        EXPECT_EQ(GetHUDKeyTableEntry(code), 0) << code;
        m_Log.clear();
        EXPECT_EQ(HUDOnKeyDown(code), 1) << code; // reaches the focused dialog
        EXPECT_EQ(HUDOnKeyUp(code), 1) << code;
        EXPECT_EQ(Entries(m_Log, "D keyup").size(), 1u) << code;
    }
}

// Every entry function must cope with having no active screen: it answers 0, and a frame draws
// nothing.
TEST(HUDWindowManager, WithoutAScreenEveryEntryAnswersZero)
{
    CHudTestBed bed;
    EXPECT_EQ(bed.MouseMove(1, 1), 0);
    EXPECT_EQ(bed.LeftDown(1, 1), 0);
    EXPECT_EQ(bed.LeftUp(1, 1), 0);
    EXPECT_EQ(bed.RightClick(1, 1), 0);
    EXPECT_EQ(bed.DoubleClick(1, 1), 0);
    EXPECT_EQ(bed.Wheel(120), 0);
    EXPECT_EQ(bed.KeyDown(13), 0);
    EXPECT_EQ(bed.KeyUp(13), 0);
    EXPECT_EQ(HUDOnChar(u'a'), 0);
    EXPECT_EQ(GetWindowManager()->SetCapture(nullptr), 0);
    const CHudFrame& frame = bed.Frame();
    EXPECT_TRUE(frame.m_Draws.empty());
}

// Screens are told apart by their number, not their name. The first one added becomes active, and
// adding others does not change that; only SetActiveScreen does.
TEST(HUDWindowManager, ScreensAreKeyedAndTheFirstStaysActive)
{
    CHudTestBed bed;
    CHUDWindowManager* manager = GetWindowManager();
    auto* login = new CHUDScreen(1, "ScreenLogin");
    auto* world = new CHUDScreen(2, "ScreenWorld");
    auto* again = new CHUDScreen(1, "Again");
    EXPECT_EQ(manager->AddScreen(login), 1);
    EXPECT_EQ(manager->AddScreen(world), 1);
    EXPECT_EQ(manager->AddScreen(again), 0);
    // A refused screen stays with the caller, who has to delete it.
    delete again;
    EXPECT_EQ(manager->GetActiveScreen(), login);
    // An unknown number gives null.
    EXPECT_EQ(manager->SetActiveScreen(9), nullptr);
    EXPECT_EQ(manager->SetActiveScreen(2), world);
    EXPECT_EQ(manager->FindWindowByID(-1), nullptr);
    EXPECT_EQ(manager->IsTopWindow(nullptr), 0);
    CHUDWindow loose(2, nullptr, -1, HUD_RECT());
    // A window without a parent counts as a top window.
    EXPECT_EQ(manager->IsTopWindow(&loose), 1);
    // A right double click reaches no window.
    ProbeLog log;
    MakeProbeDialog(&log, "W", world, 5, HUD_RECT(0, 0, 100, 100));
    // The move is taken, so a window does lie under the pointer; the 0 on the next line comes from
    // the kind of event.
    EXPECT_EQ(bed.MouseMove(1, 1), 1);
    EXPECT_EQ(HUDOnRButtonDblClk(10, 10), 0);
    EXPECT_TRUE(Entries(log, "W rdbl").empty());
}

// A drag source whose native handlers of events 1, 2 and 3 answer from
// settings and count their calls.
struct DragSource {
    int accept = 1;
    // With 0 the drag goes on after Finish, with 1 it ends.
    int finishes = 1;
    std::vector<std::string> calls;
    void CanDrop(CHUDNotifyMessage* m)
    {
        calls.push_back("test");
        m->SetResultFlags(1, accept);
    }
    void Drop(CHUDNotifyMessage*) { calls.push_back("drop"); }
    void Finish(CHUDNotifyMessage* m)
    {
        // Notes the code given to Finish and whether a target came with it, so Finish(5, nullptr)
        // is logged as "finish 5 none".
        calls.push_back("finish " + std::to_string(m->GetInt(0)) + (m->GetObject<CHUDWindow>(2) ? " target" : " none"));
        m->SetFinishFlags(2, finishes);
    }
};

// Calls the message directly, without the loop, to show how an answer set by a handler becomes the
// return value.
TEST_F(HUDInputTest, DragMessagesAskTheSourcesNativeHandlers)
{
    CHUDDragData payload(101);
    CHUDDragMessage bare(m_pDialog, &payload);
    // Without a handler for event 1 the drop is accepted.
    EXPECT_EQ(bare.CanDrop(m_pDialog), 1);
    EXPECT_EQ(bare.Finish(1, nullptr), 1); // no handler for 3: the drag ends

    DragSource source;
    m_pDialog->AddEventHandler(&source, 1, &DragSource::CanDrop);
    m_pDialog->AddEventHandler(&source, 2, &DragSource::Drop);
    m_pDialog->AddEventHandler(&source, 3, &DragSource::Finish);
    CHUDDragMessage drag(m_pDialog, &payload);
    source.accept = 0;
    EXPECT_EQ(drag.CanDrop(m_pDialog), 0);
    source.accept = 1;
    EXPECT_EQ(drag.CanDrop(m_pDialog), 1);
    // CanDrop also remembers the window it asked about as the target.
    EXPECT_EQ(drag.GetTarget(), m_pDialog);
    source.finishes = 0;
    EXPECT_EQ(drag.Finish(5, nullptr), 0);
    EXPECT_EQ(source.calls.back(), "finish 5 none");

    // A record with a script part only answers with the last word left.
    CHUDDialog other(nullptr, 2, HUD_RECT());
    other.AddScriptHandler(&other, 3, "f");
    CHUDDragMessage scripted(&other, nullptr);
    EXPECT_EQ(scripted.Finish(1, nullptr), 0);
}

// Follows one drag through three steps. The left press over the dialog asks, drops and finishes
// with code 1, but the source keeps the drag alive. The right press finishes with code 5 and no
// target, and this time the source lets it end.
TEST_F(HUDInputTest, TheDragLoopTakesClicksUntilTheSourceEndsIt)
{
    DragSource source;
    m_pDialog->AddEventHandler(&source, 1, &DragSource::CanDrop);
    m_pDialog->AddEventHandler(&source, 2, &DragSource::Drop);
    m_pDialog->AddEventHandler(&source, 3, &DragSource::Finish);
    CHUDDragMessage drag(m_pDialog, nullptr);
    CHUDWindowManager* manager = GetWindowManager();
    int releaseAnswer = -1;
    source.finishes = 0;
    // A release before any press is taken by the loop, answered with 1, and leads to no drop.
    m_Bed.QueueInput([&] { releaseAnswer = m_Bed.LeftUp(10, 10); });
    m_Bed.QueueInput([&] { m_Bed.LeftDown(10, 10); }); // dropped, not finished
    // The setting changes inside the step, so the drop in the step before still meets 0.
    m_Bed.QueueInput([&] { source.finishes = 1; m_Bed.RightClick(10, 10); });
    m_Log.clear();
    EXPECT_EQ(manager->RunModal(&drag), 1);
    EXPECT_EQ(releaseAnswer, 1);
    EXPECT_EQ(source.calls, (std::vector<std::string>{"test", "drop", "finish 1 target", "finish 5 none"}));
    EXPECT_EQ(manager->IsInDragLoop(), 0);
    // The right release after the ending press reached nobody; no click did.
    EXPECT_TRUE(Entries(m_Log, "D rup").empty());
    EXPECT_TRUE(Entries(m_Log, "D ldown").empty());
    EXPECT_TRUE(Entries(m_Log, "D lup").empty());
}

// No handler for event 3 is added, so nothing can veto the end of the drag. The log would show a
// test or a drop if Escape had caused one.
TEST_F(HUDInputTest, EscapeEndsADragLoopWithoutADrop)
{
    DragSource source;
    m_pDialog->AddEventHandler(&source, 1, &DragSource::CanDrop);
    m_pDialog->AddEventHandler(&source, 2, &DragSource::Drop);
    CHUDDragMessage drag(m_pDialog, nullptr);
    HUDDragIcon icon;
    icon.width = icon.height = 8;
    GetWindowManager()->SetDragData(icon);
    m_Bed.QueueInput([&] { m_Bed.PressKey(27); });
    EXPECT_EQ(GetWindowManager()->RunModal(&drag), 1);
    EXPECT_TRUE(source.calls.empty());
    // The icon set before the loop must be gone with the drag.
    EXPECT_EQ(GetWindowManager()->IsDragIconShown(), 0);
    m_Log.clear();
    // A click after the loop reaches the dialog again, so nothing of the drag is left to take it.
    m_Bed.Click(10, 10);
    EXPECT_EQ(Entries(m_Log, "D ldown").size(), 1u);
}

// A modal dialog comes before the drag: the click at (110, 110) reaches it as (10, 10) in its own
// coordinates, and the source is not asked to drop. The drag is still running afterwards, so a
// second step has to end it.
TEST_F(HUDInputTest, AModalDialogTakesClicksDuringADragLoop)
{
    ProbeLog log;
    auto* modal = MakeProbeDialog(&log, "M", m_pScreen, 2, HUD_RECT(100, 100, 50, 50));
    m_pScreen->PushModal(modal);
    DragSource source;
    m_pDialog->AddEventHandler(&source, 2, &DragSource::Drop);
    CHUDDragMessage drag(m_pDialog, nullptr);
    m_Bed.QueueInput([&] { m_Bed.Click(110, 110); });
    m_Bed.QueueInput([&] { GetWindowManager()->EndDrag(); });
    GetWindowManager()->RunModal(&drag);
    EXPECT_EQ(Entries(log, "M ldown"), ProbeLog{ProbeEntry("M", "ldown", HUD_POSITION(10, 10))});
    EXPECT_TRUE(source.calls.empty());
}

// 0 tells the caller that the program is quitting, whereas a drag that ended normally gives 1. The
// loop's flag must be cleared on this way out as well.
TEST_F(HUDInputTest, QuittingEndsTheDragLoopWithZero)
{
    CHUDDragMessage drag(m_pDialog, nullptr);
    EXPECT_EQ(GetWindowManager()->RunModal(&drag), 0); // the empty queue quits
    EXPECT_EQ(GetWindowManager()->IsInDragLoop(), 0);
}

} // namespace
