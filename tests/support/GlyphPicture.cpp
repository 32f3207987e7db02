/*
 * Renders single characters with FreeType, blends them into a CFramePicture and counts the pixels
 * in which two pictures differ. The constructor opens the library and the font; if a step fails,
 * m_pFace stays null and rendering reports failure from then on. GetAdvance and Paint both go
 * through Render, which leaves its result in the face's one glyph slot, so each call replaces the
 * glyph before it.
 */
#include "GlyphPicture.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Source over an opaque or transparent destination, as the rasteriser
// blends.
uint32_t BlendOver(uint32_t dst, uint32_t src)
{
    const float sa = float(src >> 24) / 255.0f;
    const float da = float(dst >> 24) / 255.0f;
    // Colours are not premultiplied: they are weighted by alpha for the sum and divided by the
    // resulting alpha afterwards. Over a transparent pixel the source colour thus comes out
    // unchanged, and two transparent pixels skip the division by zero.
    const float oa = sa + da * (1.0f - sa);
    uint32_t out = uint32_t(std::lround(oa * 255.0f)) << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const float s = float((src >> shift) & 0xFF), d = float((dst >> shift) & 0xFF);
        const float c = oa > 0.0f ? (s * sa + d * da * (1.0f - sa)) / oa : 0.0f;
        out |= uint32_t(std::clamp(std::lround(c), 0L, 255L)) << shift;
    }
    return out;
}

uint32_t Channel(uint32_t value, int shift)
{
    return (value >> shift) & 0xFF;
}

} // namespace

CGlyphPainter::CGlyphPainter(const std::string& fontFile, int32_t pixelSize, bool bold) : m_bBold(bold)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    m_pLibrary = library;
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) != 0)
        return;
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    // The size is in 64ths of a point, and at 72 dpi a point is one pixel, so 12 is passed as 768
    // and gives 12 pixels. The zero width means the same as the height.
    if (FT_Set_Char_Size(face, 0, FT_F26Dot6(pixelSize) * 64, 72, 72) != 0) {
        // m_pFace is not set yet, so the destructor would not release this face.
        FT_Done_Face(face);
        return;
    }
    m_pFace = face;
    m_LineHeight = int32_t(face->size->metrics.height >> 6);
    // The shift rounds down, also below zero: -180 / 64 is -2.8 and gives -3.
    m_Descender = int32_t(face->size->metrics.descender >> 6);
}

CGlyphPainter::~CGlyphPainter()
{
    // The face must go first, since closing the library also destroys the faces it still holds.
    if (m_pFace)
        FT_Done_Face(m_pFace);
    if (m_pLibrary)
        FT_Done_FreeType(m_pLibrary);
}

bool CGlyphPainter::Render(char16_t character)
{
    if (!m_pFace || FT_Load_Char(m_pFace, character, FT_LOAD_NO_AUTOHINT) != 0)
        return false;
    // Emboldening changes the loaded outline and its advance, so it has to come before rendering.
    // Paint reads one byte per pixel, hence the check for a grey bitmap below.
    if (m_bBold)
        FT_GlyphSlot_Embolden(m_pFace->glyph);
    return FT_Render_Glyph(m_pFace->glyph, FT_RENDER_MODE_NORMAL) == 0 &&
           m_pFace->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
}

int32_t CGlyphPainter::GetAdvance(char16_t character)
{
    return Render(character) ? int32_t(m_pFace->glyph->advance.x >> 6) : 0;
}

bool CGlyphPainter::Paint(CFramePicture& picture, char16_t character, int32_t x, int32_t y, uint32_t color,
                          Quad* quad)
{
    if (!Render(character))
        return false;
    const FT_GlyphSlot slot = m_pFace->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    Quad placed;
    placed.x = x + slot->bitmap_left;
    // With y 100, line height 14, descender -3 and a bitmap top 9 above the baseline, the baseline
    // is at 111 and the first row at 102.
    placed.y = y + m_LineHeight + m_Descender - slot->bitmap_top;
    placed.width = int32_t(slot->advance.x >> 6);
    placed.height = m_LineHeight;
    if (quad)
        *quad = placed;
    for (int32_t row = 0; row < placed.height && row < int32_t(bitmap.rows); ++row) {
        for (int32_t column = 0; column < placed.width && column < int32_t(bitmap.width); ++column) {
            // Sums in 64 bits cannot wrap for origins near the 32-bit limits; pixels off the
            // picture are then skipped.
            const int64_t px = int64_t(placed.x) + column, py = int64_t(placed.y) + row;
            if (px < 0 || py < 0 || px >= picture.m_Width || py >= picture.m_Height)
                continue;
            // The page keeps the coverage's top four bits as the alpha of a
            // white texel, which the quad's colour tints.
            const uint8_t coverage = bitmap.buffer[row * bitmap.pitch + column];
            // Multiplying by 17 spreads 0 to 15 over 0 to 255: a coverage of 200 becomes 12, then
            // 204.
            const uint32_t alpha = uint32_t(coverage >> 4) * 17;
            uint32_t texel = alpha << 24 | 0xFFFFFF, tinted = 0;
            for (int shift = 0; shift < 32; shift += 8)
                tinted |= ((Channel(texel, shift) * Channel(color, shift) + 127) / 255) << shift;
            uint32_t& pixel = picture.m_Pixels[size_t(py) * picture.m_Width + size_t(px)];
            pixel = BlendOver(pixel, tinted);
        }
    }
    return true;
}

size_t CountDifferentPixels(const CFramePicture& a, const CFramePicture& b, const CGlyphPainter::Quad& area,
                            int tolerance)
{
    const int64_t width = std::min(a.m_Width, b.m_Width), height = std::min(a.m_Height, b.m_Height);
    size_t different = 0;
    for (int64_t y = std::max<int64_t>(0, area.y); y < std::min<int64_t>(height, int64_t(area.y) + area.height); ++y)
        for (int64_t x = std::max<int64_t>(0, area.x); x < std::min<int64_t>(width, int64_t(area.x) + area.width);
             ++x) {
            const uint32_t pa = a.At(uint32_t(x), uint32_t(y)), pb = b.At(uint32_t(x), uint32_t(y));
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs(int(Channel(pa, shift)) - int(Channel(pb, shift))) > tolerance) {
                    // A pixel counts once, however many of its channels differ.
                    ++different;
                    break;
                }
        }
    return different;
}
