// CTest runs every benchmark program once as a check, with KYV_BENCH_ONCE
// set and a minimum time of 0: each benchmark stops after its first
// iteration. A benchmark's own minimum time would outweigh that, so it is
// set through here, and only when the program runs for its figures.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace kyvbench {

inline bool RunningOnce() { return std::getenv("KYV_BENCH_ONCE") != nullptr; }

inline benchmark::internal::Benchmark* MinTimeUnlessOnce(benchmark::internal::Benchmark* b, double seconds)
{
    return RunningOnce() ? b : b->MinTime(seconds);
}

} // namespace kyvbench
