// The client shell: construction, the start-up sequence, the client's game
// systems, the display mode, leaving the world and termination.
#include "KyvClientShell.h"

#include "CameraMgr.h"
#include "DebugLineList.h"
#include "KeyInput.h"
#include "MapWindowService.h"
#include "SpecialFXService.h"
#include "ClientFXService.h"
#include "ClientStartupHooks.h"
#include "UIStateHolder.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "CharData.h"
#include "ChatService.h"
#include "GuideSystemService.h"
#include "SystemSetting.h"
#include "ClientFormulaSource.h"
#include "ClientGuiHooks.h"
#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "ClientUtilities.h"
#include "CommandLine.h"
#include "CursorMgr.h"
#include "DataTemplate.h"
#include "Formula.h"
#include "GameStatusManage.h"
#include "HUDRes.h"
#include "HUDSystem.h"
#include "MallWindowService.h"
#include "InlMsg.h"
#include "KyvTime.h"
#include "LoginScreenFunctions.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "RouteFinder.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TeamManage.h"
#include "UpdateConfig.h"
#include "TeamWindowService.h"
#include "WindowHook.h"
#include "WorldHUDService.h"
#include "iltclient.h"

namespace {

// Carries the client from engine start to termination. OnEngineInitialized checks the engine build
// and interfaces, applies the user's settings, brings up the renderer, data and HUD, starts the
// game and lets InitSingle make the game systems; OnEngineTerm takes them down again. The shell
// publishes itself through a file-level pointer, and the display functions share the saved desktop
// mode and the full-screen flag between start-up and termination. Leaving the world hangs on
// pending flags which login sets and which logout or termination uses up, so one request leads to
// one teardown.
CKyvClientShell* g_pClientShell = nullptr;
CRITICAL_SECTION* g_pRenderLock = nullptr;

// The display mode before a change to full screen, and whether the client
// runs full screen.
DEVMODEA g_SavedDisplayMode;
// ApplyUserSettings sets it from the windowed setting, ApplyDisplayMode clears it when no
// full-screen mode was accepted, and OnEngineTerm reads it to decide whether the desktop mode has
// to be put back.
bool g_bFullScreen = false;

constexpr uint32_t kEngineBuild = 20100910;
constexpr uint32_t kStartGameType = 4;
constexpr const char* kDashLine = "--------------------------------------------------------------";

// The client's game systems, made with InitSingle and removed at the end.
CClientFormulaSource* g_pFormulaSource = nullptr;
CClientObjectRegistry* g_pGameRegistry = nullptr;

// The result goes through "%s" because it may contain percent signs, which the console would
// otherwise take for format codes.
void EvalFormulaCommand(int argc, char** argv)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", EvalFormulaCommandText(argc, argv).c_str());
}

// Runs from InitSingle, after the renderer, the HUD and the main camera exist. The formula source
// and the object registry are made only when their pointers are null, so a repeated call keeps the
// first ones.
void CreateGameSystems()
{
    CCameraMgr::GetInstance();
    CDebugLineList::GetInstance();
    CCameraControllerList::Fill();
    CCursorMgr::GetInstance();
    if (IMallWindowService* mall = GetMallWindowService())
        mall->CreateGuiProxy();
    if (!g_pFormulaSource) {
        g_pFormulaSource = new CClientFormulaSource();
        CFormulaMgr::CreateInstance(g_pFormulaSource);
        if (g_pLTClient)
            g_pLTClient->RegisterConsoleCommand("EvalFormula", EvalFormulaCommand);
    }
    CCommandLine::GetInstance();
    if (!g_pGameRegistry)
        g_pGameRegistry = new CClientObjectRegistry();
    CEffectShaderMgr::Create();
    // A missing effects service is passed over; only a service that fails to make its world
    // effects asks the engine to shut down. The call does not leave this function, so the next
    // step still runs.
    if (IClientFXService* effects = GetClientFXService(); effects && !effects->CreateWorldFX() && g_pLTClient)
        g_pLTClient->ShutdownWithMessage("Error, Could not init ClientFXDB!");
    GetSpecialFXService()->CreateManager();
}

