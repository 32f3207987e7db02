// The style sheets: record reading rules, defaults, the font cache and its
// report, dynamic BG styles and the periodic font purge.
#include "HUDRes.h"

#include <gtest/gtest.h>

#include "HUDFont.h"
#include "HUDSystem.h"
#include "HUDTextureManager.h"
#include "HudTestBed.h"

namespace {

using namespace HudFixtures;

// Writes small XML style sheets into a test bed, boots the toolkit on them and compares the
// styles, fonts and textures that result. The order is fixed: a bed is created unbooted, the
// sheets are written, and then Boot reads them, because the sheets are parsed at the start. A
// record that breaks a rule makes Boot return 0, whereas an unknown id later falls back to the
// default style 10000, if the sheet has one. Later tests follow what is shared and counted after
// the start, namely fonts, textures of dynamic backgrounds and the timed font purge.
CHudTestBed::Options Unbooted();

// A bed whose sheets the test writes before the toolkit starts.
class HUDResTest : public ::testing::Test {
protected:
    HUDResTest() : m_Bed(Unbooted()) {}
    // Replaces one sheet of the bed. The inner call is qualified because this member hides the
    // fixture function of the same name, which wraps the records into a complete sheet.
    void Sheet(const char* name, const std::string& records) { m_Bed.WriteFile(std::string("HUD/") + name, HudFixtures::Sheet(records)); }
    CHudTestBed m_Bed;
};

TEST_F(HUDResTest, ColorSetsAndStates)
{
    Sheet("ColorStyle.xml",
          "<ColorStyle id=\"1\">"
          "<ItemColor><Normal color=\"0xFF000001\"/><Hover color=\"0xFF000002\"/><Focus color=\"0XFF000003\"/></ItemColor>"
          "<ItemColor><Normal color=\"0x10\"/><Cooling color=\"0x20zz\"/></ItemColor>"
          "</ColorStyle>" +
              ColorStyle(10000, 0xFFFFFFFF) +
              "<ColorStyle id=\"2\"><Other/><ItemColor><Normal color=\"0x5\"/></ItemColor>"
              "<ItemColor><Hover color=\"0x6\"/></ItemColor><ItemColor><Normal color=\"0x7\"/></ItemColor></ColorStyle>");
    ASSERT_EQ(m_Bed.Boot(), 1);
    const HUDColorStyle* style = GetHUDRes()->GetColorStyle(1);
    ASSERT_EQ(style->id, 1);
    // Indexed by state. Only Hover, at index 2, has a colour of its own; the Focus value with a
    // capital X is not read as a number and takes Normal, like the states that are missing.
    const uint32_t set0[7] = {0xFF000001, 0xFF000001, 0xFF000002, 0xFF000001, 0xFF000001, 0xFF000001, 0xFF000001};
    for (int state = 0; state < 7; ++state)
        EXPECT_EQ(style->colors[0][state], set0[state]) << "state " << state << ": missing or capital X takes Normal";
    EXPECT_EQ(style->colors[1][kStateNormal], 0x10u);
    EXPECT_EQ(style->colors[1][kStateCooling], 0x20u) << "the number ends at the first other character";
    for (int set = 2; set < 6; ++set)
        for (int state = 0; state < 7; ++state)
            EXPECT_EQ(style->colors[set][state], set0[state]) << "a list of two leaves sets 2 to 5 as set 0";
    const HUDColorStyle* second = GetHUDRes()->GetColorStyle(2);
    // The second list has only a Hover colour, 0x6. Without a Normal that colour is dropped too,
    // and Hover reads 0x5 from set 0. The Other element before the first list does not use up a
    // set number.
    EXPECT_EQ(second->colors[1][kStateHover], 0x5u) << "a set without Normal is a copy of set 0";
    EXPECT_EQ(second->colors[2][kStateNormal], 0x7u);
    // The short form returns the Normal colour of set 0.
    EXPECT_EQ(GetHUDRes()->GetColor(2), 0x5u);
}

CHudTestBed::Options Unbooted()
{
    CHudTestBed::Options options;
    options.boot = false;
    return options;
}

TEST(HUDResStart, RecordsThatFailTheStart)
{
    struct Case {
        const char* name;
        const char* file;
        std::string records;
    };
    // Each row spoils a single sheet. A capital X is fatal here, though harmless in Focus above,
    // because a first set without a readable Normal has nothing to fall back on.
    const Case cases[] = {
        {"capital X in Normal", "ColorStyle.xml", "<ColorStyle id=\"1\"><ItemColor><Normal color=\"0XFF\"/></ItemColor></ColorStyle>"},
        {"no id", "ColorStyle.xml", "<ColorStyle><ItemColor><Normal color=\"0xFF\"/></ItemColor></ColorStyle>"},
        {"no ItemColor", "ColorStyle.xml", "<ColorStyle id=\"1\"/>"},
        {"a texture that does not load", "BGStyle.xml", BGStyle(1, "HUD\\Textures\\none.png", 8, 8)},
        {"a piece without height", "BGStyle.xml",
         "<BGStyle id=\"1\"><ItemBG texturefile=\"HUD\\Textures\\bg.png\"><Normal x=\"0\" y=\"0\" width=\"4\"/></ItemBG></BGStyle>"},
        {"pieces out of order", "SplitStyle.xml",
         "<SplitStyle id=\"1\"><Normal texturefile=\"HUD\\Textures\\frame.png\"><Piece01 x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>"
         "<Piece00 x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></Normal></SplitStyle>"},
        {"a font style without size", "FontStyle.xml", "<FontStyle id=\"1\" file=\"DejaVuSans.ttf\"/>"},
        {"a font style without file", "FontStyle.xml", "<FontStyle id=\"1\" size=\"12\"/>"},
        {"a sheet that does not parse", "BGStyle.xml", "<BGStyle id=\"1\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bed for every case, so no sheet or loaded style carries over from the one before.
        CHudTestBed bed(Unbooted());
        bed.WriteFile(std::string("HUD/") + c.file, HudFixtures::Sheet(c.records));
        EXPECT_EQ(bed.Boot(), 0);
        EXPECT_FALSE(GetHUDRes()->IsLoaded());
    }
}

TEST(HUDResStart, MasterListEntries)
{
    {
        // Without a resource-id entry nothing is loaded for it.
        CHudTestBed bed(Unbooted());
        bed.WriteFile("HUD/HUDRes.xml",
                      "<Root><StringTable xmlfile=\"HUD\\StringTable.xml\"/>"
                      "<ColorStyle xmlfile=\"HUD\\ColorStyle.xml\"/><BGStyle xmlfile=\"HUD\\BGStyle.xml\"/>"
                      "<SplitStyle xmlfile=\"HUD\\SplitStyle.xml\"/><FontStyle xmlfile=\"HUD\\FontStyle.xml\"/></Root>");
        EXPECT_EQ(bed.Boot(), 1);
        EXPECT_EQ(GetHUDRes()->InitRes(), 1) << "done before: at once";
    }
    // A resource-id table that does not load, or a missing sheet entry, fails.
    CHudTestBed bed(Unbooted());
    bed.WriteFile("HUD/HUDRes.xml", "<Root><StringTable xmlfile=\"HUD\\StringTable.xml\"/>"
                                    "<StringResID xmlfile=\"HUD\\NoIds.xml\"/></Root>");
    EXPECT_EQ(bed.Boot(), 0);
    bed.WriteFile("HUD/HUDRes.xml", "<Root><StringTable xmlfile=\"HUD\\StringTable.xml\"/>"
                                    "<ColorStyle xmlfile=\"HUD\\ColorStyle.xml\"/></Root>");
    // Reading the master list succeeds although sheets are missing from it. The failure shows only
    // in InitRes, which needs the background, split and font entries as well.
    EXPECT_TRUE(GetHUDRes()->LoadResList("HUD\\HUDRes.xml"));
    EXPECT_EQ(GetHUDRes()->InitRes(), 0);
    EXPECT_FALSE(GetHUDRes()->LoadResList("HUD\\Missing.xml"));
}

TEST_F(HUDResTest, SplitPiecesAreOffsetsWithAbsoluteTextureCoordinates)
{
    // The two sides differ, so a mix-up of width and height in the texture coordinates would show.
    m_Bed.WriteImage("HUD/Textures/art.png", 200, 100, std::vector<uint32_t>(200 * 100, 0xFFFFFFFF));
    std::string pieces;
    const char* const names[9] = {"Piece00", "Piece01", "Piece02", "Piece10", "Piece11",
                                  "Piece12", "Piece20", "Piece21", "Piece22"};
    // Lays the nine pieces out as a 3 by 3 grid of 10 pixel squares starting at (100, 40): piece i
    // sits in column i % 3 and row i / 3. A Junk element follows each one to show that unknown
    // elements do not disturb the piece order.
    for (int i = 0; i < 9; ++i)
        pieces += std::string("<") + names[i] + " x=\"" + std::to_string(100 + (i % 3) * 10) + "\" y=\"" +
                  std::to_string(40 + (i / 3) * 10) + "\" width=\"10\" height=\"10\"/><Junk/>";
    Sheet("SplitStyle.xml", SplitStyle(10000, "HUD\\Textures\\frame.png", 4, 8) + "<SplitStyle id=\"7\"><Normal texturefile=\"HUD\\Textures\\art.png\">" + pieces +
                                "</Normal></SplitStyle>");
    ASSERT_EQ(m_Bed.Boot(), 1);
    const HUDSplitStyle* style = GetHUDRes()->GetSplitStyle(7);
    ASSERT_EQ(style->id, 7);
    const HUDStylePiece& p00 = style->states[0][0];
    const HUDStylePiece& p01 = style->states[0][1];
    EXPECT_EQ(p00.x, 0);
    EXPECT_EQ(p00.y, 0);
    // Positions are stored relative to Piece00: 110 - 100 gives 10 here, and Piece22 at (120, 60)
    // gives (20, 20).
    EXPECT_EQ(p01.x, 10);
    EXPECT_EQ(p01.y, 0);
    EXPECT_EQ(style->states[0][8].x, 20);
    EXPECT_EQ(style->states[0][8].y, 20);
    // Texture coordinates stay absolute and point at the middle of the texel, hence the added
    // half: (100 + 0.5) / 200.
    EXPECT_FLOAT_EQ(p00.u, 100.5f / 200.0f);
    EXPECT_FLOAT_EQ(p00.v, 40.5f / 100.0f);
    EXPECT_FLOAT_EQ(p01.u, 110.5f / 200.0f);
    EXPECT_FLOAT_EQ(p01.uExtent, 10.0f / 200.0f);
    EXPECT_NE(p00.texture, nullptr);
    // Missing states copy Normal.
    EXPECT_EQ(style->states[kStateCooling][1].x, 10);
    EXPECT_EQ(style->states[kStateCooling][1].texture, p01.texture);
}

TEST_F(HUDResTest, DefaultsAndUnknownIds)
{
    // Holds two records for id 5 and two for 10000, since the two kinds of duplicate are settled
    // differently: the first 5 wins, but the last 10000 becomes the default.
    Sheet("ColorStyle.xml", ColorStyle(10000, 0xFF000001) + ColorStyle(5, 0xFF000005) + ColorStyle(5, 0xFF000006) +
                                ColorStyle(10000, 0xFF000002));
    // Left without a 10000 record on purpose. The start still succeeds, and unknown background ids
    // then give null.
    Sheet("BGStyle.xml", BGStyle(3, "HUD\\Textures\\bg.png", 8, 8));
    ASSERT_EQ(m_Bed.Boot(), 1);
    CHUDRes* res = GetHUDRes();
    EXPECT_EQ(res->GetColor(5), 0xFF000005u) << "the map keeps the first record of an id";
    EXPECT_EQ(res->GetColor(10000), 0xFF000002u) << "the default is the last record with 10000";
    EXPECT_EQ(res->GetColor(12345), 0xFF000002u);
    EXPECT_EQ(res->GetColorStyle(12345), res->GetColorStyle(10000));
    EXPECT_EQ(res->GetBGStyle(10000), nullptr) << "a sheet without 10000 has no default";
    EXPECT_EQ(res->GetBGStyle(12345), nullptr);
    EXPECT_EQ(res->GetBGStyle(3)->id, 3);
}

TEST_F(HUDResTest, FontSizesSnap)
{
    struct Case {
        int32_t size, pixels;
    };
    const Case cases[] = {{9, 10}, {10, 10}, {11, 12}, {13, 14}, {16, 16}, {17, 20}, {20, 20}, {30, 20}, {-4, 10}};
    // A size goes up to the next one offered, so 11 becomes 12 and 17 becomes 20. Anything below
    // 10 is raised to 10, negative sizes included, and anything above 20 is cut to 20.
    for (const Case& c : cases)
        EXPECT_EQ(CHUDRes::SnapFontSize(c.size), c.pixels) << c.size;

    std::string fonts;
    for (int32_t id = 0; id < 4; ++id)
        fonts += FontStyle(id + 1, "DejaVuSans.ttf", cases[id * 2].size);
    Sheet("FontStyle.xml", FontStyle(10000, "DejaVuSans.ttf", 12) +
                               FontStyle(1, "DejaVuSans.ttf", 11) + FontStyle(2, "DejaVuSans.ttf", 17) +
                               FontStyle(3, "DejaVuSans.ttf", 30) + FontStyle(4, "DejaVuSans.ttf", 9));
    ASSERT_EQ(m_Bed.Boot(), 1);
    CHUDRes* res = GetHUDRes();
    EXPECT_EQ(res->GetFontStyle(1)->font->GetSize(), 12);
    EXPECT_EQ(res->GetFontStyle(2)->font->GetSize(), 20);
    EXPECT_EQ(res->GetFontStyle(3)->font->GetSize(), 20);
    EXPECT_EQ(res->GetFontStyle(4)->font->GetSize(), 10);
    EXPECT_EQ(res->GetFontStyle(2)->font, res->GetFontStyle(3)->font);
    EXPECT_EQ(res->GetFontStyle(10000)->font, res->GetFontStyle(1)->font);
    // Five styles need three fonts: 12 and 11 share one, 17 and 30 share another, and 9 gets its
    // own at 10.
    EXPECT_EQ(res->GetFontCount(), 3u);
    EXPECT_EQ(res->GetFontPathAt(0), "dejavusans.ttf") << "the path is lower case";
}

TEST_F(HUDResTest, FontStylesShareFontsAcrossRenderModes)
{
    Sheet("FontStyle.xml", FontStyle(10000, "DejaVuSans.ttf", 12, "antialiase=\"258\" shadow=\"3\" shadow_x=\"-1\" shadow_y=\"2\"") +
                               FontStyle(1, "DejaVuSans.ttf", 12, "antialiase=\"0\" outline=\"1\""));
    ASSERT_EQ(m_Bed.Boot(), 1);
    CHUDRes* res = GetHUDRes();
    const HUDFontStyle* first = res->GetFontStyle(10000);
    const HUDFontStyle* second = res->GetFontStyle(1);
    // Both styles name the same file and size, so they get one font despite different render modes
    // and effects. Mode and effects are kept in the style.
    EXPECT_EQ(first->font, second->font);
    EXPECT_EQ(first->font->GetRenderMode(), 258) << "the font keeps the mode it was made with";
    // 258 is 0x102, so its low byte is 2.
    EXPECT_EQ(first->renderMode, 2) << "the low byte";
    // The sheet says 3; the flag is stored as 1.
    EXPECT_EQ(first->shadow, 1);
    EXPECT_EQ(first->shadowX, -1);
    EXPECT_EQ(first->shadowY, 2);
    EXPECT_EQ(second->outline, 1);
    EXPECT_EQ(second->shadow, 0);
}

TEST_F(HUDResTest, FontReportIsByteExact)
{
    Sheet("FontStyle.xml", FontStyle(10000, "DejaVuSans.ttf", 12) + FontStyle(1, "DejaVuSans.ttf", 14, "bold=\"1\"") +
                               FontStyle(2, "DejaVuSans.ttf", 16, "itialic=\"1\" bold=\"1\""));
    ASSERT_EQ(m_Bed.Boot(), 1);
    CHUDRes* res = GetHUDRes();
    // One page for the first font.
    res->GetFontStyle(10000)->font->GetGlyph(u'A');
    // The report is written when the style sheets are destroyed, so this has to come before the
    // file is read.
    DestroyHUDRes();
    EXPECT_EQ(m_Bed.ReadFile("Font.txt"), "dejavusans.ttf12       1\n"
                                          "dejavusans.ttf14Bold       0\n"
                                          "dejavusans.ttf16BoldItialic       0\n"
                                          "1");
}

TEST_F(HUDResTest, DynamicBackgroundsLoadWhileUsed)
{
    // The last argument marks records 50 and 51 as dynamic. Record 51 names a texture that does
    // not load, yet the boot succeeds, because dynamic styles do not touch their textures until
    // they are acquired.
    Sheet("BGStyle.xml", BGStyle(10000, "HUD\\Textures\\bg.png", 32, 32) +
                             BGStyle(50, "HUD\\Textures\\white.png", 4, 2, true) +
                             BGStyle(51, "HUD\\Textures\\none.png", 4, 2, true));
    ASSERT_EQ(m_Bed.Boot(), 1);
    CHUDRes* res = GetHUDRes();
    EXPECT_EQ(res->HasItemBG(50), 1);
    EXPECT_EQ(res->HasItemBG(10000), 0);
    EXPECT_EQ(res->GetBGStyle(50), res->GetBGStyle(10000)) << "not among the static styles";
    EXPECT_EQ(GetTextureManager()->GetEntries().count("hud\\textures\\white.png"), 0u);

    HUDBGStyle* style = res->AcquireItemBG(50);
    ASSERT_NE(style, nullptr);
    EXPECT_NE(style->sets[0].states[0].texture, nullptr);
    // The piece starts at x = 0, and the half texel over a texture width of 8 gives 0.5 / 8.
    EXPECT_FLOAT_EQ(style->sets[0].states[0].u, 0.5f / 8.0f);
    EXPECT_FLOAT_EQ(style->sets[5].states[6].uExtent, 4.0f / 8.0f);
    EXPECT_EQ(GetTextureManager()->GetEntries()["hud\\textures\\white.png"].references, 6) << "six sets, loaded once";
    // A second user gets the same object and no further texture references, so only the style's
    // own count goes up.
    EXPECT_EQ(res->AcquireItemBG(50), style);
    EXPECT_EQ(GetTextureManager()->GetEntries()["hud\\textures\\white.png"].references, 6);
    // The release returns the number of users left. At 1 the textures stay; at 0 they are given
    // back and the texture pointers are cleared, while the style object remains readable.
    EXPECT_EQ(res->ReleaseItemBG(style), 1);
    EXPECT_NE(style->sets[0].states[0].texture, nullptr);
    EXPECT_EQ(res->ReleaseItemBG(style), 0);
    EXPECT_EQ(style->sets[0].states[0].texture, nullptr);
    EXPECT_EQ(GetTextureManager()->GetEntries().count("hud\\textures\\white.png"), 0u) << "released once per load";

    EXPECT_EQ(res->AcquireItemBG(51), nullptr) << "a texture that does not load";
    EXPECT_EQ(res->AcquireItemBG(99), nullptr);
    EXPECT_EQ(res->ReleaseItemBG(nullptr), 0);
}

// A release too many leaves the count at zero, so that the next user still
// holds what it loads; a style whose later set fails to load gives back the
// sets it had loaded.
TEST_F(HUDResTest, DynamicBackgroundsKeepTheirCountAndTexturesBalanced)
{
    std::string split = BGStyle(52, "HUD\\Textures\\white.png", 4, 2, true);
    const std::string other = BGStyle(0, "HUD\\Textures\\none.png", 4, 2, true);
    // Cuts the ItemBG element out of a second record, to be inserted before the closing tag of
    // style 52. That style then has a first set that loads and a second one that does not.
    const size_t from = other.find("<ItemBG"), to = other.find("</BGStyle>");
    split.insert(split.find("</BGStyle>"), other.substr(from, to - from));
    Sheet("BGStyle.xml", BGStyle(10000, "HUD\\Textures\\bg.png", 32, 32) +
                             BGStyle(50, "HUD\\Textures\\white.png", 4, 2, true) + split);
    ASSERT_EQ(m_Bed.Boot(), 1);
    CHUDRes* res = GetHUDRes();
    // An entry disappears from the texture manager with its last reference, so a missing entry
    // counts as 0.
    auto held = [] {
        const auto entries = GetTextureManager()->GetEntries();
        auto entry = entries.find("hud\\textures\\white.png");
        return entry == entries.end() ? 0 : int(entry->second.references);
    };

    HUDBGStyle* style = res->AcquireItemBG(50);
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(res->ReleaseItemBG(style), 0);
    EXPECT_EQ(res->ReleaseItemBG(style), 0) << "one release too many";
    // Had the extra release pushed the count to -1, this acquire would only bring it back to 0 and
    // the style would have a user without being counted as used.
    ASSERT_EQ(res->AcquireItemBG(50), style);
    EXPECT_EQ(held(), 6);
    EXPECT_EQ(res->ReleaseItemBG(style), 0);
    EXPECT_EQ(held(), 0) << "the textures go with the last holder";

    EXPECT_EQ(res->AcquireItemBG(52), nullptr) << "its second set does not load";
    EXPECT_EQ(held(), 0) << "the first set's texture is given back";
}

TEST_F(HUDResTest, PeriodicPurgeFollowsTheConsoleVariable)
{
    ASSERT_EQ(m_Bed.Boot(), 1);
    // Read as whole minutes, so 1.9 counts as 1, which is 60000 ms.
    m_Bed.Engine().GetClient()->SetConsoleVariable("FontUpdateFreq", "1.9");
    CHUDRes* res = GetHUDRes();
    CHUDFont* font = res->GetFontStyle(10000)->font;
    font->GetGlyph(u'Q');
    // Fetched and then released, the glyph has no user left, which makes it something the purge
    // can reclaim.
    font->ReleaseGlyph(u'Q');
    res->PurgeFontsPeriodic(); // the first call only notes the time
    EXPECT_EQ(font->GetReuseCount(), 0u);
    m_Bed.AdvanceClock(60000);
    res->PurgeFontsPeriodic();
    EXPECT_EQ(font->GetReuseCount(), 0u) << "whole minutes: 1, and 60000 ms do not exceed it";
    // Now 60001 ms have passed since the first call. The purge happens, so the call before, which
    // did nothing, cannot have restarted the interval.
    m_Bed.AdvanceClock(1);
    res->PurgeFontsPeriodic();
    EXPECT_EQ(font->GetReuseCount(), 1u);
}

} // namespace
