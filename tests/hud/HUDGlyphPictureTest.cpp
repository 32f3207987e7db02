// Text as the player sees it: words drawn in every font of the sample game
// folder's font styles and painted by the host's rasteriser show, glyph for
// glyph, the bitmaps that FreeType renders for them, at the pen positions
// and the baseline that the font's own metrics give. A texture coordinate
// read half a texel off, a glyph page cell written or cut wrongly, or a
// glyph placed off its baseline shows here as differing pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlyphPicture.h"
#include "HUDFont.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HudTestBed.h"

namespace {

// Words of the world screen and the login window, with the one-pixel stems
// and round letters that a misplaced texel cuts first.
const char16_t* const kWords[] = {u"Aldric", u"Quests", u"Worlds\\Sample\\Meadow", u"Change password",
                                  u"Remember account", u"0123456789 (Lv.12) 75%"};

TEST(HUDGlyphPicture, PaintedGlyphsAreTheFontLibrarysBitmaps)
{
    CHudTestBed::Options options;
    options.gameFolder = KYV_SAMPLE_GAME_FOLDER;
    options.boot = false;
    CHudTestBed bed(options);
    ASSERT_EQ(bed.Boot(), 1);
    CHUDRes* res = GetHUDRes();
    ASSERT_GT(res->GetFontCount(), 0u);
    const std::string fontFile = bed.GameFolder() + "/Fonts/DejaVuSans.ttf";

    // Every font the sample's styles made, each word on a line of its own,
    // white on black, without shadow or outline (their black copies would
    // hide nothing on black anyway).
    struct Line {
        CHUDText* text;
        HUDFontStyle style;
        const char16_t* word;
        int32_t x, y;
    };
    std::vector<Line> lines;
    std::vector<HUDFontStyle> styles(res->GetFontCount());
    int32_t y = 4;
    for (size_t i = 0; i < res->GetFontCount(); ++i) {
        styles[i].font = res->GetFontAt(i);
        for (const char16_t* word : kWords) {
            CHUDText* text = GetHUDSystem()->AllocText(__FILE__, __LINE__);
            text->SetFont(&styles[i]);
            text->SetFormat(CHUDText::kSingleLine | CHUDText::kClip);
            text->SetText(word, -1);
            text->SetColor(0xFFFFFFFF);
            lines.push_back({text, styles[i], word, 7, y});
            y += styles[i].font->GetLineHeight() + 3;
        }
    }
    ASSERT_LT(y, 600) << "the lines fit the bed's screen";
    bed.SetDrawHook([&] {
        for (const Line& line : lines)
            line.text->Draw(HUD_POSITION(line.x, line.y), GetHUDSystem()->GetScreenRect());
    });
    const CHudImage painted = bed.Rasterise(bed.Frame(), 0xFF000000);

    CHudImage expected = painted;
    std::fill(expected.m_Pixels.begin(), expected.m_Pixels.end(), 0xFF000000u);
    struct Glyph {
        char16_t character;
        int32_t size;
        CGlyphPainter::Quad quad;
    };
    std::vector<Glyph> glyphs;
    size_t lit = 0;
    for (const Line& line : lines) {
        CHUDFont* font = line.style.font;
        CGlyphPainter reference(fontFile, font->GetSize(), font->IsBold() != 0);
        ASSERT_TRUE(reference.IsLoaded());
        ASSERT_EQ(reference.GetLineHeight(), font->GetLineHeight());
        int32_t pen = line.x;
        for (const char16_t* c = line.word; *c; ++c) {
            Glyph glyph{*c, font->GetSize(), {}};
            ASSERT_TRUE(reference.Paint(expected, *c, pen, line.y, 0xFFFFFFFF, &glyph.quad));
            glyphs.push_back(glyph);
            pen += reference.GetAdvance(*c);
        }
    }
    for (const Glyph& glyph : glyphs) {
        EXPECT_EQ(CountDifferentPixels(painted, expected, glyph.quad), 0u)
            << "'" << char(glyph.character) << "' at " << glyph.size << " px, quad at " << glyph.quad.x << ","
            << glyph.quad.y;
        for (int32_t py = glyph.quad.y; py < glyph.quad.y + glyph.quad.height; ++py)
            for (int32_t px = glyph.quad.x; px < glyph.quad.x + glyph.quad.width; ++px)
                lit += expected.At(uint32_t(px), uint32_t(py)) != 0xFF000000u ? 1 : 0;
    }
    EXPECT_GT(lit, glyphs.size() * 4) << "the words have ink";
    for (const Line& line : lines)
        GetHUDSystem()->FreeText(line.text);
}

} // namespace
