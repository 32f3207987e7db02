// The number edit box: digits only, by typing, pasting and setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "HUDDialog.h"
#include "HUDNumberEditBox.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Each test drives a real number box inside a dialog and screen, then compares its text, value and
// recorded events. The handlers append event numbers to m_Events in order of arrival, so a test
// can check both how often and in what order they came. No font style is set here, because one
// test needs the box without it; the others set one before any input.
class HUDNumberEditBoxTest : public ::testing::Test {
protected:
    HUDNumberEditBoxTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
        m_pScreen->SetFocusWindow(m_pDialog);
        m_pBox = new CHUDNumberEditBox(m_pDialog, 7, HUD_RECT(100, 100, 160, 24));
        // The handlers go on before the box gets the focus, so any of these four events raised by
        // focusing would be recorded too.
        for (int32_t event : {101, 113, 114, 115})
            m_pBox->AddEventHandler(this, event, [this, event](CHUDMessage*) { m_Events.push_back(event); });
        m_pDialog->SetFocusChild(m_pBox);
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    CHUDNumberEditBox* m_pBox = nullptr;
    std::vector<int32_t> m_Events;
};

TEST_F(HUDNumberEditBoxTest, HasNoDisplayUntilAFontStyleIsSet)
{
    EXPECT_EQ(m_pBox->GetType(), kHUDTypeNumberEditBox);
    EXPECT_EQ(m_pBox->GetDisplay(), nullptr);
    EXPECT_EQ(m_pBox->SetText(u"12"), 0);
    m_pBox->SetFontStyle(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
    EXPECT_EQ(m_pBox->SetText(u"12"), 1);
    EXPECT_EQ(m_pBox->GetValue(), 12);
}

TEST_F(HUDNumberEditBoxTest, TakesOnlyDigitsFromEverySource)
{
    m_pBox->SetFontStyle(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
    // The expected result stays -1 for rows that do not call SetText.
    struct Case {
        const char* what;
        std::function<void()> act;
        std::u16string want;
        int result = -1;
    };
    int result = -1;
    // The rows build on each other: typing leaves 42, the paste appends 12 to give 4212, two
    // refused inputs leave that whole, and 305 then replaces it. Reordering them changes the
    // expected texts.
    const Case cases[] = {
        {"typed", [&] { m_Bed.Type(u"4a-2"); }, u"42"},
        {"pasted", [&] { GetHUDSystem()->SetClipboardText(u"1x2"); m_Bed.KeyDown(17); m_Bed.PressKey(86); m_Bed.KeyUp(17); }, u"4212"},
        {"a text with a letter", [&] { result = m_pBox->SetText(u"7b"); }, u"4212", 0},
        {"a negative value", [&] { m_pBox->SetValue(-5); }, u"4212"},
        {"a value", [&] { m_pBox->SetValue(305); }, u"305"},
        {"an empty text", [&] { result = m_pBox->SetText(u""); }, u"", 1},
    };
    for (const Case& c : cases) {
        // Without this reset, the 0 from the refused text would still be there when the negative
        // value row expects -1.
        result = -1;
        c.act();
        EXPECT_EQ(m_pBox->GetText(), c.want) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
    }
    // Letters never reach the filter.
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), 114), 4);
    // The last row left the text empty, which reads as the value 0.
    EXPECT_EQ(m_pBox->GetValue(), 0);
}

TEST_F(HUDNumberEditBoxTest, EnterAndEscapeStillWork)
{
    m_pBox->SetFontStyle(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
    m_Bed.Type(u"9\r\x1b");
    // The whole list is compared, so an extra event or a changed order fails as well.
    EXPECT_EQ(m_Events, (std::vector<int32_t>{114, 115, 101, 113}));
    EXPECT_FALSE(m_pBox->GetFocus());
    EXPECT_EQ(m_pBox->GetValue(), 9);
}

} // namespace
