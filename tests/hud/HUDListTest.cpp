// The list control: its column set and header buttons, the row window's
// rows, hit test, selection by mouse and keys, hover and context menu, and
// the scroll bars that appear when the rows stop fitting.
#include <gtest/gtest.h>

#include "HUDButton.h"
#include "HUDColumnSet.h"
#include "HUDDialog.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDListWindow.h"
#include "HUDMenu.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

// EXPECT_EQ compares from inside the test library and finds this operator through the namespace of
// HUD_POSITION. It therefore stands at global scope and not in the unnamed namespace below, where
// it would not be found.
static bool operator==(const HUD_POSITION& a, const HUD_POSITION& b)
{
    return a.x == b.x && a.y == b.y;
}

namespace {

// What a window raised: event id, the two item words, the reason word.
struct Raised {
    // The id the handler was registered for, not one read from the message.
    int32_t event;
    CHUDItem* first;
    CHUDItem* second;
    uint32_t reason;
    // For a list this is its own id, 7, even when the press landed on the inner row window.
    int32_t senderId;
    // Compares all five fields, the items by address, so whole sequences of events can be checked
    // against an expected vector in one step.
    bool operator==(const Raised&) const = default;
};

// Collects events in the order they are raised. The handlers hold a pointer to this object, so it
// must not be copied or moved while it listens. Tests clear seen before each step to look at that
// step alone.
struct Recorder {
    std::vector<Raised> seen;
    void Listen(CHUDWindow* window, std::initializer_list<int32_t> events)
    {
        // Each event gets its own handler with its id captured by value, since the loop variable
        // is gone by the time the handler runs.
        for (int32_t event : events)
            window->AddEventHandler(this, event, [this, event](CHUDMessage* m) {
                // The cast is unchecked, so Listen is only for events that send a notify message
                // with items in words 0 and 1. Event 121 carries other data and gets a separate
                // handler in its test.
                auto* notify = static_cast<CHUDNotifyMessage*>(m);
                seen.push_back({event, notify->GetObject<CHUDItem>(0), notify->GetObject<CHUDItem>(1),
                                notify->GetWord(2), m->GetSenderID()});
            });
    }
};

class HUDListTest : public ::testing::Test {
protected:
    HUDListTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        GetWindowManager()->SetActiveScreen(1);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }
    // A test that stops early on a failed assertion can leave a context menu open, so popups are
    // closed while the screen and the bed still exist.
    ~HUDListTest() override { m_pScreen->ClosePopups(); }

    // A list of the given client size (the default frame has 4-pixel
    // borders) with one 80-pixel column and the rows.
    CHUDList* MakeList(int32_t clientWidth, int32_t clientHeight, std::initializer_list<const char16_t*> rows)
    {
        // The 8 added pixels are the two 4-pixel borders, so a client width of 200 gives an outer
        // width of 208. The id 7 is the sender id the recorded events are compared with.
        auto* list = new CHUDList(m_pDialog, 7, HUD_RECT(50, 60, clientWidth + 8, clientHeight + 8));
        list->SetColumnInfo(0, 80, u"Name");
        // Inserting at the current count appends, so the rows keep the order of the argument.
        for (const char16_t* row : rows)
            list->InsertItem(row, list->GetItemCount());
        return list;
    }
    // A screen point inside the row (a few pixels in).
    static HUD_POSITION RowPoint(CHUDList* list, int32_t index)
    {
        CHUDListWindow* rows = list->GetRowWindow();
        HUD_POSITION at = rows->GetScreenPos();
        // The client offset is part of the position, and it is negative once the rows have
        // scrolled. A row that was scrolled out of view therefore gives a point outside the row
        // window.
        at.x += 3 + rows->GetClientOffset().x;
        at.y += 2 + rows->GetClientOffset().y;
        // Adds the real heights of the rows above, so row 2 starts at the height of row 0 plus
        // that of row 1. The index must be that of an existing row or the row after the last.
        for (int32_t i = 0; i < index; ++i)
            at.y += list->GetItem(i)->GetSize().height;
        return at;
    }

