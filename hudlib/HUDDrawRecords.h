// The records of the toolkit's 2-D drawing: what controls hand the draw
// batcher and what the batcher hands CHUDSystem, with one depth per record
// kept beside them.
#pragma once

#include <cstdint>

// An untextured rectangle.
struct HUDFlatQuad {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t color = 0; // ARGB
};
static_assert(sizeof(HUDFlatQuad) == 20);

// A textured rectangle: its screen rectangle, the texture rectangle it shows
// and the colour that multiplies the texture.
struct HUDTexturedQuad {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float u = 0.0f;
    float v = 0.0f;
    float uExtent = 0.0f;
    float vExtent = 0.0f;
    uint32_t color = 0; // ARGB
};
static_assert(sizeof(HUDTexturedQuad) == 36);

struct HUDTriangleCorner {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
    uint32_t color = 0; // ARGB
};

struct HUDTriangle {
    HUDTriangleCorner corners[3];
};
static_assert(sizeof(HUDTriangle) == 60);
