// The engine's draw-primitive interface ("ILTDrawPrim.Default"): lists of
// 2-D primitives drawn with the current texture. The shared module binds it
// and never calls it; the client shell sets its draw states and the widget
// toolkit draws through it.
//
// Vertex positions are screen pixels; z is the depth (a smaller z lies in
// front). Colours are 32-bit ARGB and multiply the texture.
#pragma once

#include "ltbasedefs.h"
#include "ilttexinterface.h"

// A corner of a flat primitive.
struct LT_VERTF {
    float x, y, z;
};
static_assert(sizeof(LT_VERTF) == 12);

// A corner of a textured primitive.
struct LT_VERTGT {
    float x, y, z;
    uint32_t rgba; // ARGB
    float u, v;
};
static_assert(sizeof(LT_VERTGT) == 24);

// A flat quad: four corners, clockwise from the top left, one colour.
struct LT_POLYF4 {
    LT_VERTF verts[4];
    uint32_t rgba; // ARGB
};
static_assert(sizeof(LT_POLYF4) == 52);

// A textured quad, corners clockwise from the top left.
struct LT_POLYGT4 {
    LT_VERTGT verts[4];
};
static_assert(sizeof(LT_POLYGT4) == 96);

// A textured triangle.
struct LT_POLYGT3 {
    LT_VERTGT verts[3];
};
static_assert(sizeof(LT_POLYGT3) == 72);

// A line in the world: two points and one colour.
struct LT_LINEF {
    LT_VERTF verts[2];
    uint32_t rgba; // ARGB
};
static_assert(sizeof(LT_LINEF) == 28);

class ILTDrawPrim : public IBase {
public:
    // The draw states of the 2-D phase; the values are the engine's.
    virtual LTRESULT SetPrimStateA(uint32_t value) = 0;
    virtual LTRESULT SetPrimStateB(uint32_t value) = 0;
    virtual LTRESULT SetPrimStateC(uint32_t value) = 0;
    virtual LTRESULT SetPrimStateD(uint32_t value) = 0;
    virtual LTRESULT SetPrimStateE(uint32_t value) = 0;
    virtual LTRESULT SetPrimStateF(uint32_t value) = 0;
    virtual LTRESULT SetPrimStateG(uint32_t value) = 0;
    virtual LTRESULT SetPrimStateH(uint32_t value) = 0;
    virtual LTRESULT SetPrimStateI(uint32_t value) = 0;
    // The texture of the following lists (null: none, flat colour).
    virtual LTRESULT SetTexture(HTEXTURE texture) = 0;
    // Flat quads, textured quads and textured triangles, in order.
    virtual LTRESULT DrawPrimListA(const LT_POLYF4* quads, uint32_t count) = 0;
    virtual LTRESULT DrawPrimListB(const LT_POLYGT4* quads, uint32_t count) = 0;
    virtual LTRESULT DrawPrimListC(const LT_POLYGT3* triangles, uint32_t count) = 0;
    // Lines in world space, inside the 3-D scene.
    virtual LTRESULT DrawLines(const LT_LINEF* lines, uint32_t count) = 0;
    // Where the following lists go: -1 the screen, another value one of the
    // engine's render targets.
    virtual LTRESULT SetRenderTarget(int32_t target) = 0;
    // The engine's effect (a shader, 0 none) that draws the next list, whose
    // first quad is this one.
    virtual LTRESULT BindEffect(const LT_POLYGT4* quad, uint32_t effect) = 0;

    // Filling a quad (computed here; no engine call): the rectangle at
    // (x, y) of the given width and height, its texture rectangle, its colour.
    // z is left as it is.
    static void SetVertexPositionsA(LT_POLYF4* quad, float x, float y, float width, float height)
    {
        SetCorners(quad->verts, x, y, width, height);
    }
    static void SetVertexPositionsB(LT_POLYGT4* quad, float x, float y, float width, float height)
    {
        SetCorners(quad->verts, x, y, width, height);
    }
    static void SetVertexColorA(LT_POLYF4* quad, uint32_t color) { quad->rgba = color; }
    static void SetVertexColorB(LT_POLYGT4* quad, uint32_t color)
    {
        for (LT_VERTGT& v : quad->verts)
            v.rgba = color;
    }
    static void SetVertexUVs(LT_POLYGT4* quad, float u, float v, float uExtent, float vExtent)
    {
        quad->verts[0].u = u;
        quad->verts[0].v = v;
        quad->verts[1].u = u + uExtent;
        quad->verts[1].v = v;
        quad->verts[2].u = u + uExtent;
        quad->verts[2].v = v + vExtent;
        quad->verts[3].u = u;
        quad->verts[3].v = v + vExtent;
    }

protected:
    ~ILTDrawPrim() = default;

private:
    template <typename Vertex>
    static void SetCorners(Vertex* verts, float x, float y, float width, float height)
    {
        verts[0].x = x;
        verts[0].y = y;
        verts[1].x = x + width;
        verts[1].y = y;
        verts[2].x = x + width;
        verts[2].y = y + height;
        verts[3].x = x;
        verts[3].y = y + height;
    }
};