    // Declared first, so it is ready before the constructor body creates the screen and is
    // destroyed after the other members.
    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

TEST_F(HUDListTest, TheColumnSetKeepsWidthsHeadersAndExactlyTheRemovedHeadersGo)
{
    CHUDList* list = MakeList(200, 100, {});
    ASSERT_EQ(list->GetColumnCount(), 1);
    // The header height is set before the columns, and the buttons made afterwards take it as
    // their height.
    list->SetHeaderHeight(18);
    list->SetColumnCount(4);
    // Gives the widths 10, 20, 30 and 40, which sum to 100. Column 1 therefore starts at x = 10
    // and is 20 wide, as its button shows below.
    for (int32_t column = 0; column < 4; ++column)
        ASSERT_EQ(list->SetColumnInfo(column, 10 * (column + 1), u"c"), 1);
    CHUDColumnSet& columns = list->GetColumnSet();
    EXPECT_EQ(columns.GetTotalWidth(), 100);
    EXPECT_EQ(list->GetHeader()->GetChildCount(), 4);
    CHUDWindow* kept = list->GetHeader()->GetChildByID(5101);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->GetPos().x, 10) << "header buttons sit side by side";
    EXPECT_EQ(kept->GetSize().width, 20);
    EXPECT_EQ(kept->GetSize().height, 18);

    // Setting a column again replaces its button, which keeps its id.
    ASSERT_EQ(list->SetColumnInfo(1, 25, u"again"), 1);
    EXPECT_EQ(list->GetHeader()->GetChildCount(), 4);
    EXPECT_NE(list->GetHeader()->GetChildByID(5101), nullptr);
    EXPECT_EQ(columns.GetColumn(1).caption, u"again");

    // Out of range: refused, and no button is left behind.
    EXPECT_EQ(list->SetColumnInfo(4, 10, u"x"), 0);
    EXPECT_EQ(list->SetColumnInfo(-1, 10, u"x"), 0);
    EXPECT_EQ(list->GetHeader()->GetChildCount(), 4);
    // Reading a column outside the range gives an empty one, with no header and zero width, so
    // callers need no check of their own.
    EXPECT_EQ(columns.GetColumn(9).header, nullptr);
    EXPECT_EQ(columns.GetColumn(9).width, 0);

    // Remembers the current button so that shrinking to two columns can be shown to keep this very
    // object, not to build a new one with the same id.
    CHUDWindow* second = list->GetHeader()->GetChildByID(5101);
    list->SetColumnCount(2);
    EXPECT_EQ(list->GetHeader()->GetChildCount(), 2);
    EXPECT_EQ(list->GetHeader()->GetChildByID(5100), columns.GetHeader(0));
    EXPECT_EQ(list->GetHeader()->GetChildByID(5101), second) << "the kept columns keep their buttons";
    // The two remaining widths are 10 and the 25 set later, so the total drops to 35.
    EXPECT_EQ(columns.GetTotalWidth(), 35);
    EXPECT_EQ(columns.SetColumnCount(2), 0) << "unchanged";
    EXPECT_EQ(columns.SetColumnCount(-3), 0) << "a negative count changes nothing";
    EXPECT_EQ(list->GetColumnCount(), 2);
}

