// The formatters run on every window refresh.
#include "KyvFormat.h"

#include <benchmark/benchmark.h>

#include <cstdio>

// Times the wide and narrow formatters on short lines, the narrow one on a long text, and snprintf
// as a yardstick. Each output string lives outside its loop, so later rounds can reuse its
// storage.
static void BM_FormatW_Typical(benchmark::State& state)
{
    std::u16string out;
    const std::u16string name = u"\x7B49\x7EA7";
    for (auto _ : state) {
        FormatW(out, u"%s: %d/%d (%.1f%%)", name, 1234, 5678, 21.7);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FormatW_Typical);

static void BM_FormatA_Typical(benchmark::State& state)
{
    std::string out;
    for (auto _ : state) {
        FormatA(out, "%s done in (%d) milliseconds.", "Load Data Template", 153);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FormatA_Typical);

// The C library's own formatter on the same work, for comparison.
static void BM_Snprintf_Typical(benchmark::State& state)
{
    char buffer[KYV_FORMAT_BUFFER_SIZE];
    std::string out;
    for (auto _ : state) {
        int n = std::snprintf(buffer, sizeof(buffer), "%s done in (%d) milliseconds.", "Load Data Template", 153);
        // The returned length is used unchecked, which holds because this 46 character line fits
        // the buffer.
        out.assign(buffer, static_cast<size_t>(n));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_Snprintf_Typical);

static void BM_FormatA_LongText(benchmark::State& state)
{
    std::string out;
    // With the 17 characters of the two tags the result is 4017 long, so copying outweighs parsing
    // the format.
    const std::string text(4000, 'x');
    for (auto _ : state) {
        FormatA(out, "<String>%s</String>", text);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_FormatA_LongText);
