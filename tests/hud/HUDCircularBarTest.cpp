// The circular bar's pie and riding sprite, its layout row, and the bit
// label's placement of icon and text with their own tooltips.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include "HUDBitLabel.h"
#include "HUDCircularBar.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDSprite.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Tests two HUD controls: a progress bar drawn as a fan of triangles with a sprite riding its
// edge, and a label that pairs an icon with text. The fixture puts one dialog on a screen, and
// each test creates its control as a child of that dialog. Results come either straight from the
// control, as with BuildPie, or from the draws that m_Bed.Frame() records. The label's part
// rectangles are refreshed by drawing, so a frame has to run before they are read.
class HUDCircularBarTest : public ::testing::Test {
protected:
    HUDCircularBarTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

// A fixed-size tooltip that records where it was asked to show.
class CRecordingTips : public IHUDTips {
public:
    CRecordingTips() { m_Size = HUD_SIZE(50, 20); m_bHasContent = true; }
    int DrawAt(const HUD_POSITION& position) override
    {
        drawn.push_back(position);
        return 1;
    }
    // The tooltips under test live on the stack, so Release gives up a reference and must not
    // delete the object.
    void Release() override { DropRef(); }
    std::vector<HUD_POSITION> drawn;
};

// The window is 40 x 40 at (100, 50), so every triangle shares the centre (120, 70) and has its
// other two corners on the square's border. The pie runs clockwise from twelve o'clock and is
// split wherever the border turns, at 12.5, 37.5, 62.5 and 87.5 percent. Value 50 thus takes three
// triangles, and a full circle five, because the start cuts the top side in two.
TEST_F(HUDCircularBarTest, PieIsCutAtTheOctantBoundariesAndCoversTheSquare)
{
    auto* bar = new CHUDCircularBar(m_pDialog, 1, HUD_RECT(100, 50, 40, 40));
    EXPECT_EQ(bar->GetType(), 6);
    bar->SetBGStyle(GetHUDRes()->GetBGStyle(1));
    const HUDStylePiece& piece = GetHUDRes()->GetBGStyle(1)->sets[0].states[0];
    struct Case {
        int32_t value;
        // The edge points of each triangle (first, then second), relative
        // to the window.
        std::vector<std::pair<HUD_POSITION, HUD_POSITION>> edges;
    } cases[] = {
        {0, {}},
        {10, {{{20, 0}, {0, 0}}}}, // the second point is checked apart below
        {50, {{{20, 0}, {40, 0}}, {{40, 0}, {40, 40}}, {{40, 40}, {20, 40}}}},
        {100, {{{20, 0}, {40, 0}}, {{40, 0}, {40, 40}}, {{40, 40}, {0, 40}}, {{0, 40}, {0, 0}}, {{0, 0}, {20, 0}}}},
    };
    for (const Case& c : cases) {
        bar->SetProgress(c.value);
        std::vector<HUDTriangle> pie;
        bar->BuildPie(pie);
        // A mismatch has to stop the test here, since the loop below indexes c.edges by the pie's
        // length.
        ASSERT_EQ(pie.size(), c.edges.size()) << c.value;
        for (size_t i = 0; i < pie.size(); ++i) {
            const HUDTriangle& t = pie[i];
            EXPECT_NEAR(t.corners[0].x, 100 + c.edges[i].first.x, 1e-3) << c.value << " " << i;
            EXPECT_NEAR(t.corners[0].y, 50 + c.edges[i].first.y, 1e-3) << c.value << " " << i;
            EXPECT_FLOAT_EQ(t.corners[1].x, 120.0f);
            EXPECT_FLOAT_EQ(t.corners[1].y, 70.0f);
            EXPECT_FLOAT_EQ(t.corners[1].u, 0.5f * piece.uExtent + piece.u);
            EXPECT_EQ(t.corners[0].color, 0xFFFFFFFFu);
            if (c.value != 10) {
                EXPECT_NEAR(t.corners[2].x, 100 + c.edges[i].second.x, 1e-3) << c.value << " " << i;
                EXPECT_NEAR(t.corners[2].y, 50 + c.edges[i].second.y, 1e-3) << c.value << " " << i;
            }
        }
    }
    // A tenth of the circle ends on the top edge at 20 (tan 36 deg + 1).
    bar->SetProgress(10);
    std::vector<HUDTriangle> pie;
    bar->BuildPie(pie);
    // tan 36 degrees is about 0.7265, so the point lies 20 * 1.7265 = 34.53 from the left edge, at
    // x = 134.53. The same place in the picture is 34.53 / 40 = 0.863 of uExtent.
    EXPECT_NEAR(pie[0].corners[2].x, 100 + 20 * (std::tan(std::numbers::pi / 5) + 1), 1e-3);
    EXPECT_NEAR(pie[0].corners[2].u, (0.5 * (std::tan(std::numbers::pi / 5) + 1)) * piece.uExtent + piece.u, 1e-5);

    // An empty or reversed range, and no picture, draw no pie.
    bar->SetRange(5, 5, 1);
    // The vector still holds the triangle built above, so an empty result also shows that BuildPie
    // clears its output first.
    bar->BuildPie(pie);
    EXPECT_TRUE(pie.empty());
    bar->SetRange(10, 0, 1);
    bar->BuildPie(pie);
    EXPECT_TRUE(pie.empty());
    bar->SetRange(0, 100, 1);
    bar->SetBGStyle(nullptr);
    bar->SetProgress(50);
    bar->BuildPie(pie);
    EXPECT_TRUE(pie.empty());

    // The frame draws the triangles with the picture's texture.
    bar->SetBGStyle(GetHUDRes()->GetBGStyle(1));
    uint32_t triangles = 0;
    for (const CRecordedDraw& draw : m_Bed.Frame().m_Draws)
        if (draw.m_Kind == EDrawKind::Triangles && draw.m_hTexture == piece.texture)
            triangles += uint32_t(draw.m_Triangles.size());
    EXPECT_EQ(triangles, 3u);
}

TEST_F(HUDCircularBarTest, ProgressClampsAndTheSpriteRidesTheEdge)
{
    auto* bar = new CHUDCircularBar(m_pDialog, 1, HUD_RECT(100, 50, 40, 40));
    // SetProgress returns the value it replaced. A new bar stands at 50, so 150 gives back 50 and
    // stores 100; -3 then gives back 100 and stores 0.
    EXPECT_EQ(bar->SetProgress(150), 50);
    EXPECT_EQ(bar->GetProgress(), 100);
    EXPECT_EQ(bar->SetProgress(-3), 100);
    EXPECT_EQ(bar->GetProgress(), 0);

    EXPECT_FALSE(bar->SetSprite(nullptr));
    m_Bed.WriteImage("fx/dot.png", 6, 4, std::vector<uint32_t>(24, 0xFFFFFFFF));
    m_Bed.WriteFile("fx/dot.spr", "1000\nfx\\dot.png\n");
    ASSERT_TRUE(bar->SetSprite("fx\\dot.spr"));
    CHUDSprite* sprite = bar->GetBarSprite();
    ASSERT_TRUE(bar->SetSprite("fx\\dot.spr"));
    EXPECT_EQ(bar->GetBarSprite(), sprite) << "the same name keeps the sprite";

    // Renders a frame and picks out the sprite by its 6 x 4 size alone. The last match wins, and
    // (-1, -1) means none was drawn.
    auto spriteAt = [&] {
        HUD_POSITION at(-1, -1);
        for (const CRecordedDraw& draw : m_Bed.Frame().m_Draws)
            for (const LT_POLYGT4& q : draw.m_Quads)
                if (q.verts[2].x - q.verts[0].x == 6.0f && q.verts[2].y - q.verts[0].y == 4.0f)
                    at = HUD_POSITION(int32_t(q.verts[0].x), int32_t(q.verts[0].y));
        return at;
    };
    // The sprite is centred on the edge point, so (3, 2) comes off it. At 0 that point is (120,
    // 50), which gives (117, 48); at 50 with radius 10 it is (120, 80), which gives (117, 78).
    // Radius -1 falls back to half the window, 20.
    struct Case {
        int32_t value, radius;
        HUD_POSITION at;
    } cases[] = {
        {0, -1, {117, 48}},   // twelve o'clock, radius 20, no pie
        {25, -1, {137, 68}},  // three o'clock
        {50, 10, {117, 78}},  // six o'clock on a smaller circle
    };
    for (const Case& c : cases) {
        bar->SetProgress(c.value);
        bar->SetSpriteRadius(c.radius);
        const HUD_POSITION at = spriteAt();
        EXPECT_EQ(at.x, c.at.x) << c.value;
        EXPECT_EQ(at.y, c.at.y) << c.value;
    }

    // Characters are not claimed.
    CHUDKeyMessage character(0, u'a');
    bar->OnChar(&character);
    EXPECT_EQ(character.m_pHandler, nullptr);
}

TEST_F(HUDCircularBarTest, LayoutRowReadsRadiusAndSpriteAndNeverExports)
{
    // Builds a bar from one XML row with the case's extra elements placed last. The document is
    // destroyed on return, so the checks see only what the control took over while it was created.
    auto create = [&](const std::string& body) {
        const std::string text = "<HUDCircularBar id=\"5\" name=\"bar\"><Rect x=\"1\" y=\"2\" width=\"40\" height=\"40\"/>"
                                 "<Style color=\"10000\" background=\"1\" split=\"10000\" font=\"10000\"/>"
                                 "<ToLua>1</ToLua>" + body + "</HUDCircularBar>";
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        return static_cast<CHUDCircularBar*>(GetFactoryMgr()->CreateControl(doc.RootElement(), m_pDialog));
    };
    // A missing element and an explicit -1 both end as -1, while 0 and -7 come through unchanged:
    // nothing is clamped, and 0 does not count as absent.
    struct Case {
        std::string body;
        int32_t radius;
    } cases[] = {{"", -1}, {"<SpriteRadius>-1</SpriteRadius>", -1}, {"<SpriteRadius>0</SpriteRadius>", 0},
                 {"<SpriteRadius>-7</SpriteRadius>", -7}};
    for (const Case& c : cases) {
        CHUDCircularBar* bar = create(c.body);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetType(), 6);
        EXPECT_EQ(bar->GetSpriteRadius(), c.radius) << c.body;
        EXPECT_EQ(bar->GetBarSprite(), nullptr);
    }
    // The state has to exist before the bar is created; otherwise finding no global named bar
    // would prove nothing about the export.
    m_pDialog->CreateScriptState();
    CHUDCircularBar* bar =
        create("<PropDynamic name=\"TestSpr\" datatype=\"4\" datavalue=\"fx\\dot.spr\"/>");
    lua_State* state = m_pDialog->GetScriptState();
    lua_getglobal(state, "bar");
    EXPECT_TRUE(lua_isnil(state, -1)) << "never exported, whatever ToLua says";
    lua_settop(state, 0);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->GetBarSprite(), nullptr);
    EXPECT_EQ(bar->GetBarSprite()->GetFile(), "fx\\dot.spr");
    std::vector<HUDTriangle> pie;
    // No progress was set, so the bar is at its initial 50, half a circle.
    bar->BuildPie(pie);
    EXPECT_EQ(pie.size(), 3u) << "the layout's background style is the picture";
}

