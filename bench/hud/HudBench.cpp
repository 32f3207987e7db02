// The toolkit's per-frame costs: a frame of glyph and frame quads through the
// draw batcher, text layout in each mode, and the idle-text scan.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "HUDBGImage.h"
#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HudTestBed.h"

namespace {

CHUDText* MakeText(const HUDFontStyle* style, const std::u16string& text, uint32_t format)
{
    CHUDText* made = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    made->SetFont(style);
    made->SetFormat(format);
    made->SetText(text.c_str());
    return made;
}

std::u16string Letters(size_t count, size_t lineEvery = 0)
{
    std::u16string text;
    for (size_t i = 0; i < count; ++i)
        text.push_back(lineEvery && i % lineEvery == lineEvery - 1 ? u'\n' : char16_t(u'a' + i % 26));
    return text;
}

// 3000 glyphs in texts of five fonts and 500 background images: one frame's
// adds, the flush to the engine (counting only) and the depth reset.
void BM_FrameOfGlyphsAndFrames(benchmark::State& state)
{
    CHudTestBed bed;
    bed.Engine().SetDrawRecording(false);
    CHUDRes* res = GetHUDRes();
    HUDFontStyle styles[5];
    const int32_t sizes[5] = {10, 12, 14, 16, 20};
    for (int i = 0; i < 5; ++i)
        styles[i].font = res->GetFont("dejavusans.ttf", sizes[i], 0, 0, 0);
    std::vector<CHUDText*> texts;
    for (int i = 0; i < 5; ++i)
        for (int line = 0; line < 10; ++line)
            texts.push_back(MakeText(&styles[i], Letters(60), 0x8));
    std::vector<CHUDBGImage> images(500);
    const HUD_RECT screen = GetHUDSystem()->GetScreenRect();
    CHUDDrawBatcher* batcher = GetDrawBatcher();
    auto frame = [&] {
        for (size_t i = 0; i < texts.size(); ++i)
            texts[i]->Draw(HUD_POSITION(int32_t(i % 5) * 150, int32_t(i / 5) * 12), screen);
        for (size_t i = 0; i < images.size(); ++i)
            images[i].Draw(HUD_POSITION(int32_t(i % 25) * 30, int32_t(i / 25) * 30), screen);
        batcher->Flush();
        batcher->SetDepth(1.0f);
    };
    frame(); // lays the texts out
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        frame();
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
    state.counters["quads/frame"] = 3500;
    for (CHUDText* text : texts)
        GetHUDSystem()->FreeText(text);
}
BENCHMARK(BM_FrameOfGlyphsAndFrames)->Unit(benchmark::kMicrosecond);

// Laying out 10,000 characters again (runs kept) in one mode: 0x1 one line,
// 0x2 lines at feeds (every 80 characters), 0x4 wrapped at 400 pixels.
void BM_Layout10000(benchmark::State& state)
{
    CHudTestBed bed;
    const uint32_t mode = uint32_t(state.range(0));
    CHUDText* text = MakeText(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId), Letters(10000, 80), mode | 0x8);
    int32_t width = 400;
    text->SetExtent(width, 600);
    text->GetSize();
    for (auto _ : state) {
        width = width == 400 ? 401 : 400; // a new extent makes the layout due
        text->SetExtent(width, 600);
        benchmark::DoNotOptimize(text->GetSize());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 10000);
    GetHUDSystem()->FreeText(text);
}
BENCHMARK(BM_Layout10000)->Arg(0x1)->Arg(0x2)->Arg(0x4)->Unit(benchmark::kMicrosecond);

// The per-frame idle scan over 5,000 live texts, none of them idle.
void BM_ReleaseIdleTexts5000(benchmark::State& state)
{
    CHudTestBed bed;
    const HUDFontStyle* style = GetHUDRes()->GetFontStyle(kHUDDefaultStyleId);
    std::vector<CHUDText*> texts;
    for (int i = 0; i < 5000; ++i) {
        texts.push_back(MakeText(style, u"caption", 0x8));
        texts.back()->Draw(HUD_POSITION(0, 0), GetHUDSystem()->GetScreenRect());
    }
    GetDrawBatcher()->Flush();
    CHUDSystem* system = GetHUDSystem();
    for (auto _ : state)
        system->ReleaseIdleTexts();
    state.SetItemsProcessed(int64_t(state.iterations()) * 5000);
    for (CHUDText* text : texts)
        system->FreeText(text);
}
BENCHMARK(BM_ReleaseIdleTexts5000)->Unit(benchmark::kMicrosecond);

} // namespace
