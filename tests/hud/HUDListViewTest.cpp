// The list view: cells and rows in the rows window, the layout of rows and
// scroll bars, header-click sorting, selection events, and the column set's
// header buttons.
#include <gtest/gtest.h>

#include <functional>

#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDPicture.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

// Builds a list view inside an active screen and dialog, then drives it through its own calls,
// simulated mouse and key input, and directly raised messages. Each test starts with a fresh view
// from the fixture, fills it with plain windows of known size as cells, and compares rows,
// positions, scroll offsets and raised events with hand-computed numbers. A row has to get its
// column-0 cell before its later cells. Most expected positions come from one rule: a row starts
// below a 2-pixel gap and is as tall as its tallest cell.
static bool operator==(const HUD_POSITION& a, const HUD_POSITION& b)
{
    // EXPECT_EQ finds this operator by argument-dependent lookup in the namespace of HUD_POSITION,
    // so it has to stay outside the unnamed namespace below.
    return a.x == b.x && a.y == b.y;
}

namespace {

// Rows sort by the data word of their column-1 cell.
bool ByLevel(CHUDLVItem* a, CHUDLVItem* b)
{
    // The comparison is strict, so two rows of equal level answer false both ways and a stable
    // sort keeps their order. Each row needs a column-1 cell, since the result of GetItemAfter(1)
    // is used without a null check.
    return a->GetItemAfter(1)->GetData() < b->GetItemAfter(1)->GetData();
}

// Shares one screen, one 800 x 600 dialog and the helpers that build views and rows. GoogleTest
// makes a new fixture object for each test, so no rows, sort state or handlers carry over.
class HUDListViewTest : public ::testing::Test {
protected:
    HUDListViewTest()
    {
        // The order matters: the screen is registered first, then activated by the id 1 it was
        // constructed with, and the dialog joins it last as the parent of the views.
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        GetWindowManager()->SetActiveScreen(1);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }

    // A list view whose client area (inside the default 4-pixel frame) has
    // the given size, with two columns of 50 and 40 pixels.
    CHUDListView* MakeView(int32_t clientWidth, int32_t clientHeight)
    {
        // The extra 8 pixels are 4 of frame on both sides, so a client of 200 x 200 needs a view
        // of 208 x 208. The id 12 is the sender id that the selection test expects.
        auto* view = new CHUDListView(m_pDialog, 12, HUD_RECT(40, 50, clientWidth + 8, clientHeight + 8));
        view->SetColumnCount(2);
        // Column 0 gets an empty tips text and column 1 a real one; the column-set test relies on
        // this difference.
        view->SetColumn(0, 50, u"Name", u"");
        view->SetColumn(1, 40, u"Level", u"the level");
        return view;
    }
    // A row of two cells of the given height; the column-1 cell carries
    // the level as its data word.
    CHUDLVItem* AddRow(CHUDListView* view, int32_t rowId, uint32_t level, int32_t height = 20)
    {
        CHUDLVWindow* rows = view->GetRowsWindow();
        // Column 0 goes in first because it opens the row, and column 1 is refused for a row id
        // that has no head. The last argument is the cell's data word, the one before it the user
        // value.
        CHUDLVItem* head = view->InsertItem(rowId, 0, MakeProbe(rows, 50, height), 0, 0);
        view->InsertItem(rowId, 1, MakeProbe(rows, 40, height), 0, level);
        return head;
    }
    static CHUDWindow* MakeProbe(CHUDContainer* parent, int32_t width, int32_t height)
    {
        // The id -1 asks for an automatic id. The window is a child of its parent from
        // construction on, whether or not a cell later takes it.
        return new CHUDWindow(2, parent, -1, HUD_RECT(0, 0, width, height));
    }
    static std::vector<int32_t> RowIds(CHUDListView* view)
    {
        // Collects the ids from top to bottom by row index, so the result shows the current
        // display order, not the insertion order.
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < view->GetRowCount(); ++i)
            ids.push_back(view->GetItemAt(i, 0)->GetRowID());
        return ids;
    }
    static void ClickHeader(CHUDListView* view, int32_t column)
    {
        // The cast relies on column headers being buttons. The column must exist, as the header
        // pointer is used unchecked.
        static_cast<CHUDButton*>(view->GetColumn(column).header)->Click();
    }

