/*
 * Brings the client's GUI up and down and passes window events on to the systems that watch them.
 * InstallClientGuiHooks fills the shell's hook table, and each entry leads to the one root object
 * or to a free function here. The three start-up steps build on each other: the control factories
 * must be registered before dialogs are made, and the managers of the last step come after the
 * dialogs. The ready flag rises at the end of the second step and falls in Shutdown. The show,
 * hide and activation handlers hold no state of their own and fan out to the guides and the mall
 * panels.
 */
#include "HUDInterface.h"

#include <string>

#include <tinyxml.h>

#include "ClientAlertMgr.h"
#include "ClientFXMgr.h"
#include "ClientGuiHooks.h"
#include "ClientHUDBinding.h"
#include "ClientModuleLoad.h"
#include "CMapMgr.h"
#include "DirectMallPanels.h"
#include "DlgTransportBee.h"
#include "GameStatusManage.h"
#include "GuideSystem.h"
#include "GuiFactories.h"
#include "GuiScreens.h"
#include "GuideManage.h"
#include "HUDClient.h"
#include "HUDDialog.h"
#include "HUDFactoryMgr.h"
#include "HUDRes.h"
#include "HUDScreen.h"
#include "HUDScriptHost.h"
#include "HUDSystem.h"
#include "HUDWindow.h"
#include "HUDWindowManager.h"
#include "HeadGUIMgr.h"
#include "InviteMgr.h"
#include "LearnerMgr.h"
#include "MallQueryManager.h"
#include "ObjectBankMgr.h"
#include "PlayerStatus.h"
#include "SpecPointers.h"
#include "TalkNetHandler.h"
#include "ChatMgr.h"
#include "DlgChatSpeakerView.h"
#include "kyvwin.h"
#include "login/DlgServerList.h"
#include "login/LevelLoadingCtrl.h"

namespace {

// Prints the step's timing line and the rule under it on every way out.
class CStepTimer {
public:
    // Keeps the pointer and not a copy, so the step's name must outlive the timer; the callers
    // here pass literals.
    explicit CStepTimer(const char* step) : m_pStep(step), m_Start(GetTickCount()) {}
    ~CStepTimer()
    {
        if (ILTClient* client = GetHUDLTClient()) {
            // The subtraction is unsigned, so it stays right when the tick counter wraps: a start
            // of 0xFFFFFFF0 and an end of 0x10 give 32 milliseconds.
            client->PrintToConsole("%s done in (%d) milliseconds.", m_pStep, int32_t(GetTickCount() - m_Start));
            client->PrintToConsole("--------------------------------------------------------------");
        }
    }
    // A copy would print the same step a second time when it is destroyed.
    CStepTimer(const CStepTimer&) = delete;
    CStepTimer& operator=(const CStepTimer&) = delete;

private:
    const char* m_pStep;
    DWORD m_Start;
};

// "DefaultFont", or empty without the variable, the client or a value.
std::string ReadDefaultFont()
{
    ILTClient* client = GetHUDLTClient();
    if (!client)
        return std::string();
    HCONSOLEVAR variable = client->FindConsoleVariable("DefaultFont");
    const char* value = variable ? client->GetConsoleVariableString(variable) : nullptr;
    // A std::string must not be built from a null pointer, so a missing value becomes an empty
    // text.
    return value ? std::string(value) : std::string();
}

} // namespace

CHUDInterface* CHUDInterface::GetInstance()
{
    // Built at the first call, so code that asks for the root during start-up does not depend on
    // the order in which globals are constructed.
    static CHUDInterface root;
    return &root;
}

