// Frames per second through the whole path of a message: encode, compress,
// encipher (the client), decipher, decompress, decode (the server side), for
// typical messages under each cipher, with and without compression; and the
// heap allocations that one frame costs.
#include "CryptTool.h"
#include "LoginMessages.h"
#include "NetFrame.h"
#include "WorldMessages.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

// Every allocation: operator new here, malloc and realloc of the module's
// code through the linker's --wrap.
namespace {
std::atomic<uint64_t> g_allocations{0};
}
extern "C" {
void* __real_malloc(size_t size);
void* __real_realloc(void* p, size_t size);
void* __wrap_malloc(size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __real_malloc(size);
}
void* __wrap_realloc(void* p, size_t size)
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
// Blocks from operator new above come from malloc, so free is their match.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

const uint8_t kKey[8] = {0x3E, 0x71, 0xA9, 0x04, 0x2B, 0xD8, 0x5F, 0x1C};

enum Kind { kHeartbeat, kOpenConnect, kLineList };

// Builds the message as its sender would and reads it back as its receiver
// would; returns a value so that nothing is optimised away.
template <class Fn>
uint32_t WithMessage(Kind kind, Fn&& frameAndBack)
{
    switch (kind) {
    case kHeartbeat: {
        SystemHeartBeat sent(0, 0, 1700000000000ull);
        CPacketBuffer* back = frameAndBack(sent.GetBuffer());
        const SystemHeartBeat read(back);
        return uint32_t(read.nClientTime);
    }
    case kOpenConnect: {
        OpenConnectCommand sent(0, "region-07.example.test", "7000", CONNECT_KIND_REGION);
        CPacketBuffer* back = frameAndBack(sent.GetBuffer());
        const OpenConnectCommand read(back);
        return read.nConnectKind + uint32_t(read.strHost.size());
    }
    case kLineList: {
        // A line list of 40 lines, as after the server login.
        CPacketBuffer sent;
        sent.InitForSend(PACKET_DEFAULT_PAYLOAD + PACKET_HEADER_SIZE, ServerLineList::kId, 0);
        std::vector<ServerLineEntry> lines(40);
        for (uint32_t i = 0; i < lines.size(); ++i)
            lines[i] = {i + 1, i % 4};
        Codec::PutFields(sent, uint32_t(0), lines);
        CPacketBuffer* back = frameAndBack(&sent);
        const ServerLineList read(back);
        return uint32_t(read.vLines.size());
    }
    }
    return 0;
}

void BM_Frame(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const int32_t cipher = int32_t(state.range(1));
    const bool compressed = state.range(2) != 0;
    iCryptTool* client = CreateCryptTool(cipher, kKey, sizeof(kKey));
    iCryptTool* server = CreateCryptTool(cipher, kKey, sizeof(kKey));
    NetFrame::FrameBytes frame;
    frame.reserve(65536);
    uint64_t wireBytes = 0;
    auto frameAndBack = [&](CPacketBuffer* buffer) -> CPacketBuffer* {
        NetFrame::Encode(buffer->GetData(), buffer->GetLength(), compressed, cipher, client, frame);
        wireBytes += frame.size();
        NetFrame::DecodeResult why;
        PacketBlock* block =
            NetFrame::Decode(frame.data(), int32_t(frame.size()), compressed, cipher, server, why);
        return CPacketBuffer::AttachBlock(block, 0);
    };
    const uint64_t allocationsBefore = g_allocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(WithMessage(kind, frameAndBack));
    const uint64_t allocations = g_allocations.load() - allocationsBefore;
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["allocs/frame"] = double(allocations) / double(state.iterations());
    state.counters["wire B/frame"] = double(wireBytes) / double(state.iterations());
    DeleteCryptTool(client);
    DeleteCryptTool(server);
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"msg", "cipher", "snappy"});
    for (int kind : {kHeartbeat, kOpenConnect, kLineList})
        for (int cipher : {0, 1, 2, 4})
            for (int compressed : {0, 1})
                b->Args({kind, cipher, compressed});
}

} // namespace

BENCHMARK(BM_Frame)->Apply(Cases);
