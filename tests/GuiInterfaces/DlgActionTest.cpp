// The action window on its layout: the panel inside it, the help and close
// buttons, Escape, the shortcut bar's action button, the login and the
// three operations other windows reach the actions through.
#include "WorldWindowTestSupport.h"

#include "DlgAction.h"
#include "HUDButton.h"
#include "HUDMessage.h"
#include "PanelAction.h"

namespace {

using worldtest::WorldWindowTest;

// Drives the action window through a real layout in the world-screen bed and reads results back
// from the window, the console lines, the shortcut bar and the guide window. Set-up copies both
// layouts into the bed before loading, and loads the guide book and shortcut bar first, because
// the help and button checks depend on them. Each test then starts from the freshly loaded window
// in m_pAction.
class DlgActionTest : public WorldWindowTest {
protected:
    void SetUp() override
    {
        WorldWindowTest::SetUp();
        for (const char* layout : {"DlgAction.xml", "DlgAction_pnl.xml"})
            m_pBed->WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
        ASSERT_NE(LoadGuideBook(), nullptr);
        ASSERT_NE(LoadShortcutBar(), nullptr);
        m_pAction = LoadWorld<DlgAction>("DlgAction.xml");
        ASSERT_NE(m_pAction, nullptr);
    }
    DlgAction* m_pAction = nullptr;
};

TEST_F(DlgActionTest, TheWindowNeedsItsButtonsAndItsPanel)
{
    EXPECT_EQ(g_pDlgAction, m_pAction);
    ASSERT_NE(m_pAction->GetPanel(), nullptr);
    EXPECT_EQ(m_pAction->GetPanel()->GetParent(), m_pAction);
    EXPECT_EQ(m_pAction->GetPanel()->GetWindowName(), "DlgAction_pnl");

    const struct {
        const char* control; // null: the panel's layout is missing
        const char* line;
    } cases[] = {
        {"DlgAction_BtnHelp", "Load Control Failed m_pBtnHelp, File DlgAction, Line "},
        {"DlgAction_BtnClose", "Load Control Failed m_pBtnClose, File DlgAction, Line "},
        {nullptr, "LoadUi Broken.xml failed"},
    };
    // The panel case has to stay last: it overwrites DlgAction_pnl.xml and nothing puts that file
    // back, so a later case would load with a broken panel as well.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this, a line logged by an earlier case could satisfy the check below.
        m_pBed->Engine().ClearConsoleLines();
        m_pBed->WriteFile("HUD/Broken.xml", c.control ? LayoutWithout("DlgAction.xml", c.control)
                                                      : logintest::ReadSourceFile("DlgAction.xml"));
        if (!c.control)
            m_pBed->WriteFile("HUD/DlgAction_pnl.xml", "<NoPanel/>");
        EXPECT_EQ(LoadWorld<DlgAction>("Broken.xml"), nullptr);
        EXPECT_TRUE(ConsoleHas(c.line));
        // The failed window went; the first stays the instance.
        EXPECT_EQ(g_pDlgAction, m_pAction);
    }
}

TEST_F(DlgActionTest, ShowingAndHidingCheckTheShortcutBarsActionButton)
{
    m_pAction->Show(true);
    EXPECT_TRUE(FuncButtonChecked(PanelShortcutFunc::ST_ACTION));
    m_pAction->GetCloseButton()->Click();
    EXPECT_FALSE(m_pAction->IsVisible());
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_ACTION));

    // Escape hides the window and is taken by it; other keys are not.
    m_pAction->Show(true);
    CHUDKeyMessage other('A', u'A');
    m_pAction->OnKeyDown(&other);
    EXPECT_NE(other.GetHandlerWindow(), m_pAction);
    EXPECT_TRUE(m_pAction->IsVisible());
    CHUDKeyMessage escape(27, 0);
    m_pAction->OnKeyDown(&escape);
    EXPECT_EQ(escape.GetHandlerWindow(), m_pAction);
    EXPECT_FALSE(m_pAction->IsVisible());
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_ACTION));
}

TEST_F(DlgActionTest, HelpOpensTheLayoutsTopic)
{
    m_pAction->GetHelpButton()->Click();
    // 45 is the topic expected from the "HelpID" property that the second half of the test cuts
    // out.
    EXPECT_EQ(ShownHelpTopic(), 45);

    // Without "HelpID" the button does nothing.
    std::string layout = logintest::ReadSourceFile("DlgAction.xml");
    const size_t at = layout.find("<PropDynamic name=\"HelpID\"");
    ASSERT_NE(at, std::string::npos);
    // The count runs through the closing "/>", whose length is the 2: a tag starting at 100 with
    // "/>" at 140 loses 140 + 2 - 100 = 42 characters.
    layout.erase(at, layout.find("/>", at) + 2 - at);
    m_pBed->WriteFile("HUD/DlgActionNoHelp.xml", layout);
    GetWindowManager()->FindScreen(kScreenWorld)->RemoveWindow(m_pAction, true);
    auto* plain = LoadWorld<DlgAction>("DlgActionNoHelp.xml");
    ASSERT_NE(plain, nullptr);
    // The first click left the guide open, so it is hidden here; otherwise the old topic would
    // still show after the second click.
    g_pDlgGuideSystem->Show(false);
    plain->GetHelpButton()->Click();
    EXPECT_EQ(ShownHelpTopic(), -1);
}

TEST_F(DlgActionTest, ALoginClosesTheWindow)
{
    // The return value tells whether the event was handled, not whether the window closed: logout
    // returns 1 and leaves it open, while event 5 returns 0.
    const struct {
        uint32_t event;
        uint32_t handled;
        bool visible;
    } cases[] = {{INLMSG_S2C_PLAYER_LOGIN, 1, false}, {INLMSG_S2C_PLAYER_LOGOUT, 1, true}, {5, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        // The login case hides the window, so each round has to show it again.
        m_pAction->Show(true);
        EXPECT_EQ(m_pAction->OnGameEvent(c.event, nullptr), c.handled);
        EXPECT_EQ(m_pAction->IsVisible(), c.visible);
    }
    // Through the client's events.
    m_pAction->Show(true);
    Notify(INLMSG_S2C_PLAYER_LOGIN);
    EXPECT_FALSE(m_pAction->IsVisible());
    EXPECT_FALSE(FuncButtonChecked(PanelShortcutFunc::ST_ACTION));
}

} // namespace
