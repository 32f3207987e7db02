// Push controls: the button, the check box and the radio button, driven by
// mouse input on the test bed, built from layouts, and drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include <tinyxml.h>

#include "HUDButton.h"
#include "HUDCheckBox.h"
#include "HUDContainer.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDFactoryMgr.h"
#include "HUDRadioButton.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// What a control raised: (event id, message type, payload word 0 or -1).
struct Raised {
    // The data is -1 when the message is no CHUDNotifyMessage. The defaulted comparison lets a
    // test compare a whole record in one EXPECT_EQ.
    int32_t event, type;
    int64_t data;
    bool operator==(const Raised&) const = default;
};

// The handlers keep the recorder's address, so it must stay where it is, neither copied nor moved,
// for as long as a window it listens to can raise events.
struct Recorder {
    std::vector<Raised> seen;
    void Listen(CHUDWindow* window, std::initializer_list<int32_t> events)
    {
        // The event id is captured per handler because it can differ from the message's type: a
        // check box's right release reaches the handler of event 10 with a message of type 109.
        for (int32_t event : events)
            window->AddEventHandler(this, event, [this, event](CHUDMessage* m) {
                auto* notify = dynamic_cast<CHUDNotifyMessage*>(m);
                seen.push_back({event, m->GetType(), notify ? int64_t(notify->GetData()) : -1});
            });
    }
};

// Hook is a free function with no object to write into, so its list is file-wide, and the fixture
// empties it before each test.
std::vector<int32_t> g_Hooked;
void Hook(CHUDWindow*, int32_t eventId)
{
    g_Hooked.push_back(eventId);
}

class HUDButtonTest : public ::testing::Test {
protected:
    // The dialog sits at (0, 0), so the rectangle of a control placed directly in it is also its
    // place on the screen. The hook is set last, after the list is cleared and the windows are
    // built.
    HUDButtonTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
        g_Hooked.clear();
        SetGlobalEventHook(Hook);
    }
    // The hook is global and would otherwise still be set in the next test. This body runs before
    // m_Bed is destroyed, so events raised during the bed's teardown no longer reach Hook.
    ~HUDButtonTest() override { SetGlobalEventHook(nullptr); }

    // A point three pixels in from the control's top left corner, worked out from its screen
    // position at each call.
    static HUD_POSITION Inside(CHUDWindow* w) { return {w->GetScreenPos().x + 3, w->GetScreenPos().y + 3}; }

    // The bed is a member, so it is built before the constructor's body asks for the window
    // manager and destroyed after the destructor's body has run.
    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

