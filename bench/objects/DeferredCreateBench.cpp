// Deferred world-object creation: one frame's update over a map of 5,000 and
// 20,000 recorded objects, with the camera turning; and what 10,000 recorded
// objects cost in memory.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "DeferredCreateMgr.h"
#include "KyvEngine.h"
#include "ModuleLoad.h"
#include "PropTypeMgr.h"
#include "TempFolder.h"
#include "iltserver.h"
#include "kyvwin.h"
#include "ltserverobj.h"

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

// Bytes taken (less those given back with their size) while counting, and
// every allocation made through operator new.
std::atomic<bool> g_Counting{false};
std::atomic<int64_t> g_Bytes{0};
std::atomic<uint64_t> g_Allocations{0};

} // namespace

// Kept out of line: the compiler would otherwise see malloc meet delete.
__attribute__((noinline)) void* operator new(size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_Counting.load(std::memory_order_relaxed))
        g_Bytes.fetch_add(int64_t(size), std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The form that answers null instead of throwing is replaced too: what the
// code makes with it comes back through the deletes here, which must be the
// allocation's match.
__attribute__((noinline)) void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_Counting.load(std::memory_order_relaxed))
        g_Bytes.fetch_add(int64_t(size), std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}

__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}

__attribute__((noinline)) void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

__attribute__((noinline)) void operator delete(void* p, size_t size) noexcept
{
    if (p && g_Counting.load(std::memory_order_relaxed))
        g_Bytes.fetch_sub(int64_t(size), std::memory_order_relaxed);
    std::free(p);
}

namespace {

// A map of recorded decoration: seven props, two effects and a sound of every
// ten, spread over 8,000 x 8,000 units, each with the properties a level
// gives them.
class DeferredWorld {
public:
    explicit DeferredWorld(int entries)
    {
        m_Folder = m_TempFolder.Path();
        std::filesystem::create_directories(m_Folder / "Game" / "Attributes");
        if (FILE* file = std::fopen((m_Folder / "Game" / "Attributes" / "PropTypes.txt").c_str(), "wb")) {
            std::fputs("[PropType0]\nType = \"Tree\"\nFilename = \"Props\\Tree.ltb\"\n", file);
            std::fclose(file);
        }
        KyvSetGameFolder(m_Folder.c_str());
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
        int32_t count = 0, value = 0;
        ClassDef** classes = ObjectDLLSetup(&count, m_Engine.GetServer(), &value);
        m_Engine.RegisterObjectClasses(classes, count);
        m_pTypes = std::make_unique<CPropTypeMgr>();
        m_pTypes->Init("Attributes\\PropTypes.txt");
        Record(entries);
        m_Engine.SetViewBox(LTVector(-2000, 0, -2000), LTVector(2000, 0, 2000));
        m_pManager->Build();
    }
    ~DeferredWorld()
    {
        m_Engine.ReleaseObjectClasses();
        m_pTypes.reset();
        VarnisModuleUnload();
        KyvSetGameFolder("");
    }

    void Record(int entries)
    {
        m_pManager = CDeferredCreateMgr::GetInstance();
        std::srand(7);
        for (int i = 0; i < entries; ++i) {
            const char* className = i % 10 < 7 ? "PropType" : i % 10 < 9 ? "SpecialFX" : "SoundFX";
            const LTVector position(float(std::rand() % 8000 - 4000), 0.0f, float(std::rand() % 8000 - 4000));
            std::vector<CWorldProp> props = {
                CWorldProp::Text("Name", "deco"),        CWorldProp::Vector("Pos", position),
                CWorldProp::Rotation("Rotation", LTRotation()), CWorldProp::Long("CullDistance", 3000),
                CWorldProp::Text("Type", "Tree"),        CWorldProp::Text("FxName", "fx_leaves"),
                CWorldProp::Bool("DynamicCreate", true), CWorldProp::Text("Sound", "Snd\\wind.wav"),
                CWorldProp::Real("OuterRadius", 500.0f), CWorldProp::Bool("Loop", true),
                CWorldProp::Real("Alpha", 1.0f),         CWorldProp::Color("ObjectColor", LTVector(255, 255, 255)),
            };
            m_Engine.CreateWorldObject(className, props);
        }
    }

