// Glyph caches: texels of rendered glyphs, cells and pages, references,
// purging and reuse, the page limit and blank glyphs.
#include "HUDFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "HUDFontFace.h"
#include "HUDFontFaceCache.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HUDTextureManager.h"
#include "HudTestBed.h"

namespace {

// Checks the glyph cache of a font by reading texels back from its texture pages and comparing
// them with bitmaps rendered straight from the face. GetGlyph finds or renders a character and
// adds a reference, ReleaseGlyph drops one, and Purge offers the cells of unreferenced glyphs for
// reuse. Later characters take those cells before new ones, and once ten pages are full they get
// blank glyphs without a page. Each test creates its bed before the font, so the font is destroyed
// first.
uint16_t PageTexel(CHudTestBed& bed, HTEXTURE page, int32_t x, int32_t y)
{
    CTextureSnapshot snapshot;
    EXPECT_TRUE(bed.Engine().GetTexture(page, &snapshot));
    // Rows are 512 texels of two bytes, low byte first: x 3, y 2 lies at (1024 + 3) * 2 = 2054.
    const size_t index = (size_t(y) * 512 + size_t(x)) * 2;
    return uint16_t(snapshot.m_Pixels[index] | snapshot.m_Pixels[index + 1] << 8);
}

// The bitmap the face gives for the character, as the font renders it.
HUDGlyphBitmap Reference(CHUDFont& font, char16_t character, std::vector<uint8_t>& rows)
{
    CHUDFontFaceCache* cache = GetFontFaceCache();
    EnterCriticalSection(cache->m_pLock);
    font.GetFace()->RenderGlyph(uint16_t(character), font.GetSize(), font.IsItalic(), font.IsBold(),
                                uint8_t(font.GetRenderMode()));
    HUDGlyphBitmap bitmap;
    font.GetFace()->GetGlyphBitmap(bitmap);
    // The pixels are copied while the lock is held, because the face's buffer lasts only until its
    // next render. The returned bitmap then points into the caller's vector, which must outlive it
    // and stay unchanged.
    rows.assign(bitmap.buffer, bitmap.buffer + size_t(bitmap.rows) * size_t(bitmap.pitch));
    bitmap.buffer = rows.data();
    LeaveCriticalSection(cache->m_pLock);
    return bitmap;
}

TEST(HUDFont, GreyGlyphTexelsCarryTheCoverageAsAlpha)
{
    CHudTestBed bed;
    CHUDFont font("DejaVuSans.ttf", 12, 0, 0, 0);
    ASSERT_TRUE(font.IsLoaded());
    HUDGlyphInfo* glyph = font.GetGlyph(u'W');
    ASSERT_NE(glyph->page, nullptr);
    // The first cell starts one texel in from the page's edges, which leaves row 0 and column 0
    // empty.
    EXPECT_EQ(glyph->cellX, 1);
    EXPECT_EQ(glyph->cellY, 1);
    EXPECT_EQ(glyph->references, 1);
    EXPECT_EQ(glyph->lineHeight, font.GetLineHeight());
    EXPECT_EQ(glyph->quadWidth, glyph->advance);
    // The coordinate points at the centre of the cell's first texel: cellX 1 plus a half, over the
    // page width.
    EXPECT_FLOAT_EQ(glyph->u, 1.5f / 512.0f);
    EXPECT_FLOAT_EQ(glyph->uExtent, float(glyph->advance) / 512.0f);
    std::vector<uint8_t> rows;
    const HUDGlyphBitmap bitmap = Reference(font, u'W', rows);
    ASSERT_EQ(bitmap.bitsPerPixel, 8);
    EXPECT_EQ(glyph->topOffset, bitmap.top);
    EXPECT_EQ(glyph->left, bitmap.left);
    int full = 0;
    for (int32_t row = 0; row < bitmap.rows; ++row)
        for (int32_t column = 0; column < bitmap.width; ++column) {
            const uint8_t c = rows[size_t(row) * size_t(bitmap.pitch) + size_t(column)];
            // The top four bits are alpha and the rest stay white. Coverage 0xA7 gives 0xA700 |
            // 0x0FFF = 0xAFFF, so its low four bits are lost, and coverage 0 gives 0x0FFF, not
            // zero.
            ASSERT_EQ(PageTexel(bed, glyph->page, 1 + column, 1 + row), uint16_t(c << 8 | 0x0FFF));
            full += c == 255;
        }
    // Makes sure the comparison saw fully covered pixels and did not pass on an empty bitmap.
    EXPECT_GT(full, 0);
    EXPECT_EQ(PageTexel(bed, glyph->page, 0, 0), 0u) << "outside the glyph the page stays zero";
    // The next glyph's cell lies one cell width and a 3-texel gap further.
    HUDGlyphInfo* next = font.GetGlyph(u'x');
    EXPECT_EQ(next->cellX, 1 + font.GetCellWidth() + 3);
    EXPECT_EQ(next->cellY, 1);
    EXPECT_EQ(font.GetPageCount(), 1);
    EXPECT_EQ(font.GetGlyph(u'W'), glyph);
    EXPECT_EQ(glyph->references, 2);
}

TEST(HUDFont, MonochromeGlyphTexelsAreWhite)
{
    CHudTestBed bed;
    CHUDFont font("DejaVuSans.ttf", 14, 0, 0, 2);
    HUDGlyphInfo* glyph = font.GetGlyph(u'K');
    std::vector<uint8_t> rows;
    const HUDGlyphBitmap bitmap = Reference(font, u'K', rows);
    ASSERT_EQ(bitmap.bitsPerPixel, 1);
    int set = 0;
    for (int32_t row = 0; row < bitmap.rows; ++row)
        for (int32_t column = 0; column < bitmap.width; ++column) {
            // Eight pixels to a byte, leftmost in the highest bit: column 10 is byte 1, mask 0x80
            // >> 2 = 0x20.
            const bool on = rows[size_t(row) * size_t(bitmap.pitch) + size_t(column / 8)] & (0x80 >> (column % 8));
            // Unlike grey glyphs, unset pixels are 0x0000 here, without the white colour bits.
            ASSERT_EQ(PageTexel(bed, glyph->page, glyph->cellX + column, glyph->cellY + row), on ? 0xFFFF : 0x0000);
            set += on;
        }
    EXPECT_GT(set, 0);
}

TEST(HUDFont, PurgedCellsAreReusedOldestFirst)
{
    CHudTestBed bed;
    CHUDFont font("DejaVuSans.ttf", 12, 0, 0, 0);
    HUDGlyphInfo* a = font.GetGlyph(u'a');
    HUDGlyphInfo* b = font.GetGlyph(u'b');
    // Kept as plain numbers, since the entries behind a and b may describe other characters after
    // a purge.
    const int32_t aX = a->cellX, bX = b->cellX;
    const HTEXTURE page = a->page;

    font.ReleaseGlyph(u'a');
    // Finding the glyph again takes a new reference, which the next release gives back.
    EXPECT_EQ(font.GetGlyph(u'a'), a) << "released but not purged: found again";
    font.ReleaseGlyph(u'a');
    font.ReleaseGlyph(u'a'); // never below zero
    EXPECT_EQ(a->references, 0);
    // Purging after each release puts the cell of 'a' in the queue ahead of that of 'b'; the order
    // of reuse below depends on it.
    font.Purge();
    font.ReleaseGlyph(u'b');
    font.Purge();
    EXPECT_EQ(font.GetReuseCount(), 2u);
    font.ReleaseGlyph(u'q'); // not in the map: ignored

    HUDGlyphInfo* x = font.GetGlyph(u'x');
    EXPECT_EQ(x->character, u'x');
    EXPECT_EQ(x->cellX, aX) << "the oldest purged cell first";
    EXPECT_EQ(x->page, page);
    EXPECT_EQ(x->references, 1);
    HUDGlyphInfo* y = font.GetGlyph(u'y');
    EXPECT_EQ(y->cellX, bX);
    EXPECT_EQ(font.GetReuseCount(), 0u);
    // The reused cell was cleared to 0x0FFF before the 8-bit glyph went in.
    std::vector<uint8_t> rows;
    const HUDGlyphBitmap bitmap = Reference(font, u'x', rows);
    // Walks the whole cell, not just the bitmap, so that remains of the 'a' drawn there earlier
    // would show up.
    for (int32_t row = 0; row < font.GetCellHeight(); ++row)
        for (int32_t column = 0; column < font.GetCellWidth(); ++column) {
            uint16_t expected = 0x0FFF;
            if (row < bitmap.rows && column < bitmap.width)
                expected = uint16_t(rows[size_t(row) * size_t(bitmap.pitch) + size_t(column)] << 8 | 0x0FFF);
            ASSERT_EQ(PageTexel(bed, page, aX + column, 1 + row), expected) << row << "," << column;
        }
    // A new character now takes a new cell.
    HUDGlyphInfo* z = font.GetGlyph(u'z');
    EXPECT_GT(z->cellX, bX);
}

TEST(HUDFont, RoundsOfPurgeAndRenderGiveEachCharacterItsOwnGlyph)
{
    // The periodic purge lets go of what no text holds; the characters asked
    // for next take the freed cells and map entries, oldest cell first, round
    // after round, some of them characters that had a cell before.
    CHudTestBed bed;
    CHUDFont font("DejaVuSans.ttf", 12, 0, 0, 0);
    // The rounds grow, shrink and bring back 'a' and 'b', so cells are reused both with some left
    // over and with new ones needed.
    const std::u16string rounds[] = {u"abcdef", u"ghij", u"klmnopqr", u"abst", u"uvwxyzab", u"W"};
    size_t cells = 0;
    for (const std::u16string& text : rounds) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        // All characters are rendered before any is checked, so a glyph that overwrote another's
        // cell or map entry is noticed. The two passes leave two references each, hence the two
        // releases below.
        for (char16_t character : text)
            font.GetGlyph(character);
        for (char16_t character : text) {
            HUDGlyphInfo* glyph = font.GetGlyph(character);
            ASSERT_EQ(glyph->character, character);
            ASSERT_NE(glyph->page, nullptr);
            EXPECT_EQ(glyph->references, 2);
            CTextureSnapshot snapshot;
            ASSERT_TRUE(bed.Engine().GetTexture(glyph->page, &snapshot));
            std::vector<uint8_t> rows;
            const HUDGlyphBitmap bitmap = Reference(font, character, rows);
            EXPECT_EQ(glyph->advance, bitmap.advance);
            for (int32_t row = 0; row < bitmap.rows; ++row)
                for (int32_t column = 0; column < bitmap.width; ++column) {
                    const size_t at = (size_t(glyph->cellY + row) * 512 + size_t(glyph->cellX + column)) * 2;
                    const uint16_t texel = uint16_t(snapshot.m_Pixels[at] | snapshot.m_Pixels[at + 1] << 8);
                    const uint8_t coverage = rows[size_t(row) * size_t(bitmap.pitch) + size_t(column)];
                    ASSERT_EQ(texel, uint16_t(coverage << 8 | 0x0FFF)) << char(character) << " " << row << "," << column;
                }
        }
        for (char16_t character : text) {
            font.ReleaseGlyph(character);
            font.ReleaseGlyph(character);
        }
        font.Purge();
        // Every cell made so far is offered again, none lost or twice.
        cells = std::max(cells, text.size());
        EXPECT_EQ(font.GetReuseCount(), cells);
    }
    EXPECT_EQ(font.GetPageCount(), 1);
}

