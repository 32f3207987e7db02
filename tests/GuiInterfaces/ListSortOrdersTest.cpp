// The list views' column orders: the consignment sale list, the server list,
// the member lists and the activity lists, one table per list, read through
// real list-view rows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include <DataRecords.h>

#include "HUDDialog.h"
#include "HUDLVItem.h"
#include "HUDLVWindow.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "ListSortOrders.h"

namespace {

// One cell of a test row: a label caption, its control's user value, the
// cell's data and user words, and the sale properties (-1: not set).
struct ListOrdersCell {
    std::u16string caption;
    uint32_t controlValue = 0;
    uint32_t data = 0;
    // The activity tests store a record's address here, and null stands for a row without a
    // record.
    uintptr_t userWord = 0;
    // AddRow writes the property from 0 upwards, so 0 is a real value and a negative one leaves
    // the property absent.
    int32_t remainTime = -1;
    int32_t price = -1;
};

// Builds one eight-column list view inside a live screen and dialog. A test adds rows with AddRow,
// then either sorts the view and reads RowIds, or calls an order directly on the row heads that
// AddRow returned.
class ListSortOrdersTest : public ::testing::Test {
protected:
    ListSortOrdersTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenSortOrders");
        GetWindowManager()->AddScreen(m_pScreen);
        GetWindowManager()->SetActiveScreen(1);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
        m_pView = new CHUDListView(m_pDialog, 12, HUD_RECT(0, 0, 600, 400));
        // Eight columns fit the widest rows used here, whose cells run from column 0 to column 7.
        m_pView->SetColumnCount(8);
        for (int32_t column = 0; column < 8; ++column)
            m_pView->SetColumn(column, 60, u"", u"");
    }

    // Inserts one item per cell, the cell's index being its column, and returns the column 0 item,
    // which the orders take as the row. Fewer than eight cells leave the later columns without an
    // item; an empty vector gives null.
    CHUDLVItem* AddRow(int32_t rowId, const std::vector<ListOrdersCell>& cells)
    {
        CHUDLVItem* head = nullptr;
        for (size_t column = 0; column < cells.size(); ++column) {
            const ListOrdersCell& cell = cells[column];
            CHUDLabel* label = m_pView->CreateCellLabel(int32_t(column), cell.caption, 0);
            // The control value sits on the label, while the user word and data go to the list
            // item below, so an order that reads the wrong place gets a different number.
            label->SetWindowData(cell.controlValue);
            if (cell.remainTime >= 0)
                label->GetProperties().SetInt("SaleRemainTime", cell.remainTime);
            if (cell.price >= 0)
                label->GetProperties().SetInt("SalePrice", cell.price);
            CHUDLVItem* item = m_pView->InsertItem(rowId, int32_t(column), label, cell.userWord, cell.data);
            if (!head)
                head = item;
        }
        return head;
    }
    // Reads the ids from top to bottom in the view's present order. It looks at column 0, so each
    // row needs at least one cell.
    std::vector<int32_t> RowIds() const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < m_pView->GetRowCount(); ++i)
            ids.push_back(m_pView->GetItemAt(i, 0)->GetRowID());
        return ids;
    }

    // As a member it is constructed before the constructor body runs, which already needs the
    // window manager.
    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    CHUDListView* m_pView = nullptr;
};

// Makes a cell for the sale state column: the state is the label's control value and the time left
// is a property.
ListOrdersCell SaleState(uint32_t state, int32_t remain)
{
    ListOrdersCell cell;
    cell.controlValue = state;
    cell.remainTime = remain;
    return cell;
}

ListOrdersCell Caption(const char16_t* text)
{
    ListOrdersCell cell;
    cell.caption = text;
    return cell;
}

ListOrdersCell Data(uint32_t data)
{
    ListOrdersCell cell;
    cell.data = data;
    return cell;
}

} // namespace