TEST_F(HUDButtonTest, ButtonReportsPressReleaseAndClickOnlyForPressesThatBeganOnIt)
{
    auto* button = new CHUDButton(m_pDialog, 7, HUD_RECT(100, 100, 80, 24));
    // The label lies under the point used as outside: (310, 305) falls in its 300 to 350 by 300 to
    // 320. The press that begins elsewhere therefore lands on another control and not on the bare
    // dialog.
    new CHUDLabel(m_pDialog, 8, HUD_RECT(300, 300, 50, 20));
    button->GetProperties().SetInt("Sound_Click", 42);
    Recorder recorder;
    recorder.Listen(button, {7, 8, 9, 10, 107, 110, 111, 127});
    const HUD_POSITION outside{310, 305};

    struct Case {
        const char* what;
        bool startInside, right;
        std::vector<int32_t> events;
        std::vector<int32_t> sounds;
    } cases[] = {
        {"left press and release on it", true, false, {110, 7, 8, 127, 107}, {42}},
        {"press outside, release on it", false, false, {110}, {}},
        {"right press and release on it", true, true, {110, 9, 10, 127, 107}, {42}},
    };
    // In the second case the press goes to the label, the move onto the button raises 110, and the
    // release there raises neither 8 nor a click. The right button does click, with 9 and 10 in
    // place of 7 and 8.
    for (const Case& c : cases) {
        // The pointer leaves the button before the lists are cleared. Whatever leaving raises is
        // thus dropped, and the next move onto the button raises 110 anew in every case.
        m_Bed.MouseMove(outside.x, outside.y);
        recorder.seen.clear();
        g_Hooked.clear();
        const size_t soundsBefore = m_Bed.GetPlayedSounds().size();
        const HUD_POSITION down = c.startInside ? Inside(button) : outside;
        m_Bed.MouseMove(down.x, down.y);
        if (c.right) {
            m_Bed.RightClick(down.x, down.y);
        } else {
            m_Bed.LeftDown(down.x, down.y);
            // Only the press that began outside enters the button here. In the first case the
            // pointer is already on it, and the single 110 expected shows that moving to the same
            // place raises no second one.
            m_Bed.MouseMove(Inside(button).x, Inside(button).y);
            m_Bed.LeftUp(Inside(button).x, Inside(button).y);
        }
        std::vector<int32_t> events;
        for (const Raised& r : recorder.seen)
            events.push_back(r.event);
        EXPECT_EQ(events, c.events) << c.what;
        // The bed's list of sounds keeps growing, so only the part added since soundsBefore
        // belongs to this case.
        const std::vector<int32_t> sounds(m_Bed.GetPlayedSounds().begin() + long(soundsBefore),
                                          m_Bed.GetPlayedSounds().end());
        EXPECT_EQ(sounds, c.sounds) << c.what;
        // The lists with more than one event are those with a click. For them the hook must have
        // seen 127 exactly once and none of the other events; for the lone 110 it must have seen
        // nothing.
        EXPECT_EQ(g_Hooked, c.events.size() > 1 ? std::vector<int32_t>{127} : std::vector<int32_t>{}) << c.what;
    }
    // The click notice carries the button and reaches the native handler only.
    recorder.seen.clear();
    button->Click();
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].type, 127);
    // A payload of -1 means the 107 message is not a CHUDNotifyMessage, unlike the message with
    // which a check box reports 109.
    EXPECT_EQ(recorder.seen[1], (Raised{107, 107, -1}));

    // Disabled: a programmatic click does nothing, not even the hook.
    recorder.seen.clear();
    g_Hooked.clear();
    button->Enable(false);
    button->Click();
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_TRUE(g_Hooked.empty());
}

// A left click raises 127 and then 109 with the new state as payload. A right click raises neither
// of these events: the new state arrives in a message of type 109 at the handler of event 10. The
// sound goes by the state being left, so 0 to 1 plays Sound_CheckFalse, here 2.
TEST_F(HUDButtonTest, CheckBoxTogglesWithItsSoundsAndReportsTheNewState)
{
    auto* box = new CHUDCheckBox(m_pDialog, 9, HUD_RECT(100, 100, 80, 24));
    box->GetProperties().SetInt("Sound_CheckTrue", 1);
    box->GetProperties().SetInt("Sound_CheckFalse", 2);
    Recorder recorder;
    recorder.Listen(box, {10, 109, 127});
    struct Case {
        const char* what;
        int32_t before;
        bool right, startInside;
        int32_t after;
        std::vector<Raised> raised;
        std::vector<int32_t> sounds;
    } cases[] = {
        {"left from 0", 0, false, true, 1, {{127, 127, -2}, {109, 109, 1}}, {2}},
        {"left from 1", 1, false, true, 0, {{127, 127, -2}, {109, 109, 0}}, {1}},
        {"right from 0", 0, true, true, 1, {{10, 109, 1}}, {2}},
        {"press outside", 0, false, false, 0, {}, {}},
    };
    for (const Case& c : cases) {
        m_Bed.MouseMove(500, 500);
        // The starting state is set before the records are cleared and the sounds counted, so
        // setting it cannot show up in the case's results.
        box->SetCheck(c.before);
        recorder.seen.clear();
        const size_t soundsBefore = m_Bed.GetPlayedSounds().size();
        const HUD_POSITION at = Inside(box);
        if (c.right)
            m_Bed.RightClick(at.x, at.y);
        else {
            const HUD_POSITION down = c.startInside ? at : HUD_POSITION(500, 500);
            m_Bed.LeftDown(down.x, down.y);
            m_Bed.MouseMove(at.x, at.y);
            m_Bed.LeftUp(at.x, at.y);
        }
        EXPECT_EQ(box->GetCheck(), c.after) << c.what;
        // The sizes must agree before the loop below indexes both lists; the assertion ends the
        // test otherwise.
        ASSERT_EQ(recorder.seen.size(), c.raised.size()) << c.what;
        for (size_t i = 0; i < c.raised.size(); ++i) {
            EXPECT_EQ(recorder.seen[i].event, c.raised[i].event) << c.what;
            EXPECT_EQ(recorder.seen[i].type, c.raised[i].type) << c.what;
            // A negative payload in the table, such as the -2 beside 127, means that the value is
            // not compared. The event and the type still are.
            if (c.raised[i].data >= 0) {
                EXPECT_EQ(recorder.seen[i].data, c.raised[i].data) << c.what;
            }
        }
        const std::vector<int32_t> sounds(m_Bed.GetPlayedSounds().begin() + long(soundsBefore),
                                          m_Bed.GetPlayedSounds().end());
        EXPECT_EQ(sounds, c.sounds) << c.what;
    }
    // SetCheck is silent; centring needs a caption.
    recorder.seen.clear();
    EXPECT_EQ(box->SetCheck(1), 1);
    EXPECT_TRUE(recorder.seen.empty());
    // With no caption yet, the request is dropped and not remembered: the flag reads 0 here and
    // becomes 1 only when asked for again after SetCaption.
    box->SetForceTextCenter(1);
    EXPECT_EQ(box->GetForceTextCenter(), 0);
    box->SetCaption(u"Hi");
    box->SetForceTextCenter(1);
    EXPECT_EQ(box->GetForceTextCenter(), 1);
    EXPECT_EQ(box->GetCaption(), u"Hi");
}

