// The frame pipeline against outside libraries doing the same work on the
// same bytes, in the same process.
//
// Encode: a message becomes a frame (snappy-compressed when asked, padded for
// the block ciphers, enciphered). Its anchor: snappy::RawCompress into a
// buffer kept between frames, the same padding, the anchor cipher (Anchors.h).
// Decode: a received frame is deciphered in place and uncompressed into the
// buffer the message classes read (NetFrame::DecodeMessage, as the connection
// does), then freed as a message frees it. Its anchor:
// the anchor cipher, then snappy::RawUncompress of exactly the compressed
// stream (the anchor is told its length) into a buffer kept between frames.
//
// Workloads: a mix of 90% 50-500 byte and 10% 4-16 KB messages (MessageMix.h),
// and fixed sizes of 64 B, 1 KB, 16 KB and 64 KB (65520 bytes: the largest
// that still fits an uncompressed, padded frame). Each iteration runs the
// whole workload through the project's code, then through the anchor, so the
// two share every condition; the time shown is the project's.
//
// Counters: frames/s; vs_anchor, the anchor's time over the project's (above
// 1: faster than the anchor); allocs/frame, heap allocations of the project's
// code per frame; anchor_allocs/frame, the same for the anchor, which shows
// the allocation snappy makes inside every compress call.
//
// Run pinned and repeated, e.g.
//   taskset -c 3 bench_net_frame --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "AllocationCounter.h"
#include "Anchors.h"
#include "BenchOnce.h"
#include "CryptTool.h"
#include "MessageMix.h"
#include "NetFrame.h"
#include "PacketBuffer.h"

#include <benchmark/benchmark.h>
#include <snappy.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kyvbench::Bytes;
using kyvbench::CAllocationScope;
using kyvbench::CAnchorCipher;
using kyvbench::ToolPtr;
// The thread's processor time: on a shared machine the time other programs
// take must not count against either side.
struct ThreadClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<ThreadClock>;
    static constexpr bool is_steady = true;
    static time_point now()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return time_point(duration(int64_t(now.tv_sec) * 1000000000 + now.tv_nsec));
    }
};
using Clock = ThreadClock;

const uint8_t kKey[16] = {0x3E, 0x71, 0xA9, 0x04, 0x2B, 0xD8, 0x5F, 0x1C,
                          0x6E, 0x93, 0xB7, 0xA0, 0xD2, 0x4C, 0x58, 0x11};

constexpr int64_t kMix = 0;
constexpr int64_t k64K = 65520;

