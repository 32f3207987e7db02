// The GUI root on the window test bed: its three timed start-up steps, the
// first screen it chooses, the layout script, its event handlers and the
// dialog hooks it gives the client shell.
#include <gtest/gtest.h>

#include <lua.h>

#include <DataRecords.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChatTestSupport.h"
#include "DlgDirectMall.h"
#include "ClientAlertMgr.h"
#include "ClientGuiHooks.h"
#include "ClientHUDBinding.h"
#include "ClientModuleLoad.h"
#include "Datalayer.h"
#include "DataTemplate.h"
#include "DirectMallPanels.h"
#include "DirectMallTable.h"
#include "GameStatusManage.h"
#include "GuideManage.h"
#include "GuiFactories.h"
#include "GuideTestSupport.h"
#include "HUDClient.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDInterface.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDScriptHost.h"
#include "HUDSystem.h"
#include "HUDWindow.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "InlMsg.h"
#include "LevelLoadingCtrl.h"
#include "PlayerStatus.h"
#include "SpecPointers.h"
#include "login/DlgServerList.h"

namespace {

const char kRule[] = "--------------------------------------------------------------";

CHudTestBed::Options NoBoot()
{
    CHudTestBed::Options options;
    options.boot = false;
    return options;
}

// The line after the step's timing line, or "" when the step printed none.
std::string RuleAfter(const std::vector<std::string>& lines, const std::string& step)
{
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(step + " done in (", 0) == 0 && lines[i].find(") milliseconds.") != std::string::npos)
            return lines[i + 1];
    return "";
}

// A line that starts with the text (the toolkit's debug lines end with a
// line feed).
bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(), [&text](const std::string& l) { return l.rfind(text, 0) == 0; });
}

class HUDInterfaceTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        CHUDInterface::GetInstance()->Shutdown();
        g_pGameStatusSpec = nullptr;
        g_pGuideManage = nullptr;
    }
};

TEST_F(HUDInterfaceTest, InitHUDSystemStartsTheToolkitAndTimesEveryWayOut)
{
    CHudTestBed bed(NoBoot());
    CKyvEngine& engine = bed.Engine();
    SetHUDEngine(engine.GetClient(), engine.GetTexInterface(), engine.GetDrawPrim());
    CHUDInterface* root = CHUDInterface::GetInstance();
    struct Case {
        const char* what;
        bool resources;   // the style resource list loaded first
        const char* font; // "DefaultFont", null while it does not exist
        int want;
        const char* failure;
    } cases[] = {
        {"no style resources", false, nullptr, 0, "CHUDRes.InitRes Failed"},
        {"no DefaultFont", true, nullptr, 1, nullptr},
        {"DefaultFont", true, "DejaVuSans.ttf", 1, nullptr},
    };
    for (const Case& c : cases) {
        if (c.resources)
            GetHUDRes()->LoadResList("HUD\\HUDRes.xml");
        if (c.font)
            engine.GetClient()->SetConsoleVariable("DefaultFont", c.font);
        SetGlobalEventHook(nullptr);
        const size_t factories = GetFactoryMgr()->GetFactoryCount();
        engine.ClearConsoleLines();
        EXPECT_EQ(root->InitHUDSystem(1024, 768), c.want) << c.what;
        const std::vector<std::string> lines = engine.GetConsoleLines();
        EXPECT_EQ(RuleAfter(lines, "PreInitHUD"), kRule) << c.what;
        EXPECT_EQ(GetHUDSystem()->GetHUDRoot(), "HUD\\");
        EXPECT_EQ(GetHUDSystem()->GetDefaultFontFile(), c.font ? c.font : "") << c.what;
        EXPECT_EQ(GetHUDSystem()->GetScreenSize().width, 1024);
        if (c.failure) {
            EXPECT_TRUE(HasLine(lines, c.failure)) << c.what;
            EXPECT_EQ(GetFactoryMgr()->GetFactoryCount(), factories) << c.what;
            EXPECT_EQ(GetGlobalEventHook(), nullptr) << c.what;
        } else {
            // The client's factories come after the toolkit's own.
            ASSERT_EQ(GetFactoryMgr()->GetFactoryCount(), factories + 7) << c.what;
            EXPECT_NE(GetGlobalEventHook(), nullptr) << c.what;
        }
    }
}