TEST_F(HUDButtonTest, RadioButtonsActPerParentAndGroup)
{
    // Each of the others differs from a in one way or none: b shares its parent and group, c has
    // another group, d has another parent, and check is not a radio button. All four start
    // checked, so any wrong uncheck shows.
    auto* other = new CHUDContainer(m_pDialog, 50, HUD_RECT(400, 0, 300, 300));
    auto* a = new CHUDRadioButton(m_pDialog, 1, HUD_RECT(10, 10, 60, 20));
    auto* b = new CHUDRadioButton(m_pDialog, 2, HUD_RECT(10, 40, 60, 20));
    auto* c = new CHUDRadioButton(m_pDialog, 3, HUD_RECT(10, 70, 60, 20));
    auto* d = new CHUDRadioButton(other, 4, HUD_RECT(10, 10, 60, 20));
    auto* check = new CHUDCheckBox(m_pDialog, 5, HUD_RECT(10, 100, 60, 20));
    // The group must be set before the checks below. In b's group, checking c would uncheck b, and
    // the test would no longer see b lose its check to a.
    c->SetGroup(1);
    for (CHUDRadioButton* r : {b, c, d})
        r->SetCheck(1);
    check->SetCheck(1);
    // The two buttons have different sounds, so the 8 expected below shows that the last sound
    // played came from the button selected and not from the one unchecked.
    b->GetProperties().SetInt("Sound_CheckTrue", 9);
    a->GetProperties().SetInt("Sound_CheckTrue", 8);
    Recorder recorder;
    recorder.Listen(a, {108, 109, 127});
    recorder.Listen(b, {108, 109, 127});

    // Selecting a: only b (same parent, same group) is unchecked; the press
    // may begin elsewhere.
    m_Bed.LeftDown(600, 500);
    // The press began at (600, 500), on the bare dialog. A push button raises no click for such a
    // press, but a radio button is selected by the release alone.
    m_Bed.MouseMove(Inside(a).x, Inside(a).y);
    m_Bed.LeftUp(Inside(a).x, Inside(a).y);
    EXPECT_EQ(a->GetCheck(), 1);
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_EQ(c->GetCheck(), 1);
    EXPECT_EQ(d->GetCheck(), 1);
    EXPECT_EQ(check->GetCheck(), 1);
    // The recorder listens to both a and b, so exactly two records mean that b lost its check
    // without raising anything.
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].type, 127);
    EXPECT_EQ(recorder.seen[1], (Raised{109, 109, 1}));
    EXPECT_EQ(m_Bed.GetPlayedSounds().back(), 8);
    EXPECT_EQ(g_Hooked, std::vector<int32_t>{127});

    // Releasing on the checked one changes and raises nothing.
    recorder.seen.clear();
    // The sounds are counted as well, since a release on the checked button must also stay silent.
    const size_t sounds = m_Bed.GetPlayedSounds().size();
    m_Bed.Click(Inside(a).x, Inside(a).y);
    EXPECT_TRUE(recorder.seen.empty());
    EXPECT_EQ(m_Bed.GetPlayedSounds().size(), sounds);

    // SetCheck raises nothing; a double click raises 108.
    b->SetCheck(1);
    // The group rule holds for SetCheck too, not just for the mouse: checking b in code unchecks
    // a.
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_TRUE(recorder.seen.empty());
    m_Bed.DoubleClick(Inside(b).x, Inside(b).y);
    // Only the presence of 108 is asked for. Other records that the double click may leave are not
    // compared.
    bool doubled = false;
    for (const Raised& r : recorder.seen)
        doubled |= r.event == 108;
    EXPECT_TRUE(doubled);

    // Centring makes the caption; UTF-8 captions arrive intact.
    auto* e = new CHUDRadioButton(m_pDialog, 6, HUD_RECT(10, 130, 60, 20));
    // This differs from the check box, where the same call without a caption leaves centring off.
    // Here it creates the text object itself.
    e->SetForceTextCenter(1);
    ASSERT_NE(e->GetText(), nullptr);
    // The five bytes are UTF-8: C3 A9 is U+00E9, then a plain t, then C3 A9 again. They must
    // become three UTF-16 units, not five.
    e->SetCaptionA("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(e->GetCaption(), u"\u00E9t\u00E9");
}

