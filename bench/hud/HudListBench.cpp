// The list view's costs: filling it with 500 rows of five label cells, and a
// header-click sort of 1,000 rows with the relayout that follows.
#include <benchmark/benchmark.h>

#include <string>

#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDLVItem.h"
#include "HudTestBed.h"

namespace {

constexpr int32_t kColumns = 5;

// A strict comparison: two items with equal data are not before one another in either direction,
// as a sort needs.
bool ByData(CHUDLVItem* a, CHUDLVItem* b)
{
    return a->GetData() < b->GetData();
}

CHUDListView* MakeView(CHUDDialog& dialog)
{
    // Callers use the view only while its dialog lives, and never delete it themselves.
    auto* view = new CHUDListView(&dialog, 1, HUD_RECT(0, 0, 500, 400));
    view->SetColumnCount(kColumns);
    for (int32_t column = 0; column < kColumns; ++column)
        view->SetColumn(column, 90, u"Column", u"");
    return view;
}

void Fill(CHUDListView* view, int32_t rows)
{
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < kColumns; ++column) {
            // The text is all ASCII digits, so widening it character by character is enough.
            const std::string text = std::to_string(row * 7 % 1009);
            CHUDLabel* label = view->CreateCellLabel(column, std::u16string(text.begin(), text.end()), 0x88);
            // 7919 shares no factor with 1000, so up to 1000 rows get different sort values in a
            // scattered order: rows 0, 1, 2 and 3 get 0, 919, 838 and 757.
            view->InsertItem(row, column, label, 0, uint32_t(row * 7919 % 1000));
        }
}

void BM_FillListView(benchmark::State& state)
{
    CHudTestBed bed;
    const int32_t rows = int32_t(state.range(0));
    for (auto _ : state) {
        // Made and destroyed inside the loop, so each pass fills an empty view and its time
        // includes the teardown.
        CHUDDialog dialog(nullptr, -1, HUD_RECT(0, 0, 800, 600));
        CHUDListView* view = MakeView(dialog);
        Fill(view, rows);
        benchmark::DoNotOptimize(view->GetRowCount());
    }
    // Counts cells, 500 x 5 = 2500 a pass, whereas the sort below counts rows.
    state.SetItemsProcessed(state.iterations() * rows * kColumns);
}
BENCHMARK(BM_FillListView)->Arg(500)->Unit(benchmark::kMillisecond);

// Alternating ascending and descending sorts by a header click; each lays
// the rows out again.
void BM_SortRowsByHeader(benchmark::State& state)
{
    CHudTestBed bed;
    CHUDDialog dialog(nullptr, -1, HUD_RECT(0, 0, 800, 600));
    CHUDListView* view = MakeView(dialog);
    const int32_t rows = int32_t(state.range(0));
    Fill(view, rows);
    view->SetColumnSortFunc(0, ByData);
    // The cast is unchecked: Click relies on the column's header really being a CHUDButton. It
    // must be the header of column 0, the one column given a sort function.
    auto* header = static_cast<CHUDButton*>(view->GetColumn(0).header);
    for (auto _ : state) {
        header->Click();
        benchmark::DoNotOptimize(view->GetItemAt(0, 0));
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SortRowsByHeader)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace
