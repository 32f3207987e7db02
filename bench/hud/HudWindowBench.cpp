// The toolkit's window costs: one frame of 30 loaded dialogs (update, draw,
// flush) with the heap allocations it makes once they are laid out, a frame
// of count-downs (timer labels and circular bars) with the clock moving,
// loading dialog layouts, and a paste into the multi-line edit box by the
// clipboard's length (the time per pasted character should stay flat as the
// text grows).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "HUDCircularBar.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDInput.h"
#include "HUDMessage.h"
#include "HUDMultilineEditBox.h"
#include "HUDMultilineEditBoxView.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSystem.h"
#include "HUDTimerLabel.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "kyvwin.h"

namespace {

// A dialog of eight labels and a panel of four more.
std::string SampleLayout(int32_t id)
{
    auto control = [](const std::string& tag, int32_t cid, int32_t x, int32_t y, const std::string& body) {
        return "<" + tag + " id=\"" + std::to_string(cid) + "\" name=\"c" + std::to_string(cid) + "\"><Rect x=\"" +
               std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"90\" height=\"18\"/><Style color=\"10000\" background=\"10000\" split=\"10000\" "
               "font=\"10000\"/>" + body + "</" + tag + ">";
    };
    std::string children;
    for (int32_t i = 0; i < 8; ++i)
        children += control("HUDLabel", 10 + i, 8, 24 + 20 * i, "<Caption>IDS_OK</Caption>");
    std::string inner;
    for (int32_t i = 0; i < 4; ++i)
        inner += control("HUDLabel", 30 + i, 4, 4 + 20 * i, "<Caption>IDS_CANCEL</Caption>");
    children += "<HUDPanel id=\"20\" name=\"pnl\"><Rect x=\"100\" y=\"24\" width=\"100\" height=\"90\"/>"
                "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/><Children>" +
                inner + "</Children></HUDPanel>";
    return "<HUDDialog id=\"" + std::to_string(id) + "\" name=\"Dlg" + std::to_string(id) +
           "\"><Rect x=\"0\" y=\"0\" width=\"220\" height=\"200\"/>"
           "<Style color=\"10000\" background=\"10000\" split=\"1000\" font=\"10000\"/>"
           "<Caption>IDS_PLEASE_CONFIRM</Caption><Children>" +
           children + "</Children></HUDDialog>";
}

void BM_FrameOfThirtyDialogs(benchmark::State& state)
{
    CHudTestBed bed;
    bed.Engine().SetDrawRecording(false);
    auto* screen = new CHUDScreen(2, "ScreenWorld");
    GetWindowManager()->AddScreen(screen);
    for (int32_t i = 0; i < 30; ++i) {
        auto* dialog = new CHUDDialog(nullptr, -1, HUD_RECT());
        GetFactoryMgr()->LoadFromText(SampleLayout(100 + i).c_str(), "HUDDialog", nullptr, dialog);
        dialog->SetPos(HUD_POSITION((i % 6) * 130, (i / 6) * 110));
        screen->AddWindow(dialog);
    }
    CHUDWindowManager* manager = GetWindowManager();
    // A first frame lays the captions out: what is counted is the steady state.
    manager->Update();
    manager->Render();
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        manager->Update();
        manager->Render();
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_FrameOfThirtyDialogs)->Unit(benchmark::kMicrosecond);

// A dialog of 20 count-downs of a few hours (their duration texts change
// every second) and 20 cool-down pies at different shares, 50 ms a frame.
void BM_FrameOfCountdowns(benchmark::State& state)
{
    KyvClockSetManual(1000, 1700000000000ull);
    {
        CHudTestBed bed;
        bed.Engine().SetDrawRecording(false);
        auto* screen = new CHUDScreen(2, "ScreenWorld");
        GetWindowManager()->AddScreen(screen);
        auto* dialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        screen->AddWindow(dialog);
        const HUDFontStyle* font = GetHUDRes()->GetFontStyle(10000);
        for (int32_t i = 0; i < 20; ++i) {
            auto* timer = new CHUDTimerLabel(dialog, 10 + i, HUD_RECT(10, 10 + 25 * i, 300, 20));
            timer->SetFontStyle(font);
            timer->SetFormatText(u"Ready");
            timer->SetTimeFormat(u"Left %s");
            timer->SetTime(uint32_t(5 * 3600 + 97 * i));
            auto* bar = new CHUDCircularBar(dialog, 40 + i, HUD_RECT(400 + 45 * (i % 5), 10 + 45 * (i / 5), 40, 40));
            bar->SetBGStyle(GetHUDRes()->GetBGStyle(1));
            bar->SetProgress(5 * i);
        }
        CHUDWindowManager* manager = GetWindowManager();
        // The first frames lay the captions out: what is counted is the
        // steady state.
        for (int frame = 0; frame < 40; ++frame) {
            KyvClockAdvance(50);
            manager->Update();
            manager->Render();
        }
        uint64_t allocations = 0;
        for (auto _ : state) {
            KyvClockAdvance(50);
            kyvbench::CAllocationScope scope;
            manager->Update();
            manager->Render();
            allocations += scope.Count();
        }
        state.counters["allocations/frame"] =
            benchmark::Counter(double(allocations) / double(state.iterations()));
    }
    KyvClockSetReal();
}
BENCHMARK(BM_FrameOfCountdowns)->Unit(benchmark::kMicrosecond);

void BM_LoadLayouts(benchmark::State& state)
{
    CHudTestBed bed;
    std::vector<std::string> layouts;
    for (int32_t i = 0; i < 180; ++i)
        layouts.push_back(SampleLayout(1000 + i));
    for (auto _ : state) {
        for (const std::string& layout : layouts) {
            CHUDDialog dialog(nullptr, -1, HUD_RECT());
            benchmark::DoNotOptimize(GetFactoryMgr()->LoadFromText(layout.c_str(), "HUDDialog", nullptr, &dialog));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(layouts.size()));
}
BENCHMARK(BM_LoadLayouts)->Unit(benchmark::kMillisecond);

// Ctrl+V into an emptied box; the clipboard holds lines of 99 letters.
void BM_MultilinePaste(benchmark::State& state)
{
    CHudTestBed bed;
    bed.Engine().SetDrawRecording(false);
    CHUDDialog dialog(nullptr, 1, HUD_RECT(0, 0, 400, 300));
    auto* box = new CHUDMultilineEditBox(&dialog, 5, HUD_RECT(10, 10, 300, 200));
    box->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
    CHUDMultilineEditBoxView* view = box->GetView();
    std::u16string clip(size_t(state.range(0)), u'a');
    for (size_t at = 99; at < clip.size(); at += 100)
        clip[at] = u'\n';
    GetHUDSystem()->SetClipboardText(clip);
    // Ctrl held, for the toolkit's key table and for the keyboard.
    KyvSetAsyncKeyState(17, true);
    SetHUDKeyTableEntry(17, 1);
    for (auto _ : state) {
        state.PauseTiming();
        box->SetText(u"");
        state.ResumeTiming();
        CHUDKeyMessage paste(86, 0);
        view->OnKeyDown(&paste);
    }
    KyvSetAsyncKeyState(17, false);
    SetHUDKeyTableEntry(17, 0);
    if (box->GetText().size() != clip.size())
        state.SkipWithError("the paste did not go in whole");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MultilinePaste)->RangeMultiplier(4)->Range(4 << 10, 1 << 20)->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

} // namespace