// With the 8 x 8 icon and a gap of 4, arrangement 0 puts the icon at x = 104 and the text at 116.
// Arrangement 1 mirrors this, with the icon at 178 and the text ending at 174. Arrangements 2 and
// 3 centre both parts, the text 12 below the top, and 7 is placed like 0.
TEST_F(HUDCircularBarTest, BitLabelPlacesIconAndTextByArrangement)
{
    auto* label = new CHUDBitLabel(m_pDialog, 2, HUD_RECT(100, 200, 90, 40));
    EXPECT_EQ(label->GetType(), 1);
    label->SetIconStyle(GetHUDRes()->GetBGStyle(1)); // 8 x 8
    label->SetCaption(u"Gold");
    ASSERT_NE(label->GetText(), nullptr);
    const HUD_SIZE text = label->GetText()->GetSize();
    ASSERT_GT(text.width, 0);
    const int32_t X = 100, Y = 200, W = 90, H = 40, g = 4;
    struct Case {
        int32_t arrangement;
        HUD_POSITION icon, text;
    } cases[] = {
        {0, {X + g, Y + H / 2 - 4}, {X + 8 + 2 * g, Y + H / 2 - text.height / 2}},
        {1, {X + W - 8 - g, Y + H / 2 - 4}, {X + W - 2 * g - 8 - text.width, Y + H / 2 - text.height / 2}},
        {2, {X + W / 2 - 4, Y}, {X + W / 2 - text.width / 2, Y + g + 8}},
        {3, {X + W / 2 - 4, Y}, {X + W / 2 - text.width / 2, Y + g + 8}},
        {7, {X + g, Y + H / 2 - 4}, {X + 8 + 2 * g, Y + H / 2 - text.height / 2}},
    };
    for (const Case& c : cases) {
        label->SetArrangement(c.arrangement);
        m_Bed.Frame();
        EXPECT_EQ(label->GetIconRect().x, c.icon.x) << c.arrangement;
        EXPECT_EQ(label->GetIconRect().y, c.icon.y) << c.arrangement;
        EXPECT_EQ(label->GetTextRect().x, c.text.x) << c.arrangement;
        EXPECT_EQ(label->GetTextRect().y, c.text.y) << c.arrangement;
    }
    // AutoSize leaves out the gaps: stacked parts take the larger width and the summed heights,
    // and side by side it is the other way round. It also resizes the label, as the last check
    // shows.
    label->SetArrangement(2);
    const HUD_SIZE stacked = label->AutoSize();
    EXPECT_EQ(stacked.width, std::max(8, text.width));
    EXPECT_EQ(stacked.height, 8 + text.height);
    label->SetArrangement(0);
    const HUD_SIZE side = label->AutoSize();
    EXPECT_EQ(side.width, 8 + text.width);
    EXPECT_EQ(side.height, std::max(8, text.height));
    EXPECT_EQ(label->GetSize().width, side.width);
}