const std::vector<Bytes>& Workload(int64_t size)
{
    static std::vector<Bytes> mix, fixed64, fixed1K, fixed16K, fixed64K;
    std::vector<Bytes>* out = nullptr;
    size_t count = 0;
    switch (size) {
    case kMix: out = &mix; count = 512; break;
    case 64: out = &fixed64; count = 512; break;
    case 1024: out = &fixed1K; count = 256; break;
    case 16384: out = &fixed16K; count = 32; break;
    default: out = &fixed64K; count = 16; break;
    }
    if (out->empty()) {
        kyvbench::CMessageMaker maker(uint32_t(size) + 11);
        *out = size == kMix ? maker.Mix(count) : maker.Fixed(count, size_t(size));
    }
    return *out;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// What the anchor does to build a frame: the project's frame format, with
// the work done by the libraries.
size_t AnchorEncode(const Bytes& m, bool compressed, int32_t cipher, CAnchorCipher& anchor, std::vector<uint8_t>& out)
{
    size_t length = 0;
    if (compressed) {
        size_t packed = 0;
        snappy::RawCompress(reinterpret_cast<const char*>(m.data()) + 2, m.size() - 2,
                            reinterpret_cast<char*>(out.data()) + 2, &packed);
        length = packed + 2;
    } else {
        std::memcpy(out.data(), m.data(), m.size());
        length = m.size();
    }
    if (NetFrame::NeedsBlockPadding(cipher) && (length - 2) % 8 != 0) {
        const size_t padded = 2 + (length - 2 + 7) / 8 * 8;
        std::memset(out.data() + length, 0, padded - length);
        length = padded;
    }
    StoreLE16(out.data(), uint16_t(length));
    anchor.Encrypt(out.data() + 2, length - 2);
    return length;
}

void SetCounters(benchmark::State& state, size_t frames, double ours, double anchor, uint64_t ourAllocations,
                 uint64_t anchorAllocations)
{
    const double total = double(state.iterations()) * double(frames);
    state.counters["frames/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["vs_anchor"] = ours > 0 ? anchor / ours : 0.0;
    state.counters["allocs/frame"] = double(ourAllocations) / total;
    state.counters["anchor_allocs/frame"] = double(anchorAllocations) / total;
}

// Runs each round through the project's code, then through the anchor, so
// that both share every condition; `prepare` runs first, untimed. `ours`
// returns false when it failed (and has said so on the state).
template <class Prepare, class Ours, class Anchor>
void RunRounds(benchmark::State& state, size_t frames, Prepare&& prepare, Ours&& ours, Anchor&& anchor)
{
    double ourSeconds = 0, anchorSeconds = 0;
    uint64_t ourAllocations = 0, anchorAllocations = 0;
    for (auto _ : state) {
        prepare();
        const Clock::time_point start = Clock::now();
        {
            CAllocationScope allocations;
            if (!ours())
                return;
            ourAllocations += allocations.Count();
        }
        const Clock::time_point middle = Clock::now();
        {
            CAllocationScope allocations;
            anchor();
            anchorAllocations += allocations.Count();
        }
        const Clock::time_point end = Clock::now();
        ourSeconds += Seconds(start, middle);
        anchorSeconds += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    SetCounters(state, frames, ourSeconds, anchorSeconds, ourAllocations, anchorAllocations);
}

void Label(benchmark::State& state, const char* direction)
{
    const int64_t size = state.range(0);
    char label[64];
    std::snprintf(label, sizeof(label), "%s %s cipher %d %s", direction,
                  size == kMix ? "mix" : (std::to_string(size) + "B").c_str(), int(state.range(1)),
                  state.range(2) ? "snappy" : "plain");
    state.SetLabel(label);
}

void BM_Encode(benchmark::State& state)
{
    const std::vector<Bytes>& messages = Workload(state.range(0));
    const int32_t cipher = int32_t(state.range(1));
    const bool compressed = state.range(2) != 0;
    Label(state, "encode");
    ToolPtr tool(CreateCryptTool(cipher, kKey, sizeof(kKey)));
    CAnchorCipher anchor(cipher, kKey, sizeof(kKey));
    NetFrame::FrameBytes frame;
    std::vector<uint8_t> anchorFrame(2 + snappy::MaxCompressedLength(65536) + 8);
    // A first round grows the frame buffers to what the workload needs.
    for (const Bytes& m : messages) {
        NetFrame::Encode(m.data(), int32_t(m.size()), compressed, cipher, tool.get(), frame);
        AnchorEncode(m, compressed, cipher, anchor, anchorFrame);
    }
    RunRounds(
        state, messages.size(), [] {},
        [&] {
            for (const Bytes& m : messages) {
                if (NetFrame::Encode(m.data(), int32_t(m.size()), compressed, cipher, tool.get(), frame) !=
                    NetFrame::EncodeResult::Ok) {
                    state.SkipWithError("encode failed");
                    return false;
                }
                benchmark::DoNotOptimize(frame.data());
            }
            return true;
        },
        [&] {
            for (const Bytes& m : messages)
                benchmark::DoNotOptimize(AnchorEncode(m, compressed, cipher, anchor, anchorFrame));
        });
}

// The frames of a workload as they leave the sender before enciphering, and
// where each compressed stream ends in its body.
struct PlainFrames {
    Bytes bytes; // every frame, one after another, as in a receive block
    std::vector<size_t> offsets, lengths, streams;
};

PlainFrames MakeFrames(const std::vector<Bytes>& messages, bool compressed, int32_t cipher)
{
    PlainFrames out;
    NullCryptTool none;
    NetFrame::FrameBytes frame;
    for (const Bytes& m : messages) {
        NetFrame::Encode(m.data(), int32_t(m.size()), compressed, cipher, &none, frame);
        out.offsets.push_back(out.bytes.size());
        out.lengths.push_back(frame.size());
        out.bytes.insert(out.bytes.end(), frame.begin(), frame.end());
        std::string stream;
        if (compressed)
            snappy::Compress(reinterpret_cast<const char*>(m.data()) + 2, m.size() - 2, &stream);
        out.streams.push_back(stream.size());
    }
    return out;
}

// The sender's tool enciphers a fresh copy of the frames: chained ciphers
// move on with every frame, so each round needs frames of its own.
void Encipher(const PlainFrames& plain, iCryptTool* sender, Bytes& out)
{
    out = plain.bytes;
    for (size_t i = 0; i < plain.offsets.size(); ++i)
        sender->Encrypt(out.data() + plain.offsets[i] + 2, int32_t(plain.lengths[i] - 2));
}

void AnchorDecode(uint8_t* frame, size_t length, size_t stream, bool compressed, CAnchorCipher& anchor,
                  std::vector<uint8_t>& out)
{
    anchor.Decrypt(frame + 2, length - 2);
    if (compressed) {
        size_t plain = 0;
        snappy::GetUncompressedLength(reinterpret_cast<const char*>(frame) + 2, stream, &plain);
        snappy::RawUncompress(reinterpret_cast<const char*>(frame) + 2, stream, reinterpret_cast<char*>(out.data()) + 2);
        StoreLE16(out.data(), uint16_t(plain + 2));
    } else {
        std::memcpy(out.data(), frame, length);
    }
}

void BM_Decode(benchmark::State& state)
{
    const std::vector<Bytes>& messages = Workload(state.range(0));
    const int32_t cipher = int32_t(state.range(1));
    const bool compressed = state.range(2) != 0;
    Label(state, "decode");
    const PlainFrames plain = MakeFrames(messages, compressed, cipher);
    ToolPtr sender(CreateCryptTool(cipher, kKey, sizeof(kKey)));
    ToolPtr receiver(CreateCryptTool(cipher, kKey, sizeof(kKey)));
    CAnchorCipher anchor(cipher, kKey, sizeof(kKey));
    std::vector<uint8_t> anchorMessage(1 << 20);
    Bytes ourFrames, anchorFrames;

    // One checked round first: both sides must give back every message.
    Encipher(plain, sender.get(), ourFrames);
    anchorFrames = ourFrames;
    for (size_t i = 0; i < messages.size(); ++i) {
        const Bytes& m = messages[i];
        NetFrame::DecodeResult why;
        PacketBlock* block = NetFrame::Decode(ourFrames.data() + plain.offsets[i], int32_t(plain.lengths[i]),
                                              compressed, cipher, receiver.get(), why);
        const bool ours = block && std::memcmp(block->Data() + 2, m.data() + 2, m.size() - 2) == 0;
        CPacketBuffer::FreeBlock(block);
        AnchorDecode(anchorFrames.data() + plain.offsets[i], plain.lengths[i], plain.streams[i], compressed, anchor,
                     anchorMessage);
        if (!ours || std::memcmp(anchorMessage.data() + 2, m.data() + 2, m.size() - 2) != 0) {
            state.SkipWithError(ours ? "the anchor did not decode a frame" : "a frame did not decode");
            return;
        }
    }

    RunRounds(
        state, messages.size(),
        [&] {
            Encipher(plain, sender.get(), ourFrames);
            anchorFrames = ourFrames;
        },
        [&] {
            for (size_t i = 0; i < plain.offsets.size(); ++i) {
                NetFrame::DecodeResult why;
                CPacketBuffer* buffer = NetFrame::DecodeMessage(ourFrames.data() + plain.offsets[i],
                                                                int32_t(plain.lengths[i]), compressed, cipher,
                                                                receiver.get(), 0, why);
                benchmark::DoNotOptimize(buffer->ReadPtr());
                CPacketBuffer::Free(buffer);
            }
            return true;
        },
        [&] {
            for (size_t i = 0; i < plain.offsets.size(); ++i) {
                AnchorDecode(anchorFrames.data() + plain.offsets[i], plain.lengths[i], plain.streams[i], compressed,
                             anchor, anchorMessage);
                benchmark::DoNotOptimize(anchorMessage.data());
            }
        });
}

// The least any decode that hands out a message can cost: a message of the
// frame's size taken from the pool and given back, with nothing written into
// it, against the anchor's whole plain decode of the same frames (cipher 0).
// Its vs_anchor is the ceiling of the plain decode rows.
void BM_MessageRoundTrip(benchmark::State& state)
{
    const std::vector<Bytes>& messages = Workload(state.range(0));
    const PlainFrames plain = MakeFrames(messages, false, CRYPT_NONE);
    CAnchorCipher anchor(CRYPT_NONE, kKey, sizeof(kKey));
    std::vector<uint8_t> anchorMessage(1 << 20);
    Bytes frames = plain.bytes;
    state.SetLabel("message round trip " + std::to_string(state.range(0)) + "B");
    RunRounds(
        state, messages.size(), [] {},
        [&] {
            for (size_t length : plain.lengths) {
                CPacketBuffer* buffer = CPacketBuffer::Create(int32_t(length), 0);
                benchmark::DoNotOptimize(buffer->GetData());
                CPacketBuffer::Free(buffer);
            }
            return true;
        },
        [&] {
            for (size_t i = 0; i < plain.offsets.size(); ++i) {
                AnchorDecode(frames.data() + plain.offsets[i], plain.lengths[i], 0, false, anchor, anchorMessage);
                benchmark::DoNotOptimize(anchorMessage.data());
            }
        });
}

void Cases(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"size", "cipher", "snappy"});
    for (int64_t size : {kMix, int64_t(64), int64_t(1024), int64_t(16384), k64K})
        for (int64_t cipher : {CRYPT_NONE, CRYPT_BLOWFISH, CRYPT_NOTOR, CRYPT_MIXRND})
            for (int64_t compressed : {1, 0})
                b->Args({size, cipher, compressed});
    // Each round runs the anchor as well and the decode rows re-encipher
    // their frames: a short minimum keeps the whole table to a few minutes.
    kyvbench::MinTimeUnlessOnce(b, 0.1);
    b->UseManualTime();
    b->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Encode)->Apply(Cases);
BENCHMARK(BM_Decode)->Apply(Cases);
BENCHMARK(BM_MessageRoundTrip)
    ->Apply([](benchmark::internal::Benchmark* b) { kyvbench::MinTimeUnlessOnce(b, 0.1); })
    ->ArgName("size")
    ->Arg(64)
    ->Arg(1024)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
