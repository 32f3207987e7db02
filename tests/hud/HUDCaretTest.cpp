// The caret: drawn solid after every move, blinking with a half period of
// 0.5 s that advances only while it is drawn.
#include <gtest/gtest.h>

#include <array>

#include "HUDCaret.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

// The flat quads of a frame: (x, y, width, height, colour).
std::vector<std::array<int64_t, 5>> FlatQuads(const CHudFrame& frame)
{
    std::vector<std::array<int64_t, 5>> quads;
    for (const CRecordedDraw& draw : frame.m_Draws)
        if (draw.m_Kind == EDrawKind::FlatQuads)
            for (const LT_POLYF4& poly : draw.m_Flat)
                quads.push_back({int64_t(poly.verts[0].x), int64_t(poly.verts[0].y),
                                 int64_t(poly.verts[2].x - poly.verts[0].x), int64_t(poly.verts[2].y - poly.verts[0].y),
                                 int64_t(poly.rgba)});
    return quads;
}

class HUDCaretTest : public ::testing::Test {
protected:
    HUDCaretTest()
    {
        m_Caret.SetSize(2, 14);
        m_Caret.SetColor(0xFF112233);
        m_Bed.SetDrawHook([this] { m_Caret.Draw(HUD_POSITION(100, 50), m_Clip); });
    }
    size_t DrawnQuads(uint32_t milliseconds) { return FlatQuads(m_Bed.Frame(milliseconds)).size(); }

    CHudTestBed m_Bed;
    CHUDCaret m_Caret;
    HUD_RECT m_Clip{0, 0, 800, 600};
};

TEST_F(HUDCaretTest, DrawsOneQuadInItsColourAtOriginPlusPosition)
{
    m_Caret.Show(true);
    m_Caret.SetPos(HUD_POSITION(7, 3));
    const auto quads = FlatQuads(m_Bed.Frame(16));
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0], (std::array<int64_t, 5>{107, 53, 2, 14, 0xFF112233}));
}

TEST_F(HUDCaretTest, FlipsAtTheThirdFrameOfPointTwoSecondsAfterARestart)
{
    m_Caret.Show(true);
    m_Caret.SetPos(HUD_POSITION(0, 0));
    // 0.2 and 0.4 s: drawn, no flip; 0.6 s (> 0.5): drawn, then flipped.
    EXPECT_EQ(DrawnQuads(200), 1u);
    EXPECT_EQ(DrawnQuads(200), 1u);
    EXPECT_TRUE(m_Caret.IsPhaseOn());
    EXPECT_EQ(DrawnQuads(200), 1u);
    EXPECT_FALSE(m_Caret.IsPhaseOn());
    EXPECT_EQ(DrawnQuads(200), 0u);
    // A move draws it at once, whatever the phase.
    m_Caret.SetPos(HUD_POSITION(4, 0));
    EXPECT_TRUE(m_Caret.IsPhaseOn());
    EXPECT_EQ(DrawnQuads(16), 1u);
}

TEST_F(HUDCaretTest, AHiddenCaretKeepsItsPhaseAndAClippedOneStillBlinks)
{
    m_Caret.SetPos(HUD_POSITION(0, 0));
    EXPECT_EQ(DrawnQuads(700), 0u);
    EXPECT_EQ(DrawnQuads(700), 0u);
    EXPECT_TRUE(m_Caret.IsPhaseOn());

    m_Caret.Show(true);
    m_Clip = HUD_RECT(0, 0, 50, 50); // the caret lies right of it
    EXPECT_EQ(DrawnQuads(600), 0u);
    EXPECT_FALSE(m_Caret.IsPhaseOn());
    // Cut to the clip: only the part inside is drawn.
    m_Clip = HUD_RECT(0, 0, 101, 600);
    m_Caret.SetPos(HUD_POSITION(0, 0));
    const auto quads = FlatQuads(m_Bed.Frame(16));
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0][2], 1);
}

} // namespace
