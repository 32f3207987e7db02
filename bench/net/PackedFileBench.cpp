// The packed-file reader (RC4, then LZO1X) against the same work done
// directly with nettle's RC4 and lzo1x_decompress_safe, on the same file, in
// the same process. The file is a height map as the game packs them: a grid
// of 16-bit heights over gently rolling ground, at 64 KB and 1 MB.
//
// BM_PackedFileRead: the whole read through the engine's file interface, as
// the game reads ".wesk2" files; its anchor opens the file with the C
// library, reads it whole, deciphers and decompresses it.
// BM_PackedFileUnpack: the unpacking step alone on the file's bytes in
// memory; its anchor does the same on a copy.
// vs_anchor is the anchor's time over the reader's (above 1: faster).
//
// Run pinned and repeated, e.g.
//   taskset -c 3 bench_net_packed --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "KyvEngine.h"
#include "PackedFileReader.h"
#include "PackedFileWriter.h"
#include "PacketBuffer.h"
#include "TempFolder.h"
#include "kyvwin.h"

#include <benchmark/benchmark.h>
#include <lzo/lzo1x.h>
#include <nettle/arcfour.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::vector<uint8_t> HeightMap(size_t bytes)
{
    const size_t side = size_t(std::sqrt(double(bytes / 2)));
    std::vector<uint8_t> map(side * side * 2);
    std::mt19937 random(5);
    for (size_t y = 0; y < side; ++y) {
        for (size_t x = 0; x < side; ++x) {
            const double h = 2000 + 600 * std::sin(double(x) / 37.0) * std::cos(double(y) / 53.0) +
                             150 * std::sin(double(x + 2 * y) / 11.0) + double(random() % 4);
            const uint16_t height = uint16_t(h);
            map[2 * (y * side + x)] = uint8_t(height);
            map[2 * (y * side + x) + 1] = uint8_t(height >> 8);
        }
    }
    return map;
}

// The game folder with the packed files, one per size; removed at the end.
struct PackedFolder {
    CBenchTempFolder folder{"kyv_bench_packed_"};
    fs::path root = folder.Path();

    // The file's name in the game folder, written on first use.
    std::string File(size_t unpacked)
    {
        const std::string name = "map" + std::to_string(unpacked) + ".wesk2";
        if (!fs::exists(root / name)) {
            const std::vector<uint8_t> packed = WritePackedFile(HeightMap(unpacked));
            WriteBytes(root / name, packed);
        }
        return name;
    }

    static void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
    {
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
    }
};

PackedFolder& Folder()
{
    static PackedFolder folder;
    return folder;
}

// The anchor: RC4 over the body, LZO1X (safe) into a block of the header's size.
uint8_t* AnchorUnpack(uint8_t* file, size_t size, uint32_t* unpacked)
{
    const uint8_t* key = nullptr;
    size_t keyLength = 0;
    key = CPackedFileReader::GetKey(&keyLength);
    arcfour_ctx rc4;
    arcfour_set_key(&rc4, keyLength, key);
    uint8_t* body = file + PACKED_FILE_HEADER_SIZE;
    const size_t bodySize = size - PACKED_FILE_HEADER_SIZE;
    arcfour_crypt(&rc4, bodySize, body, body);
    *unpacked = LoadLE32(file + PACKED_FILE_SIZE_OFFSET);
    auto* out = static_cast<uint8_t*>(std::malloc(*unpacked));
    lzo_uint outLength = *unpacked;
    if (lzo1x_decompress_safe(body, bodySize, out, &outLength, nullptr) != LZO_E_OK) {
        std::free(out);
        return nullptr;
    }
    return out;
}

std::vector<uint8_t> FileBytes(const fs::path& path)
{
    std::vector<uint8_t> bytes(fs::file_size(path));
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
            bytes.clear();
        std::fclose(f);
    }
    return bytes;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_PackedFileRead(benchmark::State& state)
{
    PackedFolder& folder = Folder();
    if (lzo_init() != LZO_E_OK) {
        state.SkipWithError("no lzo");
        return;
    }
    const std::string name = folder.File(size_t(state.range(0)));
    const fs::path path = folder.root / name;
    KyvSetGameFolder(folder.root.c_str());
    CKyvEngine engine;
    double ours = 0, anchors = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        CPackedFileReader reader(name.c_str(), engine.GetClient());
        uint8_t* contents = nullptr;
        uint32_t size = 0;
        if (!reader.Read(&contents, &size)) {
            state.SkipWithError("the reader failed");
            return;
        }
        benchmark::DoNotOptimize(contents[size - 1]);
        std::free(contents);
        const Clock::time_point middle = Clock::now();
        FILE* file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const size_t length = size_t(std::ftell(file));
        std::fseek(file, 0, SEEK_SET);
        auto* bytes = static_cast<uint8_t*>(std::malloc(length));
        const size_t got = std::fread(bytes, 1, length, file);
        std::fclose(file);
        uint32_t unpacked = 0;
        uint8_t* anchor = got == length ? AnchorUnpack(bytes, length, &unpacked) : nullptr;
        std::free(bytes);
        if (!anchor) {
            state.SkipWithError("the anchor failed");
            return;
        }
        benchmark::DoNotOptimize(anchor[unpacked - 1]);
        std::free(anchor);
        const Clock::time_point end = Clock::now();
        ours += Seconds(start, middle);
        anchors += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["vs_anchor"] = ours > 0 ? anchors / ours : 0.0;
}

void BM_PackedFileUnpack(benchmark::State& state)
{
    PackedFolder& folder = Folder();
    if (lzo_init() != LZO_E_OK) {
        state.SkipWithError("no lzo");
        return;
    }
    const std::vector<uint8_t> file = FileBytes(folder.root / folder.File(size_t(state.range(0))));
    double ours = 0, anchors = 0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        auto* copy = static_cast<uint8_t*>(std::malloc(file.size()));
        std::memcpy(copy, file.data(), file.size());
        uint8_t* contents = nullptr;
        uint32_t size = 0;
        if (!CPackedFileReader::Unpack(copy, uint32_t(file.size()), &contents, &size)) {
            state.SkipWithError("the reader failed");
            return;
        }
        benchmark::DoNotOptimize(contents[size - 1]);
        std::free(contents);
        const Clock::time_point middle = Clock::now();
        auto* bytes = static_cast<uint8_t*>(std::malloc(file.size()));
        std::memcpy(bytes, file.data(), file.size());
        uint32_t unpacked = 0;
        uint8_t* anchor = AnchorUnpack(bytes, file.size(), &unpacked);
        std::free(bytes);
        if (!anchor) {
            state.SkipWithError("the anchor failed");
            return;
        }
        benchmark::DoNotOptimize(anchor[unpacked - 1]);
        std::free(anchor);
        const Clock::time_point end = Clock::now();
        ours += Seconds(start, middle);
        anchors += Seconds(middle, end);
        state.SetIterationTime(Seconds(start, middle));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
    state.counters["vs_anchor"] = ours > 0 ? anchors / ours : 0.0;
}

BENCHMARK(BM_PackedFileRead)->Arg(64 * 1024)->Arg(1024 * 1024)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackedFileUnpack)->Arg(64 * 1024)->Arg(1024 * 1024)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
