/*
 * Times height look-ups that walk diagonally over one map, with a synthetic bitmap served from
 * memory through the height map's file reader and a data template that knows only map 1.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "DataTemplate.h"
#include "HeightMap.h"

namespace {

class CBenchMaps : public CDataTemplate {
public:
    MapData m_Map{};
    const MapData* GetMapData(uint32_t id) const override { return id == 1 ? &m_Map : nullptr; }
};

void BM_HeightMapGetHeight(benchmark::State& state)
{
    CBenchMaps maps;
    maps.m_Map.nMapId = 1;
    maps.m_Map.fHightMapX = 25600.0f;
    maps.m_Map.fHightMapY = 25600.0f;
    g_pDataTemplate = &maps;
    std::string file(54 + HeightMapData::kSampleBytes + 8, '\x11');
    file[0] = 'B';
    file[1] = 'M';
    // Bitmap header values: pixel data at byte 54, width and height 1024, compression 0.
    const uint32_t header[] = {54, 0, 1024, 1024, 0};
    std::memcpy(&file[10], &header[0], 4);
    std::memcpy(&file[18], &header[2], 4);
    std::memcpy(&file[22], &header[3], 4);
    std::memcpy(&file[30], &header[4], 4);
    HeightMap* heights = HeightMap::GetInstance();
    heights->SetFileReader([&file](const std::string&, std::string* contents) {
        *contents = file;
        return true;
    });
    float x = 0.0f, height = 0.0f;
    heights->GetHeight(1, 0.0f, 0.0f, &height); // the file is read once, outside the loop
    for (auto _ : state) {
        // x climbs by 37 to 25012, the first step past 25000, then returns to 0, so both
        // coordinates stay within 0 to 25600.
        x = x < 25000.0f ? x + 37.0f : 0.0f;
        benchmark::DoNotOptimize(heights->GetHeight(1, x, 25600.0f - x, &height));
        benchmark::DoNotOptimize(height);
    }
    HeightMap::DestroyInstance();
    g_pDataTemplate = nullptr;
}
BENCHMARK(BM_HeightMapGetHeight);

} // namespace
