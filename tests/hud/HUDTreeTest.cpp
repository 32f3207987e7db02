// The tree control, its inner tree window and tree items: insertion limits,
// measuring, expansion, hit tests, clicks and their events, selection with
// scrolling, and deletion that leaves no hover or selection reference into
// the deleted subtree.
#include <gtest/gtest.h>

#include <vector>

#include "HUDDialog.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "HUDTreeWindow.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

struct SeenEvent {
    int32_t id;
    CHUDItem* item;
    CHUDItem* previous;
    uint32_t flag;
};

class HUDTreeTest : public ::testing::Test {
protected:
    HUDTreeTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
        // A 12 x 12 expand button.
        m_Style = *GetHUDRes()->GetBGStyle(10000);
        m_Style.sets[0].states[0].width = 12;
        m_Style.sets[0].states[0].height = 12;
        m_Style.sets[0].states[1] = m_Style.sets[0].states[0];
    }

    // A tree at (10, 10) with the 4-pixel frame of the fixture split style.
    CHUDTree* MakeTree(int32_t width, int32_t height)
    {
        auto* tree = new CHUDTree(m_pDialog, 7, HUD_RECT(10, 10, width, height));
        tree->SetBGStyle(&m_Style);
        tree->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
        tree->GetTreeWindow()->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
        tree->SetSplitStyle(GetHUDRes()->GetSplitStyle(10000));
        Watch(tree->GetTreeWindow(), 4);
        Watch(tree->GetTreeWindow(), 117);
        tree->AddEventHandler(&m_Outer, 117, [this](CHUDMessage* m) { Record(m_Outer, m); });
        return tree;
    }
    // Records the inner window's event and then runs the control's own
    // handler, which stays in place.
    void Watch(CHUDWindow* window, int32_t eventId)
    {
        HUD_EVENT_HANDLER* record = window->GetEventHandler(eventId);
        ASSERT_NE(record, nullptr);
        auto own = record->method;
        window->AddEventHandler(record->target, eventId, [this, own, eventId](CHUDMessage* m) {
            if (eventId == 4)
                m_Inner.push_back({4, nullptr, nullptr, 0});
            else
                Record(m_Inner, m);
            own(m);
        });
    }
    static void Record(std::vector<SeenEvent>& into, CHUDMessage* m)
    {
        auto* n = static_cast<CHUDNotifyMessage*>(m);
        into.push_back({m->GetType(), n->GetObject<CHUDItem>(0), n->GetObject<CHUDItem>(1), n->GetWord(2)});
    }
    // A press at a point of the inner window.
    static void Press(CHUDTreeWindow* window, int32_t x, int32_t y)
    {
        CHUDMouseMessage message(kMouseLDown, HUD_POSITION(x, y));
        window->OnLButtonDown(&message);
    }
    static void Move(CHUDTreeWindow* window, int32_t x, int32_t y)
    {
        CHUDMouseMessage message(kMouseMove, HUD_POSITION(x, y));
        window->OnMouseMove(&message);
    }
    // The y inside the window of an item's caption row (its middle).
    static int32_t RowY(CHUDTreeWindow* window, CHUDTreeItem* item)
    {
        HUD_POSITION at;
        window->GetItemPos(at, item);
        return at.y + window->GetClientOffset().y + 2;
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    HUDBGStyle m_Style;
    std::vector<SeenEvent> m_Inner;
    std::vector<SeenEvent> m_Outer;
};

