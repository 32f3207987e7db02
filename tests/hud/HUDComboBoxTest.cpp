// The combo box: its geometry, stepping through the rows with the arrow
// keys, the drop-down request and its refusal, where the list drops, and
// choosing a row with the mouse.
#include <gtest/gtest.h>

#include "HUDButton.h"
#include "HUDComboBox.h"
#include "HUDDialog.h"
#include "HUDEditBox.h"
#include "HUDList.h"
#include "HUDListItem.h"
#include "HUDListWindow.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"

namespace {

// Exercises a combo box made of an edit box, a drop button and a list that opens as a popup of the
// screen. The fixture activates a screen with one dialog, and the tests drive the combo through
// direct calls, key messages and simulated pointer input. They then compare three things that have
// to agree: the list's selection, the text shown and the events raised. A click is aimed at a
// part's current screen position, so the list must be open before a row can be pressed.
class HUDComboBoxTest : public ::testing::Test {
protected:
    HUDComboBoxTest()
    {
        m_pScreen = new CHUDScreen(1, "ScreenTest");
        GetWindowManager()->AddScreen(m_pScreen);
        GetWindowManager()->SetActiveScreen(1);
        m_pDialog = new CHUDDialog(nullptr, 100, HUD_RECT(0, 0, 800, 600));
        m_pScreen->AddWindow(m_pDialog);
    }
    // The destructor body runs before m_Bed is destroyed, so an open list is closed while the
    // screen still exists.
    ~HUDComboBoxTest() override { m_pScreen->ClosePopups(); }

    CHUDComboBox* MakeCombo(int32_t y, std::initializer_list<const char16_t*> rows)
    {
        auto* combo = new CHUDComboBox(m_pDialog, 9, HUD_RECT(100, y, 120, 20));
        // Inserting at the current count appends, so the rows keep the order given.
        for (const char16_t* row : rows)
            combo->InsertItem(row, combo->GetItemCount());
        return combo;
    }
    // Presses the drop button through the pointer.
    void PressDropButton(CHUDComboBox* combo)
    {
        const HUD_POSITION at = combo->GetButton()->GetScreenPos();
        m_Bed.Click(at.x + 3, at.y + 3);
    }
    // Subscribes to each id and logs it in m_Events when it is raised. The returned copy holds
    // only what was logged up to that point; later events have to be read from the member.
    std::vector<int32_t> Events(CHUDComboBox* combo, std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids)
            combo->AddEventHandler(this, id, [this, id](CHUDMessage*) { m_Events.push_back(id); });
        return m_Events;
    }

    CHudTestBed m_Bed;
    CHUDScreen* m_pScreen = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    std::vector<int32_t> m_Events;
};

TEST_F(HUDComboBoxTest, PartsTakeTheirPlacesAndTheListHasNoParent)
{
    CHUDComboBox* combo = MakeCombo(100, {});
    EXPECT_EQ(combo->GetType(), 7);
    EXPECT_EQ(combo->GetEditBox()->GetID(), 5000);
    EXPECT_EQ(combo->GetButton()->GetID(), 5002);
    EXPECT_EQ(combo->GetList()->GetID(), 5001);
    EXPECT_EQ(combo->GetList()->GetParent(), nullptr);
    EXPECT_EQ(combo->GetButton()->GetForceBGRender(), 1);
    // The button is a 20 x 20 square at the right end, which leaves 120 - 20 = 100 for the edit
    // box. The list spans the full 120.
    EXPECT_EQ(combo->GetEditBox()->GetSize().width, 100);
    EXPECT_EQ(combo->GetButton()->GetPos().x, 100);
    EXPECT_EQ(combo->GetButton()->GetSize().width, 20);
    EXPECT_EQ(combo->GetList()->GetSize().width, 120);
    EXPECT_EQ(combo->GetList()->GetSize().height, 100);
    combo->SetListHeight(60);
    EXPECT_EQ(combo->GetList()->GetSize().height, 60);
    combo->SetTipsText(u"tip", true);
    EXPECT_NE(combo->GetButton()->GetTips(), nullptr) << "the tooltip reaches the parts";
    EXPECT_NE(combo->GetEditBox()->GetTips(), nullptr);
}