TEST_F(HUDInterfaceTest, InitHUDMakesTheFiveScreensEvenWhenDialogsFail)
{
    CHudTestBed bed;
    bed.Engine().ClearConsoleLines();
    CHUDInterface* root = CHUDInterface::GetInstance();
    EXPECT_FALSE(root->IsHUDReady());
    EXPECT_EQ(root->InitHUD(), 1);
    EXPECT_TRUE(root->IsHUDReady());
    const std::vector<std::string> lines = bed.Engine().GetConsoleLines();
    EXPECT_EQ(RuleAfter(lines, "InitHUD"), kRule);
    EXPECT_TRUE(HasLine(lines, "LoadUi DlgLogin.xml failed"));
    EXPECT_TRUE(HasLine(lines, "LoadUi DlgBigMap.xml failed"));

    CHUDWindowManager* manager = GetWindowManager();
    const char* const names[] = {"ScreenLogin", "ScreenWorld", "ScreenBigMap", "ScreenLoading", "ScreenEmpty"};
    for (int32_t key = 1; key <= 5; ++key) {
        CHUDScreen* screen = manager->FindScreen(key);
        ASSERT_NE(screen, nullptr) << key;
        EXPECT_EQ(screen->GetName(), names[key - 1]);
    }
    EXPECT_EQ(manager->GetActiveScreen()->GetKey(), 1);
    // The world screen made its companions.
    EXPECT_NE(g_pClientAlertMgr, nullptr);
    // A second start adds no screen twice.
    EXPECT_EQ(root->InitHUD(), 1);
    EXPECT_EQ(manager->FindScreen(1)->GetName(), "ScreenLogin");
}

TEST_F(HUDInterfaceTest, PostInitHUDChoosesTheFirstScreenAndRunsTheLayoutScript)
{
    CHudTestBed bed;
    bed.WriteFile("HUD/Layout.lua", "LayoutRuns = (LayoutRuns or 0) + 1\n");
    CHUDWindowManager* manager = GetWindowManager();
    manager->AddScreen(new CHUDScreen(1, "ScreenLogin"));
    manager->AddScreen(new CHUDScreen(2, "ScreenWorld"));
    // The chat manager binds the world screen's chat windows first.
    for (const char* layout : chattest::kChatLayouts)
        bed.WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
    // The chat windows' controls come from the client's factories.
    RegisterGuiFactories(*GetFactoryMgr());
    chattest::ChatWindows chat;
    ASSERT_TRUE(chattest::MakeChatWindows(chat));
    CGameStatusManage status;
    struct Case {
        const char* what;
        bool statusSpec;
        uint32_t offline;
        bool serverList;
        int32_t screen;
    } cases[] = {
        {"online with the server list", true, 0, true, 1},
        {"offline", true, 1, true, 2},
        {"no server list", true, 0, false, 2},
        {"no game status", false, 0, true, 2},
    };
    int runs = 0;
    for (const Case& c : cases) {
        status.SetOfflineMode(c.offline);
        g_pGameStatusSpec = c.statusSpec ? &status : nullptr;
        std::unique_ptr<DlgServerList> list(c.serverList ? new DlgServerList() : nullptr);
        if (list)
            list->Show(false);
        manager->SetActiveScreen(c.screen == 1 ? 2 : 1);
        bed.Engine().ClearConsoleLines();

        EXPECT_EQ(CHUDInterface::GetInstance()->PostInitHUD(), 1) << c.what;
        // The memory item's questions are answered, once however often the
        // start runs.
        EXPECT_TRUE(Datalayer::GetInstance()->Dispatch(INLMSG_USEMEMORY_ITEM_ASK, nullptr)) << c.what;
        EXPECT_EQ(Datalayer::GetInstance()->GetHandlerCount(INLMSG_USEMEMORY_ITEM_ASK), 1u) << c.what;
        // So is the learner manager's list of the guides.
        EXPECT_TRUE(Datalayer::GetInstance()->Dispatch(INLMSG_S2C_GUIDE_CLEAR, nullptr)) << c.what;
        EXPECT_EQ(Datalayer::GetInstance()->GetHandlerCount(INLMSG_S2C_GUIDE_CLEAR), 1u) << c.what;
        EXPECT_EQ(manager->GetActiveScreen()->GetKey(), c.screen) << c.what;
        if (list) {
            EXPECT_EQ(list->GetRefreshTimer() != nullptr, c.screen == 1) << c.what;
            EXPECT_EQ(list->IsVisible(), c.screen == 1) << c.what;
        }
        EXPECT_EQ(RuleAfter(bed.Engine().GetConsoleLines(), "PostInitHUD"), kRule) << c.what;
        lua_State* state = GetScriptHost()->GetState();
        lua_getglobal(state, "LayoutRuns");
        EXPECT_EQ(lua_tointeger(state, -1), ++runs) << c.what;
        lua_pop(state, 1);
    }
    EXPECT_EQ(CChatMgr::GetInstance()->GetBottomView(), chat.bottom);
    CChatMgr::GetInstance()->Reset();

    // The loading screen's controller made here listens on the Datalayer: it
    // goes with the module, before the Datalayer, and the next one made hears
    // the new Datalayer.
    ASSERT_TRUE(CLevelLoadingCtrl::HasInstance());
    const bool loaded = QuenloModuleIsLoaded();
    QuenloModuleLoad();
    QuenloModuleUnload();
    EXPECT_FALSE(CLevelLoadingCtrl::HasInstance());
    QuenloModuleLoad();
    CLevelLoadingCtrl::GetInstance();
    Datalayer::GetInstance()->Dispatch(INLMSG_WORLD_POST_LOADING, nullptr);
    EXPECT_EQ(Datalayer::GetInstance()->GetHandlerCount(INLMSG_WORLD_PRE_LOADING), 1u);
    CLevelLoadingCtrl::DestroyInstance();
    if (!loaded)
        QuenloModuleUnload();
}

