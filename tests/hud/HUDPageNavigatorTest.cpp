// The page navigator: page button numbers, visibility and enabled states at
// the edges of the page range, the layout of the buttons, and the page
// changes that clicks report with event 126.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "HUDButton.h"
#include "HUDDialog.h"
#include "HUDPageNavigator.h"
#include "HUDRes.h"
#include "HudTestBed.h"

namespace {

// The tests build navigators inside one dialog, set pages or click buttons, and compare the
// outcome as short strings and lists. Pages count from 0 in calls and events but from 1 in
// captions, so page 6 is the button marked 7. Each event 126 adds an entry to m_Changes, which
// shows whether a page change was reported as well as made.
class HUDPageNavigatorTest : public ::testing::Test {
protected:
    HUDPageNavigatorTest() : m_Dialog(nullptr, 100, HUD_RECT(0, 0, 800, 600)) {}

    // Leaves the page unset. A page count alone does not number the page buttons, so tests that
    // compare captions call SetCurPage afterwards.
    CHUDPageNavigator* MakeNavigator(int32_t pages, int32_t display, int32_t width = 300)
    {
        // The dialog is the parent, and a navigator is removed through its DeleteChild.
        auto* navigator = new CHUDPageNavigator(&m_Dialog, 4, HUD_RECT(10, 10, width, 20));
        navigator->SetButtonSize(HUD_POSITION(20, 20));
        navigator->SetDisplayPageCount(display);
        navigator->SetPageCount(pages);
        navigator->AddEventHandler(this, 126, [this](CHUDMessage* m) {
            // The cast is unchecked and relies on event 126 arriving as a notify message.
            auto* notify = static_cast<CHUDNotifyMessage*>(m);
            m_Changes.push_back({notify->GetInt(0), notify->GetInt(1), notify->GetInt(2)});
        });
        return navigator;
    }
    // The captions of the shown page buttons, left to right.
    static std::string Shown(CHUDPageNavigator* navigator)
    {
        std::string out;
        for (CHUDButton* button : navigator->GetPageButtons())
            if (button->IsVisible()) {
                const std::u16string& caption = button->GetCaption();
                // Copies each UTF-16 unit into a char, which loses nothing here because the
                // captions are decimal digits.
                out += (out.empty() ? "" : " ") + std::string(caption.begin(), caption.end());
            }
        return out;
    }
    // first, previous, next, last: 'v' visible and enabled, 'd' visible and
    // disabled, 'h' hidden and enabled, '-' hidden and disabled.
    static std::string States(CHUDPageNavigator* navigator)
    {
        std::string out;
        for (CHUDButton* b : {navigator->GetFirstButton(), navigator->GetPrevButton(), navigator->GetNextButton(),
                              navigator->GetLastButton()})
            out += b->IsVisible() ? (b->IsEnable() ? 'v' : 'd') : (b->IsEnable() ? 'h' : '-');
        return out;
    }