TEST_F(ListSortOrdersTest, SaleStateSortsSoldBeforeExpiredBeforeOnSaleWhateverTheTimeLeft)
{
    SetListOrders(m_pView, SaleListOrders);
    AddRow(1, {{}, Caption(u"b"), SaleState(2, 9000)});
    AddRow(2, {{}, Caption(u"a"), SaleState(1, 10)});
    AddRow(3, {{}, Caption(u"c"), SaleState(0, 1)});
    AddRow(4, {{}, Caption(u"d"), SaleState(1, 500)});
    AddRow(5, {{}, Caption(u"e"), SaleState(0, 99999)});
    // Rows 3 and 5 have state 0, rows 2 and 4 state 1, row 1 state 2. Row 1 comes last despite its
    // 9000 left, and row 5 with 99999 precedes row 3 with 1.
    m_pView->SortByColumn(2);
    // Equal states: the longer time left first.
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{5, 3, 4, 2, 1}));
    // Names replace the state order completely: a, b, c, d, e belong to rows 2, 1, 3, 4, 5.
    m_pView->SortByColumn(1);
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{2, 1, 3, 4, 5}));
}

TEST_F(ListSortOrdersTest, SaleRelationsOnEqualKeys)
{
    ListOrdersCell priced;
    priced.price = 2000000000;
    ListOrdersCell cheap;
    cheap.price = 3;
    // The two rows differ just in price, so columns 1 and 2 meet equal keys while column 3 still
    // has 3 against 2000000000 to compare.
    CHUDLVItem* a = AddRow(1, {{}, Caption(u"same"), SaleState(1, 60), cheap});
    CHUDLVItem* b = AddRow(2, {{}, Caption(u"same"), SaleState(1, 60), priced});
    // Same state and time: false both ways, the stable sort keeps the rows.
    EXPECT_FALSE(SaleListOrders[2](a, b));
    EXPECT_FALSE(SaleListOrders[2](b, a));
    // Same name: the row identity decides, one way only.
    EXPECT_NE(SaleListOrders[1](a, b), SaleListOrders[1](b, a));
    EXPECT_EQ(SaleListOrders[1](a, b), RowIdentityBefore(a, b));
    EXPECT_TRUE(SaleListOrders[3](a, b));
    EXPECT_FALSE(SaleListOrders[3](b, a));
    // A row never precedes itself; the stable sort depends on that.
    EXPECT_FALSE(SaleListOrders[3](a, a));
}

TEST_F(ListSortOrdersTest, SalePriceIsSignedAndMissingPropertiesReadZero)
{
    ListOrdersCell negative;
    // Zero makes AddRow create the property. A negative price could not go in this way, because
    // AddRow skips it, so -7 is written over it afterwards.
    negative.price = 0;
    CHUDLVItem* a = AddRow(1, {{}, {}, {}, negative});
    // The property holds a signed price.
    CHUDLVItem* b = AddRow(2, {{}, {}, {}, {}});
    // Read as unsigned, -7 would become a huge number and sort after the missing price, which
    // counts as 0.
    GetRowCell(a, 3)->GetWindow()->GetProperties().SetInt("SalePrice", -7);
    EXPECT_TRUE(SaleListOrders[3](a, b)) << "-7 before a missing price (0)";
    EXPECT_FALSE(SaleListOrders[3](b, a));
}

TEST_F(ListSortOrdersTest, ServerLevelColumnPutsTheHigherLevelFirstAndKeepsEqualOnesInOrder)
{
    // The level is the data word of column 4, hence the four blank cells in front of it.
    CHUDLVItem* a = AddRow(1, {{}, {}, {}, {}, Data(30)});
    CHUDLVItem* b = AddRow(2, {{}, {}, {}, {}, Data(30)});
    CHUDLVItem* c = AddRow(3, {{}, {}, {}, {}, Data(50)});
    // Three cells only, so there is no item at all in column 4 and the order has to cope with a
    // missing cell.
    CHUDLVItem* shortRow = AddRow(4, {{}, {}, {}});
    EXPECT_FALSE(ServerListOrders[4](a, b));
    EXPECT_FALSE(ServerListOrders[4](b, a));
    EXPECT_TRUE(ServerListOrders[4](c, a)) << "the higher level first";
    EXPECT_FALSE(ServerListOrders[4](a, c));
    EXPECT_TRUE(ServerListOrders[4](a, shortRow)) << "a row without the level last";
    EXPECT_FALSE(ServerListOrders[4](shortRow, a));
    SetListOrders(m_pView, ServerListOrders);
    m_pView->SortByColumn(4);
    // Levels 50, 30, 30 and none give 3, 1, 2, 4. Rows 1 and 2 tie and stay in the order they were
    // added.
    EXPECT_EQ(RowIds(), (std::vector<int32_t>{3, 1, 2, 4}));
}

