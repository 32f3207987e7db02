// The ranking window's take-over of a list reply: 1,000 rows parsed from
// the web service's XML and inserted into the six-column list view (labels
// sized to their texts and a view button per row).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DialogFactory.h"
#include "DlgRank.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"

namespace {

// Measures how the ranking window takes over a list reply, from XML text to filled rows.
// CRankBenchScene boots a test bed with the window's layout and loads the window onto the world
// screen. The reply is generated once before the loop, and each round hands the same text to the
// window. The rows are cleared between rounds with the clock stopped, so every round starts from
// an emptied list.
constexpr int32_t kRankBenchRows = 1000;

std::string RankBenchLayout(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Example: row 40 has char_oid 1040, name Player40, race 5 (1 + 40 % 6), Clan3 (40 % 37) and value
// 999720. The values fall by 7 a row, so the reply is already in descending order.
std::string RankBenchReply()
{
    std::string xml = "<query>";
    for (int32_t i = 0; i < kRankBenchRows; ++i)
        xml += "<row char_oid=\"" + std::to_string(1000 + i) + "\" name=\"Player" + std::to_string(i) +
               "\" race_id=\"" + std::to_string(1 + i % 6) + "\" clan_name=\"Clan" + std::to_string(i % 37) +
               "\" rank_val=\"" + std::to_string(1000000 - i * 7) + "\"/>";
    return xml + "</query>";
}

class CRankBenchScene {
public:
    // The layout has to be in the bed's folder before the boot, so the bed does not boot itself.
    CRankBenchScene() : m_Bed(NoBoot())
    {
        m_Bed.WriteFile("HUD/DlgRank.xml", RankBenchLayout("DlgRank.xml"));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        RegisterGuiFactories(*GetFactoryMgr());
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pRank = LoadUi<DlgRank>("DlgRank.xml", world);
    }
    // This scene sets no global interface pointers, so only the HUD and the module are taken down.
    ~CRankBenchScene()
    {
        ShutdownHUDLibrary();
        QuenloModuleUnload();
    }

    DlgRank* m_pRank = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    CHudTestBed m_Bed;
};

void BM_RankListReply(benchmark::State& state)
{
    CRankBenchScene scene;
    if (!scene.m_pRank) {
        state.SkipWithError("the ranking window did not load");
        return;
    }
    const std::string reply = RankBenchReply();
    for (auto _ : state) {
        scene.m_pRank->TakeListReply(reply);
        // Keeps the clearing out of the figure.
        state.PauseTiming();
        scene.m_pRank->ClearRows();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRankBenchRows);
}
BENCHMARK(BM_RankListReply)->Unit(benchmark::kMillisecond);

} // namespace