    // As a member, the test bed is built before the constructor body creates the screen, and it
    // lives until after the test has finished.
    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

TEST_F(HUDListViewTest, CellsChainIntoRowsAndAreRefusedOutOfOrder)
{
    CHUDListView* view = MakeView(200, 200);
    // Three columns make index 2 the last valid one, so the table below can test both a skipped
    // column and one past the end.
    view->SetColumnCount(3);
    CHUDLVWindow* rows = view->GetRowsWindow();
    CHUDLVItem* head = view->InsertItem(1, 0, MakeProbe(rows, 10, 10), 77, 5);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetKind(), 2);
    EXPECT_EQ(head->GetUserValue(), 77u);
    EXPECT_EQ(head->GetData(), 5u);
    struct Case {
        const char* what;
        int32_t rowId, column;
        bool made;
    } cases[] = {
        {"column 2 without a column-1 cell", 1, 2, false},
        {"column 1 of an unknown row", 9, 1, false},
        {"column 1", 1, 1, true},
        {"column 1 twice", 1, 1, false},
        {"column 2", 1, 2, true},
        {"beyond the last column", 1, 3, false},
        {"a negative column", 1, -1, false},
    };
    // The cases depend on their order: column 2 is refused at first and accepted later, once
    // column 1 has been added to the same row.
    for (const Case& c : cases)
        EXPECT_EQ(view->InsertItem(c.rowId, c.column, MakeProbe(rows, 10, 10), 0, 0) != nullptr, c.made) << c.what;
    EXPECT_EQ(view->GetRowCount(), 1);
    // GetItem takes a row id and GetItemAt a row index. The only row has id 1 and index 0, so
    // using the wrong one would miss it.
    EXPECT_EQ(view->GetItem(1, 2), head->GetItemAfter(2));
    // Later cells have the row's head cell as their parent, not the list view.
    EXPECT_EQ(view->GetItem(1, 2)->GetParent(), head);
    EXPECT_EQ(view->GetItem(1, 3), nullptr);
    EXPECT_EQ(view->GetItemAt(0, 1), view->GetItem(1, 1));
    EXPECT_EQ(view->GetItemAt(1, 0), nullptr);
    // FindItem searches a column for a data word: the head was inserted with 5 in column 0, and no
    // cell there holds 6.
    EXPECT_EQ(view->FindItem(0, 5), head);
    EXPECT_EQ(view->FindItem(0, 6), nullptr);

    // Cell windows of the helpers: a label of the column's width and its
    // text's height; a picture of its style's image.
    CHUDLabel* label = view->CreateCellLabel(1, u"12", 0x88);
    EXPECT_EQ(label->GetParent(), rows);
    EXPECT_EQ(label->GetSize().width, 40);
    EXPECT_GT(label->GetSize().height, 0);
    CHUDPicture* picture = view->CreateCellPicture(1002);
    EXPECT_EQ(picture->GetSize().width, 8);
    EXPECT_EQ(picture->GetSize().height, 32);

    // Deleting everything with the windows takes the cells' windows and
    // starts the automatic ids again.
    view->DeleteAllItems(true);
    EXPECT_EQ(view->GetRowCount(), 0);
    // Three accepted cells lose their windows with the deletion. The five refused cases never took
    // theirs, and the label and the picture were never inserted, so seven children remain.
    EXPECT_EQ(rows->GetChildCount(), 5 + 2) << "the windows of refused cells and of the helpers stay";
    CHUDWindow* fresh = MakeProbe(rows, 1, 1);
    // The probe is made with id -1, so it shows the first automatic id, 40000, being handed out
    // again.
    EXPECT_EQ(fresh->GetID(), 40000);
}