// The guide manager's calls, recorded.
class CRecordingGuides : public CGuideManage {
public:
    int FireTriggerPoints(int32_t type, uint32_t p1, uint32_t p2, const char* text) override
    {
        m_Calls.push_back("trigger " + std::to_string(type) + " " + std::to_string(p1) + " " + std::to_string(p2) +
                          " " + (text ? text : "null"));
        return 0;
    }
    int FireCheckPoints(int32_t type, uint32_t p1, uint32_t p2, const char* text) override
    {
        m_Calls.push_back("check " + std::to_string(type) + " " + std::to_string(p1) + " " + std::to_string(p2) +
                          " " + (text ? text : "null"));
        return 0;
    }
    std::vector<std::string> m_Calls;
};

TEST_F(HUDInterfaceTest, ShownAndHiddenWindowsReachTheGuidesAndTheSidePanels)
{
    CHudTestBed bed;
    CRecordingGuides guides;
    // A world screen and a table that gives the dialog a side panel.
    bed.WriteFile("HUD/DlgDirectMall.xml", logintest::ReadSourceFile("DlgDirectMall.xml"));
    RegisterGuiFactories(*GetFactoryMgr());
    GetWindowManager()->AddScreen(new CHUDScreen(kScreenWorld, "ScreenWorld"));
    CDirectMallTable table({"DlgShop"});
    CDataTemplate* const data = g_pDataTemplate;
    g_pDataTemplate = &table;
    CDirectMallPanels panels;
    // The guide system hears shown ("1") and hidden ("0") through two labels
    // that name a visible top window with the dialog's id.
    auto* probeTop = new CHUDDialog(nullptr, 321, HUD_RECT(0, 0, 10, 10));
    probeTop->SetWindowName("DlgGuideProbe");
    GetWindowManager()->FindScreen(kScreenWorld)->AddWindow(probeTop);
    probeTop->Show(true);
    guidetest::CGuideEventProbes probes;
    probes.Watch(1, 20, 1, "&DlgGuideProbe");
    probes.Watch(2, 20, 0, "&DlgGuideProbe");
    CHUDDialog dialog(nullptr, 321, HUD_RECT());
    CHUDInterface* root = CHUDInterface::GetInstance();
    CHUDMessage message(103, &dialog, 321);

    struct Case {
        const char* what;
        bool guideManager;
        void (CHUDInterface::*handler)(CHUDMessage*);
        std::vector<std::string> guideCalls;
        std::vector<int32_t> systemHeard; // the probe labels the guide system finished
        bool attached, detached;
    } cases[] = {
        {"dialog shown", true, &CHUDInterface::OnDialogShown, {"trigger 20 321 0 null", "check 20 321 0 1"}, {1},
         true, false},
        {"dialog hidden: check points only", true, &CHUDInterface::OnDialogHidden, {"check 20 321 0 0"}, {2}, false,
         true},
        {"dialog shown without a guide manager", false, &CHUDInterface::OnDialogShown, {}, {1}, true, false},
        {"panel shown", true, &CHUDInterface::OnPanelShown, {}, {1}, true, false},
        {"panel hidden", true, &CHUDInterface::OnPanelHidden, {}, {}, false, true},
    };
    for (const Case& c : cases) {
        guides.m_Calls.clear();
        g_pGuideManage = c.guideManager ? &guides : nullptr;
        (root->*c.handler)(&message);
        EXPECT_EQ(guides.m_Calls, c.guideCalls) << c.what;
        EXPECT_EQ(probes.Heard(), c.systemHeard) << c.what;
    }
    // An unnamed dialog has no side panel.
    EXPECT_TRUE(panels.GetPanels().empty());

    // Named by the table: shown, its side panel is made and docked (it
    // shows once its goods arrive); hidden, hidden (the panel's own show and
    // hide reach the root too).
    dialog.SetWindowName("DlgShop");
    const struct {
        void (CHUDInterface::*handler)(CHUDMessage*);
        bool visible;
    } sides[] = {{&CHUDInterface::OnDialogShown, true},
                 {&CHUDInterface::OnDialogHidden, false},
                 {&CHUDInterface::OnPanelShown, true},
                 {&CHUDInterface::OnPanelHidden, false}};
    for (const auto& side : sides) {
        (root->*side.handler)(&message);
        DlgDirectMall* panel = panels.FindPanel("DlgShop");
        ASSERT_NE(panel, nullptr);
        if (side.visible)
            EXPECT_EQ(panel->GetPos().x, dialog.GetPos().x - panel->GetSize().width);
        else
            EXPECT_FALSE(panel->IsVisible());
    }
    EXPECT_EQ(panels.GetPanels().size(), 1u);
    // A dialog on no screen has nothing to raise its panel above.
    root->OnDialogActivated(&dialog);
    EXPECT_EQ(panels.GetPanels().size(), 1u);
    g_pDataTemplate = data;
}

