// A textured quad as the engine draws it (ILTDrawPrim::DrawPrimListB): the
// one conversion every frame's 2-D drawing passes through, shared by the
// draw batcher, which keeps its textured batches in this form, and
// CHUDSystem::DrawTexturedRects.
#pragma once

#include <cstddef>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "HUDDrawRecords.h"
#include "iltdrawprim.h"

// The corners of the quad moved by (dx, dy) as ILTDrawPrim's
// SetVertexPositionsB, SetVertexUVs and SetVertexColorB place them:
// clockwise from the top left, right = left + width and u1 = u + u extent in
// floats, every corner at the depth and in the colour. The move is made on
// the integer position (as a moved copy of the quad would hold it) before
// the conversion. Where the four-float vectors are at hand the entry is made
// of six of them, with the same sums and conversions and so the same bytes.
inline void WriteQuadEntry(const HUDTexturedQuad& quad, int32_t dx, int32_t dy, float z, LT_POLYGT4& entry)
{
#if defined(__SSE2__)
    static_assert(offsetof(HUDTexturedQuad, y) == offsetof(HUDTexturedQuad, x) + 4 &&
                  offsetof(HUDTexturedQuad, width) == offsetof(HUDTexturedQuad, x) + 8 &&
                  offsetof(HUDTexturedQuad, height) == offsetof(HUDTexturedQuad, x) + 12 &&
                  offsetof(HUDTexturedQuad, v) == offsetof(HUDTexturedQuad, u) + 4 &&
                  offsetof(HUDTexturedQuad, uExtent) == offsetof(HUDTexturedQuad, u) + 8 &&
                  offsetof(HUDTexturedQuad, vExtent) == offsetof(HUDTexturedQuad, u) + 12);
    static_assert(sizeof(LT_POLYGT4) == 24 * sizeof(float) && offsetof(LT_VERTGT, rgba) == 3 * sizeof(float));
    // {x, y, width, height} and {u, v, u extent, v extent}.
    const __m128i place = _mm_add_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&quad.x)),
                                        _mm_set_epi32(0, 0, dy, dx));
    const __m128 rect = _mm_cvtepi32_ps(place);
    const __m128 tex = _mm_loadu_ps(&quad.u);
    // {left, top, right, bottom} and {u0, v0, u1, v1}.
    const __m128 pos = _mm_movelh_ps(rect, _mm_add_ps(rect, _mm_movehl_ps(rect, rect)));
    const __m128 uvs = _mm_movelh_ps(tex, _mm_add_ps(tex, _mm_movehl_ps(tex, tex)));
    // {z, colour, z, colour}.
    __m128 zc = _mm_unpacklo_ps(_mm_set_ss(z), _mm_castsi128_ps(_mm_cvtsi32_si128(int32_t(quad.color))));
    zc = _mm_movelh_ps(zc, zc);
    float* out = reinterpret_cast<float*>(&entry);
    _mm_storeu_ps(out + 0, _mm_movelh_ps(pos, zc));                          // left, top, z, colour
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(uvs, pos, _MM_SHUFFLE(1, 2, 1, 0))); // u0, v0 | right, top
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(zc, uvs, _MM_SHUFFLE(1, 2, 1, 0)));  // z, colour, u1, v0
    _mm_storeu_ps(out + 12, _mm_shuffle_ps(pos, zc, _MM_SHUFFLE(1, 0, 3, 2))); // right, bottom, z, colour
    _mm_storeu_ps(out + 16, _mm_shuffle_ps(uvs, pos, _MM_SHUFFLE(3, 0, 3, 2))); // u1, v1 | left, bottom
    _mm_storeu_ps(out + 20, _mm_shuffle_ps(zc, uvs, _MM_SHUFFLE(3, 0, 1, 0))); // z, colour, u0, v1
#else
    // Moved as int32 arithmetic wraps.
    const float left = float(int32_t(uint32_t(quad.x) + uint32_t(dx)));
    const float top = float(int32_t(uint32_t(quad.y) + uint32_t(dy)));
    const float right = left + float(quad.width), bottom = top + float(quad.height);
    const float u0 = quad.u, v0 = quad.v, u1 = quad.u + quad.uExtent, v1 = quad.v + quad.vExtent;
    const uint32_t color = quad.color;
    LT_VERTGT* corners = entry.verts;
    corners[0] = LT_VERTGT{left, top, z, color, u0, v0};
    corners[1] = LT_VERTGT{right, top, z, color, u1, v0};
    corners[2] = LT_VERTGT{right, bottom, z, color, u1, v1};
    corners[3] = LT_VERTGT{left, bottom, z, color, u0, v1};
#endif
}

inline void WriteQuadEntry(const HUDTexturedQuad& quad, float z, LT_POLYGT4& entry)
{
    WriteQuadEntry(quad, 0, 0, z, entry);
}
