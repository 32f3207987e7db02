// The rich question box: the keys and buttons that answer it, the closes
// that do not, its caption, its growth around the body, the frame switch
// and the failures that show nothing.
#include "SkillBookTestSupport.h"

#include "DlgRichMessageBox.h"
#include "HUDButton.h"
#include "HUDFrame.h"
#include "HUDMessage.h"
#include "HUDPanel.h"
#include "HUDRes.h"
#include "HUDRichLabel.h"
#include "HUDText.h"

namespace {

using booktest::SkillBookTest;

// The shortest body used, and the baseline against which the growth of a long one is measured.
const char kOneLine[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph><String>Pay 5 silver</String></Paragraph>"
    "</Content>";

std::string Paragraphs(int count)
{
    std::string body = "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content>";
    for (int i = 0; i < count; ++i)
        body += "<Paragraph><String>line " + std::to_string(i) + "</String></Paragraph>";
    return body + "</Content>";
}

// Values copied out of the open box, because the box is gone by the time Run returns and the tests
// compare. The style stays a pointer and is compared by address with the one from GetHUDRes.
struct BoxLook {
    HUD_RECT dialog, label, ok, cancel, frame, cover;
    bool frameShown = false, coverShown = false;
    std::u16string caption;
    const HUDSplitStyle* labelStyle = nullptr;
};

class DlgRichMessageBoxTest : public SkillBookTest {
protected:
    // Runs the box; the queued step looks at the open box, then 'answer'
    // closes it.
    int32_t Run(const std::string& body, const std::u16string& caption, int32_t buttons, int32_t framed,
                std::function<void(DlgRichMessageBox*)> answer)
    {
        // Must be queued before the box is shown: ShowRichMessageBox returns only after the
        // answer, so the step has to be waiting for it.
        m_pBed->QueueInput([this, answer] {
            DlgRichMessageBox* box = Newest<DlgRichMessageBox>("DlgRichMessageBox");
            // A failed ASSERT leaves just this lambda, not Run, and the answer is then not given.
            ASSERT_NE(box, nullptr);
            // Noted here and checked by the test later, since the reference is empty again once
            // the box has closed.
            m_bOpenSeen = m_Open.Get() == box;
            m_Look.dialog = box->GetRect();
            m_Look.label = box->GetBody()->GetRect();
            m_Look.ok = box->GetOKButton()->GetRect();
            m_Look.cancel = box->GetCancelButton()->GetRect();
            m_Look.frame = box->GetBackground()->GetRect();
            m_Look.cover = box->GetCover()->GetRect();
            m_Look.frameShown = box->GetBackground()->IsVisible();
            m_Look.coverShown = box->GetCover()->IsVisible();
            m_Look.labelStyle = box->GetBody()->GetSplitStyle();
            // A box without a caption control is recorded as an empty text instead of being
            // dereferenced.
            m_Look.caption = box->GetCaption() ? box->GetCaption()->GetText() : u"";
            // Runs last, because the answer closes the box and everything above still reads from
            // it.
            answer(box);
        });
        // The result is 1 for an OK answer and 8 for a cancel. A box that could not be shown gives
        // 0.
        const int32_t result = ShowRichMessageBox(body.c_str(), caption, buttons, &m_Open, framed);
        EXPECT_EQ(m_Open.Get(), nullptr);
        return result;
    }

    // Handed to each call as the place where the open box can be found. It has to be null again
    // afterwards, so one member can serve several runs in a row.
    THUDBoxRef<DlgRichMessageBox> m_Open;
    bool m_bOpenSeen = false;
    BoxLook m_Look;
};

// Sends the key without a character. The box must enter itself as the message's handler, which
// shows that it took the key.
void PressOn(DlgRichMessageBox* box, int32_t key)
{
    CHUDKeyMessage message(key, 0);
    box->OnKeyDown(&message);
    EXPECT_EQ(message.m_pHandler, box) << key;
}

// The rows mix button sets 1 and 6 with both kinds of answer: Escape and the Cancel button still
// give 8 under set 1, and Y and the OK button give 1 under set 6. The answer therefore does not
// depend on the set.
TEST_F(DlgRichMessageBoxTest, KeysAndButtonsAnswerWhateverTheButtonSet)
{
    const struct {
        const char* name;
        int32_t buttons;
        std::function<void(DlgRichMessageBox*)> answer;
        int32_t result;
    } cases[] = {
        {"Enter", 1, [](DlgRichMessageBox* box) { PressOn(box, 13); }, 1},
        {"Y", 6, [](DlgRichMessageBox* box) { PressOn(box, 89); }, 1},
        {"Escape", 1, [](DlgRichMessageBox* box) { PressOn(box, 27); }, 8},
        {"N", 6, [](DlgRichMessageBox* box) { PressOn(box, 78); }, 8},
        {"OK button", 6, [](DlgRichMessageBox* box) { box->GetOKButton()->Click(); }, 1},
        {"Cancel button", 1, [](DlgRichMessageBox* box) { box->GetCancelButton()->Click(); }, 8},
        // Cancelled from outside (the screen's boxes cancelled): Cancel.
        {"the screen cancels it", 1, [](DlgRichMessageBox* box) { box->OnCancel(); }, 8},
        {"another key is not an answer", 6,
         [](DlgRichMessageBox* box) {
             CHUDKeyMessage key(65, u'A');
             box->OnKeyDown(&key);
             // 0 means still undecided, so the A key closed nothing. The row then cancels the box
             // itself, as Run could not return otherwise, and that gives the 8.
             EXPECT_EQ(box->GetResult(), 0);
             box->OnCancel();
         },
         8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each row, or a true left by the previous one would hide a reference that was
        // not filled.
        m_bOpenSeen = false;
        EXPECT_EQ(Run(kOneLine, u"Q", c.buttons, 1, c.answer), c.result);
        // The caller could find the open box while it ran; it is gone now.
        EXPECT_TRUE(m_bOpenSeen);
        EXPECT_EQ(Newest<DlgRichMessageBox>("DlgRichMessageBox"), nullptr);
    }
}

// An empty caption is replaced by the text of IDS_MESSAGEBOX, while a given one is shown as it is.
TEST_F(DlgRichMessageBoxTest, AnEmptyCaptionShowsTheDefaultText)
{
    Run(kOneLine, u"", 1, 1, [](DlgRichMessageBox* box) { box->GetOKButton()->Click(); });
    EXPECT_EQ(m_Look.caption, Text("IDS_MESSAGEBOX"));
    // Guards the comparison above: if the string were missing, two empty texts would match and
    // prove nothing.
    ASSERT_FALSE(m_Look.caption.empty());
    Run(kOneLine, u"Learn", 1, 1, [](DlgRichMessageBox* box) { box->GetOKButton()->Click(); });
    EXPECT_EQ(m_Look.caption, u"Learn");
}

TEST_F(DlgRichMessageBoxTest, ALongBodyGrowsTheBoxAroundTheMeasuredGaps)
{
    // The layout's own gaps: label to buttons 16, below the buttons 16,
    // frame and cover end 8 above the buttons.
    const std::string text = logintest::ReadSourceFile("DlgRichMessageBox.xml");
    // Makes sure the layout read here really holds the body label before its gaps are relied on.
    ASSERT_NE(text.find("name=\"DlgRichMessageBox_Rbl\""), std::string::npos);
    Run(kOneLine, u"Q", 1, 1, [](DlgRichMessageBox* box) { box->GetOKButton()->Click(); });
    // Copied because the next Run overwrites m_Look.
    const BoxLook shortBox = m_Look;
    Run(Paragraphs(12), u"Q", 1, 1, [](DlgRichMessageBox* box) { box->GetOKButton()->Click(); });
    const BoxLook longBox = m_Look;

    // Both boxes must meet the same distances, so the short one is laid out by the same rule as
    // the long one and not left at its layout size. The buttons' positions count from the dialog's
    // top, which is why its height less the button's y and height is the bottom margin.
    for (const BoxLook* look : {&shortBox, &longBox}) {
        // The buttons stand at the label gap under the measured body.
        EXPECT_EQ(look->ok.y - (look->label.y + look->label.height), 16);
        EXPECT_EQ(look->cancel.y, look->ok.y);
        // The bottom margin below the buttons is kept.
        EXPECT_EQ(look->dialog.height - look->ok.y - look->ok.height, 16);
        EXPECT_EQ(look->ok.y - (look->frame.y + look->frame.height), 8);
        EXPECT_EQ(look->ok.y - (look->cover.y + look->cover.height), 8);
        // The widths and the buttons' columns stay.
        EXPECT_EQ(look->dialog.width, 320);
        EXPECT_EQ(look->ok.x, 60);
        EXPECT_EQ(look->cancel.x, 180);
        EXPECT_EQ(look->frame.width, 296);
    }
    // Twelve paragraphs must really need more room, or the next check would hold trivially with 0
    // on both sides.
    EXPECT_GT(longBox.label.height, shortBox.label.height);
    // With the gaps fixed, the extra height passes straight through: a label 100 taller makes the
    // dialog 100 taller.
    EXPECT_EQ(longBox.dialog.height - shortBox.dialog.height, longBox.label.height - shortBox.label.height);
}

// The flag switches three things together: the frame, the cover and the body's split style. The
// same body is used both times, so the flag is the only difference.
TEST_F(DlgRichMessageBoxTest, TheFramedFlagShowsOrHidesFrameAndCover)
{
    Run(kOneLine, u"Q", 1, 0, [](DlgRichMessageBox* box) { box->GetOKButton()->Click(); });
    EXPECT_FALSE(m_Look.frameShown);
    EXPECT_FALSE(m_Look.coverShown);
    EXPECT_EQ(m_Look.labelStyle, GetHUDRes()->GetSplitStyle(DlgRichMessageBox::kPlainSplitStyle));
    Run(kOneLine, u"Q", 1, 1, [](DlgRichMessageBox* box) { box->GetOKButton()->Click(); });
    EXPECT_TRUE(m_Look.frameShown);
    EXPECT_TRUE(m_Look.coverShown);
    EXPECT_EQ(m_Look.labelStyle, GetHUDRes()->GetSplitStyle(DlgRichMessageBox::kFramedSplitStyle));
}

TEST_F(DlgRichMessageBoxTest, NoScreenOrABrokenLayoutShowsNothing)
{
    // A missing control: the line names the member, nothing is shown.
    const struct {
        const char* control;
        const char* member;
    } controls[] = {{"DlgRichMessageBox_BtnOK", "m_ui.m_pBtnOK"},
                    {"DlgRichMessageBox_BtnCancel", "m_ui.m_pBtnCancel"},
                    {"DlgRichMessageBox_FrmBG", "m_ui.m_pFrmBG"},
                    {"DlgRichMessageBox_Rbl", "m_ui.m_pRbl"},
                    {"Dlg_Panel_Cloth_Cover", "m_ui.pWndPnl"}};
    // Each row takes one control out of the layout and writes it over the previous file, so a
    // single control is missing at a time.
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control);
        m_pBed->WriteFile("HUD/DlgRichMessageBox.xml", LayoutWithout("DlgRichMessageBox.xml", c.control));
        // Cleared so that the failure line found below belongs to this row.
        m_pBed->Engine().ClearConsoleLines();
        const uint32_t before = m_pBed->GetStepsRun();
        // No answer is queued, because the box must fail before it waits for one. The unchanged
        // step count below confirms that no step ran.
        EXPECT_EQ(ShowRichMessageBox(kOneLine, u"Q", 1, &m_Open, 1), 0);
        EXPECT_EQ(m_pBed->GetStepsRun(), before);
        EXPECT_TRUE(ConsoleHas(std::string("Load Control Failed ") + c.member));
        EXPECT_EQ(m_Open.Get(), nullptr);
    }
    // The complete layout is put back, so the last failure can only come from the missing screen.
    m_pBed->WriteFile("HUD/DlgRichMessageBox.xml", logintest::ReadSourceFile("DlgRichMessageBox.xml"));
    // Last: without screens the box has nowhere to stand.
    GetWindowManager()->DeleteAllScreens();
    // Confirms the precondition: with a screen still active, the call below would open a box that
    // nobody answers.
    ASSERT_EQ(GetWindowManager()->GetActiveScreen(), nullptr);
    EXPECT_EQ(ShowRichMessageBox(kOneLine, u"Q", 1, &m_Open, 1), 0);
    EXPECT_EQ(m_Open.Get(), nullptr);
}

} // namespace
