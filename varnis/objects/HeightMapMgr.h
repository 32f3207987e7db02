// The maps' height maps: 1024 x 1024 grids of 16-bit heights that give the
// ground height at a point (x, z) where no collision geometry answers. Each
// map's height map is read once, on its first query, and kept until the
// module unloads; a map whose file is missing or damaged keeps an empty entry
// and is not read again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct HeightMapData {
    static constexpr uint32_t kSide = 1024;
    static constexpr uint32_t kBlockBytes = kSide * kSide * 2;

    std::unique_ptr<uint16_t[]> m_pHeights; // row-major, kSide x kSide
    float m_fTop = 0.0f;  // the height of the value 65536
    float m_fBase = 0.0f; // the height of the value 0
};

class CHeightMapMgr {
public:
    // The manager, made on first use.
    static CHeightMapMgr* GetInstance();
    // Frees the manager and every height map (module unload).
    static void DestroyInstance();

    // The ground height at (x, z) of the map's height map; false without a
    // map record, without a usable height map, or outside the grid.
    bool GetHeight(uint32_t mapId, float x, float z, float* height);
    // The map's height map, read on the first call; null when it has none.
    const HeightMapData* GetHeightMap(uint32_t mapId);
    void Clear();

    // Reads and checks a height-map file's bytes; null when they are not a
    // 1024 x 1024 uncompressed height map or too short for its block and
    // trailer.
    static std::unique_ptr<HeightMapData> ParseHeightMap(const uint8_t* file, uint32_t size);
    // The file of a map path: "Worlds" becomes "maps", then
    // "_heightmap.wesk2".
    static std::string HeightMapFileName(const char* mapPath, size_t pathSize);

private:
    std::unique_ptr<HeightMapData> LoadHeightMap(uint32_t mapId);

    std::map<uint32_t, std::unique_ptr<HeightMapData>> m_Maps;
};
