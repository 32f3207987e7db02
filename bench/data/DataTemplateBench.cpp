// InitDataTemplate over a data folder of every table the game loads, against
// reading the same files into memory in the same process; and index lookups.
//
// The folder is made once per run in a folder of its own under the system's
// temporary folder (so that two runs never share or remove each other's
// files) and removed at the end. Records are filled field by field from the
// record layouts the way game data looks: keys that count up, ids near one
// another, small numbers, some zeros, prices and rates, and names and texts
// of varying length in GBK, zero-padded in their fields. Large tables as in
// the game: 40000 items, 8000 spells, 5000 quests, 3000 buffs and NPCs, 2000
// maps; 300 records in each other table.
//
// BM_InitDataTemplate: each iteration loads the table set (the time shown,
// release not included), then reads every file whole into memory and holds
// them all, as the tables hold their records (release not included either);
// vs_anchor is the reading time over the loading time (1: loading costs no
// more than reading the bytes). The heap keeps the memory it has (see
// kKeepHeap): each round of either side reads into memory that is already
// mapped.
//
// Run pinned and repeated, e.g.
//   taskset -c 3 bench_data --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "KyvEngine.h"
#include "TempFolder.h"
#include "XdsWriter.h"
#include "kyvwin.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kItems = 40000;
constexpr uint32_t kQuests = 5000;
constexpr uint32_t kSpells = 8000;
constexpr uint32_t kMaps = 2000;

uint32_t RecordCount(const DataRecordLayout& layout)
{
    const std::string name = layout.szName;
    if (name == "ItemTemplate")
        return kItems;
    if (name == "SpellTemplate")
        return kSpells;
    if (name == "QuestData")
        return kQuests;
    if (name == "BuffTemplate" || name == "NpcTemplate")
        return 3000;
    if (name == "MapData")
        return kMaps;
    return 300;
}

// A GBK text of `characters` two-byte characters, now and then a digit.
void FillText(uint8_t* field, uint32_t size, uint32_t characters, std::mt19937& random)
{
    uint32_t at = 0;
    for (uint32_t c = 0; c < characters && at + 2 < size; ++c) {
        if (random() % 8 == 0) {
            field[at++] = uint8_t('0' + random() % 10);
        } else {
            field[at++] = uint8_t(0xB0 + random() % 40);
            field[at++] = uint8_t(0xA1 + random() % 90);
        }
    }
}

void FillRecord(const DataRecordLayout& layout, uint8_t* record, uint32_t index, std::mt19937& random)
{
    // The id that counts up: the index key, or a list table's first number.
    int32_t idField = layout.nKeyField;
    for (uint32_t f = 0; idField < 0 && f < layout.nFieldCount; ++f)
        if (layout.pFields[f].eType != DataFieldType::Char)
            idField = int32_t(f);
    for (uint32_t f = 0; f < layout.nFieldCount; ++f) {
        const DataRecordField& field = layout.pFields[f];
        uint8_t* at = record + field.nOffset;
        if (field.eType == DataFieldType::Char) {
            if (field.nCount > 1)
                FillText(at, field.nCount, random() % 5 == 0 ? 0 : 2 + random() % std::min<uint32_t>(24, field.nCount),
                         random);
            else
                *at = uint8_t(random() % 4);
            continue;
        }
        uint32_t value = 0;
        if (int32_t(f) == idField) {
            value = 1000 + index * 3; // unique, counting up
        } else if (field.eType == DataFieldType::Float) {
            const float real = random() % 2 ? float(random() % 100000) / 100.0f : 0.0f;
            std::memcpy(&value, &real, 4);
        } else {
            const uint32_t kind = random() % 10;
            value = kind < 4 ? 0 : kind < 7 ? random() % 100 : kind < 9 ? 100000 + random() % 8000 : random();
        }
        std::memcpy(at, &value, 4);
    }
}

// The data folder and its table files; removed when the program ends.
struct DataFolder {
    CBenchTempFolder folder{"kyv_bench_data_"};
    fs::path root = folder.Path();
    std::vector<fs::path> files;
    uint64_t bytes = 0;
    uint32_t records = 0;

