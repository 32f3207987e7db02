// Nine-piece frames and background images.
#include "HUDSplitFrame.h"

#include <gtest/gtest.h>

#include "HUDBGImage.h"
#include "HUDColorState.h"
#include "HUDDrawBatcher.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "HudTestBed.h"

namespace {

// A split style whose state 0 has the given piece sizes (row by row).
HUDSplitStyle Style(const int32_t (&widths)[9], const int32_t (&heights)[9], HTEXTURE texture)
{
    // All states get the same nine pieces, so a test that needs a state to differ changes it
    // afterwards. Index i is row * 3 + column. Callers hand the frame a pointer to the returned
    // style and declare the style before the frame, so that it outlives the frame.
    HUDSplitStyle style;
    style.id = 77;
    for (int state = 0; state < kStateCount; ++state)
        for (int i = 0; i < 9; ++i) {
            style.states[state][i].width = widths[i];
            style.states[state][i].height = heights[i];
            style.states[state][i].texture = texture;
            style.states[state][i].u = 0.1f * float(i);
        }
    return style;
}

// Drawn puts the frame at (100, 200), so expected screen rectangles carry that offset, while
// GetPieceRect gives them relative to the frame.
class HUDSplitFrameTest : public ::testing::Test {
protected:
    std::vector<LT_POLYGT4> Drawn(CHUDSplitFrame& frame, int* result = nullptr)
    {
        // Earlier draws are dropped first, so that the first recorded draw belongs to this call.
        m_Bed.Engine().ClearRecordedDraws();
        const int drawn = frame.Draw(HUD_POSITION(100, 200), HUD_RECT(0, 0, 800, 600));
        if (result)
            *result = drawn;
        // Quads wait in the batcher until it is flushed; without this the engine would have no
        // record of them yet.
        GetDrawBatcher()->Flush();
        const auto draws = m_Bed.Engine().GetRecordedDraws();
        // Only the first batch is returned. That holds the whole frame because the nine pieces of
        // a style made here share one texture.
        return draws.empty() ? std::vector<LT_POLYGT4>() : draws[0].m_Quads;
    }
    static HUD_RECT Rect(const LT_POLYGT4& quad)
    {
        // Vertex 0 is the top left corner and vertex 2 the one opposite, so their difference is
        // the size.
        return HUD_RECT(int32_t(quad.verts[0].x), int32_t(quad.verts[0].y),
                        int32_t(quad.verts[2].x - quad.verts[0].x), int32_t(quad.verts[2].y - quad.verts[0].y));
    }

    CHudTestBed m_Bed;
};

TEST_F(HUDSplitFrameTest, TooSmallToDrawThenStretched)
{
    const int32_t eights[9] = {8, 8, 8, 8, 8, 8, 8, 8, 8};
    const HUDSplitStyle style = Style(eights, eights, reinterpret_cast<HTEXTURE>(uintptr_t(0x50)));
    CHUDSplitFrame frame;
    frame.SetStyle(&style);
    // Starts at a value that neither check expects, so the 0 below must have come from Draw.
    int result = -1;
    EXPECT_TRUE(Drawn(frame, &result).empty());
    EXPECT_EQ(result, 0);
    // 16 x 16 is just two corners of 8 each way, the smallest size that draws.
    frame.SetSize(HUD_SIZE(16, 16));
    const std::vector<LT_POLYGT4> quads = Drawn(frame, &result);
    EXPECT_EQ(result, 1);
    ASSERT_EQ(quads.size(), 9u);
    // The middle column and row shrink to 0 but still give quads, so the count stays nine. Columns
    // 1 and 2 both start at 100 + 8 = 108.
    const HUD_RECT expected[9] = {{100, 200, 8, 8}, {108, 200, 0, 8},  {108, 200, 8, 8},
                                  {100, 208, 8, 0}, {108, 208, 0, 0},  {108, 208, 8, 0},
                                  {100, 208, 8, 8}, {108, 208, 0, 8},  {108, 208, 8, 8}};
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(RectEqual(Rect(quads[i]), expected[i])) << i;
        EXPECT_EQ(quads[i].verts[0].rgba, 0xFFFFFFFFu);
    }
    frame.SetColor(0x80FFFFFF);
    // The corners keep their 8 and the middle takes the rest: 40 - 16 = 24 wide and 30 - 16 = 14
    // high. The last corner then starts at 100 + 8 + 24 = 132 and 200 + 8 + 14 = 222.
    frame.SetSize(HUD_SIZE(40, 30));
    const std::vector<LT_POLYGT4> big = Drawn(frame);
    EXPECT_TRUE(RectEqual(Rect(big[4]), HUD_RECT(108, 208, 24, 14)));
    EXPECT_TRUE(RectEqual(Rect(big[8]), HUD_RECT(132, 222, 8, 8)));
    EXPECT_EQ(big[4].verts[0].rgba, 0x80FFFFFFu);
    EXPECT_TRUE(RectEqual(frame.GetPieceRect(1, 1), HUD_RECT(8, 8, 24, 14)));
    EXPECT_TRUE(SizeEqual(frame.GetMinSize(), HUD_SIZE(16, 16)));
}