TEST_F(HUDCircularBarTest, BitLabelShowsEachTooltipOnlyOverItsPart)
{
    auto* label = new CHUDBitLabel(m_pDialog, 2, HUD_RECT(100, 200, 120, 40));
    label->SetIconStyle(GetHUDRes()->GetBGStyle(1));
    label->SetCaption(u"Silver");
    CRecordingTips icon, text;
    label->SetIconTips(&icon);
    label->SetTextTips(&text);
    EXPECT_EQ(icon.GetRefCount(), 1);
    m_Bed.Frame(); // records the parts' rectangles

    const HUD_RECT iconRect = label->GetIconRect();
    const HUD_RECT textRect = label->GetTextRect();
    m_Bed.MouseMove(iconRect.x + 2, iconRect.y + 2);
    EXPECT_TRUE(icon.IsEnabled());
    EXPECT_FALSE(text.IsEnabled());
    m_Bed.Frame();
    ASSERT_EQ(icon.drawn.size(), 1u);
    // Placed twice: once for the pointer, once more by Show from there.
    const HUD_POSITION first = PlaceTips(HUD_POSITION(iconRect.x + 2, iconRect.y + 2), icon.GetSize(), false);
    const HUD_POSITION second = PlaceTips(first, icon.GetSize());
    EXPECT_EQ(icon.drawn[0].x, second.x);
    EXPECT_EQ(icon.drawn[0].y, second.y);
    EXPECT_TRUE(text.drawn.empty());

    m_Bed.MouseMove(textRect.x + 2, textRect.y + 2);
    EXPECT_FALSE(icon.IsEnabled());
    EXPECT_TRUE(text.IsEnabled());
    m_Bed.MouseMove(700, 500);
    EXPECT_FALSE(text.IsEnabled()) << "leaving the label disables both";
    // Both tooltips are locals that go away before the label does, so they are detached here to
    // keep the label from holding dangling pointers.
    label->SetIconTips(nullptr);
    EXPECT_EQ(icon.GetRefCount(), 0);
    label->SetTextTips(nullptr);
}

} // namespace
