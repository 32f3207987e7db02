// Texts: the three layout modes, alignment, measuring, what makes the layout
// due, drawing, and the idle release of glyph runs.
#include "HUDText.h"

#include <gtest/gtest.h>

#include "HUDFont.h"
#include "HUDGlyphRun.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

// Fixture with one text in the default font style. The bed is a member, so it is built before the
// constructor body asks the HUD system for the text, and it is still there when the destructor
// gives the text back.
class HUDTextTest : public ::testing::Test {
protected:
    HUDTextTest()
    {
        m_pText = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        m_pText->SetFont(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
        m_LineHeight = GetHUDRes()->GetFontStyle(kHUDDefaultStyleId)->font->GetLineHeight();
    }
    ~HUDTextTest() override { GetHUDSystem()->FreeText(m_pText); }

    // Measures one character through a throwaway text, so the expected widths follow the font
    // instead of being written down. The probe is given no format and measures under the one a new
    // text starts with. The feed's width relies on that, since a format that breaks at feeds
    // reports a feed as 0 by 0.
    int32_t Advance(char16_t c)
    {
        CHUDText* probe = GetHUDSystem()->AllocText(__FILE__, __LINE__);
        probe->SetFont(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
        probe->SetText(std::u16string(1, c).c_str());
        const int32_t width = probe->GetCharSize(0).width;
        GetHUDSystem()->FreeText(probe);
        return width;
    }

    struct LineShape {
        int32_t width;
        uint32_t runs;
        bool operator==(const LineShape&) const = default;
    };
    // GetSize comes first because it carries out a layout that is due; without it the lines could
    // still be those of the text or format before.
    std::vector<LineShape> Shape()
    {
        m_pText->GetSize();
        std::vector<LineShape> shape;
        for (const CHUDText::Line& line : m_pText->GetLines())
            shape.push_back({line.width, line.runCount});
        return shape;
    }

    CHudTestBed m_Bed;
    CHUDText* m_pText = nullptr;
    int32_t m_LineHeight = 0;
};

TEST_F(HUDTextTest, LayoutModes)
{
    const int32_t a = Advance(u'a'), b = Advance(u'b'), c = Advance(u'c'), d = Advance(u'd');
    const int32_t feed = Advance(u'\n');
    const int32_t m = Advance(u'm');
    struct Case {
        const char* name;
        std::u16string text;
        uint32_t format;
        int32_t extentWidth;
        std::vector<LineShape> lines;
        HUD_SIZE size;
    };
    // Of the mode bits, 0x2 breaks at feeds, 0x4 wraps as well, and 0x1 overrules 0x2. Wrapping
    // breaks before the glyph that would pass the edge: with a box of 2 * m - 1 the second m would
    // end at 2 * m, so each m gets its own line. The same rule applies to the first glyph of a
    // line, so a single m in a box of m - 1 leaves an empty line behind and the height is two
    // lines.
    const Case cases[] = {
        {"empty, single line", u"", 0x8, 100, {{0, 0}}, {0, m_LineHeight}},
        {"empty, line feeds", u"", 0x2, 100, {}, {0, 0}},
        {"empty, wrapped", u"", 0x4, 100, {}, {0, 0}},
        {"line feed breaks", u"ab\ncd", 0x2, 100, {{a + b, 2}, {c + d, 2}}, {std::max(a + b, c + d), 2 * m_LineHeight}},
        {"single line keeps the feed", u"ab\ncd", 0x1 | 0x2, 100, {{a + b + feed + c + d, 5}},
         {a + b + feed + c + d, m_LineHeight}},
        {"no mode bit is one line", u"ab\ncd", 0x8, 100, {{a + b + feed + c + d, 5}}, {a + b + feed + c + d, m_LineHeight}},
        {"a trailing feed adds no line", u"ab\n", 0x2, 100, {{a + b, 2}}, {a + b, m_LineHeight}},
        {"two feeds alone are two empty lines", u"\n\n", 0x2, 100, {{0, 0}, {0, 0}}, {0, 2 * m_LineHeight}},
        {"wrap one glyph per line", u"mmm", 0x4, 2 * m - 1, {{m, 1}, {m, 1}, {m, 1}}, {m, 3 * m_LineHeight}},
        {"a glyph wider than the box", u"m", 0x4, m - 1, {{0, 0}, {m, 1}}, {m, 2 * m_LineHeight}},
        {"wrap breaks at feeds too", u"m\nmm", 0x4, 10 * m, {{m, 1}, {2 * m, 2}}, {2 * m, 2 * m_LineHeight}},
        {"wrap fits exactly", u"mm", 0x4, 2 * m, {{2 * m, 2}}, {2 * m, m_LineHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pText->SetFormat(c.format);
        m_pText->SetExtent(c.extentWidth, 200);
        m_pText->SetText(c.text.c_str());
        // The size expected below is that of the laid out lines, the widest line by the sum of the
        // heights, not the extent set above.
        EXPECT_EQ(Shape(), c.lines);
        EXPECT_TRUE(SizeEqual(m_pText->GetSize(), c.size))
            << m_pText->GetSize().width << " x " << m_pText->GetSize().height;
    }
}

TEST_F(HUDTextTest, Alignment)
{
    const int32_t m = Advance(u'm');
    m_pText->SetText(u"m");
    struct Case {
        uint32_t format;
        HUD_SIZE extent;
        int32_t x, y;
    };
    // Offsets come from the spare room, extent minus line. With 3 spare, centring gives 3 / 2 = 1
    // and right alignment gives 3; with 5 spare in height, the middle is 2 and the bottom 5. A box
    // 3 too small gives -3 / 2 = -1, where rounding down would give -2. No case sets a wrap bit,
    // so the narrow box still holds one line.
    const Case cases[] = {
        {0x80 | 0x200, {m + 3, 40}, 0, 0},                                      // left wins
        {0x100, {m + 3, 40}, 1, 0},                                             // 3 / 2 truncated
        {0x200, {m + 3, 40}, 3, 0},
        {0x400 | 0x1000, {m, 40}, 0, 0},                                        // top wins
        {0x800, {m, m_LineHeight + 5}, 0, 2},
        {0x1000, {m, m_LineHeight + 5}, 0, 5},
        {0x100 | 0x800, {m - 3, m_LineHeight - 3}, -1, -1},                     // overflow: -3 / 2 toward zero
        {0x0, {m + 9, m_LineHeight + 9}, 0, 0},
    };
    for (const Case& c : cases) {
        m_pText->SetFormat(c.format);
        m_pText->SetExtent(c.extent.width, c.extent.height);
        // Lays the text out under this case's format and extent, so the origins read below are not
        // those of the previous case.
        m_pText->GetSize();
        ASSERT_EQ(m_pText->GetLines().size(), 1u);
        EXPECT_EQ(m_pText->GetLines()[0].originX, c.x) << std::hex << c.format;
        EXPECT_EQ(m_pText->GetLines()[0].originY, c.y) << std::hex << c.format;
    }
}

TEST_F(HUDTextTest, WhatMakesTheLayoutDue)
{
    m_pText->SetFormat(0x8);
    m_pText->SetText(u"abc");
    m_pText->GetSize();
    EXPECT_FALSE(m_pText->IsLayoutDue());
    m_pText->SetFormat(0x0);
    EXPECT_FALSE(m_pText->IsLayoutDue()) << "bit 0x8 alone";
    // These two bits leave the lines as they are but must still reach runs that already exist, so
    // a run is asked for its format directly.
    m_pText->SetFormat(0x2000 | 0x4000);
    EXPECT_FALSE(m_pText->IsLayoutDue()) << "lines of the runs";
    EXPECT_EQ(m_pText->GetRuns()[1].run->GetFormat(), 0x6000u) << "every run gets the word";
    m_pText->SetColor(0xFF102030);
    EXPECT_FALSE(m_pText->IsLayoutDue());
    // Only 0x4 is new against the format before, so the wrap bit alone makes the layout due.
    m_pText->SetFormat(0x6004);
    EXPECT_TRUE(m_pText->IsLayoutDue());
    // Clears the due state again; otherwise the two checks that follow could not tell an unchanged
    // value from a changed one.
    m_pText->GetSize();
    m_pText->SetText(u"abc");
    EXPECT_FALSE(m_pText->IsLayoutDue()) << "the same text";
    m_pText->SetExtent(m_pText->GetExtent().width, m_pText->GetExtent().height);
    EXPECT_FALSE(m_pText->IsLayoutDue());
    m_pText->SetExtent(5, 5);
    EXPECT_TRUE(m_pText->IsLayoutDue());
    // The second argument is a character count, so only "abcd" is taken. The old runs are gone as
    // soon as the text changes, without waiting for the next layout.
    m_pText->Assign(u"abcdef", 4);
    EXPECT_EQ(m_pText->GetText(), u"abcd");
    EXPECT_TRUE(m_pText->GetRuns().empty());
}

TEST_F(HUDTextTest, CharacterSizes)
{
    m_pText->SetFormat(0x2);
    m_pText->SetText(u"a\nb");
    // No layout was asked for before this call: GetCharSize builds the runs it needs itself.
    EXPECT_EQ(m_pText->GetCharSize(0).width, Advance(u'a'));
    EXPECT_EQ(m_pText->GetCharSize(0).height, m_LineHeight);
    EXPECT_TRUE(SizeEqual(m_pText->GetCharSize(1), HUD_SIZE(0, 0))) << "a feed when lines break at feeds";
    // The text has three characters, so index 3 is one past the end. Indices outside the text
    // answer with a zero size.
    EXPECT_TRUE(SizeEqual(m_pText->GetCharSize(3), HUD_SIZE(0, 0)));
    EXPECT_TRUE(SizeEqual(m_pText->GetCharSize(-1), HUD_SIZE(0, 0)));
    // In single line mode the feed is a glyph like the others and has a width again.
    m_pText->SetFormat(0x1);
    EXPECT_EQ(m_pText->GetCharSize(1).width, Advance(u'\n'));
}

TEST_F(HUDTextTest, DrawPlacesEachRunOnItsLine)
{
    m_pText->SetFormat(0x2 | 0x100);
    m_pText->SetExtent(200, 100);
    m_pText->SetText(u"ab\nc");
    m_pText->SetColor(0xFF00FF00);
    m_Bed.SetDrawHook([&] { m_pText->Draw(HUD_POSITION(50, 60), GetHUDSystem()->GetScreenRect()); });
    const std::vector<CHudDecodedGlyph> glyphs = m_Bed.DecodeGlyphs(m_Bed.Frame());
    ASSERT_EQ(glyphs.size(), 3u) << "the feed is drawn nowhere";
    const int32_t a = Advance(u'a'), b = Advance(u'b'), c = Advance(u'c');
    EXPECT_EQ(glyphs[0].m_Char, u'a');
    // Each line is centred by its own width: if a and b took 30 together, the first line would
    // start at 50 + 170 / 2 = 135. The second line is centred by c alone.
    EXPECT_EQ(glyphs[0].m_OriginX, 50 + (200 - (a + b)) / 2);
    EXPECT_EQ(glyphs[0].m_OriginY, 60);
    EXPECT_EQ(glyphs[1].m_OriginX, 50 + (200 - (a + b)) / 2 + a);
    EXPECT_EQ(glyphs[2].m_Char, u'c');
    EXPECT_EQ(glyphs[2].m_OriginX, 50 + (200 - c) / 2);
    EXPECT_EQ(glyphs[2].m_OriginY, 60 + m_LineHeight);
    EXPECT_EQ(glyphs[2].m_Color, 0xFF00FF00u);
}

TEST_F(HUDTextTest, IdleTextsGiveTheirRunsBackAndRebuildOnce)
{
    CHUDFont* font = GetHUDRes()->GetFontStyle(kHUDDefaultStyleId)->font;
    m_pText->SetText(u"idle");
    bool drawing = true;
    m_Bed.SetDrawHook([&] {
        if (drawing)
            m_pText->Draw(HUD_POSITION(0, 0), GetHUDSystem()->GetScreenRect());
    });
    m_Bed.Frame();
    ASSERT_EQ(m_pText->GetRuns().size(), 4u);
    const HUD_SIZE size = m_pText->GetSize();
    // The record is the font's, not the run's, so its count can still be read once the runs are
    // gone. The letter occurs once in the text, hence one reference.
    const HUDGlyphInfo* glyph = m_pText->GetRuns()[0].run->GetGlyph();
    EXPECT_EQ(glyph->references, 1);

    drawing = false;
    // The argument moves the clock on by that many milliseconds. The text was last drawn in the
    // frame before, so its idle time is now exactly 300000, and the next frame makes it 300001.
    m_Bed.Frame(300000);
    EXPECT_FALSE(m_pText->IsPurged()) << "exactly five minutes is not more";
    m_Bed.Frame(1);
    EXPECT_TRUE(m_pText->IsPurged());
    EXPECT_TRUE(m_pText->GetRuns().empty());
    EXPECT_EQ(glyph->references, 0) << "the glyph is free for the next purge";
    EXPECT_TRUE(SizeEqual(m_pText->GetSize(), size)) << "the measured size stays";
    // Lets the font reclaim the unreferenced glyphs, so the next draw has to fetch them again.
    font->Purge();

    drawing = true;
    m_Bed.Frame();
    EXPECT_FALSE(m_pText->IsPurged());
    ASSERT_EQ(m_pText->GetRuns().size(), 4u);
    const CHUDGlyphRun* first = m_pText->GetRuns()[0].run;
    m_Bed.Frame();
    m_Bed.Frame();
    EXPECT_EQ(m_pText->GetRuns()[0].run, first) << "built once, kept while drawn";
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.LastFrame()), std::vector<std::u16string>{u"idle"});
}

// The idle release looks at the live texts only on frames when one of them
// can have become idle; it still releases each at the first frame after its
// five minutes, as a walk every frame would.
TEST_F(HUDTextTest, IdleReleaseWalksTheTextsOnlyWhenOneCanBeIdle)
{
    CHUDSystem* system = GetHUDSystem();
    CHUDText* shown = system->AllocText(__FILE__, __LINE__);
    shown->SetFont(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
    shown->SetText(u"shown");
    m_pText->SetText(u"hidden");
    // Gives the hidden text runs to lose. It is not drawn, so its idle time counts from when it
    // was made.
    m_pText->GetSize();
    m_Bed.SetDrawHook([&] { shown->Draw(HUD_POSITION(0, 0), system->GetScreenRect()); });

    m_Bed.Frame();
    const uint64_t walks = system->GetIdleWalkCount();
    for (int i = 0; i < 100; ++i)
        m_Bed.Frame(16);
    EXPECT_EQ(system->GetIdleWalkCount(), walks) << "nobody can be idle yet";

    // The hidden text was made (and measured) before the first frame: its
    // five minutes end first, and its runs go at the first frame after them.
    m_Bed.Frame(300000 - 100 * 16 - 16);
    EXPECT_FALSE(m_pText->IsPurged());
    m_Bed.Frame(16);
    EXPECT_TRUE(m_pText->IsPurged());
    EXPECT_TRUE(m_pText->GetRuns().empty());
    EXPECT_FALSE(shown->IsPurged()) << "drawn every frame";
    const uint64_t afterRelease = system->GetIdleWalkCount();
    EXPECT_GT(afterRelease, walks);

    // Measured again without a draw, the released text builds runs; the
    // next frame gives them back, as it gave back the first ones.
    EXPECT_GT(m_pText->GetCharSize(0).width, 0);
    ASSERT_FALSE(m_pText->GetRuns().empty());
    m_Bed.Frame(16);
    EXPECT_TRUE(m_pText->GetRuns().empty());

    // Drawn again, it lives another five minutes from that draw.
    m_Bed.SetDrawHook([&] {
        shown->Draw(HUD_POSITION(0, 0), system->GetScreenRect());
        m_pText->Draw(HUD_POSITION(0, 20), system->GetScreenRect());
    });
    m_Bed.Frame(16);
    EXPECT_FALSE(m_pText->IsPurged());
    m_Bed.SetDrawHook([&] { shown->Draw(HUD_POSITION(0, 0), system->GetScreenRect()); });
    m_Bed.Frame(300000);
    EXPECT_FALSE(m_pText->IsPurged()) << "exactly five minutes is not more";
    m_Bed.Frame(1);
    EXPECT_TRUE(m_pText->IsPurged());
    system->FreeText(shown);
}

// A clock set back behind a text's last draw makes it look idle to a walk
// (the difference is taken without sign), and the schedule does not hide
// that.
TEST_F(HUDTextTest, IdleReleaseFollowsAClockSetBack)
{
    m_pText->SetText(u"late");
    const auto drawing = [&] { m_pText->Draw(HUD_POSITION(0, 0), GetHUDSystem()->GetScreenRect()); };
    m_Bed.SetDrawHook(drawing);
    m_Bed.Frame(16);
    m_Bed.SetDrawHook(nullptr);
    m_Bed.Frame(300001);
    ASSERT_TRUE(m_pText->IsPurged());
    const uint32_t walked = timeGetTime();
    m_Bed.SetDrawHook(drawing);
    m_Bed.Frame(16);
    ASSERT_FALSE(m_pText->IsPurged());
    // Back to between that walk and the last draw.
    m_Bed.SetDrawHook(nullptr);
    KyvClockSetManual(uint64_t(walked) + 8, 1700000000000ull);
    // The clock now stands 8 ms after the walk and 8 ms before the last draw. Without sign, -8
    // becomes 4294967288, far more than five minutes, so the text is released. A step of 0 keeps
    // the clock there.
    m_Bed.Frame(0);
    EXPECT_TRUE(m_pText->IsPurged());
}

// Every text drawn in a draw pass counts as drawn at the clock value the
// pass read at its first draw; the next pass reads the clock again.
TEST_F(HUDTextTest, TextsDrawnInOnePassTakeItsClock)
{
    CHUDText* other = GetHUDSystem()->AllocText(__FILE__, __LINE__);
    other->SetFont(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
    other->SetText(u"other");
    m_pText->SetText(u"first");
    const HUD_RECT screen = GetHUDSystem()->GetScreenRect();
    m_Bed.SetDrawHook([&] {
        m_pText->Draw(HUD_POSITION(0, 0), screen);
        m_Bed.AdvanceClock(40);
        other->Draw(HUD_POSITION(0, 20), screen);
    });
    m_Bed.Frame(16);
    // The hook moved the clock by 40 after the first draw, so taking 40 off gives the value the
    // pass had read.
    const uint32_t pass = timeGetTime() - 40;
    EXPECT_EQ(m_pText->GetLastDraw(), pass);
    EXPECT_EQ(other->GetLastDraw(), pass);
    m_Bed.Frame(16);
    // The second pass starts from pass + 40 and adds its own 16; the 40 its hook adds in between
    // shows in neither text.
    EXPECT_EQ(m_pText->GetLastDraw(), pass + 40 + 16);
    EXPECT_EQ(other->GetLastDraw(), pass + 40 + 16);
    // The hook draws the other text, so it is removed before that text is given back.
    m_Bed.SetDrawHook(nullptr);
    GetHUDSystem()->FreeText(other);
}

TEST_F(HUDTextTest, ResetEmptiesTheText)
{
    m_pText->SetText(u"gone");
    // Builds runs and lines first, so that the reset has something to drop.
    m_pText->GetSize();
    m_pText->Reset();
    EXPECT_EQ(m_pText->GetText(), u"");
    EXPECT_TRUE(m_pText->GetRuns().empty());
    // No lines at all, unlike an empty text laid out as a single line, which has one of width 0.
    // The font stays, so new text can be set without choosing it again.
    EXPECT_TRUE(m_pText->GetLines().empty());
    EXPECT_TRUE(m_pText->HasFont());
}

} // namespace