// Reached from OnEngineTerm and, through DestroyClientGameSystems, from module unload. The two
// objects owned here are deleted and their pointers nulled, so a second run finds nothing left to
// delete.
void DestroyGameSystems()
{
    UnregisterConsoleCommands();
    CCameraMgr::GetInstance()->DestroyCameras();
    CDebugLineList::Destroy();
    CCameraControllerList::Destroy();
    CCursorMgr::Destroy();
    if (IMallWindowService* mall = GetMallWindowService())
        mall->DestroyGuiProxy();
    delete g_pGameRegistry;
    g_pGameRegistry = nullptr;
    GetSpecialFXService()->DestroyManager();
    if (IClientFXService* effects = GetClientFXService())
        effects->DestroyWorldFX();
    CEffectShaderMgr::Destroy();
    if (g_pFormulaSource) {
        if (g_pLTClient)
            g_pLTClient->UnregisterConsoleCommand("EvalFormula");
        // The manager was created with a pointer to the formula source, so it goes first and the
        // source is deleted after it. The console command was withdrawn before both.
        CFormulaMgr::DestroyInstance();
        delete g_pFormulaSource;
        g_pFormulaSource = nullptr;
    }
}

// The file part of a path: after the last '/', else after the last '\'.
std::string FilePart(const std::string& path)
{
    // "Worlds\Town" gives "Town", and a name without a separator comes back whole. A backslash
    // counts only when there is no '/' at all, so "a/b\c" gives "b\c".
    size_t cut = path.rfind('/');
    if (cut == std::string::npos)
        cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Full screen at the mode; on failure the frequencies 75 and 60 are tried,
// then 60 without a bit depth.
bool SetFullscreenDisplayMode(uint32_t width, uint32_t height, uint32_t bits)
{
    DEVMODEA current;
    std::memset(&current, 0, sizeof(current));
    current.dmSize = sizeof(DEVMODEA);
    if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &current))
        return false;
    // Saved before the comparison below, so that termination has a real mode to restore even when
    // no change turns out to be needed.
    g_SavedDisplayMode = current;
    // The frequency is not compared: a desktop already at this size and depth is kept at whatever
    // rate it runs.
    if (current.dmPelsWidth == width && current.dmPelsHeight == height && current.dmBitsPerPel == bits)
        return true;

    DEVMODEA wanted = current;
    wanted.dmSize = sizeof(DEVMODEA);
    wanted.dmPelsWidth = width;
    wanted.dmPelsHeight = height;
    // Windows reads only the members named in dmFields. The frequency is the desktop's own, copied
    // with the current mode; with a bit depth of 0 the depth flag stays out and that member is
    // ignored.
    wanted.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    if (bits != 0) {
        wanted.dmFields |= DM_BITSPERPEL;
        wanted.dmBitsPerPel = bits;
    }
    // Captures the mode by reference, so each call tries the values as they stand at that moment.
    // A failed attempt is printed with its size and frequency.
    auto tryMode = [&wanted]() {
        if (ChangeDisplaySettingsA(&wanted, 0) == DISP_CHANGE_SUCCESSFUL)
            return true;
        if (g_pLTClient)
            g_pLTClient->PrintToConsole(
                "ChangeDisplaySetting failed dmPelsWidth= %d dmPelsHeight = %d dmDisplayFrequency = %d",
                int32_t(wanted.dmPelsWidth), int32_t(wanted.dmPelsHeight), int32_t(wanted.dmDisplayFrequency));
        return false;
    };
    if (tryMode())
        return true;
    // For 1280 x 720 at 32 bits on a 144 Hz desktop the attempts are 144, 75 and 60 Hz with 32
    // bits, then 60 Hz with no depth asked for.
    wanted.dmDisplayFrequency = 75;
    if (tryMode())
        return true;
    wanted.dmDisplayFrequency = 60;
    if (tryMode())
        return true;
    // Leaves out the bit-depth flag; the frequency is still the 60 set for the attempt before.
    wanted.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    wanted.dmBitsPerPel = 0;
    return tryMode();
}

// The window style is set for the intended mode first. If every full-screen attempt fails, the
// flag is cleared and the style applied again as a window, so start-up goes on windowed and
// termination leaves the desktop mode alone. The 300 ms pause follows success, also when the mode
// already matched.
void ApplyDisplayMode(uint32_t width, uint32_t height, uint32_t bits)
{
    ApplyMainWindowStyle(width, height, g_bFullScreen);
    if (!g_bFullScreen)
        return;
    if (SetFullscreenDisplayMode(width, height, bits)) {
        Sleep(300);
        return;
    }
    g_bFullScreen = false;
    ApplyMainWindowStyle(width, height, false);
}

} // namespace