TEST_F(ListSortOrdersTest, ServerColumnsReadTheirOwnCells)
{
    SetListOrders(m_pView, ServerListOrders);
    ListOrdersCell state2;
    state2.controlValue = 2;
    ListOrdersCell state0;
    ListOrdersCell state3;
    state3.controlValue = 3;
    // Column 0 is compared by control value, columns 1 and 3 by caption and column 2 by data. The
    // keys give different orders in columns 0, 1 and 2, so reading a neighbour's cell there shows
    // up.
    AddRow(1, {state2, Caption(u"beta"), Data(3), Caption(u"z")});
    AddRow(2, {state0, Caption(u"gamma"), Data(1), Caption(u"x")});
    AddRow(3, {state3, Caption(u"alpha"), Data(2), Caption(u"y")});
    const struct {
        int32_t column;
        // Column 0 holds 2, 0, 3 for rows 1 to 3, giving 2, 1, 3. Column 1 sorts alpha, beta,
        // gamma into 3, 1, 2. Column 2 holds 3, 1, 2 and column 3 z, x, y, both giving 2, 3, 1.
        std::vector<int32_t> ids;
    } cases[] = {{0, {2, 1, 3}}, {1, {3, 1, 2}}, {2, {2, 3, 1}}, {3, {2, 3, 1}}};
    for (const auto& c : cases) {
        m_pView->SortByColumn(c.column);
        EXPECT_EQ(RowIds(), c.ids) << "column " << c.column;
        // Sorting the same column again must keep the order and not flip it to descending.
        m_pView->SortByColumn(c.column);
        EXPECT_EQ(RowIds(), c.ids) << "column " << c.column << ", sorted again";
    }
}

