// The direct-mall side panels on the world screen's bed: which windows the
// data table serves, where the panels dock, what hiding, dragging and
// activating a window do to them.
#include "WorldWindowTestSupport.h"
#include "DlgDirectMall.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DirectMallPanels.h"
#include "HUDDialog.h"
#include "HUDInterface.h"
#include "HUDPanel.h"
#include "HUDScreen.h"

namespace {

using worldtest::WorldWindowTest;

class DirectMallPanelsTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        m_pBed->WriteFile("HUD/DlgDirectMall.xml", logintest::ReadSourceFile("DlgDirectMall.xml"));
        m_pWorld = GetWindowManager()->FindScreen(kScreenWorld);
        m_Data.SetDirectMalls({"DlgShop", "DlgBag_Tab1", "DlgBag_Tab2"});
    }
    // A world dialog at (x, y), shown.
    CHUDDialog* Dialog(const char* name, int32_t x, int32_t y)
    {
        auto* dialog = new CHUDDialog(nullptr, -1, HUD_RECT(x, y, 200, 100));
        dialog->SetWindowName(name);
        m_pWorld->AddWindow(dialog);
        dialog->Show(true);
        return dialog;
    }
    CHUDPanel* Child(CHUDDialog* dialog, const char* name, bool visible)
    {
        auto* panel = new CHUDPanel(dialog, -1, HUD_RECT(10, 10, 50, 50));
        panel->SetWindowName(name);
        panel->Show(visible);
        return panel;
    }
    CHUDScreen* m_pWorld = nullptr;
    CDirectMallPanels m_Panels;
};

TEST_F(DirectMallPanelsTest, WindowsFindTheirPanelByOwnNameOrByAVisibleChild)
{
    CHUDDialog* shop = Dialog("DlgShop", 400, 120);
    CHUDDialog* bag = Dialog("DlgBag", 500, 200);
    Child(bag, "DlgBag_Tab1", false);
    CHUDPanel* second = Child(bag, "DlgBag_Tab2", true);
    CHUDDialog* plain = Dialog("DlgPlain", 0, 0);
    const struct {
        CHUDWindow* window;
        const char* key;
    } cases[] = {{shop, "DlgShop"}, {bag, "DlgBag_Tab2"}, {plain, ""}, {second, "DlgBag_Tab2"}};
    for (const auto& c : cases)
        EXPECT_EQ(m_Panels.FindKeyFor(c.window), c.key) << c.window->GetWindowName();

    // A shown window gets its panel docked to its left edge, refreshed.
    m_Panels.Attach(shop);
    DlgDirectMall* shopPanel = m_Panels.FindPanel("DlgShop");
    ASSERT_NE(shopPanel, nullptr);
    EXPECT_EQ(shopPanel->GetKey(), "DlgShop");
    // It shows once goods arrive while its window is visible.
    EXPECT_FALSE(shopPanel->IsVisible());
    MallGoods offer{};
    offer.nGoodsId = 7;
    shopPanel->ShowGoods({offer});
    EXPECT_TRUE(shopPanel->IsVisible());
    EXPECT_EQ(shopPanel->GetPos().x, 400 - shopPanel->GetSize().width);
    EXPECT_EQ(shopPanel->GetPos().y, 120);
    // Shown again: the same panel.
    m_Panels.Attach(shop);
    EXPECT_EQ(m_Panels.GetPanels().size(), 1u);
    // Its cells were emptied for the new query.
    EXPECT_EQ(shopPanel->GetCell(0).nGoodsId, 0);
    shopPanel->ShowGoods({offer});

    // A tab page named by a GUI name docks its panel to the dialog holding it.
    m_Panels.Attach(second);
    DlgDirectMall* tabPanel = m_Panels.FindPanel("DlgBag_Tab2");
    ASSERT_NE(tabPanel, nullptr);
    EXPECT_EQ(tabPanel->GetPos().x, 500 - tabPanel->GetSize().width);
    EXPECT_EQ(tabPanel->GetPos().y, 200);
    EXPECT_EQ(m_Panels.FindPanelForChildren(bag), tabPanel);

    // Hiding the bag hides both children's panels, making the first one.
    m_Panels.Detach(bag);
    ASSERT_NE(m_Panels.FindPanel("DlgBag_Tab1"), nullptr);
    EXPECT_FALSE(m_Panels.FindPanel("DlgBag_Tab1")->IsVisible());
    EXPECT_FALSE(tabPanel->IsVisible());
    EXPECT_TRUE(shopPanel->IsVisible());
    m_Panels.Detach(shop);
    EXPECT_FALSE(shopPanel->IsVisible());
    EXPECT_EQ(m_Panels.GetPanels().size(), 3u);
}

TEST_F(DirectMallPanelsTest, DraggedAndActivatedDialogsTakeTheirPanelAlong)
{
    CHUDDialog* shop = Dialog("DlgShop", 400, 120);
    m_Panels.Attach(shop);
    DlgDirectMall* panel = m_Panels.FindPanel("DlgShop");
    ASSERT_NE(panel, nullptr);

    // Dragged: the panel follows.
    shop->SetPos(HUD_POSITION(600, 300));
    m_Panels.FollowDialog(shop);
    EXPECT_EQ(panel->GetPos().x, 600 - panel->GetSize().width);
    EXPECT_EQ(panel->GetPos().y, 300);

    // Activated (through the GUI root): the panel is raised above its
    // dialog.
    m_pWorld->MoveToFront(shop);
    CHUDInterface::GetInstance()->OnDialogActivated(shop);
    const std::vector<CHUDWindow*>& windows = m_pWorld->GetTopWindows();
    const auto shopAt = std::find(windows.begin(), windows.end(), shop);
    const auto panelAt = std::find(windows.begin(), windows.end(), panel);
    ASSERT_NE(panelAt, windows.end());
    EXPECT_GT(panelAt - windows.begin(), shopAt - windows.begin());
}

TEST_F(DirectMallPanelsTest, WindowsWithoutAMatchAndAnEmptyTableMakeNothing)
{
    CHUDDialog* plain = Dialog("DlgPlain", 0, 0);
    CHUDDialog* shop = Dialog("DlgShop", 400, 120);
    struct Case {
        const char* what;
        std::vector<std::string> table;
        CHUDWindow* window;
    } cases[] = {
        {"no GUI name matches", {"DlgShop"}, plain},
        {"an empty table", {}, shop},
        {"a window without a name", {"DlgShop"}, nullptr},
    };
    for (const Case& c : cases) {
        m_Data.SetDirectMalls(c.table);
        m_Panels.Attach(c.window);
        m_Panels.Detach(c.window);
        m_Panels.BringToFront(c.window);
        m_Panels.FollowDialog(c.window);
        EXPECT_TRUE(m_Panels.GetPanels().empty()) << c.what;
    }
    // A panel layout that cannot be loaded attaches nothing.
    m_Data.SetDirectMalls({"DlgShop"});
    m_pBed->WriteFile("HUD/DlgDirectMall.xml", "<broken");
    m_Panels.Attach(shop);
    EXPECT_TRUE(m_Panels.GetPanels().empty());
}

} // namespace