TEST_F(HUDComboBoxTest, ArrowKeysWrapThroughTheRowsWithoutOpeningTheList)
{
    CHUDComboBox* combo = MakeCombo(100, {u"one", u"two", u"three"});
    Events(combo, {115, 117, 118});
    combo->GetEditBox()->SetFocus(true);
    combo->SetFocusChild(combo->GetEditBox());
    // Each step starts from the row the previous one left, so the order matters: none, 2, 0, 1, 0,
    // 2. Both wraps are covered, as is Up with nothing selected.
    struct Step {
        int32_t key;
        int32_t selected;
        const char16_t* text;
    } steps[] = {
        {38, 2, u"three"}, // Up without a selection: the last row
        {40, 0, u"one"},   // Down on the last wraps to the first
        {40, 1, u"two"},
        {38, 0, u"one"},
        {38, 2, u"three"}, // Up on the first goes to the last
    };
    for (const Step& step : steps) {
        CHUDKeyMessage key(step.key, 0);
        combo->OnKeyDown(&key);
        EXPECT_EQ(key.GetHandlerWindow(), combo);
        EXPECT_EQ(combo->GetList()->IndexOf(combo->GetSelectedItem()), step.selected) << step.key;
        EXPECT_EQ(combo->GetText(), step.text);
    }
    // Text set from code drops the selection even though the rows stay, so the next Down starts
    // again at row 0 rather than moving on from row 2.
    combo->SetText(u"free");
    EXPECT_EQ(combo->GetSelectedItem(), nullptr);
    CHUDKeyMessage down(40, 0);
    combo->OnKeyDown(&down);
    EXPECT_EQ(combo->GetText(), u"one") << "Down after a cleared selection starts at the first row";
    EXPECT_TRUE(m_Events.empty()) << "stepping raises nothing";
    EXPECT_FALSE(m_pScreen->IsPopup(combo->GetList()));

    EXPECT_EQ(combo->SetCurSel(-1), nullptr);
    EXPECT_EQ(combo->GetText(), u"");
    EXPECT_EQ(combo->SelectItem(combo->GetItem(1)), combo->GetItem(1));
    EXPECT_EQ(combo->GetText(), u"two");
    combo->ResetContent();
    EXPECT_EQ(combo->GetItemCount(), 0);
    EXPECT_EQ(combo->GetText(), u"");
    CHUDKeyMessage empty(40, 0);
    combo->OnKeyDown(&empty);
    EXPECT_EQ(combo->GetSelectedItem(), nullptr) << "no rows: nothing to step to";
}

TEST_F(HUDComboBoxTest, TypingClearsTheListsSelection)
{
    CHUDComboBox* combo = MakeCombo(100, {u"one", u"two"});
    Events(combo, {115});
    // The handler is already attached, so the selection made here, the click and the typed
    // character together may log only a single 115.
    combo->SetCurSel(1);
    const HUD_POSITION at = combo->GetEditBox()->GetScreenPos();
    m_Bed.Click(at.x + 3, at.y + 3);
    m_Bed.Type(u"x");
    EXPECT_EQ(combo->GetSelectedItem(), nullptr);
    EXPECT_EQ(m_Events, std::vector<int32_t>{115}) << "the edit box's change is re-raised";
}

TEST_F(HUDComboBoxTest, TheDropRequestOpensTheListUnlessRefused)
{
    // A list 100 high below the combo at y = 100 covers 120 to 220 and fits. At y = 560 it would
    // end at 680, past the dialog's 600, so it opens above, at 460. The list stays shut if a
    // handler clears the flag, and also if the only handler is a script one.
    struct Case {
        const char* what;
        int32_t y;
        int handler; // 0 none, 1 allows, 2 refuses, 3 script only
        bool open;
        bool above;
    } cases[] = {
        {"no handler, room below", 100, 0, true, false},
        {"no handler, near the bottom", 560, 0, true, true},
        {"a handler that allows", 100, 1, true, false},
        {"a handler that clears the flag", 100, 2, false, false},
        {"a script-only handler", 100, 3, false, false},
    };
    for (const Case& c : cases) {
        CHUDComboBox* combo = MakeCombo(c.y, {u"a", u"b"});
        int asked = 0;
        if (c.handler == 1 || c.handler == 2)
            combo->AddEventHandler(this, 118, [&asked, &c](CHUDMessage* m) {
                ++asked;
                EXPECT_EQ(m->GetType(), 118);
                // The flag arrives as 1, so a handler that does nothing allows the drop and only
                // clearing it refuses. The cast relies on message 118 being a CHUDAllowMessage.
                auto* allow = static_cast<CHUDAllowMessage*>(m);
                EXPECT_EQ(allow->m_bAllow, 1);
                if (c.handler == 2)
                    allow->m_bAllow = 0;
            });
        if (c.handler == 3)
            combo->AddScriptHandler(m_pDialog, 118, "OnDrop");
        PressDropButton(combo);
        CHUDList* list = combo->GetList();
        EXPECT_EQ(bool(m_pScreen->IsPopup(list)), c.open) << c.what;
        EXPECT_EQ(asked, c.handler == 1 || c.handler == 2 ? 1 : 0) << c.what;
        if (c.open) {
            EXPECT_EQ(m_pScreen->GetPopupOwner(), combo->GetButton());
            EXPECT_EQ(list->GetPos().x, 100);
            EXPECT_EQ(list->GetPos().y, c.above ? c.y - 100 : c.y + 20) << c.what;
        }
        m_pScreen->ClosePopups();
        // Four of the five cases sit at y = 100, so each combo is removed before the next takes
        // its place. This also ends the handler that refers to the local asked.
        m_pDialog->DeleteChild(combo);
    }
}