void DestroyClientGameSystems()
{
    DestroyGameSystems();
}

CRITICAL_SECTION* GetRenderLock()
{
    return g_pRenderLock;
}

// ---------------------------------------------------------------------------
// CTimedStep
// ---------------------------------------------------------------------------

CTimedStep::CTimedStep(const char* name) : m_nStart(GetTickCount()), m_pName(name) {}

// The name doubles as the "not yet reported" mark. Nulling it lets a caller finish a step early
// without the destructor printing it a second time.
void CTimedStep::Finish()
{
    if (!m_pName)
        return;
    if (g_pILTClient) {
        // Unsigned subtraction stays right when the tick count wraps: a start of 0xFFFFFFF0 and an
        // end of 0x10 give 32 ms.
        g_pILTClient->PrintToConsole("%s done in (%d) milliseconds.", m_pName, int32_t(GetTickCount() - m_nStart));
        g_pILTClient->PrintToConsole("%s", kDashLine);
    }
    m_pName = nullptr;
}

// ---------------------------------------------------------------------------
// The shell object
// ---------------------------------------------------------------------------

CKyvClientShell::CKyvClientShell()
{
    g_pRenderLock = CreateLock();
    g_pClientShell = this;
    std::memset(&g_SavedDisplayMode, 0, sizeof(g_SavedDisplayMode));
    g_bFullScreen = false;
}

CKyvClientShell::~CKyvClientShell()
{
    if (g_pClientShell == this)
        g_pClientShell = nullptr;
    DestroyLock(g_pRenderLock);
    g_pRenderLock = nullptr;
}

CKyvClientShell* CKyvClientShell::GetInstance()
{
    return g_pClientShell;
}

bool CKyvClientShell::IsFullScreen() const
{
    return g_bFullScreen;
}

// Writes to the debug log even when there is no engine client; the console line is the optional
// half. Both take the text through "%s", so percent signs in it are harmless.
void CKyvClientShell::Log(const char* text)
{
    m_DebugLog.Write("%s", text);
    if (g_pILTClient)
        g_pILTClient->PrintToConsole("%s", text);
}

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

