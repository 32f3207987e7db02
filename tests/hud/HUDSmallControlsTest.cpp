// The small controls: the resize grip, the blank and frame controls, and the
// timer label, driven on the test bed and built from their layout rows.
#include <gtest/gtest.h>

#include <tinyxml.h>

extern "C" {
#include <lua.h>
}

#include "HUDBlank.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDFrame.h"
#include "HUDResizeButton.h"
#include "HUDScreen.h"
#include "HUDText.h"
#include "HUDTimerLabel.h"
#include "HUDTips.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Each test gets one screen with an 800 x 600 dialog, and its controls are children of that
// dialog, built either with new or through the factory from a line of XML. Input and time reach
// them through the test bed: a pointer call changes state, capture or events at once, while a
// frame with a millisecond count lets time pass and draws. The tests then read captions, states
// and recorded events back from the controls.
class HUDSmallControlsTest : public ::testing::Test {
protected:
    HUDSmallControlsTest()
    {
        // Members are constructed before this body runs, so the test bed exists by the time the
        // window manager is first asked for.
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }

    CHUDWindow* Create(const std::string& tag, const std::string& body)
    {
        // The id is raised before use, so the first control gets 1 and no two share one. The name
        // stays "n" for each control, which the script export check relies on. The body goes in
        // unescaped and must be well-formed XML.
        const std::string text = "<" + tag + " id=\"" + std::to_string(++m_NextId) + "\" name=\"n\"><Rect x=\"1\" y=\"2\" width=\"60\" height=\"20\"/>"
                                 "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>" +
                                 body + "</" + tag + ">";
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        // The document owns the parsed elements and dies on return, so a control can't rely on
        // them after it is built.
        return GetFactoryMgr()->CreateControl(doc.RootElement(), m_pDialog);
    }

