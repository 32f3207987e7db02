// The first build of the gang technology window's science tree over 100
// sciences (ten layers of ten, each below the first layer with an arrow to
// the science above it): a fresh tree panel is loaded from its layout
// inside the technology window before each build, outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>

#include <DataRecords.h>

#include "AllocationCounter.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgGang_Technology.h"
#include "DlgGang_Technology_Tree.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HudTestBed.h"
#include "HUDWindowManager.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "SpecPointers.h"

namespace {

// Measures how long a new science tree panel takes to fill itself, and how often it allocates.
// CTechnologyBenchScene boots the bed, registers the GUI factories, builds the grid of sciences in
// m_Data and loads the technology window. The benchmark then loads a panel into that window for
// each pass, times BuildTree, checks the slot count and deletes the panel again, so that no pass
// finds slots made by an earlier one. The grid size given here also sets the expected slot count
// and the item count.
constexpr int32_t kTechnologyBenchLayers = 10;
constexpr int32_t kTechnologyBenchNodes = 10;
constexpr int32_t kTechnologyBenchSciences = kTechnologyBenchLayers * kTechnologyBenchNodes;

// Returns the file's bytes, or an empty string if it cannot be opened. KYV_DATA_HUD has to end in
// a separator, as none is added.
std::string TechnologyBenchFile(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class CTechnologyBenchData final : public CDataTemplate {
public:
    // Holds the records m_Index points to; a deque keeps them in place as it grows at the end.
    std::deque<GuildScienceTemplate> m_Records;
    GuildScienceTemplateTable::Index m_Index;
    const GuildScienceTemplateTable::Index& GetGuildScienceIndex() const override { return m_Index; }
};

class CTechnologyBenchScene {
public:
    CTechnologyBenchScene() : m_Bed(NoBoot())
    {
        for (const char* file : {"DlgGang_Technology.xml", "DlgGang_Technology_Tree.xml"})
            m_Bed.WriteFile(std::string("HUD/") + file, TechnologyBenchFile(file));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        // The tree's science slots are the client's own controls.
        RegisterGuiFactories(*GetFactoryMgr());
        for (int32_t layer = 1; layer <= kTechnologyBenchLayers; ++layer)
            for (int32_t node = 1; node <= kTechnologyBenchNodes; ++node) {
                GuildScienceTemplate science;
                std::memset(static_cast<void*>(&science), 0, sizeof(science));
                // Layer and node make up the id: layer 3, node 4 is 304, and the last science is
                // 1010. The ids stay unique only while a layer has fewer than 100 nodes.
                science.nScienceId = uint32_t(layer * 100 + node);
                science.iLayer = layer;
                science.iNode = node;
                std::snprintf(science.szName, sizeof(science.szName), "Science %d-%d", layer, node);
                // Links a science to the same node one layer up, so 304 gets 204. The first layer
                // has nothing above it and keeps the zeros from memset: no predecessor and no
                // arrow.
                if (layer > 1) {
                    science.iPreScienceId = (layer - 1) * 100 + node;
                    science.bShowArrow2PreScience = 1;
                }
                m_Data.m_Records.push_back(science);
                m_Data.m_Index[science.nScienceId] = &m_Data.m_Records.back();
            }
        g_pDataTemplate = &m_Data;
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pDlg = LoadUi<DlgGang_Technology>("DlgGang_Technology.xml", world);
    }
    // m_Data is still published while the window is taken down, and is destroyed only after this
    // body.
    ~CTechnologyBenchScene()
    {
        ShutdownHUDLibrary();
        QuenloModuleUnload();
        g_pDataTemplate = nullptr;
    }

    CHudTestBed m_Bed;
    CTechnologyBenchData m_Data;
    DlgGang_Technology* m_pDlg = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
};

void BM_GangTechnologyFirstTreeBuild(benchmark::State& state)
{
    CTechnologyBenchScene scene;
    if (!scene.m_pDlg) {
        state.SkipWithError("the technology window did not load");
        return;
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* tree = LoadPanelUi<DlgGang_Technology_Tree>(DlgGang_Technology_Tree::kLayout, scene.m_pDlg);
        state.ResumeTiming();
        if (!tree) {
            state.SkipWithError("the tree panel did not load");
            break;
        }
        // Opened after the panel is loaded and read straight after BuildTree, so loading, checking
        // and deleting do not add to the count.
        kyvbench::CAllocationScope scope;
        tree->BuildTree();
        allocations += scope.Count();
        state.PauseTiming();
        // Taken before DeleteChild, since the panel must not be used after that.
        const bool complete = tree->GetSlots().size() == size_t(kTechnologyBenchSciences);
        scene.m_pDlg->DeleteChild(tree);
        // The clock runs again before the check, so leaving the loop by break does not leave it
        // paused.
        state.ResumeTiming();
        if (!complete) {
            state.SkipWithError("the tree misses sciences");
            break;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kTechnologyBenchSciences);
    // The mean over the passes: 3 builds with 600 allocations in total would show 200.
    state.counters["allocations/build"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_GangTechnologyFirstTreeBuild)->Unit(benchmark::kMicrosecond);

} // namespace
