// The roller: messages that stay, fade and go, a bounded list, pausing, the
// fixed text, drawing and its layout row.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDRes.h"
#include "HUDRoller.h"
#include "HUDScreen.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Each test gets its own screen, dialog and roller, lets time pass by asking the test bed for
// frames, then reads back the message list or the text decoded from a frame. The roller is set to
// hold three messages, each shown for 2 s and then faded for 1 s, and the tests count on those
// numbers.
class HUDRollerTest : public ::testing::Test {
protected:
    HUDRollerTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
        m_pRoller = new CHUDRoller(m_pDialog, 7, HUD_RECT(0, 40, 800, 100));
        m_pRoller->SetFontStyle(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
        m_pRoller->SetMaxMessage(3);
        m_pRoller->SetExistTime(2000);
        m_pRoller->SetFadeTime(1000);
    }
    // The top byte of the colour is its alpha. The index is not checked, so a test asserts the
    // list's size first.
    uint32_t Alpha(size_t index) const { return m_pRoller->GetMessages()[index].colour >> 24; }

    // Members are built before the constructor body runs, so the bed already exists when the body
    // uses the window manager and the resources.
    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    CHUDRoller* m_pRoller = nullptr;
};

TEST_F(HUDRollerTest, StartsWithoutATextObjectAndAMaximumOfNone)
{
    // No parent, font style or maximum is set here, which shows that messages can be added without
    // a text object.
    CHUDRoller bare(nullptr, 1, HUD_RECT(0, 0, 10, 10));
    EXPECT_EQ(bare.GetType(), kHUDTypeRoller);
    EXPECT_EQ(bare.GetText(), nullptr);
    EXPECT_EQ(bare.GetMaxMessage(), 0);
    EXPECT_TRUE(bare.IsCentred());
    // A maximum below 1 counts as 1.
    bare.AddMessage(u"a", 0xFFFFFFFF);
    bare.AddMessage(u"b", 0xFFFFFFFF);
    ASSERT_EQ(bare.GetMessages().size(), 1u);
    EXPECT_EQ(bare.GetMessages()[0].text, u"b");
}

TEST_F(HUDRollerTest, KeepsTheNewestUpToTheMaximum)
{
    // Four messages into room for three: "one", the oldest, is dropped, and the frame draws the
    // rest oldest first.
    for (const char16_t* text : {u"one", u"two", u"three", u"four"})
        m_pRoller->AddMessage(text, 0xFF00FF00);
    ASSERT_EQ(m_pRoller->GetMessages().size(), 3u);
    EXPECT_EQ(m_pRoller->GetMessages()[0].text, u"two");
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), (std::vector<std::u16string>{u"two", u"three", u"four"}));
}

TEST_F(HUDRollerTest, MessagesStayThenFadeThenGo)
{
    m_pRoller->AddMessage(u"notice", 0xC0112233);
    struct Step {
        uint32_t milliseconds; // frame length
        size_t count;
        uint32_t alpha;
    } steps[] = {
        {1000, 1, 0xC0}, // 1 s: its own alpha
        {900, 1, 0xC0},  // 1.9 s: not yet fading
        {600, 1, 127},   // 2.5 s: half the fade left
        {500, 0, 0},     // 3 s: gone
    };
    // The frame lengths add up, so 1000 + 900 + 600 is 2.5 s. Half of the 1 s fade is then left,
    // and the alpha is 127, half of 255 rounded down. It is not half of the message's own 0xC0,
    // which would be 96.
    for (const Step& s : steps) {
        m_Bed.Frame(s.milliseconds);
        ASSERT_EQ(m_pRoller->GetMessages().size(), s.count) << s.milliseconds;
        // After the last step the list is empty and there is no message to look at.
        if (s.count) {
            EXPECT_EQ(Alpha(0), s.alpha);
            EXPECT_EQ(m_pRoller->GetMessages()[0].colour & 0xFFFFFF, 0x112233u);
        }
    }
}

