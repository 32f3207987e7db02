// Font faces: where a face is found, sharing by name, sizing, metrics and
// glyph bitmaps.
#include "HUDFontFace.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "HUDFontFaceCache.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

// Exercises the font face cache and the faces it hands out, using a test bed of files that each
// test gets afresh. Acquire looks a name up, falls back to the Windows fonts folder and then to a
// default font, and counts users; each successful Acquire is paired with a Release. A face holds
// one current size and one current glyph, so RenderGlyph comes first, and GetMetrics and
// GetGlyphBitmap then report on what it left behind. Tests that render hold the cache's lock from
// the first render to the last read.
class HUDFontFaceTest : public ::testing::Test {
protected:
    std::string Log() const { return m_Bed.ReadFile("HudDebugMsg.log"); }
    CHudTestBed m_Bed;
};

TEST_F(HUDFontFaceTest, FacesAreSharedByName)
{
    CHUDFontFaceCache* cache = GetFontFaceCache();
    const size_t before = cache->GetFaceCount();
    CHUDFontFace* first = cache->Acquire("DejaVuSans.ttf");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPath(), "\\Fonts\\DejaVuSans.ttf");
    EXPECT_STREQ(first->GetFamilyName(), "DejaVu Sans");
    CHUDFontFace* second = cache->Acquire("DejaVuSans.ttf");
    EXPECT_EQ(second, first);
    // One shared face with a use count, so the first Release leaves it cached and the second takes
    // it out. Neither pointer may be used after that.
    EXPECT_EQ(cache->GetUseCount(first), 2);
    cache->Release(first);
    EXPECT_EQ(cache->GetUseCount(first), 1);
    cache->Release(second);
    EXPECT_EQ(cache->GetFaceCount(), before);
    int notCached = 0;
    // The address is that of an int, so Release has to compare pointer values against its entries
    // and must not read through an unknown pointer.
    cache->Release(reinterpret_cast<CHUDFontFace*>(&notCached)); // left alone
}

TEST_F(HUDFontFaceTest, FallbacksToTheWindowsFolderAndTheDefaultFont)
{
    CHUDFontFaceCache* cache = GetFontFaceCache();
    // Only the last path component is looked for in the Windows fonts folder.
    m_Bed.WriteFile("Windows/Fonts/Other.ttf", m_Bed.ReadFile("Fonts/DejaVuSans.ttf"));
    CHUDFontFace* windows = cache->Acquire("styles\\Other.ttf");
    ASSERT_NE(windows, nullptr);
    // The log message tells the two fallbacks apart: without it the face came from the Windows
    // folder, not from the default font.
    EXPECT_EQ(Log().find("Oops"), std::string::npos) << Log();

    CHUDFontFace* fallback = cache->Acquire("NoSuchFont.ttf");
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetPath(), "\\Fonts\\NoSuchFont.ttf") << "the face keeps the requested path";
    EXPECT_NE(Log().find("Oops....attempt to find Font face (NoSuchFont.ttf) in system fonts dir fail.\n"),
              std::string::npos);
    // The fallback face is cached under the name asked for, so a second request finds it and needs
    // its own Release.
    EXPECT_EQ(cache->Acquire("NoSuchFont.ttf"), fallback);
    EXPECT_EQ(cache->GetUseCount(fallback), 2);
    cache->Release(fallback);
    cache->Release(fallback);
    cache->Release(windows);
}

TEST_F(HUDFontFaceTest, NoFaceAtAllIsNotCached)
{
    // With this folder missing the default font cannot be found either, which makes Acquire return
    // null.
    KyvSetFontsFolder("/nonexistent-fonts");
    CHUDFontFaceCache* cache = GetFontFaceCache();
    const size_t before = cache->GetFaceCount();
    EXPECT_EQ(cache->Acquire("Gone.ttf"), nullptr);
    EXPECT_EQ(cache->GetFaceCount(), before);
    EXPECT_NE(Log().find("Error! Create Font face (Gone.ttf) failed.\n"), std::string::npos);
    // A file that is no font falls back as well.
    m_Bed.WriteFile("Fonts/Junk.ttf", "not a font at all");
    // The file exists but cannot be opened as a font. Since the failure leaves no entry behind,
    // the same name can succeed below once the default font is back.
    EXPECT_EQ(cache->Acquire("Junk.ttf"), nullptr);
    KyvSetFontsFolder("/usr/share/fonts/truetype/dejavu");
    CHUDFontFace* face = cache->Acquire("Junk.ttf");
    EXPECT_NE(face, nullptr) << "then the default font";
    cache->Release(face);
}

