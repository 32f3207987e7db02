#include <benchmark/benchmark.h>

#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "KyvEngine.h"
#include "ModuleBinding.h"
#include "SpecialFXMgr.h"
#include "WaterSurfaceFX.h"

namespace {

// An effect that follows a server object, as most do.
class CFollowingFX final : public CSpecialFX {
public:
    explicit CFollowingFX(HOBJECT object) { m_hServerObject = object; }
};

// One frame of the manager with 1,000 effects over two lists of 500: the
// per-effect due test, the update and the rescheduling.
void BM_SpecialFXMgrUpdate1000(benchmark::State& state)
{
    CKyvEngine engine;
    QuenloModuleLoad();
    BindMasterDatabase(engine.GetMasterDatabase());
    CheckEngineInterfaces();
    HOBJECT object = engine.CreateTestObject("anchor");
    {
        CSpecialFXMgr manager;
        for (int i = 0; i < 1000; ++i) {
            auto* effect = new CFollowingFX(object);
            effect->Init(engine.GetClient());
            manager.AddToTypeList(effect, i < 500 ? 26 : 57);
        }
        for (auto _ : state) {
            manager.Update();
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * 1000);
    }
    QuenloModuleUnload();
}
BENCHMARK(BM_SpecialFXMgrUpdate1000);

} // namespace

namespace {

// One wave step of a 256 x 256 surface after a drop: the neighbour sums,
// damping and clamping of every inner cell.
void BM_WaterWaveStep256(benchmark::State& state)
{
    CWaterWaves waves;
    waves.Init(256, 256);
    waves.Drop(128, 128, 100.0f);
    for (auto _ : state) {
        waves.Step(1.0f / 30.0f, 0.9f, 20.0f);
        benchmark::DoNotOptimize(waves.GetLatest());
    }
    state.SetItemsProcessed(state.iterations() * 256 * 256);
}
BENCHMARK(BM_WaterWaveStep256);

} // namespace
