// The tree control's costs: expanding a tree of 2,000 items and drawing it,
// and typing into a multi-line edit box that already holds many lines.
#include <benchmark/benchmark.h>

#include "HUDDialog.h"
#include "HUDMultilineEditBox.h"
#include "HUDMultilineEditBoxView.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDTree.h"
#include "HUDTreeItem.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// 100 top-level items with 19 children each: 2,000 items.
CHUDTree* MakeTree(CHUDDialog* dialog)
{
    auto* tree = new CHUDTree(dialog, 7, HUD_RECT(10, 10, 300, 500));
    tree->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
    tree->SetSplitStyle(GetHUDRes()->GetSplitStyle(10000));
    for (int32_t i = 0; i < 100; ++i) {
        // Captions repeat after 26 groups: item 26 is "Group A" again, and only the number passed
        // beside it differs.
        CHUDTreeItem* top = tree->InsertItem(u"Group " + std::u16string(1, char16_t(u'A' + i % 26)), i);
        for (int32_t j = 0; j < 19; ++j)
            tree->InsertChildItem(top, u"Entry", j);
    }
    return tree;
}

void BM_ExpandAndDrawTreeOf2000(benchmark::State& state)
{
    CHudTestBed bed;
    auto* screen = new CHUDScreen(2, "ScreenWorld");
    GetWindowManager()->AddScreen(screen);
    auto* dialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
    // The tree is drawn through the manager's Render, so its dialog has to be on a screen that the
    // manager knows.
    screen->AddWindow(dialog);
    CHUDTree* tree = MakeTree(dialog);
    CHUDWindowManager* manager = GetWindowManager();
    for (auto _ : state) {
        tree->ExpandAll();
        manager->Render();
        // Puts the tree back as it was, so that the next ExpandAll has all 100 groups to open
        // again; its cost is part of the time.
        tree->CollapseAll();
    }
}
BENCHMARK(BM_ExpandAndDrawTreeOf2000)->Unit(benchmark::kMicrosecond);

void BM_TypeIntoLongText(benchmark::State& state)
{
    CHudTestBed bed;
    auto* dialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
    auto* box = new CHUDMultilineEditBox(dialog, 5, HUD_RECT(10, 10, 400, 300));
    box->SetFontStyle(GetHUDRes()->GetFontStyle(10000));
    std::u16string text;
    // Each line is 34 characters and a feed, so the box starts with 200 x 35 = 7000 characters.
    for (int32_t i = 0; i < 200; ++i)
        text += u"a line of text to wrap and measure\n";
    box->SetText(text);
    CHUDMultilineEditBoxView* view = box->GetView();
    for (auto _ : state) {
        CHUDKeyMessage letter(0, u'x');
        view->OnChar(&letter);
        // Character 8 is backspace. It takes the letter out again, so the text does not grow with
        // the iterations; the time shown is for the two edits together.
        CHUDKeyMessage back(0, 8);
        view->OnChar(&back);
    }
    // This dialog was never added to a screen, so it is deleted by hand, while the test bed still
    // exists.
    delete dialog;
}
BENCHMARK(BM_TypeIntoLongText)->Unit(benchmark::kMicrosecond);

} // namespace
