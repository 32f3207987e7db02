// The guide's cost per frame: 20 labels of mixed kinds (pointing labels on
// window paths, labels shown while a window is open, picture guides, key and
// click finish conditions) over 130 dialogs of the world screen: one update,
// the popup screen drawn and one key offered, with the heap allocations a
// frame makes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <DataRecords.h>

#include "AllocationCounter.h"
#include "ClientHUDBinding.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "GuideSystem.h"
#include "HUDDrawBatcher.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "ModuleBinding.h"
#include "GuiFactories.h"
#include "ProductStyles.h"

namespace {

// Measures one frame of the guide system against a crowded world screen. CGuideBenchScene boots
// the bed, adds the dialogs, publishes m_Data as the data template and gives CGuideSystem its
// labels, each pointing at a button in one of the dialogs. An untimed update and draw come before
// the loop, which then runs update, popup drawing and one key event and counts their allocations.
// The label targets are worked out from these two numbers, so a change to either shifts which
// dialogs are used.
constexpr int kGuideBenchDialogs = 130;
constexpr int kGuideBenchLabels = 20;

std::string ReadGuideBenchFile(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Places the dialogs in rows of ten, 90 apart across and 50 down, so the 120 by 80 boxes overlap.
// Index 57 lands at x 630, y 250, and its button gets id 500057. The names made here are the ones
// the labels' paths refer to.
std::string GuideBenchDialog(int index)
{
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "<HUDDialog id=\"-1\" name=\"DlgBench%d\"><Rect x=\"%d\" y=\"%d\" width=\"120\" height=\"80\"/>"
                  "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/><Children>"
                  "<HUDButton id=\"%d\" name=\"DlgBench%d_Btn\"><Rect x=\"10\" y=\"10\" width=\"40\" height=\"20\"/>"
                  "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/></HUDButton>"
                  "</Children></HUDDialog>",
                  index, (index % 10) * 90, (index / 10) * 50, 500000 + index, index);
    return text;
}

class CGuideBenchData final : public CDataTemplate {
public:
    std::map<int32_t, GuideLabel> m_Labels;
    const GuideLabel* GetGuideLabel(int32_t id) const override
    {
        auto it = m_Labels.find(id);
        return it == m_Labels.end() ? nullptr : &it->second;
    }
};

class CGuideBenchScene {
public:
    CGuideBenchScene() : m_Bed(NoBoot())
    {
        for (const char* sheet : {"DlgGuideLabel.xml", "DlgPicGuide.xml"})
            m_Bed.WriteFile(std::string("HUD/") + sheet, ReadGuideBenchFile(sheet));
        m_bReady = guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        RegisterGuiFactories(*GetFactoryMgr());
        g_pDataTemplate = &m_Data;
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        for (int i = 0; i < kGuideBenchDialogs; ++i) {
            auto* dialog = new CHUDDialog(nullptr, -1, HUD_RECT());
            // A failed load only clears the flag. The scene is still built to the end, and Ready
            // reports the failure before anything is timed.
            if (!GetFactoryMgr()->LoadFromText(GuideBenchDialog(i).c_str(), "HUDDialog", nullptr, dialog))
                m_bReady = false;
            world->AddWindow(dialog);
            // Shows the even dialogs and hides the odd ones, 65 of each.
            dialog->Show(i % 2 == 0);
        }
        CGuideSystem* guides = CGuideSystem::GetInstance();
        guides->Init();
        guides->SetEnabled(1);
        for (int i = 0; i < kGuideBenchLabels; ++i) {
            GuideLabel& label = m_Data.m_Labels[1000 + i];
            label.iLabelGuideID = 1000 + i;
            // Labels 4, 9, 14 and 19 get prompt type 2 and the other 16 get type 1.
            label.iPromptType = i % 5 == 4 ? 2 : 1;
            std::snprintf(label.szGuideDesc, sizeof(label.szGuideDesc),
                          "<Paragraph><String>Step %d of the guide</String></Paragraph>", i);
            label.iPointPosType = 1;
            // Steps of 7 give the 20 labels different dialogs: label 5 gets 35, and label 19 gets
            // 133 % 130 = 3. Even labels land on even dialogs, which are shown, and odd labels on
            // odd ones, which are hidden.
            const int target = (i * 7) % kGuideBenchDialogs;
            std::snprintf(label.szPointPos, sizeof(label.szPointPos), "&DlgBench%d&DlgBench%d_Btn", target, target);
            // Five labels take each branch. Case 0 has an even i, so its condition names a dialog
            // that is shown.
            switch (i % 4) {
            case 0:
                label.iConditionType = 1;
                label.iConditionParam1 = 1;
                std::snprintf(label.szCondition, sizeof(label.szCondition), "DlgBench%d", target);
                break;
            case 1:
                label.iFinishTypeA = 21;
                std::strcpy(label.szFinishAParam, "Q,W");
                break;
            case 2:
                label.iFinishTypeA = 20;
                label.iFinishAParam = 1;
                // The finish path names the dialog after the one pointed at. The largest target
                // here is 126, for i = 18, so target + 1 stays within the 130 dialogs.
                std::snprintf(label.szFinishAParam, sizeof(label.szFinishAParam), "&DlgBench%d&DlgBench%d_Btn",
                              target + 1, target + 1);
                break;
            default:
                label.iFinishTypeB = 86;
                std::snprintf(label.szFinishBParam, sizeof(label.szFinishBParam), "&DlgBench%d&DlgBench%d_Btn",
                              target, target);
                break;
            }
            // The first argument runs from 1 to 20, apart from the label's own id of 1000 to 1019.
            // The record lives in m_Labels, where later insertions do not move it.
            guides->AddLabel(1 + i, &label);
        }
        guides->Update();
    }
    // The guide system is a singleton, so its labels are removed and it is switched off before the
    // dialogs they point at and the label data go away.
    ~CGuideBenchScene()
    {
        CGuideSystem::GetInstance()->ClearLabels();
        CGuideSystem::GetInstance()->SetEnabled(0);
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pDataTemplate = nullptr;
    }

    // The product's styles loaded and every dialog made from its layout.
    bool Ready(benchmark::State& state) const
    {
        if (!m_bReady)
            state.SkipWithError("the guide scene's dialogs did not load");
        return m_bReady;
    }

    CHudTestBed m_Bed;
    CGuideBenchData m_Data;
    bool m_bReady = false;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
};

void BM_GuideLabelFrame(benchmark::State& state)
{
    CGuideBenchScene scene;
    if (!scene.Ready(state))
        return;
    CGuideSystem* guides = CGuideSystem::GetInstance();
    guides->RenderPopups(); // the reused buffers grow once
    // Sends off what the warm-up draw queued, so the first timed frame does not start with it.
    GetDrawBatcher()->Flush();
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        guides->Update();
        guides->RenderPopups();
        // Type 21 is the finish type given to the labels with \"Q,W\". K is not among those keys,
        // so the event is offered without matching them.
        benchmark::DoNotOptimize(guides->FireEvent(21, 'K', nullptr));
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_GuideLabelFrame)->Unit(benchmark::kMicrosecond);

} // namespace