TEST_F(HUDListViewTest, RowsAreLaidOutCentredWithGapsAndHitTestedByRow)
{
    CHUDListView* view = MakeView(200, 200);
    CHUDLVWindow* rows = view->GetRowsWindow();
    CHUDLVItem* head = view->InsertItem(1, 0, MakeProbe(rows, 50, 10), 0, 0);
    // The odd height 21 makes integer halving visible: the 10-pixel cell beside it sits at 2 +
    // 21/2 - 10/2 = 7.
    CHUDWindow* tall = MakeProbe(rows, 40, 21);
    view->InsertItem(1, 1, tall, 0, 0);
    AddRow(view, 2, 0, 20);
    EXPECT_EQ(head->GetRowHeight(), 21);
    EXPECT_EQ(head->GetWindow()->GetPos(), HUD_POSITION(0, 2 + 10 - 5)) << "centred in the row";
    EXPECT_EQ(tall->GetPos(), HUD_POSITION(50, 2));
    EXPECT_EQ(view->GetItem(2, 0)->GetWindow()->GetPos().y, 2 + 21 + 2);
    EXPECT_EQ(rows->GetContentSize().width, 90);
    // The total is 47: a gap of 2 above each row, the row heights 21 and 20, and a closing gap of
    // 2.
    EXPECT_EQ(rows->GetContentSize().height, 2 + 21 + 2 + 20 + 2);
    EXPECT_EQ(rows->RowFromPoint(HUD_POSITION(10, 1)), nullptr) << "the gap above the first row";
    EXPECT_EQ(rows->RowFromPoint(HUD_POSITION(10, 2)), head);
    // The first row covers y 2 to 22, so 23 and 24 are gap and the second row starts at 25.
    EXPECT_EQ(rows->RowFromPoint(HUD_POSITION(10, 24)), nullptr) << "the gap between rows";
    EXPECT_EQ(rows->RowFromPoint(HUD_POSITION(10, 30)), view->GetItem(2, 0));
    // The y value lies in the second row, but the columns are only 50 + 40 = 90 pixels wide, so x
    // = 91 hits nothing.
    EXPECT_EQ(rows->RowFromPoint(HUD_POSITION(91, 30)), nullptr);

    // Stepping past either end answers the row itself rather than null. The selection test uses
    // this behaviour when Down is pressed on the last row.
    EXPECT_EQ(rows->PrevRow(head), head);
    EXPECT_EQ(rows->NextRow(head), view->GetItem(2, 0));
    EXPECT_EQ(rows->NextRow(view->GetItem(2, 0)), view->GetItem(2, 0));
    EXPECT_EQ(rows->NextRow(view->GetItem(1, 1)), nullptr) << "a cell that is no row head";
    view->SelectRowById(2);
    EXPECT_EQ(view->GetSelectedRow(), view->GetItem(2, 0));
    view->SelectRowById(1);
    EXPECT_EQ(view->GetSelectedRow(), head);
    view->SelectRowById(99);
    EXPECT_EQ(view->GetSelectedRow(), view->GetItem(2, 0)) << "an unknown id selects the last row";

    EXPECT_EQ(view->DeleteRow(head, true), 1);
    // Deleting the same row again finds nothing and answers 0; the return value is how a caller
    // learns whether a row went.
    EXPECT_EQ(view->DeleteRow(head, true), 0);
    EXPECT_EQ(view->GetRowCount(), 1);
    EXPECT_EQ(view->GetItem(2, 0)->GetWindow()->GetPos().y, 2) << "the rest moves up";
}

