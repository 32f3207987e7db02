// The money input box: the sum of its three edits in wen (clamped to a
// signed 32-bit amount), the keys and buttons that close it, the flags that
// hide units and place the focus, Tab, and the failures that show nothing.
#include "WorldWindowTestSupport.h"

#include <functional>

#include "DlgMoneyInputBox.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDMessage.h"
#include "HUDNumberEditBox.h"
#include "HUDScreen.h"
#include "HUDText.h"
#include "HUDWindowManager.h"

namespace {

// Fixture that puts the box's layout in the test bed and runs one modal box at a time through Run.
// The tests look at the box only from inside the callback they hand over, because the box is gone
// again by the time Run returns.
class DlgMoneyInputBoxTest : public worldtest::WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgMoneyInputBox.xml", logintest::ReadSourceFile("DlgMoneyInputBox.xml"));
    }
    // Runs the box; the queued step looks at it, then 'answer' closes it.
    int32_t Run(int32_t& amount, uint32_t flags, const std::u16string& title, const std::u16string& unit,
                std::function<void(DlgMoneyInputBox*)> answer)
    {
        // The step has to be queued before DoModal, which returns once the box has closed. m_Open
        // is read inside the step because DoModal fills it while the box is up.
        m_pBed->QueueInput([this, answer] {
            // A failed assertion leaves this lambda and not the test, so 'answer' is never called
            // on a null box.
            ASSERT_NE(m_Open.Get(), nullptr);
            answer(m_Open.Get());
        });
        const int32_t result = DlgMoneyInputBox::DoModal(&amount, flags, title, unit, &m_Open);
        // The reference must be empty after closing, so a second Run in the same test cannot reach
        // the earlier box through it.
        EXPECT_EQ(m_Open.Get(), nullptr);
        return result;
    }

    THUDBoxRef<DlgMoneyInputBox> m_Open;
};

// Hands the key straight to the box and checks that the box named itself as the handler. The tests
// use 13 for Enter, 27 for Escape and 9 for Tab.
void PressOnMoneyBox(DlgMoneyInputBox* box, int32_t key)
{
    CHUDKeyMessage message(key, 0);
    box->OnKeyDown(&message);
    EXPECT_EQ(message.m_pHandler, box) << key;
}

void FillMoneyBox(DlgMoneyInputBox* box, const char16_t* ding, const char16_t* liang, const char16_t* wen)
{
    box->GetDingEdit()->SetText(ding);
    box->GetLiangEdit()->SetText(liang);
    box->GetWenEdit()->SetText(wen);
}

} // namespace

TEST_F(DlgMoneyInputBoxTest, TheEditsSumToWenAndTheSumIsClamped)
{
    // A ding counts 10000 wen and a liang 100, so 1, 2 and 3 give 10000 + 200 + 3 = 10203. Blank
    // edits count as 0. The last two rows sit on the limit: 2147480000 + 3600 + 47 is exactly
    // 2147483647, and one wen less must come through unclamped.
    const struct {
        const char16_t *ding, *liang, *wen;
        int32_t amount;
    } cases[] = {
        {u"1", u"2", u"3", 10203},
        {u"", u"", u"", 0},
        {u"", u"150", u"0", 15000},             // no carry check
        {u"99999999", u"0", u"0", 2147483647}, // past 32 bits: clamped, not wrapped
        {u"214748", u"36", u"47", 2147483647},
        {u"214748", u"36", u"46", 2147483646},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the blank case really writes its 0.
        int32_t amount = -1;
        const int32_t result = Run(amount, 0x20, u"", u"", [&c](DlgMoneyInputBox* box) {
            // The layout limits the digits; the box itself takes any number.
            box->GetDingEdit()->SetMaxLength(0);
            FillMoneyBox(box, c.ding, c.liang, c.wen);
            PressOnMoneyBox(box, 13);
        });
        EXPECT_EQ(result, DlgMoneyInputBox::kConfirmed);
        // The message copies the UTF-16 text unit by unit into a narrow string, which is enough
        // for digits.
        EXPECT_EQ(amount, c.amount) << std::string(c.ding, c.ding + std::char_traits<char16_t>::length(c.ding));
    }
}