// Quads whose texture is the fixture background, in draw order.
std::vector<LT_POLYGT4> TexturedQuads(const CHudFrame& frame)
{
    // The draw kind is the only filter; the texture is not compared. Callers must pick out their
    // quad by place and width. The quads are copied, so the list does not depend on the frame.
    std::vector<LT_POLYGT4> quads;
    for (const CRecordedDraw& draw : frame.m_Draws)
        if (draw.m_Kind == EDrawKind::TexturedQuads)
            quads.insert(quads.end(), draw.m_Quads.begin(), draw.m_Quads.end());
    return quads;
}

TEST_F(HUDButtonTest, BoxesAreCentredVerticallyFromTheSetOfTheirState)
{
    // Set 0: an 8 x 10 picture, set 1: 12 x 6, both from the fixture texture.
    const HUDBGStyle* fixture = GetHUDRes()->GetBGStyle(10000);
    ASSERT_NE(fixture, nullptr);
    // Changes go to a copy, so the shared style 10000 keeps its sizes. Set 1 is copied from set 0
    // to have the same texture, and only then gets its own width and height.
    HUDBGStyle style = *fixture;
    style.sets[0].states[0].width = 8;
    style.sets[0].states[0].height = 10;
    style.sets[1] = style.sets[0];
    style.sets[1].states[0].width = 12;
    style.sets[1].states[0].height = 6;

    // The height of 25 leaves a half pixel with both pictures, and the expected tops drop it: 7.5
    // becomes 7 and 9.5 becomes 9. For the box at y 100 that means quads at 107 unchecked and 109
    // checked.
    auto* box = new CHUDCheckBox(m_pDialog, 9, HUD_RECT(100, 100, 80, 25));
    auto* radio = new CHUDRadioButton(m_pDialog, 10, HUD_RECT(100, 200, 80, 25));
    for (CHUDWindow* w : {static_cast<CHUDWindow*>(box), static_cast<CHUDWindow*>(radio)}) {
        w->SetBGStyle(&style);
        w->SetSplitStyle(nullptr);
    }
    struct Case {
        int32_t checked;
        float width, top; // relative to the control
    } cases[] = {{0, 8, 7}, {1, 12, 9}}; // (25 - 10) / 2 = 7, (25 - 6) / 2 = 9
    for (const Case& c : cases) {
        box->SetCheck(c.checked);
        radio->SetCheck(c.checked);
        const std::vector<LT_POLYGT4> quads = TexturedQuads(m_Bed.Frame());
        // Both controls are drawn in the same frame. Their rows, at y 100 and y 200, keep one from
        // passing on the other's quad.
        for (CHUDWindow* w : {static_cast<CHUDWindow*>(box), static_cast<CHUDWindow*>(radio)}) {
            const HUD_POSITION at = w->GetScreenPos();
            bool found = false;
            // The first corner gives the quad's place, and the distance to the second gives its
            // width, 8 or 12, which tells set 0 from set 1.
            for (const LT_POLYGT4& q : quads)
                if (q.verts[0].x == float(at.x) && q.verts[0].y == float(at.y) + c.top &&
                    q.verts[1].x - q.verts[0].x == c.width)
                    found = true;
            EXPECT_TRUE(found) << w->GetType() << " checked " << c.checked;
        }
    }
}

