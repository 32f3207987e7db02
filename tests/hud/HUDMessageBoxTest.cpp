// The message box, run modally from the test bed's step queue on the fixture
// layout "DlgMessageBox.xml".
#include <gtest/gtest.h>

#include <functional>

#include "HUDButton.h"
#include "HUDContainer.h"
#include "HUDDialog.h"
#include "HUDEventSource.h"
#include "HUDInputBox.h"
#include "HUDInputBoxNumber.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDModalBoxFixture.h"
#include "HUDMultilineInputBox.h"
#include "HUDScreen.h"
#include "HUDText.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

using HUDMessageBoxTest = CModalBoxTest;

TEST_F(HUDMessageBoxTest, KeysCloseTheBoxWithTheFlagOfTheirButton)
{
    struct Case {
        int32_t flags, key, want;
        bool staysOpen;
    } cases[] = {
        // Yes and No.
        {6, 13, 2, false}, {6, 78, 4, false}, {6, 27, 4, false}, {6, 89, 2, false},
        // OK and Cancel; "N" does nothing.
        {9, 13, 1, false}, {9, 89, 1, false}, {9, 27, 8, false}, {9, 78, 8, true},
        // OK only stays open; No and Cancel: 4.
        {1, 27, 8, true}, {12, 27, 4, false}, {12, 13, 8, true},
    };
    for (const Case& c : cases) {
        bool open = false;
        THUDBoxRef<CHUDMessageBox> running;
        m_Bed.QueueFrame();
        m_Bed.QueueInput([&] { m_Bed.PressKey(c.key); });
        // A box that stays open is still there at the next pass; the empty
        // queue then ends its loop, which answers as a cancel, never 0.
        if (c.staysOpen)
            m_Bed.QueueInput([&] { open = running && running->IsVisible(); });
        EXPECT_EQ(CHUDMessageBox::Show(u"Sure?", u"", c.flags, &running), c.want) << c.flags << " " << c.key;
        EXPECT_EQ(open, c.staysOpen) << c.flags << " " << c.key;
        EXPECT_EQ(running.Get(), nullptr);
        EXPECT_EQ(m_Bed.GetQueuedSteps(), 0u);
        EXPECT_FALSE(CHUDDialog::IsModalRunning());
    }
}

