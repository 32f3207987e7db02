// The walk grid of a map, as both modules read it: one cell per 100 x 100
// world units, taken from the map's 4-bit walk bitmap, whose palette's red
// value is the cell's walk value (0 = blocked). The map-name rule and the
// world-to-cell rule that pick the files and the cells are here too, so that
// the path finder and the walk-map tools agree on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// One cell: three words of search working data and the state word, whose low
// 8 bits are the walk value (the bits above belong to the search).
struct WalkCell {
    uint32_t nCost;     // cost so far
    uint32_t nEstimate; // estimate to the end
    int32_t iParent;    // parent cell index, -1 for none
    uint32_t nState;
};
static_assert(sizeof(WalkCell) == 16);

// A neighbour step: the index offset, the two cells a move passes (the move
// itself for a straight one), the cost (10 straight, 14 diagonal) and the
// column and row deltas, which keep a step at the edge from wrapping.
struct WalkStep {
    int32_t iOffset;
    int32_t iCheck1;
    int32_t iCheck2;
    int32_t iCost;
    int32_t iCol;
    int32_t iRow;
};

class CWalkGrid {
public:
    static constexpr int kStepCount = 8;
    static constexpr uint32_t kWalkMask = 0xFF;

    CWalkGrid() = default;
    ~CWalkGrid() = default;
    CWalkGrid(const CWalkGrid&) = delete;
    CWalkGrid& operator=(const CWalkGrid&) = delete;

    // Zeroed cells and the neighbour steps for a width x height grid. False,
    // leaving no grid, when a side is not above 0, the cell count passes the
    // 32-bit cell indices, or there is no memory.
    bool Create(int32_t width, int32_t height);
    void Destroy();

    bool IsReady() const { return m_bReady; }
    int32_t GetWidth() const { return m_nWidth; }
    int32_t GetHeight() const { return m_nHeight; }
    int32_t GetCellCount() const { return m_nCellCount; }
    WalkCell* GetCells() { return m_pCells.get(); }
    const WalkCell* GetCells() const { return m_pCells.get(); }
    const WalkStep* GetSteps() const { return m_Steps; }

    bool Contains(int64_t col, int64_t row) const
    {
        return col >= 0 && row >= 0 && col < m_nWidth && row < m_nHeight;
    }
    // The walk value of a cell; 0 (blocked) outside the grid.
    uint8_t GetWalkValue(int64_t col, int64_t row) const
    {
        return Contains(col, row) ? uint8_t(m_pCells[size_t(col + row * m_nWidth)].nState & kWalkMask) : 0;
    }

private:
    bool m_bReady = false;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    int32_t m_nCellCount = 0;
    WalkStep m_Steps[kStepCount] = {};
    std::unique_ptr<WalkCell[]> m_pCells;
};

// The name a map's walk files are named after: the text of the map path
// after its last "/", or, when it has none, after its last "\"; empty for a
// path without either.
std::string GetWalkMapName(std::string_view mapPath);

// World units to a cell column or row: the coordinate times the
// single-precision 0.01, kept in double precision and truncated toward zero
// (so 100 is in cell 0 and -50 too). A coordinate beyond any grid, or not a
// number, gives INT32_MIN.
int32_t WorldToCell(float coordinate);

// The world coordinate of a cell's centre on one axis.
inline float CellCentre(int32_t cell)
{
    return float(cell) * 100.0f + 50.0f;
}
