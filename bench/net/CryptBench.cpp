// The frame ciphers at frame sizes from 64 B to 64 KB. Blowfish runs against
// nettle's on the same bytes in the same process: each iteration enciphers
// (or deciphers) a batch of frames with the project's tool, then the same
// batch with nettle; vs_anchor is nettle's time over the project's (above 1:
// faster than nettle). The chained XOR and the mixer have no outside
// counterpart and show their rate alone; the null cipher does nothing to the
// bytes, so it shows frames per second, the cost of the call.
//
// Run pinned and repeated, e.g.
//   taskset -c 3 bench_net_crypt --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "CryptTool.h"

#include <benchmark/benchmark.h>
#include <nettle/blowfish.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const uint8_t kKey[16] = {0x3E, 0x71, 0xA9, 0x04, 0x2B, 0xD8, 0x5F, 0x1C,
                          0x6E, 0x93, 0xB7, 0xA0, 0xD2, 0x4C, 0x58, 0x11};

// Frames per iteration: about 256 KB of them, at least one.
size_t BatchOf(size_t frameSize)
{
    return frameSize >= 256 * 1024 ? 1 : 256 * 1024 / frameSize;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void Run(benchmark::State& state, int32_t type, bool encipher)
{
    struct Deleter {
        void operator()(iCryptTool* t) const { DeleteCryptTool(t); }
    };
    std::unique_ptr<iCryptTool, Deleter> tool(CreateCryptTool(type, kKey, sizeof(kKey)));
    const size_t size = size_t(state.range(0));
    const size_t batch = BatchOf(size);
    std::vector<uint8_t> frames(size * batch, 0x5A);
    blowfish_ctx anchor;
    blowfish_set_key(&anchor, sizeof(kKey), kKey);
    const bool anchored = type == CRYPT_BLOWFISH;
    double ours = 0, anchors = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (size_t i = 0; i < batch; ++i) {
            uint8_t* frame = frames.data() + i * size;
            benchmark::DoNotOptimize(encipher ? tool->Encrypt(frame, int32_t(size)) : tool->Decrypt(frame, int32_t(size)));
        }
        benchmark::ClobberMemory();
        const Clock::time_point middle = Clock::now();
        if (anchored) {
            for (size_t i = 0; i < batch; ++i) {
                uint8_t* frame = frames.data() + i * size;
                if (encipher)
                    blowfish_encrypt(&anchor, size, frame, frame);
                else
                    blowfish_decrypt(&anchor, size, frame, frame);
            }
            benchmark::ClobberMemory();
        }
        const Clock::time_point end = Clock::now();
        ours += Seconds(start, middle);
        anchors += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    const double processed = double(state.iterations()) * double(batch);
    if (type == CRYPT_NONE)
        state.counters["frames/s"] = benchmark::Counter(processed, benchmark::Counter::kIsRate);
    else
        state.SetBytesProcessed(int64_t(processed) * int64_t(size));
    if (anchored)
        state.counters["vs_anchor"] = ours > 0 ? anchors / ours : 0.0;
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t size : {64, 1024, 16 * 1024, 64 * 1024})
        b->Arg(size);
    b->UseManualTime();
}

void BM_NullEncrypt(benchmark::State& s) { Run(s, CRYPT_NONE, true); }
void BM_NullDecrypt(benchmark::State& s) { Run(s, CRYPT_NONE, false); }
void BM_BlowFishEncrypt(benchmark::State& s) { Run(s, CRYPT_BLOWFISH, true); }
void BM_BlowFishDecrypt(benchmark::State& s) { Run(s, CRYPT_BLOWFISH, false); }
void BM_NotOrEncrypt(benchmark::State& s) { Run(s, CRYPT_NOTOR, true); }
void BM_NotOrDecrypt(benchmark::State& s) { Run(s, CRYPT_NOTOR, false); }
void BM_MixRndEncrypt(benchmark::State& s) { Run(s, CRYPT_MIXRND, true); }
void BM_MixRndDecrypt(benchmark::State& s) { Run(s, CRYPT_MIXRND, false); }

BENCHMARK(BM_NullEncrypt)->Apply(Sizes);
BENCHMARK(BM_NullDecrypt)->Apply(Sizes);
BENCHMARK(BM_BlowFishEncrypt)->Apply(Sizes);
BENCHMARK(BM_BlowFishDecrypt)->Apply(Sizes);
BENCHMARK(BM_NotOrEncrypt)->Apply(Sizes);
BENCHMARK(BM_NotOrDecrypt)->Apply(Sizes);
BENCHMARK(BM_MixRndEncrypt)->Apply(Sizes);
BENCHMARK(BM_MixRndDecrypt)->Apply(Sizes);

} // namespace
