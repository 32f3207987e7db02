/*
 * Connects the engine's console to the client through two tables, one of command names with their
 * callbacks and one of variable names with their defaults. Registration goes through g_pILTClient,
 * while several of the callbacks use g_pLTClient and test it first, since a command may run before
 * that pointer is set. Some commands act at once on a manager or service; others leave a value in
 * file-level state, such as the input override or the highlight colour, which the accessors near
 * the end return. The same accessors read console variables through holders that
 * RegisterClientConsoleVariables binds. UnregisterConsoleCommands has to run before
 * ResetConsoleState, because the reset clears the flag that the removal tests.
 */
#include "ConsoleCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "CameraMgr.h"
#include "ClientAlertMgr.h"
#include "ClientFXService.h"
#include "ClientUtilities.h"
#include "HUDScriptHost.h"
#include "HUDSystem.h"
#include "HUDWindow.h"
#include "HUDWindowManager.h"
#include "ClientInterfaces.h"
#include "InlMsg.h"
#include "InlMsgTable.h"
#include "GuideSystemService.h"
#include "ItemWindowService.h"
#include "KyvClientShell.h"
#include "LoginScreenHooks.h"
#include "MallWindowService.h"
#include "MiscSpec.h"
#include "PlayerController.h"
#include "PlayerStatus.h"
#include "RouteFinder.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "iltclient.h"
#include "kyvwin.h"