// One rule of one status from the data tables.
class CRuleData : public CDataTemplate {
public:
    const RecordList<OperateRule>& GetOperateRulesByState(uint32_t state) const override
    {
        m_List.clear();
        if (state == m_Rule.nStateId)
            m_List.push_back(&m_Rule);
        return m_List;
    }
    OperateRule m_Rule{};
    mutable RecordList<OperateRule> m_List;
};

TEST_F(HUDInterfaceTest, AStatusRuleKeepsItsDialogClosed)
{
    CHudTestBed bed;
    bed.SetCanOpenDialog(&CanOpenDialog);
    CRuleData data;
    data.m_Rule.nStateId = 1004;
    data.m_Rule.nLimitType = 150;
    data.m_Rule.iLimitParam1 = 777;
    g_pDataTemplate = &data;
    struct Case {
        const char* what;
        bool status;
        int32_t windowId;
        bool opens;
    } cases[] = {
        {"no status", false, 777, true},
        {"the rule's window", true, 777, false},
        {"another window", true, 778, true},
    };
    for (const Case& c : cases) {
        ClearPlayerStatus();
        if (c.status)
            AddPlayerStatus(1004);
        CHUDDialog dialog(nullptr, c.windowId, HUD_RECT());
        dialog.Show(false);
        dialog.Show(true);
        EXPECT_EQ(dialog.IsVisible(), c.opens) << c.what;
        EXPECT_EQ(IsDialogOpenBlocked(uint32_t(c.windowId), false), !c.opens) << c.what;
    }
    ClearPlayerStatus();
    g_pDataTemplate = nullptr;
}

TEST_F(HUDInterfaceTest, TheModuleHooksReachTheRoot)
{
    CHudTestBed bed;
    InstallClientGuiHooks();
    EXPECT_TRUE(AreClientGuiHooksInstalled());
    EXPECT_FALSE(IsGuiHUDReady());
    EXPECT_EQ(GuiInitHUD(), 1);
    EXPECT_TRUE(IsGuiHUDReady());
    GuiShutdownHUD();
    EXPECT_FALSE(IsGuiHUDReady());
    // Without an active player status every dialog may open.
    CHUDDialog dialog(nullptr, 55, HUD_RECT());
    EXPECT_TRUE(GetClientGuiHooks().canOpenDialog(&dialog));
    RemoveClientGuiHooks();
    EXPECT_FALSE(AreClientGuiHooksInstalled());
}

} // namespace
