// The client's terrain height maps: per map a 1024 x 1024 grid of 16-bit
// samples scaled between two heights stored at the end of the file. They turn
// a point of the big map into a world position. Each map's file is read on
// its first lookup and kept, with or without data, until the module unloads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct HeightMapData {
    static constexpr uint32_t kSide = 1024;
    static constexpr uint32_t kSampleBytes = kSide * kSide * 2;

    std::unique_ptr<uint16_t[]> m_pSamples; // row-major, row 0 first; null: no data
    float m_fTop = 0.0f;  // A: the height of the full-scale sample
    float m_fBase = 0.0f; // B: the height of sample 0
};

// One vertex of the debug grid.
struct HeightMapVertex {
    float x, y, z;
    uint8_t red, green, blue, alpha;
    float u, v;
};
struct HeightMapTriangle {
    HeightMapVertex v[3];
};
static_assert(sizeof(HeightMapTriangle) == 72);

class HeightMap {
public:
    // Reads a whole file; true with its bytes (possibly none).
    using FileReader = std::function<bool(const std::string& name, std::string* contents)>;

    static HeightMap* GetInstance();
    // Frees the height map, every cached sample array and the debug grid.
    static void DestroyInstance();

    // The reader the files go through; by default the packed-file reader
    // on the engine's files, which also unpacks packed ones.
    void SetFileReader(FileReader reader) { m_Reader = std::move(reader); }

    bool GetHeight(uint32_t mapId, float x, float z, float* height);
    // GetHeight on the current map; 0 when it answers false.
    float GetHeightAt(float x, float z);
    // Makes the map current and builds the debug grid; false without a map
    // record (the map is current all the same).
    bool SetMap(uint32_t mapId);
    // Draws nothing.
    void Render() {}

    uint32_t GetCurrentMap() const { return m_nCurrentMap; }
    const HeightMapTriangle* GetTriangles() const { return m_pTriangles.get(); }
    uint32_t GetTriangleCount() const { return m_nTriangleCount; }

    // The cached entry of a map, read on the first call; null when the file
    // gave no data.
    const HeightMapData* GetOrLoad(uint32_t mapId);

    // A height-map file's bytes checked and taken apart; no data when they
    // are not an uncompressed 1024 x 1024 bitmap or too short for the header,
    // the sample block and the two trailing heights.
    static std::unique_ptr<HeightMapData> Parse(const std::string& file);
    // "Worlds" becomes "maps" throughout, then "_heightmap.wesk2" follows.
    static std::string FileName(const char* mapPath, size_t pathSize);

private:
    HeightMap();
    std::unique_ptr<HeightMapData> Load(uint32_t mapId);

    std::map<uint32_t, std::unique_ptr<HeightMapData>> m_Maps;
    FileReader m_Reader;
    uint32_t m_nCurrentMap = 0;
    uint32_t m_nGridSize = 0;
    float m_fExtentX = 0.0f;
    float m_fExtentY = 0.0f;
    std::unique_ptr<HeightMapTriangle[]> m_pTriangles;
    uint32_t m_nTriangleCount = 0;
};
