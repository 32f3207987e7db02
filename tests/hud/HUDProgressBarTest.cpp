// The progress bar: its values and ranges, what a frame draws of it (fill,
// second bar, caption) for hostile fill areas and empty ranges, cursor
// dragging, and its layout row.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDProgressBar.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HUDWindowProbe.h"
#include "HudTestBed.h"

namespace {

// Checks a progress bar first through its return values and then through what a recorded frame
// shows of it. The fixture builds a screen with one dialog, and the drawing tests place a bar at
// (100, 100), render a frame and measure the horizontal extent of the quads that carry a given
// texture. Those measurements work only if the fill, the second bar and the background use
// different textures, so the tests assign styles with that in mind. Dragging is driven by
// simulated mouse input and read back from the recorded events, and the last test builds bars from
// XML rows.
class HUDProgressBarTest : public ::testing::Test {
protected:
    HUDProgressBarTest()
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

TEST_F(HUDProgressBarTest, ValuesClampToTheirRanges)
{
    // This bar has no parent and lives on the stack, since only its numbers are looked at and no
    // frame is drawn.
    CHUDProgressBar bar(nullptr, 1, HUD_RECT(0, 0, 100, 20), 0, 0);
    struct Case {
        // The rows form a chain: the setter returns the value it replaces, so each old equals the
        // now of the row before, and the first 50 is the value a new bar starts with. Reordering
        // the rows breaks the test.
        int32_t set, old, now;
    } cases[] = {{150, 50, 100}, {-5, 100, 0}, {30, 0, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(bar.SetProgress(c.set), c.old);
        EXPECT_EQ(bar.GetProgress(), c.now);
    }
    bar.SetProgressRange(0, 40, 25);
    // The step returns the old value, 30, and 30 + 25 = 55 is cut to the new maximum of 40.
    EXPECT_EQ(bar.ProgressStepIt(), 30);
    EXPECT_EQ(bar.GetProgress(), 40);
    EXPECT_EQ(bar.SetProgressStep(3), 25);

    int32_t low = 0, high = 0;
    // An empty range is widened by one, so 5 to 5 becomes 5 to 6 and a division by its length
    // stays possible.
    bar.SetCursorRange(5, 5, 1);
    bar.GetCursorRange(low, high);
    EXPECT_EQ(low, 5);
    EXPECT_EQ(high, 6);
    bar.SetCursorRange(INT32_MAX, INT32_MAX, 1); // no overflow at the top
    bar.GetCursorRange(low, high);
    EXPECT_LT(low, high);
    // The cursor lands on the centre piece of the default frame (corners 4):
    // 92 pixels wide.
    bar.SetCursorRange(0, 10, 1);
    EXPECT_EQ(bar.SetCursorProgess(20), 50); // the old value, kept by SetCursorRange
    EXPECT_EQ(bar.GetCursorProgess(), 10);
    bar.SetCursorProgess(5);
    // Half of the range falls on half of the track: 5 / 10 of 92 is 46. The track is the fill
    // area, which starts at 4 and is 100 - 2 * 4 = 92 wide.
    EXPECT_EQ(bar.GetCursorOffset(), 46);
    EXPECT_EQ(bar.GetFillRect().x, 4);
    EXPECT_EQ(bar.GetFillRect().width, 92);
}

// The horizontal extent of the quads drawn with a texture, or (0, 0).
std::pair<float, float> Extent(const CHudFrame& frame, HTEXTURE texture)
{
    // Starting values beyond any coordinate in use. If no quad matches they stay crossed, left
    // greater than right, and the function returns (0, 0), which the tests read as not drawn.
    float left = 1e9f, right = -1e9f;
    for (const CRecordedDraw& draw : frame.m_Draws)
        if (draw.m_Kind == EDrawKind::TexturedQuads && draw.m_hTexture == texture)
            for (const LT_POLYGT4& q : draw.m_Quads)
                for (const LT_VERTGT& v : q.verts) {
                    left = std::min(left, v.x);
                    right = std::max(right, v.x);
                }
    return left > right ? std::pair<float, float>(0, 0) : std::pair<float, float>(left, right);
}

TEST_F(HUDProgressBarTest, FrameDrawingHandlesHostileFillAreasAndEmptyRanges)
{
    // The fill and the second bar get textures of their own, so each can be
    // told apart from the background frame.
    const HUDSplitStyle* fixture = GetHUDRes()->GetSplitStyle(10000);
    // Local copies, so their textures can be swapped without touching the shared style sheet. The
    // bars get pointers to them and are deleted inside the loop, while the copies still exist.
    HUDSplitStyle fill = *fixture, extra = *fixture;
    for (auto& state : fill.states)
        for (auto& piece : state)
            piece.texture = GetHUDRes()->GetBGStyle(10000)->sets[0].states[0].texture;
    for (auto& state : extra.states)
        for (auto& piece : state)
            piece.texture = GetHUDRes()->GetBGStyle(1)->sets[0].states[0].texture;
    // Equal textures would merge the two extents and make the measurements below meaningless.
    ASSERT_NE(fill.states[0][0].texture, extra.states[0][0].texture);

    // With a default rectangle the fill area runs from 4 to 96. Half of its 92 pixels is 46, so
    // the fill ends at 50 and the second bar takes the next 18, to 68. An area starting at 10 with
    // a huge width is cut at the window edge to 90 pixels; half is 45, giving 10 to 55 and then 55
    // to 73. An area that starts outside the window or has a negative width suppresses the caption
    // too, while an empty range suppresses only the two bars.
    struct Case {
        const char* what;
        int32_t value, minimum, maximum;
        HUD_RECT fillRect;
        std::pair<float, float> fill, extra; // relative to the bar; (0, 0): nothing drawn
        bool caption;
    } cases[] = {
        {"half", 50, 0, 100, HUD_RECT(), {4, 50}, {50, 68}, true},
        {"empty fill", 0, 0, 100, HUD_RECT(), {0, 0}, {4, 22}, true},
        {"full fill, no room", 100, 0, 100, HUD_RECT(), {4, 96}, {0, 0}, true},
        {"empty range", 7, 7, 7, HUD_RECT(), {0, 0}, {0, 0}, true},
        {"fill left of the window", 50, 0, 100, HUD_RECT(-1, 0, 10, 10), {0, 0}, {0, 0}, false},
        {"fill below the window", 50, 0, 100, HUD_RECT(0, 20, 10, 10), {0, 0}, {0, 0}, false},
        {"negative width", 50, 0, 100, HUD_RECT(2, 2, -1, 10), {0, 0}, {0, 0}, false},
        {"too wide, cut to the window", 50, 0, 100, HUD_RECT(10, 2, INT32_MAX, 30), {10, 55}, {55, 73}, true},
    };
    for (const Case& c : cases) {
        auto* bar = new CHUDProgressBar(m_pDialog, 5, HUD_RECT(100, 100, 100, 20), 1, 0);
        bar->SetProgressStyle(&fill);
        bar->SetExtraBarStyle(&extra);
        // The range goes in before the value, because setting a value clamps it to the range in
        // force.
        bar->SetProgressRange(c.minimum, c.maximum, 1);
        bar->SetProgress(c.value);
        bar->SetFillRect(c.fillRect);
        bar->SetCaption(u"Go");
        const CHudFrame& frame = m_Bed.Frame();
        const float x = float(bar->GetScreenPos().x);
        // Shifts an extent to the bar's own left edge but passes (0, 0) through, since subtracting
        // from it would turn "not drawn" into a false position.
        auto relative = [x](std::pair<float, float> e) {
            return e == std::pair<float, float>(0, 0) ? e : std::pair<float, float>(e.first - x, e.second - x);
        };
        EXPECT_EQ(relative(Extent(frame, fill.states[0][0].texture)), c.fill) << c.what;
        EXPECT_EQ(relative(Extent(frame, extra.states[0][0].texture)), c.extra) << c.what;
        bool captionSeen = false;
        for (const std::u16string& line : m_Bed.DecodeText(frame))
            captionSeen |= line.find(u"Go") != std::u16string::npos;
        EXPECT_EQ(captionSeen, c.caption) << c.what;
        // The next case puts its bar at the same place with the same id and textures, so the old
        // one must be gone before the next frame.
        m_pDialog->DeleteChild(bar);
    }
    // ShowCaption(0) hides the caption.
    auto* bar = new CHUDProgressBar(m_pDialog, 5, HUD_RECT(100, 100, 100, 20), 1, 0);
    bar->SetCaption(u"Go");
    bar->ShowCaption(0);
    for (const std::u16string& line : m_Bed.DecodeText(m_Bed.Frame()))
        EXPECT_EQ(line.find(u"Go"), std::u16string::npos);
}

// A hidden bar is left out of its dialog's draw and comes back on the frame
// it is shown, drawn as a bar made shown; a subclass with a draw of its own
// is still visited while hidden.
TEST_F(HUDProgressBarTest, AHiddenBarIsDrawnAgainOnTheFrameItIsShown)
{
    const HUD_RECT rect(100, 100, 100, 20);
    // Both bars of this test come from the same recipe, so their pixels can differ only through
    // what is done to them afterwards.
    auto make = [&] {
        auto* bar = new CHUDProgressBar(m_pDialog, 5, rect, 1, 0);
        bar->SetProgressRange(0, 100, 1);
        bar->SetProgress(40);
        bar->SetCaption(u"Go");
        return bar;
    };
    ProbeLog log;
    // The probe is a subclass that logs its render calls. It stays hidden for the whole test, and
    // its entries show whether the dialog still visits it.
    auto* probe = new CProbe<CHUDProgressBar>(&log, "P", m_pDialog, 6, HUD_RECT(100, 200, 100, 20), 0, 0);
    probe->Show(false);
    const CHudImage empty = m_Bed.Rasterise(m_Bed.Frame());

    CHUDProgressBar* bar = make();
    bar->Show(false);
    EXPECT_EQ(m_Bed.Rasterise(m_Bed.Frame()).m_Pixels, empty.m_Pixels);
    // The value changes while the bar is hidden. The image after showing must have 70 in it and
    // not the 40 from before, which the comparison with a fresh bar at 70 confirms.
    bar->SetProgress(70);
    bar->Show(true);
    const CHudImage shown = m_Bed.Rasterise(m_Bed.Frame());
    EXPECT_NE(shown.m_Pixels, empty.m_Pixels);
    m_pDialog->DeleteChild(bar);

    CHUDProgressBar* fresh = make();
    fresh->SetProgress(70);
    EXPECT_EQ(m_Bed.Rasterise(m_Bed.Frame()).m_Pixels, shown.m_Pixels);
    // One entry for each of the four frames rendered in this test.
    EXPECT_EQ(Entries(log, "P render").size(), 4u);
}

TEST_F(HUDProgressBarTest, ImageModeDrawsTheBarPictureCentredAndShortened)
{
    auto* bar = new CHUDProgressBar(m_pDialog, 5, HUD_RECT(100, 100, 100, 20), 1, 1);
    bar->SetBGStyle(GetHUDRes()->GetBGStyle(10000));
    const HUDBGStyle* barStyle = GetHUDRes()->GetBGStyle(1);
    bar->m_FrameMode = 0;
    // The picture is smaller than the 100 by 20 bar, so centring it leaves (100 - 60) / 2 = 20
    // pixels on the left.
    bar->m_ImageBarSize = HUD_SIZE(60, 10);
    bar->SetCaption(u"Go");
    // Without a bar style nothing is drawn at all.
    EXPECT_EQ(Extent(m_Bed.Frame(), GetHUDRes()->GetBGStyle(10000)->sets[0].states[0].texture),
              (std::pair<float, float>(0, 0)));
    bar->SetImageBarStyle(barStyle);
    // The left edge stays at 20 and only the width follows the value: 50 percent of 60 is 30,
    // giving 20 to 50, and the full value gives 20 to 80. The empty range 3 to 3 draws no picture,
    // yet the background still spans the whole bar, from 100 to 200.
    struct Case {
        int32_t value, minimum, maximum;
        std::pair<float, float> image; // relative to the bar; (0, 0): not drawn
    } cases[] = {{50, 0, 100, {20, 50}}, {100, 0, 100, {20, 80}}, {3, 3, 3, {0, 0}}};
    for (const Case& c : cases) {
        bar->SetProgressRange(c.minimum, c.maximum, 1);
        bar->SetProgress(c.value);
        const CHudFrame& frame = m_Bed.Frame();
        std::pair<float, float> image = Extent(frame, barStyle->sets[0].states[0].texture);
        if (image != std::pair<float, float>(0, 0))
            image = {image.first - 100, image.second - 100};
        EXPECT_EQ(image, c.image) << c.value;
        EXPECT_EQ(Extent(frame, GetHUDRes()->GetBGStyle(10000)->sets[0].states[0].texture),
                  (std::pair<float, float>(100, 200)));
        for (const std::u16string& line : m_Bed.DecodeText(frame))
            EXPECT_EQ(line.find(u"Go"), std::u16string::npos); // no caption in this mode
    }
}

TEST_F(HUDProgressBarTest, DraggingTheCursorClampsToTheTrackAndReportsEveryMove)
{
    auto* bar = new CHUDProgressBar(m_pDialog, 5, HUD_RECT(100, 100, 100, 20), 0, 1);
    std::vector<std::pair<int32_t, int32_t>> seen; // (event, data)
    // The cast to the notify message is made for event 122 only, whose data is the cursor value.
    // Event 8 is logged with -1 as a marker.
    bar->AddEventHandler(&seen, 122, [&seen](CHUDMessage* m) {
        seen.push_back({122, int32_t(static_cast<CHUDNotifyMessage*>(m)->GetData())});
    });
    bar->AddEventHandler(&seen, 8, [&seen](CHUDMessage* m) { seen.push_back({m->GetType(), -1}); });
    const int32_t x = bar->GetScreenPos().x, y = bar->GetScreenPos().y + 5;
    m_Bed.MouseMove(x + 50, y);
    // The press itself already moves the cursor: 50 * 100 / 92 is 54.3, reported as 54.
    m_Bed.LeftDown(x + 50, y); // 50 / 92 of 0..100
    EXPECT_TRUE(bar->IsDragging());
    EXPECT_EQ(GetWindowManager()->GetCapture(), bar);
    // The bar holds the capture since the press, so moves outside its rectangle still reach it and
    // clamp to 100 or 0.
    m_Bed.MouseMove(x + 300, y); // past the right end
    m_Bed.MouseMove(x + 310, y); // no change, still reported
    m_Bed.MouseMove(x - 50, y);  // past the left end
    m_Bed.LeftUp(x - 50, y);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{122, 54}, {122, 100}, {122, 100}, {122, 0}, {8, -1}}));
    EXPECT_FALSE(bar->IsDragging());
    EXPECT_EQ(GetWindowManager()->GetCapture(), nullptr);

