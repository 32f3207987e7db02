// Glyph runs: the picture with its shadow or outline, the lines, clipping,
// blank glyphs and the two console variables.
#include "HUDGlyphRun.h"

#include <gtest/gtest.h>

#include "HUDDrawBatcher.h"
#include "HUDFont.h"
#include "HUDRes.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

// Gives each test its own bed and one glyph run, set up with a font, a text colour and a different
// shadow colour, so that copies can be told apart by colour. The run keeps using m_Style after
// SetFontStyle, so a test can change the style in place and the next Draw follows it.
class HUDGlyphRunTest : public ::testing::Test {
protected:
    // The bed is a member and so exists before this body runs, which the calls to GetHUDRes and
    // GetHUDSystem rely on.
    HUDGlyphRunTest()
    {
        m_Style.font = GetHUDRes()->GetFontStyle(kHUDDefaultStyleId)->font;
        m_pRun = GetHUDSystem()->AllocGlyphRun();
        m_pRun->SetFontStyle(&m_Style);
        m_pRun->SetColor(0xFFFFFF00);
        m_pRun->SetShadowColor(0xFF000080);
    }
    // The destructor's body runs before the members are destroyed, so the run goes back to the
    // system while m_Bed is still alive.
    ~HUDGlyphRunTest() override { GetHUDSystem()->FreeGlyphRun(m_pRun); }

    // The quads of one draw at (100, 50): textured and flat.
    struct Drawn {
        std::vector<LT_POLYGT4> glyphs;
        std::vector<LT_POLYF4> lines;
    };
    // Old records are cleared first, so the result holds this draw alone. The quads of all
    // recorded draws are then joined in drawing order, which the tests use to tell the copies
    // underneath from the glyph on top.
    Drawn Draw(const HUD_RECT& clip = HUD_RECT(0, 0, 800, 600))
    {
        m_Bed.Engine().ClearRecordedDraws();
        m_pRun->Draw(HUD_POSITION(100, 50), clip);
        // The batcher must hand over what it has gathered before the engine's records are read.
        GetDrawBatcher()->Flush();
        Drawn drawn;
        for (const CRecordedDraw& draw : m_Bed.Engine().GetRecordedDraws()) {
            drawn.glyphs.insert(drawn.glyphs.end(), draw.m_Quads.begin(), draw.m_Quads.end());
            drawn.lines.insert(drawn.lines.end(), draw.m_Flat.begin(), draw.m_Flat.end());
        }
        return drawn;
    }

    CHudTestBed m_Bed;
    HUDFontStyle m_Style;
    CHUDGlyphRun* m_pRun = nullptr;
};

TEST_F(HUDGlyphRunTest, PlainGlyphSitsOnTheBaseline)
{
    m_pRun->SetChar(u'H');
    CHUDFont* font = m_Style.font;
    const HUDGlyphInfo* glyph = m_pRun->GetGlyph();
    ASSERT_NE(glyph, nullptr);
    EXPECT_TRUE(SizeEqual(m_pRun->GetSize(), HUD_SIZE(glyph->advance, font->GetLineHeight())));
    const Drawn drawn = Draw();
    ASSERT_EQ(drawn.glyphs.size(), 1u);
    EXPECT_TRUE(drawn.lines.empty());
    const LT_POLYGT4& quad = drawn.glyphs[0];
    EXPECT_EQ(quad.verts[0].x, float(100 + glyph->left));
    // The baseline lies at line height plus descender below the top of the line, and topOffset is
    // measured from it.
    EXPECT_EQ(quad.verts[0].y, float(50 + font->GetLineHeight() + glyph->topOffset + font->GetDescender()));
    // Vertices 0 and 2 are opposite corners, so their differences give a quad's width and height.
    EXPECT_EQ(quad.verts[2].x - quad.verts[0].x, float(glyph->quadWidth));
    EXPECT_EQ(quad.verts[0].u, glyph->u);
    EXPECT_EQ(quad.verts[0].rgba, 0xFFFFFF00u);
}

