// Dialogs and panels: show and hide notifications, modal runs from the step
// queue, alignment, the position store and the client's dialog hooks.
#include <gtest/gtest.h>


#include "HUDClient.h"
#include "HUDWindowManager.h"
#include "HUDWindowProbe.h"
#include "HudTestBed.h"

namespace {

// Collects the event types it is handed, in arrival order. The type is stored before the optional
// reaction runs, so an event raised from inside that reaction lands after the one that caused it,
// and the list shows the real nesting order.
struct Recorder {
    std::vector<int32_t> ids;
    std::function<void(int32_t)> then;
    void On(CHUDMessage* m)
    {
        ids.push_back(m->GetType());
        if (then)
            then(m->GetType());
    }
};

class HUDDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pScreen = new CHUDScreen(1, "S");
        GetWindowManager()->AddScreen(m_pScreen);
    }

    // Order matters here: the dialog is hidden before it is marked loaded, and the handlers are
    // attached last, so building it records nothing and m_Events holds only what the test itself
    // causes. It starts hidden, so a first Show(true) is a real change.
    CHUDDialog* LoadedDialog(int32_t id, const HUD_RECT& rect = HUD_RECT(0, 0, 200, 100))
    {
        auto* dialog = new CHUDDialog(nullptr, id, rect);
        dialog->Show(false);
        m_pScreen->AddWindow(dialog);
        dialog->SetLoaded(true);
        for (int32_t event : {103, 104})
            dialog->AddEventHandler(&m_Events, event, &Recorder::On);
        return dialog;
    }

    // The alignment and random position tests work out their expected numbers from this 1024 by
    // 768 screen.
    CHudTestBed m_Bed{CHudTestBed::Options{1024, 768, true}};
    CHUDScreen* m_pScreen = nullptr;
    Recorder m_Events;
};

TEST_F(HUDDialogTest, ShowAndHideNotifyOnceAndOnlyWhenLoaded)
{
    CHUDDialog* dialog = LoadedDialog(1);
    dialog->GetProperties().SetInt("Sound_Show", 44);
    dialog->Show(true);
    // A repeated call changes nothing, so it raises no second 103 and plays no second sound. Sound
    // 44 belongs to the show alone; the hides add none.
    dialog->Show(true);
    dialog->Show(false);
    dialog->Show(false);
    EXPECT_EQ(m_Events.ids, (std::vector<int32_t>{103, 104}));
    EXPECT_EQ(m_Bed.GetPlayedSounds(), std::vector<int32_t>{44});

    auto* unloaded = new CHUDDialog(nullptr, 2, HUD_RECT());
    unloaded->Show(false);
    m_pScreen->AddWindow(unloaded);
    unloaded->AddEventHandler(&m_Events, 103, &Recorder::On);
    m_Events.ids.clear();
    unloaded->Show(true);
    // The loaded flag gates the notification only; the window still becomes visible.
    EXPECT_TRUE(m_Events.ids.empty());
    EXPECT_TRUE(unloaded->IsVisible());
}

TEST_F(HUDDialogTest, AShowHandlerThatHidesRaisesOneHideAndNoNestedShow)
{
    CHUDDialog* dialog = LoadedDialog(1);
    // The outer show raises 103, the handler's hide raises 104, and its nested show makes the
    // dialog visible again without an event. That leaves 103, 104 and a visible dialog.
    m_Events.then = [dialog](int32_t id) {
        if (id == 103) {
            dialog->Show(false);
            dialog->Show(true); // guarded: no second 103 inside the first
        }
    };
    dialog->Show(true);
    EXPECT_EQ(m_Events.ids, (std::vector<int32_t>{103, 104}));
    EXPECT_TRUE(dialog->IsVisible());
}

TEST_F(HUDDialogTest, TheClientMayRefuseToOpenADialog)
{
    CHUDDialog* dialog = LoadedDialog(150);
    m_Bed.SetCanOpenDialog([](CHUDDialog* d) { return d->GetID() != 150; });
    dialog->Show(true);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_TRUE(m_Events.ids.empty());
    // Clearing the hook lifts the refusal, so the same dialog now opens and is reported as
    // activated.
    m_Bed.SetCanOpenDialog(nullptr);
    dialog->Show(true);
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_EQ(m_Bed.GetActivatedDialogs().back(), dialog);
}

