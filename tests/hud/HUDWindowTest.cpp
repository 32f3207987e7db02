// The window base, containers and labels: geometry, state bits, hit testing,
// routing of mouse and key messages, drawing order and the label's events.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HUDButton.h"
#include "HUDListView.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDRes.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "HUDWindowProbe.h"
#include "HudTestBed.h"

namespace {

// Checks windows, containers, labels and the draw walk against values worked out by hand. The
// simpler tests call methods on windows that belong to no screen; the container tests send
// messages to a box and read the handler window and a shared ProbeLog; the drawing tests put a
// dialog on a screen, run frames through m_Bed and compare decoded text, glyphs or whole pictures.
// HUDContainerTest builds on HUDWindowTest and uses its log. EventCount keeps the type of each
// message in order of arrival, so one comparison covers which events came and when.
struct EventCount {
    std::vector<int32_t> ids;
    void On(CHUDMessage* m) { ids.push_back(m->GetType()); }
};

// Each test gets a new fixture, so the log starts empty. The bed outlives windows made on a test's
// stack, because the body ends before the fixture is destroyed.
class HUDWindowTest : public ::testing::Test {
protected:
    CHudTestBed m_Bed;
    ProbeLog m_Log;
};

TEST_F(HUDWindowTest, PointsOnBothEdgesAreInsideAndHiddenWindowsAreNowhere)
{
    // The far edges are 10 + 100 = 110 and 20 + 50 = 70, and both still count as inside; one step
    // further, 111 or 71, is out.
    CHUDWindow window(2, nullptr, 1, HUD_RECT(10, 20, 100, 50));
    struct Case {
        int32_t x, y;
        bool inside;
    } cases[] = {{10, 20, true}, {110, 70, true}, {111, 70, false}, {9, 20, false}, {60, 71, false}};
    for (const Case& c : cases)
        EXPECT_EQ(window.PtInWindow(HUD_POSITION(c.x, c.y)), c.inside) << c.x << "," << c.y;
    // The point tested next lies inside the rectangle, so the miss comes from the hidden state
    // alone.
    window.Show(false);
    EXPECT_FALSE(window.PtInWindow(HUD_POSITION(50, 40)));
}

TEST_F(HUDWindowTest, StateBitsFollowFocusEnableAndThroughOver)
{
    CHUDWindow window(2, nullptr, 1, HUD_RECT(0, 0, 10, 10));
    EXPECT_EQ(window.GetState(), 0x80u);
    window.Enable(false);
    // Asked for while the window is disabled, the focus is not taken.
    window.SetFocus(true);
    EXPECT_FALSE(window.GetFocus());
    window.Enable(true);
    CHUDMouseMessage move(kMouseMove, HUD_POSITION(1, 1));
    window.OnMouseMove(&move);
    window.SetFocus(true);
    // Once the move and the focus have both arrived, bits 0x20 and 0x40 are set. The mask 0x7C
    // used after disabling covers these two along with 0x04, 0x08 and 0x10.
    EXPECT_EQ(window.GetState() & 0x60u, 0x60u);
    window.Enable(false);
    EXPECT_EQ(window.GetState() & 0x7Cu, 0u);

    CHUDWindow through(2, nullptr, 2, HUD_RECT(0, 0, 10, 10));
    through.SetThroughOver(true);
    HUD_POSITION out;
    EXPECT_EQ(through.WindowFromPoint(HUD_POSITION(1, 1), out), nullptr);
    CHUDMouseMessage press(kMouseLDown, HUD_POSITION(1, 1));
    // The handlers are called directly, past any hit test. Even so the window does not enter
    // itself as the handler, not even for a key with key input enabled.
    through.OnLButtonDown(&press);
    CHUDKeyMessage key(13, 0);
    through.EnableKeyInput(true);
    through.OnKeyDown(&key);
    EXPECT_EQ(press.GetHandlerWindow(), nullptr);
    EXPECT_EQ(key.GetHandlerWindow(), nullptr);
}

TEST_F(HUDWindowTest, ScreenPositionsAddEveryParentAndItsClientOffset)
{
    CHUDContainer top(nullptr, 1, HUD_RECT(0, 0, 400, 400));
    auto* parent = new CHUDContainer(&top, 2, HUD_RECT(100, 100, 200, 200));
    parent->SetClientOffset(HUD_POSITION(0, -40));
    auto* child = new CHUDWindow(2, parent, 3, HUD_RECT(5, 5, 10, 10));
    // x is 0 + 100 + 5 = 105. y is 0 + 100 - 40 + 5 = 65, where -40 is the parent's client offset.
    EXPECT_EQ(child->GetScreenPos().x, 105);
    EXPECT_EQ(child->GetScreenPos().y, 65);
    // 200 - 5 - 10 = 185, measured against the parent's width. Setting the bottom margin keeps the
    // top at 5 and changes the height instead: 200 - 5 - 15 = 180.
    EXPECT_EQ(child->GetRightMargin(), 185);
    child->SetBottomMargin(15);
    EXPECT_EQ(child->GetSize().height, 180);
    EXPECT_EQ(top.GetRightMargin(), 800 - 400); // a top window measures against the screen
}

// A layout may place a window at the ends of the 32-bit range: its screen
// position stops there instead of wrapping (which would also be undefined).
TEST_F(HUDWindowTest, ScreenPositionsStopAtTheEndsOfTheRange)
{
    CHUDContainer top(nullptr, 1, HUD_RECT(0, -10, 400, 400));
    auto* parent = new CHUDContainer(&top, 2, HUD_RECT(-20, INT32_MIN, 200, 200));
    auto* low = new CHUDWindow(2, parent, 3, HUD_RECT(-5, -5, 10, 10));
    auto* right = new CHUDContainer(&top, 4, HUD_RECT(30, 20, 200, 200));
    auto* high = new CHUDWindow(2, right, 5, HUD_RECT(INT32_MAX, INT32_MAX, 10, 10));
    EXPECT_EQ(low->GetScreenPos().x, -25);
    // -10 and -5 on top of INT32_MIN would pass the lower end, so y stops there, while x is the
    // plain sum 0 - 20 - 5. One axis at its end does not affect the other.
    EXPECT_EQ(low->GetScreenPos().y, INT32_MIN);
    EXPECT_EQ(high->GetScreenPos().x, INT32_MAX);
    // The top's -10 matters here. Adding from the child upwards and stopping at each step would
    // give INT32_MAX - 10, whereas the full sum, INT32_MAX + 20 - 10, is still past the end and
    // gives INT32_MAX.
    EXPECT_EQ(high->GetScreenPos().y, INT32_MAX);
}

TEST_F(HUDWindowTest, AutomaticIdsCountPerContainerAndDuplicatesAreRefused)
{
    CHUDContainer parent(nullptr, 1, HUD_RECT(0, 0, 100, 100));
    auto* first = new CHUDWindow(2, &parent, -1, HUD_RECT());
    auto* second = new CHUDWindow(2, &parent, -1, HUD_RECT());
    // An id of -1 asks for an automatic one, counted up from 40000.
    EXPECT_EQ(first->GetID(), 40000);
    EXPECT_EQ(second->GetID(), 40001);
    auto* seven = new CHUDWindow(2, &parent, 7, HUD_RECT());
    auto* again = new CHUDWindow(2, &parent, 7, HUD_RECT());
    // Id 7 is taken, so the second window with it does not join the children and the lookup still
    // finds the first. It keeps its parent pointer all the same: GetParent does not prove that a
    // window is among the parent's children.
    EXPECT_EQ(parent.GetChildCount(), 3);
    EXPECT_EQ(parent.GetChildByID(7), seven);
    EXPECT_FALSE(parent.HasChild(again));
    EXPECT_EQ(again->GetParent(), &parent);
    // Nothing is stored under -1, since the two windows made with it received 40000 and 40001.
    EXPECT_EQ(parent.FindChildByID(-1), nullptr);
    EXPECT_EQ(std::string(CHUDWindow(42, nullptr, -1, HUD_RECT()).GetClassName()), "CHUDWindow");
    EXPECT_EQ(std::string(GetClassNameByType(60)), "CHUDWindow");
    EXPECT_EQ(std::string(GetClassNameByType(49)), "CHUDSlot");
    EXPECT_EQ(std::string(GetClassNameByType(41)), "TScrollBox");
}

TEST_F(HUDWindowTest, SpritesComeFromThePoolAndStayForTheSameFile)
{
    CHUDWindow window(2, nullptr, 1, HUD_RECT(0, 0, 10, 10));
    EXPECT_EQ(window.SetSprite("HUD\\a.spr"), 1);
    CHUDSprite* sprite = window.GetSprite();
    // Setting the same file again succeeds and keeps the same object, so a pointer taken from
    // GetSprite still holds.
    EXPECT_EQ(window.SetSprite("HUD\\a.spr"), 1);
    EXPECT_EQ(window.GetSprite(), sprite);
}

// A container of three probe children: A at (0,0) 50x50, B over it at
// (25,25) 50x50, and a disabled C at (100,0).
class HUDContainerTest : public HUDWindowTest {
protected:
    // Child rectangles are relative to the box. A spans 0 to 50 and B 25 to 75 on both axes, so
    // (30, 30) lies in both, (5, 5) in A alone and (70, 70) in B alone.
    void SetUp() override
    {
        m_pBox = new CProbeContainer(&m_Log, "box", nullptr, 1, HUD_RECT(10, 10, 300, 300));
        m_pA = MakeProbeWindow(&m_Log, "A", m_pBox, 1, HUD_RECT(0, 0, 50, 50));
        m_pB = MakeProbeWindow(&m_Log, "B", m_pBox, 2, HUD_RECT(25, 25, 50, 50));
        m_pC = MakeProbeWindow(&m_Log, "C", m_pBox, 3, HUD_RECT(100, 0, 50, 50));
        m_pC->Enable(false);
    }
    void TearDown() override { delete m_pBox; }

