// Reading the gold trade web lists: a market reply and an own-orders reply
// of 1,000 rows each, as the market panel takes them over on the game
// thread.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "GoldTradeOrder.h"

namespace {

// Times the two readers of gold trade replies on XML text built in memory, so no network or file
// access is involved. This function makes the reply in one of two row forms: row 3 has
// remain_num_sum 39 and unit_price 100003 for the market, or remain_num 3 of 50 and trade_state 0
// for own orders. Own rows share one trade_uuid. Each benchmark builds its reply once and parses
// it again in each pass.
std::string GoldBenchReply(int rows, bool own)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><query date=\"1\">";
    for (int i = 0; i < rows; ++i) {
        if (own)
            text += "<row trade_uuid=\"0f8fad5b-d9cb-469f-a165-70867728950e\" unit_price=\"" +
                    std::to_string(100000 + i) + "\" remain_num=\"" + std::to_string(i % 50) +
                    "\" total_num=\"50\" trade_state=\"" + std::to_string(i % 3) + "\"/>";
        else
            text += "<row remain_num_sum=\"" + std::to_string(i * 13) + "\" unit_price=\"" +
                    std::to_string(100000 + i) + "\"/>";
    }
    return text + "</query>";
}

void BM_GoldTradeMarketReply(benchmark::State& state)
{
    const std::string reply = GoldBenchReply(int(state.range(0)), false);
    // Kept outside the loop, so the passes hand the same vector to the reader. DoNotOptimize keeps
    // the compiler from dropping the parse, whose result is not used otherwise.
    std::vector<GoldTradeOffer> rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadGoldTradeMarketReply(reply, rows, nullptr));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GoldTradeMarketReply)->Arg(1000);

void BM_GoldTradeOwnReply(benchmark::State& state)
{
    const std::string reply = GoldBenchReply(int(state.range(0)), true);
    std::vector<GoldTradeOrder> rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadGoldTradeOwnReply(reply, rows, nullptr));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GoldTradeOwnReply)->Arg(1000);

} // namespace
