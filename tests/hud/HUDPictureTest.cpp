// Picture and image controls: the picture's events, state and alpha, the
// image's owned texture drawn at its own size, and their layout rows.
#include <gtest/gtest.h>

#include <algorithm>

#include <tinyxml.h>

#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDImage.h"
#include "HUDLabel.h"
#include "HUDPicture.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

extern "C" {
#include <lua.h>
}

namespace {

// Drives picture and image controls through a simulated engine and checks them from outside, by
// the events they raise, the quads recorded for a frame and the rasterised pixels. The constructor
// puts one screen and an 800 by 600 dialog into the window manager, and the tests hang their
// controls under that dialog, either with new or through the layout factory. Input goes in through
// the test bed, and a call to Frame yields the draws to search. Controls have to be configured
// before that call, because the recorded frame is what the assertions read.
class HUDPictureTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the bed already exists when the window
    // manager is asked for. The screen is registered first and then given the dialog; the fixture
    // keeps plain pointers and deletes neither.
    HUDPictureTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }

    // Wraps the body in a row with a fixed id, name, rectangle and default style, so a test spells
    // out only what differs. The result is null when the factory rejects the row. The XML document
    // is local and is gone when the caller gets the window.
    CHUDWindow* Create(const std::string& tag, const std::string& body)
    {
        const std::string text = "<" + tag + " id=\"5\" name=\"pic\"><Rect x=\"1\" y=\"2\" width=\"40\" height=\"20\"/>"
                                 "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/>" +
                                 body + "</" + tag + ">";
        TiXmlDocument doc;
        doc.Parse(text.c_str());
        return GetFactoryMgr()->CreateControl(doc.RootElement(), m_pDialog);
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
};

TEST_F(HUDPictureTest, PictureReportsClicksThatBeganOnItAndFollowsThePointer)
{
    auto* picture = new CHUDPicture(m_pDialog, 3, HUD_RECT(100, 100, 40, 40));
    // The label covers 300 to 340 on both axes, so the outside point (310, 310) lies over another
    // control and not over bare dialog.
    new CHUDLabel(m_pDialog, 4, HUD_RECT(300, 300, 40, 40));
    std::vector<int32_t> seen;
    // The address of the vector serves as the handler's owner key, and one lambda records all four
    // event numbers, so their relative order can be compared as well.
    for (int32_t event : {10, 107, 110, 111})
        picture->AddEventHandler(&seen, event, [&seen](CHUDMessage* m) { seen.push_back(m->GetType()); });
    const HUD_POSITION in(picture->GetScreenPos().x + 5, picture->GetScreenPos().y + 5);
    const HUD_POSITION out(310, 310);
    struct Case {
        const char* what;
        HUD_POSITION down, up;
        bool right;
        std::vector<int32_t> events;
    } cases[] = {
        {"click on it", in, in, false, {110, 107}},
        {"pressed on it, released elsewhere", in, out, false, {110, 111}},
        {"pressed elsewhere, released on it", out, in, false, {110}},
        {"right click on it", in, in, true, {110, 10}},
    };
    for (const Case& c : cases) {
        // Parks the pointer off the picture before the log is cleared. Whatever leaving raises
        // after the previous case is thrown away, and the next move enters the picture afresh,
        // which is why each expected list starts with 110.
        m_Bed.MouseMove(out.x, out.y);
        seen.clear();
        m_Bed.MouseMove(c.down.x, c.down.y);
        if (c.right) {
            m_Bed.RightClick(c.down.x, c.down.y);
        } else {
            m_Bed.LeftDown(c.down.x, c.down.y);
            m_Bed.MouseMove(c.up.x, c.up.y);
            m_Bed.LeftUp(c.up.x, c.up.y);
        }
        EXPECT_EQ(seen, c.events) << c.what;
    }

    // Alpha replaces the top byte only.
    picture->GetImage().SetColor(0xFF123456);
    picture->SetAlpha(128);
    // 128 is 0x80, so 0xFF123456 turns into 0x80123456.
    EXPECT_EQ(picture->GetImage().GetColor(), 0x80123456u);
}

