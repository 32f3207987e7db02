// The flight searches: segment casts, time and allocations of one fly-path
// search (direct, through a row of flight volumes, and a failing one that
// runs the node cap full), and the neighbour discovery of the volume manager
// for 1,000 and 4,000 volumes.
#include "AIPathPlanner.h"
#include "AIVolumeMgr.h"
#include "AutoFlyPathMgr.h"
#include "KyvEngine.h"
#include "LiteObjectMgr.h"
#include "ModuleLoad.h"
#include "iltserver.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {
// Tally bumped by the operator new replacements below and read as a before-and-after difference in
// RunFlights. Direct malloc calls and over-aligned new do not pass through it. Its constant
// initialiser makes it ready before constructors of static objects in other files allocate.
std::atomic<uint64_t> g_allocations{0};
}

// malloc(0) may return null, which would look like exhaustion here, so a zero size asks for one
// byte. The array form forwards to this one and must not count as well, or each array would add
// two.
void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
// Blocks from operator new above come from malloc, so free is their match
// (the compiler cannot see that across the replacement).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);
extern "C" ClassDef** ObjectDLLSetup(int32_t* count, ILTServer* server, int32_t* value);

namespace {

// The module on the engine with a lite-object manager and a planner.
struct FlightWorld {
    // The classes that ObjectDLLSetup hands back are registered here, before Volume creates
    // objects by class name. The lite-object manager is set before the planner is built.
    FlightWorld()
    {
        VarnisModuleLoad();
        SetMasterDatabase(engine.GetMasterDatabase());
        int32_t count = 0, value = 0;
        ClassDef** classes = ObjectDLLSetup(&count, engine.GetServer(), &value);
        engine.RegisterObjectClasses(classes, count);
        SetLiteObjectMgr(&lites);
        planner = std::make_unique<CAIPathPlanner>();
    }
    // Undoes the constructor in reverse. The planner is reset by hand because members are
    // destroyed only after this body, when the module is already unloaded.
    ~FlightWorld()
    {
        planner.reset();
        SetLiteObjectMgr(nullptr);
        engine.ReleaseObjectClasses();
        VarnisModuleUnload();
    }
    void Volume(const std::string& name, const LTVector& centre, const LTVector& dims)
    {
        engine.CreateWorldObject("AIVolumeFly", {CWorldProp::Text("Name", name.c_str()),
                                                 CWorldProp::Vector("Pos", centre), CWorldProp::Vector("Dims", dims)});
    }
    // A row of touching volumes along x.
    void Row(int count, float size)
    {
        // Dims act as half extents, so centres lie two sizes apart: with size 500, v0 spans x -500
        // to 500 and v1, centred at 1000, starts at 500.
        for (int i = 0; i < count; ++i)
            Volume("v" + std::to_string(i), LTVector(float(i) * size * 2.0f, 0.0f, 0.0f),
                   LTVector(size, size, size));
    }

    CKyvEngine engine;
    CLiteObjectMgr lites;
    std::unique_ptr<CAIPathPlanner> planner;
};

void RunFlights(benchmark::State& state, FlightWorld& world, const LTVector& from, const LTVector& to)
{
    // Both Init calls stay outside the timed loop, so neighbour discovery does not count towards a
    // search.
    world.planner->Init();
    CAutoFlyPathMgr& manager = CAutoFlyPathMgr::GetInstance();
    manager.Init();
    uint64_t casts = 0, allocations = 0, found = 0;
    for (auto _ : state) {
        // The counters run on for the whole process, so each pass adds only its own difference,
        // which takes in setting both end points.
        const uint64_t castsBefore = world.engine.GetSegmentQueryCount();
        const uint64_t allocationsBefore = g_allocations.load();
        manager.SetStartPoint(from);
        manager.SetDestination(to);
        found += manager.FindPath(nullptr, 512) ? 1 : 0;
        casts += world.engine.GetSegmentQueryCount() - castsBefore;
        allocations += g_allocations.load() - allocationsBefore;
    }
    // kAvgIterations divides each sum by the iterations, so "found" reads 1 when every search
    // succeeds and 0 when none does.
    state.counters["casts"] = benchmark::Counter(double(casts), benchmark::Counter::kAvgIterations);
    state.counters["allocs"] = benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["found"] = benchmark::Counter(double(found), benchmark::Counter::kAvgIterations);
}

void BM_FlyDirect(benchmark::State& state)
{
    FlightWorld world;
    world.Row(4, 500.0f);
    // The row reaches up to y 500, so this line at y 2000 passes 1500 above it.
    RunFlights(state, world, LTVector(0, 2000, 0), LTVector(5000, 2000, 0));
}
BENCHMARK(BM_FlyDirect);

void BM_FlyThroughVolumes(benchmark::State& state)
{
    FlightWorld world;
    world.Row(20, 500.0f);
    // Twenty volumes span x -500 to 19500, so both ends lie 2500 outside the row.
    RunFlights(state, world, LTVector(-3000, 0, 0), LTVector(22000, 0, 0));
}
BENCHMARK(BM_FlyThroughVolumes);

void BM_FlyFailing(benchmark::State& state)
{
    FlightWorld world;
    world.Row(2, 500.0f);
    // A wall of level geometry between the start and every volume.
    HOBJECT wall = world.engine.CreateTestObject("wall");
    world.engine.SetObjectType(wall, OT_WORLDMODEL);
    world.engine.AddCollisionBox(LTVector(-2100, -100000, -100000), LTVector(-2000, 100000, 100000), wall);
    // Both ends share x -9000, beyond the wall from the row, which begins at x -500.
    RunFlights(state, world, LTVector(-9000, 0, 0), LTVector(-9000, 0, 20000));
}
BENCHMARK(BM_FlyFailing);

void BM_NeighbourDiscovery(benchmark::State& state)
{
    FlightWorld world;
    const int count = int(state.range(0));
    // Volumes fill a grid 64 wide with touching sides, 200 being twice the half extent. Index 130
    // gives column 2, row 2, centred at (400, 0, 400).
    const int side = 64;
    for (int i = 0; i < count; ++i)
        world.Volume("g" + std::to_string(i), LTVector(float(i % side) * 200.0f, 0.0f, float(i / side) * 200.0f),
                     LTVector(100, 100, 100));
    // The volumes are created once before the loop, so only the repeated Init is timed.
    for (auto _ : state)
        world.planner->Init();
    state.SetComplexityN(count);
}
BENCHMARK(BM_NeighbourDiscovery)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

} // namespace
