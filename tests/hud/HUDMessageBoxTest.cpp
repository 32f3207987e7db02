// The message box, run modally from the test bed's step queue on the fixture
// layout "DlgMessageBox.xml".
#include <gtest/gtest.h>

#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessageBox.h"
#include "HUDModalBoxFixture.h"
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
    } cases[] = {
        {6, 13, 2}, {6, 78, 4}, {6, 27, 4}, {6, 89, 2},  // Yes and No
        {9, 13, 1}, {9, 89, 1}, {9, 27, 8}, {9, 78, 0},  // OK and Cancel; "N" does nothing
        {1, 27, 0}, {12, 27, 4}, {12, 13, 0},             // OK only stays open; No and Cancel: 4
    };
    for (const Case& c : cases) {
        bool open = false;
        THUDBoxRef<CHUDMessageBox> running;
        m_Bed.QueueFrame();
        m_Bed.QueueInput([&] { m_Bed.PressKey(c.key); });
        // A box that stays open is still there at the next pass; the empty
        // queue then ends its loop.
        if (c.want == 0)
            m_Bed.QueueInput([&] { open = running && running->IsVisible(); });
        EXPECT_EQ(CHUDMessageBox::Show(u"Sure?", u"", c.flags, &running), c.want) << c.flags << " " << c.key;
        EXPECT_EQ(open, c.want == 0) << c.flags << " " << c.key;
        EXPECT_EQ(running.Get(), nullptr);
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