namespace {

// Set by the "ForceInputOnLevel" command and cleared by ResetConsoleState; no command turns it off
// again.
bool g_bForceInput = false;
bool g_bCommandsRegistered = false;
HighlightAmbient g_Highlight;

ConsoleVariable g_RenderAStar, g_ShowHeightMap, g_FlyPath;
// Read every frame by the render step: held, not looked up by name.
ConsoleVariable g_ShowComposeTex, g_HUDWire;

void Print(const char* text)
{
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("%s", text);
}

// "MaterialDiffuse" or "MaterialAmbient" with the colour of three 8-bit
// parts.
void RunMaterialCommand(const char* command, const char* usage, int argc, char** argv)
{
    // The arguments start at argv[0]; the command's own name is not among them, so three colour
    // parts mean argc is 3.
    if (argc < 3) {
        Print(usage);
        return;
    }
    // The mask wraps a part and does not clamp it: 256 becomes 0 and -1 becomes 255. Text that
    // atoi cannot read counts as 0.
    const uint32_t red = uint32_t(std::atoi(argv[0])) & 0xFF;
    const uint32_t green = uint32_t(std::atoi(argv[1])) & 0xFF;
    const uint32_t blue = uint32_t(std::atoi(argv[2])) & 0xFF;
    // Packs the colour as alpha, red, green, blue with alpha fixed at 255. Parts 255, 128 and 0
    // give 0xFFFF8000, which is printed as the signed number -32768. The top bit is always set, so
    // the number sent to the console is always negative.
    const int32_t colour = int32_t(0xFF000000u + red * 65536u + green * 256u + blue);
    char line[64];
    std::snprintf(line, sizeof(line), "%s %d", command, colour);
    if (g_pLTClient)
        g_pLTClient->RunConsoleCommand(line);
}

void ForceInputOnLevel(int, char**)
{
    g_bForceInput = true;
}

void SetCamera(int argc, char** argv)
{
    // The argument count picks the operation: "SetCamera 2 1" calls SetActive(2, true), while a
    // three-argument call goes to SetController. With another count nothing happens.
    if (argc == 2)
        CCameraMgr::GetInstance()->SetActive(std::atoi(argv[0]), std::atoi(argv[1]) != 0);
    else if (argc == 3)
        CCameraMgr::GetInstance()->SetController(std::atoi(argv[0]), std::atoi(argv[2]));
}

void CameraRS(int argc, char** argv)
{
    if (argc >= 1)
        CCameraMgr::GetInstance()->SetTurnSpeed(float(std::atof(argv[0])));
}

void SetCameraDistCommand(int argc, char** argv)
{
    CCamera* camera = CCameraMgr::GetInstance()->GetActiveCamera();
    // The tests rely on their order: the camera must exist before its controller is asked for, and
    // the controller before its type is read.
    if (argc < 1 || !camera || !camera->GetController() ||
        camera->GetController()->GetType() != CCameraController::kScripted)
        return;
    // static_cast checks nothing at run time, so the kScripted test above is what makes this cast
    // valid. Keep the two together.
    static_cast<CScriptedCameraController*>(camera->GetController())
        ->SetCameraDist(camera, float(std::atof(argv[0])));
}

void SetCameraMaxDist(int argc, char** argv)
{
    // The limit is written to the camera that is active now; a camera activated later has its own
    // m_fMaxDistance.
    if (CCamera* camera = CCameraMgr::GetInstance()->GetActiveCamera(); camera && argc >= 1)
        camera->m_fMaxDistance = float(std::atof(argv[0]));
}

void GetCameraDist(int, char**)
{
    CCamera* camera = CCameraMgr::GetInstance()->GetActiveCamera();
    if (!camera || !g_pLTClient)
        return;
    const LTVector player = CPlayerController::GetInstance()->GetPosition();
    const LTVector position = camera->GetPosition();
    g_pLTClient->PrintToConsole("PlayPos X:%f, Y:%f, Z:%f", double(player.x), double(player.y), double(player.z));
    g_pLTClient->PrintToConsole("CameraDist: %f", double(VecDistance(position, player)));
    g_pLTClient->PrintToConsole("CameraPos X:%f, Y:%f, Z:%f", double(position.x), double(position.y),
                                double(position.z));
}

void RunScript(int argc, char** argv)
{
    // The argument is appended to the HUD root as it stands, with no separator put between them.
    if (argc >= 1)
        GetScriptHost()->RunFile((GetHUDSystem()->GetHUDRoot() + argv[0]).c_str());
}

void ShowDialog(int argc, char** argv)
{
    if (argc < 1)
        return;
    // The number of arguments decides, not their value: "ShowDialog Name" calls Show(true), while
    // "ShowDialog Name 1" and "ShowDialog Name 0" both call Show(false). An unknown name is
    // ignored.
    if (CHUDWindow* window = GetWindowManager()->FindWindowByName(argv[0]))
        window->Show(argc == 1);
}

void EnterRule(int argc, char** argv)
{
    if (argc >= 1)
        AddPlayerStatus(uint32_t(std::atoi(argv[0])));
}

void SetMaterialDiffuse(int argc, char** argv)
{
    RunMaterialCommand("MaterialDiffuse", "[usage:] SetMaterialDiffuse <Red> <Green> <Blue>.(R/G/B:0~255)", argc,
                       argv);
}

void SetMaterialAmbient(int argc, char** argv)
{
    RunMaterialCommand("MaterialAmbient", "[usage:] SetMaterialAmbient <Red> <Green> <Blue>.(R/G/B:0~255)", argc,
                       argv);
}

void SetHighlightAmbient(int argc, char** argv)
{
    if (argc < 1)
        return;
    // One brightness serves red, green and blue, and alpha stays 1. An argument of 1.7 is stored
    // as 1.0, -2 as 0.0, and text that is not a number as 0.0.
    const float value = std::clamp(float(std::atof(argv[0])), 0.0f, 1.0f);
    g_Highlight = {value, value, value, 1.0f};
}

void ClientTest(int, char**)
{
    GetScriptHost()->RunFile("HUD\\\\Layout.lua");
}

void Play(int argc, char** argv)
{
    // The last argument is the one played, so "Play a b" passes "b".
    if (argc >= 1 && g_pMiscSpec)
        g_pMiscSpec->PlayAnimation(argv[argc - 1]);
}

// The view-range commands share their names with the console variables of
// the view-range option, which they would shadow: each sets its variable.
void SetViewRangeVariable(const char* name, int argc, char** argv)
{
    // The value is passed on as text, without being parsed or range-checked here.
    if (argc >= 1 && argv && argv[0] && g_pLTClient)
        g_pLTClient->SetConsoleVariable(name, argv[0]);
}

void BuildError(int argc, char** argv)
{
    if (argc >= 1)
        CSystemMessage::GetInstance()->ExportXml(argv[0]);
}

// The command gives no goal of its own: the route runs to the origin,
// which exercises the hops between the maps.
void Transport(int argc, char** argv)
{
    if (argc < 2)
        return;
    CRouteFinder* routes = CRouteFinder::GetInstance();
    if (!routes->StartRoute(uint32_t(std::atoi(argv[0])), uint32_t(std::atoi(argv[1])), LTVector(0.0f, 0.0f, 0.0f)))
        return;
    // Until the route is used up; a hop that finds no transport point
    // keeps the route, so the loop ends there too.
    while (!routes->GetRoute().empty()) {
        // The size before the hop is the measure of progress. A route of 3 entries that shrinks to
        // 2, 1 and 0 ends the loop by its condition; one that stays at 2 after a hop ends it by
        // the break. Without the comparison a stuck hop would repeat forever on the calling
        // thread.
        const size_t left = routes->GetRoute().size();
        routes->ContinueRoute();
        if (routes->GetRoute().size() == left)
            break;
    }
}

void AllocConsoleCommand(int argc, char**)
{
    if (argc >= 1)
        FreeConsole();
}

void DisableFun(int argc, char** argv)
{
    if (argc < 1)
        return;
    // A non-zero argument makes the window visible and 0 hides it; text that atoi cannot read
    // counts as 0 and so hides it too.
    if (CKyvClientShell* shell = CKyvClientShell::GetInstance())
        shell->SetWindowVisible(std::atoi(argv[0]) != 0);
}

void ReloadFx(int argc, char** argv)
{
    if (argc < 1) {
        Print("[Usage:ReloadFx section]");
        return;
    }
    IClientFXService* effects = GetClientFXService();
    if (!effects)
        return;
    // The interface effects are ended and started again before the section is loaded. Loading it
    // first would put the section ahead of that restart.
    effects->TermInterfaceFX();
    effects->InitInterfaceFX();
    effects->LoadFxSection(argv[0]);
}

void ReloadFxDB(int, char**)
{
    IClientFXService* effects = GetClientFXService();
    // A failed reload shuts the client down with the message, so this command can end the session.
    // Without the effects service nothing is reloaded and nothing is shut down.
    if (effects && !effects->ReloadDatabase() && g_pLTClient)
        g_pLTClient->ShutdownWithMessage("Error, Could not init ClientFXDB!");
}

void SetPos(int argc, char** argv)
{
    // Exactly three numbers are required: a fourth argument gets the usage text too, whereas the
    // commands that test for a minimum ignore extra ones.
    if (argc != 3) {
        Print("[Usage:SetPos x y z]");
        return;
    }
    CPlayerController::GetInstance()->SetPosition(
        LTVector(float(std::atof(argv[0])), float(std::atof(argv[1])), float(std::atof(argv[2]))));
}

void GetPos(int, char**)
{
    const LTVector position = CPlayerController::GetInstance()->GetPosition();
    if (g_pLTClient)
        g_pLTClient->PrintToConsole("clientplayer pos.x = %.2f, pos.y = %.2f, pos.z = %.2f", double(position.x),
                                    double(position.y), double(position.z));
}

void PrintInlMsg(int, char**)
{
    WriteInlMsgFile("InlMsg.txt");
}

void TestSvrLevel(int, char**)
{
    // The hook is a plain function pointer that may be null, in which case the command does
    // nothing.
    if (void (*test)() = GetLoginScreenHooks().testLocalServerLevel)
        test();
}

// The mall's try-on view, through the mall window service.
void PreViewItem(int argc, char** argv)
{
    if (argc < 1 || !argv[0])
        return;
    if (IMallWindowService* mall = GetMallWindowService())
        mall->PreviewItem(std::atoi(argv[0]));
}
// A pointing label for the label id, placed once on the guide's popup screen.
void TestGuideLabel(int argc, char** argv)
{
    if (argc < 1 || !argv[0])
        return;
    if (IGuideSystemService* guides = GetGuideSystemService())
        guides->ShowTestLabel(std::atoi(argv[0]));
}

void OpenAllSlot(int, char**)
{
    if (IItemWindowService* items = GetItemWindowService())
        items->OpenAllSlots();
}

void UpdateRes(int, char**)
{
    if (g_pClientAlertMgr)
        g_pClientAlertMgr->CheckPackFiles();
}

void TestBrowser(int, char**)
{
    // The message is addressed to this client itself, so the command needs no answer from a
    // server.
    CShellNotify(INLMSG_C2C_WORLD_LOADED).ToSelf(MESSAGE_GUARANTEED);
}

// A callback receives only argc and argv, not the name it was run under. That is why each
// view-range entry needs its own lambda to supply the variable's name.
struct CommandEntry {
    const char* name;
    LTCommandFn callback;
};

// In registration order. "EvalFormula" is registered with the formula
// manager, which it needs.
const CommandEntry kCommands[] = {
    {"ForceInputOnLevel", ForceInputOnLevel},
    {"SetCamera", SetCamera},
    {"CameraRS", CameraRS},
    {"SetCameraDist", SetCameraDistCommand},
    {"SetCameraMaxDist", SetCameraMaxDist},
    {"GetCameraDist", GetCameraDist},
    {"RunScript", RunScript},
    {"ShowDialog", ShowDialog},
    {"EnterRule", EnterRule},
    {"SetMaterialDiffuse", SetMaterialDiffuse},
    {"SetMaterialAmbient", SetMaterialAmbient},
    {"SetHighlightAmbient", SetHighlightAmbient},
    {"ClientTest", ClientTest},
    {"Play", Play},
    {"LowFogNearZ", [](int argc, char** argv) { SetViewRangeVariable("LowFogNearZ", argc, argv); }},
    {"LowFogFarZ", [](int argc, char** argv) { SetViewRangeVariable("LowFogFarZ", argc, argv); }},
    {"LowFarZ", [](int argc, char** argv) { SetViewRangeVariable("LowFarZ", argc, argv); }},
    {"MidFogNearZ", [](int argc, char** argv) { SetViewRangeVariable("MidFogNearZ", argc, argv); }},
    {"MidFogFarZ", [](int argc, char** argv) { SetViewRangeVariable("MidFogFarZ", argc, argv); }},
    {"MidFarZ", [](int argc, char** argv) { SetViewRangeVariable("MidFarZ", argc, argv); }},
    {"HighFogNearZ", [](int argc, char** argv) { SetViewRangeVariable("HighFogNearZ", argc, argv); }},
    {"HighFogFarZ", [](int argc, char** argv) { SetViewRangeVariable("HighFogFarZ", argc, argv); }},
    {"HighFarZ", [](int argc, char** argv) { SetViewRangeVariable("HighFarZ", argc, argv); }},
    {"buildError", BuildError},
    {"Transport", Transport},
    {"AllocConsole", AllocConsoleCommand},
    {"DisableFun", DisableFun},
    {"ReloadFx", ReloadFx},
    {"ReloadFxDB", ReloadFxDB},
    {"SetPos", SetPos},
    {"GetPos", GetPos},
    {"PrintInlMsg", PrintInlMsg},
    {"TestSvrLevel", TestSvrLevel},
    {"PreViewItem", PreViewItem},
    {"TestGuideLabel", TestGuideLabel},
    {"TestBrowser", TestBrowser},
    {"UpdateRes", UpdateRes},
    {"OpenAllSlot", OpenAllSlot},
};

// One console variable to create at start-up. A text default takes precedence; with a null text,
// Init formats the number instead.
struct VariableEntry {
    const char* name;
    const char* text;
    float number;
    // Where the bound handle is kept for later reads. Null means that the variable is only created
    // in the engine and is reached by name afterwards.
    ConsoleVariable* holder;
};

} // namespace

