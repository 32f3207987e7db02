// The toolkit's integer pixel geometry: positions, sizes and rectangles.
// Screen coordinates grow rightwards and downwards; a rectangle includes both
// of its edges, so one of width 0 still holds the points of its left edge.
#pragma once

#include <cstdint>

// Clamp32: pixel sums are worked out wide, as layouts may give positions and
// sizes near the ends of the 32-bit range.
#include "KyvNumbers.h"

struct HUD_POSITION {
    int32_t x = 0;
    int32_t y = 0;

    HUD_POSITION() = default;
    HUD_POSITION(int32_t ax, int32_t ay) : x(ax), y(ay) {}
    void Init(int32_t ax, int32_t ay)
    {
        x = ax;
        y = ay;
    }
};

struct HUD_SIZE {
    int32_t width = 0;
    int32_t height = 0;

    HUD_SIZE() = default;
    HUD_SIZE(int32_t w, int32_t h) : width(w), height(h) {}
    void Init(int32_t w, int32_t h)
    {
        width = w;
        height = h;
    }
};

struct HUD_RECT {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    HUD_RECT() = default;
    HUD_RECT(int32_t ax, int32_t ay, int32_t w, int32_t h) : x(ax), y(ay), width(w), height(h) {}
    HUD_RECT(const HUD_POSITION& pos, const HUD_SIZE& size) : x(pos.x), y(pos.y), width(size.width), height(size.height) {}
    void Init(int32_t ax, int32_t ay, int32_t w, int32_t h)
    {
        x = ax;
        y = ay;
        width = w;
        height = h;
    }
    void Init(const HUD_POSITION& pos, const HUD_SIZE& size) { Init(pos.x, pos.y, size.width, size.height); }

    HUD_POSITION GetPos() const { return {x, y}; }
    HUD_SIZE GetSize() const { return {width, height}; }

    // x <= px <= x + width and y <= py <= y + height.
    bool Contains(int32_t px, int32_t py) const;
    bool Contains(const HUD_POSITION& point) const { return Contains(point.x, point.y); }
    // Whether the two rectangles overlap; touching edges count, and a negative
    // width or height of the other reaches back from its x or y.
    bool Contains(const HUD_RECT& other) const;
};

HUD_POSITION PosAdd(const HUD_POSITION& a, const HUD_POSITION& b);
HUD_POSITION PosSub(const HUD_POSITION& a, const HUD_POSITION& b);
void PosAddAssign(HUD_POSITION& a, const HUD_POSITION& b);
void PosSubAssign(HUD_POSITION& a, const HUD_POSITION& b);
// On a rectangle they move its position.
void PosAddAssign(HUD_RECT& a, const HUD_POSITION& b);
void PosSubAssign(HUD_RECT& a, const HUD_POSITION& b);
bool PosEqual(const HUD_POSITION& a, const HUD_POSITION& b);
bool PosNotEqual(const HUD_POSITION& a, const HUD_POSITION& b);

HUD_SIZE SizeAdd(const HUD_SIZE& a, const HUD_SIZE& b);
HUD_SIZE SizeSub(const HUD_SIZE& a, const HUD_SIZE& b);
void SizeAddAssign(HUD_SIZE& a, const HUD_SIZE& b);
void SizeSubAssign(HUD_SIZE& a, const HUD_SIZE& b);
bool SizeEqual(const HUD_SIZE& a, const HUD_SIZE& b);
bool SizeNotEqual(const HUD_SIZE& a, const HUD_SIZE& b);

bool RectEqual(const HUD_RECT& a, const HUD_RECT& b);

// The rectangle's width and height through the UI scale (CHUDSystem::ScalePoint).
HUD_SIZE ScaleRectSize(const HUD_RECT& rect);
