// The partner windows: composing the partner log of 500 records (time,
// name link and the operation's lines, products taken included), and
// rebuilding the innate tree of 100 talents (nodes from their layout,
// prerequisite arrows, levels and upgrade buttons).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <DataRecords.h>

#include "CharData.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgFellowLog.h"
#include "GuiFactories.h"
#include "ClientHUDBinding.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "ModuleBinding.h"
#include "PnlFellowInnateTree.h"
#include "ProductStyles.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

namespace {

// Measures two jobs of the partner windows on a test-bed HUD: turning log records into rich text,
// and deleting and rebuilding the talent tree. CPartnerScene copies the layouts into the bed,
// boots it and points the global interface pointers at its own stub objects, so the windows get
// templates, player and talents from memory. Each benchmark makes its own scene, skips with an
// error when its window is null, and keeps data preparation out of the timed loop. The pointers
// are process-wide and the stubs are members of the scene, so its destructor has to clear them.
constexpr int kPartnerBenchRecords = 500;
constexpr int kPartnerBenchTalents = 100;
constexpr uint32_t kPartnerBenchPlayer = 7;

// The name is appended to the folder as it stands, so KYV_DATA_HUD must end in a separator. A file
// that cannot be opened gives an empty string instead of an error.
std::string PartnerBenchFile(const char* name)
{
    std::ifstream file(std::string(KYV_DATA_HUD) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Clears the record bytewise, so T must be a plain record without virtual functions or owning
// members. Fields the caller leaves alone then read as zero, and text fields start out terminated.
template <typename T>
T PartnerBenchZeroed()
{
    T record;
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    return record;
}

// Answers template lookups from its own tables. m_Index holds pointers into m_Talents, so a copy
// of this object would still point into the original.
class CPartnerBenchData final : public CDataTemplate {
public:
    CPartnerBenchData()
    {
        m_Refine = PartnerBenchZeroed<RefineTemplate>();
        // Refine 12 leads to item 601, whose name is "Gem". The same 12 opens both entries in the
        // parameters of the take records below.
        m_Refine.nRefineId = 12;
        m_Refine.nProduceItemId1 = 601;
        m_Item = PartnerBenchZeroed<ItemTemplate>();
        m_Item.nTemplateId = 601;
        std::strncpy(m_Item.szName, "Gem", sizeof(m_Item.szName) - 1);
        // Ten layers of ten; each talent needs the one above it.
        for (int i = 0; i < kPartnerBenchTalents; ++i) {
            // A std::map does not move its elements on insertion, so this reference and the
            // pointer stored in m_Index stay valid while further talents are added.
            TalentTemplate& talent = m_Talents[uint32_t(i + 1)] = PartnerBenchZeroed<TalentTemplate>();
            talent.nTalentId = uint32_t(i + 1);
            talent.iRaceId = 1;
            // Example: i = 37 is talent 38, in layer 3 at position 7.
            talent.iLayer = i / 10;
            talent.iPos = i % 10;
            talent.iLevelUpper = 5;
            talent.iIcon = 10000;
            for (int level = 1; level <= 5; ++level) {
                // Keyed by talent and level, which makes 500 level rows for the 100 talents.
                TalentLevelTemplate& record = m_Levels[{uint32_t(i + 1), level}] =
                    PartnerBenchZeroed<TalentLevelTemplate>();
                record.nTalentId = uint32_t(i + 1);
                record.iTalentLevel = level;
                record.iReqCharLevel = level;
                // Ids are i + 1, so the talent one layer up has the id i - 10 + 1. Talent 38 (i =
                // 37) gets 28, which sits in layer 2 at the same position 7; the first ten have no
                // layer above and get -1.
                record.nPrevId = i >= 10 ? i - 9 : -1;
            }
            m_Index[uint32_t(i + 1)] = &talent;
        }
    }
    const RefineTemplate* GetRefineTemplate(uint32_t id) const override { return id == 12 ? &m_Refine : nullptr; }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override { return id == 601 ? &m_Item : nullptr; }
    const TalentTemplateTable::Index& GetTalentTemplateIndex() const override { return m_Index; }
    const TalentTemplate* GetTalentTemplate(uint32_t id) const override
    {
        auto it = m_Talents.find(id);
        return it == m_Talents.end() ? nullptr : &it->second;
    }
    const TalentLevelTemplate* GetTalentLevel(uint32_t talent, int32_t level) const override
    {
        // Levels outside 1 to 5 and unknown talents are not in the map and give null.
        auto it = m_Levels.find({talent, level});
        return it == m_Levels.end() ? nullptr : &it->second;
    }

private:
    RefineTemplate m_Refine;
    ItemTemplate m_Item;
    std::map<uint32_t, TalentTemplate> m_Talents;
    std::map<std::pair<uint32_t, int32_t>, TalentLevelTemplate> m_Levels;
    TalentTemplateTable::Index m_Index;
};

class CPartnerBenchObjects final : public CServerObjectMgr {
public:
    CHAR_DATA m_Player{};
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
    uint32_t GetPlayerId() override { return kPartnerBenchPlayer; }
};

class CPartnerBenchTalents final : public CDAOPartner {
public:
    std::vector<TalentRecord> m_Talents;
    // Returns the vector itself, which the scene fills before it creates the tree.
    const std::vector<TalentRecord>& GetTalentList() override { return m_Talents; }
};

// A bare dialog that does nothing but serve as the parent the tree panel is created under.
class CPartnerBenchDialog final : public CHUDDialog {
public:
    CPartnerBenchDialog() : CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 800, 600)) {}
};

class CPartnerScene {
public:
    // The bed is made without booting, because the layouts and the style sheets must lie in its
    // game folder before the boot.
    CPartnerScene() : m_Bed(NoBoot())
    {
        for (const char* file : {"DlgFellow_Note.xml", "MenuFellowLog.xml", "DlgFellow_InnateTree.xml",
                                 "DlgFellow_InnateTree_Node.xml"})
            m_Bed.WriteFile(std::string("HUD/") + file, PartnerBenchFile(file));
        guibench::BootOnProductStyles(m_Bed);
        m_Bed.Engine().SetDrawRecording(false);
        QuenloModuleLoad();
        BindMasterDatabase(m_Bed.Engine().GetMasterDatabase());
        CheckEngineInterfaces();
        // The stubs are in place before any window is loaded, so lookups made during loading
        // already reach them.
        g_pDataTemplate = &m_Data;
        g_pServerObjectMgr = &m_Objects;
        g_pDaoFellow = &m_Talents;
        m_Objects.m_Player.nCharId = kPartnerBenchPlayer;
        m_Objects.m_Player.SetWordAt(20, 1);
        m_Objects.m_Player.SetWordAt(34, 3);
        // Steps by two: the odd ids 1 to 99 get a record, so 50 talents have one and 50 do not.
        for (int i = 0; i < kPartnerBenchTalents; i += 2)
            m_Talents.m_Talents.push_back(TalentRecord{kPartnerBenchPlayer, uint32_t(i + 1), 2, 0, 0});
        RegisterGuiFactories(*GetFactoryMgr());
        auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
        GetWindowManager()->AddScreen(world);
        GetWindowManager()->SetActiveScreen(kScreenWorld);
        m_pLog = LoadUi<DlgFellowLog>("DlgFellow_Note.xml", world);
        auto* dialog = new CPartnerBenchDialog();
        world->AddWindow(dialog);
        m_pTree = new PnlFellowInnateTree(dialog);
        // When the layout fails, the half-made panel is taken out of its dialog and the pointer
        // cleared; the benchmark tests that pointer before it starts.
        if (!GetFactoryMgr()->LoadPanelLayout(m_pTree, "DlgFellow_InnateTree.xml")) {
            dialog->DeleteChild(m_pTree);
            m_pTree = nullptr;
        }
    }
    // The pointers are cleared before the HUD goes down, so window code that runs during the
    // shutdown finds them null. The stubs themselves are destroyed after this body.
    ~CPartnerScene()
    {
        g_pDaoFellow = nullptr;
        g_pServerObjectMgr = nullptr;
        g_pDataTemplate = nullptr;
        ShutdownHUDLibrary();
        QuenloModuleUnload();
    }