int ConsoleVariable::Init(ILTClient* client, const char* name, const char* defaultText, float defaultNumber)
{
    // The name is stored before the checks, so GetName answers it even when Init fails.
    m_strName = name ? name : "";
    if (!client || !name)
        return 0;
    // Declared outside the branch because defaultText may point into it until the command line has
    // been built. "%5f" sets a minimum width of 5 and keeps six decimals, so 11000 becomes
    // "11000.000000" and 1 becomes "1.000000".
    char number[128];
    if (!defaultText) {
        std::snprintf(number, sizeof(number), "%5f", double(defaultNumber));
        defaultText = number;
    }
    // Looking the variable up first is what preserves a configured value: the default is sent only
    // when the engine has no variable of this name.
    HCONSOLEVAR variable = client->FindConsoleVariable(name);
    if (!variable) {
        char line[256];
        std::snprintf(line, sizeof(line), "\"%s\" \"%s\"", name, defaultText);
        client->RunConsoleCommand(line);
        // The second lookup shows whether the console command really created the variable, and it
        // supplies the handle.
        variable = client->FindConsoleVariable(name);
        if (!variable)
            return 0;
    }
    // Handle and client are stored together and only on success, so a fresh holder whose Init
    // failed stays unbound.
    m_hVariable = variable;
    m_pClient = client;
    return 1;
}