    // Takes a point in the box's own coordinates, so the box's position (10, 10) plays no part,
    // and returns the window entered as the handler.
    CHUDWindow* Press(int32_t x, int32_t y)
    {
        CHUDMouseMessage m(kMouseLDown, HUD_POSITION(x, y));
        m_pBox->OnLButtonDown(&m);
        return m.GetHandlerWindow();
    }

    CProbeContainer* m_pBox = nullptr;
    CProbeWindow* m_pA = nullptr;
    CProbeWindow* m_pB = nullptr;
    CProbeWindow* m_pC = nullptr;
};

TEST_F(HUDContainerTest, TheLastOverlappingChildWinsUnlessHiddenOrThroughOver)
{
    EXPECT_EQ(Press(30, 30), m_pB);
    // B receives the point in its own coordinates: 30 - 25 = 5 on each axis.
    EXPECT_EQ(Entries(m_Log, "B ldown"), ProbeLog{ProbeEntry("B", "ldown", HUD_POSITION(5, 5))});
    m_pB->Show(false);
    EXPECT_EQ(Press(30, 30), m_pA);
    m_pB->Show(true);
    m_pB->SetThroughOver(true);
    EXPECT_EQ(Press(30, 30), m_pA);
    // A is now last in the order, so the same point still goes to A once B can be hit again.
    EXPECT_EQ(m_pBox->BringChildToFront(m_pA), 1);
    m_pB->SetThroughOver(false);
    EXPECT_EQ(Press(30, 30), m_pA);
}

TEST_F(HUDContainerTest, ADisabledChildAbsorbsThePressAndFocusStays)
{
    Press(5, 5);
    EXPECT_EQ(m_pBox->GetFocusChild(), m_pA);
    m_Log.clear();
    // C is entered as the handler although its OnLButtonDown does not run, as the empty log shows.
    // The press does not fall through to the box, which would have taken the focus away from A.
    EXPECT_EQ(Press(110, 10), m_pC);
    EXPECT_TRUE(Entries(m_Log, "C").empty());
    EXPECT_EQ(m_pBox->GetFocusChild(), m_pA);
    // Empty space: the child loses the focus, the container takes it.
    EXPECT_EQ(Press(200, 200), m_pBox);
    EXPECT_EQ(m_pBox->GetFocusChild(), nullptr);
    EXPECT_TRUE(m_pBox->GetFocus());
    EXPECT_FALSE(m_pA->GetFocus());
}

TEST_F(HUDContainerTest, HoverSendsLeaveBeforeEnter)
{
    auto move = [this](int32_t x, int32_t y) {
        CHUDMouseMessage m(kMouseMove, HUD_POSITION(x, y));
        m_pBox->OnMouseMove(&m);
    };
    move(5, 5);
    m_Log.clear();
    move(70, 70);
    EXPECT_EQ(Entries(m_Log, "A leave").size(), 1u);
    // The log also holds the moves and the box's own entries, so the two that matter are picked
    // out before their order is compared.
    ProbeLog order;
    for (const std::string& entry : m_Log)
        if (entry == "A leave" || entry == "B enter")
            order.push_back(entry);
    EXPECT_EQ(order, (ProbeLog{"A leave", "B enter"}));
    m_Log.clear();
    move(200, 200);
    EXPECT_EQ(Entries(m_Log, "B leave").size(), 1u);
    EXPECT_TRUE(Entries(m_Log, "A enter").empty());
}

TEST_F(HUDContainerTest, TheClientOffsetShiftsHitTesting)
{
    CHUDContainer box(nullptr, 1, HUD_RECT(0, 0, 100, 100));
    box.SetClientOffset(HUD_POSITION(0, -100));
    auto* child = new CHUDWindow(2, &box, 1, HUD_RECT(0, 150, 50, 20));
    HUD_POSITION at;
    // The offset moves the content up by 100, so y = 55 in the box is 55 + 100 = 155 in the
    // content, 5 below the child's top at 150.
    EXPECT_EQ(box.ChildFromPoint(HUD_POSITION(10, 55), at), child);
    EXPECT_EQ(at.x, 10);
    EXPECT_EQ(at.y, 5);
}

TEST_F(HUDContainerTest, KeysGoToTheFocusedChildUntilItIsDeleted)
{
    // The press gives A the focus, and the focus decides where the key goes.
    Press(5, 5);
    CHUDKeyMessage key(13, 0);
    m_pBox->OnKeyDown(&key);
    EXPECT_EQ(key.GetHandlerWindow(), m_pA);
    m_pBox->DeleteChild(m_pA);
    // The window is gone, so the pointer is dropped. With no focused child left, the box handles
    // the next key itself, CProbe having enabled key input on it.
    m_pA = nullptr;
    EXPECT_EQ(m_pBox->GetFocusChild(), nullptr);
    CHUDKeyMessage next(13, 0);
    m_pBox->OnKeyDown(&next);
    EXPECT_EQ(next.GetHandlerWindow(), m_pBox);
}

TEST_F(HUDContainerTest, ADisabledContainerDrawsItsChildrenDisabled)
{
    m_pBox->Enable(false);
    CHUDRenderMessage render(HUD_POSITION(), HUD_RECT(0, 0, 800, 600), 0);
    m_Log.clear();
    m_pBox->Render(&render);
    // The probe logs the state it is handed before its base class draws, so the 3 comes from the
    // box. A is enabled itself, yet gets the same state as the disabled C.
    EXPECT_EQ(Entries(m_Log, "A render"), ProbeLog{"A render 3"});
    EXPECT_EQ(Entries(m_Log, "C render"), ProbeLog{"C render 3"});
}

TEST_F(HUDWindowTest, LabelsRaiseClicksRightClicksAndHover)
{
    CHUDContainer box(nullptr, 1, HUD_RECT(0, 0, 200, 200));
    auto* label = new CHUDLabel(&box, 5, HUD_RECT(10, 10, 80, 20));
    EventCount events;
    // By the sequence below, 110 comes when the pointer enters the label, 107 after a left press
    // and release, 10 after a right one and 111 when the pointer leaves.
    for (int32_t id : {107, 10, 110, 111})
        label->AddEventHandler(&events, id, &EventCount::On);
    // Messages go in through the box, so its routing and hover tracking are tested along with the
    // label. The label spans x 10 to 90 and y 10 to 30: (20, 20) is on it, (150, 150) is not.
    auto send = [&box](int32_t type, int32_t x, int32_t y) {
        CHUDMouseMessage m(type, HUD_POSITION(x, y));
        switch (type) {
        case kMouseLDown: box.OnLButtonDown(&m); break;
        case kMouseLUp: box.OnLButtonUp(&m); break;
        case kMouseRDown: box.OnRButtonDown(&m); break;
        case kMouseRUp: box.OnRButtonUp(&m); break;
        default: box.OnMouseMove(&m); break;
        }
    };
    send(kMouseLUp, 20, 20); // no press first: nothing
    EXPECT_TRUE(events.ids.empty());
    send(kMouseMove, 20, 20);
    send(kMouseLDown, 20, 20);
    send(kMouseLUp, 20, 20);
    send(kMouseRDown, 20, 20);
    send(kMouseRUp, 20, 20);
    send(kMouseMove, 150, 150);
    EXPECT_EQ(events.ids, (std::vector<int32_t>{110, 107, 10, 111}));
}

TEST_F(HUDWindowTest, ALabelKeepsItsTextAcrossAFontChange)
{
    CHUDLabel label(nullptr, 1, HUD_RECT(0, 0, 100, 20));
    label.SetCaption(u"Hello");
    label.SetTextAlign(0x108);
    CHUDText* text = label.GetText();
    // Setting the font the label already has keeps the text object. For a different font only the
    // caption and the alignment are checked, so don't count on an old GetText pointer there.
    label.SetFontStyle(label.GetFontStyle());
    EXPECT_EQ(label.GetText(), text);
    label.SetFontStyle(GetHUDRes()->GetFontStyle(10001));
    EXPECT_EQ(label.GetCaption(), u"Hello");
    EXPECT_EQ(label.GetTextAlign(), 0x108u);
    // A narrow caption is read as UTF-8: the two bytes C3 A9 become the single character U+00E9.
    label.SetCaption("caf\xC3\xA9");
    EXPECT_EQ(label.GetCaption(), u"caf\u00E9");
}

TEST_F(HUDWindowTest, ALabelDrawsItsCaptionInTheStylesColours)
{
    CHUDScreen* screen = new CHUDScreen(1, "S");
    GetWindowManager()->AddScreen(screen);
    auto* dialog = new CHUDDialog(nullptr, 1, HUD_RECT(0, 0, 300, 100));
    screen->AddWindow(dialog);
    auto* label = new CHUDLabel(dialog, 2, HUD_RECT(10, 10, 200, 30));
    label->SetCaption(u"Ready");
    label->SetColorStyle(nullptr);
    std::vector<std::u16string> lines = m_Bed.DecodeText(m_Bed.Frame());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"Ready");
    auto glyphs = m_Bed.DecodeGlyphs(m_Bed.LastFrame());
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs.back().m_Color, 0xFFFFFFFFu); // no colour style: white
    label->SetColorStyle(GetHUDRes()->GetColorStyle(10001));
    m_Bed.MouseMove(20, 20); // hovered, yet disabled wins
    label->Enable(false);
    glyphs = m_Bed.DecodeGlyphs(m_Bed.Frame());
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs.back().m_Color, GetHUDRes()->GetColorStyle(10001)->colors[0][kStateDisable]);

    // The client offset moves the text, still clipped to the label.
    const int32_t y = glyphs.back().m_OriginY;
    label->SetClientOffset(HUD_POSITION(0, -12));
    glyphs = m_Bed.DecodeGlyphs(m_Bed.Frame());
    ASSERT_FALSE(glyphs.empty());
    EXPECT_EQ(glyphs.back().m_OriginY, y - 12);
    // The label is 30 high, so a shift of 100 puts the text wholly above it and the clip leaves no
    // glyph in the frame.
    label->SetClientOffset(HUD_POSITION(0, -100));
    EXPECT_TRUE(m_Bed.DecodeGlyphs(m_Bed.Frame()).empty());
}