TEST_F(HUDFontFaceTest, SizesAreSetOnlyWhenTheyChange)
{
    CHUDFontFaceCache* cache = GetFontFaceCache();
    CHUDFontFace* face = cache->Acquire("DejaVuSans.ttf");
    ASSERT_NE(face, nullptr);
    // Changes are counted relative to this value, because the face may have been sized before the
    // test reached it.
    const uint32_t base = face->GetSizeChanges();
    // Held across renders and reads, since size and glyph are state of the shared face that
    // another user could change in between.
    EnterCriticalSection(cache->m_pLock);
    if (face->GetPixelSize() == 10) {
        EXPECT_EQ(face->RenderGlyph('A', 10, 0, 0, 0), 1);
        EXPECT_EQ(face->GetSizeChanges(), base) << "a face at 10 renders at 10 without sizing";
    }
    EXPECT_EQ(face->RenderGlyph('A', 12, 0, 0, 0), 1);
    EXPECT_EQ(face->RenderGlyph('A', 14, 0, 0, 0), 1);
    // Going from 10 to 12 and from 12 to 14 makes two changes; the 'B' at 14 that follows adds
    // none.
    EXPECT_EQ(face->GetSizeChanges(), base + 2);
    EXPECT_EQ(face->GetPixelSize(), 14);
    EXPECT_EQ(face->RenderGlyph('B', 14, 0, 0, 0), 1);
    EXPECT_EQ(face->GetSizeChanges(), base + 2);
    LeaveCriticalSection(cache->m_pLock);
    cache->Release(face);
}