TEST_F(HUDDialogTest, ModalRunsEndWithTheirResult)
{
    struct Case {
        const char* name;
        int32_t want;
        std::function<void(CHUDDialog*)> end;
    } cases[] = {
        {"ok", HUDRC_OK, [](CHUDDialog* d) { d->OnOK(); }},
        {"cancel", HUDRC_CANCEL, [](CHUDDialog* d) { d->OnCancel(); }},
        {"close then ok", HUDRC_OK, [](CHUDDialog* d) { d->Close(); }},
    };
    for (const Case& c : cases) {
        CHUDDialog* dialog = LoadedDialog(7);
        // The steps must be queued before ShowModal, which returns only once the run has ended.
        // The lambdas may capture by reference because they run inside that call, while dialog and
        // c are still alive.
        m_Bed.QueueFrame();
        m_Bed.QueueInput([&] { c.end(dialog); });
        if (std::string(c.name) == "close then ok") {
            m_Bed.QueueFrame(); // Close leaves the loop running
            m_Bed.QueueInput([&] { EXPECT_TRUE(CHUDDialog::IsModalRunning()); dialog->OnOK(); });
        }
        EXPECT_EQ(dialog->ShowModal(), c.want) << c.name;
        EXPECT_FALSE(dialog->IsVisible()) << c.name;
        EXPECT_EQ(m_pScreen->HasModal(), 0) << c.name;
        // An empty queue proves that the run ended on the last planned step and not before it.
        EXPECT_EQ(m_Bed.GetQueuedSteps(), 0u) << c.name;
        m_pScreen->RemoveWindow(dialog, true);
    }
    // This dialog was never added to a screen, so it gets HUDRC_UNKNOWN instead of a run.
    CHUDDialog loose(nullptr, 9, HUD_RECT());
    EXPECT_EQ(loose.ShowModal(), HUDRC_UNKNOWN);
    // Quitting during a run (the engine's end) answers as a cancel, never
    // as no answer a caller could take for a yes.
    CHUDDialog* dialog = LoadedDialog(8);
    EXPECT_EQ(dialog->ShowModal(), HUDRC_CANCEL);
    EXPECT_FALSE(CHUDDialog::IsModalRunning());
}

TEST_F(HUDDialogTest, AlignmentFollowsThePerAxisPriority)
{
    // Bits 0x01, 0x02 and 0x04 mean left, centre and right; 0x08, 0x10 and 0x20 mean top, centre
    // and bottom. For a 200 by 100 dialog the centre is (1024 - 200) / 2 = 412 and (768 - 100) / 2
    // = 334, the far edges 824 and 668. With all bits of an axis set (0x07, 0x38) the centre wins,
    // and an axis without bits keeps its 5 or 6.
    struct Case {
        int32_t flags, x, y;
    } cases[] = {{0x12, 412, 334}, {0x24, 824, 668}, {0x09, 0, 0}, {0x00, 5, 6}, {0x07, 412, 6}, {0x38, 5, 334}};
    for (const Case& c : cases) {
        CHUDDialog dialog(nullptr, 1, HUD_RECT(5, 6, 200, 100));
        dialog.AlignToScreen(c.flags);
        EXPECT_EQ(dialog.GetPos().x, c.x) << std::hex << c.flags;
        EXPECT_EQ(dialog.GetPos().y, c.y) << std::hex << c.flags;
    }
    CHUDDialog dialog(nullptr, 1, HUD_RECT(0, 0, 200, 100));
    CenterWindowOnScreen(&dialog);
    EXPECT_EQ(dialog.GetPos().x, 412);
}

TEST_F(HUDDialogTest, SeededRandomPositionsAreRepeatable)
{
    CHUDDialog dialog(nullptr, 1, HUD_RECT(0, 0, 24, 68));
    SeedHUDRandom(1802, 9373);
    // The generator's published check: after 20000 draws the next six are
    // 4096 * 4096 * u = 6533892, 14220222, 7275067, 6172232, 8354498, 10633180.
    for (int i = 0; i < 20000; ++i)
        NextHUDRandom();
    const double expected[] = {6533892.0, 14220222.0, 7275067.0, 6172232.0, 8354498.0, 10633180.0};
    // Scaling by 4096 * 4096, a power of two, does not round a double, so an exact comparison
    // holds.
    for (double want : expected)
        EXPECT_EQ(NextHUDRandom() * 4096.0 * 4096.0, want);
    SeedHUDRandom(1, 2);
    dialog.MoveToRandomPos();
    const HUD_POSITION first = dialog.GetPos();
    // Seeding with the same pair restarts the sequence, so the second move must land where the
    // first did.
    SeedHUDRandom(1, 2);
    dialog.MoveToRandomPos();
    EXPECT_EQ(dialog.GetPos().x, first.x);
    EXPECT_EQ(dialog.GetPos().y, first.y);
    EXPECT_GE(first.x, 0);
    // The limit is 1024 - 24 = 1000, which keeps the whole width of the dialog on the screen.
    EXPECT_LT(first.x, 1024 - 24);
}

