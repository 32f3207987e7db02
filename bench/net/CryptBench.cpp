// Encipher and decipher throughput of each frame cipher at typical frame sizes.
#include "CryptTool.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

const uint8_t kKey[16] = {0x3E, 0x71, 0xA9, 0x04, 0x2B, 0xD8, 0x5F, 0x1C,
                          0x6E, 0x93, 0xB7, 0xA0, 0xD2, 0x4C, 0x58, 0x11};

void Run(benchmark::State& state, int32_t type, bool encipher)
{
    iCryptTool* tool = CreateCryptTool(type, kKey, sizeof(kKey));
    std::vector<uint8_t> frame(size_t(state.range(0)), 0x5A);
    for (auto _ : state) {
        const int result = encipher ? tool->Encrypt(frame.data(), int32_t(frame.size()))
                                    : tool->Decrypt(frame.data(), int32_t(frame.size()));
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    DeleteCryptTool(tool);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int64_t size : {64, 1024, 16 * 1024, 64 * 1024})
        b->Arg(size);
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