LTRESULT CKyvClientShell::OnEngineInitialized(RMode* mode)
{
    // The destructor reports the time, so the early error returns below are timed as well.
    CTimedStep step("OnEngineInitialized");
    Log("OnEngineInitialized");

    // Must come before anything that asks for an option: "runworld" is read further down for the
    // start request and again in ApplyConnectionMode.
    ParseCommandLine(GetCommandLineA());
    RegisterClientConsoleVariables();
    RegisterConsoleCommands();
    m_fFarZ = 11000.0f;
    if (g_pILTClient)
        if (HCONSOLEVAR farZ = g_pILTClient->FindConsoleVariable("FarZ"))
            m_fFarZ = g_pILTClient->GetConsoleVariableFloat(farZ);

    LTEngineInfo info;
    // The record's size is filled in before the engine is asked. The build has to match exactly,
    // so a higher number is refused just like a lower one.
    info.m_Fields[0] = LTEngineInfo::kSize;
    if (!g_pILTClient || g_pILTClient->GetEngineInfo(&info) != LT_OK ||
        info.m_Fields[LTEngineInfo::kFieldBuild] != kEngineBuild)
        return ShutdownWithError(LT_ERROR, "Program is out of date...");

    // The profiler, taken only from the module's own folder.
    if (HMODULE profiler = LoadLibraryA("ProfileTicks.dll")) {
        if (FARPROC getInstance = GetProcAddress(profiler, "GetProfileInstance"))
            reinterpret_cast<void* (*)()>(getInstance)();
    }

    // The toolkit reads its files through the engine from here on.
    BindHUDToEngine();
    GetHUDRes()->LoadResList("HUD\\HUDRes.xml");
    InstallMainWindowHook();
    const LTRESULT interfaces = CheckEngineInterfaces();
    if (interfaces != LT_OK)
        return interfaces;
    if (g_pAudioManager)
        g_pAudioManager->Init(44100, 32);

    // Stands in when the engine passes no mode. It is declared at function scope because the
    // pointer is used up to InitSingle, long after this test.
    RMode fallback;
    if (!mode)
        mode = &fallback;
    // Has to precede InitRender, which needs the full-screen flag set here. It writes into the
    // mode itself, so the HUD and the reflection size below use the user's resolution too.
    ApplyUserSettings(mode);
    if (InitRender(mode) != LT_OK)
        return ShutdownWithError(LT_ERROR, "Initialize Render failed!");

    CCameraControllerList::Fill();
    // The main camera is made here because ApplyConnectionMode may give it a controller and
    // InitSingle passes its object to the effects.
    CCameraMgr::GetInstance()->CreateMainCamera();
    CCameraMgr::GetInstance()->RestoreLastCameraDist();

    LoadDataTemplate();

    GetHUDSystem()->CreateIMEContext();
    if (IClientFXService* effects = GetClientFXService())
        effects->InitInterfaceFX();

    Log("Init HUD...");
    if (!GuiInitHUDSystem(mode->m_Width, mode->m_Height) || !GuiInitHUD())
        return LT_ERROR;
    InitGuideSystem();

    Log("StartGame...");
    StartGameRequest request;
    std::memset(&request, 0, sizeof(request));
    request.m_Type = kStartGameType;
    if (const char* world = CCommandLine::GetInstance().GetOption("runworld")) {
        // At most one byte less than the field is copied and no terminator comes with it; the
        // zeroed request supplies the terminator, and a longer name is cut.
        const size_t length = std::min<size_t>(std::strlen(world), sizeof(request.m_WorldName) - 1);
        std::memcpy(request.m_WorldName, world, length);
    }
    request.m_Flags = 1;
    const LTRESULT started = g_pLTClient->StartGame(&request);
    if (started != LT_OK)
        return started;

    InitSoundMisc();
    ApplyConnectionMode();
    InitSingle(mode);

    Log("PostInitHUD");
    if (!GuiPostInitHUD())
        return LT_ERROR;

    SetForegroundWindow(MainWindowHandle());
    // Only possible after InitSingle, which creates the shader manager and gives it the reflection
    // size.
    g_pLTClient->SetReflectionTexture(CEffectShaderMgr::GetInstance()->GetReflectionTexture());
    // A config file that cannot be read does not fail the start-up; it only leads to the display
    // memory being printed, if that variable exists.
    if (g_pLTClient->ReadConfigFile("gameconfig.cfg") != LT_OK) {
        bool exists = false;
        const float memory = GetConsoleFloat("DisplayMemoryLocalized", 0.0f, &exists);
        if (exists)
            g_pLTClient->PrintToConsole("DisplayMemoryLocalized:%d", int32_t(memory));
    }
    ReportMissingClientHooks();
    return LT_OK;
}

// Each setting counts only when its getter returns true; otherwise the mode keeps the value it
// came with and no console command is run. The windowed setting has no such test and decides the
// full-screen flag every time.
void CKyvClientShell::ApplyUserSettings(RMode* mode)
{
    int32_t depth = int32_t(mode->m_BitDepth);
    if (CSystemSetting::GetScreenDepth(depth))
        mode->m_BitDepth = uint32_t(depth);
    int32_t width = 0, height = 0;
    if (CSystemSetting::GetResolution(width, height)) {
        mode->m_Width = uint32_t(width);
        mode->m_Height = uint32_t(height);
    }
    g_bFullScreen = !CSystemSetting::IsWindowed();
    char command[64];
    int32_t samples = 0;
    if (CSystemSetting::GetAntialiasing(samples)) {
        std::snprintf(command, sizeof(command), "AntiAliasFSOverSample %d", samples);
        g_pLTClient->RunConsoleCommand(command);
    }
    int32_t textureSize = 0;
    if (CSystemSetting::GetModelTextureSize(textureSize)) {
        std::snprintf(command, sizeof(command), "VS_MODELS %d", textureSize);
        g_pLTClient->RunConsoleCommand(command);
    }
}

