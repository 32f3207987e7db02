// The map control's per-frame work: a zoom step with markers and a route
// on the map, and a 1,000-point auto-path route set and trimmed as the
// player walks. Both should allocate nothing once the first pass has sized
// the vectors and the dot sprites.
#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCounter.h"
#include "HUDDialog.h"
#include "HUDLibrary.h"
#include "HUDMap.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

constexpr int32_t kMapBenchMarkers = 100;
constexpr size_t kMapBenchRoutePoints = 1000;

class CMapBenchScene {
public:
    CMapBenchScene()
    {
        auto* screen = new CHUDScreen(2, "ScreenWorld");
        GetWindowManager()->AddScreen(screen);
        GetWindowManager()->SetActiveScreen(2);
        auto* host = new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 800, 600));
        screen->AddWindow(host);
        host->Show(true);
        m_pMap = new CHUDMap(host, -1, HUD_RECT(10, 10, 400, 300));
        // The fixture's 32 x 32 style stands for the map picture.
        m_pMap->SetMap(GetHUDRes()->GetBGStyle(10000));
        m_pMap->SetScale(8.0f);
        for (int32_t i = 0; i < kMapBenchMarkers; ++i) {
            MapMarker* marker = m_pMap->AddMarker(HUD_POSITION(i % 32, (i * 7) % 32), i % 2 ? MMT_FUNNPC : MMT_TEAMMATE);
            m_pMap->ShowMarkerEdgeArrow(marker, 1);
        }
        // A winding walk of 1,000 points, 3 map points apart.
        for (size_t i = 0; i < kMapBenchRoutePoints; ++i) {
            const int32_t row = int32_t(i / 100);
            const int32_t column = int32_t(i % 100);
            m_Route.emplace_back(row % 2 ? 300 - column * 3 : column * 3, row * 3);
        }
    }
    ~CMapBenchScene() { ShutdownHUDLibrary(); }

    CHudTestBed m_Bed;
    CHUDMap* m_pMap = nullptr;
    std::vector<HUD_POSITION> m_Route;
};

void BM_MapZoomStep(benchmark::State& state)
{
    CMapBenchScene scene;
    scene.m_pMap->SetRoute(scene.m_Route);
    // The first pair sizes the dot vector for the largest zoom.
    scene.m_pMap->ZoomIn();
    scene.m_pMap->ZoomOut();
    uint64_t allocations = 0;
    bool in = true;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        if (in)
            scene.m_pMap->ZoomIn();
        else
            scene.m_pMap->ZoomOut();
        allocations += scope.Count();
        in = !in;
    }
    state.counters["allocations/step"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_MapZoomStep)->Unit(benchmark::kMicrosecond);

void BM_MapRouteSetAndTrim(benchmark::State& state)
{
    CMapBenchScene scene;
    scene.m_pMap->SetRoute(scene.m_Route);
    // What is still ahead after each step of the walk.
    std::vector<std::vector<HUD_POSITION>> ahead;
    for (size_t walked = 0; walked < kMapBenchRoutePoints; walked += 50)
        ahead.emplace_back(scene.m_Route.begin() + std::ptrdiff_t(walked), scene.m_Route.end());
    uint64_t allocations = 0;
    size_t step = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        scene.m_pMap->SetRoute(scene.m_Route);
        scene.m_pMap->TrimRoute(ahead[step % ahead.size()]);
        allocations += scope.Count();
        ++step;
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_MapRouteSetAndTrim)->Unit(benchmark::kMicrosecond);

} // namespace
