// The grid path finder: A* over the walk grid of the current map (one cell
// per 100 x 100 world units, eight neighbours, terrain cost multipliers, no
// cutting of corners), the cell path thinned by line-of-sight tests into the
// points the auto-path movement follows. The same object answers whether a
// path exists at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "WalkGrid.h"
#include "ltbasedefs.h"

struct MapData;

class CAStarTools {
public:
    // FindPath's out codes.
    enum : int32_t {
        kCodeNoPath = -1,
        kCodeFound = 0,
        kCodeStartMoved = 1, // the start was blocked; the path begins beside it
        kCodeEndMoved = 2,   // the end was blocked; the path ends beside it
    };

    // Made on first use; lives until the module unloads.
    static CAStarTools& GetInstance();
    static void DestroyInstance();

    CAStarTools();
    ~CAStarTools();
    CAStarTools(const CAStarTools&) = delete;
    CAStarTools& operator=(const CAStarTools&) = delete;

    // Loads the map's walk bitmap and adjustment file unless that map is the
    // loaded one. False (nothing loaded) for a map path that names no map and
    // when the bitmap cannot be read.
    bool SetMap(const MapData& map);
    // A path from 'from' to 'to'; on true the result path holds the points
    // to follow. 'code' is one of the codes above: 0 also when both points
    // lie in one cell (false), -1 when there is no map or no path.
    bool FindPath(const LTVector& from, const LTVector& to, int32_t& code);
    const std::vector<LTVector>& GetResultPath() const { return m_ResultPath; }

    // The cell's walk value and the search's marks; 0 outside the grid.
    uint32_t IsWalkable(int32_t col, int32_t row) const;
    // 0 when the line between the two cells is clear, 1 when it is blocked.
    int32_t HasLineOfSight(int32_t col0, int32_t row0, int32_t col1, int32_t row1) const;

    bool IsLoaded() const { return m_bLoaded != 0; }
    const std::string& GetMapName() const { return m_MapName; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    // The cells the last grid search expanded.
    uint32_t GetExpandedCount() const { return m_nExpanded; }

private:
    struct PathCell {
        int32_t iIndex;
        int32_t iCol;
        int32_t iRow;
    };
    struct Adjustment {
        int32_t iIndex;
        float fX;
        float fZ;
    };
    // An open-list entry: its total (saturated at 32 bits) above its number
    // in the search, so that equal totals leave in the order they came in.
    struct OpenEntry {
        uint64_t nKey;
        int32_t iIndex;
    };

    bool LoadMonoBitmap(const std::string& file);
    bool LoadAdjustFile(const std::string& file);
    const Adjustment* FindAdjustment(int32_t index) const;
    // A walkable cell near the point, tried nearest first; with rays, only one
    // the main player could reach in a straight line.
    bool FindNearestWalkable(const LTVector& point, bool testRays, int32_t& col, int32_t& row, LTVector& at) const;
    bool SearchGrid(int32_t col0, int32_t row0, int32_t col1, int32_t row1);
    void BeginSearch();
    uint32_t Heuristic(int32_t col, int32_t row) const;
    bool IsBlocked(int64_t col, int64_t row) const { return m_Grid.GetWalkValue(col, row) == 0; }
    void CollectPath();
    void BuildResultPath();
    LTVector CellPoint(const PathCell& cell) const;

    int32_t m_bLoaded = 0;
    std::vector<LTVector> m_ResultPath;
    CWalkGrid m_Grid;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    std::vector<LTVector> m_StartApproach;
    std::vector<LTVector> m_EndApproach;
    std::vector<Adjustment> m_Adjustments; // by cell index, one per cell
    std::string m_MapName;

    // The current search.
    int32_t m_iStartIndex = 0;
    int32_t m_iEndIndex = 0;
    int32_t m_iEndCol = 0;
    int32_t m_iEndRow = 0;
    uint32_t m_nGeneration = 0; // marks the cells this search has touched
    uint32_t m_nOrder = 0;
    uint32_t m_nExpanded = 0;
    std::vector<OpenEntry> m_OpenList;
    std::vector<PathCell> m_Path;
    std::vector<int32_t> m_Picks;
};
