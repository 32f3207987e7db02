// Control paths on the world screen and the closing frame that flies to the
// control a hidden window's "ShrinkToCtrl" path names.
#include "GuiTestSupport.h"

#include "ClientHUDBinding.h"
#include "ControlPath.h"
#include "GuiScreens.h"
#include "HUDButton.h"
#include "HUDLabel.h"
#include "HUDListView.h"
#include "HUDPanel.h"
#include "HUDTreeView.h"
#include "HUDTreeViewWindow.h"
#include "PnlShrink.h"

namespace {

// Each test starts from a visible dialog DlgA that directly holds a panel, a list and a tree, with
// the button one level deeper inside the panel. The raw pointers are borrowed for the length of a
// test, and nothing here deletes them.
class ControlPathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_pBed = std::make_unique<CHudTestBed>();
        m_pWorld = new ScreenWorld();
        GetWindowManager()->AddScreen(m_pWorld);
        m_pDialog = Named(new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 300, 300)), "DlgA");
        m_pWorld->AddWindow(m_pDialog);
        m_pPanel = Named(new CHUDPanel(m_pDialog, 1, HUD_RECT(10, 10, 200, 200)), "DlgA_Panel");
        m_pButton = Named(new CHUDButton(m_pPanel, 2, HUD_RECT(5, 5, 40, 20)), "DlgA_Button");
        m_pList = Named(new CHUDListView(m_pDialog, 3, HUD_RECT(0, 200, 300, 100)), "DlgA_List");
        m_pList->SetColumnCount(3);
        // Row 0 holds 99 in column 2, row 1 holds 1234.
        for (int32_t row = 0; row < 2; ++row) {
            for (int32_t column = 0; column < 3; ++column) {
                // The cell is kept in m_Cells before it goes into the list, so a test can compare
                // the very pointer a path finds.
                CHUDLabel* cell = m_pList->CreateCellLabel(column, u"x", 0);
                m_Cells[row][column] = cell;
                m_pList->InsertItem(row, column, cell, 0, column == 2 ? (row == 0 ? 99u : 1234u) : 0u);
            }
        }
        m_pTree = Named(new CHUDTreeView(m_pDialog, 4, HUD_RECT(0, 0, 100, 100)), "DlgA_Tree");
        m_pDialog->Show(true);
    }
    void TearDown() override { m_pBed.reset(); }

    // A dialog hidden, as the GUI root tells the screen.
    void Hide(CHUDWindow* window)
    {
        // The window is hidden before the screen is told, and the test makes that call itself.
        window->Show(false);
        m_pWorld->OnDialogShow(window, 0);
    }
    // Hands back the pointer with its own type, so a window can be created, named and stored in
    // one expression.
    template <typename T>
    static T* Named(T* window, const char* name)
    {
        window->SetWindowName(name);
        return window;
    }

    std::unique_ptr<CHudTestBed> m_pBed;
    ScreenWorld* m_pWorld = nullptr;
    CHUDDialog* m_pDialog = nullptr;
    CHUDPanel* m_pPanel = nullptr;
    CHUDButton* m_pButton = nullptr;
    CHUDListView* m_pList = nullptr;
    CHUDTreeView* m_pTree = nullptr;
    CHUDWindow* m_Cells[2][3] = {};
};

TEST_F(ControlPathTest, PathsReachControlsCellsAndTrees)
{
    // Empty parts between ampersands are skipped, so doubled or trailing ones change nothing. In a
    // list suffix the D value picks the row: C2R0D1234 finds the cell in row 1, although it says
    // R0, because that row holds 1234 in column 2. No row holds 7, so D7 gives null, while the
    // same kind of suffix on a panel is ignored.
    struct Case {
        const char* path;
        CHUDWindow* want;
    } cases[] = {
        {"DlgA&DlgA_Panel&DlgA_Button", m_pButton},
        {"DlgA&&DlgA_Panel&&&DlgA_Button&", m_pButton},
        {"DlgA", m_pDialog},
        {"DlgA&DlgA_List#C2R0D1234", m_Cells[1][2]},
        {"DlgA&DlgA_List#C2R0D7", nullptr},
        {"DlgA&DlgA_List", m_pList},
        {"DlgA&DlgA_Panel#C2R0D1234", m_pPanel},
        {"DlgA&DlgA_Tree", m_pTree->GetTreeWindow()},
        {"DlgA&DlgA_Button", nullptr}, // not a direct child
        {"DlgB&DlgA_Panel", nullptr},
        {"", nullptr},
        {"&&", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindWorldControlByPath(c.path), c.want) << c.path;

    m_pButton->Show(false);
    EXPECT_EQ(FindWorldControlByPath("DlgA&DlgA_Panel&DlgA_Button"), nullptr);
    // The panel itself was not hidden, yet a hidden dialog at the head of the path is enough to
    // find nothing.
    m_pDialog->Show(false);
    EXPECT_EQ(FindWorldControlByPath("DlgA&DlgA_Panel"), nullptr);
}

TEST_F(ControlPathTest, AHiddenWindowFliesToItsControlAndReusesTheFrame)
{
    auto* closing = Named(new CHUDDialog(nullptr, -1, HUD_RECT(400, 300, 120, 80)), "DlgClosing");
    // The path is a property of the window that closes, not of the control it flies to.
    closing->GetProperties().SetString("ShrinkToCtrl", "DlgA&DlgA_Panel&DlgA_Button");
    m_pWorld->AddWindow(closing);
    closing->Show(true);

    Hide(closing);
    ASSERT_EQ(m_pWorld->m_ShrinkPanels.size(), 1u);
    CPnlShrink* panel = m_pWorld->m_ShrinkPanels[0];
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_STREQ(panel->GetClassName(), "CPnlShrink");
    EXPECT_EQ(panel->GetType(), 52);
    EXPECT_EQ(panel->GetSource(), closing);
    EXPECT_EQ(panel->GetTarget(), m_pButton);
    // The frame starts from the closing window's own rectangle, 400, 300 with size 120 by 80.
    EXPECT_EQ(panel->GetStartPos().x, 400);
    EXPECT_EQ(panel->GetStartSize().width, 120);
    // Closed again while flying: the same frame starts over.
    closing->Show(true);
    Hide(closing);
    EXPECT_EQ(m_pWorld->m_ShrinkPanels.size(), 1u);

    // A hidden target starts nothing.
    m_pButton->Show(false);
    auto* other = Named(new CHUDDialog(nullptr, -1, HUD_RECT(0, 0, 50, 50)), "DlgOther");
    other->GetProperties().SetString("ShrinkToCtrl", "DlgA&DlgA_Panel&DlgA_Button");
    m_pWorld->AddWindow(other);
    other->Show(true);
    Hide(other);
    // DlgOther has no frame yet, so a started flight would have raised the count to 2.
    EXPECT_EQ(m_pWorld->m_ShrinkPanels.size(), 1u);
}

} // namespace
