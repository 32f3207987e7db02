// The number input box, run modally from the test bed's step queue on the
// fixture layout "DlgInputBox.xml".
#include <gtest/gtest.h>

#include <functional>

#include "HUDButton.h"
#include "HUDInputBoxNumber.h"
#include "HUDLabel.h"
#include "HUDModalBoxFixture.h"
#include "HUDNumberEditBox.h"
#include "HUDSystem.h"
#include "HUDText.h"
#include "HudTestBed.h"

namespace {

using HUDInputBoxNumberTest = CModalBoxTest;

// Show does not return until the box closes, so each case acts from a step queued beforehand. It
// answers 1 for OK and 8 for a cancel, and value is written only in the first case.
TEST_F(HUDInputBoxNumberTest, TheFieldStaysInItsRange)
{
    struct Case {
        const char* what;
        std::function<void(CModalBoxTest&, CHUDInputBoxNumber*)> act;
        int32_t want, value; // value starts as -7
    } cases[] = {
        {"typing past the maximum gives the maximum",
         [](CModalBoxTest& t, CHUDInputBoxNumber* box) {
             // The starting value -7 lies below the minimum, so the field opens with 1.
             EXPECT_EQ(box->GetNumberEdit()->GetText(), u"1");
             EXPECT_TRUE(box->GetOKButton()->IsEnable());
             t.m_Bed.Type(u"50");
             // The digits go behind the 1: first 15, then 150, which is above 99 and is replaced
             // by it.
             EXPECT_EQ(box->GetNumberEdit()->GetText(), u"99");
             t.m_Bed.PressKey(13);
         },
         1, 99},
        {"deleting every digit disables OK",
         [](CModalBoxTest& t, CHUDInputBoxNumber* box) {
             t.m_Bed.Type(u"\b");
             EXPECT_FALSE(box->GetOKButton()->IsEnable());
             // With OK disabled, Enter has nothing to confirm and the box stays open.
             t.m_Bed.PressKey(13);
             EXPECT_TRUE(box->IsVisible());
             t.m_Bed.Type(u"0");
             EXPECT_EQ(box->GetNumberEdit()->GetText(), u"1"); // below the minimum
             // The corrected 1 stays in the field and the 2 goes behind it, which gives 12.
             t.m_Bed.Type(u"2");
             const HUD_POSITION at = box->GetOKButton()->GetScreenPos();
             t.m_Bed.Click(at.x + 5, at.y + 5);
         },
         1, 12},
        {"Escape cancels and leaves the value",
         [](CModalBoxTest& t, CHUDInputBoxNumber*) {
             t.m_Bed.Type(u"5");
             t.m_Bed.PressKey(27);
         },
         8, -7},
        {"Cancel button", [](CModalBoxTest& t, CHUDInputBoxNumber* box) {
             const HUD_POSITION at = box->GetCancelButton()->GetScreenPos();
             t.m_Bed.Click(at.x + 5, at.y + 5);
         },
         8, -7},
    };
    for (const Case& c : cases) {
        // Show fills this reference while the box is open, and it is empty again afterwards. The
        // step therefore asks for the box when it runs, not when it is queued.
        THUDBoxRef<CHUDInputBoxNumber> box;
        int32_t value = -7;
        // The frame comes before the input, so the actions meet a box that has already been
        // through one frame.
        m_Bed.QueueFrame();
        m_Bed.QueueInput([&] { c.act(*this, box.Get()); });
        EXPECT_EQ(CHUDInputBoxNumber::Show(value, u"How many?", u"", 1, 99, &box), c.want) << c.what;
        EXPECT_EQ(value, c.value) << c.what;
        EXPECT_EQ(box.Get(), nullptr);
        EXPECT_TRUE(m_Bed.Engine().IsGameInputEnabled()) << c.what;
    }
}

// The box is gone once Show returns, so its size, format and texts are copied out from inside a
// step. The queued frame has to come first, because the texts are decoded from the last frame
// drawn.
TEST_F(HUDInputBoxNumberTest, KeepsTheLayoutAndShowsOnlyTheNumberField)
{
    THUDBoxRef<CHUDInputBoxNumber> box;
    HUD_SIZE size;
    uint32_t format = 0;
    std::vector<std::u16string> texts;
    m_Bed.QueueFrame();
    m_Bed.QueueInput([&] {
        size = box->GetSize();
        format = box->GetLabel()->GetText()->GetFormat();
        texts = m_Bed.DecodeText(m_Bed.LastFrame());
    });
    int32_t value = 0;
    // Unanswered, the loop's end cancels it.
    EXPECT_EQ(CHUDInputBoxNumber::Show(value, u"Count", u"", 3, 9, &box), 8);
    EXPECT_EQ(size.width, 320);
    EXPECT_EQ(size.height, 130);
    EXPECT_EQ(format & 0xF, 0xAu);
    // The captions of the two buttons decode as one string. The list has no entry for the password
    // or the plain text field, so neither drew any text.
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"Input", u"Count", u"3", u"OKCancel"}));
}

// Each pass breaks the layout at one child. Show must then answer 0, which differs from both OK
// and cancel, leave the value at 5 and name the member it could not load.
TEST_F(HUDInputBoxNumberTest, AMissingChildIsNamedOnTheConsole)
{
    struct Case {
        const char* child;
        const char* member;
    } cases[] = {
        {"DlgInputBox_Label", "m_ui.m_pLabel"},
        {"DlgInputBox_NumberEditBox", "m_ui.m_pEdtNumber"},
        {"DlgInputBox_PasswordEditBox", "m_ui.m_pEdtPassword"},
        {"DlgInputBox_EditBox", "m_ui.m_pEdtText"},
        {"DlgInputBox_Button_YES_OK", "m_ui.m_pBtnOK"},
        {"DlgInputBox_Button_Cancel", "m_ui.m_pBtnCancel"},
    };
    for (const Case& c : cases) {
        BreakLayout("DlgInputBox.xml", c.child);
        int32_t value = 5;
        EXPECT_EQ(CHUDInputBoxNumber::Show(value, u"?", u"", 1, 9), 0) << c.child;
        EXPECT_EQ(value, 5);
        const std::string log = m_Bed.ReadFile("HudDebugMsg.log");
        // The text searched for stops before the line number, so the source file can change
        // without breaking this test. Each pass looks for a different member, so an entry left by
        // an earlier pass cannot satisfy it.
        EXPECT_NE(log.find(std::string("Load Control Failed ") + c.member + ", File HUDInputBoxNumber, Line "),
                  std::string::npos)
            << c.child;
    }
    // Without a screen the box cannot be shown either, and the answer is again 0.
    GetWindowManager()->DeleteAllScreens();
    int32_t value = 5;
    EXPECT_EQ(CHUDInputBoxNumber::Show(value, u"?", u"", 1, 9), 0);
}

} // namespace
