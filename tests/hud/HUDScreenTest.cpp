// Screens: top-window order, activation, popups, modal and opened dialogs,
// caption drags with edge snapping, deferred deletion and the references a
// destroyed window must not leave behind.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "HUDInput.h"
#include "HUDWindowManager.h"
#include "HUDWindowProbe.h"
#include "HudTestBed.h"

namespace {

class HUDScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pScreen = new CHUDScreen(1, "ScreenLogin");
        GetWindowManager()->AddScreen(m_pScreen);
    }

    std::vector<std::string> Order() const
    {
        std::vector<std::string> names;
        for (CHUDWindow* window : m_pScreen->GetTopWindows())
            names.push_back(window->GetWindowName());
        return names;
    }

    CProbeDialog* Dialog(const char* name, int32_t id, const HUD_RECT& rect)
    {
        CProbeDialog* dialog = MakeProbeDialog(&m_Log, name, m_pScreen, id, rect);
        dialog->SetWindowName(name);
        return dialog;
    }

    CHudTestBed m_Bed;
    ProbeLog m_Log;
    CHUDScreen* m_pScreen = nullptr;
};

TEST_F(HUDScreenTest, StayOnTopWindowsStayInFrontAndOnlyFloatingOnesMove)
{
    auto* a = new CProbeDialog(&m_Log, "A", nullptr, 1, HUD_RECT(0, 0, 10, 10));
    a->SetWindowName("A");
    a->SetStayOnTop(true);
    m_pScreen->AddWindow(a);
    auto* b = Dialog("B", 2, HUD_RECT(0, 0, 10, 10));
    auto* c = Dialog("C", 3, HUD_RECT(0, 0, 10, 10));
    EXPECT_EQ(Order(), (std::vector<std::string>{"B", "C", "A"}));
    m_pScreen->SetActiveWindow(b);
    EXPECT_EQ(Order(), (std::vector<std::string>{"C", "B", "A"}));
    c->SetMoveable(false);
    m_pScreen->SetActiveWindow(c);
    EXPECT_EQ(Order(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(m_pScreen->GetFocusWindow(), c);

    auto* twin = new CHUDDialog(nullptr, 2, HUD_RECT());
    EXPECT_EQ(m_pScreen->AddWindow(twin), 0); // same id as B
    delete twin;
    EXPECT_EQ(m_pScreen->AddWindow(b), 0);
    EXPECT_EQ(m_pScreen->AddWindow(new CHUDDialog(nullptr, -1, HUD_RECT())), 1);
    EXPECT_EQ(m_pScreen->AddWindow(new CHUDDialog(nullptr, -1, HUD_RECT())), 1);
}

TEST_F(HUDScreenTest, PressesActivateFocusOrClearTheFocus)
{
    auto* a = Dialog("A", 1, HUD_RECT(0, 0, 100, 100));
    auto* b = Dialog("B", 2, HUD_RECT(200, 0, 100, 100));
    EXPECT_EQ(m_Bed.LeftDown(50, 50), 1);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), a);
    EXPECT_EQ(Order().back(), "A");
    EXPECT_EQ(m_Bed.LeftDown(500, 500), 0);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), nullptr);
    b->Enable(false);
    m_Log.clear();
    EXPECT_EQ(m_Bed.LeftDown(250, 50), 1);
    EXPECT_TRUE(Entries(m_Log, "B").empty());
}

TEST_F(HUDScreenTest, APressOnThePopupOwnerOnlyClosesThePopup)
{
    auto* dialog = Dialog("D", 1, HUD_RECT(0, 0, 400, 400));
    auto* owner = MakeProbeWindow(&m_Log, "owner", dialog, 5, HUD_RECT(10, 10, 50, 20));
    auto* popup = new CProbeWindow(&m_Log, "popup", 2, nullptr, 6, HUD_RECT(10, 40, 50, 100));
    popup->SetThroughOver(true); // does not take presses: they fall through
    m_pScreen->SetFocusWindow(dialog);
    m_pScreen->PushPopup(popup, owner, true);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), popup);
    m_Log.clear();
    EXPECT_EQ(m_Bed.LeftDown(20, 15), 1);
    EXPECT_TRUE(Entries(m_Log, "owner").empty());
    EXPECT_EQ(m_pScreen->IsPopup(popup), 0);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), dialog);

    // A press elsewhere closes the popup, then goes to the window below.
    m_pScreen->PushPopup(popup, owner, true);
    m_Log.clear();
    m_Bed.LeftDown(200, 200);
    EXPECT_EQ(m_pScreen->IsPopup(popup), 0);
    EXPECT_EQ(Entries(m_Log, "D ldown"), ProbeLog{ProbeEntry("D", "ldown", HUD_POSITION(200, 200))});

    // Escape closes popups and counts as used.
    m_pScreen->PushPopup(popup, owner, true);
    EXPECT_EQ(m_Bed.KeyDown(27), 1);
    EXPECT_EQ(m_pScreen->IsPopup(popup), 0);

    // A submenu opened from a popup remembers the popup; closing finds no
    // top window to go back to and leaves no focus.
    auto* submenu = new CHUDWindow(2, nullptr, 7, HUD_RECT(100, 40, 50, 50));
    m_pScreen->PushPopup(popup, owner, true);
    m_pScreen->PushPopup(submenu, popup, false);
    m_pScreen->ClosePopups();
    EXPECT_EQ(m_pScreen->GetFocusWindow(), nullptr);
    delete submenu;
    delete popup;
}

TEST_F(HUDScreenTest, ModalAndOpenedDialogsBlockEverythingElse)
{
    auto* back = Dialog("back", 1, HUD_RECT(0, 0, 400, 400));
    auto* modal = Dialog("modal", 2, HUD_RECT(500, 0, 100, 100));
    m_pScreen->PushModal(modal);
    m_Log.clear();
    EXPECT_EQ(m_Bed.LeftDown(50, 50), 1);
    EXPECT_EQ(m_Bed.LeftUp(50, 50), 1);
    EXPECT_TRUE(Entries(m_Log, "back").empty());
    EXPECT_EQ(m_pScreen->IsInputBlocked(), 1);
    m_pScreen->RemoveModal(modal);

    auto* opened = Dialog("opened", 3, HUD_RECT(0, 450, 100, 100));
    opened->Open();
    m_pScreen->SetFocusWindow(back);
    m_Log.clear();
    EXPECT_EQ(m_Bed.KeyDown(65), 1);
    EXPECT_TRUE(Entries(m_Log, "back keydown").empty());
    EXPECT_EQ(m_Bed.LeftDown(50, 50), 1);
    EXPECT_TRUE(Entries(m_Log, "back ldown").empty());
    opened->Close();
    EXPECT_EQ(m_pScreen->IsInputBlocked(), 0);

    // Opened again and then destroyed, it blocks nothing any more.
    opened->Open();
    EXPECT_EQ(m_pScreen->IsInputBlocked(), 1);
    m_pScreen->RemoveWindow(opened, true);
    EXPECT_EQ(m_pScreen->IsInputBlocked(), 0);
    m_Log.clear();
    m_Bed.LeftDown(50, 50);
    EXPECT_FALSE(Entries(m_Log, "back ldown").empty());
}

TEST_F(HUDScreenTest, ACaptionDragSnapsWithinFifteenPixels)
{
    struct Case {
        int32_t cursorX;
        int32_t wantX;
    } cases[] = {{20, 0}, {25, 15}, {600, 600}, {595, 585}, {-300, -310}};
    for (const Case& c : cases) {
        auto* dialog = Dialog("drag", 9, HUD_RECT(100, 100, 200, 100));
        m_Bed.MouseMove(110, 101);
        EXPECT_EQ(m_Bed.LeftDown(110, 101), 1);
        // The input entry clamps the pointer to the screen; beyond it the
        // screen's drag is called as the move would call it.
        if (c.cursorX >= 0)
            m_Bed.MouseMove(c.cursorX, 101);
        else
            m_pScreen->DragWindow(dialog, HUD_POSITION(c.cursorX, 101));
        EXPECT_EQ(dialog->GetPos().x, c.wantX) << c.cursorX;
        EXPECT_EQ(dialog->GetPos().y, 100) << c.cursorX;
        m_Bed.LeftUp(c.cursorX, 101);
        m_pScreen->RemoveWindow(dialog, true);
    }
    // A press in the client area does not start a drag.
    auto* dialog = Dialog("still", 9, HUD_RECT(100, 100, 200, 100));
    m_Bed.MouseMove(150, 150);
    m_Bed.LeftDown(150, 150);
    m_Bed.MouseMove(20, 150);
    EXPECT_EQ(dialog->GetPos().x, 100);
}

// A dialog whose class updates every frame: it logs each update and runs
// what the test gives it.
class CUpdatingDialog : public CHUDDialog {
public:
    CUpdatingDialog(ProbeLog* log, std::string name)
        : CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 50, 50)), m_pLog(log), m_Name(std::move(name))
    {
    }
    void OnUpdate() override
    {
        m_pLog->push_back(m_Name);
        if (m_OnUpdate)
            std::exchange(m_OnUpdate, nullptr)();
    }
    std::function<void()> m_OnUpdate;

private:
    ProbeLog* m_pLog;
    std::string m_Name;
};

