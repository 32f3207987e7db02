#include <benchmark/benchmark.h>

#include <cstdio>

#include "AllocationCounter.h"
#include "WorldSession.h"

namespace {

void BM_WorldSteadyFrame(benchmark::State& state)
{
    worldbench::CWorldSession session;
    if (!session.Ready()) {
        state.SkipWithError(session.Why().c_str());
        return;
    }
    uint64_t allocations = 0;
    for (auto _ : state) {
        kyvbench::CAllocationScope scope;
        session.Frame();
        allocations += scope.Count();
    }
    state.counters["allocations/frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_WorldSteadyFrame)->Unit(benchmark::kMicrosecond);

} // namespace
