// The input box, run modally from the test bed's step queue on the fixture
// layout "DlgInputBox.xml".
#include <gtest/gtest.h>

#include <functional>

#include "HUDButton.h"
#include "HUDEditBox.h"
#include "HUDInputBox.h"
#include "HUDLabel.h"
#include "HUDModalBoxFixture.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HudTestBed.h"

namespace {

using HUDInputBoxTest = CModalBoxTest;

// Flag 1 gives the box an OK button and 8 a Cancel button, so 9 has both; 0x20 chooses the
// password field and 0x40 the number field. Show answers 1 when confirmed and 8 when cancelled,
// and the caller's text changes only on 1.
TEST_F(HUDInputBoxTest, ConfirmAndCancelFollowTheFlags)
{
    struct Case {
        const char* what;
        int32_t flags;
        std::function<void(CModalBoxTest&, CHUDInputBox*)> act;
        int32_t want;
        std::u16string text; // after Show; it starts as "keep"
    } cases[] = {
        {"Enter before typing does nothing; typing enables OK", 9,
         [](CModalBoxTest& t, CHUDInputBox* box) {
             EXPECT_FALSE(box->GetOKButton()->IsEnable());
             // If this Enter were taken, the box would close at once and the typed "a" would never
             // arrive.
             t.m_Bed.PressKey(13);
             t.m_Bed.Type(u"a");
             EXPECT_TRUE(box->GetOKButton()->IsEnable());
             t.m_Bed.PressKey(13);
         },
         1, u"a"},
        {"emptying disables OK again", 9,
         [](CModalBoxTest& t, CHUDInputBox* box) {
             // Two backspaces remove both letters, and OK follows the field back to disabled.
             t.m_Bed.Type(u"ab\b\b");
             EXPECT_FALSE(box->GetOKButton()->IsEnable());
             t.m_Bed.PressKey(13);
             t.m_Bed.Type(u"c");
             const HUD_POSITION at = box->GetOKButton()->GetScreenPos();
             t.m_Bed.Click(at.x + 5, at.y + 5);
         },
         1, u"c"},
        {"no OK button: Enter never confirms, Escape cancels", 8,
         [](CModalBoxTest& t, CHUDInputBox* box) {
             // The button still exists without flag 1, but it is hidden, and Enter is tied to it:
             // the box stays open although text has been typed.
             EXPECT_FALSE(box->GetOKButton()->IsVisible());
             t.m_Bed.Type(u"x");
             t.m_Bed.PressKey(13);
             EXPECT_TRUE(box->IsVisible());
             t.m_Bed.PressKey(27);
         },
         8, u"keep"},
        {"Cancel button", 9,
         [](CModalBoxTest& t, CHUDInputBox* box) {
             t.m_Bed.Type(u"x");
             const HUD_POSITION at = box->GetCancelButton()->GetScreenPos();
             t.m_Bed.Click(at.x + 5, at.y + 5);
         },
         8, u"keep"},
        {"OK only: Escape does nothing; the loop's end cancels it, the text stays", 1,
         [](CModalBoxTest& t, CHUDInputBox*) {
             t.m_Bed.Type(u"y");
             // Without flag 8 Escape is ignored. The queue then runs out, and the end of the loop
             // gives 8 even though the box has no Cancel button.
             t.m_Bed.PressKey(27);
         },
         8, u"keep"},
        {"the password field", 9 | 0x20,
         [](CModalBoxTest& t, CHUDInputBox* box) {
             EXPECT_EQ(box->GetActiveEdit()->GetType(), 28);
             t.m_Bed.Type(u"Pw1");
             // Only the display is masked; the text handed back is the typed "Pw1".
             EXPECT_EQ(box->GetActiveEdit()->GetDisplay()->GetText(), u"***");
             t.m_Bed.PressKey(13);
         },
         1, u"Pw1"},
        {"the number field; the password one wins over it", 9 | 0x40,
         [](CModalBoxTest& t, CHUDInputBox* box) {
             EXPECT_EQ(box->GetActiveEdit()->GetType(), 25);
             // The number field drops the letter, so "4x2" leaves 42.
             t.m_Bed.Type(u"4x2");
             t.m_Bed.PressKey(13);
         },
         1, u"42"},
        {"closed by the screen's cancel of modal dialogs: cancelled, the typed text not taken", 9,
         [](CModalBoxTest& t, CHUDInputBox*) {
             t.m_Bed.Type(u"z");
             // This closes the box from outside, without a key or a button, and must count as a
             // cancel just the same.
             t.m_pScreen->CancelModalDialogs();
         },
         8, u"keep"},
    };
    for (const Case& c : cases) {
        THUDBoxRef<CHUDInputBox> box;
        std::u16string text = u"keep";
        m_Bed.QueueFrame();
        // The step reads box when it runs: the reference is still empty at this point and is
        // filled by Show.
        m_Bed.QueueInput([&] { c.act(*this, box.Get()); });
        EXPECT_EQ(CHUDInputBox::Show(text, u"Name?", u"", c.flags, u"", -1, &box), c.want) << c.what;
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_EQ(box.Get(), nullptr) << c.what;
        EXPECT_TRUE(m_Bed.Engine().IsGameInputEnabled()) << c.what;
    }
    // The password flag wins over the number flag.
    THUDBoxRef<CHUDInputBox> box;
    int32_t type = 0;
    m_Bed.QueueInput([&] { type = box->GetActiveEdit()->GetType(); });
    std::u16string text;
    // Nothing answers this box, so the end of the queue closes it; the type was noted while it was
    // open.
    CHUDInputBox::Show(text, u"?", u"", 0x60 | 9, u"", -1, &box);
    EXPECT_EQ(type, 28);
}

// Measures the box from inside a step, since the controls are gone after Show. The same step then
// types past the maximum length and confirms, so one run covers the text and the arrangement.
TEST_F(HUDInputBoxTest, DefaultTextMaximumLengthAndTheArrangement)
{
    THUDBoxRef<CHUDInputBox> box;
    bool okEnabled = false;
    std::vector<std::u16string> texts;
    HUD_RECT edit, ok, cancel, label;
    HUD_SIZE size;
    m_Bed.QueueFrame();
    m_Bed.QueueInput([&] {
        okEnabled = box->GetOKButton()->IsEnable();
        texts = m_Bed.DecodeText(m_Bed.LastFrame());
        edit = box->GetActiveEdit()->GetRect();
        ok = box->GetOKButton()->GetRect();
        cancel = box->GetCancelButton()->GetRect();
        label = box->GetLabel()->GetRect();
        size = box->GetSize();
        m_Bed.Type(u"defg");
        m_Bed.PressKey(13);
    });
    std::u16string text;
    EXPECT_EQ(CHUDInputBox::Show(text, u"Who?", u"Title", 9, u"abc", 4, &box), 1);
    // The default "abc" leaves room for one more character out of four: d is taken, and e, f and g
    // are dropped.
    EXPECT_EQ(text, u"abcd");
    // A default text counts as content, so OK is enabled before anything is typed.
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Title", u"Who?", u"abc", u"OKCancel"}));
    // A short prompt: as wide as the two buttons and their gap, plus margins.
    EXPECT_EQ(size.width, 80 + 20 + 80 + 40);
    // The box is 220 wide, and a margin of 20 on each side leaves 180 for the label and the field.
    EXPECT_EQ(label.width, size.width - 40);
    EXPECT_EQ(edit.x, 20);
    EXPECT_EQ(edit.y, 12 + label.height + 16);
    EXPECT_EQ(edit.width, size.width - 40);
    // The buttons begin 14 + 22 = 36 below the top of the field.
    EXPECT_EQ(ok.y, 14 + edit.y + 22);
    EXPECT_EQ(ok.x, 20);
    EXPECT_EQ(cancel.x, 20 + 80 + 20);
    // The fixed parts add up to 110, so the height is 110 plus that of the label; a taller prompt
    // pushes everything below it down and makes the box grow.
    EXPECT_EQ(size.height, 14 + 12 + label.height + 22 + 24 + 16 + 22);
}

// Show must give up before its modal loop starts when there is no screen or a child is missing. It
// then answers 0 and does not touch the caller's text, not even with the default "x".
TEST_F(HUDInputBoxTest, NoScreenOrAnIncompleteLayoutLeavesTheTextAlone)
{
    std::u16string text = u"keep";
    GetWindowManager()->DeleteAllScreens();
    EXPECT_EQ(CHUDInputBox::Show(text, u"?", u"", 9, u"", -1), 0);
    // The fixture's screen went with DeleteAllScreens, so m_pScreen has to point to a new one
    // before the layouts are tried.
    m_pScreen = new CHUDScreen(1, "ScreenTest");
    GetWindowManager()->AddScreen(m_pScreen);
    for (const char* name : {"DlgInputBox_Label", "DlgInputBox_EditBox", "DlgInputBox_PasswordEditBox",
                             "DlgInputBox_NumberEditBox", "DlgInputBox_Button_YES_OK", "DlgInputBox_Button_Cancel"}) {
        BreakLayout("DlgInputBox.xml", name);
        m_Bed.QueueFrame();
        EXPECT_EQ(CHUDInputBox::Show(text, u"?", u"", 9, u"x", -1), 0) << name;
        EXPECT_EQ(text, u"keep") << name;
        // The queued frame is still waiting, which shows that Show ran no loop.
        EXPECT_EQ(m_Bed.GetQueuedSteps(), 1u) << name;
        m_Bed.QueueInput([] {});
        // Runs the queue empty, so that the next pass counts only its own step.
        while (GetHUDSystem()->KeepRunning()) {
        }
    }
}

} // namespace
