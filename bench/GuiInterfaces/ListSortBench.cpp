// The column orders' cost: sorting a 1,000-row consignment sale list by its
// name, state and price columns through the list view's header sort.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "HUDDialog.h"
#include "HUDLVItem.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "ListSortOrders.h"

namespace {

constexpr int32_t kListSortRows = 1000;

// Sorting 1,000 rows by column 1 (names), 2 (state, then time left) or 3
// (price); each iteration starts from the same shuffled order.
void BM_ListSortSaleRows(benchmark::State& state)
{
    CHudTestBed bed;
    auto* screen = new CHUDScreen(1, "ScreenListSortBench");
    GetWindowManager()->AddScreen(screen);
    GetWindowManager()->SetActiveScreen(1);
    auto* dialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
    screen->AddWindow(dialog);
    auto* view = new CHUDListView(dialog, 12, HUD_RECT(0, 0, 600, 400));
    view->SetColumnCount(4);
    for (int32_t column = 0; column < 4; ++column)
        view->SetColumn(column, 100, u"", u"");
    SetListOrders(view, SaleListOrders);
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) & 0xFFFF;
    };
    for (int32_t row = 0; row < kListSortRows; ++row) {
        view->InsertItem(row, 0, view->CreateCellLabel(0, u"", 0), 0, 0);
        view->InsertItem(row, 1, view->CreateCellLabel(1, u"item " + std::u16string(1, char16_t(u'a' + next() % 26)), 0),
                         0, 0);
        CHUDLabel* status = view->CreateCellLabel(2, u"", 0);
        status->SetWindowData(next() % 3);
        status->GetProperties().SetInt("SaleRemainTime", int32_t(next()));
        view->InsertItem(row, 2, status, 0, 0);
        CHUDLabel* price = view->CreateCellLabel(3, u"", 0);
        price->GetProperties().SetInt("SalePrice", int32_t(next()));
        view->InsertItem(row, 3, price, 0, 0);
    }
    const int32_t column = int32_t(state.range(0));
    for (auto _ : state) {
        view->SortByColumn(column);
        state.PauseTiming();
        view->SortByColumn(column == 3 ? 1 : 3);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kListSortRows);
}
BENCHMARK(BM_ListSortSaleRows)->Arg(1)->Arg(2)->Arg(3);

} // namespace