// A frame leaves out the hidden top windows whose draw does nothing while
// hidden (the dialog factory says which): one comes back on the frame after
// it is shown, or in the same frame when a window drawn before it shows it.
// Any other is visited while hidden.
TEST_F(HUDScreenTest, HiddenDialogsComeBackWhenShownEvenInTheSameFrame)
{
    auto dialog = [&](int32_t id, const char16_t* text) {
        auto* made = new CHUDDialog(nullptr, id, HUD_RECT(0, 40 * id, 300, 40));
        made->SetDrawsWhileHidden(false);
        m_pScreen->AddWindow(made);
        auto* label = new CHUDLabel(made, 1, HUD_RECT(10, 5, 200, 30));
        label->SetCaption(text);
        label->SetColorStyle(nullptr);
        return made;
    };
    auto* shows = new CActsOnDraw<CHUDWindow>(2, nullptr, 4, HUD_RECT(0, 0, 1, 1));
    m_pScreen->AddWindow(shows);
    CHUDDialog* one = dialog(1, u"One");
    CHUDDialog* two = dialog(2, u"Two");
    two->Show(false);
    CProbeDialog* probe = Dialog("P", 3, HUD_RECT(0, 120, 300, 40));
    probe->Show(false);
    using Texts = std::vector<std::u16string>;
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), Texts{u"One"});
    EXPECT_EQ(Entries(m_Log, "P render").size(), 1u);

    two->Show(true);
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), (Texts{u"One", u"Two"}));
    one->Show(false);
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), Texts{u"Two"});

    // Drawn first, it shows "One", which goes to the top and is drawn in
    // the same frame.
    shows->m_Next = [one] { one->Show(true); };
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), (Texts{u"One", u"Two"}));
    EXPECT_EQ(Entries(m_Log, "P render").size(), 4u);
}

// Each frame updates the dialogs that are on the screen then, in top-window
// order and then the pop-ups: one added, moved or removed (even by another's
// update) counts from that moment, and one that does not update every frame
// is left alone.
TEST_F(HUDScreenTest, EachFrameUpdatesTheDialogsOnTheScreenThen)
{
    auto* a = new CUpdatingDialog(&m_Log, "a");
    auto* quiet = new CUpdatingDialog(&m_Log, "quiet");
    quiet->SetUpdatesEveryFrame(false);
    m_pScreen->AddWindow(a);
    m_pScreen->AddWindow(quiet);
    m_Bed.Frame();
    EXPECT_EQ(m_Log, ProbeLog{"a"});

    auto* b = new CUpdatingDialog(&m_Log, "b");
    m_pScreen->AddWindow(b);
    m_Log.clear();
    m_Bed.Frame();
    EXPECT_EQ(m_Log, (ProbeLog{"a", "b"}));

    // a's update destroys b and adds c: c is updated in the same frame, b never again.
    auto* c = new CUpdatingDialog(&m_Log, "c");
    a->m_OnUpdate = [&] {
        m_pScreen->RemoveWindow(b, true);
        m_pScreen->AddWindow(c);
    };
    m_Log.clear();
    m_Bed.Frame();
    EXPECT_EQ(m_Log, (ProbeLog{"a", "c"}));

    m_pScreen->MoveToFront(a);
    auto* popup = new CUpdatingDialog(&m_Log, "popup");
    m_pScreen->PushPopup(popup, c, false);
    m_Log.clear();
    m_Bed.Frame();
    EXPECT_EQ(m_Log, (ProbeLog{"c", "a", "popup"}));

    m_pScreen->RemovePopup(popup);
    delete c; // gone from the screen without RemoveWindow
    m_Log.clear();
    m_Bed.Frame();
    EXPECT_EQ(m_Log, ProbeLog{"a"});
    delete popup;
}

// The wheel over no window is taken while a shown dialog of the screen is
// opened: that answer follows every change of the dialog and the screen.
TEST_F(HUDScreenTest, AnOpenedDialogTakesTheInputUntilItIsHiddenClosedOrGone)
{
    Dialog("back", 1, HUD_RECT(0, 0, 100, 100));
    auto* opened = Dialog("opened", 2, HUD_RECT(200, 0, 100, 100));
    m_Bed.MouseMove(600, 500);
    EXPECT_EQ(m_Bed.Wheel(120), 0);
    opened->Open();
    EXPECT_EQ(m_Bed.Wheel(120), 1);
    opened->Show(false);
    EXPECT_EQ(m_Bed.Wheel(120), 0);
    opened->Show(true);
    EXPECT_EQ(m_Bed.Wheel(120), 1);
    m_pScreen->RemoveWindow(opened, false);
    EXPECT_EQ(m_Bed.Wheel(120), 0);
    m_pScreen->AddWindow(opened);
    EXPECT_EQ(m_Bed.Wheel(120), 1);
    opened->Close();
    EXPECT_EQ(m_Bed.Wheel(120), 0);
    opened->Open();
    EXPECT_EQ(m_Bed.Wheel(120), 1);
    delete opened; // no RemoveWindow
    EXPECT_EQ(m_Bed.Wheel(120), 0);
}

