/*
 * Starts the client by running a fixed list of install and bind steps, one after another on the
 * caller's thread. There are no conditions between the steps, and no step's result is looked at
 * here, so the list runs through to its end unless a step throws. No flag is kept either: a second
 * call would run the whole list again.
 */
#include "ClientStartup.h"

#include "BindingModule.h"
#include "CMapMgr.h"
#include "ChatWindows.h"
#include "ClientFXInstall.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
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

void StartClientParts()
{
    QuenloModuleLoad();
    InstallClientFXService();
    BindScriptBindings();
    InstallSpecialFXService();
    BindLoginScreens();
    BindWorldWindows();
    BindSkillWindows();
    BindWorldHUD();
    BindChatWindows();
    BindTipHooks();
    BindPlayerPanelWindows();
    BindItemWindows();
    BindPropertyWindows();
    BindFellowWindows();
    BindSocialWindows();
    BindTeamWindows();
    BindStallWindows();
    BindPvpWindows();
    BindMallWindows();
    BindQuestWindows();
    BindMapWindows();
    BindTalismanWindows();
    BindTradeWindows();
    BindSystemOptions();
    BindGuideWindows();
    BindQuestTrackWindows();
    BindGuideSystem();
    // The GUI hooks go in last, after the parts bound above.
    InstallClientGuiHooks();
}