TEST_F(HUDListTest, RowsInsertWithOneCellPerFurtherColumnAndAnswerLookups)
{
    CHUDList* list = MakeList(200, 100, {});
    // The first column is the row itself, so three columns mean two cells in each row.
    list->SetColumnCount(3);
    struct Case {
        int32_t index;
        bool made;
    } cases[] = {{1, false}, {-1, false}, {0, true}, {1, true}, {0, true}, {4, false}};
    // An index from 0 up to the current count is accepted. The row is named after the count before
    // the insert: r0 goes in first, r1 after it and r2 at the front, which leaves the order r2,
    // r0, r1. The last case asks for 4 with only 3 rows and is refused.
    for (const Case& c : cases) {
        CHUDListItem* row = list->InsertItem(u"r" + std::u16string(1, char16_t('0' + list->GetItemCount())), c.index);
        EXPECT_EQ(row != nullptr, c.made) << c.index;
        if (row) {
            EXPECT_EQ(row->GetCellCount(), 2);
            EXPECT_EQ(list->IndexOf(row), c.index);
        }
    }
    ASSERT_EQ(list->GetItemCount(), 3);
    EXPECT_EQ(list->GetItemText(list->GetItem(0)), u"r2");
    EXPECT_EQ(list->GetItemText(list->GetItem(1)), u"r0");
    EXPECT_EQ(list->GetItem(3), nullptr) << "index = count";
    EXPECT_EQ(list->GetItem(-1), nullptr);
    EXPECT_EQ(list->IndexOf(nullptr), -1);
    CHUDListItem* row = list->GetItem(2);
    // Column 0 answers with the row itself and column n with cell n - 1, so with two cells column
    // 3 is the first without an answer.
    EXPECT_EQ(list->GetChildItem(row, 0), row);
    EXPECT_EQ(list->GetChildItem(row, 2), row->GetCell(1));
    EXPECT_EQ(list->GetChildItem(row, 3), nullptr);
    EXPECT_EQ(list->SetItemText(row, u"renamed"), 1);
    EXPECT_EQ(list->GetItemText(row), u"renamed");
    EXPECT_EQ(list->SetItemText(nullptr, u"x"), 0);

    // Content: total column width by the sum of row heights; hit test by
    // rows from the client offset.
    CHUDListWindow* rows = list->GetRowWindow();
    const int32_t h = row->GetSize().height;
    ASSERT_GT(h, 0);
    EXPECT_EQ(rows->GetContentSize().height, 3 * h);
    EXPECT_EQ(rows->ItemFromPoint(HUD_POSITION(5, h + 1)), list->GetItem(1));
    EXPECT_EQ(rows->ItemFromPoint(HUD_POSITION(5, 3 * h + 1)), nullptr);
    // Only the first column has a width, 80, so x = 81 lies just beyond the content although the
    // window itself is 200 wide.
    EXPECT_EQ(rows->ItemFromPoint(HUD_POSITION(81, 1)), nullptr) << "right of the columns";

    list->SelectItemAt(1);
    EXPECT_EQ(list->GetSelectedItem(), list->GetItem(1));
    EXPECT_EQ(list->SelectItemAt(7), nullptr);
    EXPECT_EQ(list->GetSelectedItem(), list->GetItem(1)) << "an index outside keeps the selection";
    // Clearing must drop the selection too, or the list would go on pointing at a deleted row.
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    EXPECT_EQ(list->GetSelectedItem(), nullptr);
    EXPECT_EQ(rows->GetContentSize().height, 0);
}

