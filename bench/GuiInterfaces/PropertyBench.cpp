// The property window on a character data notification: one INLMSG_CHAR_DATA
// through the dialog and every tab that listens (caption and VIP pictures,
// the forty value labels with their tips, the equipment tab's figures,
// talisman slots and level-up button), twenty in a frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DataTemplate.h"
#include "Datalayer.h"
#include "DialogFactory.h"
#include "DlgProperty.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"
#include "PropertyCharData.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

namespace {

// Measures how long the property window takes to react to a character data message. CPropertyScene
// boots a test bed with the window's layouts, points the template and object globals at stubs
// holding one fixed character, and opens the property tab. The benchmark then sends the message
// through the Datalayer singleton, so the window is reached by way of its subscription and not by
// a direct call. Nothing in the character changes between messages, so each one brings the same
// values.
constexpr int kPropertyBenchPerFrame = 20;

// Gives an empty string when the file cannot be read; the failure then shows later, as a window
// that does not load.
std::string PropertyBenchLayout(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The overrides ignore their arguments: any race, level or title id gets the same row, so no
// lookup made through them returns null.
class CPropertyBenchData final : public CDataTemplate {
public:
    CPropertyBenchData()
    {
        // Both rows are cleared first, so the columns not set here read as zero.
        std::memset(static_cast<void*>(&m_Level), 0, sizeof(m_Level));
        m_Level.nRaceId = 1;
        m_Level.iLevel = 60;
        m_Level.iNextLevelExp = 900000;
        m_Level.fPHitLevelRate = 0.001f;
        m_Level.nMaxTireCount = 200;
        std::memset(static_cast<void*>(&m_Title), 0, sizeof(m_Title));
        m_Title.nColor = 10000;
    }
    const RaceLevelTemplate* GetRaceLevelTemplate(uint32_t, int32_t) const override { return &m_Level; }
    const TitleTemplate* GetTitleTemplate(uint32_t) const override { return &m_Title; }
    int32_t GetMonsterTao(int32_t) const override { return 4000; }
    RaceLevelTemplate m_Level;
    TitleTemplate m_Title;
};

class CPropertyBenchObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
};

class CPropertyScene {
public:
    // The layouts are written first and the boot follows, which is why the bed is constructed with
    // its own boot turned off.
    CPropertyScene() : m_Bed(NoBoot())
    {
        for (const char* file :
             {"DlgProperty.xml", "DlgProperty_PanelEquipment.xml", "DlgProperty_PanelProperty.xml",
              "DlgProperty_PanelReputation.xml", "DlgProperty_PanelTrump.xml", "DlgProperty_PnlHonor.xml",
              "DlgProperty_Assistant.xml", "DlgProperty_PanelTussle.xml", "DlgProperty_PanelVip.xml"})
            m_Bed.WriteFile(std::string("HUD/") + file, PropertyBenchLayout(file));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        // Set before the dialog is loaded, so that lookups made while it loads or shows its tab
        // reach the stubs.
        g_pDataTemplate = &m_Data;
        g_pServerObjectMgr = &m_Objects;
        CHAR_DATA& player = m_Objects.m_Player;
        std::strncpy(player.szName, "Benchmark", sizeof(player.szName) - 1);
        player.nRace = 1;
        // Race 1 and level 60 agree with the stub's level row. The experience of 123456 is about
        // 14 percent of the 900000 that row asks for the next level.
        player.nLevel = 60;
        player.nExperience = 123456;
        player.nAttack = 4100;
        player.nVipTitleA = 3;
        player.nPhyDefence = 2500;
        player.nOpenTalismanSlots = 2;
        RegisterGuiFactories(*GetFactoryMgr());
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pDialog = LoadUi<DlgProperty>("DlgProperty.xml", world);
        // A failed load leaves the pointer null, and the benchmark reports that instead of
        // running.
        if (m_pDialog)
            m_pDialog->ShowTab(DlgProperty::TAB_PROPERTY);
    }
    // Clears the globals before the windows are shut down; the objects they pointed to are members
    // and live until this body has ended.
    ~CPropertyScene()
    {
        g_pServerObjectMgr = nullptr;
        g_pDataTemplate = nullptr;
        ShutdownHUDLibrary();
        QuenloModuleUnload();
    }

    DlgProperty* m_pDialog = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // Members are destroyed in reverse order, so the bed outlasts both stubs.
    CHudTestBed m_Bed;
    CPropertyBenchData m_Data;
    CPropertyBenchObjects m_Objects;
};

void BM_PropertyCharDataNotice(benchmark::State& state)
{
    CPropertyScene scene;
    if (!scene.m_pDialog) {
        state.SkipWithError("the property window did not load");
        return;
    }
    Datalayer* events = Datalayer::GetInstance();
    for (auto _ : state)
        for (int i = 0; i < kPropertyBenchPerFrame; ++i)
            events->Dispatch(INLMSG_CHAR_DATA, nullptr);
    // One iteration stands for a frame of twenty messages. The time shown is per frame, the item
    // rate per message.
    state.SetItemsProcessed(state.iterations() * kPropertyBenchPerFrame);
}
BENCHMARK(BM_PropertyCharDataNotice)->Unit(benchmark::kMicrosecond);

} // namespace