    CHudTestBed m_Bed;
    CHUDDialog m_Dialog;
    // One entry per event: old page, new page, page count. A step from page 0 to 1 of 12 gives {0,
    // 1, 12}.
    std::vector<std::array<int32_t, 3>> m_Changes;
};

TEST_F(HUDPageNavigatorTest, NumbersAndStatesFollowTheCurrentPage)
{
    // The five shown pages centre on the current one and stop at the ends. Page 6 starts the
    // window at 6 - 2 = 4, shown as 5 to 9; page 11 would start at 9 but is held at 12 - 5 = 7,
    // shown as 8 to 12. First is visible once the window has left page 0, so from page 3 on, and
    // last is hidden once the window reaches the final page, so from page 9 on.
    struct Case {
        int32_t pages, display, page;
        const char* shown;
        const char* states;
    } cases[] = {
        {12, 5, 0, "1 2 3 4 5", "-dvv"},
        {12, 5, 1, "1 2 3 4 5", "hvvv"},
        {12, 5, 2, "1 2 3 4 5", "hvvv"},
        {12, 5, 3, "2 3 4 5 6", "vvvv"},
        {12, 5, 6, "5 6 7 8 9", "vvvv"},
        {12, 5, 9, "8 9 10 11 12", "vvvh"},
        {12, 5, 11, "8 9 10 11 12", "vvd-"},
        {3, 5, 1, "1 2 3", "hvvh"},
        {5, 5, 4, "1 2 3 4 5", "hvd-"},
        {1, 5, 0, "1", "-dd-"},
    };
    for (const Case& c : cases) {
        // A fresh navigator for each row keeps the states of one row from leaking into the next.
        CHUDPageNavigator* navigator = MakeNavigator(c.pages, c.display);
        ASSERT_EQ(navigator->SetCurPage(c.page), 1);
        EXPECT_EQ(Shown(navigator), c.shown) << c.pages << " pages at " << c.page;
        EXPECT_EQ(States(navigator), c.states) << c.pages << " pages at " << c.page;
        EXPECT_EQ(navigator->GetCurPage(), c.page);
        m_Dialog.DeleteChild(navigator);
    }
    // Nothing clears the list between rows, so this one check covers every SetCurPage above.
    EXPECT_TRUE(m_Changes.empty()) << "setting the page from code raises nothing";
}

TEST_F(HUDPageNavigatorTest, PagesOutsideTheCountAreRefused)
{
    CHUDPageNavigator* navigator = MakeNavigator(4, 5);
    // With 4 pages the valid range is 0 to 3. The smallest int32_t is written as a subtraction
    // because 2147483648 does not fit an int literal.
    for (int32_t page : {4, 5, -1, -2147483647 - 1})
        EXPECT_EQ(navigator->SetCurPage(page), 0) << page;
    EXPECT_EQ(navigator->GetCurPage(), 0);
    navigator->SetCurPage(3);
    // A new page count keeps the page and leaves its buttons unnumbered.
    navigator->SetPageCount(2);
    // Page 3 is kept although the count is now 2; SetPageCount does not pull the page back into
    // range.
    EXPECT_EQ(navigator->GetCurPage(), 3);
    EXPECT_EQ(navigator->GetPageButtons().size(), 2u);
    EXPECT_EQ(navigator->GetButtonPage(0), -1);
    EXPECT_EQ(States(navigator), "hvvh") << "enabled anew; first and last stay hidden";
}

TEST_F(HUDPageNavigatorTest, ClicksChangePagesAndReportTheChange)
{
    CHUDPageNavigator* navigator = MakeNavigator(12, 5);
    navigator->SetCurPage(0);
    using Change = std::array<int32_t, 3>;
    // Each step starts from the page the previous one left. The button pointers are fetched once,
    // before the first click, so the table also relies on page changes renumbering the existing
    // buttons instead of replacing them.
    struct Step {
        const char* what;
        CHUDButton* button;
        int32_t page;
        std::vector<Change> changes;
    } steps[] = {
        {"first on page 0", navigator->GetFirstButton(), 0, {}},
        {"previous on page 0", navigator->GetPrevButton(), 0, {}},
        {"next", navigator->GetNextButton(), 1, {{0, 1, 12}}},
        {"the fourth page button", navigator->GetPageButtons()[3], 3, {{1, 3, 12}}},
        {"last", navigator->GetLastButton(), 11, {{3, 11, 12}}},
        {"next on the last page", navigator->GetNextButton(), 11, {}},
        {"the first page button now shows 8", navigator->GetPageButtons()[0], 7, {{11, 7, 12}}},
        {"previous", navigator->GetPrevButton(), 6, {{7, 6, 12}}},
        {"first", navigator->GetFirstButton(), 0, {{6, 0, 12}}},
    };
    for (const Step& step : steps) {
        // Clearing before each click ties the recorded changes to that step; an empty expectation
        // means the click raised nothing.
        m_Changes.clear();
        // Buttons are clicked as the code would, also while disabled, so
        // that the navigator's own checks are what is tested.
        step.button->Enable(true);
        step.button->Click();
        EXPECT_EQ(navigator->GetCurPage(), step.page) << step.what;
        EXPECT_EQ(m_Changes, step.changes) << step.what;
    }
}

TEST_F(HUDPageNavigatorTest, NoPagesDisableEverythingAndClicksDoNothing)
{
    CHUDPageNavigator* navigator = MakeNavigator(0, 5);
    navigator->SetCurPage(0);
    EXPECT_TRUE(navigator->GetPageButtons().empty());
    navigator->SetPageCount(0);
    EXPECT_EQ(navigator->SetCurPage(0), 0);
    // The states follow a page change; none can happen, so refresh by a
    // page count of one and back.
    navigator->SetPageCount(1);
    navigator->SetCurPage(0);
    navigator->SetPageCount(0);
    for (CHUDButton* button : {navigator->GetFirstButton(), navigator->GetPrevButton(), navigator->GetNextButton(),
                               navigator->GetLastButton()}) {
        // Enabled by force, so that the click is turned down for want of pages and not because the
        // button is disabled.
        button->Enable(true);
        button->Click();
    }
    EXPECT_TRUE(m_Changes.empty());
    EXPECT_EQ(navigator->GetCurPage(), 0);
}

TEST_F(HUDPageNavigatorTest, ButtonsAreLaidOutInStepsOrSpreadEvenly)
{
    // W 300, d 20: with 5 buttons e = 280 / 8 = 35; with 3 buttons 280 / 6 = 46.
    CHUDPageNavigator* full = MakeNavigator(12, 5);
    EXPECT_EQ(full->GetFirstButton()->GetPos().x, 0);
    EXPECT_EQ(full->GetPrevButton()->GetPos().x, 35);
    EXPECT_EQ(full->GetNextButton()->GetPos().x, 300 - 20 - 35);
    EXPECT_EQ(full->GetLastButton()->GetPos().x, 280);
    // The page buttons sit at 70, 105, 140, 175 and 210, and next follows at 245, so the spacing
    // stays 35 all the way to last at 280.
    for (size_t g = 0; g < 5; ++g)
        EXPECT_EQ(full->GetPageButtons()[g]->GetPos().x, int32_t(g + 2) * 35);

    CHUDPageNavigator* few = MakeNavigator(3, 5);
    ASSERT_EQ(few->GetPageButtons().size(), 3u);
    const int32_t e = 46;
    // What is left after first, last, the two steps of 46 and three buttons is 108, split into
    // four gaps of 27. The page buttons then start at 93, 140 and 187.
    const int32_t gap = (300 - 40 - 2 * e - 3 * 20) / 4;
    // Begins at the right edge of previous, 46 + 20 = 66.
    int32_t previousEnd = e + 20;
    for (CHUDButton* button : few->GetPageButtons()) {
        EXPECT_EQ(button->GetPos().x - previousEnd, gap) << "even gaps from previous to next";
        previousEnd = button->GetPos().x + 20;
    }
    // The closing gap: the third page button ends at 207 and next starts at 300 - 20 - 46 = 234.
    EXPECT_EQ(few->GetNextButton()->GetPos().x - previousEnd, gap);
    few->SetCurPage(1);
    EXPECT_EQ(States(few), "hvvh") << "first and last hidden";

    // A navigator narrower than a button still lays out without fault.
    CHUDPageNavigator* narrow = MakeNavigator(12, 5, 10);
    narrow->SetCurPage(6);
    EXPECT_EQ(Shown(narrow), "5 6 7 8 9");
}

TEST_F(HUDPageNavigatorTest, StylesGoToTheNavigationButtonsAndLaterPageButtons)
{
    CHUDPageNavigator* navigator = MakeNavigator(3, 5);
    const HUDBGStyle* bg = GetHUDRes()->GetBGStyle(1002);
    const HUDSplitStyle* split = GetHUDRes()->GetSplitStyle(1005);
    const HUDColorStyle* color = GetHUDRes()->GetColorStyle(10001);
    navigator->SetButtonStyles(color, bg, split, nullptr);
    const HUDFontStyle* font = navigator->GetFirstButton()->GetFontStyle();
    EXPECT_EQ(navigator->GetFirstButton()->GetColorStyle(), color);
    EXPECT_EQ(navigator->GetLastButton()->GetSplitStyle(), split);
    EXPECT_EQ(navigator->GetFirstButton()->GetFontStyle(), font) << "a null style is skipped";
    EXPECT_NE(navigator->GetPageButtons()[0]->GetBGStyle(), bg) << "made before";
    navigator->SetForceBackground(1);
    // Changing the display count makes the page buttons anew, and the new ones take the styles and
    // the background setting stored earlier.
    navigator->SetDisplayPageCount(2);
    ASSERT_EQ(navigator->GetPageButtons().size(), 2u);
    EXPECT_EQ(navigator->GetPageButtons()[0]->GetBGStyle(), bg);
    EXPECT_EQ(navigator->GetPageButtons()[0]->GetSplitStyle(), split);
    EXPECT_EQ(navigator->GetPageButtons()[1]->GetForceBGRender(), 1);
    EXPECT_EQ(navigator->GetNextButton()->GetForceBGRender(), 1);
    // Unlike the styles, a new size reaches the page buttons that already exist.
    navigator->SetButtonSize(HUD_POSITION(30, 12));
    EXPECT_EQ(navigator->GetPageButtons()[1]->GetSize().width, 30);
    EXPECT_EQ(navigator->GetPrevButton()->GetSize().height, 12);
}

} // namespace
