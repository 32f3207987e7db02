// The masked edit box: asterisks on screen, the typed text for its callers,
// no copy or cut, paste as the edit box does it.
#include <gtest/gtest.h>

#include "HUDDialog.h"
#include "HUDPasswordEditBox.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDStyles.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// The tests type into, set and paste into a focused password box, then compare its two texts:
// GetText gives what was entered and the display's text gives the mask. The constructor sets a
// font style and the focus, so keys reach the box at once. The clipboard serves as a witness that
// copy and cut took nothing.
class HUDPasswordEditBoxTest : public ::testing::Test {
protected:
    HUDPasswordEditBoxTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
        m_pScreen->SetFocusWindow(m_pDialog);
        m_pBox = new CHUDPasswordEditBox(m_pDialog, 7, HUD_RECT(100, 100, 160, 24));
        m_pBox->SetFontStyle(GetHUDRes()->GetFontStyle(kHUDDefaultStyleId));
        m_pDialog->SetFocusChild(m_pBox);
    }
    // Key 17 is released again, so that later input is not taken as a combination.
    void Ctrl(int32_t key)
    {
        m_Bed.KeyDown(17);
        m_Bed.PressKey(key);
        m_Bed.KeyUp(17);
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    CHUDPasswordEditBox* m_pBox = nullptr;
};

TEST_F(HUDPasswordEditBoxTest, ShowsOneAsteriskPerCharacterAndKeepsTheText)
{
    EXPECT_EQ(m_pBox->GetType(), kHUDTypePasswordEditBox);
    m_Bed.Type(u"Secret7");
    EXPECT_EQ(m_pBox->GetText(), u"Secret7");
    EXPECT_EQ(m_pBox->GetDisplay()->GetText(), u"*******");
    // Decoding the drawn frame shows that the mask is the sole text that reaches the screen.
    EXPECT_EQ(m_Bed.DecodeText(m_Bed.Frame()), std::vector<std::u16string>{u"*******"});
    m_pBox->SetText(u"abc");
    EXPECT_EQ(m_pBox->GetDisplay()->GetText(), u"***");
}

TEST_F(HUDPasswordEditBoxTest, ANewBoxTakesATextBeforeAnyFontIsSet)
{
    // No SetFontStyle call here: unlike the number box, this one accepts a text and has a display
    // straight away.
    auto* box = new CHUDPasswordEditBox(m_pDialog, 8, HUD_RECT(100, 140, 160, 24));
    EXPECT_EQ(box->SetText(u"pin"), 1);
    EXPECT_EQ(box->GetText(), u"pin");
    EXPECT_EQ(box->GetDisplay()->GetText(), u"***");
}

TEST_F(HUDPasswordEditBoxTest, CopyAndCutDoNothingWhilePasteTypes)
{
    m_Bed.Type(u"hidden");
    // With everything selected, copy and cut would have something to take, and the later paste has
    // something to replace.
    m_pBox->SelectAll();
    // A known text that differs from the box's own, so any copy would show.
    GetHUDSystem()->SetClipboardText(u"before");
    for (int32_t key : {67, 88}) {
        Ctrl(key);
        std::u16string clip;
        ASSERT_TRUE(GetHUDSystem()->GetClipboardText(clip));
        EXPECT_EQ(clip, u"before") << key;
        EXPECT_EQ(m_pBox->GetText(), u"hidden") << key;
    }
    // Both report 1 although they do nothing. The paste below also covers these direct calls: it
    // can replace the whole text with "before" because clipboard and selection are unchanged.
    EXPECT_EQ(m_pBox->Copy(), 1);
    EXPECT_EQ(m_pBox->Cut(), 1);
    Ctrl(86); // replaces the selection
    EXPECT_EQ(m_pBox->GetText(), u"before");
    EXPECT_EQ(m_pBox->GetDisplay()->GetText(), u"******");
}

} // namespace