float ConsoleVariable::GetFloat(float defaultValue) const
{
    // The value is fetched from the engine on each call and not cached, so a change made on the
    // console shows at the next read.
    return IsBound() ? m_pClient->GetConsoleVariableFloat(m_hVariable) : defaultValue;
}

void ConsoleVariable::SetFloat(float value)
{
    // m_pClient is set only by a successful Init, so a holder that was never bound ignores the
    // call.
    if (!m_pClient)
        return;
    char line[256];
    // "%f" writes six decimals: 0.5 is sent as "0.500000", and 0.0000001 as "0.000000".
    std::snprintf(line, sizeof(line), "%s %f", m_strName.c_str(), double(value));
    m_pClient->RunConsoleCommand(line);
}

void RegisterClientConsoleVariables()
{
    // Shared by the entries without a holder. Each successful Init rebinds it, which does no harm
    // because nothing reads it; the variable itself lives on in the engine.
    ConsoleVariable scratch;
    // Entries are created in this order. A name that comes up again finds the existing variable
    // and leaves its value alone.
    const VariableEntry variables[] = {
        {"connect_to_server", nullptr, 1, nullptr},
        {"EditAStar", nullptr, 0, nullptr},
        {"ShowHeightMap", nullptr, 0, &g_ShowHeightMap},
        {"HeightMapGridSize", nullptr, 512, nullptr},
        {"RenderAStar", nullptr, 0, &g_RenderAStar},
        {"FindSceneAsset", nullptr, 0, nullptr},
        {"PellixLogin", nullptr, 0, nullptr},
        {"ShowComposeTex", nullptr, 0, &g_ShowComposeTex},
        {"DrawFont", nullptr, 1, nullptr},
        {"DrawFontMode", nullptr, 1, nullptr},
        {"ShowFontTex", nullptr, 0, nullptr},
        {"ShowFontTexID", nullptr, 0, nullptr},
        {"ShowFontTexIndex", nullptr, 0, nullptr},
        {"HUDWire", nullptr, 0, &g_HUDWire},
        {"NavMesh", nullptr, 0, nullptr},
        {"FarZ", nullptr, 11000, nullptr},
        {"FogNearZ", nullptr, 11000, nullptr},
        {"FogFarZ", nullptr, 11000, nullptr},
        {"LowFogNearZ", nullptr, 5000, nullptr},
        {"LowFogFarZ", nullptr, 15000, nullptr},
        {"LowFarZ", nullptr, 15000, nullptr},
        {"MidFogNearZ", nullptr, 5000, nullptr},
        {"MidFogFarZ", nullptr, 30000, nullptr},
        {"MidFarZ", nullptr, 30000, nullptr},
        {"HighFogNearZ", nullptr, 11000, nullptr},
        {"HighFogFarZ", nullptr, 50000, nullptr},
        {"HighFarZ", nullptr, 50000, nullptr},
        {"HighFarZ", nullptr, 50000, nullptr},
        {"FindPathMode", nullptr, 0, nullptr},
        {"FlyPathDebug", nullptr, 0, nullptr},
        {"FlyPath", nullptr, 0, &g_FlyPath},
        {"DrawUI", nullptr, 1, nullptr},
        {"DrawHeadUI", nullptr, 1, nullptr},
        {"OtherPlayerNum", nullptr, 100, nullptr},
        {"OtherPlayerHighNum", nullptr, 100, nullptr},
        {"OtherPlayerMidNum", nullptr, 30, nullptr},
        {"OtherPlayerLowNum", nullptr, 15, nullptr},
        {"NpcNum", nullptr, 100, nullptr},
        {"NpcHighNum", nullptr, 100, nullptr},
        {"NpcMidNum", nullptr, 30, nullptr},
        {"NpcLowNum", nullptr, 15, nullptr},
        {"FontUpdateFreq", nullptr, 30, nullptr},
        {"DefaultFont", "Simsun.ttc", 0, nullptr},
    };
    // The start-up creates them before it checks the engine's interfaces,
    // while only the bound client interface exists (the working pointer
    // comes with the check).
    for (const VariableEntry& v : variables)
        (v.holder ? *v.holder : scratch).Init(g_pILTClient, v.name, v.text, v.number);
}