    CKyvEngine m_Engine;
    CDeferredCreateMgr* m_pManager = nullptr;

private:
    CBenchTempFolder m_TempFolder{"kyv_bench_objects_"};
    std::filesystem::path m_Folder;
    std::unique_ptr<CPropTypeMgr> m_pTypes;
};

void BM_DeferredCreateUpdate(benchmark::State& state)
{
    DeferredWorld world(int(state.range(0)));
    float angle = 0.0f;
    const uint64_t allocationsBefore = g_Allocations.load();
    for (auto _ : state) {
        // The camera turns a little every frame.
        angle += 0.01f;
        world.m_pManager->SetViewRotation(LTRotation(0.0f, std::sin(angle), 0.0f, std::cos(angle)));
        world.m_pManager->Update();
    }
    // What an update allocates is the objects it makes as entries come into
    // view (each a few blocks in the engine), not the entries it looks at.
    size_t made = 0;
    for (size_t i = 0; i < world.m_pManager->GetEntryCount(); ++i)
        made += world.m_pManager->GetEntry(i)->m_bCreated;
    state.counters["allocations/update"] =
        benchmark::Counter(double(g_Allocations.load() - allocationsBefore), benchmark::Counter::kAvgIterations);
    state.counters["objects made/update"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
    state.counters["entries"] = double(world.m_pManager->GetEntryCount());
    state.counters["props in range"] = double(world.m_pManager->GetInRange(0).size());
}
BENCHMARK(BM_DeferredCreateUpdate)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_DeferredEntryMemory(benchmark::State& state)
{
    DeferredWorld world(0);
    // One level object's creation record with the properties a level gives.
    const std::vector<CWorldProp> props = {
        CWorldProp::Text("Name", "deco"),        CWorldProp::Vector("Pos", LTVector(1, 2, 3)),
        CWorldProp::Rotation("Rotation", LTRotation()), CWorldProp::Long("CullDistance", 3000),
        CWorldProp::Text("Type", "Tree"),        CWorldProp::Bool("Visible", true),
        CWorldProp::Bool("Solid", false),        CWorldProp::Bool("MoveToFloor", true),
        CWorldProp::Real("Alpha", 1.0f),         CWorldProp::Color("ObjectColor", LTVector(255, 255, 255)),
        CWorldProp::Vector("Scale", LTVector(1, 1, 1)), CWorldProp::Bool("Additive", false),
        CWorldProp::Bool("Multiply", false),     CWorldProp::Bool("Shadow", false),
        CWorldProp::Bool("Gravity", false),      CWorldProp::Bool("RayHit", true),
    };
    std::vector<GenericPropEntry> entries(props.size());
    for (size_t i = 0; i < props.size(); ++i) {
        entries[i] = GenericPropEntry{};
        std::snprintf(entries[i].m_Name, sizeof(entries[i].m_Name), "%s", props[i].m_Name.c_str());
        entries[i].m_Type = props[i].m_Type;
    }
    const GenericPropList list{entries.data(), uint32_t(entries.size())};
    auto record = std::make_unique<ObjectCreateStruct>();
    *record = ObjectCreateStruct{};
    std::snprintf(record->m_Name, sizeof(record->m_Name), "deco");
    std::snprintf(record->m_Filename, sizeof(record->m_Filename), "Props\\Tree.ltb");
    record->m_pProperties = &list;
    for (auto _ : state) {
        world.m_pManager->Clear();
        g_Bytes = 0;
        g_Counting = true;
        for (int i = 0; i < 10000; ++i)
            world.m_pManager->AddEntry(*record, kDeferredProp);
        g_Counting = false;
        state.counters["bytes per 10,000 entries"] = double(g_Bytes.load());
    }
}
BENCHMARK(BM_DeferredEntryMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