    // Snapping re-places the cursor from its value and keeps the raw offset.
    seen.clear();
    bar->SetCursorRange(0, 10, 1);
    // With the range 0 to 10 the press at 50 gives 5.4, cut to 5. Snapping then puts the cursor at
    // 5 / 10 of 92, which is 46, while the snap offset stays at the raw 50.
    bar->SetSnapToValue(1);
    m_Bed.LeftDown(x + 50, y);
    m_Bed.LeftUp(x + 50, y);
    EXPECT_EQ(seen.front(), (std::pair<int32_t, int32_t>{122, 5}));
    EXPECT_EQ(bar->GetSnapOffset(), 50);
    EXPECT_EQ(bar->GetCursorOffset(), 46);

    // A track without width gives the cursor minimum, not a division by zero.
    seen.clear();
    // The frame corners take 4 pixels on each side, so a bar 8 pixels wide has a track of width 0.
    auto* narrow = new CHUDProgressBar(m_pDialog, 6, HUD_RECT(100, 200, 8, 20), 0, 1);
    narrow->SetCursorRange(3, 9, 1);
    narrow->AddEventHandler(&seen, 122, [&seen](CHUDMessage* m) {
        seen.push_back({122, int32_t(static_cast<CHUDNotifyMessage*>(m)->GetData())});
    });
    m_Bed.LeftDown(narrow->GetScreenPos().x + 4, narrow->GetScreenPos().y + 5);
    m_Bed.LeftUp(narrow->GetScreenPos().x + 4, narrow->GetScreenPos().y + 5);
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, int32_t>>{{122, 3}}));
}

