/*
 * Converts between walk-map file bytes and values in memory without opening a file itself. The
 * small readers and writers at the top fix the byte order for the adjust file, and the bitmap's
 * pixels become grid cells through a palette lookup. Input sizes are checked before any byte is
 * read.
 */
#include "WalkMapFiles.h"

#include <cmath>
#include <cstring>

namespace {

// Little-endian whatever the machine, and without alignment needs. The caller guarantees four
// readable bytes.
uint32_t U32At(const char* p)
{
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

float F32At(const char* p)
{
    const uint32_t bits = U32At(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void PutU32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(value >> (8 * i)));
}

void PutF32(std::string& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    PutU32(out, bits);
}

std::string WalkFilePath(std::string_view mapPath, const char* suffix)
{
    const std::string name = GetWalkMapName(mapPath);
    return name.empty() ? std::string() : "..\\Maps\\" + name + suffix;
}

} // namespace

std::string GetWalkBitmapPath(std::string_view mapPath)
{
    return WalkFilePath(mapPath, "_mono.bmp");
}

std::string GetWalkAdjustPath(std::string_view mapPath)
{
    return WalkFilePath(mapPath, "_mono.adj");
}

int32_t GetWalkBitmapSide(float extent)
{
    // The single-precision factor lies just below 0.01, so an extent of 5000 gives 50.999... and a
    // side of 50, not 51.
    const double side = double(extent) * double(0.01f) + 1.0;
    // Written as a negation because a NaN fails both comparisons; the upper bound keeps the cast
    // in range.
    if (!(side >= 0.0 && side < 2147483647.0))
        return 0;
    return int32_t(side);
}

void ParseWalkAdjust(std::string_view file, std::map<int32_t, WalkAdjust>& entries)
{
    entries.clear();
    if (file.size() < 4)
        return;
    const int32_t count = int32_t(U32At(file.data()));
    if (count <= 0)
        return;
    // A 40-byte file holds (40 - 4) / 12 = 3 entries, so a count of 5 reads 3. Limiting the count
    // first also keeps 12 * k inside the file.
    const size_t held = (file.size() - 4) / 12;
    const size_t read = size_t(count) < held ? size_t(count) : held;
    for (size_t k = 0; k < read; ++k) {
        const char* entry = file.data() + 4 + 12 * k;
        const WalkAdjust adjust{int32_t(U32At(entry)), F32At(entry + 4), F32At(entry + 8)};
        entries.emplace(adjust.iIndex, adjust); // the first entry of a cell stays
    }
}

std::string WriteWalkAdjust(const std::map<int32_t, WalkAdjust>& entries)
{
    std::string out;
    out.reserve(4 + 12 * entries.size());
    PutU32(out, uint32_t(entries.size()));
    for (const auto& [index, adjust] : entries) {
        PutU32(out, uint32_t(index));
        PutF32(out, adjust.fX);
        PutF32(out, adjust.fZ);
    }
    return out;
}

bool FillWalkGrid(CWalkGrid& grid, int32_t width, int32_t height, std::string_view rows, size_t stride,
                  const uint8_t* paletteRed, size_t paletteSize)
{
    grid.Destroy();
    // Two pixels share a byte, so a width of 5 needs a stride of 3. That test also rules out a
    // zero stride before the division, and dividing avoids an overflow of stride * height.
    if (width <= 0 || height <= 0 || stride < (size_t(width) + 1) / 2 || rows.size() / stride < size_t(height))
        return false;
    if (!grid.Create(width, height))
        return false;
    WalkCell* cells = grid.GetCells();
    for (int32_t y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const uint8_t*>(rows.data()) + size_t(y) * stride;
        WalkCell* row = cells + size_t(y) * size_t(width);
        for (int32_t x = 0; x < width; ++x) {
            // A byte 0x3A gives entry 3 to the even x and entry 10 to the odd x after it.
            const uint8_t entry = (x & 1) ? line[x >> 1] & 0x0F : line[x >> 1] >> 4;
            row[x].nState = (paletteRed && entry < paletteSize) ? paletteRed[entry] : 0;
        }
    }
    return true;
}

WalkColour GetWalkColour(uint8_t value)
{
    static constexpr WalkColour kColours[16] = {
        {255, 0, 0}, {0, 0, 0},     {0, 0, 0},     {0, 0, 0},   {0, 0, 0},     {0, 0, 0},   {0, 0, 0},   {0, 0, 0},
        {136, 0, 255}, {0, 136, 255}, {0, 255, 136}, {255, 255, 0}, {255, 0, 136}, {255, 136, 0}, {0, 0, 255}, {0, 255, 0},
    };
    // The high nibble picks the colour: 0 to 15 give red, and 153 gives entry 9.
    return kColours[value >> 4];
}