TEST_F(HUDFontFaceTest, MetricsAndBitmaps)
{
    CHUDFontFaceCache* cache = GetFontFaceCache();
    CHUDFontFace* face = cache->Acquire("DejaVuSans.ttf");
    ASSERT_NE(face, nullptr);
    EnterCriticalSection(cache->m_pLock);

    // The values FreeType gives, turned into pixels as the face does.
    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face reference;
    ASSERT_EQ(FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &reference), 0);
    for (int32_t size : {10, 12, 40, 90}) {
        SCOPED_TRACE(size);
        // GetMetrics takes no size; it reports for the size this render has set.
        ASSERT_EQ(face->RenderGlyph('g', size, 0, 0, 0), 1);
        HUDFontMetrics metrics;
        EXPECT_EQ(face->GetMetrics(metrics), 1);
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel: 12 becomes 768, or 12 pixels.
        // The width of 0 means the same as the height.
        FT_Set_Char_Size(reference, 0, size * 64, 72, 72);
        const FT_Size_Metrics& m = reference->size->metrics;
        EXPECT_EQ(metrics.ascent, m.ascender >> 6);
        EXPECT_EQ(metrics.descent, m.descender >> 6);
        // Descent is negative, so subtracting it adds: ascent 12 and descent -3 give a line height
        // of 15, and a strike offset of 9 / -2 = -4, above the baseline.
        EXPECT_EQ(metrics.lineHeight, (m.ascender >> 6) - (m.descender >> 6));
        EXPECT_EQ(metrics.height, m.height >> 6);
        EXPECT_EQ(metrics.maxAdvance, m.max_advance >> 6);
        EXPECT_EQ(metrics.strikeOffset, ((m.descender >> 6) + (m.ascender >> 6)) / -2);
        // The thickness is in font units; scaling gives 1/64 pixels. A result of 40 is raised to 1
        // pixel, and 130 becomes 2.
        const FT_Long thickness = FT_MulFix(reference->underline_thickness, m.y_scale);
        EXPECT_EQ(metrics.underlineThickness, thickness < 64 ? 1 : thickness >> 6);
        if (size == 10) {
            EXPECT_EQ(metrics.underlineThickness, 1) << "below one pixel counts as one";
        }
        if (size == 90) {
            EXPECT_GT(metrics.underlineThickness, 1);
        }

        HUDGlyphBitmap bitmap;
        ASSERT_EQ(face->GetGlyphBitmap(bitmap), 1);
        EXPECT_EQ(bitmap.bitsPerPixel, 8);
        EXPECT_GT(bitmap.advance, 0);
        EXPECT_GT(bitmap.rows, 0);
        EXPECT_LT(bitmap.top, 0) << "minus the top bearing";
        EXPECT_EQ(bitmap.lineHeight, m.height >> 6);
    }
    // The face goes before the library, because closing the library also destroys the faces still
    // open in it.
    FT_Done_Face(reference);
    FT_Done_FreeType(library);

    // Render mode 2 (monochrome): one bit per pixel.
    ASSERT_EQ(face->RenderGlyph('g', 12, 0, 0, 2), 1);
    HUDGlyphBitmap mono;
    ASSERT_EQ(face->GetGlyphBitmap(mono), 1);
    EXPECT_EQ(mono.bitsPerPixel, 1);
    // Italic and bold widen the picture.
    ASSERT_EQ(face->RenderGlyph('l', 40, 0, 0, 0), 1);
    HUDGlyphBitmap plain;
    face->GetGlyphBitmap(plain);
    ASSERT_EQ(face->RenderGlyph('l', 40, 1, 1, 0), 1);
    HUDGlyphBitmap styled;
    face->GetGlyphBitmap(styled);
    EXPECT_GT(styled.width, plain.width);
    LeaveCriticalSection(cache->m_pLock);
    cache->Release(face);
}

// A one-glyph bitmap font (BDF) with the family name given.
std::string BitmapFont(const std::string& family)
{
    std::string bdf = "STARTFONT 2.1\nFONT -misc-test-medium-r-normal--10-100-75-75-c-60-iso10646-1\n"
                      "SIZE 10 75 75\nFONTBOUNDINGBOX 6 10 0 -2\nSTARTPROPERTIES 3\n"
                      "FAMILY_NAME \"" +
                      family +
                      "\"\nFONT_ASCENT 8\nFONT_DESCENT 2\nENDPROPERTIES\nCHARS 1\n"
                      "STARTCHAR A\nENCODING 65\nSWIDTH 600 0\nDWIDTH 6 0\nBBX 6 10 0 -2\nBITMAP\n";
    // Ten rows to match the box height of 10. FC is 11111100, six set pixels padded to a whole
    // byte.
    for (int row = 0; row < 10; ++row)
        bdf += "FC\n";
    return bdf + "ENDCHAR\nENDFONT\n";
}

TEST_F(HUDFontFaceTest, FamilyNamesKeepAtMost63Characters)
{
    struct Case {
        size_t length, kept;
    };
    // Lengths 64 and 63 sit on either side of the limit: the first loses one character, the second
    // is kept whole.
    const Case cases[] = {{70, 63}, {64, 63}, {63, 63}, {5, 5}};
    CHUDFontFaceCache* cache = GetFontFaceCache();
    for (const Case& c : cases) {
        const std::string family(c.length, 'F');
        // The length makes each name unique, so the cache cannot answer with the face of another
        // case.
        const std::string name = "Family" + std::to_string(c.length) + ".bdf";
        m_Bed.WriteFile("Fonts/" + name, BitmapFont(family));
        CHUDFontFace* face = cache->Acquire(name.c_str());
        ASSERT_NE(face, nullptr) << c.length;
        EXPECT_EQ(std::string(face->GetFamilyName()), family.substr(0, c.kept)) << c.length;
        cache->Release(face);
    }
}

} // namespace
