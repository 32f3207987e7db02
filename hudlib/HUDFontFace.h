// CHUDFontFace: one opened font file (FreeType) with the glyph it rendered
// last. A face is looked for in the game's files under "\Fonts\", then in
// the Windows fonts folder, and last the HUD system's default font is used.
// Faces are shared by name through CHUDFontFaceCache; every render and read
// of a face happens under the font lock (the cache's), because a face's size
// and glyph are shared by all fonts that use it.
#pragma once

#include <cstdint>
#include <string>

typedef struct FT_FaceRec_* FT_Face;
typedef struct FT_GlyphRec_* FT_Glyph;
typedef struct FT_LibraryRec_* FT_Library;

// The face's metrics at its current size, in pixels (y grows downwards).
struct HUDFontMetrics {
    int32_t maxAdvance = 0;
    int32_t lineHeight = 0; // ascent - descent
    int32_t ascent = 0;
    int32_t descent = 0; // negative below the baseline
    int32_t underlineOffset = 0;
    int32_t strikeOffset = 0;
    int32_t underlineThickness = 0;
    int32_t height = 0; // line spacing
};

// The last rendered glyph's bitmap.
struct HUDGlyphBitmap {
    int32_t advance = 0;
    int32_t lineHeight = 0;
    int32_t left = 0;
    int32_t top = 0; // minus the bitmap top bearing
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    const uint8_t* buffer = nullptr; // valid until the next render on the face
    int32_t bitsPerPixel = 0;
};

class CHUDFontFace {
public:
    // Opens the face of that name (see above); IsLoaded tells whether it can
    // be used.
    CHUDFontFace(FT_Library library, const char* name);
    ~CHUDFontFace();
    CHUDFontFace(const CHUDFontFace&) = delete;
    CHUDFontFace& operator=(const CHUDFontFace&) = delete;

    bool IsLoaded() const { return m_bLoaded != 0; }
    // Renders one character at a pixel size; 1, or 0 (the previous glyph may
    // then be gone already).
    int RenderGlyph(uint16_t charCode, int32_t pixelSize, int italic, int bold, uint8_t renderMode);
    int GetMetrics(HUDFontMetrics& metrics) const;
    // 0 (bitsPerPixel 0) for a glyph of an unknown pixel mode.
    int GetGlyphBitmap(HUDGlyphBitmap& bitmap) const;
    const std::string& GetPath() const { return m_Path; }
    const char* GetFamilyName() const { return m_FamilyName; }
    int32_t GetPixelSize() const { return m_PixelSize; }
    // How many times the character size was set on the face (tests).
    uint32_t GetSizeChanges() const { return m_SizeChanges; }

private:
    bool SetSize(int32_t pixelSize);

    int32_t m_bLoaded = 0;
    FT_Face m_Face = nullptr;
    FT_Glyph m_Glyph = nullptr;
    uint8_t* m_pFileData = nullptr;
    uint32_t m_FileSize = 0;
    uint8_t m_RenderMode = 0;
    char m_FamilyName[64] = {};
    std::string m_Path;
    uint16_t m_CharCode = 0;
    int32_t m_PixelSize = 10;
    uint32_t m_SizeChanges = 0;
};
