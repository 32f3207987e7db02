// The tree view, its window and tree view items: rows of windows placed by
// depth and expansion, clicks on expanders and rows, selectability, the lazy
// scroll bars, and deletion of items with their windows and every hover or
// selection reference into them.
#include <gtest/gtest.h>

#include <vector>

#include "HUDBlank.h"
#include "HUDDialog.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDTreeView.h"
#include "HUDTreeViewItem.h"
#include "HUDTreeViewWindow.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Drives a tree view through its inner window with hand-made mouse messages and checks where rows
// land, what a point hits and which events come out. The fixture puts a dialog on a screen, and
// MakeView builds a view whose inner handlers 4 and 117 are wrapped to log into m_Inner, while the
// view's own 117 fills m_Selections. Rows are blank windows kRow high, so expected heights and
// vertical places are multiples of kRow. Points given to Press and Move are in the tree window's
// own coordinates.
constexpr int32_t kRow = 20;

class HUDTreeViewTest : public ::testing::Test {
protected:
    // Members are built before this body runs, so m_Bed is in place when the window manager and
    // the resources are first asked for.
    HUDTreeViewTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
        // A 12 x 12 expander.
        m_Style = *GetHUDRes()->GetBGStyle(10000);
        // States 0 and 1 get the same size, so the expander takes the same room whichever of the
        // two is in use.
        m_Style.sets[0].states[0].width = 12;
        m_Style.sets[0].states[0].height = 12;
        m_Style.sets[0].states[1] = m_Style.sets[0].states[0];
    }

    // Needs the view to have registered handlers 4 and 117 on its inner window by the end of its
    // constructor, since the wrappers are built from those records.
    CHUDTreeView* MakeView(int32_t width, int32_t height)
    {
        auto* view = new CHUDTreeView(m_pDialog, 8, HUD_RECT(10, 10, width, height));
        view->SetBGStyle(&m_Style);
        view->SetSplitStyle(GetHUDRes()->GetSplitStyle(10000));
        CHUDWindow* inner = view->GetTreeWindow();
        for (int32_t id : {4, 117}) {
            HUD_EVENT_HANDLER* record = inner->GetEventHandler(id);
            // The method is copied out and the wrapper registered under the same target and id.
            // Without the call to own, the event would be logged but not passed on, and clicks
            // would change nothing in the view.
            auto own = record->method;
            inner->AddEventHandler(record->target, id, [this, own, id](CHUDMessage* m) {
                m_Inner.push_back(id);
                own(m);
            });
        }
        // Object 0 is the item now selected and object 1 the one selected before, null if there
        // was none. The checks on first and second rely on this order.
        view->AddEventHandler(&m_Inner, 117, [this](CHUDMessage* m) {
            auto* n = static_cast<CHUDNotifyMessage*>(m);
            m_Selections.push_back({n->GetObject<CHUDItem>(0), n->GetObject<CHUDItem>(1)});
        });
        return view;
    }
    // A row window of 60 x 20.
    static CHUDWindow* Row(CHUDTreeView* view)
    {
        return new CHUDBlank(view->GetTreeWindow(), -1, HUD_RECT(0, 0, 60, kRow));
    }
    static void Press(CHUDTreeViewWindow* window, int32_t x, int32_t y)
    {
        CHUDMouseMessage message(kMouseLDown, HUD_POSITION(x, y));
        window->OnLButtonDown(&message);
    }
    static void Move(CHUDTreeViewWindow* window, int32_t x, int32_t y)
    {
        CHUDMouseMessage message(kMouseMove, HUD_POSITION(x, y));
        window->OnMouseMove(&message);
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    HUDBGStyle m_Style;
    std::vector<int32_t> m_Inner;
    std::vector<std::pair<CHUDItem*, CHUDItem*>> m_Selections;
};