    int32_t m_NextId = 0;
    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

TEST_F(HUDSmallControlsTest, GripReportsTotalMovementSincePressAndClicksOnlyWhenNotMoved)
{
    auto* grip = new CHUDResizeButton(m_pDialog, 9, HUD_RECT(100, 100, 16, 16));
    EXPECT_EQ(grip->GetType(), 32);
    std::vector<std::string> seen;
    // The three handlers append to one list, so it records the order of events as well as their
    // number. The event number is captured by value because the loop variable changes.
    for (int32_t event : {6, 8, 107})
        grip->AddEventHandler(this, event, [&seen, event](CHUDMessage* m) {
            auto* n = static_cast<CHUDNotifyMessage*>(m);
            // Event 6 comes without a sender pointer; a handler can tell the grip only by its id,
            // 9.
            if (event == 6) {
                EXPECT_EQ(m->GetSender(), nullptr);
                EXPECT_EQ(m->GetSenderID(), 9);
                seen.push_back("6:" + std::to_string(n->GetInt(0)) + "," + std::to_string(n->GetInt(1)));
            } else {
                seen.push_back(std::to_string(event));
            }
        });
    // Offsets count from the press at (105, 105), not from the previous move: (115, 101) gives
    // 10,-4, and going back gives 0,0 rather than -10,4. That case also shows that a drag ending
    // where it began is still no click, as 8 and 107 stay away.
    struct Case {
        const char* what;
        std::vector<HUD_POSITION> moves;
        std::vector<std::string> want;
    } cases[] = {
        {"no move", {}, {"8", "107"}},
        {"there and back", {{115, 101}, {105, 105}}, {"6:10,-4", "6:0,0"}},
        {"far outside, captured", {{300, 400}}, {"6:195,295"}},
    };
    for (const Case& c : cases) {
        seen.clear();
        m_Bed.MouseMove(105, 105);
        m_Bed.LeftDown(105, 105);
        EXPECT_EQ(GetWindowManager()->GetCapture(), grip) << c.what;
        for (const HUD_POSITION& at : c.moves)
            m_Bed.MouseMove(at.x, at.y);
        // The release happens at the last pointer position, so it adds no movement of its own to
        // the list.
        m_Bed.LeftUp(c.moves.empty() ? 105 : c.moves.back().x, c.moves.empty() ? 105 : c.moves.back().y);
        EXPECT_EQ(seen, c.want) << c.what;
        EXPECT_EQ(GetWindowManager()->GetCapture(), nullptr) << c.what;
        EXPECT_FALSE(grip->IsDragging());
        EXPECT_FALSE(grip->IsLButtonPressed()) << c.what;
    }
}

TEST_F(HUDSmallControlsTest, FrameDrawsItsSplitStyleInTheControlState)
{
    auto* frame = new CHUDFrame(m_pDialog, 3, HUD_RECT(50, 50, 40, 30));
    EXPECT_EQ(frame->GetType(), 11);
    // The expected numbers are 0 at rest, 1 pressed, 2 hovered and 3 disabled. Disabled wins over
    // both hover and press.
    struct Case {
        const char* what;
        bool enabled;
        HUD_POSITION pointer;
        bool press;
        int32_t state;
    } cases[] = {
        {"at rest", true, {400, 400}, false, 0},
        {"hovered", true, {60, 60}, false, 2},
        {"pressed", true, {60, 60}, true, 1},
        {"disabled, hovered", false, {60, 60}, false, 3},
        {"disabled, pressed", false, {60, 60}, true, 3},
    };
    for (const Case& c : cases) {
        frame->Enable(c.enabled);
        m_Bed.MouseMove(c.pointer.x, c.pointer.y);
        if (c.press)
            m_Bed.LeftDown(c.pointer.x, c.pointer.y);
        m_Bed.Frame();
        EXPECT_EQ(frame->GetFrame().GetState(), c.state) << c.what;
        EXPECT_EQ(frame->GetFrame().GetSize().width, 40);
        // The button is let go only after the state has been read, and before the next case, which
        // would otherwise start with it held down.
        if (c.press)
            m_Bed.LeftUp(c.pointer.x, c.pointer.y);
    }
    // Alpha replaces just the top byte: white with 0x40 becomes 0x40FFFFFF, without waiting for
    // another frame.
    frame->SetAlpha(0x40);
    EXPECT_EQ(frame->GetFrame().GetColor(), 0x40FFFFFFu);

    // The blank control is a plain window: it takes the pointer and shows
    // its tooltip.
    auto* blank = new CHUDBlank(m_pDialog, 4, HUD_RECT(200, 200, 30, 30));
    EXPECT_EQ(blank->GetType(), 2);
    ASSERT_EQ(blank->SetTipsText(u"Blank", true), 1);
    m_Bed.MouseMove(210, 210);
    EXPECT_TRUE(blank->IsMouseOver());
    bool tip = false;
    // The tooltip may be any of the text lines drawn in the frame, so all of them are searched,
    // and for a part rather than an exact match.
    for (const std::u16string& line : m_Bed.DecodeText(m_Bed.Frame()))
        tip = tip || line.find(u"Blank") != std::u16string::npos;
    EXPECT_TRUE(tip);
}

TEST_F(HUDSmallControlsTest, TimerLabelCountsDownWhileDrawnAndThenShowsItsText)
{
    auto* timer = new CHUDTimerLabel(m_pDialog, 7, HUD_RECT(10, 10, 200, 20));
    EXPECT_EQ(timer->GetType(), 36);
    timer->SetFormatText(u"Ready");
    EXPECT_EQ(timer->GetCaption(), u"Ready");
    timer->SetTime(0);
    EXPECT_EQ(timer->GetCaption(), u"Ready") << "a time of 0 refreshes nothing";

    timer->SetTime(90);
    EXPECT_EQ(timer->GetCaption(), u"1\u520630\u79D2") << "the full duration at once";
    // The steps add up: after 1000, 1500, 30500, 89500 and 90500 ms, the whole seconds gone are 1,
    // 1, 30, 89 and 90. That leaves 89, 89, 60, 1 and 0 of the 90. A unit with the value 0 is left
    // out, so 60 shows the minute alone.
    struct Step {
        uint32_t ms;
        std::u16string caption;
    } steps[] = {
        {1000, u"1\u520629\u79D2"},
        {500, u"1\u520629\u79D2"}, // whole seconds only
        {29000, u"1\u5206"},
        {59000, u"1\u79D2"},
        {1000, u"Ready"},
    };
    m_Bed.Frame(0);
    for (const Step& s : steps) {
        m_Bed.Frame(s.ms);
        EXPECT_EQ(timer->GetCaption(), s.caption) << s.ms;
    }

    // Hidden, it keeps its caption and catches up when drawn again.
    timer->SetTime(10);
    timer->Show(false);
    m_Bed.Frame(3000);
    EXPECT_EQ(timer->GetCaption(), u"10\u79D2");
    timer->Show(true);
    // This frame adds no time, so the drop from 10 to 7 comes from the 3000 ms that passed while
    // the label was hidden. The count follows elapsed time, not the number of draws.
    m_Bed.Frame(0);
    EXPECT_EQ(timer->GetCaption(), u"7\u79D2");

    // Custom unit words and a unit limit.
    timer->SetUnitKeys("IDS_TIME_DAY", "IDS_TIME_HOUR", "IDS_CANCEL", "IDS_OK");
    // 10865 seconds are 3 hours, 1 minute and 5 seconds. The days are 0 and don't appear, and the
    // last two keys supply the words after 1 and 5.
    timer->SetTime(3 * 3600 + 65);
    EXPECT_EQ(timer->GetCaption(), u"3\u5C0F\u65F61Cancel5OK");
}

TEST_F(HUDSmallControlsTest, TimerLabelPutsTheRemainingTimeIntoItsTimeFormat)
{
    auto* timer = new CHUDTimerLabel(m_pDialog, 8, HUD_RECT(10, 40, 200, 20));
    timer->SetFormatText(u"Over");
    // The time is put in by plain text replacement. A format without "%s" is shown unchanged, and
    // an empty one gives an empty caption, not the bare time.
    struct Case {
        std::u16string format;
        std::u16string shown;
    } cases[] = {
        {u"Left %s!", u"Left 1\u520630\u79D2!"},
        {u"%s and %s", u"1\u520630\u79D2 and %s"}, // the first "%s" only
        {u"%d%% %s", u"%d%% 1\u520630\u79D2"},    // never handed to a formatter
        {u"No time", u"No time"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        timer->SetTimeFormat(c.format);
        timer->SetTime(90);
        EXPECT_EQ(timer->GetCaption(), c.shown);
    }
    timer->SetTimeFormat(u"Left %s");
    timer->SetTime(2);
    m_Bed.Frame(0);
    m_Bed.Frame(1000);
    EXPECT_EQ(timer->GetCaption(), u"Left 1\u79D2");
    m_Bed.Frame(1000);
    EXPECT_EQ(timer->GetCaption(), u"Over") << "the end text without the format";
}

TEST_F(HUDSmallControlsTest, LayoutRowsBuildTheSmallControls)
{
    // A type of -1 marks tags that must give no control. They differ from real ones only in the
    // case of one letter, so tags are matched case-sensitively.
    struct Case {
        std::string tag;
        int32_t type;
    } types[] = {{"HUDTimerLabel", 36}, {"HUDResizeButton", 32}, {"HUDBlank", 2}, {"HUDFrame", 11},
                 {"HUDtimerLabel", -1}, {"HUDframe", -1}};
    for (const Case& c : types) {
        CHUDWindow* w = Create(c.tag, "");
        if (c.type < 0)
            EXPECT_EQ(w, nullptr) << c.tag;
        else
            ASSERT_TRUE(w && w->GetType() == c.type) << c.tag;
    }
    // An empty caption still reaches the timer label's setter.
    auto* timer = static_cast<CHUDTimerLabel*>(Create("HUDTimerLabel", "<Caption></Caption>"));
    ASSERT_NE(timer, nullptr);
    EXPECT_NE(timer->GetText(), nullptr);
    // The caption from the layout is the end text, so with 61 seconds to run the label first shows
    // 1 and 1.
    auto* counting = static_cast<CHUDTimerLabel*>(
        Create("HUDTimerLabel", "<Caption>IDS_OK</Caption><TextAlign>1</TextAlign><Time>61</Time>"));
    ASSERT_NE(counting, nullptr);
    EXPECT_EQ(counting->GetCaption(), u"1\u52061\u79D2");
    // 100 seconds overshoot the 61 in a single frame; the label goes straight to its end text.
    m_Bed.Frame(100000);
    EXPECT_EQ(counting->GetCaption(), u"OK");
    // Only the bits under the mask 0x1F80 are compared: alignment 1 from the layout arrives as
    // 0x80.
    EXPECT_EQ(counting->GetTextAlign() & 0x1F80, 0x80u);

    auto* grip = static_cast<CHUDResizeButton*>(
        Create("HUDResizeButton", "<Caption>IDS_OK</Caption><ForceBGRender>1</ForceBGRender><Tips>IDS_CANCEL</Tips>"));
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->GetCaption(), u"OK");
    EXPECT_EQ(grip->GetForceBGRender(), 1);
    ASSERT_NE(grip->GetTips(), nullptr);
    EXPECT_EQ(static_cast<CHUDTips*>(grip->GetTips())->GetText(), u"Cancel");
    // None of the three binds events: an "Events" child is not read.
    EXPECT_NE(Create("HUDResizeButton", "<Events><OnClick>f</OnClick></Events>"), nullptr);

    // They export to the parent's script state.
    m_pDialog->CreateScriptState();
    lua_State* state = m_pDialog->GetScriptState();
    for (const char* tag : {"HUDTimerLabel", "HUDResizeButton", "HUDBlank", "HUDFrame"}) {
        // All four controls export under the same name, so the global is cleared first; otherwise
        // the previous tag's object would make the check pass.
        lua_pushnil(state);
        lua_setglobal(state, "n");
        ASSERT_NE(Create(tag, "<ToLua>1</ToLua>"), nullptr);
        lua_getglobal(state, "n");
        EXPECT_TRUE(lua_isuserdata(state, -1)) << tag;
        // Empties the Lua stack, so the value read for one tag doesn't pile up under the next.
        lua_settop(state, 0);
    }
}

} // namespace