TEST_F(HUDListTest, MousePressesSelectAndReportUnderTheListsId)
{
    CHUDList* list = MakeList(200, 200, {u"alpha", u"beta", u"gamma"});
    Recorder recorder;
    recorder.Listen(list, {117, 119, 120});
    CHUDListItem* a = list->GetItem(0);
    CHUDListItem* b = list->GetItem(1);

    // The steps share one list and build on each other: the previous item in the right press is
    // beta because the first step selected it. Each action is a function, so its screen point is
    // worked out when the step runs.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<Raised> expected;
    } steps[] = {
        {"left press on beta", [&] { m_Bed.Click(RowPoint(list, 1).x, RowPoint(list, 1).y); },
         {{117, b, nullptr, 1, 7}, {119, b, b, 1, 7}}},
        {"pressing the selected row again", [&] { m_Bed.Click(RowPoint(list, 1).x, RowPoint(list, 1).y); },
         {{119, b, b, 1, 7}}},
        {"right press on alpha", [&] { m_Bed.RightClick(RowPoint(list, 0).x, RowPoint(list, 0).y); },
         {{117, a, b, 5, 7}, {119, a, a, 5, 7}}},
        {"double click", [&] { m_Bed.DoubleClick(RowPoint(list, 2).x, RowPoint(list, 2).y); },
         {{120, list->GetItem(2), nullptr, 12, 7}}},
        {"below the rows", [&] { m_Bed.Click(RowPoint(list, 0).x, RowPoint(list, 0).y + 150); }, {}},
    };
    for (const Step& step : steps) {
        recorder.seen.clear();
        step.act();
        EXPECT_EQ(recorder.seen, step.expected) << step.what;
    }

    // Without right-button selection a right press changes nothing, yet the
    // release still opens the context menu over the selection.
    list->SetRightButtonSelects(false);
    // The menu has no parent, so the test owns it and deletes it at the end.
    auto* menu = new CHUDMenu(nullptr, 900, HUD_RECT());
    menu->InsertItem(u"Open", 1, 0);
    list->SetContextMenu(menu);
    EXPECT_EQ(list->GetContextMenu(), menu);
    recorder.seen.clear();
    const HUD_POSITION at = RowPoint(list, 2);
    m_Bed.RightClick(at.x, at.y);
    EXPECT_TRUE(recorder.seen.empty());
    // The press landed on the third row, yet alpha stays selected, which also shows that the
    // earlier double click on gamma did not select it.
    EXPECT_EQ(list->GetSelectedItem(), a);
    EXPECT_TRUE(m_pScreen->IsPopup(menu));
    EXPECT_EQ(menu->GetPos(), at);
    // The order matters: the screen has to let go of the menu before it is deleted.
    m_pScreen->ClosePopups();
    delete menu;
}

TEST_F(HUDListTest, ArrowKeysStepTheSelectionAndStopAtTheEnds)
{
    CHUDList* list = MakeList(200, 200, {u"a", u"b", u"c"});
    Recorder recorder;
    recorder.Listen(list, {117, 119});
    // Focus: a press on the list hands it to the row window.
    m_Bed.MouseMove(RowPoint(list, 0).x, RowPoint(list, 0).y + 150);
    // The point lies below the last row but inside the 200-pixel client, so the list gets the
    // focus while nothing is selected. The keys below then start without a selection.
    m_Bed.Click(RowPoint(list, 0).x, RowPoint(list, 0).y + 150);
    ASSERT_EQ(list->GetSelectedItem(), nullptr);
    CHUDListItem* rows[3] = {list->GetItem(0), list->GetItem(1), list->GetItem(2)};

    // Selection by key raises 117 with reason 0 and no 119, since no press took place. The steps
    // run in sequence, each starting from the selection the one before it left.
    struct Step {
        int32_t key;
        std::vector<Raised> expected;
        CHUDListItem* selected;
    } steps[] = {
        {38, {}, nullptr},                                 // Up without a selection: nothing
        {40, {{117, rows[0], nullptr, 0, 7}}, rows[0]},    // Down without one: the first row
        {40, {{117, rows[1], rows[0], 0, 7}}, rows[1]},
        {40, {{117, rows[2], rows[1], 0, 7}}, rows[2]},
        {40, {}, rows[2]},                                 // the last row stays
        {38, {{117, rows[1], rows[2], 0, 7}}, rows[1]},
    };
    for (const Step& step : steps) {
        recorder.seen.clear();
        // The key counts as handled even at the first or last row, where the selection does not
        // move, so it is not passed on from there.
        EXPECT_EQ(m_Bed.PressKey(step.key), 1) << "the arrow keys are always taken";
        EXPECT_EQ(recorder.seen, step.expected) << step.key;
        EXPECT_EQ(list->GetSelectedItem(), step.selected);
    }
}

