/*
 * Checks the walk-map file helpers on in-memory bytes, with no disk access. Path and side helpers
 * are compared with fixed results, adjust files go through parse and write back to bytes, and
 * packed pixel rows go into a grid whose cells are read back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "WalkMapFiles.h"

namespace {

using namespace std::string_literals;

TEST(WalkMapFilesTest, PathsKeepTheExtension)
{
    // Either slash works as separator; only the last path part is kept, and the suffix goes after
    // its extension. A path without a separator gives an empty result.
    EXPECT_EQ(GetWalkBitmapPath("Worlds/m1/m1.dat"), "..\\Maps\\m1.dat_mono.bmp");
    EXPECT_EQ(GetWalkAdjustPath("Worlds\\m1\\m1.dat"), "..\\Maps\\m1.dat_mono.adj");
    EXPECT_EQ(GetWalkBitmapPath("m1.dat"), "");
    EXPECT_EQ(GetWalkAdjustPath(""), "");
}

TEST(WalkMapFilesTest, BitmapSide)
{
    // The side is extent x 0.0099999998 + 1, truncated: 25650 gives 257.5, so 257, and -50 gives
    // 0.5, so 0. Results that are negative, too large for int32_t or NaN must come out as 0.
    struct Case {
        float extent;
        int32_t side;
    } cases[] = {
        {25600.0f, 256}, // 25600 x 0.0099999998 + 1 is just below 257
        {25650.0f, 257}, {0.0f, 1}, {-50.0f, 0}, {-200.0f, 0}, {1e30f, 0}, {NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetWalkBitmapSide(c.extent), c.side) << c.extent;
}

// Entry bytes: cell index, dx, dz (1.0f = 00 00 80 3F, -2.5f = 00 00 20 C0).
const std::string kCell7First = "\x07\x00\x00\x00"s "\x00\x00\x80\x3F"s "\x00\x00\x20\xC0"s;
// Same cell as kCell7First but with zero offsets, so the surviving duplicate can be told apart.
// The s suffix keeps the embedded zero bytes.
const std::string kCell7Again = "\x07\x00\x00\x00"s "\x00\x00\x00\x00"s "\x00\x00\x00\x00"s;
const std::string kCell2 = "\x02\x00\x00\x00"s "\x00\x00\x20\xC0"s "\x00\x00\x80\x3F"s;

TEST(WalkMapFilesTest, AdjustFileFirstEntryWinsAndSavesAscending)
{
    std::map<int32_t, WalkAdjust> entries;
    ParseWalkAdjust("\x03\x00\x00\x00"s + kCell7First + kCell2 + kCell7Again, entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[7].fX, 1.0f);
    EXPECT_EQ(entries[7].fZ, -2.5f);
    // The count is rewritten from 3 to 2, since the repeated cell 7 was dropped.
    EXPECT_EQ(WriteWalkAdjust(entries), "\x02\x00\x00\x00"s + kCell2 + kCell7First);

    const std::string sorted = "\x02\x00\x00\x00"s + kCell2 + kCell7First;
    ParseWalkAdjust(sorted, entries);
    EXPECT_EQ(WriteWalkAdjust(entries), sorted);
    // Parsing replaces the map: an empty file leaves none of the two earlier entries.
    ParseWalkAdjust("", entries);
    EXPECT_EQ(WriteWalkAdjust(entries), "\x00\x00\x00\x00"s);
}

TEST(WalkMapFilesTest, AdjustCountNeverReadsPastTheFile)
{
    struct Case {
        std::string file;
        size_t entries;
    } cases[] = {
        {"\x05\x00\x00\x00"s + kCell7First + kCell2, 2},                   // count above what is there
        {"\x02\x00\x00\x00"s + kCell7First + kCell2.substr(0, 11), 1},     // last entry cut short
        {"\xFF\xFF\xFF\xFF"s + kCell7First, 0},                            // negative count
        {"\xFF\xFF\xFF\x7F"s + kCell2, 1},                                 // huge count
        {"\x01\x00\x00"s, 0},                                              // no whole count
        {"\x01\x00\x00\x00"s + kCell7First + kCell2, 1},                   // count below the entries
    };
    for (const Case& c : cases) {
        // The stale entry 99 would make each size one too high if parsing did not clear the map
        // first.
        std::map<int32_t, WalkAdjust> entries{{99, {99, 0, 0}}};
        ParseWalkAdjust(c.file, entries);
        EXPECT_EQ(entries.size(), c.entries) << c.file.size();
    }
}

TEST(WalkMapFilesTest, GridFromFourBitRows)
{
    // 3 x 2 pixels, rows of 4 bytes, bottom row first.
    const std::string rows = "\x01\x20\x00\x00"s "\x31\xF0\x00\x00"s;
    // The high nibble is the left pixel: bytes 01 20 give indices 0, 1, 2, so 0, 17, 34.
    const uint8_t red[4] = {0, 17, 34, 51};
    CWalkGrid grid;
    ASSERT_TRUE(FillWalkGrid(grid, 3, 2, rows, 4, red, 4));
    EXPECT_EQ(grid.GetWalkValue(0, 0), 0);
    EXPECT_EQ(grid.GetWalkValue(1, 0), 17);
    EXPECT_EQ(grid.GetWalkValue(2, 0), 34);
    EXPECT_EQ(grid.GetWalkValue(0, 1), 51);
    EXPECT_EQ(grid.GetWalkValue(1, 1), 17);
    EXPECT_EQ(grid.GetWalkValue(2, 1), 0); // entry 15 is past the palette

    // Two rows of 4 bytes need 8; a failed fill also makes the previously filled grid unready.
    EXPECT_FALSE(FillWalkGrid(grid, 3, 2, rows.substr(0, 7), 4, red, 4));
    EXPECT_FALSE(grid.IsReady());
    // Three 4-bit pixels need 2 bytes, more than this stride of 1.
    EXPECT_FALSE(FillWalkGrid(grid, 3, 2, rows, 1, red, 4));
    EXPECT_FALSE(FillWalkGrid(grid, 0, 2, rows, 4, red, 4));
}

TEST(WalkMapFilesTest, Colours)
{
    // The pairs 15/16 and 127/128 pin the edges where the colour changes.
    struct Case {
        uint8_t value;
        WalkColour colour;
    } cases[] = {{0, {255, 0, 0}}, {15, {255, 0, 0}}, {16, {0, 0, 0}}, {127, {0, 0, 0}}, {128, {136, 0, 255}},
                 {200, {255, 0, 136}}, {255, {0, 255, 0}}};
    for (const Case& c : cases) {
        const WalkColour got = GetWalkColour(c.value);
        // The int cast prints a number; a uint8_t would stream as a character.
        EXPECT_EQ(got.red, c.colour.red) << int(c.value);
        EXPECT_EQ(got.green, c.colour.green) << int(c.value);
        EXPECT_EQ(got.blue, c.colour.blue) << int(c.value);
    }
}

} // namespace