// A container's draw leaves out the hidden controls whose draw does nothing
// while hidden: one comes back on the frame after it is shown, a child added
// or moved counts from the next frame, and one shown by a draw earlier in the
// same walk is drawn in that walk. A subclass with a draw of its own is still
// visited while hidden.
TEST_F(HUDWindowTest, HiddenControlsComeBackWhenShownEvenInTheSameWalk)
{
    CHUDScreen* screen = new CHUDScreen(1, "S");
    GetWindowManager()->AddScreen(screen);
    auto* dialog = new CHUDDialog(nullptr, 1, HUD_RECT(0, 0, 300, 200));
    screen->AddWindow(dialog);
    // Each label stands at y = 30 * id, 60 for id 2 and 90 for id 3, so none covers another.
    auto label = [&](int32_t id, const char16_t* text) {
        auto* made = new CHUDLabel(dialog, id, HUD_RECT(10, 30 * id, 200, 30));
        made->SetCaption(text);
        made->SetColorStyle(nullptr);
        return made;
    };
    CHUDLabel* one = label(2, u"One");
    CHUDLabel* two = label(3, u"Two");
    two->Show(false);
    // A label with a Render of its own, hidden for the whole test. It has no caption, so it adds
    // log entries but no text.
    auto* probe = new CProbe<CHUDLabel>(&m_Log, "P", dialog, 4, HUD_RECT(10, 120, 200, 30));
    probe->Show(false);
    using Texts = std::vector<std::u16string>;
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), Texts{u"One"});
    EXPECT_EQ(Entries(m_Log, "P render").size(), 1u);

    two->Show(true);
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), (Texts{u"One", u"Two"}));
    one->Show(false);
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), Texts{u"Two"});
    label(5, u"Three");
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), (Texts{u"Two", u"Three"}));

    // Moved in front of the others, it shows "One" while the walk is under way.
    auto* shows = new CActsOnDraw<CHUDWindow>(2, dialog, 6, HUD_RECT(0, 0, 1, 1));
    // At the back it is drawn first, so its step runs before the walk reaches "One".
    dialog->SendChildToBack(shows);
    shows->m_Next = [one] { one->Show(true); };
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), (Texts{u"One", u"Two", u"Three"}));
    // Five frames have been drawn by now, and P was visited once in each.
    EXPECT_EQ(Entries(m_Log, "P render").size(), 5u);
}

