// The arrow connector's paths and parts, and the label progress bar's
// layout and pointer events.
#include <gtest/gtest.h>

#include "HUDArrow.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDLabelProgressBar.h"
#include "HUDProgressBar.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

class HUDArrowTest : public ::testing::Test {
protected:
    HUDArrowTest()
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

TEST_F(HUDArrowTest, PathsPickTheirPartsByDirection)
{
    auto* arrow = new CHUDArrow(m_pDialog, 1, HUD_RECT());
    EXPECT_EQ(arrow->GetType(), 0);
    EXPECT_EQ(arrow->GetPartsMask(), 0u);
    // Every picture of the fixture has the default style's 32 x 32.
    const int32_t w = arrow->GetPictureSize(CHUDArrow::kBend5).width;
    const int32_t h = arrow->GetPictureSize(CHUDArrow::kBend5).height;
    const int32_t head = arrow->GetPictureSize(CHUDArrow::kHeadRight).width;
    const HUD_POSITION S(200, 300);
    struct Case {
        HUD_POSITION end;
        uint32_t mask;
        HUD_RECT window;
    } cases[] = {
        {{300, 300}, 0x108, {200, 300 - h / 2, 100, h}},
        {{300, 200}, 0x328, {200 - w / 2, 200 - h / 2, 100 + w / 2, h / 2 + 100}},
        {{300, 400}, 0x388, {200 - w / 2, 300, 100 + w / 2, 100 + h / 2}},
        {{200, 200}, 0x201, {200 - w / 2, 200, w, 100}},
        {{200, 400}, 0x202, {200 - w / 2, 300, w, 100}},
        {{200, 300}, 0, {200, 300, 0, 0}},
        {{100, 300}, 0x104, {100, 300 - h / 2, 100, h}},
        {{100, 200}, 0x314, {100, 200 - h / 2, w / 2 + 100, h / 2 + 100}},
        {{100, 400}, 0x344, {100, 300, w / 2 + 100, 100 + h / 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(arrow->BuildPath(S, c.end), c.mask != 0 ? 1 : 0);
        EXPECT_EQ(arrow->GetPartsMask(), c.mask) << c.end.x << "," << c.end.y;
        EXPECT_EQ(arrow->GetPos().x, c.window.x) << c.mask;
        EXPECT_EQ(arrow->GetPos().y, c.window.y) << c.mask;
        EXPECT_EQ(arrow->GetSize().width, c.window.width) << c.mask;
        EXPECT_EQ(arrow->GetSize().height, c.window.height) << c.mask;
    }
    // The parts of the rising right arrow: bend at the origin, the shafts
    // between, the head at the right end.
    arrow->BuildPath(S, HUD_POSITION(300, 200));
    const int32_t width = arrow->GetSize().width;
    EXPECT_EQ(arrow->GetPoint(CHUDArrow::kBend5).x, 0);
    EXPECT_EQ(arrow->GetPoint(CHUDArrow::kHeadRight).x, width - head);
    const HUD_RECT& vertical = arrow->GetShaftRect(1);
    EXPECT_EQ(vertical.y, h);
    EXPECT_EQ(vertical.height, 100 - h / 2);
    const HUD_RECT& horizontal = arrow->GetShaftRect(0);
    EXPECT_EQ(horizontal.x, w);
    EXPECT_EQ(horizontal.width, width - w - head);

    // Drawn: two pictures and two framed shafts, nothing while hidden.
    const size_t drawn = m_Bed.Frame().m_Draws.size();
    EXPECT_GT(drawn, 0u);
    arrow->Show(false);
    EXPECT_LT(m_Bed.Frame().m_Draws.size(), drawn);
}

TEST_F(HUDArrowTest, ConnectLinksTheFacingEdges)
{
    auto* arrow = new CHUDArrow(m_pDialog, 1, HUD_RECT());
    auto* a = new CHUDLabel(m_pDialog, 2, HUD_RECT(100, 100, 40, 20));
    auto* side = new CHUDLabel(m_pDialog, 3, HUD_RECT(300, 100, 40, 20));
    auto* below = new CHUDLabel(m_pDialog, 4, HUD_RECT(100, 300, 40, 20));
    auto* aboveRight = new CHUDLabel(m_pDialog, 5, HUD_RECT(200, 0, 40, 20));
    const int32_t h = arrow->GetPictureSize(CHUDArrow::kHeadRight).height;

    // Side by side: straight right from a's right edge to side's left edge.
    ASSERT_EQ(arrow->Connect(a, side), 1);
    EXPECT_EQ(arrow->GetPartsMask(), 0x108u);
    EXPECT_EQ(arrow->GetPos().x, 140);
    EXPECT_EQ(arrow->GetPos().y, 110 - h / 2);
    EXPECT_EQ(arrow->GetSize().width, 160);
    // And back: straight left.
    ASSERT_EQ(arrow->Connect(side, a), 1);
    EXPECT_EQ(arrow->GetPartsMask(), 0x104u);
    EXPECT_EQ(arrow->GetPos().x, 140);
    // Directly below: straight down from a's bottom to below's top.
    ASSERT_EQ(arrow->Connect(a, below), 1);
    EXPECT_EQ(arrow->GetPartsMask(), 0x202u);
    EXPECT_EQ(arrow->GetPos().y, 120);
    EXPECT_EQ(arrow->GetSize().height, 180);
    // Above and to the right, outside a's range: rises from a's top, bends
    // (bend 5) and ends at the target's left edge.
    ASSERT_EQ(arrow->Connect(a, aboveRight), 1);
    EXPECT_EQ(arrow->GetPartsMask(), 0x328u);
    EXPECT_EQ(arrow->GetPos().x + arrow->GetSize().width, 200);
    EXPECT_EQ(arrow->GetPos().y + arrow->GetSize().height, 100);
    // The same centre: no arrow.
    EXPECT_EQ(arrow->Connect(a, a), 0);
    EXPECT_EQ(arrow->Connect(a, nullptr), 0);
}

TEST_F(HUDArrowTest, LabelProgressBarLaysOutAndReportsThePointer)
{
    auto* control = new CHUDLabelProgressBar(m_pDialog, 7, HUD_RECT(50, 50, 300, 40));
    EXPECT_EQ(control->GetType(), 16);
    ASSERT_EQ(control->FindChildByID(5001), control->GetLabel());
    ASSERT_EQ(control->FindChildByID(5002), control->GetBar());
    control->SetLabelSize(HUD_SIZE(80, 40));
    control->SetBarSize(HUD_SIZE(200, 12));
    EXPECT_EQ(control->GetBar()->GetPos().x, 80);
    EXPECT_EQ(control->GetBar()->GetPos().y, 14);
    control->SetCaption(u"HP");
    EXPECT_EQ(control->GetLabel()->GetCaption(), u"HP");

    std::vector<int32_t> seen;
    for (int32_t event : {110, 111})
        control->AddEventHandler(this, event, [&seen, event, control](CHUDMessage* m) {
            EXPECT_EQ(m->GetSender(), control);
            seen.push_back(event);
        });
    m_Bed.MouseMove(10, 10);
    m_Bed.MouseMove(60, 60);
    m_Bed.MouseMove(200, 70);
    m_Bed.MouseMove(10, 10);
    EXPECT_EQ(seen, (std::vector<int32_t>{110, 111}));
    EXPECT_FALSE(control->GetBar()->IsMouseOver()) << "children get no pointer moves";
}

} // namespace