TEST_F(HUDComboBoxTest, ALeftPressOnARowChoosesItAndClosesTheList)
{
    CHUDComboBox* combo = MakeCombo(100, {u"one", u"two", u"three"});
    combo->SetListStyles(GetHUDRes()->GetColorStyle(10000), GetHUDRes()->GetBGStyle(10000),
                         GetHUDRes()->GetSplitStyle(10000), GetHUDRes()->GetFontStyle(10000));
    std::vector<std::pair<int32_t, uint32_t>> seen;
    // Word 2 is read only from 117, where it carries the chosen row's index; 115 is logged with 0.
    // The expected log also fixes the order, 117 before 115.
    for (int32_t id : {115, 117})
        combo->AddEventHandler(this, id, [&seen, id](CHUDMessage* m) {
            seen.push_back({id, id == 117 ? static_cast<CHUDNotifyMessage*>(m)->GetWord(2) : 0u});
        });
    PressDropButton(combo);
    CHUDList* list = combo->GetList();
    ASSERT_TRUE(m_pScreen->IsPopup(list));
    CHUDListWindow* rows = list->GetRowWindow();
    const int32_t h = list->GetItem(0)->GetSize().height;
    // One row height plus 2 pixels below the top of the row window falls in the second row, index
    // 1.
    const HUD_POSITION second(rows->GetScreenPos().x + 3, rows->GetScreenPos().y + h + 2);

    // A right press does not select in a combo's list.
    m_Bed.RightClick(second.x, second.y);
    EXPECT_EQ(combo->GetSelectedItem(), nullptr);
    EXPECT_TRUE(seen.empty());

    // The list is not reopened after the right press, so this click also depends on that press
    // having left it open.
    m_Bed.Click(second.x, second.y);
    EXPECT_EQ(combo->GetText(), u"two");
    EXPECT_EQ(combo->GetSelectedItem(), list->GetItem(1));
    EXPECT_EQ(seen, (std::vector<std::pair<int32_t, uint32_t>>{{117, 1u}, {115, 0u}}));
    EXPECT_FALSE(m_pScreen->IsPopup(list)) << "choosing closes the popups";

    // Pressing the drop button again while open only closes the list.
    PressDropButton(combo);
    ASSERT_TRUE(m_pScreen->IsPopup(list));
    PressDropButton(combo);
    EXPECT_FALSE(m_pScreen->IsPopup(list));
}

TEST_F(HUDComboBoxTest, DeletingTheComboTakesItsOpenListOffTheScreen)
{
    CHUDComboBox* combo = MakeCombo(100, {u"one"});
    PressDropButton(combo);
    CHUDList* list = combo->GetList();
    ASSERT_TRUE(m_pScreen->IsPopup(list));
    m_pDialog->DeleteChild(combo);
    EXPECT_FALSE(m_pScreen->IsPopup(list));
    // The list covered (100, 120) to (220, 220), so this point lay inside it. The move, click and
    // frame carry no expectations; they have to run through without reaching the deleted combo's
    // parts.
    m_Bed.MouseMove(105, 125);
    m_Bed.Click(105, 125);
    m_Bed.Frame();
}

} // namespace
