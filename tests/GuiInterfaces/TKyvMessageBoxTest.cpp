// The game's message boxes on the window test bed with the shared
// "DlgMessageBox.xml" fixture: layout around the text, buttons and keys,
// callbacks and close handlers, disposal by the screen, and the blocking
// countdown box.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDLabel.h"
#include "HUDScreen.h"
#include "HUDTimerLabel.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "TKyvMessageBox.h"

namespace {

// Reads the file in binary mode so its bytes reach the test bed unchanged. The name is appended
// directly to KYV_HUD_FIXTURES, so that path must end in a separator. A file that can't be opened
// gives an empty string rather than an error here.
std::string ReadFixture(const char* name)
{
    std::ifstream file(std::string(KYV_HUD_FIXTURES) + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Puts off the boot so that the fixture can first write the files the tests need and then call
// Boot itself.
CHudTestBed::Options NoBoot()
{
    CHudTestBed::Options options;
    options.boot = false;
    return options;
}

// The owner of the boxes: records the callbacks it got, in order.
class COwner : public CHUDDialog {
public:
    COwner() : CHUDDialog(nullptr, -1, HUD_RECT()) {}
    // Adds " open" when the box is still visible at the moment of the call, so the recorded string
    // also shows whether the callback ran before or after the box was hidden.
    void OnOk(TKyvMessageBox* box) { m_Calls.push_back("ok" + std::string(box->IsVisible() ? " open" : "")); }
    void OnCancelled(TKyvMessageBox*) { m_Calls.push_back("cancel"); }
    void OnClosed(TKyvMessageBox* box) { m_Calls.push_back("closed" + std::string(box->IsVisible() ? " open" : "")); }
    std::vector<std::string> m_Calls;
};

class KyvMessageBoxTest : public ::testing::Test {
protected:
    // The order matters: the string table and both layouts are written first, then the bed is
    // booted, and only then are the screen and the owner created. The tests share that screen and
    // owner through raw pointers and never delete them themselves.
    KyvMessageBoxTest() : m_Bed(NoBoot())
    {
        m_Bed.WriteFile("HUD/StringTable.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<StringTable>\n"
                                               "<String id=\"IDS_OK\" data=\"OK\"/>\n"
                                               "<String id=\"IDS_YES\" data=\"Yes\"/>\n"
                                               "<String id=\"IDS_NO\" data=\"No\"/>\n"
                                               "<String id=\"IDS_CANCEL\" data=\"Cancel\"/>\n"
                                               "<String id=\"IDS_NOTICE\" data=\"Saved\"/>\n"
                                               "</StringTable>\n");
        m_Bed.WriteFile("HUD/DlgMessageBox.xml", ReadFixture("DlgMessageBox.xml"));
        m_Bed.WriteFile("HUD/DlgTickMessageBox.xml", ReadFixture("DlgTickMessageBox.xml"));
        m_Bed.Boot();
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        m_pOwner = new COwner();
        m_pScreen->AddWindow(m_pOwner);
    }

    // Compares addresses only and never reads through the pointer, so a test may ask about a box
    // that a frame has already disposed of.
    bool OnScreen(CHUDWindow* window) const
    {
        const auto& windows = m_pScreen->GetTopWindows();
        return std::find(windows.begin(), windows.end(), window) != windows.end();
    }
    std::u16string Caption(CHUDButton* button) const { return button->GetCaption(); }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    COwner* m_pOwner = nullptr;
};

TEST_F(KyvMessageBoxTest, TheBoxIsLaidOutAroundItsTextAndButtons)
{
    // Fixture: margins 20 / 20, 16 above, 32 below the Cancel button, 12
    // between label and buttons, buttons 80 x 24 spaced 10.
    struct Case {
        int buttons;
        const char16_t* text;
    } cases[] = {{1, u"Hi"}, {2, u"Hi"}, {3, u"Hi"}, {0, u"Hi"},
                 {1, u"A much longer line of text than the three buttons take"}};
    for (const Case& c : cases) {
        TKyvMessageBox* box = ShowMessageBoxNoButton(m_pOwner, u"Title", c.text, m_pScreen);
        ASSERT_NE(box, nullptr);
        // Buttons take the controls in the order they are added, so the id at index i belongs to
        // GetButtonControl(i).
        const int32_t ids[] = {kKyvBoxOK, kKyvBoxNo, kKyvBoxCancel};
        for (int i = 0; i < c.buttons; ++i)
            ASSERT_TRUE(box->AddButton(ids[i], nullptr));
        box->Open();

        CHUDLabel* label = box->GetLabel();
        const HUD_SIZE size = box->GetSize();
        // The label's and buttons' rectangles are copied now because the label is resized further
        // down to measure its text, which would spoil the laid out values.
        const HUD_RECT laidOut = label->GetRect();
        std::vector<HUD_RECT> buttonRects;
        for (int i = 0; i < 3; ++i)
            buttonRects.push_back(box->GetButtonControl(i)->GetRect());
        // The text's extent at the widest line.
        label->SetSize(HUD_SIZE(720, 0));
        const HUD_SIZE text = label->GetTextExtent();
        // Three buttons take 3 * 80 + 2 * 10 = 260. Without the zero case the formula would give
        // -10 for a box with no buttons.
        const int32_t buttons = c.buttons ? c.buttons * 80 + (c.buttons - 1) * 10 : 0;
        // The wider of the button row and the text decides the width, plus 20 on either side. With
        // three buttons and a text narrower than 260 the box is 300 wide.
        EXPECT_EQ(size.width, std::max(buttons, text.width) + 40) << c.buttons;
        // Button height, gap, text, bottom and top margin: 84 plus the text height. The box
        // without buttons is expected to keep the same height, so the row's space stays reserved.
        EXPECT_EQ(size.height, 24 + 12 + text.height + 32 + 16) << c.buttons;
        EXPECT_EQ(laidOut.width, size.width - 40);
        EXPECT_EQ(laidOut.height, text.height);
        // The row is centred and the half is cut to a whole pixel. In the 300 wide box the row of
        // 260 starts at 20, and the buttons stand at 20, 110 and 200.
        const int32_t first = int32_t(float(size.width - buttons) * 0.5f);
        for (int i = 0; i < c.buttons; ++i) {
            EXPECT_EQ(buttonRects[i].x, first + i * 90) << c.buttons << " " << i;
            EXPECT_EQ(buttonRects[i].y, 16 + 12 + text.height);
            EXPECT_TRUE(box->GetButtonControl(i)->IsVisible());
        }
        for (int i = c.buttons; i < 3; ++i)
            EXPECT_FALSE(box->GetButtonControl(i)->IsVisible());
        // Takes this case's box off the screen before the next one is made: the frame disposes of
        // windows that are marked for deletion.
        box->Close();
        box->SetPendingDelete(true);
        m_Bed.Frame();
    }
}

TEST_F(KyvMessageBoxTest, ShowFunctionsCentreTheBoxAndMapTheirKeys)
{
    TKyvMessageBox* box = ShowMessageBoxOKCancel(m_pOwner, BoxCallback(&COwner::OnOk),
                                                 BoxCallback(&COwner::OnCancelled), u"Title", u"Leave?", m_pScreen);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_TRUE(box->IsOpened());
    const HUD_SIZE size = box->GetSize();
    // The expected position assumes a screen of 800 x 600.
    EXPECT_EQ(box->GetRect().x, (800 - size.width) / 2);
    EXPECT_EQ(box->GetRect().y, (600 - size.height) / 2);
    EXPECT_EQ(Caption(box->GetButtonControl(0)), u"OK");
    EXPECT_EQ(Caption(box->GetButtonControl(1)), u"Cancel");

    // Not opened: created, centred, hidden.
    TKyvMessageBox* hidden = ShowMessageBoxOK(m_pOwner, nullptr, u"", u"Later", m_pScreen, false);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->IsVisible());
    EXPECT_EQ(hidden->GetRect().x, (800 - hidden->GetSize().width) / 2);

    // Each row presses one key on a new box. The expected "ok open" also checks that the OK
    // callback runs before the box is hidden.
    struct Case {
        const char* what;
        bool okCancel;
        int32_t key;
        std::vector<std::string> calls;
    } cases[] = {
        {"Enter on OK / Cancel", true, 13, {"ok open"}},
        {"Escape on OK / Cancel", true, 27, {"cancel"}},
        {"Escape on OK alone runs OK", false, 27, {"ok open"}},
        {"Enter on OK alone", false, 13, {"ok open"}},
    };
    for (const Case& c : cases) {
        m_pOwner->m_Calls.clear();
        TKyvMessageBox* asked = c.okCancel ? ShowMessageBoxOKCancel(m_pOwner, BoxCallback(&COwner::OnOk),
                                                                    BoxCallback(&COwner::OnCancelled), u"", u"?", m_pScreen)
                                           : ShowMessageBoxOK(m_pOwner, BoxCallback(&COwner::OnOk), u"", u"!",
                                                              m_pScreen);
        ASSERT_NE(asked, nullptr);
        // The first box of this test is still open, so the focus is set explicitly to the box that
        // must get the key.
        m_pScreen->SetFocusWindow(asked);
        m_Bed.PressKey(c.key);
        EXPECT_EQ(m_pOwner->m_Calls, c.calls) << c.what;
        // The key hides the box at once, but the box leaves the screen only in the next frame.
        // Until then the pointer can still be used; after the frame only its address is compared.
        EXPECT_FALSE(asked->IsVisible()) << c.what;
        m_Bed.Frame();
        EXPECT_FALSE(OnScreen(asked)) << c.what;
    }
}

TEST_F(KyvMessageBoxTest, ButtonsKeysAndHandlers)
{
    TKyvMessageBox* box = ShowMessageBoxNoButton(m_pOwner, u"", u"Choose", m_pScreen);
    ASSERT_NE(box, nullptr);
    // Fills all three controls. Only the Yes id gets a caption from the string table; 0 and 99 are
    // accepted as ids but leave their captions empty.
    EXPECT_TRUE(box->AddButton(kKyvBoxYes, BoxCallback(&COwner::OnOk)));
    EXPECT_TRUE(box->AddButton(0, nullptr));
    EXPECT_TRUE(box->AddButton(99, nullptr));
    // All three controls are in use.
    EXPECT_FALSE(box->AddButton(kKyvBoxCancel, nullptr));
    EXPECT_EQ(box->GetButtonCount(), 3u);
    EXPECT_EQ(Caption(box->GetButtonControl(0)), u"Yes");
    EXPECT_EQ(Caption(box->GetButtonControl(1)), u"");
    EXPECT_EQ(Caption(box->GetButtonControl(2)), u"");
    // Adding an id again gives its control the new callback, not a new one.
    EXPECT_TRUE(box->AddButton(kKyvBoxYes, BoxCallback(&COwner::OnCancelled)));
    EXPECT_EQ(box->GetButtonCount(), 3u);
    // The first argument is a button id, not an index: id 0 was added second, so control 1
    // changes. The call for the Cancel id, which has no button here, must not disturb that text.
    box->SetButtonText(0, u"Skip");
    box->SetButtonText(kKyvBoxCancel, u"Never shown");
    EXPECT_EQ(Caption(box->GetButtonControl(1)), u"Skip");

    // A key mapped to an id that was never added is swallowed.
    box->MapKey('Z', kKyvBoxCancel);
    m_pScreen->SetFocusWindow(box);
    m_Bed.PressKey('Z');
    EXPECT_TRUE(box->IsVisible());
    EXPECT_TRUE(m_pOwner->m_Calls.empty());

    // The owner's callback runs while the box is open, the close handler
    // after it closed.
    box->SetCloseHandler(m_pOwner, BoxCallback(&COwner::OnClosed));
    // Five pixels in from the corner lies inside the 80 x 24 button, whose position is read before
    // the click closes the box.
    const HUD_POSITION at = box->GetButtonControl(0)->GetScreenPos();
    m_Bed.Click(at.x + 5, at.y + 5);
    // "cancel" rather than "ok" because adding Yes again replaced its callback. "closed" lacks "
    // open" because the box is already hidden when the close handler runs.
    EXPECT_EQ(m_pOwner->m_Calls, (std::vector<std::string>{"cancel", "closed"}));
    EXPECT_TRUE(box->IsPendingDelete());
    EXPECT_TRUE(OnScreen(box));
    m_Bed.Frame();
    EXPECT_FALSE(OnScreen(box));
}

TEST_F(KyvMessageBoxTest, TheCloseHandlerOfADestroyedOwnerDoesNotRun)
{
    auto* other = new COwner();
    m_pScreen->AddWindow(other);
    std::vector<std::string> calls;
    TKyvMessageBox* box = ShowMessageBoxOK(m_pOwner, nullptr, u"", u"Bye", m_pScreen);
    ASSERT_NE(box, nullptr);
    // The handler writes to a local list instead of the owner's m_Calls, so a call made after the
    // owner is gone would be recorded without touching that owner.
    box->SetCloseHandler(other, [&calls](CHUDWindow*, TKyvMessageBox*) { calls.push_back("closed"); });
    m_pScreen->RemoveWindow(other, true);
    // The OK button has no callback of its own, yet pressing it must still close the box and mark
    // it for deletion.
    box->PressButton(kKyvBoxOK);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(box->IsPendingDelete());
}

TEST_F(KyvMessageBoxTest, BoxesStackAndABoxTheScreenRefusesIsDestroyed)
{
    TKyvMessageBox* first = ShowMessageBoxOK(nullptr, nullptr, u"", u"One", m_pScreen);
    TKyvMessageBox* second = ShowMessageBoxOK(nullptr, nullptr, u"", u"Two", m_pScreen);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(OnScreen(first));
    EXPECT_TRUE(OnScreen(second));

    // A layout with a fixed window id that the screen already holds: the
    // box is refused and destroyed (the leak check sees one that is not).
    std::string layout = ReadFixture("DlgMessageBox.xml");
    // 7 is the length of id="-1" with its quotes. If the fixture lost that text, find would return
    // npos and replace would throw.
    layout.replace(layout.find("id=\"-1\""), 7, "id=\"77\"");
    m_Bed.WriteFile("HUD/DlgMessageBox.xml", layout);
    m_pScreen->AddWindow(new CHUDDialog(nullptr, 77, HUD_RECT()));
    // Counted after the dialog with id 77 is added, so an equal count later means that the refused
    // box left nothing on the screen.
    const size_t windows = m_pScreen->GetTopWindows().size();
    EXPECT_EQ(ShowMessageBoxOK(nullptr, nullptr, u"", u"Three", m_pScreen), nullptr);
    EXPECT_EQ(m_pScreen->GetTopWindows().size(), windows);
}

TEST_F(KyvMessageBoxTest, NoScreenNoLayoutOrAMissingControlMakeNoBox)
{
    // The notice box takes the current screen and the string table's text.
    EXPECT_EQ(ShowNoticeBox(nullptr), nullptr);
    TKyvMessageBox* notice = ShowNoticeBox("IDS_NOTICE");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->GetOwner(), nullptr);
    EXPECT_EQ(notice->GetLabel()->GetCaption(), u"Saved");

    // Drops earlier console output once. The cases need no clearing between them, since each looks
    // for a line naming a different control.
    m_Bed.Engine().ClearConsoleLines();
    struct Case {
        const char* control; // renamed in the layout; null: the layout is missing
        // Ends just before the line number, and the search is for a substring, so the test does
        // not depend on where the message is raised.
        const char* line;
    } cases[] = {
        {"DlgMessageBox_Lbl", "Load Control Failed m_pLblTimer, File TKyvMessageBox, Line "},
        {"DlgMessageBox_Button_Cancel", "Load Control Failed m_pButtons[2], File TKyvMessageBox, Line "},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Read afresh for each case, so that only one control at a time is renamed.
        std::string layout = ReadFixture("DlgMessageBox.xml");
        if (c.control) {
            // The quotes are part of the search, so a longer name that merely starts with this one
            // is not matched.
            const std::string name = std::string("\"") + c.control + "\"";
            layout.replace(layout.find(name), name.size(), "\"Renamed\"");
            m_Bed.WriteFile("HUD/DlgMessageBox.xml", layout);
        } else {
            m_Bed.WriteFile("HUD/DlgMessageBox.xml", "");
        }
        const size_t windows = m_pScreen->GetTopWindows().size();
        EXPECT_EQ(ShowMessageBoxOK(m_pOwner, nullptr, u"", u"x", m_pScreen), nullptr);
        EXPECT_EQ(m_pScreen->GetTopWindows().size(), windows);
        if (c.line) {
            const std::vector<std::string> lines = m_Bed.Engine().GetConsoleLines();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&c](const std::string& l) { return l.find(c.line) != std::string::npos; }))
                << c.control;
        }
    }
}

