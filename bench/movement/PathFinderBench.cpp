// The path finders: grid searches on walk maps of 256, 512 and 1024 cells a
// side (open, a maze, random obstacles with mixed walk values; a short
// search, one across the map and one to an unreachable cell) and mesh
// searches on navigation meshes of 10k, 25k and 50k polygons (short, long,
// and unreachable, which runs the 2048-node pool full), with the nodes each
// search expands and the heap allocations it makes; then the load times of
// both kinds of map file.
#include "AStarTools.h"
#include "DataTemplate.h"
#include "KyvEngine.h"
#include "MapFileWriter.h"
#include "ModuleLoad.h"
#include "NavMeshPathFinder.h"
#include "TempFolder.h"
#include "WalkGrid.h"
#include "kyvwin.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Every allocation: operator new here, malloc and realloc of the module's
// code through the linker's --wrap.
namespace {
std::atomic<uint64_t> g_allocations{0};
}
extern "C" {
void* __real_malloc(size_t size);
void* __real_realloc(void* p, size_t size);
__attribute__((visibility("default"))) void* __wrap_malloc(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}
__attribute__((visibility("default"))) void* __wrap_realloc(void* p, size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_realloc(p, size);
}
}
void* operator new(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = __real_malloc(size ? size : 1))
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
    return __real_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
// Blocks from operator new above come from malloc, so free is their match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

extern "C" void SetMasterDatabase(CInterfaceDatabase* database);

namespace {

const int kGridSides[] = {256, 512, 1024};
const int kMeshSides[] = {100, 158, 224}; // 10,000, 24,964 and 50,176 squares

enum Terrain { kOpen, kMaze, kRandom };
enum Search { kShort, kAcross, kUnreachable };
const char* const kTerrainNames[] = {"open", "maze", "random"};

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// The module on the headless engine, with a game folder of map files made
// once: "grid_<terrain>_<side>" walk maps and "mesh_<side>" meshes.
class World {
public:
    static World& Get()
    {
        static World world;
        return world;
    }
    const std::filesystem::path& Root() const { return m_Root; }
    ~World()
    {
        VarnisModuleUnload();
        KyvSetGameFolder("");
    }

private:
    World()
    {
        m_Root = m_Folder.Path();
        std::filesystem::create_directories(m_Root / "game");
        for (int terrain : {kOpen, kMaze, kRandom})
            for (int side : kGridSides)
                WriteFile(m_Root / "game" / "Maps" / (GridName(terrain, side) + "_mono.bmp"),
                          EncodeBmp(Picture(terrain, side)));
        for (int side : kMeshSides) {
            // The field, then a gap and a strip the field cannot reach.
            std::vector<std::string> picture(size_t(side), std::string(size_t(side), '.') + "#.");
            WriteFile(m_Root / "worlds" / (MeshName(side) + ".nav"), EncodeNavMesh(SquareMesh(picture, 100.0f)));
        }
        KyvSetGameFolder((m_Root / "game").c_str());
        VarnisModuleLoad();
        SetMasterDatabase(m_Engine.GetMasterDatabase());
    }

public:
    static std::string GridName(int terrain, int side)
    {
        return std::string("grid_") + kTerrainNames[terrain] + "_" + std::to_string(side);
    }
    static std::string MeshName(int side) { return "mesh_" + std::to_string(side); }

    // The walk map; in every kind the cell (side - 2, side - 2) is open but
    // walled in, the unreachable end (the maze keeps clear of it).
    static PaletteImage Picture(int terrain, int side)
    {
        std::vector<std::string> lines(size_t(side), std::string(size_t(side), '.'));
        auto at = [&](int col, int row) -> char& { return lines[size_t(side - 1 - row)][size_t(col)]; };
        std::mt19937 random(uint32_t(side * 7 + terrain));
        if (terrain == kMaze) {
            // Corridors between the odd cells, cut by a depth-first walk.
            for (auto& line : lines)
                line.assign(size_t(side), '#');
            std::vector<std::pair<int, int>> stack{{1, 1}};
            at(1, 1) = '.';
            while (!stack.empty()) {
                const auto [c, r] = stack.back();
                std::pair<int, int> options[4];
                int count = 0;
                const int steps[4][2] = {{2, 0}, {-2, 0}, {0, 2}, {0, -2}};
                for (const auto& s : steps) {
                    const int nc = c + s[0], nr = r + s[1];
                    if (nc > 0 && nr > 0 && nc < side - 5 && nr < side - 5 && at(nc, nr) == '#')
                        options[count++] = {nc, nr};
                }
                if (count == 0) {
                    stack.pop_back();
                    continue;
                }
                const auto [nc, nr] = options[random() % uint32_t(count)];
                at((c + nc) / 2, (r + nr) / 2) = '.';
                at(nc, nr) = '.';
                stack.push_back({nc, nr});
            }
        } else if (terrain == kRandom) {
            // A quarter blocked, the rest of four costs; the start's corner
            // open.
            const char kinds[] = {'#', '#', '.', '.', '.', '7', '3', 'b'};
            for (int row = 0; row < side; ++row)
                for (int col = 0; col < side; ++col)
                    at(col, row) = row < 4 && col < 4 ? '.' : kinds[random() % 8];
        }
        for (int row = side - 4; row < side; ++row)
            for (int col = side - 4; col < side; ++col)
                at(col, row) = '#';
        at(side - 2, side - 2) = '.';
        return WalkPicture(lines);
    }