TEST(HUDFont, TheEleventhPageIsNeverMadeAndBlankGlyphsAreNotReused)
{
    CHudTestBed bed;
    CHUDFont font("DejaVuSans.ttf", 20, 0, 1, 0);
    // Distinct characters until a blank glyph appears.
    char16_t character = 0x4E00;
    HUDGlyphInfo* glyph = nullptr;
    int rendered = 0;
    // The upper bound only keeps the loop finite; it should end at the break, with character and
    // glyph at the first blank.
    for (; character < 0x9000; ++character) {
        glyph = font.GetGlyph(character);
        if (!glyph->page)
            break;
        ++rendered;
    }
    ASSERT_LT(character, 0x9000);
    EXPECT_EQ(font.GetPageCount(), 10);
    EXPECT_EQ(glyph->advance, font.GetCellWidth()) << "a blank glyph is a cell wide";
    EXPECT_EQ(glyph->lineHeight, font.GetCellHeight());
    EXPECT_EQ(glyph->quadWidth, 0);
    EXPECT_EQ(glyph->quadHeight, 0);
    // Further characters are blank too and add no page. This one keeps its reference, so the purge
    // below leaves it alone.
    EXPECT_EQ(font.GetGlyph(character + 1)->page, nullptr);
    EXPECT_EQ(font.GetPageCount(), 10);
    // Ten pages registered as inner textures.
    EXPECT_EQ(GetTextureManager()->GetEntries().count("hud_inner_tex_9"), 1u);

    // The blank glyph goes at the purge; the rendered one is offered.
    font.ReleaseGlyph(character);
    font.ReleaseGlyph(0x4E00);
    font.Purge();
    // Two glyphs were released, but the blank one owns no cell, so only the cell of 0x4E00 is
    // offered.
    EXPECT_EQ(font.GetReuseCount(), 1u);
    // Offset 2 is a character not asked for before, so it has to be rendered and cannot be
    // answered from the map.
    HUDGlyphInfo* reused = font.GetGlyph(character + 2);
    EXPECT_NE(reused->page, nullptr) << "rendered into the purged cell";
    // No cell left and no page to make: a blank again, the character asked
    // for, whatever blank the purge let go before.
    HUDGlyphInfo* blank = font.GetGlyph(character + 3);
    EXPECT_EQ(blank->character, char16_t(character + 3));
    EXPECT_EQ(blank->page, nullptr);
    EXPECT_EQ(blank->advance, font.GetCellWidth());
    EXPECT_EQ(blank->quadWidth, 0);
    // A blank starts with its own count of one, like a rendered glyph.
    EXPECT_EQ(blank->references, 1);
    EXPECT_EQ(font.GetGlyph(character)->character, character) << "the purged blank's character is blank anew";
    // More than 500 glyphs over ten pages shows that the pages were really filled before the
    // blanks began.
    EXPECT_GT(rendered, 500);
}

TEST(HUDFont, LoadFailsWithoutAFace)
{
    CHudTestBed bed;
    // Takes the default font away, so that no fallback can rescue the missing name.
    KyvSetFontsFolder("/nonexistent-fonts");
    CHUDFont font("Absent.ttf", 12, 0, 0, 0);
    EXPECT_FALSE(font.IsLoaded());
    // A font that cannot load is reported as null instead of being handed out unloaded; a null
    // name gives null as well.
    EXPECT_EQ(GetHUDRes()->GetFont("absent.ttf", 12, 0, 0, 0), nullptr);
    EXPECT_EQ(GetHUDRes()->GetFont(nullptr, 12, 0, 0, 0), nullptr);
    // Put back so that fonts created afterwards can find the default font again.
    KyvSetFontsFolder("/usr/share/fonts/truetype/dejavu");
}

} // namespace