TEST_F(HUDButtonTest, LayoutRowsBuildTheControlsAndReadTheirElements)
{
    // Builds a control's element with a rectangle and the fixture's styles; body adds the children
    // under test. The id is 5 each time, so the tests use the returned pointer and do not look
    // controls up by id.
    auto element = [](const std::string& tag, const std::string& body) {
        return "<" + tag + " id=\"5\" name=\"n\"><Rect x=\"1\" y=\"2\" width=\"60\" height=\"20\"/>"
               "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>" + body + "</" + tag + ">";
    };
    // The document is gone when this returns, while the control stays in the dialog. Whatever the
    // test reads from it later must have been taken over during creation.
    auto create = [&](const std::string& text) {
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        return GetFactoryMgr()->CreateControl(doc.RootElement(), m_pDialog);
    };
    // A type of -1 marks a tag that must create nothing. The last two differ from real tags only
    // in the case of one letter, so tag names are matched exactly.
    struct Case {
        std::string tag;
        int32_t type;
    } types[] = {{"HUDButton", 4}, {"HUDRadioButton", 31}, {"HUDCheckBox", 5}, {"HUDbutton", -1}, {"HUDCheckbox", -1}};
    for (const Case& c : types) {
        CHUDWindow* w = create(element(c.tag, ""));
        if (c.type < 0)
            EXPECT_EQ(w, nullptr) << c.tag;
        else
            ASSERT_TRUE(w && w->GetType() == c.type) << c.tag;
    }

    auto* button = static_cast<CHUDButton*>(
        create(element("HUDButton", "<Caption>IDS_OK</Caption><Sound_Click>17</Sound_Click>"
                                    "<ForceBGRender>1</ForceBGRender><Events><OnClick>f</OnClick></Events>")));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetCaption(), u"OK");
    EXPECT_EQ(button->GetForceBGRender(), 1);
    int32_t sound = 0;
    // GetInt returns whether the property exists and writes its value to sound, so both are
    // checked.
    EXPECT_TRUE(button->GetProperties().GetInt("Sound_Click", sound));
    EXPECT_EQ(sound, 17);
    // The OnClick element ends up as the handler of event 107, and its script owner is the dialog
    // the button was created in, not the button.
    EXPECT_EQ(button->GetEventHandler(107)->scriptOwner, m_pDialog);
    // An empty caption calls no setter: no caption object at all.
    auto* bare = static_cast<CHUDButton*>(create(element("HUDButton", "")));
    EXPECT_EQ(bare->GetText(), nullptr);
    // A check event on a button, or a click event on a check box, fails.
    const int32_t children = m_pDialog->GetChildCount();
    EXPECT_EQ(create(element("HUDButton", "<Events><OnChecked>f</OnChecked></Events>")), nullptr);
    EXPECT_EQ(create(element("HUDCheckBox", "<Events><OnClick>f</OnClick></Events>")), nullptr);
    EXPECT_EQ(m_pDialog->GetChildCount(), children);

    auto* box = static_cast<CHUDCheckBox*>(
        create(element("HUDCheckBox", "<Caption>IDS_OK</Caption><Checked>1</Checked><ForceTextCenter>1</ForceTextCenter>"
                                      "<Sound_CheckTrue>3</Sound_CheckTrue><Sound_CheckFalse>4</Sound_CheckFalse>"
                                      "<Events><OnChecked>g</OnChecked></Events>")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetCheck(), 1);
    // A check box ignores centring while it has no caption, so a 1 here also shows that the
    // caption was applied before ForceTextCenter.
    EXPECT_EQ(box->GetForceTextCenter(), 1);
    EXPECT_TRUE(box->GetProperties().GetInt("Sound_CheckFalse", sound));
    EXPECT_EQ(sound, 4);
    EXPECT_NE(box->GetEventHandler(109), nullptr);

    // StylePlus: the group's split style when colour, background and split
    // are named (font not needed), else the control's own split style.
    struct PlusCase {
        std::string body;
        int32_t want;
    } pluses[] = {
        {"<StylePlus color=\"10000\" background=\"10000\" split=\"2110\"/>", 2110},
        {"<StylePlus color=\"10000\" split=\"2110\"/>", 10000},
        {"", 10000},
    };
    // Each control's own split style is 10000 and the element asks for 2110, so the id tells which
    // one was taken. A missing background is enough to fall back to the control's own.
    for (const PlusCase& p : pluses) {
        auto* radio = static_cast<CHUDRadioButton*>(
            create(element("HUDRadioButton", "<Group>3</Group><Checked>1</Checked>" + p.body)));
        ASSERT_NE(radio, nullptr);
        ASSERT_NE(radio->GetStylePlus(), nullptr);
        EXPECT_EQ(radio->GetStylePlus()->id, p.want) << p.body;
        EXPECT_EQ(radio->GetGroup(), 3);
    }
}

} // namespace

