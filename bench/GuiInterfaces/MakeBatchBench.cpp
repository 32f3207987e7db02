// The crafting window's batch list at its limit: 99 batches of a formula of
// four materials taken from a full bag of 100 small stacks, half of them
// bound, with the fee paid from tickets first.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <DataRecords.h>

#include "CurrencyManageSpec.h"
#include "PanelMakeMaterial.h"

namespace {

void BM_MakeBatchList99(benchmark::State& state)
{
    ItemMixTemplate mix;
    std::memset(static_cast<void*>(&mix), 0, sizeof(mix));
    mix.nMixId = 1;
    mix.nMaterialA = 500;
    mix.iMaterialACnt = 3;
    mix.nMaterialB = 501;
    mix.iMaterialBCnt = 2;
    mix.nMaterialC = 502;
    mix.iMaterialCCnt = 1;
    mix.nMaterialD = 503;
    mix.iMaterialDCnt = 1;
    mix.iMixCost = 10;
    mix.iCoinType = 2;
    std::vector<MakeBagEntry> full;
    for (uint32_t slot = 0; slot < 100; ++slot)
        full.push_back({500 + slot % 4, 30, slot % 2 == 1});
    CharCurrencyBlock purse;
    purse.nGold = 100000;
    purse.nGoldTicket = 500;
    const uint8_t prefer[2] = {1, 0};
    std::vector<uint8_t> list;
    list.reserve(PanelMakeMaterial::kMaxBatches);
    for (auto _ : state) {
        std::vector<MakeBagEntry> bag = full;
        PanelMakeMaterial::BuildBatchList(mix, bag, purse, prefer, list);
        benchmark::DoNotOptimize(list.data());
    }
    if (list.size() != size_t(PanelMakeMaterial::kMaxBatches))
        state.SkipWithError("the bag should allow 99 batches");
}
BENCHMARK(BM_MakeBatchList99);

} // namespace