TEST_F(HUDPictureTest, PictureDrawsItsStyleOrTheDefaultStretchedOverItself)
{
    auto* plain = new CHUDPicture(m_pDialog, 3, HUD_RECT(100, 100, 40, 30));
    auto* styled = new CHUDPicture(m_pDialog, 4, HUD_RECT(200, 100, 50, 20));
    styled->SetBGStyle(GetHUDRes()->GetBGStyle(1));
    auto* hidden = new CHUDPicture(m_pDialog, 5, HUD_RECT(300, 100, 10, 10));
    hidden->ShowImage(0);
    auto* elsewhere = new CHUDPicture(m_pDialog, 6, HUD_RECT(400, 100, 10, 10));
    elsewhere->SetRenderTarget(7);
    // Both the plain picture and the one sent to target 7 keep the default style, so they share
    // this texture and differ only in where it ends up.
    const HTEXTURE normal = GetHUDRes()->GetBGStyle(kHUDDefaultStyleId)->sets[0].states[0].texture;
    struct Case {
        CHUDPicture* picture;
        HTEXTURE onScreen; // null: nothing drawn at its place on the screen
        HTEXTURE inTarget; // null: nothing drawn into render target 7
    } cases[] = {
        {plain, normal, nullptr},
        {styled, GetHUDRes()->GetBGStyle(1)->sets[0].states[0].texture, nullptr},
        {hidden, nullptr, nullptr},
        {elsewhere, nullptr, normal},
    };
    const CHudFrame& frame = m_Bed.Frame();
    for (const Case& c : cases) {
        const HUD_POSITION at = c.picture->GetScreenPos();
        const HUD_SIZE size = c.picture->GetSize();
        HTEXTURE onScreen = nullptr, inTarget = nullptr;
        // A picture is recognised by its quad alone: corner 0 must equal its top left and corner 2
        // its bottom right. The plain one, at (100, 100) and 40 by 30, needs corners (100, 100)
        // and (140, 130), so an unstretched texture would not match. The conditional picks the
        // variable to assign, with -1 standing for the screen.
        for (const CRecordedDraw& draw : frame.m_Draws)
            for (const LT_POLYGT4& q : draw.m_Quads)
                if (q.verts[0].x == float(at.x) && q.verts[0].y == float(at.y) &&
                    q.verts[2].x == float(at.x + size.width) && q.verts[2].y == float(at.y + size.height))
                    (draw.m_RenderTarget == -1 ? onScreen : draw.m_RenderTarget == 7 ? inTarget : onScreen) =
                        draw.m_hTexture;
        EXPECT_EQ(onScreen, c.onScreen) << c.picture->GetID();
        EXPECT_EQ(inTarget, c.inTarget) << c.picture->GetID();
    }
}

// A picture bound to a render target switches the engine to it, draws its
// one quad at the target's depth and gives the screen back; the painted
// screen does not show it.
TEST_F(HUDPictureTest, PictureInARenderTargetDrawsOneQuadThereAndRestoresTheScreen)
{
    auto* target = new CHUDPicture(m_pDialog, 3, HUD_RECT(100, 100, 40, 30));
    target->SetRenderTarget(5);
    // Empties the call log after the setup, so the calls read below come from this frame.
    m_Bed.Engine().ClearClientCalls();
    const CHudFrame& frame = m_Bed.Frame();
    std::vector<CRecordedDraw> intoTarget;
    for (const CRecordedDraw& draw : frame.m_Draws)
        if (draw.m_RenderTarget != -1)
            intoTarget.push_back(draw);
    ASSERT_EQ(intoTarget.size(), 1u);
    EXPECT_EQ(intoTarget[0].m_RenderTarget, 5);
    ASSERT_EQ(intoTarget[0].m_Quads.size(), 1u);
    for (const LT_VERTGT& corner : intoTarget[0].m_Quads[0].verts)
        EXPECT_FLOAT_EQ(corner.z, 0.99999f);
    const std::vector<std::string> calls = m_Bed.Engine().GetClientCalls();
    // The search for the switch back to -1 starts at the switch to 5, so a screen switch made
    // earlier in the frame cannot satisfy it.
    const auto set = std::find(calls.begin(), calls.end(), "SetRenderTarget 5");
    ASSERT_NE(set, calls.end());
    EXPECT_NE(std::find(set, calls.end(), "SetRenderTarget -1"), calls.end());
    // Nothing of it reaches the painted screen: drawn on the screen instead,
    // the same quad would change its place.
    CHudFrame onScreen = frame, without = frame;
    // The counter-check: with every draw sent to the screen, the same pixel has to change,
    // otherwise the equality below would prove nothing.
    for (CRecordedDraw& draw : onScreen.m_Draws)
        draw.m_RenderTarget = -1;
    std::erase_if(without.m_Draws, [](const CRecordedDraw& draw) { return draw.m_RenderTarget != -1; });
    // (110, 110) lies inside the picture, which covers 100 to 140 across and 100 to 130 down.
    const uint32_t background = m_Bed.Rasterise(without).At(110, 110);
    EXPECT_EQ(m_Bed.Rasterise(frame).At(110, 110), background);
    EXPECT_NE(m_Bed.Rasterise(onScreen).At(110, 110), background);
}

