// Positions, sizes and rectangles. Sums are formed in 64 bits so that a
// rectangle reaching the edge of the 32-bit range still tests correctly.
#include "HUDGeometry.h"

#include "HUDSystem.h"

bool HUD_RECT::Contains(int32_t px, int32_t py) const
{
    // Both edges count, so x 10 with width 5 holds 10 to 15. A negative width or height holds no
    // point.
    return px >= x && int64_t(px) <= int64_t(x) + width && py >= y && int64_t(py) <= int64_t(y) + height;
}

bool HUD_RECT::Contains(const HUD_RECT& other) const
{
    const int64_t left = x, right = int64_t(x) + width, top = y, bottom = int64_t(y) + height;
    const int64_t ox0 = other.x, ox1 = int64_t(other.x) + other.width;
    const int64_t oy0 = other.y, oy1 = int64_t(other.y) + other.height;
    // Apart on an axis only when both of the other's edges lie strictly past the same side, so the
    // order of those two edges does not matter. With this one from 0 to 10, another at x 15 and
    // width -5 has edges 15 and 10; 10 is not past 10, so they touch. This rectangle's own width
    // and height must not be negative.
    if ((ox0 < left && ox1 < left) || (ox0 > right && ox1 > right))
        return false;
    if ((oy0 < top && oy1 < top) || (oy0 > bottom && oy1 > bottom))
        return false;
    return true;
}

// Unlike the tests above, this arithmetic stays in 32 bits: operands must keep the result in
// range, as signed overflow is undefined.
HUD_POSITION PosAdd(const HUD_POSITION& a, const HUD_POSITION& b) { return {a.x + b.x, a.y + b.y}; }
HUD_POSITION PosSub(const HUD_POSITION& a, const HUD_POSITION& b) { return {a.x - b.x, a.y - b.y}; }

void PosAddAssign(HUD_POSITION& a, const HUD_POSITION& b)
{
    a.x += b.x;
    a.y += b.y;
}

void PosSubAssign(HUD_POSITION& a, const HUD_POSITION& b)
{
    a.x -= b.x;
    a.y -= b.y;
}

void PosAddAssign(HUD_RECT& a, const HUD_POSITION& b)
{
    a.x += b.x;
    a.y += b.y;
}

void PosSubAssign(HUD_RECT& a, const HUD_POSITION& b)
{
    a.x -= b.x;
    a.y -= b.y;
}

bool PosEqual(const HUD_POSITION& a, const HUD_POSITION& b) { return a.x == b.x && a.y == b.y; }
bool PosNotEqual(const HUD_POSITION& a, const HUD_POSITION& b) { return !PosEqual(a, b); }

HUD_SIZE SizeAdd(const HUD_SIZE& a, const HUD_SIZE& b) { return {a.width + b.width, a.height + b.height}; }
HUD_SIZE SizeSub(const HUD_SIZE& a, const HUD_SIZE& b) { return {a.width - b.width, a.height - b.height}; }

void SizeAddAssign(HUD_SIZE& a, const HUD_SIZE& b)
{
    a.width += b.width;
    a.height += b.height;
}

void SizeSubAssign(HUD_SIZE& a, const HUD_SIZE& b)
{
    a.width -= b.width;
    a.height -= b.height;
}

bool SizeEqual(const HUD_SIZE& a, const HUD_SIZE& b) { return a.width == b.width && a.height == b.height; }
bool SizeNotEqual(const HUD_SIZE& a, const HUD_SIZE& b) { return !SizeEqual(a, b); }

bool RectEqual(const HUD_RECT& a, const HUD_RECT& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

HUD_SIZE ScaleRectSize(const HUD_RECT& rect)
{
    // ScalePoint works on the size in place, so it gets a copy.
    HUD_SIZE size(rect.width, rect.height);
    GetHUDSystem()->ScalePoint(size);
    return size;
}