TEST_F(HUDSplitFrameTest, PiecesOfUnevenSizes)
{
    // Left column 4 wide, right 5; top row 3 high (middle 6, right 5), bottom 6.
    const int32_t widths[9] = {4, 2, 5, 4, 2, 5, 4, 2, 5};
    // The top pieces are 4, 6 and 5 high from left to right, the middle row 3 and the bottom row
    // 6.
    const int32_t heights[9] = {4, 6, 5, 3, 3, 3, 6, 6, 6};
    const HUDSplitStyle style = Style(widths, heights, nullptr);
    CHUDSplitFrame frame;
    frame.SetStyle(&style);
    frame.SetSize(HUD_SIZE(30, 40));
    // The border is measured on the edge pieces: 4 + 5 across, and the 6 of the top middle piece
    // plus the 6 of the bottom one down.
    EXPECT_TRUE(SizeEqual(frame.GetBorderSize(), HUD_SIZE(9, 12))) << "left + right, top + bottom edges";
    // Each column's middle piece starts below that column's top piece.
    EXPECT_EQ(frame.GetPieceRect(1, 0).y, 4);
    EXPECT_EQ(frame.GetPieceRect(1, 1).y, 6);
    EXPECT_EQ(frame.GetPieceRect(1, 2).y, 5);
    // The middle height comes from the left corners, 4 and 6, in the other columns too. It is 30
    // here although this column's top piece is 6 high.
    EXPECT_EQ(frame.GetPieceRect(1, 1).height, 40 - 4 - 6);
    EXPECT_EQ(frame.GetPieceRect(2, 2).y, 40 - 4 - 6 + 5);
    EXPECT_EQ(frame.GetPieceRect(0, 1).width, 30 - 4 - 5);
    frame.SetSize(HUD_SIZE(9, 40));
    EXPECT_EQ(frame.GetPieceRect(0, 1).width, 0) << "exactly the corners wide";
    // Unlike the border, the minimum height counts the left corners: 4 + 6 = 10.
    EXPECT_TRUE(SizeEqual(frame.GetMinSize(), HUD_SIZE(9, 10)));
}

TEST_F(HUDSplitFrameTest, StatesOutsideTheRangeKeepThePieces)
{
    const int32_t eights[9] = {8, 8, 8, 8, 8, 8, 8, 8, 8};
    HUDSplitStyle style = Style(eights, eights, nullptr);
    // State 2 gets narrower pieces, so a width of 2 or 8 tells which state the frame is using.
    for (HUDStylePiece& piece : style.states[2])
        piece.width = 2;
    CHUDSplitFrame frame;
    frame.SetStyle(&style);
    frame.SetSize(HUD_SIZE(30, 30));
    frame.SetState(2);
    EXPECT_EQ(frame.GetPieceRect(0, 0).width, 2);
    frame.SetState(9);
    frame.SetSize(HUD_SIZE(20, 30));
    EXPECT_EQ(frame.GetPieceRect(0, 0).width, 2);
    // 20 - 2 = 18: the new layout still uses the pieces of state 2. Those of state 0 would give
    // 12.
    EXPECT_EQ(frame.GetPieceRect(0, 2).x, 18) << "laid out again for the new size";
    frame.SetState(0);
    EXPECT_EQ(frame.GetPieceRect(0, 0).width, 8);
}

TEST_F(HUDSplitFrameTest, TheDefaultStyleAndTexture)
{
    CHUDSplitFrame frame;
    EXPECT_EQ(frame.GetStyle(), GetHUDRes()->GetSplitStyle(kHUDDefaultStyleId));
    frame.SetSize(HUD_SIZE(40, 40));
    m_Bed.Engine().ClearRecordedDraws();
    frame.Draw(HUD_POSITION(0, 0), HUD_RECT(0, 0, 800, 600));
    GetDrawBatcher()->Flush();
    const auto draws = m_Bed.Engine().GetRecordedDraws();
    // One draw for nine pieces, since they share a texture and the batcher joins them.
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].m_hTexture, frame.GetStyle()->states[0][0].texture);
    // The painted frame shows the fixture's piece colours.
    m_Bed.SetDrawHook([&] { frame.Draw(HUD_POSITION(0, 0), HUD_RECT(0, 0, 800, 600)); });
    // Drawing from the hook makes the frame part of a full bed frame. The three points lie in the
    // top left corner, the middle and the bottom right corner of the 40 x 40 frame.
    const CHudImage image = m_Bed.Rasterise(m_Bed.Frame());
    EXPECT_EQ(image.At(1, 1), 0xFFC0A000u);
    EXPECT_EQ(image.At(20, 20), 0xFF808080u);
    EXPECT_EQ(image.At(38, 38), 0xFFC0A080u);
}