TEST_F(DlgMoneyInputBoxTest, CancellingLeavesTheAmountAndConfirmingWritesIt)
{
    const struct {
        const char* what;
        std::function<void(DlgMoneyInputBox*)> answer;
        int32_t result;
        int32_t amount;
    } cases[] = {
        {"Escape", [](DlgMoneyInputBox* box) { PressOnMoneyBox(box, 27); }, 8, 777},
        {"Cancel button", [](DlgMoneyInputBox* box) { box->GetCancelButton()->Click(); }, 8, 777},
        {"OK button", [](DlgMoneyInputBox* box) { box->GetConfirmButton()->Click(); }, 1, 50},
        {"Enter", [](DlgMoneyInputBox* box) { PressOnMoneyBox(box, 13); }, 1, 50},
        // Closed some other way (cancelled from outside, or ended without
        // its buttons): cancelled, the amount left alone.
        {"cancelled from outside", [](DlgMoneyInputBox* box) { box->OnCancel(); }, 8, 777},
        {"closed", [](DlgMoneyInputBox* box) { box->OnOK(); }, 8, 777},
    };
    for (const auto& c : cases) {
        // 777 differs from the 50 typed below, so an amount left alone cannot be taken for one
        // written.
        int32_t amount = 777;
        const int32_t result = Run(amount, 0, u"", u"", [&c](DlgMoneyInputBox* box) {
            FillMoneyBox(box, u"", u"", u"50");
            c.answer(box);
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(amount, c.amount) << c.what;
    }
}

TEST_F(DlgMoneyInputBoxTest, FlagsHideUnitsAndPlaceTheFocusAndTabSkipsHiddenEdits)
{
    int32_t amount = 0;
    // 0x14 combines hiding wen with the focus on liang. Tab would go from liang to wen, but wen is
    // hidden, so it wraps round to ding.
    Run(amount, 0x14, u"", u"", [](DlgMoneyInputBox* box) {
        EXPECT_FALSE(box->GetWenEdit()->IsVisible());
        EXPECT_TRUE(box->GetDingEdit()->IsVisible());
        EXPECT_EQ(box->GetFocusChild(), box->GetLiangEdit());
        PressOnMoneyBox(box, 9);
        EXPECT_EQ(box->GetFocusChild(), box->GetDingEdit());
        PressOnMoneyBox(box, 9);
        EXPECT_EQ(box->GetFocusChild(), box->GetLiangEdit());
        PressOnMoneyBox(box, 27);
    });
    // 0x28 asks for the focus on both ding and wen, and wen wins. With no edit hidden, Tab wraps
    // from wen to ding and then goes on to liang.
    Run(amount, 0x28, u"", u"", [](DlgMoneyInputBox* box) {
        EXPECT_EQ(box->GetFocusChild(), box->GetWenEdit()) << "the wen focus is applied last";
        PressOnMoneyBox(box, 9);
        EXPECT_EQ(box->GetFocusChild(), box->GetDingEdit());
        PressOnMoneyBox(box, 9);
        EXPECT_EQ(box->GetFocusChild(), box->GetLiangEdit());
        PressOnMoneyBox(box, 27);
    });
    Run(amount, 0x03, u"", u"", [](DlgMoneyInputBox* box) {
        // Only wen is left: the ding focus of the binding stays put, and Tab
        // moves to the one visible edit, then nowhere.
        PressOnMoneyBox(box, 9);
        EXPECT_EQ(box->GetFocusChild(), box->GetWenEdit());
        PressOnMoneyBox(box, 9);
        EXPECT_EQ(box->GetFocusChild(), box->GetWenEdit());
        PressOnMoneyBox(box, 27);
    });
}

// An empty string stands for "keep what the layout has". The two runs give one text each, so
// neither can hide a mistake in the other.
TEST_F(DlgMoneyInputBoxTest, TitleAndUnitTextReplaceTheLayoutsOnlyWhenGiven)
{
    int32_t amount = 0;
    Run(amount, 0, u"Donate", u"", [](DlgMoneyInputBox* box) {
        ASSERT_NE(box->GetCaption(), nullptr);
        EXPECT_EQ(box->GetCaption()->GetText(), u"Donate");
        EXPECT_FALSE(box->GetUnitLabel()->IsVisible()) << "the layout's hidden unit label stays";
        PressOnMoneyBox(box, 27);
    });
    Run(amount, 0, u"", u"silver", [](DlgMoneyInputBox* box) {
        EXPECT_EQ(box->GetUnitLabel()->GetCaption(), u"silver");
        EXPECT_TRUE(box->GetUnitLabel()->IsVisible());
        PressOnMoneyBox(box, 27);
    });
}

TEST_F(DlgMoneyInputBoxTest, WithoutAScreenOrAControlNothingShows)
{
    int32_t amount = 5;
    // An edit, a button and a label are left out in turn. No step is queued, because DoModal has
    // to return at once without opening a box that would need an answer.
    for (const char* control : {"DlgMoneyInputBox_EdtWen", "DlgMoneyInputBox_BtnCancel", "DlgMoneyInputBox_LblUnit"}) {
        m_pBed->WriteFile("HUD/DlgMoneyInputBox.xml", LayoutWithout("DlgMoneyInputBox.xml", control));
        EXPECT_EQ(DlgMoneyInputBox::DoModal(&amount, 0, u"", u""), DlgMoneyInputBox::kNotShown) << control;
        EXPECT_EQ(amount, 5) << control;
    }
    EXPECT_EQ(m_pBed->GetQueuedSteps(), 0u);
}
