// The client module's exports and its load and unload. Only libQuenlo.so
// carries this file; tests that link the client's code load and unload by
// hand.
#include "BindingModule.h"
#include "CMapMgr.h"
#include "ChatWindows.h"
#include "ClientFXInstall.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "ClientPlayers.h"
#include "ClientStartup.h"
#include "GuideSystem.h"
#include "GuideWindows.h"
#include "ItemWindows.h"
#include "LoginScreens.h"
#include "MissionGuiProxy.h"
#include "HUDInterface.h"
#include "MissionTrackGuiProxy.h"
#include "ModuleBinding.h"
#include "PlayerPanelWindows.h"
#include "DlgFellow.h"
#include "DlgFriendLargess.h"
#include "DlgSociality.h"
#include "DlgStallHost.h"
#include "MallGuiProxy.h"
#include "PropertyWindows.h"
#include "SkillWindows.h"
#include "SpecialFXServices.h"
#include "SystemOptionPages.h"
#include "TalismanWindows.h"
#include "TeamGuiProxy.h"
#include "TipHooks.h"
#include "TradeWindows.h"
#include "WorldWindows.h"
#include "WorldHUD.h"
#include "iltclient.h"

// The working interfaces by the names the sources both modules compile use
// (the message holder reaches the common interface as g_pLTCommon, the
// attribute managers the server interface as g_pLTServer).
ILTClient* g_pLTClient = nullptr;
ILTCommon* g_pLTCommon = nullptr;
ILTPhysics* g_pLTPhysics = nullptr;
ILTServer* g_pLTServer = nullptr;

// The attribute managers' failures: on the console from "DebugLevel" 5 on,
// as in the shared module.
void DebugOutput(const char* text)
{
    if (!g_pLTClient || !text)
        return;
    HCONSOLEVAR level = g_pLTClient->FindConsoleVariable("DebugLevel");
    if (!level || !(g_pLTClient->GetConsoleVariableFloat(level) >= 5.0f))
        return;
    g_pLTClient->PrintToConsole("%s", text);
}

__attribute__((constructor)) static void OnModuleLoad()
{
    StartClientParts();
    BindClientPlayers();
}

__attribute__((destructor)) static void OnModuleUnload()
{
    UnbindClientPlayers();
    UninstallSpecialFXService();
    UnbindLoginScreens();
    UnbindWorldWindows();
    UnbindSkillWindows();
    UnbindWorldHUD();
    UnbindChatWindows();
    UnbindTipHooks();
    UnbindPlayerPanelWindows();
    UnbindItemWindows();
    UnbindPropertyWindows();
    UnbindFellowWindows();
    UnbindSocialWindows();
    UnbindTeamWindows();
    UnbindStallWindows();
    UnbindPvpWindows();
    UnbindMallWindows();
    UnbindQuestWindows();
    UnbindMapWindows();
    UnbindTalismanWindows();
    UnbindTradeWindows();
    UnbindSystemOptions();
    UnbindGuideWindows();
    UnbindQuestTrackWindows();
    UnbindGuideSystem();
    QuenloModuleUnload();
    UninstallClientFXService();
    UnbindScriptBindings();
    RemoveClientGuiHooks();
}

extern "C" __attribute__((visibility("default"))) void SetMasterDatabase(CInterfaceDatabase* database)
{
    BindMasterDatabase(database);
}
