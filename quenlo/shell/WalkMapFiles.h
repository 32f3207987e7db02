// The walk-map files of a map as the client's walk-map tool reads and writes
// them: the names, the size of a new walk bitmap, the adjust file (path
// points of single cells moved off the cell centre) and the overlay colour of
// a walk value. The grid itself and the map-name rule are shared with the
// path finder (WalkGrid.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "WalkGrid.h"

struct WalkAdjust {
    int32_t iIndex; // cell index
    float fX;       // offset from the cell centre, world units
    float fZ;
};

// "..\\Maps\\" + name + "_mono.bmp" and "_mono.adj"; empty for a map path
// without a name.
std::string GetWalkBitmapPath(std::string_view mapPath);
std::string GetWalkAdjustPath(std::string_view mapPath);

// The side of a new walk bitmap for a map extent: trunc(extent x 0.01 + 1),
// with the single-precision 0.01; 0 for an extent that gives no bitmap
// (negative, too large or not a number).
int32_t GetWalkBitmapSide(float extent);

// The adjust file {i32 count; count x {i32 cell, f32 dx, f32 dz}} taken
// apart into `entries` (emptied first), the first entry of a cell kept. A
// count past what the bytes hold reads only the whole entries there are; a
// negative count or a file shorter than the count reads none.
void ParseWalkAdjust(std::string_view file, std::map<int32_t, WalkAdjust>& entries);
// The file's bytes, entries in ascending cell index.
std::string WriteWalkAdjust(const std::map<int32_t, WalkAdjust>& entries);

// The grid filled from a 4-bit image: `rows` holds `height` rows of
// `stride` bytes, the bottom row first, two pixels a byte (high nibble
// first); the walk value of a pixel is the red value of its palette entry
// (entries past `paletteSize` give 0). False, with no grid, when the sizes
// are not usable or the rows are too short.
bool FillWalkGrid(CWalkGrid& grid, int32_t width, int32_t height, std::string_view rows, size_t stride,
                  const uint8_t* paletteRed, size_t paletteSize);

struct WalkColour {
    uint8_t red, green, blue;
};
// The overlay colour of a walk value (by value / 16).
WalkColour GetWalkColour(uint8_t value);
