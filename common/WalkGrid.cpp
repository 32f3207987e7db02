/*
 * Builds and clears a grid of walk cells with its eight neighbour steps, and turns map paths into
 * file names and world coordinates into cell numbers.
 */
#include "WalkGrid.h"

#include <cstdint>
#include <new>

bool CWalkGrid::Create(int32_t width, int32_t height)
{
    // Clearing first means a failed call leaves an empty, unready grid.
    Destroy();
    if (width <= 0 || height <= 0)
        return false;
    // Cell indices travel as 32-bit values (adjustment files, parents).
    const int64_t count = int64_t(width) * int64_t(height);
    // 46340 x 46340 passes; 46341 x 46341 does not.
    if (count > INT32_MAX)
        return false;
    m_pCells.reset(new (std::nothrow) WalkCell[size_t(count)]());
    if (!m_pCells)
        return false;

    // Offsets depend on the width: at 100, +w - 1 is 99, one row on and one column back.
    const int32_t w = width;
    // {offset, check 1, check 2, cost}: up, down, left, right, then the four
    // diagonals, each checked through the two straight cells it passes.
    const WalkStep steps[kStepCount] = {
        {+w, +w, +w, 10, 0, +1},         {-w, -w, -w, 10, 0, -1},
        {-1, -1, -1, 10, -1, 0},         {+1, +1, +1, 10, +1, 0},
        {+w - 1, +w, -1, 14, -1, +1},    {+w + 1, +w, +1, 14, +1, +1},
        {-w - 1, -w, -1, 14, -1, -1},    {-w + 1, -w, +1, 14, +1, -1},
    };
    for (int i = 0; i < kStepCount; ++i)
        m_Steps[i] = steps[i];
    m_nWidth = width;
    m_nHeight = height;
    m_nCellCount = int32_t(count);
    m_bReady = true;
    return true;
}

void CWalkGrid::Destroy()
{
    m_pCells.reset();
    m_bReady = false;
    m_nWidth = 0;
    m_nHeight = 0;
    m_nCellCount = 0;
}

std::string GetWalkMapName(std::string_view mapPath)
{
    // Backslashes count only when there is no slash; without either the result is empty.
    size_t at = mapPath.rfind('/');
    if (at == std::string_view::npos)
        at = mapPath.rfind('\\');
    if (at == std::string_view::npos)
        return {};
    return std::string(mapPath.substr(at + 1));
}

int32_t WorldToCell(float coordinate)
{
    // 0.01f widens to slightly under 0.01, so 100.0 gives cell 0.
    const double cell = double(coordinate) * double(0.01f);
    // Negated so that NaN also yields INT32_MIN.
    if (!(cell > double(INT32_MIN) && cell < double(INT32_MAX)))
        return INT32_MIN;
    return int32_t(cell);
}