    CBenchTempFolder m_Folder{"kyv_bench_paths_"};
    std::filesystem::path m_Root;
    CKyvEngine m_Engine;
};

MapData MapRecord(const std::string& path)
{
    MapData map;
    std::memset(&map, 0, sizeof(map));
    std::strncpy(map.szPath, path.c_str(), sizeof(map.szPath) - 1);
    return map;
}

LTVector Centre(int col, int row)
{
    return LTVector(CellCentre(col), 0.0f, CellCentre(row));
}

// A search's end: open whatever the terrain (the random map's end may be
// cut off by chance, which the unreachable rows measure anyway).
std::pair<int, int> GridEnd(CAStarTools& tools, Search search, int side)
{
    if (search == kUnreachable)
        return {side - 2, side - 2};
    const int target = search == kShort ? 17 : side - 6;
    for (int d = 0; d < side; ++d)
        for (int dc = -d; dc <= d; ++dc)
            for (int dr = -d; dr <= d; ++dr)
                if (tools.IsWalkable(target + dc, target + dr) & 0xFF)
                    return {target + dc, target + dr};
    return {target, target};
}

void BM_GridSearch(benchmark::State& state)
{
    const int terrain = int(state.range(0));
    const int side = int(state.range(1));
    const Search search = Search(state.range(2));
    World::Get();
    CAStarTools& tools = CAStarTools::GetInstance();
    if (!tools.SetMap(MapRecord("worlds\\" + World::GridName(terrain, side)))) {
        state.SkipWithError("the walk map did not load");
        return;
    }
    const auto [col, row] = GridEnd(tools, search, side);
    const LTVector from = Centre(1, 1), to = Centre(col, row);
    int32_t code = 0;
    tools.FindPath(from, to, code); // the lists take their size once
    uint64_t expanded = 0, found = 0, allocations = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocations.load(std::memory_order_relaxed);
        found += tools.FindPath(from, to, code) ? 1 : 0;
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        expanded += tools.GetExpandedCount();
    }
    const double searches = double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["expanded"] = double(expanded) / searches;
    state.counters["allocs/search"] = double(allocations) / searches;
    state.counters["found"] = double(found) / searches;
    state.SetLabel(kTerrainNames[terrain]);
}

void GridArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"terrain", "side", "search"});
    for (int terrain : {kOpen, kMaze, kRandom})
        for (int side : kGridSides)
            for (int search : {kShort, kAcross, kUnreachable})
                b->Args({terrain, side, search});
}
BENCHMARK(BM_GridSearch)->Apply(GridArguments)->Unit(benchmark::kMicrosecond);

void BM_MeshSearch(benchmark::State& state)
{
    const int side = int(state.range(0));
    const Search search = Search(state.range(1));
    World::Get();
    NavMeshPathFinder& finder = NavMeshPathFinder::GetInstance();
    if (!finder.LoadMap(MapRecord("worlds\\" + World::MeshName(side)))) {
        state.SkipWithError("the mesh did not load");
        return;
    }
    const float far = float(side) * 100.0f - 50.0f;
    const LTVector from(50.0f, 0.0f, 50.0f);
    const LTVector to = search == kShort    ? LTVector(1250.0f, 0.0f, 850.0f)
                        : search == kAcross ? LTVector(far, 0.0f, far)
                                            : LTVector(far + 200.0f, 0.0f, 50.0f); // the strip
    finder.GetPath();
    uint64_t expanded = 0, nodes = 0, found = 0, allocations = 0;
    for (auto _ : state) {
        const uint64_t before = g_allocations.load(std::memory_order_relaxed);
        found += finder.FindPath(from, to) ? 1 : 0;
        benchmark::DoNotOptimize(finder.GetPath().data());
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        expanded += uint64_t(finder.GetMesh()->GetExpandedCount());
        nodes += uint64_t(finder.GetMesh()->GetNodeCount());
    }
    const double searches = double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["expanded"] = double(expanded) / searches;
    state.counters["pool nodes"] = double(nodes) / searches;
    state.counters["allocs/search"] = double(allocations) / searches;
    state.counters["found"] = double(found) / searches;
}
BENCHMARK(BM_MeshSearch)
    ->ArgNames({"side", "search"})
    ->ArgsProduct({{kMeshSides[0], kMeshSides[1], kMeshSides[2]}, {kShort, kAcross, kUnreachable}})
    ->Unit(benchmark::kMicrosecond);

// Two copies of each walk map, loaded in turn (the same map again would be
// kept, not read).
void BM_GridLoad(benchmark::State& state)
{
    const int side = int(state.range(0));
    World& world = World::Get();
    const std::filesystem::path maps = world.Root() / "game" / "Maps";
    const std::string name = World::GridName(kRandom, side);
    std::filesystem::copy_file(maps / (name + "_mono.bmp"), maps / (name + "_copy_mono.bmp"),
                               std::filesystem::copy_options::overwrite_existing);
    const MapData maps2[2] = {MapRecord("worlds\\" + name), MapRecord("worlds\\" + name + "_copy")};
    int turn = 0;
    for (auto _ : state) {
        if (!CAStarTools::GetInstance().SetMap(maps2[turn ^= 1])) {
            state.SkipWithError("the walk map did not load");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_GridLoad)->ArgName("side")->Arg(256)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

void BM_MeshLoad(benchmark::State& state)
{
    World::Get();
    const MapData map = MapRecord("worlds\\" + World::MeshName(int(state.range(0))));
    for (auto _ : state) {
        if (!NavMeshPathFinder::GetInstance().LoadMap(map)) {
            state.SkipWithError("the mesh did not load");
            return;
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_MeshLoad)
    ->ArgName("side")
    ->Arg(kMeshSides[0])
    ->Arg(kMeshSides[1])
    ->Arg(kMeshSides[2])
    ->Unit(benchmark::kMillisecond);

} // namespace