TEST_F(HUDPictureTest, ImageDrawsItsOwnedTextureUnscaledAndReleasesIt)
{
    auto* image = new CHUDImage(m_pDialog, 8, HUD_RECT(50, 60, 100, 100));
    EXPECT_EQ(image->GetType(), 12);
    // Nothing to draw without a texture.
    const size_t before = m_Bed.Frame().m_Draws.size();
    // Larger than the 100 by 100 control across and down, so a quad of 256 by 128 shows that the
    // texture is neither scaled nor cut to the window.
    HTEXTURE first = m_Bed.Engine().CreateTexture(256, 128);
    HTEXTURE second = m_Bed.Engine().CreateTexture(4, 4);
    image->SetTexture(first);
    const CHudFrame& frame = m_Bed.Frame();
    EXPECT_EQ(frame.m_Draws.size(), before + 1);
    bool drawn = false;
    for (const CRecordedDraw& draw : frame.m_Draws)
        if (draw.m_hTexture == first) {
            ASSERT_EQ(draw.m_Quads.size(), 1u);
            const LT_POLYGT4& q = draw.m_Quads[0];
            const HUD_POSITION at = image->GetScreenPos();
            EXPECT_EQ(q.verts[0].x, float(at.x));
            EXPECT_EQ(q.verts[0].y, float(at.y));
            EXPECT_EQ(q.verts[2].x - q.verts[0].x, 256.0f);
            EXPECT_EQ(q.verts[2].y - q.verts[0].y, 128.0f);
            EXPECT_EQ(q.verts[2].u, 1.0f);
            EXPECT_EQ(q.verts[0].rgba, 0xFFFFFFFFu);
            drawn = true;
        }
    EXPECT_TRUE(drawn);

    // The same texture again is kept; a new one releases the old; the
    // destructor releases the last.
    CTextureSnapshot snapshot;
    image->SetTexture(first);
    ASSERT_TRUE(m_Bed.Engine().GetTexture(first, &snapshot));
    EXPECT_TRUE(snapshot.m_bAlive);
    image->SetTexture(second);
    m_Bed.Engine().GetTexture(first, &snapshot);
    EXPECT_FALSE(snapshot.m_bAlive);
    m_pDialog->DeleteChild(image);
    m_Bed.Engine().GetTexture(second, &snapshot);
    EXPECT_FALSE(snapshot.m_bAlive);
}

TEST_F(HUDPictureTest, LayoutRowsBuildPictureAndImageAndOnlyThePictureExports)
{
    // The script state has to exist before the row is built, so that the picture has somewhere to
    // export its name.
    m_pDialog->CreateScriptState();
    CHUDWindow* picture = Create("HUDPicture", "<Caption>IDS_OK</Caption><PropDynamic name=\"n\" datatype=\"2\" datavalue=\"4\"/>");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetType(), 29);
    int32_t number = 0;
    EXPECT_TRUE(picture->GetProperties().GetInt("n", number));
    lua_State* state = m_pDialog->GetScriptState();
    lua_getglobal(state, "pic");
    EXPECT_TRUE(lua_isuserdata(state, -1));
    lua_settop(state, 0);
    m_pDialog->DeleteChild(picture);
    // Sets the global to nil by hand, so the check after the image row sees only what that row
    // did.
    lua_pushnil(state);
    lua_setglobal(state, "pic");

    // Even with ToLua set to 1 the image leaves the global nil.
    CHUDWindow* image = Create("HUDImage", "<ToLua>1</ToLua>");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), 12);
    lua_getglobal(state, "pic");
    EXPECT_TRUE(lua_isnil(state, -1));
    lua_settop(state, 0);
    // Tag names are matched by case: HUDimage is not HUDImage and gives null.
    EXPECT_EQ(Create("HUDimage", ""), nullptr);
}

} // namespace
