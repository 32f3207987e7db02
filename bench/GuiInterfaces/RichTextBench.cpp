// The rich text's costs: appending 500 chat paragraphs to a label that keeps
// its newest 200, and drawing a label of 2,000 paragraphs of which 20 are
// visible, with the heap allocations a draw makes.
#include <benchmark/benchmark.h>

#include <string>
#include <tinyxml.h>

#include "AllocationCounter.h"
#include "HUDDrawBatcher.h"
#include "HUDMessage.h"
#include "HUDRichLabel.h"
#include "HudTestBed.h"
#include "RichTextMarkup.h"

namespace {

// One chat line: a coloured name link and a sentence.
std::string ChatParagraph(int index)
{
    std::string link;
    std::string text;
    WriteRichLink(link, 0, ("Player" + std::to_string(index % 50)).c_str(), "name", 0xFF80C0FFu, 10000, 0);
    WriteRichString(text, 0, ": meet me at the east gate before the boss appears", 0xFFFFFFFFu, 10000);
    return GetRichMarkupOpen(2) + link + text + GetRichMarkupClose(2);
}

void BM_AppendChatParagraphs(benchmark::State& state)
{
    CHudTestBed bed;
    TiXmlBase::SetCondenseWhiteSpace(false);
    std::vector<std::string> documents;
    for (int i = 0; i < 500; ++i)
        documents.push_back(GetRichMarkupOpen(1) + ChatParagraph(i) + GetRichMarkupClose(1));
    for (auto _ : state) {
        CHUDRichLabel label(nullptr, 1, HUD_RECT(0, 0, 320, 200));
        label.SetMaxParagraphs(200);
        for (const std::string& document : documents)
            label.AppendContent(document);
        benchmark::DoNotOptimize(label.GetContentSize()->height);
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_AppendChatParagraphs)->Unit(benchmark::kMillisecond);

void BM_DrawLongLabel(benchmark::State& state)
{
    CHudTestBed bed;
    bed.Engine().SetDrawRecording(false);
    TiXmlBase::SetCondenseWhiteSpace(false);
    std::string document = GetRichMarkupOpen(1);
    for (int i = 0; i < 2000; ++i)
        document += ChatParagraph(i);
    document += GetRichMarkupClose(1);
    CHUDRichLabel label(nullptr, 1, HUD_RECT(0, 0, 800, 20 * 16));
    label.AppendContent(document);
    // Scrolled to the middle of the log.
    label.SetClientOffset(HUD_POSITION(0, -label.GetContentSize()->height / 2));
    const HUD_RECT screen(0, 0, 800, 600);
    auto frame = [&] {
        CHUDRenderMessage message(HUD_POSITION(0, 0), screen, 0);
        label.Render(&message);
        GetDrawBatcher()->Flush();
    };
    // The first draw builds the toolkit's draw batches: what is counted is
    // the steady state.
    frame();
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        frame();
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_DrawLongLabel)->Unit(benchmark::kMicrosecond);

} // namespace