TEST_F(HUDScreenTest, PendingDeletionHappensAtTheNextUpdate)
{
    auto* doomed = Dialog("doomed", 1, HUD_RECT(0, 0, 100, 100));
    m_Bed.LeftDown(10, 10);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), doomed);
    doomed->SetPendingDelete(true);
    m_Bed.Frame();
    EXPECT_EQ(m_pScreen->FindTopWindowByName("doomed"), nullptr);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), nullptr);
}

// The screen looks for marked dialogs after a mark or an addition: a dialog
// marked while it was on no screen goes at the update after it joins, and one
// marked in view leaves the picture at the next frame.
TEST_F(HUDScreenTest, MarkedDialogsGoWhereverTheyWereMarked)
{
    Dialog("stays", 1, HUD_RECT(0, 0, 100, 100));
    auto* shown = Dialog("shown", 2, HUD_RECT(200, 0, 100, 100));
    const CHudImage with = m_Bed.Rasterise(m_Bed.Frame());
    ASSERT_NE(with.At(250, 50), 0xFF000000u) << "the dialog draws its frame";
    shown->SetPendingDelete(true);
    const CHudImage without = m_Bed.Rasterise(m_Bed.Frame());
    EXPECT_EQ(without.At(250, 50), 0xFF000000u);
    EXPECT_EQ(without.At(50, 50), with.At(50, 50));
    EXPECT_EQ(Order(), std::vector<std::string>{"stays"});

    auto* late = new CProbeDialog(&m_Log, "late", nullptr, 3, HUD_RECT(200, 0, 100, 100));
    late->SetWindowName("late");
    late->SetPendingDelete(true);
    m_Bed.Frame();
    ASSERT_EQ(m_pScreen->AddWindow(late), 1);
    EXPECT_EQ(Order(), (std::vector<std::string>{"stays", "late"}));
    const CHudImage after = m_Bed.Rasterise(m_Bed.Frame());
    EXPECT_EQ(Order(), std::vector<std::string>{"stays"});
    EXPECT_EQ(after.m_Pixels, without.m_Pixels);
}

// Hit testing uses windows that are gone only if a reference survived them:
// the sanitizer build checks that none does.
TEST_F(HUDScreenTest, ADestroyedWindowLeavesNoReference)
{
    auto* holder = Dialog("holder", 1, HUD_RECT(0, 0, 100, 100));
    auto* child = MakeProbeWindow(&m_Log, "child", holder, 2, HUD_RECT(10, 10, 20, 20));
    auto* popup = new CHUDWindow(2, nullptr, 3, HUD_RECT(300, 300, 50, 50));
    m_Bed.MouseMove(50, 50);
    m_Bed.LeftDown(50, 50);
    EXPECT_EQ(GetWindowManager()->SetCapture(holder), 1);
    m_pScreen->PushPopup(popup, holder, false);
    m_pScreen->PushModal(holder);
    m_pScreen->SetFocusWindow(child);
    m_pScreen->SetFocusWindow(holder); // the child becomes the last focus
    delete holder;                     // no RemoveWindow, no ReleaseCapture
    EXPECT_EQ(GetWindowManager()->GetCapture(), nullptr);
    EXPECT_EQ(m_pScreen->GetFocusWindow(), nullptr);
    EXPECT_EQ(m_pScreen->GetLastFocusWindow(), nullptr);
    EXPECT_EQ(m_pScreen->HasModal(), 0);
    m_Bed.MouseMove(60, 60);
    m_Bed.Click(60, 60);
    m_Bed.Click(310, 310);
    m_Bed.PressKey(13);
    m_Bed.Frame();
    delete popup;
    m_Bed.MouseMove(310, 310);
    m_Bed.Frame();
}

TEST_F(HUDScreenTest, FindersSearchTopWindowsThenTheirChildren)
{
    auto* a = Dialog("A", 1, HUD_RECT(0, 0, 10, 10));
    auto* inner = new CHUDWindow(2, a, 77, HUD_RECT());
    inner->SetWindowName("inner");
    EXPECT_EQ(m_pScreen->FindWindowByName("inner"), inner);
    EXPECT_EQ(m_pScreen->FindWindowByID(77), inner);
    EXPECT_EQ(m_pScreen->FindWindow(inner), inner);
    EXPECT_EQ(m_pScreen->FindTopWindowByName("inner"), nullptr);
    EXPECT_EQ(GetWindowManager()->FindWindowByName("A"), a);
    EXPECT_EQ(GetWindowManager()->FindWindowByID(1), a);
}

} // namespace