TEST_F(ListSortOrdersTest, MemberListsFallBackToTheirBaseOrder)
{
    // Rows: column 0 name, columns 1-7 keys; ties on the key fall back.
    auto member = [](const char16_t* name, uint32_t memberValue, uint32_t level, uint32_t score) {
        ListOrdersCell head = Caption(name);
        // The member value belongs to the name cell's label; the level is the data of column 1,
        // and the score the data of columns 6 and 7.
        head.controlValue = memberValue;
        return std::vector<ListOrdersCell>{head, Data(level), {}, {}, {}, {}, Data(score), Data(score)};
    };
    // Anna and bert tie on level and score, but names and member values disagree: anna is first by
    // name, bert by value (1 against 9). Each tie therefore reveals which fallback a list uses.
    CHUDLVItem* anna = AddRow(1, member(u"anna", 9, 10, 5));
    CHUDLVItem* bert = AddRow(2, member(u"bert", 1, 10, 5));
    // The score is 4294967295 unsigned and -1 signed. Ascending unsigned and descending signed
    // orders both put anna's 5 ahead of it, which the two column 6 cases check.
    CHUDLVItem* carl = AddRow(3, member(u"carl", 5, 20, 0xFFFFFFFF));
    const struct {
        const char* what;
        HUDLVCompare compare;
        CHUDLVItem* first;
        CHUDLVItem* second;
        bool expected;
    } cases[] = {
        {"clan level tie: names", ClanMemberOrders[1], anna, bert, true},
        {"clan level tie: names, reversed", ClanMemberOrders[1], bert, anna, false},
        {"clan column 6 tie: member value", ClanMemberOrders[6], bert, anna, true},
        {"clan column 6 tie: member value, reversed", ClanMemberOrders[6], anna, bert, false},
        {"clan column 6 unsigned", ClanMemberOrders[6], anna, carl, true},
        {"gang column 6 descending signed: -1 last", GangMemberOrders[6], anna, carl, true},
        {"gang column 6 tie: names", GangMemberOrders[6], anna, bert, true},
        {"gang level", GangMemberOrders[1], carl, anna, false},
        {"friend level tie: names", FriendListOrders[1], anna, bert, true},
        {"blacklist names", BlackListOrders[0], bert, anna, false},
        {"battle level tie: member value", GangBattleChooseOrders[1], bert, anna, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.compare(c.first, c.second), c.expected) << c.what;
}

TEST_F(ListSortOrdersTest, ActivityListsOrderByPriorityAndByStarsThenStartHour)
{
    auto make = [](uint32_t info, uint32_t priority, int32_t stars, const char* time) {
        auto record = std::make_unique<ActivityTypeTemplate>();
        std::memset(record.get(), 0, sizeof(ActivityTypeTemplate));
        record->nInfoID = info;
        record->nPriority = priority;
        record->iExperienceStar = stars;
        // At most size minus one characters are copied, and the zeroed last byte keeps the text
        // terminated.
        std::strncpy(record->szTime, time, sizeof(record->szTime) - 1);
        return record;
    };
    // These pointers own the records while the rows carry bare addresses, so they must live until
    // the last comparison.
    auto high = make(7, 5, 2, "08:00");
    auto low = make(3, 1, 2, "x all day");
    auto twin = make(9, 5, 2, "20:00");
    auto row = [&](int32_t id, const ActivityTypeTemplate* record) {
        ListOrdersCell cell;
        cell.userWord = reinterpret_cast<uintptr_t>(record);
        return AddRow(id, {cell, cell});
    };
    CHUDLVItem* a = row(1, high.get());
    CHUDLVItem* b = row(2, low.get());
    CHUDLVItem* c = row(3, twin.get());
    CHUDLVItem* none = row(4, nullptr);
    // Priority 5 goes before priority 1, although the second record has the lower info id (3
    // against 7).
    EXPECT_TRUE(QuitActivityOrder(a, b));
    EXPECT_FALSE(QuitActivityOrder(b, a));
    EXPECT_TRUE(QuitActivityOrder(a, c)) << "equal priority: the lower info id";
    EXPECT_FALSE(QuitActivityOrder(a, a)) << "equal info ids answer false";
    // A row without a record goes after one with a record; the null item below is treated the same
    // way.
    EXPECT_TRUE(QuitActivityOrder(a, none));
    EXPECT_FALSE(QuitActivityOrder(none, a));
    EXPECT_FALSE(QuitActivityOrder(nullptr, a));
    EXPECT_TRUE(QuitActivityOrder(a, nullptr));
    // Equal stars: a text that does not start with digits reads hour 0.
    EXPECT_TRUE(DailyActivityOrder(b, a));
    // Stars are equal again, so hour 8 comes before hour 20.
    EXPECT_TRUE(DailyActivityOrder(a, c));
    EXPECT_FALSE(DailyActivityOrder(a, a));
    // The second argument is the size of the text with its terminator. "08:30" gives 8, while a
    // lone digit such as "7" is not taken as an hour and gives 0.
    EXPECT_EQ(ActivityStartHour("08:30", 6), 8);
    EXPECT_EQ(ActivityStartHour("7", 2), 0);
}

// Every column order of every list is a strict weak order, as the list's
// stable sort needs: never true for a row and itself, never true both ways,
// transitive, and rows it cannot tell apart are so transitively. Checked over
// rows with equal, different and missing cells, and for the activity orders
// rows with equal, different and missing records.
TEST_F(ListSortOrdersTest, EveryColumnOrderIsAStrictWeakOrder)
{
    auto make = [](uint32_t info, uint32_t priority, int32_t stars, const char* time) {
        auto record = std::make_unique<ActivityTypeTemplate>();
        std::memset(record.get(), 0, sizeof(ActivityTypeTemplate));
        record->nInfoID = info;
        record->nPriority = priority;
        record->iExperienceStar = stars;
        std::strncpy(record->szTime, time, sizeof(record->szTime) - 1);
        return record;
    };
    std::vector<std::unique_ptr<ActivityTypeTemplate>> records;
    // The first two records have equal fields but different addresses, so an order that compared
    // addresses would tell them apart.
    records.push_back(make(7, 5, 2, "08:00"));
    records.push_back(make(7, 5, 2, "08:00"));
    records.push_back(make(3, 1, 2, "20:00"));
    records.push_back(make(9, 5, 4, "x"));
    records.push_back(make(2, 1, 4, "08:00"));

    std::vector<CHUDLVItem*> plain;
    auto row = [](const char16_t* name, uint32_t value, uint32_t data, int32_t remain, int32_t price) {
        ListOrdersCell head = Caption(name);
        head.controlValue = value;
        // The head cell gets no price, whereas the seven cells after it carry the name, value,
        // data, time and price alike, so whichever column an order reads finds a key.
        head.remainTime = remain;
        ListOrdersCell cell = Data(data);
        cell.caption = name;
        cell.controlValue = value;
        cell.remainTime = remain;
        cell.price = price;
        return std::vector<ListOrdersCell>{head, cell, cell, cell, cell, cell, cell, cell};
    };
    // Rows 1 and 2 match in everything but their row id.
    plain.push_back(AddRow(1, row(u"anna", 1, 30, 10, 5)));
    plain.push_back(AddRow(2, row(u"anna", 1, 30, 10, 5)));
    plain.push_back(AddRow(3, row(u"bert", 2, 50, 0, 7)));
    // The data is the largest unsigned value and -1 when read signed. The price of -1 is not
    // stored, so this row also stands for a missing price.
    plain.push_back(AddRow(4, row(u"carl", 0, 0xFFFFFFFF, 20, -1)));
    plain.push_back(AddRow(5, row(u"", 3, 10, -1, 3)));
    // Three blank cells leave columns 3 to 7 without items.
    plain.push_back(AddRow(6, {{}, {}, {}}));
    std::vector<CHUDLVItem*> activities;
    for (size_t i = 0; i < records.size(); ++i) {
        ListOrdersCell cell;
        cell.userWord = reinterpret_cast<uintptr_t>(records[i].get());
        activities.push_back(AddRow(int32_t(10 + i), {cell, cell}));
    }
    ListOrdersCell none;
    // Two kinds of nothing are covered: a row whose record is null, and below it no row item at
    // all.
    activities.push_back(AddRow(20, {none, none}));
    activities.push_back(nullptr);

    const struct {
        const char* name;
        std::span<const HUDLVCompare> orders;
        const std::vector<CHUDLVItem*>* rows;
    } tables[] = {
        {"sale", SaleListOrders, &plain},           {"server", ServerListOrders, &plain},
        {"friend", FriendListOrders, &plain},       {"enemy", EnemyListOrders, &plain},
        {"clan", ClanMemberOrders, &plain},         {"gang", GangMemberOrders, &plain},
        {"blacklist", BlackListOrders, &plain},     {"battle", GangBattleChooseOrders, &plain},
        {"revenge", RevengeListOrders, &plain},     {"quit activities", QuitActivityOrders, &activities},
        {"daily activities", DailyActivityOrders, &activities},
    };
    for (const auto& table : tables) {
        for (size_t column = 0; column < table.orders.size(); ++column) {
            const HUDLVCompare less = table.orders[column];
            // A table may hold null for a column; calling that entry would crash, so it is
            // skipped.
            if (!less)
                continue;
            SCOPED_TRACE(testing::Message() << table.name << " column " << column);
            const std::vector<CHUDLVItem*>& rows = *table.rows;
            // Two rows count as the same when neither precedes the other, which need not mean that
            // their keys are equal.
            const auto same = [less](CHUDLVItem* x, CHUDLVItem* y) { return !less(x, y) && !less(y, x); };
            // Tries every triple, repeats included: 216 for the six plain rows and 343 for the
            // seven activity entries.
            for (CHUDLVItem* a : rows) {
                EXPECT_FALSE(less(a, a)) << "irreflexive";
                for (CHUDLVItem* b : rows) {
                    EXPECT_FALSE(less(a, b) && less(b, a)) << "asymmetric";
                    for (CHUDLVItem* c : rows) {
                        if (less(a, b) && less(b, c)) {
                            EXPECT_TRUE(less(a, c)) << "transitive";
                        }
                        // Catches what the other checks let through. If a missing level tied with
                        // both 30 and 50 while those two still differed, the order would be
                        // asymmetric and transitive, yet a stable sort could not place the rows
                        // consistently.
                        if (same(a, b) && same(b, c)) {
                            EXPECT_TRUE(same(a, c)) << "equivalence transitive";
                        }
                    }
                }
            }
        }
    }
}