    DlgFellowLog* m_pLog = nullptr;
    PnlFellowInnateTree* m_pTree = nullptr;

private:
    static CHudTestBed::Options NoBoot()
    {
        CHudTestBed::Options options;
        options.boot = false;
        return options;
    }
    // Declared first, so it is constructed before the stubs and destroyed after them.
    CHudTestBed m_Bed;
    CPartnerBenchData m_Data;
    CPartnerBenchObjects m_Objects;
    CPartnerBenchTalents m_Talents;
};

void BM_PartnerLogCompose(benchmark::State& state)
{
    CPartnerScene scene;
    if (!scene.m_pLog) {
        state.SkipWithError("the partner log did not load");
        return;
    }
    std::vector<FellowLogRecord> records(kPartnerBenchRecords);
    for (int i = 0; i < kPartnerBenchRecords; ++i) {
        FellowLogRecord& record = records[size_t(i)];
        record.nTime = 1700000000 + i;
        // The ampersand puts a character into the name that XML text has to escape.
        std::snprintf(record.szName, sizeof(record.szName), "Helper&%d", i);
        // Every third record is a take, 167 of the 500; the other 333 are refinements.
        record.nOperation = i % 3 == 0 ? DlgFellowLog::kOpTake : DlgFellowLog::kOpRefine;
        std::snprintf(record.szParams, sizeof(record.szParams), "%s",
                      i % 3 == 0 ? "12,100,50,2,0,0,0;12,0,0,1,0,0,0" : "2");
    }
    std::string content;
    for (auto _ : state) {
        // Emptied each round so the text does not pile up over the iterations; the string normally
        // keeps its buffer, so later rounds hardly measure its growth.
        content.clear();
        for (const FellowLogRecord& record : records)
            scene.m_pLog->ComposeRecord(record, content);
        benchmark::DoNotOptimize(content.data());
    }
    // Counts records, so the reported rate is records per second and not whole logs.
    state.SetItemsProcessed(state.iterations() * kPartnerBenchRecords);
}
BENCHMARK(BM_PartnerLogCompose)->Unit(benchmark::kMicrosecond);

void BM_PartnerInnateTreeRebuild(benchmark::State& state)
{
    CPartnerScene scene;
    if (!scene.m_pTree) {
        state.SkipWithError("the innate tree did not load");
        return;
    }
    for (auto _ : state) {
        // The deletion is inside the timed loop on purpose of the measure: a round covers both
        // removing the old nodes and building the new ones.
        scene.m_pTree->DeleteNodes();
        scene.m_pTree->Build();
        benchmark::DoNotOptimize(scene.m_pTree->GetNodes().data());
    }
    state.SetItemsProcessed(state.iterations() * kPartnerBenchTalents);
}
BENCHMARK(BM_PartnerInnateTreeRebuild)->Unit(benchmark::kMicrosecond);

} // namespace