namespace {

TEST_F(HUDButtonTest, ButtonDrawsFrameOrBackgroundAndColoursItsCaptionByState)
{
    HUDColorStyle colours;
    // The four colours differ in their last digit alone, enough to read the state back from a
    // decoded glyph.
    const uint32_t byState[4] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}; // normal, down, hover, disabled
    for (int state = 0; state < 4; ++state)
        colours.colors[0][state] = byState[state];
    auto* button = new CHUDButton(m_pDialog, 7, HUD_RECT(100, 100, 80, 24));
    button->SetColorStyle(&colours);
    button->SetBGStyle(GetHUDRes()->GetBGStyle(10000));
    button->SetSplitStyle(GetHUDRes()->GetSplitStyle(10000));
    button->SetCaption(u"Go");
    const HTEXTURE frameTexture = GetHUDRes()->GetSplitStyle(10000)->states[0][0].texture;
    const HTEXTURE bgTexture = GetHUDRes()->GetBGStyle(10000)->sets[0].states[0].texture;
    const HUD_POSITION at = Inside(button);

    // The poses build on one another and must run in this order. The press happens where the hover
    // case left the pointer, and the button is still held down when it is disabled, which is how
    // the last case shows that disabled wins.
    struct Case {
        const char* what;
        int32_t forceBG;
        std::function<void()> pose;
        uint32_t colour;
        HTEXTURE texture;
    } cases[] = {
        {"normal, frame", 0, [&] { m_Bed.MouseMove(500, 500); }, byState[0], frameTexture},
        {"hover, background", 1, [&] { m_Bed.MouseMove(at.x, at.y); }, byState[2], bgTexture},
        {"pressed", 0, [&] { m_Bed.LeftDown(at.x, at.y); }, byState[1], frameTexture},
        {"disabled wins over pressed", 0, [&] { button->Enable(false); }, byState[3], frameTexture},
    };
    for (const Case& c : cases) {
        button->SetForceBGRender(c.forceBG);
        c.pose();
        const CHudFrame& frame = m_Bed.Frame();
        // This list holds the colours read back from the frame and hides the style of the same
        // name. If the letter G is drawn more than once, the last one drawn is compared.
        std::vector<uint32_t> colours;
        for (const CHudDecodedGlyph& glyph : m_Bed.DecodeGlyphs(frame))
            if (glyph.m_Char == u'G')
                colours.push_back(glyph.m_Color);
        ASSERT_FALSE(colours.empty()) << c.what;
        EXPECT_EQ(colours.back(), c.colour) << c.what;
        // The control's own rectangle is covered by the chosen look.
        bool covered = false;
        // A quad counts when it has the expected texture and its first corner is the control's top
        // left corner. Its size is not checked.
        for (const CRecordedDraw& draw : frame.m_Draws)
            for (const LT_POLYGT4& q : draw.m_Quads)
                covered |= draw.m_hTexture == c.texture && q.verts[0].x == float(button->GetScreenPos().x) &&
                           q.verts[0].y == float(button->GetScreenPos().y);
        EXPECT_TRUE(covered) << c.what;
    }
    // Ends the press begun in the third case, which was held through the last one.
    m_Bed.LeftUp(at.x, at.y);
}