int CHUDInterface::InitHUDSystem(uint32_t width, uint32_t height)
{
    // Declared first so that the early returns below are timed as well.
    CStepTimer timer("PreInitHUD");
    // Texts of layouts and markup keep their blanks as written.
    TiXmlBase::SetCondenseWhiteSpace(false);
    CHUDSystem* system = GetHUDSystem();
    system->SetHUDRoot("HUD\\");
    // Held in a named string because the pointer handed to Init has to stay valid through the
    // call.
    const std::string font = ReadDefaultFont();
    if (!system->Init(int32_t(width), int32_t(height), font.c_str())) {
        system->DebugMsg("CHUDInterface::InitHUDSystem Failed");
        return 0;
    }
    if (!GetHUDRes()->InitRes()) {
        system->DebugMsg("CHUDRes.InitRes Failed");
        return 0;
    }
    // Reached when both the toolkit and the resources are up. A failure above returns before this,
    // leaving neither the factories nor the event hook installed by this call.
    RegisterGuiFactories(*GetFactoryMgr());
    SetGlobalEventHook(&CHUDInterface::OnGlobalEvent);
    return 1;
}

namespace {

void (*g_StartPlayers)() = nullptr;
void (*g_StopPlayers)() = nullptr;

} // namespace

void SetClientPlayers(void (*start)(), void (*stop)())
{
    // Only stores the pair; InitHUD does the starting. Either pointer may be null and is then
    // skipped.
    g_StartPlayers = start;
    g_StopPlayers = stop;
}

void StopClientPlayers()
{
    // The pointer stays set, so the stop function has to bear being called again, for instance at
    // the login screens' unbind and later in Shutdown.
    if (g_StopPlayers)
        g_StopPlayers();
}

int CHUDInterface::InitHUD()
{
    CStepTimer timer("InitHUD");
    CHUDWindowManager* manager = GetWindowManager();
    // A screen belongs to the window manager once AddScreen accepts it; a refused one is still
    // ours and is deleted in the loop.
    CHUDScreen* screens[] = {new ScreenLogin(), new ScreenWorld(), new ScreenBigMap(), new ScreenLoading(),
                             new CHUDScreen(kScreenEmpty, "ScreenEmpty")};
    for (CHUDScreen* screen : screens)
        if (!manager->AddScreen(screen))
            delete screen;
    // A screen whose dialogs failed has logged each; the start goes on.
    manager->CreateAllDialogs();
    // The scripted players answer each notification after the windows.
    if (g_StartPlayers)
        g_StartPlayers();
    if (g_pDlgChatSpeakerView)
        g_pDlgChatSpeakerView->SetFxMgr(CClientFXMgr::GetInstance());
    // Set before PostInitHUD runs, so IsHUDReady tells that the windows were made, not that the
    // managers started.
    m_bHUDReady = true;
    return 1;
}

int CHUDInterface::PostInitHUD()
{
    CStepTimer timer("PostInitHUD");
    // Evaluated from left to right up to the first failure. The managers after it are then not
    // started, no first screen is chosen and the layout script does not run.
    if (!CChatMgr::GetInstance()->Load() || !CMapMgr::GetInstance()->Subscribe() || !HeadGUIMgr::GetInstance()->Init() || !CInviteMgr::GetInstance()->Init() ||
        !CLearnerMgr::GetInstance() || !CLearnerMgr::Init() || !TalkNetHandler::Init() || !CMemoryItemPrompt::Init())
        return 0;
    // The loading screen's controller listens on the Datalayer: made here,
    // it goes at the module's unload before the Datalayer does.
    CLevelLoadingCtrl::GetInstance();
    AtClientModuleUnload(&CLevelLoadingCtrl::DestroyInstance);
    // The mall's goods cache: its workers are cancelled and joined at the
    // unload.
    CMallQueryManager::GetInstance();
    AtClientModuleUnload(&CMallQueryManager::ReleaseInstance);

    // The world screen is the default. The login screen needs both a server list dialog and a game
    // status that says the client is not offline.
    int32_t first = kScreenWorld;
    DlgServerList* serverList = DlgServerList::GetInstance();
    if (serverList && g_pGameStatusSpec && !g_pGameStatusSpec->IsOfflineMode()) {
        serverList->Refresh();
        serverList->Show(true);
        first = kScreenLogin;
    }
    GetWindowManager()->SetActiveScreen(first);

    // Runs last, so the script finds the first screen already active.
    const std::string script = GetHUDSystem()->GetHUDRoot() + "Layout.lua";
    GetScriptHost()->RunFile(script.c_str());
    return 1;
}