// A box cancelled from outside (the screen's boxes cancelled on the way back
// to the character selection or the login) answers Cancel, or No for a box
// that asks yes or no: never 0, which a caller could take for a yes.
TEST_F(HUDMessageBoxTest, ABoxCancelledFromOutsideAnswersCancelOrNo)
{
    const struct {
        const char* what;
        std::function<int32_t()> show;
        int32_t want;
    } cases[] = {
        {"OK and Cancel", [] { return CHUDMessageBox::Show(u"Sure?", u"", 9); }, kHUDMessageBoxCancel},
        {"Yes and No", [] { return CHUDMessageBox::Show(u"Sure?", u"", 6); }, kHUDMessageBoxNo},
        {"Yes, No and Cancel", [] { return CHUDMessageBox::Show(u"Sure?", u"", 14); }, kHUDMessageBoxCancel},
        {"OK only", [] { return CHUDMessageBox::Show(u"Done.", u"", 1); }, kHUDMessageBoxCancel},
        {"a text",
         [] {
             std::u16string text = u"keep";
             const int32_t answer = CHUDInputBox::Show(text, u"Name?", u"", 9, u"typed", -1);
             EXPECT_EQ(text, u"keep");
             return answer;
         },
         kHUDInputBoxCancel},
        {"a number",
         [] {
             int32_t value = 5;
             const int32_t answer = CHUDInputBoxNumber::Show(value, u"How many?", u"", 1, 9);
             EXPECT_EQ(value, 5);
             return answer;
         },
         8},
        {"lines",
         [] {
             auto* box = new CHUDMultilineInputBox();
             box->ShowModal();
             const int32_t answer = box->GetResult();
             delete box;
             return answer;
         },
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Bed.QueueFrame();
        m_Bed.QueueInput([] { GetWindowManager()->GetActiveScreen()->CancelModalDialogs(); });
        EXPECT_EQ(c.show(), c.want);
        EXPECT_EQ(m_Bed.GetQueuedSteps(), 0u);
        EXPECT_FALSE(CHUDDialog::IsModalRunning());
    }
}

// A box opened and answered inside another box's frames ends only its own
// loop: the outer box waits on for its own answer.
TEST_F(HUDMessageBoxTest, ABoxInsideAnotherEndsOnlyItsOwnLoop)
{
    THUDBoxRef<CHUDMessageBox> outer;
    int32_t inner = -1;
    bool outerWaits = false;
    bool running = false;
    m_Bed.QueueInput([&] { inner = CHUDMessageBox::Show(u"Inner?", u"", 6); });
    m_Bed.QueueFrame();
    m_Bed.QueueInput([&] { m_Bed.PressKey(89); });
    m_Bed.QueueInput([&] {
        outerWaits = outer && outer->IsVisible();
        running = CHUDDialog::IsModalRunning();
    });
    m_Bed.QueueInput([&] { m_Bed.PressKey(13); });
    EXPECT_EQ(CHUDMessageBox::Show(u"Outer?", u"", 9, &outer), kHUDMessageBoxOK);
    EXPECT_EQ(inner, kHUDMessageBoxYes);
    EXPECT_TRUE(outerWaits);
    EXPECT_TRUE(running);
    EXPECT_EQ(m_Bed.GetQueuedSteps(), 0u);
    EXPECT_FALSE(CHUDDialog::IsModalRunning());
}

// A button whose click runs a box, and the window around it destroyed while
// the box waits: the click, the containers that passed it on and the
// screen touch nothing of them once the box returns (the sanitizer build
// sees it), and the box still answers.
TEST_F(HUDMessageBoxTest, AWindowDestroyedWhileItsButtonsBoxWaits)
{
    const struct {
        const char* what;
        bool right;
    } cases[] = {{"a left click", false}, {"a right click", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* dialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 400, 300));
        m_pScreen->AddWindow(dialog);
        dialog->Show(true);
        auto* panel = new CHUDContainer(dialog, 101, HUD_RECT(20, 20, 300, 200));
        auto* button = new CHUDButton(panel, 102, HUD_RECT(10, 10, 80, 24));
        CHUDSourceWatch gone(dialog);
        int32_t answer = -1;
        button->AddEventHandler(this, 107, [&answer](CHUDMessage*) {
            answer = CHUDMessageBox::Show(u"Sure?", u"", kHUDMessageBoxOK | kHUDMessageBoxCancel);
        });
        m_Bed.QueueFrame();
        m_Bed.QueueInput([this, dialog] { m_pScreen->RemoveWindow(dialog, true); });
        m_Bed.QueueInput([this] { m_Bed.PressKey(13); });
        const HUD_POSITION at = button->GetScreenPos();
        if (c.right)
            m_Bed.RightClick(at.x + 5, at.y + 5);
        else
            m_Bed.Click(at.x + 5, at.y + 5);
        EXPECT_EQ(answer, kHUDMessageBoxOK);
        EXPECT_FALSE(gone.Alive());
        EXPECT_EQ(m_Bed.GetQueuedSteps(), 0u);
        EXPECT_FALSE(CHUDDialog::IsModalRunning());
    }
}

TEST_F(HUDMessageBoxTest, ClicksOnTheButtonsAndTheCaptionsFromTheStringTable)
{
    struct Case {
        int32_t flags;
        int button; // 0 first, 1 No, 2 Cancel
        int32_t want;
        std::vector<std::u16string> texts;
    } cases[] = {
        // Texts on one row decode as one line.
        {6, 1, 4, {u"Message", u"Sure?", u"YesNo"}},
        {9, 2, 8, {u"Message", u"Sure?", u"OKCancel"}},
        {1, 0, 1, {u"Message", u"Sure?", u"OK"}},
    };
    for (const Case& c : cases) {
        THUDBoxRef<CHUDMessageBox> box;
        std::vector<std::u16string> texts;
        m_Bed.QueueFrame();
        m_Bed.QueueInput([&] {
            texts = m_Bed.DecodeText(m_Bed.LastFrame());
            CHUDButton* buttons[3] = {box->GetYesOkButton(), box->GetNoButton(), box->GetCancelButton()};
            const HUD_POSITION at = buttons[c.button]->GetScreenPos();
            m_Bed.Click(at.x + 5, at.y + 5);
        });
        EXPECT_EQ(CHUDMessageBox::Show(u"Sure?", u"", c.flags, &box), c.want) << c.flags;
        EXPECT_EQ(texts, c.texts) << c.flags;
    }
}

