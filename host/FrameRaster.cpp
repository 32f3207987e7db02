/*
 * Paints recorded draw lists in software into an ARGB picture, which can then be saved as a PNG.
 * RasteriseDraws makes a picture filled with a background and hands it to PaintDraws, which can
 * also paint over a picture the caller already has. PaintDraws turns the on-screen draws into one
 * list of quads and triangles, sorts it back to front and blends each pixel over what is there. No
 * depth is kept per pixel, so the sort alone decides what hides what. For textured pixels the
 * colour runs from Texel through Modulate to Blend.
 */
#include "FrameRaster.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "KyvEngine.h"

namespace {

// Texel of a texture snapshot as ARGB (nearest, coordinates clamped).
uint32_t Texel(const CTextureSnapshot& texture, float u, float v)
{
    // Opaque white is the neutral factor in Modulate, so an empty texture leaves the vertex colour
    // unchanged. Returning here also keeps the size minus one below from going under zero.
    if (texture.m_Width == 0 || texture.m_Height == 0 || texture.m_Pixels.empty())
        return 0xFFFFFFFF;
    // Coordinates do not wrap: with a width of 4, u = 0.625 gives 2.5 and so texel 2, while u =
    // 1.0 gives 4 and is clamped to texel 3.
    int64_t x = int64_t(std::floor(u * float(texture.m_Width)));
    int64_t y = int64_t(std::floor(v * float(texture.m_Height)));
    x = std::clamp<int64_t>(x, 0, texture.m_Width - 1);
    y = std::clamp<int64_t>(y, 0, texture.m_Height - 1);
    const size_t index = size_t(y) * texture.m_Width + size_t(x);
    // Two bytes per texel, low byte first. Multiplying by 17 spreads 0..15 over exactly 0..255: 8
    // becomes 136 and 15 becomes 255.
    if (texture.m_Format == TEXFMT_ARGB4444) {
        const uint16_t t = uint16_t(texture.m_Pixels[index * 2] | texture.m_Pixels[index * 2 + 1] << 8);
        const uint32_t a = (t >> 12) & 0xF, r = (t >> 8) & 0xF, g = (t >> 4) & 0xF, b = t & 0xF;
        return (a * 17) << 24 | (r * 17) << 16 | (g * 17) << 8 | (b * 17);
    }
    // Any other format is read as four bytes per texel with alpha in the last, so the pixel buffer
    // must hold width * height * 4 bytes.
    const uint8_t* p = &texture.m_Pixels[index * 4];
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Multiplies two colours channel by channel, alpha included, with 255 standing for one. Adding 127
// rounds to nearest: 200 and 100 give 20127 / 255 = 78.
uint32_t Modulate(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
        out |= ((x * y + 127) / 255) << shift;
    }
    return out;
}

// Source over destination.
uint32_t Blend(uint32_t dst, uint32_t src)
{
    // Both colours carry straight alpha, not premultiplied, and so does the result.
    const float sa = float(src >> 24) / 255.0f;
    const float da = float(dst >> 24) / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    uint32_t out = uint32_t(std::lround(oa * 255.0f)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const float s = float((src >> shift) & 0xFF), d = float((dst >> shift) & 0xFF);
        // The weighted sum is divided by the resulting alpha to get back to a straight colour.
        // Over a fully transparent destination the source colour therefore comes out unchanged.
        // When both alphas are zero there is nothing to divide by, and the colour becomes 0.
        const float c = oa > 0.0f ? (s * sa + d * da * (1.0f - sa)) / oa : 0.0f;
        out |= uint32_t(std::clamp(std::lround(c), 0L, 255L)) << shift;
    }
    return out;
}

} // namespace

bool CFramePicture::SavePng(const std::string& path) const
{
    FIBITMAP* bitmap = FreeImage_Allocate(int(m_Width), int(m_Height), 32);
    if (!bitmap)
        return false;
    for (uint32_t y = 0; y < m_Height; ++y) {
        // FreeImage stores the bottom row first, so picture row 0 goes to scan line m_Height - 1;
        // without the flip the PNG would be upside down.
        BYTE* line = FreeImage_GetScanLine(bitmap, int(m_Height - 1 - y));
        for (uint32_t x = 0; x < m_Width; ++x) {
            const uint32_t p = At(x, y);
            line[x * 4 + 0] = BYTE(p);       // blue
            line[x * 4 + 1] = BYTE(p >> 8);  // green
            line[x * 4 + 2] = BYTE(p >> 16); // red
            line[x * 4 + 3] = BYTE(p >> 24); // alpha
        }
    }
    // The result is kept so that the bitmap is released whether or not the write succeeded.
    const bool saved = FreeImage_Save(FIF_PNG, bitmap, path.c_str(), 0) != 0;
    FreeImage_Unload(bitmap);
    return saved;
}

CFramePicture RasteriseDraws(const CKyvEngine& engine, const std::vector<CRecordedDraw>& draws, uint32_t width,
                             uint32_t height, uint32_t background)
{
    CFramePicture image;
    image.m_Width = width;
    image.m_Height = height;
    image.m_Pixels.assign(size_t(image.m_Width) * image.m_Height, background);
    PaintDraws(engine, draws, image);
    return image;
}

