// The shrink frame's motion from the window to its control.
#include "ShellTestSupport.h"

#include "PnlShrink.h"

namespace {

using shelltest::ClientTest;

// Works the panel through a hand-advanced clock: Fly arms it with a start rectangle and a target
// window, KyvClockAdvance moves the time on, Render applies the motion, and Geometry reads the
// rectangle back. ComputeShrinkToCtrlStep, the arithmetic of the motion, is also checked directly,
// without a window or a clock.
class PnlShrinkTest : public ClientTest {
protected:
    void Geometry(CHUDWindow* window, int32_t& x, int32_t& y, int32_t& w, int32_t& h)
    {
        const HUD_POSITION at = window->GetScreenPos();
        const HUD_SIZE size = window->GetSize();
        x = at.x;
        y = at.y;
        w = size.width;
        h = size.height;
    }
    // What the world screen does for a closing window.
    static void Fly(CPnlShrink& panel, CHUDWindow* target, int32_t x, int32_t y, int32_t w, int32_t h)
    {
        // Position and size go in before Start, so the rectangle the motion begins from is already
        // in place.
        panel.SetPos(HUD_POSITION(x, y));
        panel.SetSize(HUD_SIZE(w, h));
        panel.SetTarget(target);
        panel.Start();
        panel.Show(true);
    }
    CHUDRenderMessage render{HUD_POSITION(), HUD_RECT(0, 0, 1024, 768), 0};
};

TEST_F(PnlShrinkTest, HalfWayAt015SecondsAndHiddenOnTheTargetAt03)
{
    CHUDWindow button(4, nullptr, -1, HUD_RECT()); // the toolbar button the panel shrinks to
    button.SetPos(HUD_POSITION(500, 700));
    button.SetSize(HUD_SIZE(40, 20));
    CPnlShrink panel;
    Fly(panel, &button, 100, 100, 440, 320);
    ASSERT_TRUE(panel.IsVisible());
    const struct {
        // Added to the clock rather than set, so the rows are read at 0, 150, 300 and 400 ms. At
        // 150 ms x is 100 + 400 / 2 = 300 and the width is 440 - 400 / 2 = 240.
        uint64_t afterMs;
        int32_t x, y, w, h;
        bool visible;
    } cases[] = {
        {0, 100, 100, 440, 320, true},
        {150, 300, 400, 240, 170, true},
        {150, 500, 700, 40, 20, false}, // 0.3 s
        {100, 500, 700, 40, 20, false}, // hidden panels are not moved again
    };
    int draws = 0;
    for (const auto& c : cases) {
        KyvClockAdvance(c.afterMs);
        draws += panel.Render(&render);
        int32_t x, y, w, h;
        Geometry(&panel, x, y, w, h);
        EXPECT_NEAR(x, c.x, 1) << c.afterMs;
        EXPECT_NEAR(y, c.y, 1) << c.afterMs;
        EXPECT_NEAR(w, c.w, 1) << c.afterMs;
        EXPECT_NEAR(h, c.h, 1) << c.afterMs;
        EXPECT_EQ(panel.IsVisible(), c.visible) << c.afterMs;
    }
    // The frame that reaches the target still counts as drawn although it hides the panel; the
    // fourth Render finds it hidden and adds 0.
    EXPECT_EQ(draws, 3);
    // The motion moved the frame but kept where it started.
    EXPECT_EQ(panel.GetStartPos().x, 100);
    EXPECT_EQ(panel.GetStartSize().height, 320);
}

TEST_F(PnlShrinkTest, MovesTowardsTargetsOnEitherSide)
{
    const struct {
        int32_t sx, sy, tx, ty;
        int32_t hx, hy; // half way
    } cases[] = {{100, 100, 500, 700, 300, 400}, {500, 700, 100, 100, 300, 400}, {0, 50, 80, 50, 40, 50}};
    for (const auto& c : cases) {
        // 0.15 s is half of the 0.3 s flight. The last row has equal y values, so one axis stands
        // still while the other moves.
        const ShrinkToCtrlStep step = ComputeShrinkToCtrlStep(c.sx, c.sy, 100, 100, c.tx, c.ty, 10, 10, 0.15f);
        EXPECT_NEAR(step.x, c.hx, 1) << c.sx;
        EXPECT_NEAR(step.y, c.hy, 1) << c.sy;
        EXPECT_FALSE(step.arrived);
    }
}

TEST_F(PnlShrinkTest, APanelOnItsTargetHidesAtOnce)
{
    // With no distance to cover the step has arrived at time 0, even though the sizes still
    // differ.
    const ShrinkToCtrlStep step = ComputeShrinkToCtrlStep(200, 300, 100, 80, 200, 300, 20, 10, 0.0f);
    EXPECT_TRUE(step.arrived);
    EXPECT_EQ(step.x, 200);
    EXPECT_EQ(step.y, 300);

    CHUDWindow button(4, nullptr, -1, HUD_RECT()); // the toolbar button the panel shrinks to
    button.SetPos(HUD_POSITION(200, 300));
    CPnlShrink panel;
    Fly(panel, &button, 200, 300, 100, 80);
    panel.Render(&render);
    EXPECT_FALSE(panel.IsVisible());
}

} // namespace