TEST_F(HUDSplitFrameTest, BackgroundImages)
{
    HUDBGTextureSet set;
    for (int state = 0; state < kStateCount; ++state) {
        // Texture and u differ for each state, so a recorded quad shows which state was drawn:
        // state 2 has handle 0x120 and u 0.02.
        set.states[state] = HUDStylePiece{0, 0, 20, 12, 0.01f * float(state), 0.5f, 0.25f, 0.125f,
                                          reinterpret_cast<HTEXTURE>(uintptr_t(0x100 + state * 16))};
    }
    set.states[kStateHover].width = 3; // only the Normal piece gives the size
    CHUDBGImage image;
    EXPECT_EQ(image.GetStyle(), &GetHUDRes()->GetBGStyle(kHUDDefaultStyleId)->sets[0]);
    EXPECT_TRUE(SizeEqual(image.GetSize(), HUD_SIZE(32, 32)));
    image.SetStyle(&set);
    EXPECT_TRUE(SizeEqual(image.GetSize(), HUD_SIZE(20, 12)));

    auto draw = [&](const HUD_RECT& clip) {
        m_Bed.Engine().ClearRecordedDraws();
        EXPECT_EQ(image.Draw(HUD_POSITION(5, 6), clip), 1);
        GetDrawBatcher()->Flush();
        // at() throws when nothing was recorded, so a missing draw fails the test instead of
        // reading past the end.
        return m_Bed.Engine().GetRecordedDraws().at(0);
    };
    CRecordedDraw drawn = draw(HUD_RECT(0, 0, 800, 600));
    EXPECT_EQ(drawn.m_hTexture, set.states[0].texture);
    // Drawn at (5, 6) with the piece's own size, so the far corner is at 5 + 20 = 25 and 6 + 12 =
    // 18.
    EXPECT_EQ(drawn.m_Quads[0].verts[2].x, 25.0f);
    EXPECT_EQ(drawn.m_Quads[0].verts[2].y, 18.0f);
    image.SetState(kStateHover);
    drawn = draw(HUD_RECT(0, 0, 800, 600));
    EXPECT_EQ(drawn.m_hTexture, set.states[kStateHover].texture);
    EXPECT_FLOAT_EQ(drawn.m_Quads[0].verts[0].u, 0.02f);
    image.SetState(12);
    drawn = draw(HUD_RECT(0, 0, 800, 600));
    EXPECT_EQ(drawn.m_hTexture, set.states[kStateHover].texture) << "an unknown state keeps the picture";
    // A set size replaces the piece's 20 x 12. The image now spans x from 5 to 45, and the clip
    // that starts at 10 cuts only its left side.
    image.SetSize(HUD_SIZE(40, 10));
    image.SetColor(0x40FFFFFF);
    drawn = draw(HUD_RECT(10, 0, 800, 600));
    EXPECT_EQ(drawn.m_Quads[0].verts[0].x, 10.0f);
    EXPECT_EQ(drawn.m_Quads[0].verts[2].x, 45.0f);
    EXPECT_EQ(drawn.m_Quads[0].verts[0].rgba, 0x40FFFFFFu);
    image.m_bClip = false;
    drawn = draw(HUD_RECT(10, 0, 800, 600));
    EXPECT_EQ(drawn.m_Quads[0].verts[0].x, 5.0f);
    HUDTexturedQuad quad;
    // Clipping is still off, so the quad keeps its full width of 40 despite a clip rectangle 4
    // wide.
    EXPECT_EQ(image.GetQuad(quad, HUD_POSITION(1, 1), HUD_RECT(0, 0, 4, 4)), 1);
    EXPECT_EQ(quad.width, 40);

    CHUDBGImage empty;
    empty.SetStyle(nullptr);
    empty.SetState(-1);
    CHUDBGImage none;
    // An unknown state keeps the earlier picture only if there was one. This image has not yet
    // been drawn or given a valid state, so Draw returns 0 even though a default style exists.
    none.SetState(50);
    EXPECT_EQ(none.Draw(HUD_POSITION(0, 0), HUD_RECT(0, 0, 8, 8)), 0) << "never resolved: nothing";
}

TEST_F(HUDSplitFrameTest, ColorStateStartsFromTheDefaultStyle)
{
    CHUDColorState state;
    // The colour is opaque white at once, with no style or state set beforehand.
    EXPECT_EQ(state.GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(state.GetColorSet(), GetHUDRes()->GetColorStyle(kHUDDefaultStyleId)->colors[0]);
    EXPECT_EQ(state.m_State, 0);
}

} // namespace
