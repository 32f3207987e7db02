#include "ClientStartupHooks.h"

#include "ClientInterfaces.h"
#include "HUDClient.h"
#include "HUDScriptHost.h"
#include "SpecialFXService.h"
#include "iltclient.h"

namespace {

// The control-click hook of the alert manager comes with the game screens,
// not with the start.
const ClientStartupHookRow kClientStartupHooks[] = {
    {"HUDClient", [] { return GetHUDClient() != nullptr; }},
    {"ScriptBindingOpener", [] { return GetScriptBindingOpener() != nullptr; }},
    {"SpecialFXService", [] { return IsSpecialFXServiceInstalled(); }},
};

} // namespace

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
        if (g_pLTClient)
            g_pLTClient->PrintToConsole("Hook not installed: %s", row.szName);
        ++missing;
    }
    return missing;
}
