/*
 * Answers ground-height queries from bitmap files that are read on demand and cached by map id. A
 * query goes from GetHeight through the cache in GetHeightMap to LoadHeightMap, which reads the
 * packed file and has ParseHeightMap check and copy it. The map record supplies both the file path
 * and the real extents that turn a point into a grid cell, so without the data template no height
 * is given. The cache owns the height maps it hands out, and they die with Clear or
 * DestroyInstance.
 */
#include "HeightMapMgr.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "DataTemplate.h"
#include "KyvText.h"
#include "PackedFileReader.h"

namespace {

CHeightMapMgr* g_pHeightMapMgr = nullptr;

constexpr uint16_t kBitmapSignature = 0x4D42; // "BM"
constexpr uint32_t kInfoHeaderOffset = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kTrailerSize = 8;

uint32_t U32At(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float FloatAt(const uint8_t* p)
{
    const uint32_t bits = U32At(p);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// The cell of a coordinate, or -1 outside the grid. The value is checked as
// a real, before it becomes an integer, so that no coordinate can overflow
// the conversion.
int32_t CellOf(float coordinate, float extent)
{
    // The half rounds to the nearest grid point: with an extent of 2048, coordinate 100 gives 50.5
    // and cell 50, while 101 gives cell 51. Coordinate 2047 already gives 1024, which is outside.
    const float cell = coordinate / extent * float(HeightMapData::kSide) + 0.5f;
    // Written as a negated test so that a NaN, as from 0 / 0 with a zero extent, also counts as
    // outside.
    if (!(cell > -1.0f && cell < float(HeightMapData::kSide)))
        return -1;
    return int32_t(cell); // toward zero: (-1, 0) is cell 0
}

} // namespace

CHeightMapMgr* CHeightMapMgr::GetInstance()
{
    if (!g_pHeightMapMgr)
        g_pHeightMapMgr = new CHeightMapMgr();
    return g_pHeightMapMgr;
}

void CHeightMapMgr::DestroyInstance()
{
    delete g_pHeightMapMgr;
    g_pHeightMapMgr = nullptr;
}

void CHeightMapMgr::Clear()
{
    m_Maps.clear();
}

std::string CHeightMapMgr::HeightMapFileName(const char* mapPath, size_t pathSize)
{
    // The array size bounds the length, so a path that fills its array without a terminator is not
    // read past its end.
    std::string name(mapPath, strnlen(mapPath, pathSize));
    ReplaceAll(name, "Worlds", "maps");
    return name + "_heightmap.wesk2";
}

std::unique_ptr<HeightMapData> CHeightMapMgr::ParseHeightMap(const uint8_t* file, uint32_t size)
{
    if (!file || size < kInfoHeaderOffset + kInfoHeaderSize)
        return nullptr;
    const uint16_t signature = uint16_t(file[0] | file[1] << 8);
    const uint32_t dataOffset = U32At(file + 10);
    const int32_t width = int32_t(U32At(file + kInfoHeaderOffset + 4));
    const int32_t height = int32_t(U32At(file + kInfoHeaderOffset + 8));
    const uint32_t compression = U32At(file + kInfoHeaderOffset + 16);
    // Only a positive height passes: a bitmap stored top-down has a negative one and is refused.
    if (signature != kBitmapSignature || width != int32_t(HeightMapData::kSide) ||
        height != int32_t(HeightMapData::kSide) || compression != 0)
        return nullptr;
    // The block and the two trailing heights must lie inside the file.
    if (uint64_t(dataOffset) + HeightMapData::kBlockBytes + kTrailerSize > size)
        return nullptr;
    auto map = std::make_unique<HeightMapData>();
    map->m_fTop = FloatAt(file + size - 8);
    map->m_fBase = FloatAt(file + size - 4);
    const uint32_t cells = HeightMapData::kSide * HeightMapData::kSide;
    map->m_pHeights = std::make_unique<uint16_t[]>(cells);
    const uint8_t* block = file + dataOffset;
    for (uint32_t i = 0; i < cells; ++i)
        map->m_pHeights[i] = uint16_t(block[2 * i] | block[2 * i + 1] << 8);
    return map;
}

std::unique_ptr<HeightMapData> CHeightMapMgr::LoadHeightMap(uint32_t mapId)
{
    const MapData* record = g_pDataTemplate ? g_pDataTemplate->GetMapData(mapId) : nullptr;
    if (!record)
        return nullptr;
    const std::string name = HeightMapFileName(record->szPath, sizeof(record->szPath));
    uint8_t* contents = nullptr;
    uint32_t size = 0;
    if (!CPackedFileReader(name.c_str()).Read(&contents, &size))
        return nullptr;
    std::unique_ptr<HeightMapData> map = ParseHeightMap(contents, size);
    std::free(contents);
    return map;
}

const HeightMapData* CHeightMapMgr::GetHeightMap(uint32_t mapId)
{
    auto found = m_Maps.find(mapId);
    if (found == m_Maps.end())
        found = m_Maps.emplace(mapId, LoadHeightMap(mapId)).first;
    return found->second.get();
}

bool CHeightMapMgr::GetHeight(uint32_t mapId, float x, float z, float* height)
{
    // Checked before the cache is touched, so an unknown map id leaves no empty entry here.
    const MapData* record = g_pDataTemplate ? g_pDataTemplate->GetMapData(mapId) : nullptr;
    if (!record || !height)
        return false;
    const HeightMapData* map = GetHeightMap(mapId);
    if (!map || !map->m_pHeights)
        return false;
    const int32_t column = CellOf(x, record->fRealAxisX);
    const int32_t row = CellOf(z, record->fRealAxisY);
    if (column < 0 || row < 0)
        return false;
    // Rows run along z, columns along x. The value is a fraction of 65536 between base and top:
    // with base 10 and top 110, 32768 gives 60.
    const uint16_t value = map->m_pHeights[uint32_t(row) * HeightMapData::kSide + uint32_t(column)];
    *height = map->m_fBase + float(value) * (1.0f / 65536.0f) * (map->m_fTop - map->m_fBase);
    return true;
}