TEST_F(HUDTreeViewTest, RowsArePlacedByDepthAndExpansion)
{
    CHUDTreeView* view = MakeView(300, 300);
    CHUDTreeViewWindow* window = view->GetTreeWindow();
    CHUDTreeViewItem* a = view->InsertItem(Row(view), 0);
    CHUDTreeViewItem* b = view->InsertItem(Row(view), 1);
    CHUDTreeViewItem* c = view->InsertChildItem(a, Row(view), 0);
    CHUDTreeViewItem* d = view->InsertChildItem(c, Row(view), 0);
    ASSERT_TRUE(a && b && c && d);
    // Two top-level items exist, so 5 lies past the end and -1 before the start; both give null
    // and the count stays 2.
    EXPECT_EQ(view->InsertItem(Row(view), 5), nullptr);
    EXPECT_EQ(view->InsertItem(Row(view), -1), nullptr);
    EXPECT_EQ(view->GetItemCount(), 2);
    EXPECT_EQ(view->GetChildItem(a, 0), c);
    EXPECT_EQ(view->GetItemWindow(d)->GetSize().width, 60);

    // Places follow 40 a level, plus 15 on rows with children to make room for the expander: a at
    // 0 + 15, c at 40 + 15 = 55, the leaf d at 2 * 40 = 80 and the leaf b at 0.
    struct Expect {
        CHUDTreeViewItem* item;
        HUD_POSITION at;
        bool shown;
    };
    // Collapsed: a (with the expander in front), then b; c and d hidden.
    for (const Expect& e : {Expect{a, {15, 0}, true}, Expect{b, {0, kRow}, true}, Expect{c, {55, kRow}, false}}) {
        CHUDWindow* content = e.item->GetContentWindow();
        EXPECT_TRUE(PosEqual(content->GetPos(), e.at)) << content->GetPos().x << "," << content->GetPos().y;
        EXPECT_EQ(content->IsVisible(), e.shown);
    }
    EXPECT_EQ(window->GetContentSize().height, 2 * kRow);
    // As wide as the deepest row reaches: d at 80, 60 wide, also while
    // collapsed.
    EXPECT_EQ(window->GetContentSize().width, 80 + 60);

    view->ExpandAll();
    // All four rows count now, in the order a, c, d, b at y 0, 20, 40 and 60, so b moves down by
    // the two rows opened above it.
    EXPECT_EQ(window->GetContentSize().height, 4 * kRow);
    for (const Expect& e : {Expect{c, {55, kRow}, true}, Expect{d, {80, 2 * kRow}, true}, Expect{b, {0, 3 * kRow}, true}}) {
        CHUDWindow* content = e.item->GetContentWindow();
        EXPECT_TRUE(PosEqual(content->GetPos(), e.at)) << content->GetPos().x << "," << content->GetPos().y;
        EXPECT_EQ(content->IsVisible(), e.shown);
    }
    HUD_POSITION at;
    ASSERT_EQ(window->GetItemPos(at, d), 1);
    EXPECT_EQ(at.y, 2 * kRow);
    EXPECT_EQ(window->GetItemPos(at, window->GetRoot()), 0);

    // Collapsing a hides c and d, whose own bits stay.
    view->CollapseItem(a);
    EXPECT_FALSE(c->GetContentWindow()->IsVisible());
    EXPECT_FALSE(d->GetContentWindow()->IsVisible());
    EXPECT_TRUE(view->IsExpanded(c));
    EXPECT_EQ(window->GetContentSize().height, 2 * kRow);

    // Hit tests: the first pixel row hits nothing, y = 20 is still a.
    bool onExpander = false;
    // Row a answers for y 1 to 20 and b for 21 to 40, which is why 41 hits nothing while two rows
    // are shown.
    EXPECT_EQ(window->HitItem(HUD_POSITION(30, 0), onExpander), nullptr);
    EXPECT_EQ(window->HitItem(HUD_POSITION(30, kRow), onExpander), a);
    EXPECT_FALSE(onExpander);
    EXPECT_EQ(window->HitItem(HUD_POSITION(5, 1), onExpander), a);
    EXPECT_TRUE(onExpander);
    // The same x that hit the expander of a reports only the row here, as b has no children and so
    // no expander.
    EXPECT_EQ(window->HitItem(HUD_POSITION(5, kRow + 1), onExpander), b);
    EXPECT_FALSE(onExpander);
    EXPECT_EQ(window->HitItem(HUD_POSITION(5, 2 * kRow + 1), onExpander), nullptr);
    m_Bed.Frame();
}

