// The engine's draw-primitive interface ("ILTDrawPrim.Default"). The shared
// module binds it and never calls it; the client's 2-D phase sets its draw
// states and draws quads.
#pragma once

#include "ltbasedefs.h"

// A quad in screen space: four corners, each a position, a colour and a
// texture coordinate.
struct LT_VERTGT {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t rgba = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
};
struct LT_POLYGT4 {
    LT_VERTGT verts[4];
};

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
    // The texture of the quads drawn next; null draws them untextured.
    virtual LTRESULT SetTexture(HTEXTURE texture) = 0;
    virtual LTRESULT DrawPrim(const LT_POLYGT4* quads, uint32_t count) = 0;

protected:
    ~ILTDrawPrim() = default;
};