void RegisterConsoleCommands()
{
    // Start-up registers the commands before it checks the interfaces, so
    // this goes through the bound engine interface, not the checked one.
    if (g_bCommandsRegistered || !g_pILTClient)
        return;
    // Set before the loop, so a repeated call returns at the test above and no name is registered
    // twice.
    g_bCommandsRegistered = true;
    for (const CommandEntry& command : kCommands)
        g_pILTClient->RegisterConsoleCommand(command.name, command.callback);
}

void UnregisterConsoleCommands()
{
    if (!g_bCommandsRegistered)
        return;
    // Cleared even when the engine interface is already gone, so that a later
    // RegisterConsoleCommands registers everything again.
    g_bCommandsRegistered = false;
    if (g_pILTClient)
        for (const CommandEntry& command : kCommands)
            g_pILTClient->UnregisterConsoleCommand(command.name);
}

namespace {

// A variable the render step reads every frame: through its holder once
// start-up has bound it, by its name before (0 when it does not exist).
float FrameVariable(const ConsoleVariable& holder, const char* name)
{
    // The bound path avoids a name lookup per frame. The fallback lets the switch work before
    // RegisterClientConsoleVariables has run and after ResetConsoleState.
    return holder.IsBound() ? holder.GetFloat(0.0f) : GetConsoleFloat(name, 0.0f);
}

} // namespace

