// The mini map's share of the map manager's per-frame player update: the
// coordinates, the self marker's place and heading and the view centre,
// with the heap allocations a frame makes.
#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "DialogFactory.h"
#include "DlgMiniMap.h"
#include "HUDDrawBatcher.h"
#include "HUDMap.h"
#include "HUDRes.h"
#include "MapBenchSupport.h"
#include "ProductStyles.h"

namespace {

class CMiniMapScene {
public:
    CMiniMapScene() : m_Bed(mapbench::NoBoot())
    {
        guibench::WriteProductStyles(m_Bed);
        mapbench::CopyHudDataFiles(m_Bed, mapbench::kMiniMapFiles);
        CHUDScreen* world = mapbench::BootMapBed(m_Bed);
        m_pMiniMap = LoadUi<DlgMiniMap>("DlgMiniMap.xml", world);
        if (m_pMiniMap) {
            m_pMiniMap->Show(true);
            m_pMiniMap->SetMap(GetHUDRes()->GetBGStyle(10000));
            m_pSelf = m_pMiniMap->AddMarker(HUD_POSITION(10, 10), MMT_SELF);
        }
    }
    ~CMiniMapScene() { mapbench::ShutdownMapBed(); }
    // One frame of the player's update on the mini map.
    void Step(int32_t i)
    {
        const HUD_POSITION at(100 + i % 50, 200 - i % 30);
        m_pMiniMap->SetPlayerPos(at.x, at.y);
        m_pMiniMap->MoveMarker(m_pSelf, at);
        m_pMiniMap->SetMarkerDir(m_pSelf, (i * 7) % 360);
        m_pMiniMap->SetCenter(at);
    }

    CHudTestBed m_Bed;
    DlgMiniMap* m_pMiniMap = nullptr;
    MapMarker* m_pSelf = nullptr;
};

void BM_MiniMapUpdateSelf(benchmark::State& state)
{
    CMiniMapScene scene;
    if (!scene.m_pMiniMap) {
        state.SkipWithError("the mini map did not load");
        return;
    }
    // The reused texts and lists grow once.
    for (int32_t i = 0; i < 64; ++i)
        scene.Step(i);
    uint64_t allocations = 0;
    int32_t i = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        scene.Step(i++);
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_MiniMapUpdateSelf);

} // namespace