TEST_F(HUDTreeTest, ItemsInsertMeasureExpandAndHitTest)
{
    CHUDTree* tree = MakeTree(300, 300);
    CHUDTreeWindow* window = tree->GetTreeWindow();
    CHUDTreeItem* a = tree->InsertItem(u"Alpha", 0);
    ASSERT_NE(a, nullptr);
    const int32_t row = a->GetSize().height;
    ASSERT_GT(row, 0);

    struct Insert {
        int32_t index;
        bool ok;
    } inserts[] = {{-1, false}, {2, false}, {1, true}, {0, true}, {3, true}, {5, false}};
    for (const Insert& c : inserts) {
        const int32_t before = tree->GetItemCount();
        CHUDTreeItem* item = tree->InsertItem(u"x", c.index);
        EXPECT_EQ(item != nullptr, c.ok) << c.index;
        EXPECT_EQ(tree->GetItemCount(), before + (c.ok ? 1 : 0)) << c.index;
        if (c.ok) {
            EXPECT_EQ(tree->GetItem(c.index), item) << c.index;
        }
    }
    EXPECT_EQ(tree->InsertChildItem(nullptr, u"y", 0), nullptr);

    // a: child c with grandchild d. Collapsed, a is one row high.
    CHUDTreeItem* c = tree->InsertChildItem(a, u"Child", 0);
    CHUDTreeItem* d = tree->InsertChildItem(c, u"Grandchild", 0);
    ASSERT_TRUE(c && d);
    EXPECT_EQ(tree->GetChildItem(a, 0), c);
    EXPECT_EQ(tree->GetChildCount(c), 1);
    EXPECT_EQ(a->GetSize().height, row);
    EXPECT_EQ(c->InsertChild(nullptr, 0), 0);

    // ExpandAll on a leaves a collapsed, its subtree expanded.
    a->ExpandAll();
    EXPECT_FALSE(tree->IsExpanded(a));
    EXPECT_TRUE(tree->IsExpanded(c));
    EXPECT_EQ(a->GetSize().height, row);
    tree->ExpandItem(a);
    EXPECT_EQ(a->GetSize().height, 3 * row);
    EXPECT_EQ(c->GetSize().width, std::max(c->GetButtonSize().width + 3 + c->GetSize().width - d->GetSize().width - 20,
                                           d->GetSize().width + 20));
    // Collapsing a keeps c's own bit; expanding again shows it as it was.
    a->SetState(kHUDItemExpanded, false);
    EXPECT_TRUE(tree->IsExpanded(c));
    EXPECT_EQ(a->GetSize().height, row);
    a->SetState(kHUDItemExpanded, true);
    EXPECT_EQ(a->GetSize().height, 3 * row);

    // Hit tests relative to a: the top edge hits nothing, the next pixel a,
    // the button only when the item has children.
    struct Hit {
        HUD_POSITION point;
        CHUDTreeItem* want;
        bool button;
    } hits[] = {
        {{5, 0}, nullptr, false},       {{5, 1}, a, true},          {{30, 1}, a, false},
        {{5, row}, a, true},            {{25, row + 1}, c, true},   {{45, 2 * row + 1}, d, false},
        {{45, 3 * row + 1}, nullptr, false},
    };
    for (const Hit& h : hits) {
        bool button = !h.button;
        EXPECT_EQ(a->HitTest(h.point, button), h.want) << h.point.x << "," << h.point.y;
        EXPECT_EQ(button, h.button) << h.point.x << "," << h.point.y;
    }
    // The window's first pixel row hits nothing.
    bool button = false;
    EXPECT_EQ(window->ItemFromPoint(HUD_POSITION(10, 0), button), nullptr);
    EXPECT_EQ(window->ItemFromPoint(HUD_POSITION(10, 1), button), tree->GetItem(0));

    // Caption origins: children 20 further right and below their parent.
    HUD_POSITION at, atChild;
    ASSERT_TRUE(window->GetItemPos(at, c));
    ASSERT_TRUE(window->GetItemPos(atChild, d));
    EXPECT_EQ(atChild.x, at.x - c->GetButtonSize().width - 3 + 20);
    EXPECT_EQ(atChild.y, at.y + row);
    EXPECT_EQ(window->GetItemPos(at, nullptr), 0);
}

TEST_F(HUDTreeTest, PressesToggleSelectAndRaiseTheirEvents)
{
    CHUDTree* tree = MakeTree(300, 300);
    CHUDTreeWindow* window = tree->GetTreeWindow();
    CHUDTreeItem* a = tree->InsertItem(u"Alpha", 0);
    CHUDTreeItem* c = tree->InsertChildItem(a, u"Child", 0);
    CHUDTreeItem* b = tree->InsertItem(u"Beta", 1);
    ASSERT_TRUE(a && b && c);

    struct Step {
        const char* what;
        CHUDTreeItem* item;
        bool onButton;
        std::vector<int32_t> inner; // event ids in order
        bool expanded;              // a's bit after the press
        CHUDTreeItem* selected;
        CHUDTreeItem* previous; // of the 117, when raised
    } steps[] = {
        {"label of an item with children: select and expand", a, false, {4, 117}, true, a, nullptr},
        {"the same label again: collapse, 117 again with a as both", a, false, {4, 117}, false, a, a},
        {"the expander: toggle only", a, true, {4}, true, a, nullptr},
        {"a leaf: select only", b, false, {117}, true, b, a},
        {"the expander of an unselected item keeps the selection", a, true, {4}, false, b, nullptr},
    };
    for (const Step& s : steps) {
        m_Inner.clear();
        m_Outer.clear();
        HUD_POSITION at;
        window->GetItemPos(at, s.item);
        // The button sits 15 pixels left of the caption.
        const int32_t x = s.onButton ? at.x - 15 + 6 : at.x + 4;
        Press(window, x - window->GetClientOffset().x, RowY(window, s.item));
        std::vector<int32_t> ids;
        for (const SeenEvent& e : m_Inner)
            ids.push_back(e.id);
        EXPECT_EQ(ids, s.inner) << s.what;
        EXPECT_EQ(tree->IsExpanded(a) != 0, s.expanded) << s.what;
        EXPECT_EQ(window->GetSelectedItem(), s.selected) << s.what;
        const bool raised = !s.inner.empty() && s.inner.back() == 117;
        ASSERT_EQ(m_Outer.size(), raised ? 1u : 0u) << s.what;
        if (raised) {
            EXPECT_EQ(m_Outer[0].item, s.item) << s.what;
            EXPECT_EQ(m_Outer[0].previous, s.previous) << s.what;
            EXPECT_EQ(m_Outer[0].flag, 1u) << s.what;
        }
        EXPECT_EQ(s.item->HasState(kHUDItemSelected), s.selected == s.item) << s.what;
    }
    // Hover follows the pointer and leaves with it.
    Move(window, 40, RowY(window, b));
    EXPECT_EQ(window->GetHoveredItem(), b);
    EXPECT_TRUE(b->HasState(kHUDItemHover));
    window->OnMouseLeave();
    EXPECT_EQ(window->GetHoveredItem(), nullptr);
    EXPECT_FALSE(b->HasState(kHUDItemHover));
}