TEST_F(HUDTreeViewTest, ClicksToggleAndSelect)
{
    CHUDTreeView* view = MakeView(300, 300);
    CHUDTreeViewWindow* window = view->GetTreeWindow();
    CHUDTreeViewItem* a = view->InsertItem(Row(view), 0);
    CHUDTreeViewItem* c = view->InsertChildItem(a, Row(view), 0);
    CHUDTreeViewItem* b = view->InsertItem(Row(view), 1);
    ASSERT_TRUE(a && b && c);
    // The steps share one view, and each starts from the expansion and selection the last one
    // left. The leaf step depends on this: b is at y = 25 only because the step before it
    // collapsed a.
    struct Step {
        const char* what;
        bool selectable;
        HUD_POSITION at;
        std::vector<int32_t> events;
        bool expanded;
        CHUDTreeViewItem* selected;
    } steps[] = {
        {"the caption of a collapsed item with children: select and expand", true, {30, 5}, {4, 117}, true, a},
        {"again: collapse, 117 once more", true, {30, 5}, {4, 117}, false, a},
        {"the expander of the selected item: toggle only", true, {5, 5}, {4}, true, a},
        {"not selectable: a row click does nothing", false, {30, 5}, {}, true, a},
        {"not selectable: the expander still toggles", false, {5, 5}, {4}, false, a},
        {"a leaf", true, {30, kRow + 5}, {117}, false, b},
    };
    for (const Step& s : steps) {
        m_Inner.clear();
        m_Selections.clear();
        window->SetSelectable(s.selectable);
        Press(window, s.at.x, s.at.y);
        // Order counts as well as content: a caption click raises 4 before 117.
        EXPECT_EQ(m_Inner, s.events) << s.what;
        EXPECT_EQ(view->IsExpanded(a) != 0, s.expanded) << s.what;
        EXPECT_EQ(view->GetSelectedItem(), s.selected) << s.what;
        EXPECT_EQ(c->GetContentWindow()->IsVisible(), s.expanded) << s.what;
    }
    // Both logs are emptied at the start of each step, so this one entry comes from the leaf
    // click.
    ASSERT_EQ(m_Selections.size(), 1u);
    EXPECT_EQ(m_Selections[0].first, b);
    EXPECT_EQ(m_Selections[0].second, a);

    // Hover tracking off: moves mark nothing.
    window->SetHoverTracking(false);
    Move(window, 30, 5);
    EXPECT_EQ(window->GetHoveredItem(), nullptr);
    window->SetHoverTracking(true);
    Move(window, 30, 5);
    EXPECT_EQ(window->GetHoveredItem(), a);
    EXPECT_TRUE(a->HasState(kHUDItemHover));
    window->OnMouseLeave();
    EXPECT_FALSE(a->HasState(kHUDItemHover));
}

