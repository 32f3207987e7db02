/*
 * Keeps a table that pairs each hook's name with a captureless function testing whether that hook
 * is in place. Nothing is cached: ReportMissingClientHooks runs the tests when called, so it has
 * to come after the installs it is meant to check. The interface effect service is stored here
 * too, in one pointer written by SetClientFXService and read by both the table and
 * PlayInterfaceFX. PlayInterfaceFX turns a placement code into a screen point and hands the
 * effect's creation to that service.
 */
#include "ClientStartupHooks.h"

#include "ChatService.h"
#include "ClientFXService.h"
#include "ClientGuiHooks.h"
#include "ClientInterfaces.h"
#include "Formula.h"
#include "GuideSystemService.h"
#include "HUDClient.h"
#include "HUDScriptHost.h"
#include "HUDWindow.h"
#include "ItemWindowService.h"
#include "LoginScreenService.h"
#include "MallWindowService.h"
#include "MapWindowService.h"
#include "PartnerWindowService.h"
#include "PlayerPanelService.h"
#include "PropertyWindowService.h"
#include "QuestTrackService.h"
#include "PvpWindowService.h"
#include "SkillWindowService.h"
#include "SocialWindowService.h"
#include "SpecialFXService.h"
#include "QuestWindowService.h"
#include "StallWindowService.h"
#include "SystemOptionService.h"
#include "TalismanWindowService.h"
#include "TeamWindowService.h"
#include "TradeWindowService.h"
#include "WorldWindowService.h"
#include "WorldHUDService.h"
#include "iltclient.h"

namespace {

// The control-click hook comes with the GUI root's first start-up step. The
// windows' tooltip and chat hooks (GuiServiceHooks) come with those windows.
const ClientStartupHookRow kClientStartupHooks[] = {
    {"HUDClient", [] { return HasHUDClient(); }},
    {"HUDEngine", [] { return GetHUDLTClient() != nullptr; }},
    {"ScriptBindingOpener", [] { return GetScriptBindingOpener() != nullptr; }},
    {"FormulaSource", [] { return CFormulaMgr::GetInstance() != nullptr; }},
    {"SpecialFXService", [] { return IsSpecialFXServiceInstalled(); }},
    {"LoginScreenService", [] { return GetLoginScreenService() != nullptr; }},
    {"WorldWindowService", [] { return GetWorldWindowService() != nullptr; }},
    {"SkillWindowService", [] { return GetSkillWindowService() != nullptr; }},
    {"ClientGuiHooks", [] { return AreClientGuiHooksInstalled(); }},
    {"GlobalEventHook", [] { return GetGlobalEventHook() != nullptr; }},
    {"ClientFXService", [] { return GetClientFXService() != nullptr; }},
    {"WorldHUDService", [] { return GetWorldHUDService() != nullptr; }},
    {"ChatService", [] { return GetChatService() != nullptr; }},
    {"PlayerPanelService", [] { return GetPlayerPanelService() != nullptr; }},
    {"ItemWindowService", [] { return GetItemWindowService() != nullptr; }},
    {"SystemOptionService", [] { return GetSystemOptionService() != nullptr; }},
    {"PropertyWindowService", [] { return GetPropertyWindowService() != nullptr; }},
    {"PartnerWindowService", [] { return GetPartnerWindowService() != nullptr; }},
    {"TalismanWindowService", [] { return GetTalismanWindowService() != nullptr; }},
    {"TradeWindowService", [] { return GetTradeWindowService() != nullptr; }},
    {"SocialWindowService", [] { return GetSocialWindowService() != nullptr; }},
    {"TeamWindowService", [] { return GetTeamWindowService() != nullptr; }},
    {"StallWindowService", [] { return GetStallWindowService() != nullptr; }},
    {"QuestTrackService", [] { return GetQuestTrackService() != nullptr; }},
    {"PvpWindowService", [] { return GetPvpWindowService() != nullptr; }},
    {"MallWindowService", [] { return GetMallWindowService() != nullptr; }},
    {"QuestWindowService", [] { return GetQuestWindowService() != nullptr; }},
    {"MapWindowService", [] { return GetMapWindowService() != nullptr; }},
    {"GuideSystemService", [] { return GetGuideSystemService() != nullptr; }},
};

// Null until SetClientFXService is called. The pointer is only stored, never deleted here, so the
// service must outlive its registration.
IClientFXService* g_pClientFXService = nullptr;

} // namespace

IClientFXService* GetClientFXService()
{
    return g_pClientFXService;
}

// Passing null takes the service out again: PlayInterfaceFX then answers null and the table counts
// the hook as missing.
void SetClientFXService(IClientFXService* service)
{
    g_pClientFXService = service;
}

// Placements other than 0 and 1 leave the point at x 0, y 0 with the given depth.
FxInstance* PlayInterfaceFX(const char* name, int32_t placement, float depth)
{
    if (!name || !g_pClientFXService)
        return nullptr;
    // The width stays 0 without a client or a screen surface, which puts the effect at x 0 instead
    // of failing.
    uint32_t width = 0, height = 0;
    if (g_pLTClient)
        if (HSURFACE screen = g_pLTClient->GetScreenSurface())
            g_pLTClient->GetSurfaceDims(screen, &width, &height);
    LTVector point(0.0f, 0.0f, depth);
    // Only x follows the screen size, by integer division; y is fixed. On a screen 1024 wide,
    // placement 1 gives (512, 150) and placement 0 gives (256, 250).
    if (placement == 1) {
        point.x = float(width / 2);
        point.y = 150.0f;
    } else if (placement == 0) {
        point.x = float(width / 4);
        point.y = 250.0f;
    }
    return g_pClientFXService->CreateInterfaceFXAt(name, point);
}

// The span views a constant array of static lifetime, so callers may keep it.
std::span<const ClientStartupHookRow> GetClientStartupHooks()
{
    return kClientStartupHooks;
}

size_t ReportMissingClientHooks()
{
    size_t missing = 0;
    for (const ClientStartupHookRow& row : kClientStartupHooks) {
        if (row.pIsInstalled())
            continue;
        // Without a client the line is not printed, but the row still counts below.
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("Hook not installed: %s", row.szName);
        ++missing;
    }
    return missing;
}