// A control resized and hovered between two frames draws its caption as one
// made at that size and hovered: nothing of the earlier frame's text layout
// or colour is kept.
TEST_F(HUDButtonTest, ControlsResizedAndHoveredBetweenFramesDrawAsFreshOnes)
{
    HUDColorStyle colours;
    const uint32_t byState[4] = {0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFF808080}; // normal, down, hover, disabled
    for (int state = 0; state < 4; ++state)
        colours.colors[0][state] = byState[state];
    colours.colors[0][kStateCooling] = 0xFF000000;
    // Each maker returns a new control with the same id in the same dialog, so the loop can treat
    // the three kinds alike. It must delete one control before making the next, or both would be
    // drawn.
    struct Case {
        const char* what;
        std::function<CHUDWindow*(const HUD_RECT&)> make;
    } cases[] = {
        {"button",
         [&](const HUD_RECT& rect) {
             auto* made = new CHUDButton(m_pDialog, 7, rect);
             made->SetCaption(u"Go");
             return made;
         }},
        {"label",
         [&](const HUD_RECT& rect) {
             auto* made = new CHUDLabel(m_pDialog, 7, rect);
             made->SetCaption(u"Go");
             made->SetTextAlign(kHUDCaptionCentred);
             return made;
         }},
        {"check box",
         [&](const HUD_RECT& rect) {
             auto* made = new CHUDCheckBox(m_pDialog, 7, rect);
             made->SetCaption(u"Go");
             // Set after the caption, because a check box without one ignores it.
             made->SetForceTextCenter(1);
             return made;
         }},
    };
    // Both rectangles start at the same corner, so (110, 110) lies inside the small and the large
    // one, and (600, 500) lies outside both. The same pointer moves serve for either size.
    const HUD_RECT small(100, 100, 80, 24), large(100, 100, 200, 60);
    const HUD_POSITION away(600, 500), over(110, 110);
    for (const Case& c : cases) {
        m_Bed.MouseMove(away.x, away.y);
        CHUDWindow* control = c.make(small);
        control->SetColorStyle(&colours);
        // This frame is drawn at the small size and not hovered, so that there is an earlier
        // layout and colour that could wrongly be kept. Without it the comparison below would
        // prove little.
        const CHudImage before = m_Bed.Rasterise(m_Bed.Frame());
        // The size and the hover change with no frame between them, so the next frame has to take
        // up both at once.
        control->SetSize(large.GetSize());
        m_Bed.MouseMove(over.x, over.y);
        const CHudImage changed = m_Bed.Rasterise(m_Bed.Frame());
        // Guards the comparison below: if the changes made no visible difference, equal pictures
        // would say nothing.
        EXPECT_NE(changed.m_Pixels, before.m_Pixels) << c.what;
        // The pointer leaves before the control is deleted, so the fresh one is not created under
        // it and is entered by a move of its own, as the first was.
        m_Bed.MouseMove(away.x, away.y);
        m_pDialog->DeleteChild(control);

        CHUDWindow* fresh = c.make(large);
        fresh->SetColorStyle(&colours);
        m_Bed.MouseMove(over.x, over.y);
        EXPECT_EQ(m_Bed.Rasterise(m_Bed.Frame()).m_Pixels, changed.m_Pixels) << c.what;
        m_Bed.MouseMove(away.x, away.y);
        m_pDialog->DeleteChild(fresh);
    }
}

} // namespace