TEST_F(HUDRollerTest, APauseKeepsTheRemainingTimesAndAFixedTextHidesTheList)
{
    m_pRoller->AddMessage(u"held", 0xFFFFFFFF);
    m_Bed.Frame(1000);
    m_pRoller->SetFixedText(u"Fixed", 0xFFFF0000);
    m_pRoller->Pause();
    // Ten seconds of frames would outlast the message's 3 s several times over if the pause did
    // not hold its time.
    for (int i = 0; i < 10; ++i) {
        const CHudFrame& frame = m_Bed.Frame(1000);
        EXPECT_EQ(m_Bed.DecodeText(frame), std::vector<std::u16string>{u"Fixed"});
    }
    ASSERT_EQ(m_pRoller->GetMessages().size(), 1u);
    // An empty fixed text lets the list show again.
    m_pRoller->SetFixedText(u"", 0);
    m_pRoller->Resume();
    // 1 s had passed before the pause: 1.5 s more gives alpha 127.
    m_Bed.Frame(1500);
    ASSERT_EQ(m_pRoller->GetMessages().size(), 1u);
    EXPECT_EQ(Alpha(0), 127u);
    // LastFrame looks at the frame already drawn, so no more time passes for the message.
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.LastFrame()), std::vector<std::u16string>{u"held"});
}

TEST_F(HUDRollerTest, LinesStackDownwardCentredOrAtTheWindowsX)
{
    m_pRoller->AddMessage(u"ab", 0xFFFFFFFF);
    m_pRoller->AddMessage(u"abcd", 0xFFFFFFFF);
    const auto glyphs = m_Bed.DecodeGlyphs(m_Bed.Frame());
    ASSERT_EQ(glyphs.size(), 6u);
    // Two glyphs belong to "ab" and four to "abcd", so glyphs 0 and 1 make up the first line and
    // glyph 2 starts the second.
    const int32_t width0 = glyphs[0].m_Advance + glyphs[1].m_Advance;
    EXPECT_EQ(glyphs[0].m_OriginX, 400 - width0 / 2);
    EXPECT_LT(glyphs[0].m_OriginY, glyphs[2].m_OriginY);

    m_pRoller->SetCentred(false);
    const auto left = m_Bed.DecodeGlyphs(m_Bed.Frame());
    ASSERT_EQ(left.size(), 6u);
    EXPECT_EQ(left[0].m_OriginX, m_pDialog->GetScreenPos().x + 0);
}

TEST_F(HUDRollerTest, LayoutRowReadsItsThreeElements)
{
    TiXmlDocument doc;
    doc.Parse("<HUDRoller id=\"5\" name=\"r\"><Rect x=\"1\" y=\"2\" width=\"60\" height=\"20\"/>"
              "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10001\"/>"
              "<Caption>IDS_OK</Caption><MaxMessage>4</MaxMessage><ExistTime>1500</ExistTime>"
              "<FadeTime>250</FadeTime></HUDRoller>");
    // The cast gives null both when nothing was created and when the control is of another type.
    auto* roller = dynamic_cast<CHUDRoller*>(GetFactoryMgr()->CreateControl(doc.RootElement(), m_pDialog));
    ASSERT_NE(roller, nullptr);
    EXPECT_EQ(roller->GetMaxMessage(), 4);
    // The row gives times in milliseconds and the getters return seconds: 1500 becomes 1.5.
    EXPECT_FLOAT_EQ(roller->GetExistTime(), 1.5f);
    EXPECT_FLOAT_EQ(roller->GetFadeTime(), 0.25f);
    ASSERT_NE(roller->GetText(), nullptr);
    EXPECT_EQ(roller->GetText()->GetFont(), GetHUDRes()->GetFontStyle(10001));
    // The row's caption does not become the fixed text.
    EXPECT_EQ(roller->GetFixedText(), u"");
    TiXmlDocument lower;
    // Element names are matched by case, so "HUDroller" creates no control.
    lower.Parse("<HUDroller id=\"6\" name=\"r\"><Rect x=\"1\" y=\"2\" width=\"60\" height=\"20\"/>"
                "<Style color=\"10000\" background=\"10000\" split=\"10000\" font=\"10000\"/></HUDroller>");
    EXPECT_EQ(GetFactoryMgr()->CreateControl(lower.RootElement(), m_pDialog), nullptr);
}

} // namespace