TEST_F(HUDMessageBoxTest, TheBoxIsSizedToItsTextAndButtons)
{
    struct Case {
        const char* what;
        std::u16string text, title;
        int32_t flags;
        int32_t width;       // -1: wider than the buttons
        int32_t firstButtonX;
    } cases[] = {
        {"a short text and two buttons", u"Hi", u"T", 6, 170 + 40, 20},
        {"a short text and one button", u"Hi", u"T", 1, -1, 0},
        {"a short text and three buttons", u"Hi", u"T", 14, 260 + 40, 20},
    };
    for (const Case& c : cases) {
        THUDBoxRef<CHUDMessageBox> box;
        HUD_SIZE size;
        HUD_POSITION first, position;
        int32_t labelWidth = 0;
        std::u16string caption;
        m_Bed.QueueInput([&] {
            size = box->GetSize();
            first = box->GetYesOkButton()->GetPos();
            position = box->GetPos();
            labelWidth = box->GetLabel()->GetRect().width;
            caption = box->GetCaption()->GetText();
        });
        CHUDMessageBox::Show(c.text, c.title, c.flags, &box);
        EXPECT_EQ(caption, c.title) << c.what;
        if (c.width > 0) {
            EXPECT_EQ(size.width, c.width) << c.what;
            EXPECT_EQ(first.x, c.firstButtonX) << c.what;
        }
        EXPECT_EQ(labelWidth, size.width - 40) << c.what;
        EXPECT_EQ(first.y, 16 + 12 + size.height - 16 - 12 - 24 - 32) << c.what;
        EXPECT_EQ(position.x, (800 - size.width) / 2) << c.what;
        EXPECT_EQ(position.y, (600 - size.height) / 2) << c.what;
    }
    // A one-button box is as wide as the button plus the margins when the
    // text is narrower; a long text wraps at 720.
    THUDBoxRef<CHUDMessageBox> box;
    HUD_SIZE one, lines;
    int32_t lineHeight = 0;
    m_Bed.QueueInput([&] { one = box->GetSize(); });
    CHUDMessageBox::Show(u"i", u"", 1, &box);
    EXPECT_EQ(one.width, 80 + 40);
    m_Bed.QueueInput([&] {
        lines = box->GetSize();
        lineHeight = box->GetLabel()->GetText()->GetLines().empty() ? 0 : box->GetLabel()->GetText()->GetLines()[0].height;
    });
    CHUDMessageBox::Show(std::u16string(300, u'W'), u"", 1, &box);
    EXPECT_EQ(lines.width, 720 + 40);
    EXPECT_GT(lines.height, 16 + 2 * lineHeight + 12 + 24 + 32 - 1);
}

TEST_F(HUDMessageBoxTest, NoScreenOrAnIncompleteLayoutGivesZeroAtOnce)
{
    GetWindowManager()->DeleteAllScreens();
    ASSERT_EQ(GetWindowManager()->GetActiveScreen(), nullptr);
    EXPECT_EQ(CHUDMessageBox::Show(u"x", u"", 1), 0);
    EXPECT_EQ(m_Bed.GetStepsRun(), 0u);

    m_pScreen = new CHUDScreen(1, "ScreenTest");
    GetWindowManager()->AddScreen(m_pScreen);
    BreakLayout("DlgMessageBox.xml", "DlgMessageBox_Button_Cancel");
    m_Bed.QueueFrame();
    EXPECT_EQ(CHUDMessageBox::Show(u"x", u"", 1), 0);
    EXPECT_EQ(m_Bed.GetStepsRun(), 0u);
    EXPECT_TRUE(m_pScreen->GetTopWindows().empty());
}

} // namespace