TEST_F(HUDListTest, HoverFollowsThePointerAndLeavesWithIt)
{
    CHUDList* list = MakeList(200, 200, {u"a", u"b"});
    CHUDListWindow* rows = list->GetRowWindow();
    m_Bed.MouseMove(RowPoint(list, 1).x, RowPoint(list, 1).y);
    EXPECT_EQ(rows->GetHoveredItem(), list->GetItem(1));
    m_Bed.MouseMove(RowPoint(list, 0).x, RowPoint(list, 0).y);
    EXPECT_EQ(rows->GetHoveredItem(), list->GetItem(0));
    m_Bed.MouseMove(RowPoint(list, 0).x, RowPoint(list, 0).y + 150);
    EXPECT_EQ(rows->GetHoveredItem(), nullptr) << "below the rows";
    m_Bed.MouseMove(RowPoint(list, 0).x, RowPoint(list, 0).y);
    // The list covers x from 50 to 258 and y from 60 to 268, so this point is well outside it.
    m_Bed.MouseMove(700, 500);
    EXPECT_EQ(rows->GetHoveredItem(), nullptr) << "the pointer left the list";
    m_Bed.MouseMove(RowPoint(list, 1).x, RowPoint(list, 1).y);
    // The pointer is still over the row when it is deleted. The hover must be cleared by the
    // deletion itself, since no mouse move follows to correct it.
    list->DeleteAllItems();
    EXPECT_EQ(rows->GetHoveredItem(), nullptr);
}

TEST_F(HUDListTest, OverflowingRowsMakeTheVerticalBarOnceAndScrollTheRows)
{
    CHUDList* list = MakeList(100, 40, {u"a"});
    EXPECT_EQ(list->GetVScrollBar(), nullptr) << "rows that fit show no bar";
    // Six rows now exceed the 40-pixel client height, so the inserts themselves bring up the bar,
    // with no frame drawn in between.
    for (int i = 0; i < 5; ++i)
        list->InsertItem(u"more", 0);
    CHUDScrollBar* bar = list->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetID(), 5003);
    EXPECT_TRUE(bar->IsVisible());
    // The single 80-pixel column still fits in the 100-pixel client beside the vertical bar, so no
    // horizontal one is needed.
    EXPECT_EQ(list->GetHScrollBar(), nullptr);
    list->InsertItem(u"more", 0);
    EXPECT_EQ(list->GetVScrollBar(), bar) << "made once, then reused";
    // The header, the row window and the one vertical bar. A second bar made by the last insert
    // would raise the count.
    EXPECT_EQ(list->GetChildCount(), 3);

    const int32_t rowHeight = list->GetItem(0)->GetSize().height;
    const int32_t content = 7 * rowHeight;
    int32_t minimum = -1, maximum = -1;
    bar->GetScrollRange(minimum, maximum);
    EXPECT_EQ(minimum, 0);
    // The upper end of the range is the full content height, seven rows, with the visible 40
    // pixels given separately as the page size.
    EXPECT_EQ(maximum, content);
    EXPECT_EQ(bar->GetPageSize(), 40);
    // Measured from the list's outer corner: 4 pixels of border plus the client width, less the
    // bar's own width, puts the bar flush with the right edge. The row window gives up exactly
    // that width.
    EXPECT_EQ(bar->GetPos(), HUD_POSITION(4 + 100 - bar->GetSize().width, 4));
    EXPECT_EQ(list->GetRowWindow()->GetSize().width, 100 - bar->GetSize().width);

    // The wheel moves the bar and the rows with it.
    m_Bed.MouseMove(RowPoint(list, 0).x, RowPoint(list, 0).y);
    // A wheel value of -20 moves the bar by 20, and the rows shift by the same amount upward,
    // which makes their offset -20.
    m_Bed.Wheel(-20);
    EXPECT_EQ(bar->GetScrollPos(), 20);
    EXPECT_EQ(list->GetRowWindow()->GetClientOffset().y, -20);
    // Clicks then hit the scrolled rows.
    Recorder recorder;
    recorder.Listen(list, {119});
    const HUD_POSITION top = list->GetRowWindow()->GetScreenPos();
    // The window's screen position does not move with scrolling, so this click near its top lands
    // about 20 pixels into the content. With rows 16 pixels high, for example, 20 / 16 gives row
    // 1.
    m_Bed.Click(top.x + 3, top.y + 1);
    ASSERT_EQ(recorder.seen.size(), 1u);
    EXPECT_EQ(recorder.seen[0].first, list->GetItem(20 / rowHeight));

    // Emptied, the rows fit again and the bar hides.
    list->DeleteAllItems();
    // The bar is hidden, not deleted, so the pointer taken earlier is still valid here. The offset
    // has to return to zero, or later rows would appear shifted.
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(list->GetRowWindow()->GetClientOffset(), HUD_POSITION(0, 0));
}

