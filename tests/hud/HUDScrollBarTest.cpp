// The scroll bar: range checks and snapping, the thumb's size and place,
// clicks on each part, thumb drags (also without free track), and both
// orientations.
#include <gtest/gtest.h>

#include "HUDDialog.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDScrollBar.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

class HUDScrollBarTest : public ::testing::Test {
protected:
    HUDScrollBarTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
        // Arrows 16 x 16, grip 16 x 8 (vertical) from the fixture texture.
        m_Style = *GetHUDRes()->GetBGStyle(10000);
        const HUDStylePiece piece = m_Style.sets[0].states[0];
        for (int set = 0; set < 3; ++set) {
            m_Style.sets[set] = HUDBGTextureSet();
            m_Style.sets[set].states[0] = piece;
            m_Style.sets[set].states[0].width = 16;
            m_Style.sets[set].states[0].height = set == 2 ? 8 : 16;
        }
    }

    // A vertical bar 16 wide with a track of 200 (232 high) at (100, 50).
    CHUDScrollBar* Vertical()
    {
        auto* bar = new CHUDScrollBar(m_pDialog, 7, HUD_RECT(100, 50, 40, 232), true);
        bar->SetBGStyle(&m_Style);
        bar->SetSize(HUD_SIZE(40, 232));
        bar->AddEventHandler(&m_Seen, 122, [this](CHUDMessage* m) {
            m_Seen.push_back(int32_t(static_cast<CHUDNotifyMessage*>(m)->GetData()));
        });
        return bar;
    }
    void ClickAt(CHUDScrollBar* bar, int32_t along)
    {
        const HUD_POSITION at = bar->GetScreenPos();
        m_Bed.Click(at.x + 8, at.y + along);
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    HUDBGStyle m_Style;
    std::vector<int32_t> m_Seen;
};

TEST_F(HUDScrollBarTest, RangesAreCheckedAndPositionsSnapToTheGrid)
{
    CHUDScrollBar* bar = Vertical();
    EXPECT_EQ(bar->GetSize().width, 16); // the arrow's width wins over the requested one
    EXPECT_EQ(bar->GetThumbSize().height, 20); // a tenth of the track
    EXPECT_EQ(bar->SetScrollRange(0, 100, 10, 10), 1);
    struct Snap {
        int32_t set, want;
    } snaps[] = {{37, 30}, {95, 90}, {-5, 0}, {INT32_MAX, 90}, {INT32_MIN, 0}};
    for (const Snap& s : snaps) {
        bar->SetScrollPos(s.set);
        EXPECT_EQ(bar->GetScrollPos(), s.want) << s.set;
    }
    bar->SetScrollPos(40);
    struct Range {
        int32_t minimum, maximum, page, step;
    } refused[] = {{0, 10, 11, 1}, {5, 5, 1, 1}, {0, 10, 0, 1}, {0, 10, 5, 0}, {INT32_MIN, INT32_MAX, 1, 1}};
    for (const Range& r : refused) {
        if (r.minimum == INT32_MIN) {
            // The whole int range is a valid range; it must not overflow.
            EXPECT_EQ(bar->SetScrollRange(r.minimum, r.maximum, r.page, r.step), 1);
            bar->SetScrollRange(0, 100, 10, 10);
            bar->SetScrollPos(40);
            continue;
        }
        EXPECT_EQ(bar->SetScrollRange(r.minimum, r.maximum, r.page, r.step), 0)
            << r.minimum << " " << r.maximum << " " << r.page << " " << r.step;
        EXPECT_EQ(bar->GetScrollPos(), 40);
        EXPECT_EQ(bar->GetPageSize(), 10);
    }
    // A page equal to the range: the thumb fills the track, the position is 0.
    EXPECT_EQ(bar->SetScrollRange(0, 10, 10, 1), 1);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    EXPECT_EQ(bar->GetThumbSize().height, 200);
    EXPECT_TRUE(m_Seen.empty()); // no event from code

    // SetScrollMax stores only; the next snap brings the position back.
    bar->SetScrollRange(0, 100, 10, 1);
    bar->SetScrollPos(90);
    bar->SetScrollMax(50);
    EXPECT_EQ(bar->GetScrollPos(), 90);
    EXPECT_TRUE(bar->IsAtEnd());
    bar->SetScrollPos(90);
    EXPECT_EQ(bar->GetScrollPos(), 40);
}

TEST_F(HUDScrollBarTest, ClicksOnEachPartMoveByStepOrPage)
{
    CHUDScrollBar* bar = Vertical();
    bar->SetScrollPos(50); // thumb at 16 + 100, 20 long
    struct Case {
        const char* what;
        int32_t along; // from the bar's top
        int32_t part, position;
        std::vector<int32_t> events;
    } cases[] = {
        {"first arrow", 5, CHUDScrollBar::kFirstArrow, 49, {49}},
        {"track before the thumb", 30, CHUDScrollBar::kTrackBefore, 39, {39}},
        {"track after the thumb", 200, CHUDScrollBar::kTrackAfter, 49, {49}},
        {"second arrow", 225, CHUDScrollBar::kSecondArrow, 50, {50}},
        {"thumb", 16 + 100 + 5, CHUDScrollBar::kThumb, 50, {}},
    };
    for (const Case& c : cases) {
        m_Seen.clear();
        ClickAt(bar, c.along);
        EXPECT_EQ(bar->GetHitPart(), c.part) << c.what;
        EXPECT_EQ(bar->GetScrollPos(), c.position) << c.what;
        EXPECT_EQ(m_Seen, c.events) << c.what;
    }
    // The second arrow at the end does nothing.
    bar->SetScrollPos(90);
    m_Seen.clear();
    ClickAt(bar, 225);
    EXPECT_EQ(bar->GetScrollPos(), 90);
    EXPECT_TRUE(m_Seen.empty());
}

TEST_F(HUDScrollBarTest, DraggingTheThumbAcrossTheFreeTrackRunsTheWholeRange)
{
    CHUDScrollBar* bar = Vertical();
    const HUD_POSITION at = bar->GetScreenPos();
    m_Bed.MouseMove(at.x + 8, at.y + 20);
    m_Bed.LeftDown(at.x + 8, at.y + 20); // on the thumb at 16
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_EQ(GetWindowManager()->GetCapture(), bar);
    m_Bed.MouseMove(at.x + 8, at.y + 20 + 90); // half the free track (180)
    EXPECT_EQ(bar->GetScrollPos(), 45);
    m_Bed.MouseMove(at.x + 8, at.y + 20 + 180);
    EXPECT_EQ(bar->GetScrollPos(), 90);
    m_Bed.MouseMove(at.x + 8, at.y + 20 + 400); // beyond the end
    m_Bed.LeftUp(at.x + 8, at.y + 20 + 400);
    EXPECT_EQ(bar->GetScrollPos(), 90);
    EXPECT_EQ(m_Seen, (std::vector<int32_t>{45, 90}));
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(GetWindowManager()->GetCapture(), nullptr);

    // No free track and no span: the position has one value, no division.
    bar->SetScrollRange(0, 10, 10, 1);
    m_Seen.clear();
    m_Bed.LeftDown(at.x + 8, at.y + 100);
    EXPECT_TRUE(bar->IsDragging());
    m_Bed.MouseMove(at.x + 8, at.y + 150);
    m_Bed.LeftUp(at.x + 8, at.y + 150);
    EXPECT_EQ(bar->GetScrollPos(), 0);
    EXPECT_TRUE(m_Seen.empty());
}

TEST_F(HUDScrollBarTest, HorizontalBarsWorkAlongX)
{
    // Horizontal: the style's sizes as they are (arrows 16 x 16, grip 16 x 8).
    auto* bar = new CHUDScrollBar(m_pDialog, 9, HUD_RECT(100, 400, 232, 50), false);
    bar->SetBGStyle(&m_Style);
    bar->SetSize(HUD_SIZE(10, 50)); // too short: arrows + grip
    EXPECT_EQ(bar->GetSize().width, 48);
    EXPECT_EQ(bar->GetSize().height, 16);
    bar->SetSize(HUD_SIZE(232, 50));
    EXPECT_EQ(bar->GetThumbSize().width, 20);
    EXPECT_EQ(bar->GetThumbSize().height, 16);
    bar->SetScrollPos(45);
    EXPECT_EQ(bar->GetThumbOffset().x, 90);
    EXPECT_EQ(bar->GetThumbOffset().y, 0);
    const HUD_POSITION at = bar->GetScreenPos();
    m_Bed.Click(at.x + 5, at.y + 8); // first arrow
    EXPECT_EQ(bar->GetScrollPos(), 44);
    m_Bed.Click(at.x + 225, at.y + 8); // second arrow
    EXPECT_EQ(bar->GetScrollPos(), 45);
    m_Bed.Frame(); // draws without trouble in both orientations
}

} // namespace
