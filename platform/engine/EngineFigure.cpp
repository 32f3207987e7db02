#include "EngineFigure.h"

#include <algorithm>
#include <cmath>

namespace {

// The figure's outline, in half heights of the model's box from its centre:
// u across, v up (-1 at the feet, 1 at the top of the box).
constexpr float kReach = 0.42f; // the arms' outer edge
constexpr float kHeadTop = 0.98f;

// The colour of the figure at (u, v); 0 outside it.
uint32_t FigureColourAt(float u, float v)
{
    const float across = std::fabs(u);
    const float headV = v - 0.78f;
    if (u * u + headV * headV <= 0.2f * 0.2f)
        return kFigureSkin;
    if (v >= 0.5f && v < 0.6f && across <= 0.07f)
        return kFigureSkin; // the neck
    if (v >= -0.12f && v < 0.52f) {
        // The body narrows from the shoulders to the hips.
        const float half = 0.22f + (v + 0.12f) / 0.64f * 0.08f;
        if (across <= half)
            return kFigureTunic;
        if (across >= 0.32f && across <= kReach && v >= -0.05f && v < 0.5f)
            return v >= 0.12f ? kFigureTunic : kFigureSkin; // sleeves, then hands
    }
    if (v >= -1.0f && v < -0.12f && across >= 0.03f && across <= 0.2f)
        return kFigureLegs;
    return 0;
}

// The pixels [first, last) whose centres fall between two points of the
// target plane given as fractions across it (0 at the one edge, 1 at the
// other), clamped to the target.
void PixelSpan(double from, double to, uint32_t size, int64_t& first, int64_t& last)
{
    const double low = std::clamp(std::min(from, to) * double(size) - 0.5, -1.0, double(size));
    const double high = std::clamp(std::max(from, to) * double(size) - 0.5, -1.0, double(size));
    first = std::max<int64_t>(0, int64_t(std::ceil(low)));
    last = std::min<int64_t>(int64_t(size), int64_t(std::floor(high)) + 1);
}

} // namespace

void PaintFigure(uint8_t* pixels, uint32_t width, uint32_t height, const CFigureCamera& camera,
                 const LTVector& position, const LTVector& dims)
{
    const double depth = double(position.z) - double(camera.m_Position.z);
    const double unit = dims.y; // half the box's height
    if (!pixels || width == 0 || height == 0 || !(depth > 0.0) || !(unit > 0.0) || !(camera.m_TanHalfX > 0.0f) ||
        !(camera.m_TanHalfY > 0.0f) || !std::isfinite(depth) || !std::isfinite(unit))
        return;
    // Half the target's width and height, in world units at the figure's
    // depth.
    const double halfX = depth * double(camera.m_TanHalfX);
    const double halfY = depth * double(camera.m_TanHalfY);
    const double centreX = double(position.x) - double(camera.m_Position.x);
    const double centreY = double(position.y) - double(camera.m_Position.y);
    // Across: -halfX at the left edge; up: halfY at the top edge.
    auto fractionX = [&](double u) { return (centreX + u * unit + halfX) / (2.0 * halfX); };
    auto fractionY = [&](double v) { return (halfY - centreY - v * unit) / (2.0 * halfY); };
    int64_t left = 0, right = 0, top = 0, bottom = 0;
    PixelSpan(fractionX(-kReach), fractionX(kReach), width, left, right);
    PixelSpan(fractionY(kHeadTop), fractionY(-1.0), height, top, bottom);
    for (int64_t y = top; y < bottom; ++y) {
        const double v = (halfY - (double(y) + 0.5) / double(height) * 2.0 * halfY - centreY) / unit;
        for (int64_t x = left; x < right; ++x) {
            const double u = ((double(x) + 0.5) / double(width) * 2.0 * halfX - halfX - centreX) / unit;
            const uint32_t colour = FigureColourAt(float(u), float(v));
            if (colour == 0)
                continue;
            uint8_t* pixel = pixels + (size_t(y) * width + size_t(x)) * 4;
            pixel[0] = uint8_t(colour);
            pixel[1] = uint8_t(colour >> 8);
            pixel[2] = uint8_t(colour >> 16);
            pixel[3] = uint8_t(colour >> 24);
        }
    }
}