TEST_F(HUDListViewTest, CellsJoinTheLatestRowOfTheirIdAndLayoutFollowsColumnChanges)
{
    CHUDListView* view = MakeView(200, 200);
    // Rows that share an id are built one after the other.
    CHUDLVItem* first = AddRow(view, 0, 1);
    // Both rows have id 0. The column-1 cell must join the newer one, because the first row
    // already has a column-1 cell and would refuse it.
    CHUDLVItem* second = AddRow(view, 0, 2);
    EXPECT_NE(first->GetNextItem(), nullptr);
    EXPECT_NE(second->GetNextItem(), nullptr);
    EXPECT_EQ(second->GetItemAfter(1)->GetData(), 2u);
    EXPECT_EQ(view->GetItem(0, 1), first->GetItemAfter(1)) << "lookups answer the first row of the id";

    // A wider first column moves the later cells of every row at the next
    // insertion, also those laid out before.
    view->SetColumn(0, 70, u"Name", u"");
    AddRow(view, 3, 3);
    // The probes in column 0 are still 50 wide, so x = 70 shows that the column width places the
    // next cell, not the width of the window before it.
    for (int32_t row = 0; row < 3; ++row)
        EXPECT_EQ(view->GetItemAt(row, 1)->GetWindow()->GetPos().x, 70) << row;
    // Deleting a row moves the rows below it up.
    view->DeleteRow(second, true);
    EXPECT_EQ(view->GetItemAt(1, 0)->GetRowID(), 3);
    // Each 20-pixel row takes 22 with its gap, so the second row starts at 2 + 22 = 24 once the
    // row between is gone.
    EXPECT_EQ(view->GetItemAt(1, 0)->GetWindow()->GetPos().y, 2 + 22);
    // A taller cell added to an earlier row moves the rows below it.
    CHUDLVItem* head = view->InsertItem(4, 0, MakeProbe(view->GetRowsWindow(), 70, 20), 0, 0);
    ASSERT_NE(head, nullptr);
    CHUDLVItem* last = AddRow(view, 5, 5);
    EXPECT_EQ(last->GetWindow()->GetPos().y, 2 + 3 * 22);
    // Row 4 is no longer the last row, so the cell has to be matched by row id. Its height of 30
    // raises that row's share from 22 to 32.
    ASSERT_NE(view->InsertItem(4, 1, MakeProbe(view->GetRowsWindow(), 40, 30), 0, 0), nullptr);
    EXPECT_EQ(head->GetRowHeight(), 30);
    // The row starts at 46, and the 20-pixel head is moved down by 30/2 - 20/2 = 5, to 51.
    EXPECT_EQ(head->GetWindow()->GetPos().y, 2 + 2 * 22 + 5) << "centred in the taller row";
    EXPECT_EQ(last->GetWindow()->GetPos().y, 2 + 2 * 22 + 32);
    // The total is 2 + 44 + 32 + 22 = 100, the same end as the last row's 78 + 20 plus the closing
    // gap.
    EXPECT_EQ(view->GetRowsWindow()->GetContentSize().height, 2 + 2 * 22 + 32 + 22);
}

TEST_F(HUDListViewTest, ACellWindowDeletedByItsOwnerLeavesNoDanglingCell)
{
    CHUDListView* view = MakeView(200, 200);
    CHUDLVItem* head = AddRow(view, 1, 1);
    AddRow(view, 2, 2);
    CHUDWindow* window = head->GetItemAfter(1) ? static_cast<CHUDLVItem*>(head->GetItemAfter(1))->GetWindow() : nullptr;
    ASSERT_NE(window, nullptr);
    // The rows window deletes the cell's window directly, without going through the list view. The
    // cell stays in the row and must drop its pointer.
    view->GetRowsWindow()->DeleteChild(window);
    EXPECT_EQ(static_cast<CHUDLVItem*>(head->GetItemAfter(1))->GetWindow(), nullptr);
    // From here on a cell without a window passes through scroll layout, an insertion, a drawn
    // frame and row deletion; each of them has to cope with the null window.
    view->UpdateScrollBars();
    AddRow(view, 3, 3);
    m_Bed.Frame();
    EXPECT_EQ(view->DeleteRow(head, true), 1);
    EXPECT_EQ(view->GetRowCount(), 2);
}