namespace {

// A button's frame follows its state and its style from one frame to the
// next: hovered, it draws the hover pieces' picture; left, the normal one
// again; given another style, that style's picture.
TEST(HUDButtonFrames, StateAndStyleChangesShowOnTheNextFrame)
{
    CHudTestBed::Options options;
    // Booting is held back so that the pictures and the split style sheet are in place before Boot
    // is called.
    options.boot = false;
    CHudTestBed bed(options);
    // The sheet is written as one whole file, so the base styles go in first and the two new ones
    // are added to them.
    std::string splits = HudFixtures::BaseSplitStyles();
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF;
    for (const auto& [name, colour] : {std::pair<std::string, uint32_t>{"red", red}, {"green", green}, {"blue", blue}})
        bed.WriteImage("HUD/Textures/" + name + ".png", 16, 16, std::vector<uint32_t>(256, colour));
    // Style 2120: red while normal, green while hovered; style 2121: blue.
    std::string states = HudFixtures::SplitStyle(2120, "HUD\\Textures\\red.png", 4, 8);
    // The end is just past the closing tag, so the cut is the whole Normal element, and the same
    // offset serves below to insert the Hover element right behind it.
    const size_t from = states.find("<Normal"), to = states.find("</Normal>") + strlen("</Normal>");
    std::string hover = states.substr(from, to - from);
    // The first replacement renames the opening tag, and the next, searching from the end, renames
    // the closing one. Both work on a copy, so the offsets into states stay valid.
    hover.replace(hover.find("Normal"), strlen("Normal"), "Hover");
    hover.replace(hover.rfind("Normal"), strlen("Normal"), "Hover");
    hover.replace(hover.find("red"), strlen("red"), "green");
    states.insert(to, hover);
    splits += states + HudFixtures::SplitStyle(2121, "HUD\\Textures\\blue.png", 4, 8);
    bed.WriteFile("HUD/SplitStyle.xml", HudFixtures::Sheet(splits));
    ASSERT_EQ(bed.Boot(), 1);
    auto* screen = new CHUDScreen(1, "ScreenTest");
    GetWindowManager()->AddScreen(screen);
    GetWindowManager()->SetActiveScreen(1);
    auto* dialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
    screen->AddWindow(dialog);
    auto* button = new CHUDButton(dialog, 7, HUD_RECT(100, 100, 80, 24));
    button->SetSplitStyle(GetHUDRes()->GetSplitStyle(2120));
    const HTEXTURE redTexture = GetHUDRes()->GetSplitStyle(2120)->states[kStateNormal][0].texture;
    const HTEXTURE greenTexture = GetHUDRes()->GetSplitStyle(2120)->states[kStateHover][0].texture;
    // The checks below tell the states apart by texture, which works only if the two differ.
    ASSERT_NE(redTexture, greenTexture);

    // The frame's texture and the colour at the button's centre, each frame.
    const HUD_POSITION centre(button->GetScreenPos().x + 40, button->GetScreenPos().y + 12);
    // Draws one new frame per call. The texture is that of the last quad whose first corner is the
    // button's top left corner, or null if there is none. The colour is read from the rasterised
    // picture at (140, 112), the middle of the 80 x 24 button.
    auto drawn = [&] {
        const CHudFrame& frame = bed.Frame();
        HTEXTURE texture = nullptr;
        for (const CRecordedDraw& draw : frame.m_Draws)
            for (const LT_POLYGT4& quad : draw.m_Quads)
                if (quad.verts[0].x == float(button->GetScreenPos().x) &&
                    quad.verts[0].y == float(button->GetScreenPos().y))
                    texture = draw.m_hTexture;
        return std::pair(texture, bed.Rasterise(frame).At(uint32_t(centre.x), uint32_t(centre.y)));
    };
    bed.MouseMove(600, 500);
    EXPECT_EQ(drawn(), std::pair(redTexture, red)) << "normal";
    // A second frame with no change in between must give the same result as the first.
    EXPECT_EQ(drawn(), std::pair(redTexture, red)) << "normal, unchanged";
    bed.MouseMove(centre.x, centre.y);
    EXPECT_EQ(drawn(), std::pair(greenTexture, green)) << "hovered";
    bed.MouseMove(600, 500);
    EXPECT_EQ(drawn(), std::pair(redTexture, red)) << "left";
    // The pointer stays away and nothing but the style changes, so the blue of the new style's
    // normal state must come from this call alone.
    button->SetSplitStyle(GetHUDRes()->GetSplitStyle(2121));
    EXPECT_EQ(drawn(), std::pair(GetHUDRes()->GetSplitStyle(2121)->states[kStateNormal][0].texture, blue))
        << "another style";
}

} // namespace