TEST_F(HUDTreeViewTest, DeletingItemsTakesTheirWindowsAndEveryReference)
{
    CHUDTreeView* view = MakeView(300, 300);
    CHUDTreeViewWindow* window = view->GetTreeWindow();
    CHUDTreeViewItem* a = view->InsertItem(Row(view), 0);
    CHUDTreeViewItem* c = view->InsertChildItem(a, Row(view), 0);
    CHUDTreeViewItem* d = view->InsertChildItem(c, Row(view), 0);
    CHUDTreeViewItem* e = view->InsertChildItem(c, Row(view), 1);
    CHUDTreeViewItem* b = view->InsertItem(Row(view), 1);
    ASSERT_TRUE(a && b && c && d && e);
    // Selecting e opens its collapsed ancestors a and c, so the rows now stand in the order a, c,
    // d, e, b.
    view->SelectItem(e);
    EXPECT_TRUE(view->IsExpanded(a));
    EXPECT_TRUE(view->IsExpanded(c));
    // y = 45 falls in the third row, d, and x = 100 on its window, which begins at 80.
    Move(window, 100, 2 * kRow + 5);
    ASSERT_EQ(window->GetHoveredItem(), d);
    // One window for each of the five items. The later counts show that a deleted item takes its
    // row window out of the tree window too.
    EXPECT_EQ(window->GetChildCount(), 5);

    // Refused: d is no child of a, nor a top-level item; index out of range.
    EXPECT_EQ(view->DeleteChildItem(a, d), 0);
    EXPECT_EQ(view->DeleteItem(d), 0);
    EXPECT_EQ(view->DeleteChildAt(c, 2), 0);
    EXPECT_EQ(view->DeleteChildAt(nullptr, 0), 0);
    // Deleting the selected leaf leaves no selection.
    EXPECT_EQ(view->DeleteChildAt(c, 1), 1);
    EXPECT_EQ(view->GetSelectedItem(), nullptr);
    EXPECT_EQ(window->GetChildCount(), 4);
    // The hover is still on d from the move above, so both references now point into the branch
    // about to go.
    view->SelectItem(d);
    // The ancestor goes: the hovered and selected descendant go with it.
    EXPECT_EQ(view->DeleteItem(a), 1);
    EXPECT_EQ(window->GetSelectedItem(), nullptr);
    EXPECT_EQ(window->GetHoveredItem(), nullptr);
    EXPECT_EQ(window->GetChildCount(), 1);
    EXPECT_TRUE(PosEqual(b->GetContentWindow()->GetPos(), HUD_POSITION(0, 0)));
    // Sweeps the pointer over the places where the deleted rows stood and then draws, so a
    // leftover reference to a deleted item or window would be used here.
    for (int32_t y = 0; y < 100; y += 4)
        Move(window, 30, y);
    m_Bed.Frame();
    // Emptied so that the size check counts the press below alone. It lands on b, now the first
    // row, with nothing selected before it.
    m_Selections.clear();
    Press(window, 30, 5);
    ASSERT_EQ(m_Selections.size(), 1u);
    EXPECT_EQ(m_Selections[0].second, nullptr);

    // The press left b selected, so this empties a view that has a live selection.
    view->DeleteAllItems();
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_EQ(window->GetChildCount(), 0);
    EXPECT_EQ(window->GetSelectedItem(), nullptr);
}

TEST_F(HUDTreeViewTest, BarsAreMadeOnFirstNeedWithTheirOwnIds)
{
    CHUDTreeView* view = MakeView(100, 88);
    CHUDTreeViewWindow* window = view->GetTreeWindow();
    EXPECT_EQ(view->GetVerticalBar(), nullptr);
    EXPECT_EQ(view->GetHorizontalBar(), nullptr);
    std::vector<CHUDTreeViewItem*> rows;
    // Four rows make 80, which fits the height of 88; ten make 200, so the bar appears during the
    // second loop.
    for (int i = 0; i < 4; ++i)
        rows.push_back(view->InsertItem(Row(view), i));
    EXPECT_EQ(view->GetVerticalBar(), nullptr);
    for (int i = 4; i < 10; ++i)
        rows.push_back(view->InsertItem(Row(view), i));
    CHUDScrollBar* vertical = view->GetVerticalBar();
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->GetID(), 5001);
    EXPECT_TRUE(vertical->IsVertical());
    EXPECT_EQ(view->GetHorizontalBar(), nullptr);
    EXPECT_EQ(window->GetRect().width, 92 - vertical->GetSize().width);

    // A deep child widens the content: now both bars, the second with 5002.
    CHUDTreeViewItem* deep = rows[9];
    // Each round nests one level deeper under the last row, so deep starts at 4 * 40 = 160 and
    // reaches 220, far beyond the view's width of 100.
    for (int i = 0; i < 4; ++i)
        deep = view->InsertChildItem(deep, Row(view), 0);
    view->SelectItem(deep);
    CHUDScrollBar* horizontal = view->GetHorizontalBar();
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(horizontal->GetID(), 5002);
    EXPECT_TRUE(horizontal->IsVisible());
    EXPECT_TRUE(vertical->IsVisible());
    // The client offset is the scroll position negated: rows move up as the position grows.
    EXPECT_EQ(window->GetClientOffset().y, -vertical->GetScrollPos());
    EXPECT_GT(vertical->GetScrollPos(), 0);

    // Scrolling by the bar moves the rows by exactly the position.
    vertical->SetScrollPos(40);
    // The event is made by hand, with the position in word 0, and given straight to the bar's
    // handler, so the check needs no mouse input.
    CHUDNotifyMessage moved(122, vertical, 5001);
    moved.SetWord(0, 40);
    vertical->GetEventHandler(122)->method(&moved);
    EXPECT_EQ(window->GetClientOffset().y, -40);
    m_Bed.Frame();
}

} // namespace
