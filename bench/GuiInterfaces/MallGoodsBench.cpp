// Reading a page of the mall's goods reply (ten rows with every attribute the
// service sends), as a goods query's worker and the hot list take it over.
#include <benchmark/benchmark.h>

#include <string>

#include "MallQueryManager.h"

namespace {

// Builds an XML reply in memory and times CMallGoodsParser over it. The text is made once before
// the loop, so a pass measures the parse and the life of its result but not the string building.
// The benchmark argument sets the number of rows and also scales the items-per-second figure.
std::string MallBenchReply(int rows)
{
    // The count attribute is fixed text and does not follow rows, so it agrees with the body only
    // for the registered argument of 10.
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<query date=\"20260101\" page=\"0\" limit=\"10\" order=\"price\" count=\"10\" amount=\"57\">";
    // Only goods_id and price differ between rows: row 0 carries 1000 and 100, row 9 carries 1009
    // and 109.
    for (int i = 0; i < rows; ++i)
        text += "<row goods_id=\"" + std::to_string(1000 + i) +
                "\" template_oid=\"5001\" stack=\"1\" life_time_type=\"2\" life_time=\"3600\" price=\"" +
                std::to_string(100 + i) +
                "\" price_token_num=\"0\" coin_type=\"1\" is_discount=\"1\" discount_price=\"80\" limit_max=\"5\" "
                "goods_type=\"1\" goods_sub_type=\"2\" slot_no=\"3\" goods_state=\"1\" refresh_type=\"0\" "
                "refresh_time=\"0\" is_svr_startup_refresh=\"0\" discount_operate_flag=\"0\" operate_flag=\"0\" "
                "cur_amount=\"12\" last_refresh_time=\"0\" preview_item_id=\"5001\" goods_name=\"Sword of the dawn\" "
                "goods_desc=\"A blade forged in the first light, kept for those who rise early.\" item1_oid=\"6001\" "
                "item1_stack=\"3\" item1_life_time_type=\"0\" item1_life_time=\"0\"/>";
    return text + "</query>";
}

void BM_MallGoodsReply(benchmark::State& state)
{
    const std::string reply = MallBenchReply(int(state.range(0)));
    const CMallGoodsParser parser;
    for (auto _ : state) {
        // A fresh result per pass keeps goods from piling up and lends no capacity to the next
        // pass.
        MallGoodsReply parsed;
        benchmark::DoNotOptimize(parser.Parse(reply, parsed));
        benchmark::DoNotOptimize(parsed.goods.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MallGoodsReply)->Arg(10);

} // namespace