TEST_F(HUDTreeTest, DeletingAnAncestorDropsHoverAndSelectionInItsSubtree)
{
    struct Case {
        const char* what;
        int hovered;  // 0 a, 1 child, 2 grandchild, 3 other top-level item
        int selected; // the same
        bool hoverKept;
        bool selectionKept;
    } cases[] = {
        {"both on the deleted item", 0, 0, false, false},
        {"both deep inside", 2, 1, false, false},
        {"hover outside, selection inside", 3, 2, true, false},
        {"selection outside, hover inside", 1, 3, false, true},
    };
    for (const Case& k : cases) {
        CHUDTree* tree = MakeTree(300, 300);
        CHUDTreeWindow* window = tree->GetTreeWindow();
        CHUDTreeItem* a = tree->InsertItem(u"Alpha", 0);
        CHUDTreeItem* c = tree->InsertChildItem(a, u"Child", 0);
        CHUDTreeItem* d = tree->InsertChildItem(c, u"Grandchild", 0);
        CHUDTreeItem* other = tree->InsertItem(u"Other", 1);
        CHUDTreeItem* items[] = {a, c, d, other};
        tree->SelectItem(d); // expands a and c
        tree->SelectItem(items[k.selected]);
        Move(window, 60, RowY(window, items[k.hovered]));
        ASSERT_EQ(window->GetHoveredItem(), items[k.hovered]) << k.what;
        m_Inner.clear();

        // A nested item is no top-level item: refused, nothing dropped.
        EXPECT_EQ(tree->DeleteItem(c), 0) << k.what;
        EXPECT_EQ(tree->DeleteItem(a), 1) << k.what;
        EXPECT_EQ(window->GetHoveredItem() == other, k.hoverKept) << k.what;
        EXPECT_EQ(window->GetSelectedItem() == other, k.selectionKept) << k.what;
        if (!k.hoverKept) {
            EXPECT_EQ(window->GetHoveredItem(), nullptr) << k.what;
        }
        if (!k.selectionKept) {
            EXPECT_EQ(window->GetSelectedItem(), nullptr) << k.what;
        }
        // The pointer moves over where the rows were, then a press.
        for (int32_t y = 0; y < 80; y += 3)
            Move(window, 30, y);
        window->OnMouseLeave();
        m_Bed.Frame();
        Press(window, 30, RowY(window, other));
        ASSERT_FALSE(m_Inner.empty()) << k.what;
        EXPECT_EQ(m_Inner.back().previous, k.selectionKept ? other : nullptr) << k.what;
        m_pDialog->DeleteChild(tree);
    }
}