// The window and desktop are switched before the renderer takes the mode. Whatever error the
// engine gives is reduced to LT_ERROR.
LTRESULT CKyvClientShell::InitRender(RMode* mode)
{
    CTimedStep step("InitRender");
    ApplyDisplayMode(mode->m_Width, mode->m_Height, mode->m_BitDepth);
    return g_pLTClient->SetRenderMode(mode) == LT_OK ? LT_OK : LT_ERROR;
}

void CKyvClientShell::LoadDataTemplate()
{
    CTimedStep step("LoadDataTemplate");
    bool exists = false;
    std::string suffix = GetConsoleText("DataType", &exists);
    // The default applies only when the variable does not exist; an existing one is passed on as
    // it is.
    if (!exists)
        suffix = ".xds";
    Log("Load Data Template");
    InitDataTemplate(suffix.c_str(), g_pLTClient);
}

void CKyvClientShell::InitSoundMisc()
{
    CTimedStep step("InitSoundMisc");
    m_Surfaces.Init("Attributes\\Surface.txt");
    m_SoundButes.Init("Attributes//SoundButes.txt");
    m_ClientSound.Init("Attributes\\ClientSnd.txt");
    if (m_SoundSamples.InitSound() != 0)
        Log("Init SoundSample Manager failed!");
    m_SoundSamples.SetGlobalVolume(100);
}

// Without the "connect_to_server" variable, or without the game status object, nothing is changed.
// Nonzero selects online. Zero selects offline, sets the camera controller and, if "runworld"
// names a known map, reports that map to the server and makes it current. The map lookup needs the
// data template, which is loaded earlier.
void CKyvClientShell::ApplyConnectionMode()
{
    bool exists = false;
    const float connect = GetConsoleFloat("connect_to_server", 1.0f, &exists);
    if (!exists || !g_pGameStatusSpec)
        return;
    if (connect != 0.0f) {
        g_pGameStatusSpec->SetOfflineMode(0);
        return;
    }
    g_pGameStatusSpec->SetOfflineMode(1);
    CCameraMgr::GetInstance()->SetController(1, 3);
    if (const MapData* map = FindRunWorldMap()) {
        CShellRequest(INLMSG_AUTOPATH_MAP).U32(map->nMapId).ToServer(0);
        if (IMapWindowService* maps = GetMapWindowService())
            maps->SetCurrentMap(*map, map->nMapId);
    }
}

// Compares file parts only, with case, and returns the first match: "Worlds\Town" on the command
// line finds an entry whose path is "Data/Town". The entry belongs to the data template, so the
// pointer must not be used after FreeDataTemplate.
const MapData* CKyvClientShell::FindRunWorldMap()
{
    const char* option = CCommandLine::GetInstance().GetOption("runworld");
    if (!option || !*option || !g_pDataTemplate)
        return nullptr;
    const std::string wanted = FilePart(option);
    for (const MapData* map : g_pDataTemplate->GetMapDataList()) {
        if (!map)
            continue;
        // The length is bounded by the array, since a path that fills it would have no terminator.
        const std::string name(map->szPath, strnlen(map->szPath, sizeof(map->szPath)));
        if (FilePart(name) == wanted)
            return map;
    }
    return nullptr;
}

// CreateGameSystems comes first because the shader manager used below is made there. The effects
// and the shaders are then given the same camera object.
void CKyvClientShell::InitSingle(RMode* mode)
{
    CTimedStep step("InitSingle");
    CreateGameSystems();
    HOBJECT camera = CCameraMgr::GetInstance()->GetCameraObject();
    if (IClientFXService* effects = GetClientFXService())
        effects->SetWorldCamera(camera);
    CEffectShaderMgr::GetInstance()->SetViewer(camera);
    CEffectShaderMgr::GetInstance()->SetReflectionSize(mode->m_Width, mode->m_Height);
    BuildKeyBindings();
}

// ---------------------------------------------------------------------------
// Requests of the server selection, leaving the world, termination
// ---------------------------------------------------------------------------

void CKyvClientShell::ApplyStopMoveRequest()
{
    if (!m_bStopMoveOnTerm)
        return;
    m_bStopMoveOnTerm = 0;
    CPlayerController::GetInstance()->StopMove();
}

void CKyvClientShell::OnPlayerLogin()
{
    RequestLeaveWorld();
    RequestStopMove();
}

// Both calls do nothing when their flag is clear, so a termination after a logout does not repeat
// the teardown unless a login has set the flags again.
void CKyvClientShell::OnPlayerLogout()
{
    LeaveWorld();
    ApplyStopMoveRequest();
}

