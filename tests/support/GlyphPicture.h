// What a glyph of the toolkit's text must look like on the screen, worked
// out from the font library alone: the bitmap FreeType renders for the
// character at the font's pixel size (the toolkit's loading flags and its
// synthetic bold), with its coverage kept in four bits as the glyph pages
// keep it, placed where a glyph run puts it (its left bearing right of the
// run's origin, its top row so far above the baseline, the baseline a line
// height plus the descender below the origin), cut to the run's quad (the
// advance wide, a line high) and blended in the text's colour over what lay
// beneath. The pixel tests compare the rasteriser's picture with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "FrameRaster.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

class CGlyphPainter {
public:
    CGlyphPainter(const std::string& fontFile, int32_t pixelSize, bool bold);
    ~CGlyphPainter();
    CGlyphPainter(const CGlyphPainter&) = delete;
    CGlyphPainter& operator=(const CGlyphPainter&) = delete;

    bool IsLoaded() const { return m_pFace != nullptr; }
    int32_t GetLineHeight() const { return m_LineHeight; }
    int32_t GetDescender() const { return m_Descender; }
    // The pen's step after the character; 0 when the font has no glyph.
    int32_t GetAdvance(char16_t character);

    // The glyph of a run whose origin is (x, y), blended in the colour over
    // the picture; also the quad it lies in. False when the font renders no
    // glyph for the character.
    struct Quad {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };
    bool Paint(CFramePicture& picture, char16_t character, int32_t x, int32_t y, uint32_t color,
               Quad* quad = nullptr);

private:
    bool Render(char16_t character);

    FT_LibraryRec_* m_pLibrary = nullptr;
    FT_FaceRec_* m_pFace = nullptr;
    bool m_bBold = false;
    int32_t m_LineHeight = 0;
    int32_t m_Descender = 0;
};

// The pixels of a rectangle (cut to both pictures) in which any channel of
// the two pictures differs by more than the tolerance.
size_t CountDifferentPixels(const CFramePicture& a, const CFramePicture& b, const CGlyphPainter::Quad& area,
                            int tolerance = 1);