void CHUDInterface::Shutdown()
{
    // The players drive the windows, so they stop before anything of the HUD is taken away.
    StopClientPlayers();
    // The map manager's pictures come from the style tables and its markers
    // belong to the map controls: it goes with the HUD.
    CMapMgr::DestroyInstance();
    m_bHUDReady = false;
}

void CHUDInterface::OnDialogShown(CHUDMessage* message)
{
    // Showing and hiding share event number 20 and the window's id; the text tells them apart, "1"
    // for shown and "0" for hidden.
    const uint32_t id = uint32_t(message->GetSenderID());
    if (g_pGuideManage) {
        // Trigger points fire on showing alone; check points are told of both changes.
        g_pGuideManage->FireTriggerPoints(20, id, 0, nullptr);
        g_pGuideManage->FireCheckPoints(20, id, 0, "1");
    }
    CGuideSystem::GetInstance()->FireEvent(20, id, "1");
    if (g_pDirectMallPanels)
        g_pDirectMallPanels->Attach(message->GetSender());
}

void CHUDInterface::OnDialogHidden(CHUDMessage* message)
{
    const uint32_t id = uint32_t(message->GetSenderID());
    if (g_pGuideManage)
        g_pGuideManage->FireCheckPoints(20, id, 0, "0");
    CGuideSystem::GetInstance()->FireEvent(20, id, "0");
    if (g_pDirectMallPanels)
        g_pDirectMallPanels->Detach(message->GetSender());
}

void CHUDInterface::OnPanelShown(CHUDMessage* message)
{
    // Panels report to the guide system but not to the guide manager, which hears of dialogs.
    CGuideSystem::GetInstance()->FireEvent(20, uint32_t(message->GetSenderID()), "1");
    if (g_pDirectMallPanels)
        g_pDirectMallPanels->Attach(message->GetSender());
}

void CHUDInterface::OnPanelHidden(CHUDMessage* message)
{
    if (g_pDirectMallPanels)
        g_pDirectMallPanels->Detach(message->GetSender());
}

void CHUDInterface::OnDialogActivated(CHUDDialog* dialog)
{
    if (g_pDirectMallPanels)
        g_pDirectMallPanels->BringToFront(dialog);
}

void CHUDInterface::OnGlobalEvent(CHUDWindow* window, int32_t eventId)
{
    // The alert manager reports the clicks of marked controls while the game
    // screens exist.
    CClientAlertMgr::OnControlClicked(window, eventId);
}

bool CanOpenDialog(CHUDDialog* dialog)
{
    // No dialog means no id to look up, so null counts as allowed.
    return !dialog || !IsDialogOpenBlocked(uint32_t(dialog->GetID()), true);
}

void InstallClientGuiHooks()
{
    ClientGuiHooks& hooks = GetClientGuiHooks();
    // The lambdas capture nothing and fetch the root at each call, so the table holds no pointer
    // to it.
    hooks.initHUDSystem = [](uint32_t width, uint32_t height) {
        return CHUDInterface::GetInstance()->InitHUDSystem(width, height);
    };
    hooks.initHUD = [] { return CHUDInterface::GetInstance()->InitHUD(); };
    hooks.postInitHUD = [] { return CHUDInterface::GetInstance()->PostInitHUD(); };
    hooks.isHUDReady = [] { return CHUDInterface::GetInstance()->IsHUDReady(); };
    hooks.shutdownHUD = [] { CHUDInterface::GetInstance()->Shutdown(); };
    hooks.resetObjectBanks = [] { CObjectBankMgr::GetInstance()->ResetBanks(); };
    hooks.canOpenDialog = &CanOpenDialog;
    hooks.onDialogActivated = [](CHUDDialog* dialog) { CHUDInterface::GetInstance()->OnDialogActivated(dialog); };
}

void RemoveClientGuiHooks()
{
    // Assigning a fresh table puts every hook back to its default at once, so a hook added later
    // needs no line here.
    GetClientGuiHooks() = ClientGuiHooks();
}