bool IsRenderAStarOn()
{
    // Only values above 0 switch this on, so -1 counts as off; IsShowComposeTexOn and IsHUDWireOn
    // treat -1 as on.
    return FrameVariable(g_RenderAStar, "RenderAStar") > 0.0f;
}

bool IsShowHeightMapOn()
{
    // An unbound holder means off here, with no lookup by name, unlike the switches that go
    // through FrameVariable.
    return g_ShowHeightMap.IsBound() && g_ShowHeightMap.GetFloat(0.0f) > 0.0f;
}

bool IsFlyPathOn()
{
    return g_FlyPath.IsBound() && g_FlyPath.GetFloat(0.0f) > 0.0f;
}

bool IsShowComposeTexOn()
{
    return FrameVariable(g_ShowComposeTex, "ShowComposeTex") != 0.0f;
}

bool IsHUDWireOn()
{
    return FrameVariable(g_HUDWire, "HUDWire") != 0.0f;
}

std::string GetConsoleVariableText(const char* name)
{
    if (!name || !*name || !g_pLTClient)
        return std::string();
    HCONSOLEVAR variable = g_pLTClient->FindConsoleVariable(name);
    const char* text = variable ? g_pLTClient->GetConsoleVariableString(variable) : nullptr;
    // The text is copied into the returned string, so the caller does not depend on how long the
    // engine keeps its own. The null test matters because a std::string must not be built from a
    // null pointer.
    return text ? text : "";
}

bool IsInputForcedOnLevel()
{
    return g_bForceInput;
}

void ResetConsoleState()
{
    g_bForceInput = false;
    // This only forgets the registration and does not tell the engine. UnregisterConsoleCommands
    // returns early once the flag is false, so the commands must be removed before this runs.
    g_bCommandsRegistered = false;
    // Assigning an empty holder drops the handle, the client pointer and the name, so no later
    // read goes through a stale engine pointer. The engine's variable is not touched.
    g_RenderAStar = ConsoleVariable();
    g_ShowHeightMap = ConsoleVariable();
    g_FlyPath = ConsoleVariable();
    g_ShowComposeTex = ConsoleVariable();
    g_HUDWire = ConsoleVariable();
    g_Highlight = HighlightAmbient();
}

HighlightAmbient GetHighlightAmbient()
{
    return g_Highlight;
}
