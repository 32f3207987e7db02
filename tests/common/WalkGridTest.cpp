// The walk grid both modules share: its steps, its size limits, the map-name
// rule and the world-to-cell rule.
#include "WalkGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks a fresh 12 x 9 grid: the flag and sizes after Create, the cells, then the step table
// against values written out by hand for that width, since the offsets depend on it.
TEST(WalkGrid, CreatesZeroedCellsAndTheEightSteps)
{
    CWalkGrid grid;
    EXPECT_FALSE(grid.IsReady());
    ASSERT_TRUE(grid.Create(12, 9));
    EXPECT_TRUE(grid.IsReady());
    EXPECT_EQ(grid.GetWidth(), 12);
    EXPECT_EQ(grid.GetHeight(), 9);
    ASSERT_EQ(grid.GetCellCount(), 108);
    for (int i = 0; i < grid.GetCellCount(); ++i) {
        const WalkCell& cell = grid.GetCells()[i];
        // OR-ing the four fields gives 0 only if each of them is 0, so one comparison covers the
        // whole cell.
        EXPECT_EQ(cell.nCost | cell.nEstimate | uint32_t(cell.iParent) | cell.nState, 0u) << i;
    }
    // {offset, check 1, check 2, cost}: the diagonals pass the two straight
    // cells beside them; a step's column and row deltas match its offset.
    const int32_t w = 12;
    // The order of the rows is part of the check, as entry k is compared with step k. For w = 12,
    // {w - 1, +w, -1, 14} is offset 11: one row on (+12) and one column back (-1), passing cells
    // +12 and -1. The cost 14 is 10 times the square root of 2, cut to a whole number.
    const int32_t expected[8][4] = {{+w, +w, +w, 10},     {-w, -w, -w, 10},     {-1, -1, -1, 10},
                                    {+1, +1, +1, 10},     {w - 1, +w, -1, 14},  {w + 1, +w, +1, 14},
                                    {-w - 1, -w, -1, 14}, {-w + 1, -w, +1, 14}};
    for (int k = 0; k < CWalkGrid::kStepCount; ++k) {
        const WalkStep& step = grid.GetSteps()[k];
        EXPECT_EQ(step.iOffset, expected[k][0]) << k;
        EXPECT_EQ(step.iCheck1, expected[k][1]) << k;
        EXPECT_EQ(step.iCheck2, expected[k][2]) << k;
        EXPECT_EQ(step.iCost, expected[k][3]) << k;
        // Step 4 has column -1 and row +1, so -1 + 1 * 12 = 11 must equal its offset.
        EXPECT_EQ(step.iCol + step.iRow * w, step.iOffset) << k;
    }
}

TEST(WalkGrid, RefusesSidesThatAreNotAboveZeroOrTooManyCells)
{
    CWalkGrid grid;
    // A successful Create comes first, so the first refusal also shows that a failed call drops
    // the cells the grid already had.
    ASSERT_TRUE(grid.Create(4, 4));
    const struct {
        // 65536 x 65536 passes a check of each side alone, but the product is 2^32, which wraps to
        // 0 in 32 bits.
        int32_t width, height;
    } rows[] = {{0, 5}, {5, 0}, {-1, 5}, {5, -3}, {65536, 65536}};
    for (const auto& row : rows) {
        EXPECT_FALSE(grid.Create(row.width, row.height)) << row.width << " x " << row.height;
        EXPECT_FALSE(grid.IsReady());
        EXPECT_EQ(grid.GetCells(), nullptr);
    }
}

TEST(WalkGrid, CellsOutsideTheGridAreBlocked)
{
    CWalkGrid grid;
    ASSERT_TRUE(grid.Create(3, 2));
    // With 200 in all six cells, a 0 can't come from inside. Column 3 of row 0 would be index 3, a
    // real cell of row 1, so the column needs its own check.
    for (int i = 0; i < 6; ++i)
        grid.GetCells()[i].nState = 200;
    EXPECT_EQ(grid.GetWalkValue(2, 1), 200);
    EXPECT_EQ(grid.GetWalkValue(3, 0), 0);
    EXPECT_EQ(grid.GetWalkValue(-1, 0), 0);
    EXPECT_EQ(grid.GetWalkValue(0, 2), 0);
    EXPECT_EQ(grid.GetWalkValue(0, -1), 0);
}

TEST(WalkGrid, MapNamesAreTheTailAfterTheLastSlash)
{
    const struct {
        const char* path;
        const char* name;
    } rows[] = {
        {"a\\b/c\\d", "c\\d"},         // "/" wins over a later "\"
        {"worlds\\town\\m1", "m1"},
        {"worlds/town/m1.dat", "m1.dat"}, // the extension stays
        {"town", ""},
        {"", ""},
        {"worlds/", ""},
    };
    // A path with no slash of either kind gives an empty name, not the whole path.
    for (const auto& row : rows)
        EXPECT_EQ(GetWalkMapName(row.path), row.name) << row.path;
}

TEST(WalkGrid, WorldToCellTruncatesTheSinglePrecisionHundredth)
{
    const struct {
        float x;
        int32_t cell;
    } rows[] = {
        {0.0f, 0}, {99.9f, 0}, {100.0f, 0}, // 100 x 0.0099999998 is just below 1
        {100.01f, 1}, {200.0f, 1}, {250.0f, 2},
        {-50.0f, 0}, {-99.0f, 0}, {-150.0f, -1}, // toward zero
    };
    for (const auto& row : rows)
        EXPECT_EQ(WorldToCell(row.x), row.cell) << row.x;
    // C++ leaves the conversion of a float outside the integer range undefined, so the result is
    // pinned here: INT32_MIN for both signs and for NaN. A huge positive x therefore doesn't give
    // a large cell.
    EXPECT_EQ(WorldToCell(1e30f), INT32_MIN);
    EXPECT_EQ(WorldToCell(-1e30f), INT32_MIN);
    EXPECT_EQ(WorldToCell(std::numeric_limits<float>::quiet_NaN()), INT32_MIN);
    // 3 * 100 + 50 = 350, the middle of the span from 300 to 400.
    EXPECT_EQ(CellCentre(3), 350.0f);
}

} // namespace