TEST_F(KyvMessageBoxTest, TheTimerLabelTakesThePlainLabelsPlace)
{
    TKyvMessageBox* box = ShowMessageBoxOK(m_pOwner, nullptr, u"", u"Wait", m_pScreen);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetTimerLabel()->GetRect().x, box->GetLabel()->GetRect().x);
    EXPECT_EQ(box->GetTimerLabel()->GetRect().y, box->GetLabel()->GetRect().y);
    // Only one of the two labels is visible at a time; switching the timer label on hides the
    // plain one, and switching it off below brings the plain one back.
    box->ShowTimerLabel(true);
    EXPECT_TRUE(box->GetTimerLabel()->IsVisible());
    EXPECT_FALSE(box->GetLabel()->IsVisible());
    box->SetTimerFormat(u"Left: %s");
    box->SetTimerSeconds(90);
    // The timer label is the text label now: the layout follows it.
    EXPECT_EQ(box->GetTimerLabel()->GetRect().width, box->GetSize().width - 40);
    box->ShowTimerLabel(false);
    EXPECT_TRUE(box->GetLabel()->IsVisible());
    EXPECT_FALSE(box->GetTimerLabel()->IsVisible());
}

TEST_F(KyvMessageBoxTest, TheCountdownBoxCountsDownAndEndsHowItWasLeft)
{
    // Each frame moves the engine clock 1.1 seconds.
    struct Case {
        const char* what;
        int cancel; // 0 none, 1 its button, 2 the screen's boxes cancelled
        int want;
        // The captions seen by the note steps, in order: one before the first frame, then one
        // after each of the first two frames of the case that runs out.
        std::vector<std::u16string> texts;
    } cases[] = {
        {"runs out", 0, kTickBoxTimeUp, {u"3 s", u"2 s", u"1 s"}},
        {"its button", 1, kTickBoxPressed, {u"3 s"}},
        {"cancelled from outside", 2, kTickBoxCancelled, {u"3 s"}},
    };
    for (const Case& c : cases) {
        // Filled in by ShowTickMessageBox while the box lives and expected to be null again once
        // it has returned, so the queued steps can reach a box that does not exist yet when they
        // are queued.
        THUDBoxRef<CDlgTickMessageBox> running;
        std::vector<std::u16string> texts;
        auto note = [&] {
            if (running.Get())
                texts.push_back(running->GetMessageLabel()->GetCaption());
        };
        // ShowTickMessageBox blocks until the box ends, so all that should happen meanwhile is
        // queued beforehand.
        m_Bed.QueueInput(note);
        if (c.cancel == 1) {
            m_Bed.QueueInput([&] {
                // Looked up inside the step, because the box and its button exist only while the
                // call below is running.
                const HUD_POSITION at = running->GetCancelButton()->GetScreenPos();
                m_Bed.Click(at.x + 5, at.y + 5);
            });
        } else if (c.cancel == 2) {
            m_Bed.QueueInput([] { GetWindowManager()->GetActiveScreen()->CancelModalDialogs(); });
        } else {
            // The third frame ends the countdown.
            for (int i = 0; i < 3; ++i) {
                // From 3 seconds, 1.1 leaves 1.9, shown as "2 s"; 2.2 leaves 0.8, shown as "1 s";
                // 3.3 is past the end. The time left is thus shown rounded up, and no caption is
                // noted after the third frame.
                m_Bed.QueueFrame(1100);
                if (i < 2)
                    m_Bed.QueueInput(note);
            }
        }
        const int result = ShowTickMessageBox(3, u"Wait", u"%s s", u"Stop", &running);
        EXPECT_EQ(result, c.want) << c.what;
        EXPECT_EQ(running.Get(), nullptr);
        EXPECT_EQ(texts, c.texts) << c.what;
        // The steps hold references to this pass's locals and the bed is shared by all cases, so
        // none may be left over for the next one.
        EXPECT_EQ(m_Bed.GetQueuedSteps(), 0u) << c.what;
    }
}

} // namespace