TEST_F(HUDListViewTest, FiveRowsInSixtyPixelsShowTheVerticalBarAtTheRightEdge)
{
    CHUDListView* view = MakeView(100, 60);
    // The bar is created on demand: an empty view has none, so callers must expect null here.
    EXPECT_EQ(view->GetVScrollBar(), nullptr);
    for (int32_t id = 0; id < 5; ++id)
        AddRow(view, id, 0);
    CHUDScrollBar* bar = view->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    // Five rows need 2 + 5 * 22 = 112 pixels of a client height of 60, which is what calls for the
    // bar.
    const int32_t content = 2 + 5 * 22;
    EXPECT_EQ(view->GetRowsWindow()->GetContentSize().height, content);
    int32_t minimum = -1, maximum = -1;
    bar->GetScrollRange(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    // The range's maximum is the whole content height. The furthest scroll position is that less
    // the page size, 112 - 60 = 52.
    EXPECT_EQ(maximum, content);
    EXPECT_EQ(bar->GetPageSize(), 60);
    const int32_t vw = bar->GetSize().width;
    ASSERT_GT(vw, 0);
    // The bar is placed in view coordinates, so the 4-pixel frame is added to the client width of
    // 100 before the bar's own width is taken off.
    EXPECT_EQ(bar->GetPos(), HUD_POSITION(4 + 100 - vw, 4));
    EXPECT_EQ(view->GetRowsWindow()->GetSize().width, 100 - vw) << "the rows window narrows by the bar";
    int32_t position = -1;
    EXPECT_TRUE(view->GetVScrollInfo(position, maximum));
    EXPECT_EQ(position, 0);

    // The wheel scrolls; a new row shows the first rows again; keeping the
    // scroll across a layout clamps it to the new range.
    m_Bed.MouseMove(60, 70);
    m_Bed.Wheel(-30);
    EXPECT_EQ(bar->GetScrollPos(), 30);
    // Scroll position and client offset have opposite signs: position 30 moves the content up to y
    // = -30.
    EXPECT_EQ(view->GetRowsWindow()->GetClientOffset(), HUD_POSITION(0, -30));
    AddRow(view, 5, 0);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    EXPECT_EQ(view->GetRowsWindow()->GetClientOffset(), HUD_POSITION(0, 0));
    // SetScrollPos takes the client offset, hence the negative value, and the bar then shows the
    // matching positive position.
    view->SetScrollPos(HUD_POSITION(0, -50));
    EXPECT_EQ(bar->GetScrollPos(), 50);
    view->UpdateScrollBars();
    EXPECT_EQ(bar->GetScrollPos(), 50) << "kept";
    EXPECT_EQ(view->GetRowsWindow()->GetClientOffset(), HUD_POSITION(0, -50));
    view->DeleteRow(view->GetItem(5, 0), true);
    view->DeleteRow(view->GetItem(4, 0), true);
    view->UpdateScrollBars();
    // Four rows are left, with 2 + 4 * 22 = 90 pixels of content, so the old position 50 is cut
    // back to 90 - 60 = 30.
    EXPECT_EQ(bar->GetScrollPos(), 90 - 60 + 0) << "clamped to the shorter range";
    EXPECT_EQ(view->GetRowsWindow()->GetClientOffset().y, -bar->GetScrollPos());

    // Everything gone: the bar hides and the wheel scrolls nothing.
    view->DeleteAllItems(true);
    // The bar is hidden, not deleted, so the pointer fetched earlier can still be used.
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_FALSE(view->GetVScrollInfo(position, maximum));
    m_Bed.Wheel(-30);
    EXPECT_EQ(view->GetRowsWindow()->GetClientOffset(), HUD_POSITION(0, 0));
}

TEST_F(HUDListViewTest, HorizontalScrollingMovesTheHeaderButtonsWithTheColumns)
{
    CHUDListView* view = MakeView(60, 100);
    view->SetHeaderHeight(16);
    AddRow(view, 1, 0);
    CHUDScrollBar* bar = view->GetHScrollBar();
    ASSERT_NE(bar, nullptr) << "90 pixels of columns in 60";
    EXPECT_TRUE(bar->IsVisible());
    // One row needs only 24 pixels of height, so no vertical bar is made even with the header and
    // the horizontal bar taking their share.
    EXPECT_EQ(view->GetVScrollBar(), nullptr);
    EXPECT_EQ(view->GetHeader()->GetPos(), HUD_POSITION(4, 4));
    EXPECT_EQ(view->GetRowsWindow()->GetPos(), HUD_POSITION(4, 4 + 16));
    // The scroll notification is handed to the bar's registered handler directly, with position 20
    // in word 0, instead of being produced by dragging the bar.
    HUD_EVENT_HANDLER* record = bar->GetEventHandler(122);
    ASSERT_NE(record, nullptr);
    CHUDNotifyMessage moved(122, bar, bar->GetID());
    moved.SetWord(0, 20);
    record->method(&moved);
    EXPECT_EQ(view->GetRowsWindow()->GetClientOffset(), HUD_POSITION(-20, 0));
    // The header has to get the same offset as the rows window. If only one of them moved, buttons
    // and columns would drift apart by 20 pixels.
    EXPECT_EQ(view->GetHeader()->GetClientOffset(), HUD_POSITION(-20, 0));
    const HUD_POSITION header = view->GetColumn(1).header->GetScreenPos();
    const HUD_POSITION cell = view->GetItem(1, 1)->GetWindow()->GetScreenPos();
    EXPECT_EQ(header.x, cell.x) << "the header button stays above its column";
}

TEST_F(HUDListViewTest, HeaderClicksSortAscendingDescendingAscendingAndStably)
{
    CHUDListView* view = MakeView(200, 300);
    // Rows 1 and 3 share level 1 and rows 0 and 4 share level 3, so every sort below also shows
    // what happens to ties.
    const uint32_t levels[] = {3, 1, 2, 1, 3};
    for (int32_t id = 0; id < 5; ++id)
        AddRow(view, id, levels[id]);
    view->SetColumnSortFunc(1, ByLevel);
    struct Step {
        std::vector<int32_t> order;
        bool ascending;
    } steps[] = {
        {{1, 3, 2, 0, 4}, true},  // equal levels keep their order
        {{4, 0, 2, 3, 1}, false}, // the ascending order reversed
        {{3, 1, 2, 4, 0}, true},  // sorted again from the reversed order
    };
    for (const Step& step : steps) {
        ClickHeader(view, 1);
        EXPECT_EQ(RowIds(view), step.order);
        EXPECT_EQ(view->IsAscending(1), step.ascending);
        EXPECT_EQ(view->GetSortColumn(), 1);
    }
    // Rows are laid out in their new order.
    EXPECT_EQ(view->GetItemAt(0, 0)->GetWindow()->GetPos().y, 2);
    EXPECT_EQ(view->GetItemAt(1, 0)->GetWindow()->GetPos().y, 24);

    // A column without a compare function does nothing.
    const std::vector<int32_t> before = RowIds(view);
    ClickHeader(view, 0);
    EXPECT_EQ(RowIds(view), before);
    // The click on column 0 must also leave the remembered sort column alone, otherwise a later
    // Resort would use a column that cannot be compared.
    EXPECT_EQ(view->GetSortColumn(), 1);

    // Resort keeps the direction; ClearSort forgets it.
    ClickHeader(view, 1); // descending
    const std::vector<int32_t> descending = RowIds(view);
    // This addresses the row with id 0, column 1. Its level drops from 3 to 0, the smallest of
    // all, and nothing moves until Resort runs.
    view->GetItem(0, 1)->SetData(0);
    view->Resort();
    EXPECT_EQ(RowIds(view).back(), 0) << "the changed row sorts last, descending";
    // SortByColumn on the column that is already sorted toggles the direction as a header click
    // does, so row 0 comes to the front.
    view->SortByColumn(1);
    EXPECT_EQ(RowIds(view).front(), 0);
    EXPECT_TRUE(view->IsAscending(1));
    view->ClearSort();
    EXPECT_EQ(view->GetSortColumn(), -1);
    EXPECT_FALSE(view->IsAscending(1));
    const std::vector<int32_t> unsorted = RowIds(view);
    // With no sort column remembered, Resort has nothing to sort by and must leave the order as it
    // is.
    view->Resort();
    EXPECT_EQ(RowIds(view), unsorted);
    // The view has two columns, so index 5 is out of range and must not become the sort column.
    view->SortByColumn(5);
    view->SetColumnSortFunc(48, ByLevel); // beyond the sortable columns: ignored
    EXPECT_EQ(view->GetSortColumn(), -1);
}

TEST_F(HUDListViewTest, AHandlerFor121TakesHeaderClicksInsteadOfSorting)
{
    CHUDListView* view = MakeView(200, 300);
    const uint32_t levels[] = {2, 1};
    for (int32_t id = 0; id < 2; ++id)
        AddRow(view, id, levels[id]);
    view->SetColumnSortFunc(1, ByLevel);
    std::vector<uint32_t> clicked;
    // The lambda keeps a reference to the local vector, so it may only be called while this test
    // body runs.
    view->AddEventHandler(this, 121, [&clicked](CHUDMessage* m) {
        clicked.push_back(static_cast<CHUDNotifyMessage*>(m)->GetData());
    });
    ClickHeader(view, 1);
    ClickHeader(view, 0);
    // The data word is 5100 plus the column index, in click order. These are also the ids of the
    // header buttons.
    EXPECT_EQ(clicked, (std::vector<uint32_t>{5101, 5100}));
    EXPECT_EQ(RowIds(view), (std::vector<int32_t>{0, 1})) << "nothing sorted";
    EXPECT_EQ(view->GetSortColumn(), -1);
}

TEST_F(HUDListViewTest, SelectionEventsAreReRaisedUnderTheListViewsId)
{
    CHUDListView* view = MakeView(200, 300);
    CHUDLVItem* rows[3];
    for (int32_t id = 0; id < 3; ++id)
        rows[id] = AddRow(view, id, 0);
    struct Raised {
        int32_t event;
        CHUDItem* first;
        CHUDItem* second;
        uint32_t reason;
        // Comparing the vectors of raised events needs this operator. Row pointers are compared by
        // identity, so an event about another row fails the test.
        bool operator==(const Raised&) const = default;
    };
    std::vector<Raised> seen;
    for (int32_t event : {117, 119, 120})
        view->AddEventHandler(this, event, [&seen, event](CHUDMessage* m) {
            auto* notify = static_cast<CHUDNotifyMessage*>(m);
            EXPECT_EQ(m->GetSenderID(), 12);
            // Objects 0 and 1 carry the rows and word 2 the reason. For event 117 they are the
            // newly selected row and the one selected before, null if there was none.
            seen.push_back({event, notify->GetObject<CHUDItem>(0), notify->GetObject<CHUDItem>(1), notify->GetWord(2)});
        });
    auto point = [&](int32_t row) {
        // The point is worked out at each call from the cell's current screen position, 3 pixels
        // inside its corner.
        const HUD_POSITION at = rows[row]->GetWindow()->GetScreenPos();
        return HUD_POSITION(at.x + 3, at.y + 3);
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Raised> expected;
    } steps[] = {
        {"left press", [&] { m_Bed.Click(point(1).x, point(1).y); },
         {{117, rows[1], nullptr, 1}, {119, rows[1], rows[1], 1}}},
        {"the selected row again", [&] { m_Bed.Click(point(1).x, point(1).y); }, {{119, rows[1], rows[1], 1}}},
        {"right press", [&] { m_Bed.RightClick(point(0).x, point(0).y); },
         {{117, rows[0], rows[1], 5}, {119, rows[0], rows[0], 5}}},
        {"double click", [&] { m_Bed.DoubleClick(point(2).x, point(2).y); }, {{120, rows[0], nullptr, 12}}},
        {"Down", [&] { m_Bed.PressKey(40); }, {{117, rows[1], rows[0], 0}}},
        {"Down", [&] { m_Bed.PressKey(40); }, {{117, rows[2], rows[1], 0}}},
        {"Down on the last row", [&] { m_Bed.PressKey(40); }, {}},
        {"Up", [&] { m_Bed.PressKey(38); }, {{117, rows[1], rows[2], 0}}},
    };
    // Selection carries over from one step to the next, so the steps cannot be reordered; only the
    // recorded events are cleared.
    for (const Step& step : steps) {
        seen.clear();
        step.act();
        EXPECT_EQ(seen, step.expected) << step.what;
    }
    m_Bed.MouseMove(point(2).x, point(2).y);
    EXPECT_EQ(view->GetRowsWindow()->GetHoveredRow(), rows[2]);
    view->SetSelectedRow(rows[0]);
    EXPECT_EQ(view->GetSelectedRow(), rows[0]);
    // Deleting the hovered and selected rows leaves neither behind.
    view->DeleteRow(rows[2], true);
    view->DeleteRow(rows[0], true);
    EXPECT_EQ(view->GetRowsWindow()->GetHoveredRow(), nullptr);
    EXPECT_EQ(view->GetSelectedRow(), nullptr);
    m_Bed.Frame();
}

TEST_F(HUDListViewTest, ShrinkingTheColumnSetDeletesExactlyTheRemovedHeaders)
{
    CHUDListView* view = MakeView(200, 300);
    view->SetColumnCount(4);
    view->SetColumn(2, 30, u"c", u"");
    view->SetColumn(3, 30, u"d", u"");
    CHUDContainer* header = view->GetHeader();
    ASSERT_EQ(header->GetChildCount(), 4);
    EXPECT_EQ(view->GetColumn(1).header->GetTips() != nullptr, true) << "a tips text becomes the tooltip";
    EXPECT_EQ(view->GetColumn(0).header->GetTips(), nullptr);
    CHUDWindow* first = view->GetColumn(0).header;
    CHUDWindow* second = view->GetColumn(1).header;
    // With four columns the valid indexes are 0 to 3, so index 4 is refused with 0 and adds no
    // header button.
    EXPECT_EQ(view->SetColumn(4, 10, u"x", u""), 0);
    EXPECT_EQ(header->GetChildCount(), 4);
    view->SetColumnCount(2);
    ASSERT_EQ(header->GetChildCount(), 2);
    // The two remaining buttons must be the same objects as before, not rebuilt ones, because
    // callers may hold their pointers.
    EXPECT_TRUE(header->HasChild(first));
    EXPECT_TRUE(header->HasChild(second));
    // Header ids are 5100 plus the column index, so 5102 belonged to the removed column 2.
    EXPECT_EQ(header->GetChildByID(5102), nullptr);
    EXPECT_EQ(view->SetColumnCaption(1, u"Lvl"), 1);
    EXPECT_EQ(static_cast<CHUDButton*>(second)->GetCaption(), u"Lvl");
    EXPECT_EQ(view->SetColumnCaption(3, u"x"), 0);
    // A cell for a column that went is refused.
    EXPECT_EQ(view->InsertItem(1, 0, MakeProbe(view->GetRowsWindow(), 5, 5), 0, 0) != nullptr, true);
    EXPECT_EQ(view->InsertItem(1, 1, MakeProbe(view->GetRowsWindow(), 5, 5), 0, 0) != nullptr, true);
    EXPECT_EQ(view->InsertItem(1, 2, MakeProbe(view->GetRowsWindow(), 5, 5), 0, 0), nullptr);
    // The ideal size shows everything: frame corners, columns, header, rows.
    view->SetHeaderHeight(10);
    const HUD_SIZE ideal = view->GetIdealSize();
    // The width is 98 and follows the columns, 50 + 40 between the frame sides, although the cells
    // are only 5 pixels wide.
    EXPECT_EQ(ideal.width, 4 + 90 + 4);
    // The height is 27. The refused cell's window is still a child of the rows window but belongs
    // to no row, so it adds nothing.
    EXPECT_EQ(ideal.height, 4 + 10 + (2 + 5 + 2) + 4);
}

} // namespace
