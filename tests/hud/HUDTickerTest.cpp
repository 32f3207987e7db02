// The ticker: the caption's place over time, one event 125 per finished
// pass, a still caption at speed 0, and its layout element.
#include <gtest/gtest.h>

#include <cmath>

#include "HUDDialog.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDTicker.h"
#include "HudTestBed.h"

namespace {

// Drives a ticker by hand through a controlled clock and checks where its caption stands and how
// often it reports a finished pass. MakeTicker attaches a handler that counts event 125 in
// m_Passes; Step advances the clock, renders once and only then reads the caption's x offset,
// which the draw updates. The expected places follow from the 100-pixel box, the speed in pixels
// per second and the time since the pass or caption began.
class HUDTickerTest : public ::testing::Test {
protected:
    HUDTickerTest() : m_Dialog(nullptr, 100, HUD_RECT(0, 0, 800, 600)) {}

    CHUDTicker* MakeTicker(const std::u16string& caption, int32_t speed)
    {
        auto* ticker = new CHUDTicker(&m_Dialog, 5, HUD_RECT(50, 40, 100, 20));
        ticker->SetRollingSpeed(speed);
        ticker->SetCaption(caption);
        ticker->AddEventHandler(this, 125, [this](CHUDMessage* m) {
            EXPECT_EQ(m->GetType(), 125);
            ++m_Passes;
        });
        return ticker;
    }
    // The clock moves, then the ticker draws once.
    int32_t Step(CHUDTicker* ticker, uint32_t milliseconds)
    {
        m_Bed.AdvanceClock(milliseconds);
        CHUDRenderMessage message(HUD_POSITION(), HUD_RECT(0, 0, 800, 600), 0);
        ticker->Render(&message);
        return ticker->GetClientOffset().x;
    }

    CHudTestBed m_Bed;
    CHUDDialog m_Dialog;
    int m_Passes = 0;
};

TEST_F(HUDTickerTest, TheCaptionEntersOnTheRightAndEachPassEndsOnce)
{
    CHUDTicker* ticker = MakeTicker(u"Server news", 40);
    const int32_t width = ticker->GetText()->GetExtent().width;
    ASSERT_GT(width, 0);
    EXPECT_EQ(ticker->GetCaption(), u"Server news");
    EXPECT_EQ(ticker->GetText()->GetFormat(), 8u);
    // The place is box width - elapsed x speed, truncated.
    EXPECT_EQ(Step(ticker, 0), 100);
    EXPECT_EQ(Step(ticker, 500), 80);
    EXPECT_EQ(Step(ticker, 1000), 40);
    // The pass lasts (box + caption) / speed seconds in all.
    const uint32_t pass = uint32_t(std::ceil((100.0 + width) / 40.0 * 1000.0));
    // Stops 50 ms short of the end, 2 pixels at speed 40. The box alone takes 2500 ms, so the
    // unsigned subtraction cannot wrap.
    Step(ticker, pass - 1500 - 50);
    EXPECT_EQ(m_Passes, 0) << "the caption's end is still in the box";
    // This draw falls 50 ms past the end, yet the place is 100 and not 98: the excess is not
    // carried into the new pass.
    EXPECT_EQ(Step(ticker, 100), 100) << "a new pass starts at the right edge";
    EXPECT_EQ(m_Passes, 1);
    EXPECT_EQ(ticker->GetPasses(), 1);
    Step(ticker, 16);
    Step(ticker, 16);
    EXPECT_EQ(m_Passes, 1) << "once per pass, not once per frame";
    Step(ticker, pass);
    EXPECT_EQ(m_Passes, 2);
}

TEST_F(HUDTickerTest, ACaptionWiderThanTheBoxScrollsFullyThroughFirst)
{
    CHUDTicker* ticker = MakeTicker(u"A very long announcement that will not fit at all", 100);
    const int32_t width = ticker->GetText()->GetExtent().width;
    ASSERT_GT(width, 100);
    Step(ticker, 1000); // 100 pixels: the caption's start reached the left edge
    // At 100 pixels per second 10 ms is one pixel, so this leaves 5 pixels of caption in the box.
    Step(ticker, uint32_t(width) * 10 - 50);
    EXPECT_EQ(m_Passes, 0);
    EXPECT_LT(ticker->GetClientOffset().x, 0);
    Step(ticker, 100);
    EXPECT_EQ(m_Passes, 1);
}

TEST_F(HUDTickerTest, SpeedZeroKeepsTheCaptionOutsideTheBox)
{
    CHUDTicker* ticker = MakeTicker(u"Still", 0);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Step(ticker, 5000), 100);
    EXPECT_EQ(m_Passes, 0);
    // A new caption keeps the place and restarts the clock.
    ticker->SetRollingSpeed(10);
    ticker->SetCaption(u"Next");
    EXPECT_EQ(ticker->GetClientOffset().x, 100);
    // The loop's 100 seconds no longer count: one second at speed 10 moves the place 10 pixels.
    EXPECT_EQ(Step(ticker, 1000), 90);
    ticker->SetCaption(u"Again");
    EXPECT_EQ(ticker->GetClientOffset().x, 90) << "not reset";
    // Two seconds since the new caption give 100 - 20 = 80; counting from the earlier one would
    // give 70.
    EXPECT_EQ(Step(ticker, 2000), 80) << "the clock restarted with the caption";
    EXPECT_EQ(m_Passes, 0);
}

TEST_F(HUDTickerTest, HiddenOrCaptionlessTickersDrawNothingAndStayPut)
{
    auto* bare = new CHUDTicker(&m_Dialog, 6, HUD_RECT(0, 0, 100, 20));
    EXPECT_EQ(bare->GetCaption(), u"");
    EXPECT_EQ(Step(bare, 1000), 0);
    CHUDTicker* hidden = MakeTicker(u"x", 40);
    hidden->Show(false);
    // A visible ticker would stand at 100 - 40 = 60 after this second; 0 shows that the draw left
    // the offset alone.
    EXPECT_EQ(Step(hidden, 1000), 0);
}

} // namespace