TEST_F(HUDDialogTest, ThePositionStoreRestoresWhatItHolds)
{
    CHUDDialog dialog(nullptr, 1, HUD_RECT(10, 20, 30, 40));
    EXPECT_EQ(dialog.LoadPosition(), 0);
    auto* store = new CHudQueueStore;
    dialog.SetPositionStore(store);
    dialog.SetPos(HUD_POSITION(99, 99));
    EXPECT_EQ(dialog.LoadPosition(), 0); // empty: back to the saved rectangle
    EXPECT_EQ(dialog.GetPos().x, 10);
    // Three values are enough for x and y but not for a full size, so the dialog moves to 1 and
    // keeps its width of 30. The answer is 1 only when a whole rectangle was restored.
    store->m_Values = {1, 2, 3};
    EXPECT_EQ(dialog.LoadPosition(), 0); // the position, not the size
    EXPECT_EQ(dialog.GetPos().x, 1);
    EXPECT_EQ(dialog.GetSize().width, 30);
    dialog.SetPos(HUD_POSITION(5, 6));
    dialog.SetSize(HUD_SIZE(7, 8));
    EXPECT_EQ(dialog.SavePosition(), 1);
    EXPECT_EQ(dialog.LoadPosition(), 1);
    EXPECT_EQ(dialog.GetRect().height, 8);
    // A second store replaces the first, which the dialog deletes (the leak
    // check of the sanitizer build would report it otherwise).
    dialog.SetPositionStore(new CHudQueueStore);
    EXPECT_EQ(dialog.LoadPosition(), 0);
}

TEST_F(HUDDialogTest, HidingActivatesTheNextWindowThatCanFocus)
{
    CHUDDialog* back = LoadedDialog(1);
    CHUDDialog* noFocus = LoadedDialog(2);
    CHUDDialog* front = LoadedDialog(3);
    back->Show(true);
    noFocus->Show(true);
    // noFocus was shown after back, yet the search for a successor passes over it and settles on
    // back.
    noFocus->SetCanFocus(false);
    front->Show(true);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), front);
    front->Show(false);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), back);
    front->Show(true);
    front->SetThroughOver(true);
    // Focus is placed on noFocus by hand. Hiding front, now set through-over, must leave it there
    // instead of handing it to back.
    m_pScreen->SetFocusWindow(noFocus);
    front->Show(false);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), noFocus);
}

TEST_F(HUDDialogTest, TheTitleBarIsTheTopPieceOfTheFrame)
{
    CHUDDialog dialog(nullptr, 1, HUD_RECT(100, 100, 200, 100));
    EXPECT_TRUE(dialog.PtInRect(HUD_POSITION(150, 100)));
    EXPECT_TRUE(dialog.PtInRect(HUD_POSITION(150, 104)));
    // With the top at 100, rows 100 to 104 hit and 105 misses, so the strip is five rows high. The
    // last point lies inside the dialog's rectangle and still misses.
    EXPECT_FALSE(dialog.PtInRect(HUD_POSITION(150, 105)));
    EXPECT_FALSE(dialog.PtInRect(HUD_POSITION(150, 150)));
}

TEST_F(HUDDialogTest, PanelsReportShowAndHideOnceLoaded)
{
    CHUDDialog* dialog = LoadedDialog(1);
    auto* panel = new CHUDPanel(dialog);
    EXPECT_EQ(panel->GetID(), 40000);
    Recorder events;
    panel->AddEventHandler(&events, 105, &Recorder::On);
    panel->AddEventHandler(&events, 106, &Recorder::On);
    // Until SetLoaded, both changes of visibility pass in silence.
    panel->Show(false);
    panel->Show(true);
    EXPECT_TRUE(events.ids.empty());
    panel->SetLoaded(true);
    panel->Show(false);
    panel->Show(false);
    EXPECT_EQ(events.ids, std::vector<int32_t>{106});
    events.ids.clear();
    // Here the second show comes from inside the hide handler, which itself runs inside the 105
    // handler. The guard must therefore hold across both levels, leaving just 105, 106.
    events.then = [panel](int32_t id) {
        if (id == 105)
            panel->Show(false); // raises 106 normally
        if (id == 106)
            panel->Show(true); // no second 105 inside the first
    };
    panel->Show(true);
    EXPECT_EQ(events.ids, (std::vector<int32_t>{105, 106}));
}

} // namespace