TEST_F(HUDListTest, TheHeaderScrollsSidewaysWithTheRowsAndReportsClicksOnlyToAHandler)
{
    CHUDList* list = MakeList(100, 100, {u"a"});
    list->SetHeaderHeight(20);
    list->SetColumnCount(2);
    list->SetColumnInfo(1, 90, u"Level");
    CHUDScrollBar* bar = list->GetHScrollBar();
    ASSERT_NE(bar, nullptr) << "170 pixels of columns in 100";
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(bar->GetID(), 5002);
    int32_t minimum = 0, maximum = 0;
    bar->GetScrollRange(minimum, maximum);
    EXPECT_EQ(maximum, 170);

    // A bar move reports 122; the list shifts rows and header alike.
    HUD_EVENT_HANDLER* record = bar->GetEventHandler(122);
    ASSERT_NE(record, nullptr);
    CHUDNotifyMessage moved(122, bar, bar->GetID());
    moved.SetWord(0, 30);
    record->method(&moved);
    EXPECT_EQ(list->GetRowWindow()->GetClientOffset().x, -30);
    // The header follows the rows only sideways. Its vertical offset stays at 0 so that it remains
    // in view.
    EXPECT_EQ(list->GetHeader()->GetClientOffset(), HUD_POSITION(-30, 0));

    // Header clicks: nothing without a handler for 121.
    auto* header = static_cast<CHUDButton*>(list->GetHeader()->GetChildByID(5101));
    ASSERT_NE(header, nullptr);
    // With no handler registered for 121, this click has to pass without any effect. The same
    // button is then clicked again with one in place.
    header->Click();
    Recorder recorder;
    list->AddEventHandler(&recorder, 121, [&recorder](CHUDMessage* m) {
        recorder.seen.push_back({121, nullptr, nullptr, static_cast<CHUDNotifyMessage*>(m)->GetData(), m->GetSenderID()});
    });
    header->Click();
    ASSERT_EQ(recorder.seen.size(), 1u);
    // The message data is the id of the clicked header button, 5100 plus the column index, while
    // the sender is the list itself.
    EXPECT_EQ(recorder.seen[0].reason, 5101u);
    EXPECT_EQ(recorder.seen[0].senderId, 7);
}

TEST_F(HUDListTest, FitLastColumnWidensOnlyWhenTheColumnsLeaveRoom)
{
    CHUDList* list = MakeList(200, 100, {});
    list->SetColumnCount(2);
    list->SetColumnInfo(1, 50, u"b");
    // The columns take 80 + 50 = 130 of 200 pixels, and the last one receives the remaining 70,
    // which makes it 120. In the second call 300 + 120 already exceeds 200, so nothing is changed.
    list->FitLastColumn();
    EXPECT_EQ(list->GetColumnWidth(1), 120);
    EXPECT_EQ(list->GetColumnSet().GetTotalWidth(), 200);
    list->SetColumnInfo(0, 300, u"a");
    list->FitLastColumn();
    EXPECT_EQ(list->GetColumnWidth(1), 120) << "wider than the client: unchanged";
}

} // namespace

