// The item tooltip's costs: building the instance tooltip of a worn suit
// item with four inlaid jewels and an upgrade, and the tip assembly that
// turns its document into a laid-out rich tip.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <tinyxml.h>

#include <DataRecords.h>

#include "CharData.h"
#include "DataTemplate.h"
#include "HUDRichTips.h"
#include "HintBase.h"
#include "HudTestBed.h"
#include "ItemDAO.h"
#include "ItemInstanceHint.h"
#include "ServerObjectMgr.h"
#include "SpecPointers.h"

namespace {

// Publishes a small set of item records through the global pointers and runs the hint code on one
// item instance. TipBenchWorld owns the records and the instance, and its ids all lead back to the
// templates of CTipBenchData. Both benchmarks get their markup from BuildMarkup: the first times
// that call, the second makes the document once beforehand and times only the assembly.
constexpr uint32_t kBenchSword = 100;
constexpr uint32_t kBenchRuby = 101;
constexpr uint32_t kBenchSuite = 3;
constexpr uint32_t kBenchUpgrade = 7;

class CTipBenchData : public CDataTemplate {
public:
    CTipBenchData()
    {
        // Clearing the whole record first means that a field not set below is zero and not left
        // over memory. The other templates are treated the same way.
        std::memset(static_cast<void*>(&m_Sword), 0, sizeof(m_Sword));
        m_Sword.nTemplateId = kBenchSword;
        std::strcpy(m_Sword.szName, "Dawn Blade");
        std::strcpy(m_Sword.szDesc, "Forged at dawn||still warm");
        m_Sword.nItemType = 1;
        m_Sword.iReqRace = 1;
        m_Sword.iReqMinLevel = 30;
        m_Sword.iReqMaxLevel = -1;
        m_Sword.iEquipSlot = 4;
        m_Sword.iFray = 100;
        m_Sword.iQuality = 5;
        m_Sword.fMinPhyAtk = 10.0f;
        m_Sword.fMaxPhyAtk = 20.0f;
        m_Sword.fPhyDef = 3.7f;
        m_Sword.fHpLevel = 25.0f;
        m_Sword.iStackCount = 1;
        m_Sword.iUseCount = -1;
        m_Sword.iSalePrice = 12345;
        m_Sword.iCoinType = 1;
        m_Sword.iMaxHole = 4;
        m_Sword.iSuiteId = int32_t(kBenchSuite);
        std::memset(static_cast<void*>(&m_Ruby), 0, sizeof(m_Ruby));
        m_Ruby.nTemplateId = kBenchRuby;
        std::strcpy(m_Ruby.szName, "Ruby");
        m_Ruby.fPhyDef = 12.0f;
        m_Ruby.fHpLevel = 30.0f;
        m_Ruby.fReuseE = 0.5f;
        m_Ruby.iQuality = 3;
        std::memset(static_cast<void*>(&m_Suite), 0, sizeof(m_Suite));
        std::strcpy(m_Suite.szSuiteName, "Dawn");
        // Both part ids are known to GetItemTemplate, so the names of the suite's parts can be
        // looked up.
        m_Suite.suitePart1Id = kBenchSword;
        m_Suite.suitePart2Id = kBenchRuby;
        std::strcpy(m_Suite.szDesc2Parts, "+20 defence");
        std::memset(static_cast<void*>(&m_Upgrade), 0, sizeof(m_Upgrade));
        m_Upgrade.nAttrId = kBenchUpgrade;
        m_Upgrade.iAttrLevel = 5;
        m_Upgrade.iAttrTypeA = 11;
        m_Upgrade.fAttrValA = 2.5f;
    }
    const ItemTemplate* GetItemTemplate(uint32_t id) const override
    {
        // Only the two bench items exist; any other id gives null.
        return id == kBenchSword ? &m_Sword : id == kBenchRuby ? &m_Ruby : nullptr;
    }
    const SuiteTemplate* GetSuiteTemplate(uint32_t id) const override { return id == kBenchSuite ? &m_Suite : nullptr; }
    const EquipAttrTemplate* GetEquipAttrTemplate(uint32_t id) const override
    {
        return id == kBenchUpgrade ? &m_Upgrade : nullptr;
    }
    ItemTemplate m_Sword;
    ItemTemplate m_Ruby;
    SuiteTemplate m_Suite;
    EquipAttrTemplate m_Upgrade;
};

class CTipBenchObjects : public CServerObjectMgr {
public:
    // The member initialiser has already zeroed the record when this body runs, so the word
    // written here stays.
    CTipBenchObjects() { m_Player.SetWordAt(34, 40); }
    const CHAR_DATA* GetPlayerCharData() override { return &m_Player; }
    CHAR_DATA m_Player{};
};

struct TipBenchWorld {
    TipBenchWorld()
    {
        // TinyXML keeps this setting for the whole process, not per document. Switched off, runs
        // of spaces and line breaks in text are kept as written.
        TiXmlBase::SetCondenseWhiteSpace(false);
        g_pDataTemplate = &data;
        g_pServerObjectMgr = &objects;
        entry.nTemplateId = kBenchSword;
        entry.byContainer = 1;
        entry.nStarAttrId = kBenchUpgrade;
        entry.nHoles = 4;
        // Fills the whole array, whatever its length, so each of the four holes finds a ruby.
        for (uint32_t& stone : entry.dwStones)
            stone = kBenchRuby;
        entry.fWear = 80.0f;
        std::strcpy(entry.szMaker, "Smith");
    }
    ~TipBenchWorld()
    {
        g_pServerObjectMgr = nullptr;
        g_pDataTemplate = nullptr;
    }
    // A new hint is made on each call, so its construction is part of the measured cost. The entry
    // and the equipped flag must be set before Build, and the entry outlives the hint.
    std::string BuildMarkup()
    {
        CItemInstanceHint hint;
        hint.SetEntry(&entry);
        hint.SetEquipped(1);
        return hint.Build();
    }
    // Declared first, so the bed exists before the records and is destroyed after them.
    CHudTestBed bed;
    CTipBenchData data;
    CTipBenchObjects objects;
    ITEM_INSTANCE entry{};
};

void BM_BuildSuitItemWithFourJewels(benchmark::State& state)
{
    TipBenchWorld world;
    for (auto _ : state) {
        std::string markup = world.BuildMarkup();
        benchmark::DoNotOptimize(markup.data());
    }
}
BENCHMARK(BM_BuildSuitItemWithFourJewels)->Unit(benchmark::kMicrosecond);

void BM_AssembleSuitItemTip(benchmark::State& state)
{
    TipBenchWorld world;
    // Made once outside the loop, which keeps the cost of building the markup out of the assembly
    // time.
    const std::string document = WrapHintDocument(world.BuildMarkup());
    for (auto _ : state) {
        // The release keeps the work observable. (The pointer passed through
        // DoNotOptimize came out lost in the sanitizer build of GCC: the tip
        // leaked, or its release read a null vtable.)
        CHUDRichTips* tip = AssembleHintTip(document, 1002);
        // Releasing inside the loop keeps tips from piling up; its time is part of the result. A
        // null tip is passed over.
        if (tip)
            tip->Release();
    }
}
BENCHMARK(BM_AssembleSuitItemTip)->Unit(benchmark::kMicrosecond);

} // namespace