    DataFolder()
    {
        fs::create_directories(root / "bin");
        fs::create_directories(root / "data");
        std::mt19937 random(7);
        for (const DataRecordLayout& layout : g_DataRecordLayouts) {
            if (layout.nLoadPosition <= 0)
                continue;
            const uint32_t count = RecordCount(layout);
            std::vector<uint8_t> entries(size_t(layout.nEntrySize) * count, 0);
            for (uint32_t i = 0; i < count; ++i)
                FillRecord(layout, entries.data() + size_t(i) * layout.nEntrySize, i, random);
            const fs::path file = root / "data" / (std::string(layout.szName) + "_table.xds");
            const auto bytesOfFile = kyvtest::XdsTableFile(layout.nElementId, entries.data(), layout.nEntrySize, count);
            kyvtest::WriteFileBytes(file.string(), bytesOfFile);
            files.push_back(file);
            bytes += bytesOfFile.size();
            records += count;
        }
    }
};

const DataFolder& Folder()
{
    static const DataFolder folder;
    return folder;
}

// The heap keeps what it got from the system instead of handing freed memory
// back: otherwise the first touch of fresh pages, which a virtual machine
// makes very costly, decides the figures, and which side gets fresh pages in
// a round depends on what the allocator did before it.
const bool kKeepHeap = mallopt(M_TRIM_THRESHOLD, INT_MAX) && mallopt(M_MMAP_MAX, 0);

// What reading the files costs: each one opened, read whole into memory of
// its own and closed; all of them held at once, as the loaded tables are.
void ReadFiles(const DataFolder& folder, std::vector<std::unique_ptr<uint8_t[]>>& held)
{
    for (const fs::path& path : folder.files) {
        FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            continue;
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fseek(file, 0, SEEK_SET);
        held.emplace_back(new uint8_t[size_t(size)]);
        benchmark::DoNotOptimize(std::fread(held.back().get(), 1, size_t(size), file));
        std::fclose(file);
    }
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_InitDataTemplate(benchmark::State& state)
{
    const DataFolder& folder = Folder();
    KyvSetGameFolder((folder.root / "bin").c_str());
    CKyvEngine engine;
    std::vector<std::unique_ptr<uint8_t[]>> held;
    held.reserve(folder.files.size());
    // A first round of each side maps the memory both will use.
    InitDataTemplate(".xds", engine.GetClient());
    FreeDataTemplate();
    ReadFiles(folder, held);
    held.clear();
    double loading = 0, reading = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        InitDataTemplate(".xds", engine.GetClient());
        const Clock::time_point loaded = Clock::now();
        benchmark::DoNotOptimize(g_pDataTemplate->GetItemTemplate(1000));
        FreeDataTemplate();
        engine.ClearConsoleLines();
        const Clock::time_point readStart = Clock::now();
        ReadFiles(folder, held);
        const Clock::time_point end = Clock::now();
        held.clear();
        loading += Seconds(start, loaded);
        reading += Seconds(readStart, end);
        state.SetIterationTime(Seconds(start, loaded));
    }
    state.counters["heap_kept"] = kKeepHeap ? 1 : 0;
    state.counters["records"] = double(folder.records);
    state.counters["files"] = double(folder.files.size());
    state.counters["MB/s"] = benchmark::Counter(double(folder.bytes) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
    state.counters["vs_anchor"] = loading > 0 ? reading / loading : 0.0;
}
BENCHMARK(BM_InitDataTemplate)->UseManualTime()->Unit(benchmark::kMillisecond);

class LoadedTemplate : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        KyvSetGameFolder((Folder().root / "bin").c_str());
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
        benchmark::DoNotOptimize(g_pDataTemplate->GetItemTemplate(1000 + 3 * ((i * 7919u) % (kItems + 100))));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK_F(LoadedTemplate, QuestAndSpellIndexLookup)(benchmark::State& state)
{
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_pDataTemplate->GetQuestData(1000 + 3 * ((i * 31u) % kQuests)));
        benchmark::DoNotOptimize(g_pDataTemplate->GetSpellTemplate(1000 + 3 * ((i * 17u) % kSpells)));
        ++i;
    }
    state.SetItemsProcessed(2 * state.iterations());
}

BENCHMARK_F(LoadedTemplate, MapListScan)(benchmark::State& state)
{
    uint32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(g_pDataTemplate->GetMapData(1000 + 3 * ((i * 13u) % kMaps)));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace
