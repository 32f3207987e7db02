/*
 * Opens a font with FreeType, first from the game's file data in memory, then from a system or
 * default font file, and holds one rendered glyph at a time. RenderGlyph sets the size, loads the
 * character, styles it and turns it into a bitmap. GetGlyphBitmap describes that result and
 * GetMetrics the size last set, so a caller must read both before anyone else renders on the face.
 */
#include "HUDFontFace.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_SYNTHESIS_H

#include <cstdlib>
#include <cstring>

#include "HUDSystem.h"

CHUDFontFace::CHUDFontFace(FT_Library library, const char* name)
{
    const std::string requested(name ? name : "");
    const std::string path = "\\Fonts\\" + requested;
    CHUDSystem* system = GetHUDSystem();

    m_pFileData = system->ReadFileData(path.c_str(), m_FileSize);
    if (!m_pFileData)
        m_FileSize = 0;
    bool open = false;
    if (library && m_FileSize > 0)
        open = FT_New_Memory_Face(library, m_pFileData, FT_Long(m_FileSize), 0, &m_Face) == 0;
    if (!open) {
        m_Face = nullptr;
        std::string file;
        if (!FindSystemFontFile(file, path.c_str())) {
            system->DebugMsg("Oops....attempt to find Font face (%s) in system fonts dir fail.", requested.c_str());
            file.clear();
            system->GetDefaultFontPath(file);
        }
        // FreeType opens the file itself: hand it the file system's path.
        const std::string real = KyvMapPath(file.c_str());
        if (!library || FT_New_Face(library, real.c_str(), 0, &m_Face) != 0) {
            m_Face = nullptr;
            system->DebugMsg("Error! Create Font face (%s) failed.", requested.c_str());
            return;
        }
    }

    // The requested path is kept even when a fallback font was opened: the cache compares it to
    // find the face again under the same name.
    m_Path = path;
    if (m_Face->family_name) {
        // At most 63 characters stay: the last byte is always the terminator.
        std::strncpy(m_FamilyName, m_Face->family_name, sizeof(m_FamilyName) - 1);
        m_FamilyName[sizeof(m_FamilyName) - 1] = 0;
    }
    FT_Select_Charmap(m_Face, FT_ENCODING_UNICODE);
    // Sizes are in 1/64 units and at 72 dpi a point is a pixel, so 10 pixels are passed as 640.
    // This matches m_PixelSize, which spares a first render at that size another change.
    FT_Set_Char_Size(m_Face, 0, FT_F26Dot6(m_PixelSize) * 64, 72, 72);
    m_bLoaded = 1;
}

CHUDFontFace::~CHUDFontFace()
{
    if (m_Glyph)
        FT_Done_Glyph(m_Glyph);
    if (m_Face)
        FT_Done_Face(m_Face);
    // FreeType reads the memory face from this buffer without copying it, so it is freed only
    // after the face is done.
    std::free(m_pFileData);
}

bool CHUDFontFace::SetSize(int32_t pixelSize)
{
    ++m_SizeChanges;
    return FT_Set_Char_Size(m_Face, 0, FT_F26Dot6(pixelSize) * 64, 72, 72) == 0;
}

int CHUDFontFace::RenderGlyph(uint16_t charCode, int32_t pixelSize, int italic, int bold, uint8_t renderMode)
{
    if (!m_bLoaded)
        return 0;
    if (pixelSize != m_PixelSize) {
        if (!SetSize(pixelSize))
            return 0;
        // Stored only on success, so after a failure the next render sets the size again.
        m_PixelSize = pixelSize;
    }
    if (FT_Load_Char(m_Face, charCode, FT_LOAD_NO_AUTOHINT) != 0)
        return 0;
    m_RenderMode = renderMode;
    // Slant and weight change the face's glyph slot, so they must come before FT_Get_Glyph copies
    // it.
    if (italic)
        FT_GlyphSlot_Oblique(m_Face->glyph);
    if (bold)
        FT_GlyphSlot_Embolden(m_Face->glyph);
    if (m_Glyph) {
        FT_Done_Glyph(m_Glyph);
        m_Glyph = nullptr;
    }
    if (FT_Get_Glyph(m_Face->glyph, &m_Glyph) != 0) {
        m_Glyph = nullptr;
        return 0;
    }
    if (m_Glyph->format != FT_GLYPH_FORMAT_BITMAP) {
        // A render mode outside FreeType's range would index its tables.
        const FT_Render_Mode mode = renderMode < FT_RENDER_MODE_MAX ? FT_Render_Mode(renderMode) : FT_RENDER_MODE_NORMAL;
        // On success the bitmap replaces the outline in m_Glyph, and the 1 frees the outline. On
        // failure the outline stays, and GetGlyphBitmap refuses it by its format.
        if (FT_Glyph_To_Bitmap(&m_Glyph, mode, nullptr, 1) != 0)
            return 0;
    }
    m_CharCode = charCode;
    return 1;
}

int CHUDFontFace::GetMetrics(HUDFontMetrics& metrics) const
{
    if (!m_Face)
        return 0;
    // Values are in 1/64 pixel, hence the shifts by 6. With ascent 12 and descent -4 the line
    // height is 16 and the strike offset 8 / -2 = -4, four pixels above the baseline.
    const FT_Size_Metrics& size = m_Face->size->metrics;
    const int32_t ascent = int32_t(size.ascender >> 6);
    const int32_t descent = int32_t(size.descender >> 6);
    metrics.maxAdvance = int32_t(size.max_advance >> 6);
    metrics.lineHeight = ascent - descent;
    metrics.ascent = ascent;
    metrics.descent = descent;
    metrics.underlineOffset = -int32_t(FT_MulFix(m_Face->underline_position, size.y_scale) >> 6);
    metrics.strikeOffset = (descent + ascent) / -2;
    const FT_Long thickness = FT_MulFix(m_Face->underline_thickness, size.y_scale);
    // Less than 64 is under one pixel; 1 keeps the line visible.
    metrics.underlineThickness = thickness < 64 ? 1 : int32_t(thickness >> 6);
    metrics.height = int32_t(size.height >> 6);
    return 1;
}

int CHUDFontFace::GetGlyphBitmap(HUDGlyphBitmap& bitmap) const
{
    if (!m_Glyph || m_Glyph->format != FT_GLYPH_FORMAT_BITMAP) {
        bitmap.bitsPerPixel = 0;
        return 0;
    }
    const auto* glyph = reinterpret_cast<const FT_BitmapGlyphRec*>(m_Glyph);
    switch (glyph->bitmap.pixel_mode) {
    case FT_PIXEL_MODE_MONO:
        bitmap.bitsPerPixel = 1;
        break;
    case FT_PIXEL_MODE_GRAY2:
        bitmap.bitsPerPixel = 2;
        break;
    case FT_PIXEL_MODE_GRAY4:
        bitmap.bitsPerPixel = 4;
        break;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_LCD:
    case FT_PIXEL_MODE_LCD_V:
        bitmap.bitsPerPixel = 8;
        break;
    default:
        bitmap.bitsPerPixel = 0;
        return 0;
    }
    // A glyph's advance is 16.16 fixed point: the upper half, read as signed, is whole pixels, so
    // 0x000A0000 gives 10.
    bitmap.advance = int32_t(int16_t(uint32_t(m_Glyph->advance.x) >> 16));
    bitmap.lineHeight = int32_t(m_Face->size->metrics.height >> 6);
    bitmap.left = glyph->left;
    // FreeType measures the top upwards from the baseline; the sign is turned because y grows
    // downwards here.
    bitmap.top = -glyph->top;
    bitmap.width = int32_t(glyph->bitmap.width);
    bitmap.rows = int32_t(glyph->bitmap.rows);
    bitmap.pitch = glyph->bitmap.pitch;
    bitmap.buffer = glyph->bitmap.buffer;
    return 1;
}
