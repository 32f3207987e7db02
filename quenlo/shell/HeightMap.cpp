/*
 * Reads terrain heights from bitmap files and answers height queries for points of a map. A query
 * goes from the map's record to its cached samples, then to the nearest cell, whose 16-bit value
 * is scaled between the two heights stored in the file. The cache belongs to a single instance
 * made on first use. SetMap chooses the map that GetHeightAt asks about and builds the debug
 * triangles through the same lookup.
 */
#include "HeightMap.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ConsoleCommands.h"
#include "DataTemplate.h"
#include "KyvText.h"
#include "PackedFileReader.h"

namespace {

HeightMap* g_pHeightMap = nullptr;

constexpr uint16_t kBitmapSignature = 0x4D42; // "BM"
constexpr size_t kHeaderSize = 34;             // up to and with the compression word
constexpr size_t kTrailerSize = 8;

// Reads four bytes, lowest first, so neither alignment nor the host's byte order matters: 00 04 00
// 00 gives 1024. There is no range check here; the caller must know that at + 4 lies within the
// file.
uint32_t U32At(const std::string& file, size_t at)
{
    const auto* p = reinterpret_cast<const uint8_t*>(file.data()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float FloatAt(const std::string& file, size_t at)
{
    const uint32_t bits = U32At(file, at);
    float value;
    // Copying the bits avoids reading an integer through a float pointer, which the language does
    // not allow.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// The sample column or row of a coordinate, or -1 outside the grid. The value
// is checked as a real first so that no coordinate overflows the conversion;
// truncation toward zero puts (-1, 0) in cell 0.
int32_t CellOf(float coordinate, float extent)
{
    // The added half picks the nearest sample. With an extent of 2048, coordinate 101 gives 50.5 +
    // 0.5 = 51 and so cell 51, while 2047 gives 1024 and falls outside.
    const float cell = coordinate / extent * float(HeightMapData::kSide) + 0.5f;
    // The test is written as a negated range so that a NaN, for instance from 0 / 0 with a zero
    // extent, is also refused.
    if (!(cell > -1.0f && cell < float(HeightMapData::kSide)))
        return -1;
    return int32_t(cell);
}

const MapData* FindMap(uint32_t mapId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetMapData(mapId) : nullptr;
}

// The whole file through the packed-file reader, which unpacks a packed one.
bool ReadPackedFile(const std::string& name, std::string* contents)
{
    uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (!CPackedFileReader(name.c_str()).Read(&bytes, &size))
        return false;
    contents->assign(reinterpret_cast<const char*>(bytes), size);
    // The reader hands over a malloc-style buffer; it is released here once its bytes are copied.
    std::free(bytes);
    return true;
}

} // namespace

HeightMap::HeightMap() : m_Reader(ReadPackedFile) {}

HeightMap* HeightMap::GetInstance()
{
    if (!g_pHeightMap)
        g_pHeightMap = new HeightMap();
    return g_pHeightMap;
}

void HeightMap::DestroyInstance()
{
    delete g_pHeightMap;
    // Clearing the pointer lets a later GetInstance build a fresh instance with an empty cache.
    g_pHeightMap = nullptr;
}

std::string HeightMap::FileName(const char* mapPath, size_t pathSize)
{
    // The path comes from a fixed-size record field, so the length is bounded in case no
    // terminator fits in it.
    std::string name(mapPath, strnlen(mapPath, pathSize));
    ReplaceAll(name, "Worlds", "maps");
    return name + "_heightmap.wesk2";
}

std::unique_ptr<HeightMapData> HeightMap::Parse(const std::string& file)
{
    if (file.size() < kHeaderSize)
        return nullptr;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    const uint16_t signature = uint16_t(bytes[0] | bytes[1] << 8);
    const uint32_t sampleOffset = U32At(file, 10);
    // These are the bitmap header's width, height and compression words. The height is compared
    // unsigned, so a top-down bitmap, which stores a negative height, is refused too.
    if (signature != kBitmapSignature || U32At(file, 18) != HeightMapData::kSide ||
        U32At(file, 22) != HeightMapData::kSide || U32At(file, 30) != 0)
        return nullptr;
    // The sum is made in 64 bits; in 32 bits a huge offset could wrap round and pass the test.
    if (uint64_t(sampleOffset) + HeightMapData::kSampleBytes + kTrailerSize > file.size())
        return nullptr;
    auto data = std::make_unique<HeightMapData>();
    // The two heights are found from the end of the file, top first and base last, so extra bytes
    // between the samples and the trailer do no harm.
    data->m_fTop = FloatAt(file, file.size() - 8);
    data->m_fBase = FloatAt(file, file.size() - 4);
    constexpr uint32_t cells = HeightMapData::kSide * HeightMapData::kSide;
    data->m_pSamples = std::make_unique<uint16_t[]>(cells);
    const uint8_t* block = bytes + sampleOffset;
    for (uint32_t i = 0; i < cells; ++i)
        data->m_pSamples[i] = uint16_t(block[2 * i] | block[2 * i + 1] << 8);
    return data;
}

std::unique_ptr<HeightMapData> HeightMap::Load(uint32_t mapId)
{
    const MapData* record = FindMap(mapId);
    if (!record || !m_Reader)
        return nullptr;
    std::string contents;
    if (!m_Reader(FileName(record->szPath, sizeof(record->szPath)), &contents))
        return nullptr;
    return Parse(contents);
}

const HeightMapData* HeightMap::GetOrLoad(uint32_t mapId)
{
    auto found = m_Maps.find(mapId);
    // A failed load is stored as a null entry, so the file is not tried again. A reader set later
    // therefore has no effect on maps already looked up.
    if (found == m_Maps.end())
        found = m_Maps.emplace(mapId, Load(mapId)).first;
    return found->second.get();
}

bool HeightMap::GetHeight(uint32_t mapId, float x, float z, float* height)
{
    const MapData* record = FindMap(mapId);
    if (!record || !height)
        return false;
    const HeightMapData* data = GetOrLoad(mapId);
    if (!data || !data->m_pSamples)
        return false;
    const int32_t column = CellOf(x, record->fHightMapX);
    const int32_t row = CellOf(z, record->fHightMapY);
    if (column < 0 || row < 0)
        return false;
    // Both indices are at most 1023, which keeps the product within the array. With base 10 and
    // top 74, a sample of 32768 gives 10 + 0.5 * 64 = 42; the largest sample, 65535, ends just
    // below the top.
    const uint16_t sample = data->m_pSamples[uint32_t(row) * HeightMapData::kSide + uint32_t(column)];
    *height = data->m_fBase + float(sample) * (1.0f / 65536.0f) * (data->m_fTop - data->m_fBase);
    return true;
}

float HeightMap::GetHeightAt(float x, float z)
{
    float height = 0.0f;
    return GetHeight(m_nCurrentMap, x, z, &height) ? height : 0.0f;
}

bool HeightMap::SetMap(uint32_t mapId)
{
    m_nCurrentMap = mapId;
    const std::string size = GetConsoleVariableText("HeightMapGridSize");
    // Text that is not a number gives 0 from atof, and so no grid.
    const double wanted = size.empty() ? 0.0 : std::atof(size.c_str());
    // A size past what a 32-bit triangle count holds gives no grid.
    m_nGridSize = (wanted >= 1.0 && wanted < 32768.0) ? uint32_t(wanted) : 0;
    const MapData* record = FindMap(mapId);
    if (!record)
        return false;
    // The old grid goes before the new one is allocated, so the two never take up memory together
    // and a failed allocation leaves an empty grid with count 0.
    m_pTriangles.reset();
    m_nTriangleCount = 0;
    const uint32_t n = m_nGridSize;
    m_fExtentX = record->fHightMapX;
    m_fExtentY = record->fHightMapY;
    // The trailing parentheses zero the array. A grid size of 0 still yields a non-null, empty
    // array, so the call succeeds with no triangles.
    m_pTriangles.reset(new (std::nothrow) HeightMapTriangle[size_t(2) * n * n]());
    if (!m_pTriangles)
        return false; // no memory for the grid
    auto vertex = [&](uint32_t p, uint32_t q) {
        HeightMapVertex v{};
        const float x = m_fExtentX * float(p) / float(n);
        const float z = float(q) / float(n) * m_fExtentY;
        float height = 0.0f;
        // Where no height is known, the vertex stays all zero, alpha included.
        if (GetHeight(mapId, x, z, &height)) {
            v.x = x;
            v.y = height + 10.0f;
            v.z = z;
            v.green = 232;
            v.alpha = 255;
        }
        return v;
    };
    size_t k = 0;
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j, ++k) {
            // The four corners of a cell are split along the diagonal a to c. Since k equals i * n
            // + j, cell (1, 2) of a grid with n = 4 has k = 6 and fills triangles 12 and 13.
            const HeightMapVertex a = vertex(i, j), b = vertex(i, j + 1), c = vertex(i + 1, j + 1),
                                  d = vertex(i + 1, j);
            m_pTriangles[2 * k] = {{a, b, c}};
            m_pTriangles[2 * k + 1] = {{a, c, d}};
        }
    m_nTriangleCount = 2 * n * n;
    return true;
}