TEST_F(HUDTreeTest, LayoutShowsBarsOnlyWhenNeededAndSelectionScrolls)
{
    // 100 x 80: a client area of 92 x 72.
    CHUDTree* tree = MakeTree(100, 80);
    CHUDTreeWindow* window = tree->GetTreeWindow();
    EXPECT_EQ(tree->GetHorizontalBar()->GetID(), 5001);
    EXPECT_EQ(tree->GetVerticalBar()->GetID(), 5002);
    EXPECT_FALSE(tree->GetHorizontalBar()->IsVisible());
    EXPECT_FALSE(tree->GetVerticalBar()->IsVisible());
    EXPECT_TRUE(RectEqual(window->GetRect(), HUD_RECT(4, 4, 92, 72)));

    CHUDTreeItem* top = tree->InsertItem(u"a", 0);
    const int32_t row = top->GetSize().height;
    EXPECT_FALSE(tree->GetVerticalBar()->IsVisible());
    EXPECT_EQ(window->GetClientOffset().y, 0);

    // Taller than the client area: the vertical bar at the right edge.
    CHUDTreeItem* last = nullptr;
    std::vector<CHUDTreeItem*> rows{top};
    for (int i = 1; i < 12; ++i)
        rows.push_back(last = tree->InsertItem(u"b", i));
    CHUDScrollBar* vertical = tree->GetVerticalBar();
    ASSERT_TRUE(vertical->IsVisible());
    const int32_t barWidth = vertical->GetSize().width;
    EXPECT_EQ(vertical->GetRect().x, 4 + 92 - barWidth);
    EXPECT_EQ(window->GetRect().width, 92 - barWidth);
    int32_t minimum = 0, maximum = 0;
    vertical->GetScrollRange(minimum, maximum);
    EXPECT_EQ(maximum, window->GetContentSize().height);
    EXPECT_EQ(vertical->GetPageSize(), 72);

    // The wheel scrolls by its amount, snapped to 10.
    CHUDMouseMessage wheel(kMouseWheel, HUD_POSITION(150, 150), -25);
    tree->OnMouseWheel(&wheel);
    EXPECT_EQ(vertical->GetScrollPos(), 20);
    EXPECT_EQ(window->GetClientOffset().y, -20);

    // Selecting a collapsed grandchild of the first row expands its
    // ancestors and scrolls it to the top, as far as the range allows.
    CHUDTreeItem* child = tree->InsertChildItem(rows[5], u"c", 0);
    CHUDTreeItem* grandchild = tree->InsertChildItem(child, u"d", 0);
    ASSERT_FALSE(tree->IsExpanded(rows[5]));
    m_Inner.clear();
    EXPECT_EQ(tree->SelectItem(grandchild), 1);
    EXPECT_TRUE(m_Inner.empty());
    EXPECT_TRUE(tree->IsExpanded(rows[5]));
    EXPECT_TRUE(tree->IsExpanded(child));
    HUD_POSITION at;
    window->GetItemPos(at, grandchild);
    EXPECT_EQ(at.y, 7 * row);
    EXPECT_EQ(vertical->GetScrollPos(), vertical->SnapPos(7 * row, 0, maximum));
    EXPECT_EQ(window->GetClientOffset().y, -vertical->GetScrollPos());
    // The last row: the range stops the scroll short.
    tree->SelectItem(last);
    vertical->GetScrollRange(minimum, maximum);
    EXPECT_LE(vertical->GetScrollPos(), maximum - 72 + 10);

    // Deleting everything hides the bars and resets the offset.
    tree->DeleteAllItems();
    EXPECT_FALSE(vertical->IsVisible());
    EXPECT_EQ(window->GetClientOffset().y, 0);
    EXPECT_EQ(window->GetSelectedItem(), nullptr);
}

TEST_F(HUDTreeTest, WrongKindsAndHostileSizesGiveTheFailurePath)
{
    CHUDTree* tree = MakeTree(0, -40);
    CHUDTreeItem* a = tree->InsertItem(u"a", 0);
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 20; ++i)
        tree->InsertChildItem(a, u"long long caption", 0);
    tree->ExpandAll();
    tree->SetSize(HUD_SIZE(-5, 3));
    m_Bed.Frame();

    class CForeign : public CHUDItem {
    public:
        CForeign() : CHUDItem(nullptr, kHUDItemList) {}
        void Draw(const HUD_POSITION&, const HUD_RECT&, int32_t) override {}
    } foreign;
    EXPECT_EQ(tree->InsertChildItem(&foreign, u"x", 0), nullptr);
    EXPECT_EQ(tree->GetChildItem(&foreign, 0), nullptr);
    EXPECT_EQ(tree->GetChildCount(&foreign), 0);
    EXPECT_EQ(tree->IsExpanded(&foreign), 0);
    EXPECT_EQ(tree->ExpandItem(&foreign), 0);
    EXPECT_EQ(tree->SelectItem(&foreign), 0);
    EXPECT_EQ(tree->DeleteItem(&foreign), 0);
    tree->SetItemColor(&foreign, 0xFF00FF00);
    EXPECT_EQ(tree->GetItemCount(), 1);
}

} // namespace