void CKyvClientShell::LeaveWorld()
{
    if (!m_bLeaveWorldPending)
        return;
    // Cleared before the work starts, so a call that comes back here during the teardown returns
    // at once.
    m_bLeaveWorldPending = 0;
    // The window states are stored first, before the steps below reset the map, the team frames
    // and the player.
    StoreAllUIStates();
    TriggerStatusRule(kTriggerLeaveWorld);
    ApplyStatusRules(kStatusLeaveWorld);
    ClearPlayerStatus();
    CPlayerController::GetInstance()->StopMove();
    CRouteFinder::ResetIfMade();
    CPlayerController::GetInstance()->Reset();
    if (IMapWindowService* maps = GetMapWindowService())
        maps->LeaveWorld();
    if (IChatService* chat = GetChatService())
        chat->SaveViewSettings();
    if (g_pTeamManage)
        g_pTeamManage->ClearTeam();
    if (ITeamWindowService* team = GetTeamWindowService())
        team->ResetTeamFrames();
    if (IWorldHUDService* hud = GetWorldHUDService())
        hud->ResetModelPictures();
}

bool CKyvClientShell::IsPlayerDead(bool showMessage) const
{
    // With no object manager or no character data the player counts as not dead, and no message is
    // shown.
    const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    const bool dead = data && data->nLifeState == 2;
    if (dead && showMessage)
        CSystemMessage::GetInstance()->ShowById(12000);
    return dead;
}

// The world is left first, while the chat, map, team and HUD services it calls are still running.
// The camera distance is saved before DestroyGameSystems destroys the cameras. Services are looked
// up and skipped when absent.
void CKyvClientShell::OnEngineTerm()
{
    HideAllLoginDialogs(nullptr);
    LeaveWorld();
    ApplyStopMoveRequest();
    CCameraMgr::GetInstance()->SaveLastCameraDist();

    CVideoPlayer::GetInstance()->Stop();
    if (g_pAudioManager)
        g_pAudioManager->Term();
    m_SoundSamples.Term();
    m_Surfaces.Term();
    m_SoundButes.Term();
    m_ClientSound.Term();
    m_hSpecialObject = nullptr;

    if (IGuideSystemService* guides = GetGuideSystemService())
        guides->ClearLabels();
    if (IWorldHUDService* hud = GetWorldHUDService())
        hud->TermNamePlates();
    if (IChatService* chat = GetChatService())
        chat->Shutdown();
    GetHUDSystem()->Shutdown();
    GuiShutdownHUD();
    GuiResetObjectBanks();

    FreeDataTemplate();
    DestroyGameSystems();
    RestoreMainWindowProc();

    // After a fallback to a window the flag is false and this is skipped. The field mask is set
    // afresh so that size, depth and frequency are all restored from the saved mode.
    if (g_bFullScreen) {
        DEVMODEA restore = g_SavedDisplayMode;
        restore.dmSize = sizeof(DEVMODEA);
        restore.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
        ChangeDisplaySettingsA(&restore, 0);
    }

    // The updater's pop-up, taken only from the program's own folder: a bare
    // name would run whatever file of that name the shell finds first.
    UpdateConfig config;
    if (config.Load("..\\update") && !config.GetPopUpParameters().empty()) {
        char program[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameA(nullptr, program, sizeof(program));
        // A returned length equal to the buffer size means the path was cut short; it is treated
        // as empty, no separator is found and nothing is started. Otherwise "C:\Game\Client.exe"
        // leads to "C:\Game\PopUp.exe".
        std::string folder(program, length < sizeof(program) ? length : 0);
        const size_t cut = folder.find_last_of("/\\");
        if (cut != std::string::npos) {
            const std::string popUp = folder.substr(0, cut + 1) + "PopUp.exe";
            ShellExecuteA(MainWindowHandle(), "open", popUp.c_str(), config.GetPopUpParameters().c_str(), nullptr,
                          SW_SHOWNORMAL);
        }
    }
    // The interface effects were started separately from the world effects, before the HUD, so
    // DestroyGameSystems does not cover them.
    if (IClientFXService* effects = GetClientFXService())
        effects->ShutdownInterfaceFX();
}