// Copies are drawn before the glyph, so the glyph covers them. An outline is the full block of
// nine offsets from -1 to 1, the centre included, and with the glyph that makes ten quads. With
// DrawFontMode at 2 a single copy at (0, 0) takes the block's place.
TEST_F(HUDGlyphRunTest, OutlineShadowAndPlainMode)
{
    struct Case {
        const char* name;
        uint8_t shadow, outline;
        const char* mode;
        std::vector<std::pair<int32_t, int32_t>> offsets; // of each copy, the glyph last
        std::vector<uint32_t> colors;
    };
    const uint32_t s = 0xFF000080, c = 0xFFFFFF00;
    const Case cases[] = {
        {"shadow", 1, 0, "1", {{2, 3}, {0, 0}}, {s, c}},
        {"outline wins over shadow", 1, 1, "1",
         {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}, {0, 0}},
         {s, s, s, s, s, s, s, s, s, c}},
        {"plain mode draws the outline once", 0, 1, "2", {{0, 0}, {0, 0}}, {s, c}},
        {"nothing but the glyph", 0, 0, "2", {{0, 0}}, {c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The mode is set for each case, so that none inherits the setting of the one before.
        m_Bed.Engine().GetClient()->SetConsoleVariable("DrawFontMode", k.mode);
        m_Style.shadow = k.shadow;
        m_Style.outline = k.outline;
        m_Style.shadowX = 2;
        m_Style.shadowY = 3;
        m_pRun->SetChar(u'Q');
        const Drawn drawn = Draw();
        ASSERT_EQ(drawn.glyphs.size(), k.offsets.size());
        // Offsets are measured from the last quad, the glyph itself, so the font's metrics drop
        // out of the comparison.
        const float x0 = drawn.glyphs.back().verts[0].x, y0 = drawn.glyphs.back().verts[0].y;
        for (size_t i = 0; i < k.offsets.size(); ++i) {
            EXPECT_EQ(drawn.glyphs[i].verts[0].x - x0, float(k.offsets[i].first)) << i;
            EXPECT_EQ(drawn.glyphs[i].verts[0].y - y0, float(k.offsets[i].second)) << i;
            EXPECT_EQ(drawn.glyphs[i].verts[0].rgba, k.colors[i]) << i;
        }
    }
}

// Bits 0x2000 and 0x4000 ask for the two lines, and the underline comes first in the records. Both
// are placed from the ascender, and the underline is as wide as the glyph's quad, not its advance.
TEST_F(HUDGlyphRunTest, UnderlineAndStrikeThrough)
{
    CHUDFont* font = m_Style.font;
    m_pRun->SetChar(u'E');
    m_pRun->SetFormat(0x8 | 0x2000 | 0x4000);
    const int32_t width = m_pRun->GetGlyph()->quadWidth;
    const int32_t thickness = font->GetLineThickness();
    Drawn drawn = Draw();
    ASSERT_EQ(drawn.lines.size(), 2u);
    EXPECT_EQ(drawn.lines[0].verts[0].y, float(50 + font->GetAscender() + font->GetUnderlineOffset()));
    EXPECT_EQ(drawn.lines[0].verts[2].y - drawn.lines[0].verts[0].y, float(thickness));
    EXPECT_EQ(drawn.lines[0].verts[2].x - drawn.lines[0].verts[0].x, float(width));
    EXPECT_EQ(drawn.lines[1].verts[0].y, float(50 + font->GetAscender() + font->GetStrikeOffset()));
    EXPECT_EQ(drawn.lines[1].rgba, 0xFFFFFF00u);

    // The outline's lines start a pixel higher and are two thicker.
    m_Style.outline = 1;
    drawn = Draw();
    // Each of the two lines now has a copy in the shadow colour, and the underline's copy is the
    // first quad of the four.
    ASSERT_EQ(drawn.lines.size(), 4u);
    EXPECT_EQ(drawn.lines[0].verts[0].y, float(50 + font->GetAscender() + font->GetUnderlineOffset() - 1));
    // A thickness of 1 would give 3 here: one extra pixel above the line and one below.
    EXPECT_EQ(drawn.lines[0].verts[2].y - drawn.lines[0].verts[0].y, float(thickness + 2));
    EXPECT_EQ(drawn.lines[0].rgba, 0xFF000080u);
}

TEST_F(HUDGlyphRunTest, ClippingFollowsTheFormat)
{
    m_pRun->SetChar(u'W');
    m_pRun->SetFormat(0x8 | 0x2000);
    // This clip ends at x = 50, left of the glyph drawn at x = 100, so both the picture and its
    // line must vanish.
    Drawn drawn = Draw(HUD_RECT(0, 0, 50, 50));
    EXPECT_TRUE(drawn.glyphs.empty());
    EXPECT_TRUE(drawn.lines.empty());
    // This clip begins inside the glyph, so the quad is cut to start at 103 and is not dropped.
    drawn = Draw(HUD_RECT(103, 0, 800, 600));
    ASSERT_EQ(drawn.glyphs.size(), 1u);
    EXPECT_EQ(drawn.glyphs[0].verts[0].x, 103.0f);
    m_pRun->SetFormat(0x2000);
    drawn = Draw(HUD_RECT(0, 0, 50, 50));
    EXPECT_EQ(drawn.glyphs.size(), 1u) << "without bit 0x8 the glyph draws outside the clip";
    EXPECT_EQ(drawn.lines.size(), 1u);
}

// The variable is looked at when drawing: the character set at the start shows again as soon as
// the value is back at 1, without another SetChar.
TEST_F(HUDGlyphRunTest, DrawFontZeroHidesEveryText)
{
    m_pRun->SetChar(u'A');
    m_Bed.Engine().GetClient()->SetConsoleVariable("DrawFont", "0");
    EXPECT_TRUE(Draw().glyphs.empty());
    m_Bed.Engine().GetClient()->SetConsoleVariable("DrawFont", "1");
    EXPECT_EQ(Draw().glyphs.size(), 1u);
}

TEST_F(HUDGlyphRunTest, BlankGlyphsTakeTheirAdvanceAndDrawNothing)
{
    // Fill the pages of a big font until its glyphs are blank.
    HUDFontStyle big;
    big.font = GetHUDRes()->GetFont("dejavusans.ttf", 20, 0, 1, 0);
    ASSERT_NE(big.font, nullptr);
    char16_t c = 0x4E00;
    // Each pass asks the font for a character it has not been asked for here, until one comes back
    // without a page. The next character, c + 1, is then asked for when the pages are already
    // full.
    while (big.font->GetGlyph(c)->page)
        ++c;
    CHUDGlyphRun* blank = GetHUDSystem()->AllocGlyphRun();
    blank->SetFontStyle(&big);
    blank->SetChar(char16_t(c + 1));
    blank->SetFormat(0x8 | 0x2000);
    // A blank glyph takes the width of a cell, so text keeps its spacing.
    EXPECT_EQ(blank->GetSize().width, big.font->GetCellWidth());
    m_Bed.Engine().ClearRecordedDraws();
    blank->Draw(HUD_POSITION(10, 10), HUD_RECT(0, 0, 800, 600));
    GetDrawBatcher()->Flush();
    EXPECT_TRUE(m_Bed.Engine().GetRecordedDraws().empty()) << "no picture, a zero-wide line";
    GetHUDSystem()->FreeGlyphRun(blank);
}

// A glyph's count follows the run that shows it: SetChar takes a reference on the new glyph and
// gives back the old one, and Release gives back the last and resets the character to 0. The
// pointer r is read after its count has dropped to 0, so the font must keep the entry in place.
TEST_F(HUDGlyphRunTest, ReferencesFollowTheCharacter)
{
    m_pRun->SetChar(u'r');
    const HUDGlyphInfo* r = m_pRun->GetGlyph();
    EXPECT_EQ(r->references, 1);
    m_pRun->SetChar(u's');
    EXPECT_EQ(r->references, 0);
    const HUDGlyphInfo* s = m_pRun->GetGlyph();
    m_pRun->Release();
    EXPECT_EQ(s->references, 0);
    EXPECT_EQ(m_pRun->GetChar(), 0);
}

} // namespace