// A window's screen place is kept between frames. One moved by the player
// (its dialog dragged by the caption, its list scrolled by the wheel or
// sorted by a header click), or moved by a draw earlier in the same walk,
// draws at its new place on that frame, as a scene made there draws: windows
// two levels down, leaves moved by a layout, and a container's moved client
// area alike.
TEST_F(HUDWindowTest, MovedWindowsDrawAtTheirNewPlacesOnTheNextFrame)
{
    CHUDScreen* screen = new CHUDScreen(1, "S");
    GetWindowManager()->AddScreen(screen);
    GetWindowManager()->SetActiveScreen(1);
    // Plain pointers to the windows the changes act on. Scene frees nothing; taking the dialog off
    // the screen ends the scene.
    struct Scene {
        CHUDDialog* dialog = nullptr;
        CHUDPanel* panel = nullptr;
        CHUDListView* view = nullptr;
        CActsOnDraw<CHUDWindow>* mover = nullptr;
    };
    const auto label = [](CHUDContainer* parent, const HUD_RECT& rect, const char16_t* text) {
        auto* made = new CHUDLabel(parent, -1, rect);
        made->SetCaption(text);
        made->SetColorStyle(nullptr);
        return made;
    };
    // Rows in the given order of levels; the level sorts them.
    const auto make = [&](const HUD_POSITION& at, const std::vector<uint32_t>& levels) {
        Scene scene;
        scene.dialog = new CHUDDialog(nullptr, 100, HUD_RECT(at.x, at.y, 320, 260));
        screen->AddWindow(scene.dialog);
        // Drawn first: a draw that may move the panel drawn after it.
        scene.mover = new CActsOnDraw<CHUDWindow>(2, scene.dialog, 1, HUD_RECT(0, 0, 1, 1));
        label(scene.dialog, HUD_RECT(20, 24, 100, 20), u"Near");
        scene.panel = new CHUDPanel(scene.dialog, 2, HUD_RECT(20, 50, 200, 60));
        label(scene.panel, HUD_RECT(10, 10, 100, 20), u"Deep");
        // Four rows of 20 make 80, more than the view's whole height of 68, so there is something
        // to scroll.
        scene.view = new CHUDListView(scene.dialog, 3, HUD_RECT(20, 120, 128, 68));
        scene.view->SetColumnCount(2);
        scene.view->SetColumn(0, 60, u"Name", u"");
        scene.view->SetColumn(1, 40, u"Lv", u"");
        scene.view->SetColumnSortFunc(1, [](CHUDLVItem* a, CHUDLVItem* b) {
            // Compares the numbers stored with the column 1 items, not their captions, and so
            // turns 3, 1, 4, 2 into 1, 2, 3, 4.
            return a->GetItemAfter(1)->GetData() < b->GetItemAfter(1)->GetData();
        });
        CHUDLVWindow* rows = scene.view->GetRowsWindow();
        for (size_t row = 0; row < levels.size(); ++row) {
            // Level 3 gives the name "DDD" and the caption "3". Each row looks different, so a
            // wrong order shows in the picture.
            const std::u16string name(3, char16_t(u'A' + levels[row]));
            const std::u16string level(1, char16_t(u'0' + levels[row]));
            scene.view->InsertItem(int32_t(row), 0, label(rows, HUD_RECT(0, 0, 60, 20), name.c_str()), 0, 0);
            scene.view->InsertItem(int32_t(row), 1, label(rows, HUD_RECT(0, 0, 40, 20), level.c_str()), 0,
                                   levels[row]);
        }
        return scene;
    };
    const auto centre = [](CHUDWindow* window) {
        // Read at the moment a change runs, so after a drag the pointer goes to the list's new
        // place.
        const HUD_RECT rect = window->GetScreenRect();
        return HUD_POSITION(rect.x + rect.width / 2, rect.y + rect.height / 2);
    };
    // Drags the dialog by the top edge of its frame.
    const auto drag = [&](Scene& s, const HUD_POSITION& to) {
        // Press and release use the same grip, so the dialog moves by exactly to minus from: going
        // from home to away presses at (320, 32) and lets go at (580, 202).
        const HUD_POSITION from = s.dialog->GetPos(), grip(280, 2);
        m_Bed.Drag(from.x + grip.x, from.y + grip.y, to.x + grip.x, to.y + grip.y);
    };
    const HUD_POSITION home(40, 30), away(300, 200);
    const std::vector<uint32_t> shuffled{3, 1, 4, 2}, sorted{1, 2, 3, 4};
    const auto scroll = [&](Scene& s) {
        const HUD_POSITION over = centre(s.view);
        m_Bed.MouseMove(over.x, over.y);
        m_Bed.Wheel(-30);
    };
    const auto sort = [&](Scene& s) {
        const HUD_POSITION header = centre(s.view->GetColumn(1).header);
        m_Bed.Click(header.x, header.y);
    };
    // A case changes a scene that has already been drawn and tells how to make one that is in the
    // same state from the start.
    struct Case {
        const char* what;
        std::function<void(Scene&)> change;
        // The scene made in the changed state, and what it is given.
        HUD_POSITION freshAt;
        // Points at shuffled or sorted. The loop compares the address, so a copy with equal
        // contents would count as different rows.
        const std::vector<uint32_t>* freshRows;
        std::function<void(Scene&)> fresh;
    };
    const Case cases[] = {
        {"dialog dragged", [&](Scene& s) { drag(s, away); }, away, &shuffled, [](Scene&) {}},
        {"dialog dragged away and back",
         [&](Scene& s) {
             drag(s, away);
             // This frame is drawn at the far place, so the places kept from it are out of date
             // once the dialog is back home.
             m_Bed.Frame();
             drag(s, home);
         },
         home, &shuffled, [](Scene&) {}},
        {"rows scrolled", scroll, home, &shuffled, [](Scene& s) { s.view->SetScrollPos(HUD_POSITION(0, -30)); }},
        {"rows sorted", sort, home, &sorted, [](Scene& s) { s.view->SortByColumn(1); }},
        {"dialog dragged, then rows scrolled",
         [&](Scene& s) {
             drag(s, away);
             m_Bed.Frame();
             scroll(s);
         },
         away, &shuffled, [](Scene& s) { s.view->SetScrollPos(HUD_POSITION(0, -30)); }},
        {"panel moved by a draw before it",
         [](Scene& s) {
             // The step waits in the mover until the next frame, so the change itself moves
             // nothing yet. The panel and its "Deep" label then have to follow within the walk
             // that is already running.
             s.mover->m_Next = [panel = s.panel] { panel->SetPos(HUD_POSITION(90, 60)); };
         },
         home, &shuffled, [](Scene& s) { s.panel->SetPos(HUD_POSITION(90, 60)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This corner is outside the dialog at either place, as it reaches (360, 290) from home
        // and (620, 460) from away. No hover drawing gets into the pictures.
        m_Bed.MouseMove(790, 590);
        Scene scene = make(home, shuffled);
        const CHudImage before = m_Bed.Rasterise(m_Bed.Frame());
        // The scene has been drawn twice before the change, so kept places exist that could go
        // stale. Changing an undrawn scene would not test this.
        m_Bed.Frame();
        c.change(scene);
        // A change may leave the pointer on the header, the list or the frame. Parking it again
        // gives both scenes the same pointer place.
        m_Bed.MouseMove(790, 590);
        const CHudFrame& frame = m_Bed.Frame();
        // The picture is made before the next call to Frame, because frame is only a reference to
        // what the bed returned.
        const CHudImage changed = m_Bed.Rasterise(frame);
        EXPECT_FALSE(m_Bed.DecodeGlyphs(frame).empty());
        EXPECT_EQ(m_Bed.Rasterise(m_Bed.Frame()).m_Pixels, changed.m_Pixels) << "a second frame as the first";
        // True where the fresh scene has another dialog place or row order. For the dialog dragged
        // back home it is false, as that picture may equal the first one.
        const bool moved = c.freshAt.x != home.x || c.freshAt.y != home.y || c.freshRows != &shuffled;
        EXPECT_TRUE(changed.m_Pixels != before.m_Pixels || !moved) << "the change shows";
        // The fresh scene uses the same dialog id and may cover the same area, so this one leaves
        // the screen before it is made.
        screen->RemoveWindow(scene.dialog, true);
        m_Bed.Frame();

        Scene fresh = make(c.freshAt, *c.freshRows);
        c.fresh(fresh);
        // The fresh scene has never been drawn and so has no kept places. Its first frame is the
        // reference that the changed scene has to match pixel for pixel.
        EXPECT_EQ(m_Bed.Rasterise(m_Bed.Frame()).m_Pixels, changed.m_Pixels);
        screen->RemoveWindow(fresh.dialog, true);
        m_Bed.Frame();
    }
}

} // namespace