TEST_F(HUDProgressBarTest, TheLayoutRowReadsFillAreaFlagsAndSecondBarStyle)
{
    // A rejected row comes back as null, and the cast keeps it null, so callers can test the
    // result directly.
    auto create = [&](const std::string& body) {
        const std::string text = "<HUDProgressBar id=\"5\" name=\"bar\"><Rect x=\"1\" y=\"2\" width=\"100\" height=\"20\"/>"
                                 "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>" +
                                 body + "</HUDProgressBar>";
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        return static_cast<CHUDProgressBar*>(GetFactoryMgr()->CreateControl(doc.RootElement(), m_pDialog));
    };
    CHUDProgressBar* bar = create(
        "<Caption>IDS_OK</Caption><ProgressStyle color=\"10000\" background=\"10000\" split=\"2110\" font=\"10000\"/>"
        "<ProgressPos x=\"3\" y=\"4\"/><ProgressSize width=\"50\" height=\"6\"/><ShowCaption>0</ShowCaption>"
        "<ShowCursor>1</ShowCursor><ClipCursor>1</ClipCursor><CursorAlignVCenter>0</CursorAlignVCenter>"
        "<Events><OnDragCursor>f</OnDragCursor></Events><PropDynamic name=\"PEBS\" datatype=\"2\" datavalue=\"2111\"/>");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetType(), 30);
    EXPECT_EQ(bar->GetCaption(), u"OK");
    EXPECT_EQ(bar->GetProgressStyle()->id, 2110);
    EXPECT_EQ(bar->GetFillRect().x, 3);
    EXPECT_EQ(bar->GetFillRect().width, 50);
    EXPECT_EQ(bar->IsCaptionShown(), 0);
    EXPECT_EQ(bar->IsCursorShown(), 1);
    EXPECT_EQ(bar->m_ClipCursor, 1);
    EXPECT_EQ(bar->m_CursorVCenter, 0);
    // The handler named in the Events element is tied to the dialog as its script owner.
    EXPECT_EQ(bar->GetEventHandler(122)->scriptOwner, m_pDialog);
    ASSERT_NE(bar->GetExtraBarStyle(), nullptr);
    // The second bar's style comes from the integer property PEBS, whose value 2111 is used as a
    // split style id.
    EXPECT_EQ(bar->GetExtraBarStyle()->id, 2111);

    // Incomplete groups change nothing; a wrong event name fails the load.
    CHUDProgressBar* plain = create("<ProgressStyle color=\"10000\" split=\"2110\"/><ProgressPos x=\"3\" y=\"4\"/>"
                                    "<ProgressSize width=\"50\"/>");
    ASSERT_NE(plain, nullptr);
    // The ProgressStyle row here lacks the background and font attributes, so its split id 2110 is
    // not taken up. ProgressSize lacks a height, so the fill area keeps width 0 even though its
    // position is complete.
    EXPECT_NE(plain->GetProgressStyle(), GetHUDRes()->GetSplitStyle(2110));
    EXPECT_EQ(plain->GetFillRect().width, 0);
    EXPECT_EQ(plain->GetExtraBarStyle(), nullptr);
    // OnClick is not an event name this control accepts, and one such name rejects the whole row.
    EXPECT_EQ(create("<Events><OnClick>f</OnClick></Events>"), nullptr);
}

} // namespace