void PaintDraws(const CKyvEngine& engine, const std::vector<CRecordedDraw>& draws, CFramePicture& image)
{
    // The caller sets the width and height beforehand. Pixels already present stay and serve as
    // the destination for blending; only missing ones are added, as transparent black.
    image.m_Pixels.resize(size_t(image.m_Width) * image.m_Height, 0);

    // Common form of quads and triangles, so that both can be sorted in one list. A triangle uses
    // the first three entries of verts.
    struct Prim {
        uint32_t pass;
        float z;
        size_t order;
        EDrawKind kind;
        HTEXTURE texture;
        LT_VERTGT verts[4];
        int corners;
    };
    std::vector<Prim> prims;
    for (const CRecordedDraw& draw : draws) {
        // A list drawn into a render target is not on the screen.
        if (draw.m_RenderTarget != -1)
            continue;
        auto add = [&](const auto* vertices, int corners, uint32_t flatColor, bool flat) {
            Prim prim{};
            prim.order = prims.size();
            prim.kind = draw.m_Kind;
            prim.texture = flat ? nullptr : draw.m_hTexture;
            prim.corners = corners;
            for (int i = 0; i < corners; ++i) {
                prim.verts[i].x = vertices[i].x;
                prim.verts[i].y = vertices[i].y;
                prim.verts[i].z = vertices[i].z;
                // Vertices without texture coordinates take the one colour of their polygon; their
                // u and v stay zero from the initialisation of prim.
                if constexpr (requires { vertices[i].u; }) {
                    prim.verts[i].u = vertices[i].u;
                    prim.verts[i].v = vertices[i].v;
                    prim.verts[i].rgba = vertices[i].rgba;
                } else {
                    prim.verts[i].rgba = flatColor;
                }
            }
            prim.pass = draw.m_DepthPass;
            // The first corner's depth stands for the whole primitive, so primitives that cross in
            // depth are not split.
            prim.z = prim.verts[0].z;
            prims.push_back(prim);
        };
        // The order of these three loops matters for equal depths: within one draw, flat quads are
        // painted first, then textured quads, then triangles.
        for (const LT_POLYF4& quad : draw.m_Flat)
            add(quad.verts, 4, quad.rgba, true);
        for (const LT_POLYGT4& quad : draw.m_Quads)
            add(quad.verts, 4, 0, false);
        for (const LT_POLYGT3& triangle : draw.m_Triangles)
            add(triangle.verts, 3, 0, false);
    }
    // A later depth pass lies in front of an earlier one (the depth buffer
    // was cleared between them); within a pass, far first: a smaller depth
    // lies in front; equal depths keep their order.
    std::stable_sort(prims.begin(), prims.end(), [](const Prim& a, const Prim& b) {
        // Pass 0 at depth 0.1 is painted before pass 1 at depth 0.9, and within pass 1 depth 0.9
        // comes before 0.2.
        return a.pass != b.pass ? a.pass < b.pass : a.z > b.z;
    });

    // Holds one snapshot per handle for the length of this call. Map entries do not move on
    // insertion, so the pointers handed out stay valid. A snapshot left empty is cached too, and
    // its primitives then show their plain vertex colours.
    std::map<HTEXTURE, CTextureSnapshot> textures;
    auto texture = [&](HTEXTURE handle) -> const CTextureSnapshot* {
        if (!handle)
            return nullptr;
        auto it = textures.find(handle);
        if (it == textures.end()) {
            CTextureSnapshot snapshot;
            engine.GetTexture(handle, &snapshot);
            it = textures.emplace(handle, std::move(snapshot)).first;
        }
        return &it->second;
    };

    for (const Prim& prim : prims) {
        const CTextureSnapshot* tex = texture(prim.texture);
        if (prim.corners == 4) {
            // A quad is taken as an upright rectangle from corner 0 (least x and y) to corner 2
            // (greatest). Corners 1 and 3 are not read, and one without positive width and height
            // is skipped, which also keeps the divisions below from meeting zero.
            const float x0 = prim.verts[0].x, y0 = prim.verts[0].y, x1 = prim.verts[2].x, y1 = prim.verts[2].y;
            if (x1 <= x0 || y1 <= y0)
                continue;
            // Pixel centres lie on integer coordinates, as on the engine's
            // device: a quad covers the pixels whose centre lies in
            // [x0, x1) x [y0, y1), and its texture coordinates are taken at
            // those centres, so a texel-centre coordinate at a quad's integer
            // corner reads exactly that texel.
            const int64_t left = std::max<int64_t>(0, int64_t(std::ceil(x0)));
            // With x0 = 10 and x1 = 12.5 columns 10 to 12 are painted; a neighbour starting at
            // 12.5 begins at column 13, so there is neither gap nor overlap.
            const int64_t right = std::min<int64_t>(image.m_Width, int64_t(std::ceil(x1)));
            const int64_t top = std::max<int64_t>(0, int64_t(std::ceil(y0)));
            const int64_t bottom = std::min<int64_t>(image.m_Height, int64_t(std::ceil(y1)));
            for (int64_t y = top; y < bottom; ++y) {
                for (int64_t x = left; x < right; ++x) {
                    // The whole quad takes corner 0's colour, unlike triangles, which blend the
                    // colours of their corners.
                    uint32_t color = prim.verts[0].rgba;
                    if (tex) {
                        const float s = (float(x) - x0) / (x1 - x0);
                        const float t = (float(y) - y0) / (y1 - y0);
                        const float u = prim.verts[0].u + s * (prim.verts[2].u - prim.verts[0].u);
                        const float v = prim.verts[0].v + t * (prim.verts[2].v - prim.verts[0].v);
                        color = Modulate(Texel(*tex, u, v), color);
                    }
                    uint32_t& pixel = image.m_Pixels[size_t(y) * image.m_Width + size_t(x)];
                    pixel = Blend(pixel, color);
                }
            }
            continue;
        }
        // A triangle: every pixel centre (integer coordinates, as above)
        // inside it, texture coordinates and colours interpolated.
        const LT_VERTGT& a = prim.verts[0];
        const LT_VERTGT& b = prim.verts[1];
        const LT_VERTGT& c = prim.verts[2];
        // Twice the signed area; its sign gives the winding. Zero means the corners lie on one
        // line, and the weights below could not be divided by it.
        const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        if (area == 0.0f)
            continue;
        // A centre on an edge belongs to the triangle when the edge is a top
        // or a left one, so that two triangles sharing an edge paint its
        // pixels once (the quads' half-open rule).
        const auto ownsEdge = [area](const LT_VERTGT& from, const LT_VERTGT& to) {
            // The edge's outward normal, for either winding.
            const float nx = area > 0.0f ? to.y - from.y : from.y - to.y;
            const float ny = area > 0.0f ? from.x - to.x : to.x - from.x;
            return nx < 0.0f || (nx == 0.0f && ny < 0.0f);
        };
        // For a = (0,0), b = (4,0), c = (0,4) the area is 16. AB is a top edge and CA a left one,
        // so both are owned; BC is not, and its pixels are left to a neighbour.
        const bool ownsBC = ownsEdge(b, c), ownsCA = ownsEdge(c, a), ownsAB = ownsEdge(a, b);
        const int64_t left = std::max<int64_t>(0, int64_t(std::ceil(std::min({a.x, b.x, c.x}))));
        // Unlike the quads' bound, this one keeps a column lying exactly on the greatest x,
        // because the edge rule decides there pixel by pixel.
        const int64_t right = std::min<int64_t>(image.m_Width, int64_t(std::floor(std::max({a.x, b.x, c.x}))) + 1);
        const int64_t top = std::max<int64_t>(0, int64_t(std::ceil(std::min({a.y, b.y, c.y}))));
        const int64_t bottom = std::min<int64_t>(image.m_Height, int64_t(std::floor(std::max({a.y, b.y, c.y}))) + 1);
        for (int64_t y = top; y < bottom; ++y) {
            for (int64_t x = left; x < right; ++x) {
                // Dividing by the signed area makes the weights positive inside for either
                // winding, and they add up to 1. In the triangle above, pixel (1,1) gets 0.5, 0.25
                // and 0.25.
                const float px = float(x), py = float(y);
                // The centre's weights of the three corners.
                const float wa = ((b.x - px) * (c.y - py) - (c.x - px) * (b.y - py)) / area;
                const float wb = ((c.x - px) * (a.y - py) - (a.x - px) * (c.y - py)) / area;
                const float wc = ((a.x - px) * (b.y - py) - (b.x - px) * (a.y - py)) / area;
                // A weight of zero puts the centre on the edge opposite that corner, hence wa is
                // paired with BC, wb with CA and wc with AB.
                if (wa < 0.0f || wb < 0.0f || wc < 0.0f || (wa == 0.0f && !ownsBC) || (wb == 0.0f && !ownsCA) ||
                    (wc == 0.0f && !ownsAB))
                    continue;
                uint32_t color = 0;
                for (int shift = 0; shift < 32; shift += 8) {
                    const float channel = wa * float((a.rgba >> shift) & 0xFF) + wb * float((b.rgba >> shift) & 0xFF) +
                                          wc * float((c.rgba >> shift) & 0xFF);
                    // Rounding in the weights can push a channel slightly out of range; the clamp
                    // stops it from spilling into the neighbouring channel.
                    color |= uint32_t(std::clamp(std::lround(channel), 0L, 255L)) << shift;
                }
                // Texture coordinates are interpolated linearly across the screen; depth plays no
                // part in it.
                if (tex)
                    color = Modulate(Texel(*tex, wa * a.u + wb * b.u + wc * c.u, wa * a.v + wb * b.v + wc * c.v), color);
                uint32_t& pixel = image.m_Pixels[size_t(y) * image.m_Width + size_t(x)];
                pixel = Blend(pixel, color);
            }
        }
    }
}
