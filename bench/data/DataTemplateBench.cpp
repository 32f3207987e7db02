// InitDataTemplate over a synthetic data folder (40000 items, 5000 quests,
// 8000 spells, 3000 buffs and NPCs, 2000 maps) and index lookups per second.
#include "DataTemplate.h"
#include "KyvEngine.h"
#include "XdsWriter.h"
#include "DataRecordLayouts.h"
#include "kyvwin.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kItems = 40000;
constexpr uint32_t kQuests = 5000;
constexpr uint32_t kSpells = 8000;
constexpr uint32_t kOthers = 3000;
constexpr uint32_t kMaps = 2000;

template <class T>
void WriteTable(const std::filesystem::path& data, const char* type, uint32_t count,
                void (*fill)(T&, uint32_t))
{
    std::vector<T> records(count);
    std::memset(records.data(), 0, sizeof(T) * count);
    for (uint32_t i = 0; i < count; ++i)
        fill(records[i], i);
    // The element's entry count is 16-bit: a table holds at most 65535 records.
    const DataRecordLayout* layout = FindDataRecordLayout(type);
    kyvtest::WriteFileBytes((data / (std::string(type) + "_table.xds")).string(),
                            kyvtest::XdsTableFile(layout->nElementId, records.data(), sizeof(T), count));
}

// The synthetic game folder, written once.
const std::filesystem::path& GameFolder()
{
    static const std::filesystem::path root = [] {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "kyv_bench_data";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "bin");
        std::filesystem::create_directories(dir / "data");
        auto data = dir / "data";
        WriteTable<ItemTemplate>(data, "ItemTemplate", kItems, [](ItemTemplate& r, uint32_t i) {
            r.nTemplateId = 100000 + i;
            std::snprintf(r.szName, sizeof r.szName, "Item %u", i);
            r.iSpellObtain = int32_t(i);
        });
        WriteTable<QuestData>(data, "QuestData", kQuests, [](QuestData& r, uint32_t i) {
            r.nQuestId = 1 + i;
            std::snprintf(r.szTitle, sizeof r.szTitle, "Quest %u", i);
        });
        WriteTable<SpellTemplate>(data, "SpellTemplate", kSpells, [](SpellTemplate& r, uint32_t i) {
            r.nSpellId = 1 + i;
            r.iNodeId = int32_t(i / 10);
            r.iSpellLevel = int32_t(i % 10);
        });
        WriteTable<BuffTemplate>(data, "BuffTemplate", kOthers, [](BuffTemplate& r, uint32_t i) { r.nBuffId = i; });
        WriteTable<NpcTemplate>(data, "NpcTemplate", kOthers, [](NpcTemplate& r, uint32_t i) { r.nTemplateId = i; });
        WriteTable<MapData>(data, "MapData", kMaps, [](MapData& r, uint32_t i) { r.nMapId = i; });
        return dir;
    }();
    return root;
}

void BM_InitDataTemplate(benchmark::State& state)
{
    KyvSetGameFolder((GameFolder() / "bin").c_str());
    CKyvEngine engine;
    for (auto _ : state) {
        InitDataTemplate(".xds", engine.GetClient());
        benchmark::DoNotOptimize(g_pDataTemplate->GetItemTemplate(100000));
        FreeDataTemplate();
        engine.ClearConsoleLines();
    }
    state.counters["records"] = double(kItems + kQuests + kSpells + 2 * kOthers + kMaps);
}
BENCHMARK(BM_InitDataTemplate)->Unit(benchmark::kMillisecond);

class LoadedTemplate : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        KyvSetGameFolder((GameFolder() / "bin").c_str());
        InitDataTemplate(".xds", m_engine.GetClient());
    }
    void TearDown(const benchmark::State&) override { FreeDataTemplate(); }

protected:
    CKyvEngine m_engine;
};

BENCHMARK_F(LoadedTemplate, ItemIndexLookup)(benchmark::State& state)
{
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_pDataTemplate->GetItemTemplate(100000 + (i * 7919u) % (kItems + 100)));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_F(LoadedTemplate, QuestAndSpellIndexLookup)(benchmark::State& state)
{
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_pDataTemplate->GetQuestData(1 + (i * 31u) % kQuests));
        benchmark::DoNotOptimize(g_pDataTemplate->GetSpellTemplate(1 + (i * 17u) % kSpells));
        ++i;
    }
    state.SetItemsProcessed(2 * state.iterations());
}

BENCHMARK_F(LoadedTemplate, MapListScan)(benchmark::State& state)
{
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_pDataTemplate->GetMapData((i * 13u) % kMaps));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace
