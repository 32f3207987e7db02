// The client's walk-map tool, a debugging and authoring aid: it keeps the
// walk bitmap and adjust file of the current map, writes them back every 30
// seconds and when it goes, and draws the walk values of the cells around the
// player as coloured debug lines while "RenderAStar" is on.
//
// The shared module's path finder has a class of the same name; this one
// lives in its own namespace so that a program linking both modules' code
// holds two distinct classes. Client code names it through
// `using quenlo::CAStarTools;`.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "WalkGrid.h"
#include "WalkMapFiles.h"

struct MapData;
struct FIBITMAP;
struct tagRGBQUAD;
struct LTVector;

namespace quenlo {

class CAStarTools {
public:
    // Debug overlay: line ids from here on, one per line drawn.
    static constexpr uint32_t kFirstLineId = 10000;
    // Engine seconds between two saves while a map is loaded.
    static constexpr float kSaveInterval = 30.0f;

    // Made on first use; DestroyInstance (module unload) saves and frees it.
    static CAStarTools& GetInstance();
    static void DestroyInstance();

    CAStarTools();
    ~CAStarTools();
    CAStarTools(const CAStarTools&) = delete;
    CAStarTools& operator=(const CAStarTools&) = delete;

    // Loads the map's walk bitmap (a new, all-blocked one when there is none)
    // and adjust file. False, with nothing loaded, for a map path that names
    // no map and for a bitmap that is not 4 bits per pixel or gives no grid.
    bool SetMap(const MapData& map);
    // Per drawn frame: saves every 30 seconds and redraws the overlay when
    // the player has entered another cell. Does nothing until a map loaded.
    void Update();
    // Writes the bitmap and the adjust file back to their paths.
    void SaveFiles();

    bool LoadMonoBitmap(int32_t width, int32_t height, const std::string& path);
    bool LoadAdjustFile(const std::string& path);

    bool IsLoaded() const { return m_bLoaded; }
    const CWalkGrid& GetGrid() const { return m_Grid; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    const std::map<int32_t, WalkAdjust>& GetAdjustments() const { return m_Adjustments; }
    const std::string& GetBitmapPath() const { return m_BitmapPath; }
    const std::string& GetAdjustPath() const { return m_AdjustPath; }
    // The lines the last drawing added (ids kFirstLineId on).
    uint32_t GetDrawnLineCount() const;

private:
    void ReleaseMap();
    // The walk value of a bitmap pixel; 0 outside the bitmap.
    uint8_t GetBitmapValue(int64_t col, int64_t row) const;
    void Draw(int32_t cellX, int32_t cellZ, const LTVector& player);

    bool m_bLoaded = false;
    CWalkGrid m_Grid;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    std::map<int32_t, WalkAdjust> m_Adjustments;
    FIBITMAP* m_pBitmap = nullptr;
    // The bitmap's palette (the bitmap owns it).
    const tagRGBQUAD* m_pPalette = nullptr;
    float m_fLastSave = 0.0f;
    std::string m_BitmapPath;
    std::string m_AdjustPath;
};

} // namespace quenlo