namespace {

// The row frames by hover and selection, told apart by their textures.
TEST(HUDListRowFrames, HoveredSelectedOrBothRowsTakeTheirSplitStyle)
{
    CHudTestBed::Options options;
    // Booting is put off so that the textures and the style sheet can be written first. Boot then
    // reads them, and styles added afterwards would not be known.
    options.boot = false;
    CHudTestBed bed(options);
    std::string splits = HudFixtures::BaseSplitStyles();
    const int32_t ids[] = {2110, 2111, 2112};
    for (int32_t id : ids) {
        const std::string file = "HUD/Textures/row" + std::to_string(id) + ".png";
        // Each image is one solid colour, 16 x 16 = 256 opaque pixels with the style id in the
        // colour bits, so the three files differ in content as well as in name.
        bed.WriteImage(file, 16, 16, std::vector<uint32_t>(256, 0xFF000000u | uint32_t(id)));
        splits += HudFixtures::SplitStyle(id, "HUD\\Textures\\row" + std::to_string(id) + ".png", 4, 8);
    }
    // The sheet holds the base styles together with the three row styles, as the other controls
    // still need theirs.
    bed.WriteFile("HUD/SplitStyle.xml", HudFixtures::Sheet(splits));
    ASSERT_EQ(bed.Boot(), 1);
    auto* screen = new CHUDScreen(1, "ScreenTest");
    GetWindowManager()->AddScreen(screen);
    GetWindowManager()->SetActiveScreen(1);
    auto* dialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
    screen->AddWindow(dialog);
    auto* list = new CHUDList(dialog, 7, HUD_RECT(50, 60, 208, 108));
    list->SetColumnInfo(0, 80, u"Name");
    list->InsertItem(u"a", 0);
    list->InsertItem(u"b", 1);
    // Draws are matched to styles by texture handle, which works because each of the three styles
    // has a file of its own.
    auto texture = [](int32_t id) { return GetHUDRes()->GetSplitStyle(id)->states[0][0].texture; };
    // The row frames drawn in a frame, by style id.
    auto drawn = [&] {
        std::vector<int32_t> out;
        // One style may be drawn in several pieces with the same texture, so repeats in a row
        // count once. The result keeps the drawing order, which lets a test tell the upper row
        // from the lower one.
        for (const CRecordedDraw& draw : bed.Frame().m_Draws)
            for (int32_t id : ids)
                if (draw.m_hTexture == texture(id) && (out.empty() || out.back() != id))
                    out.push_back(id);
        return out;
    };
    const HUD_POSITION top = list->GetRowWindow()->GetScreenPos();
    const int32_t h = list->GetItem(0)->GetSize().height;
    // A row that is neither hovered nor selected draws none of the three frames.
    EXPECT_TRUE(drawn().empty());
    bed.MouseMove(top.x + 3, top.y + 2);
    EXPECT_EQ(drawn(), std::vector<int32_t>{2110}) << "hovered only";
    list->SelectItemAt(0);
    EXPECT_EQ(drawn(), std::vector<int32_t>{2112}) << "hovered and selected";
    bed.MouseMove(top.x + 3, top.y + h + 2);
    // Row 0 keeps its selection frame, 2111, while the hover frame, 2110, moves to row 1. The
    // vector's order shows that rows are drawn from top to bottom.
    EXPECT_EQ(drawn(), (std::vector<int32_t>{2111, 2110})) << "selected above, hovered below";
    // Disabled, the rows still show; the render state reaches the cells.
    list->Enable(false);
    EXPECT_FALSE(drawn().empty());
}

} // namespace
