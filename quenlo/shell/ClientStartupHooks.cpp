#include "ClientStartupHooks.h"

#include "ClientInterfaces.h"
#include "Formula.h"
#include "HUDClient.h"
#include "HUDScriptHost.h"
#include "iltclient.h"

namespace {

// The control-click hook of the alert manager comes with the game screens,
// not with the start. The windows' tooltip and chat hooks (GuiServiceHooks)
// come with those windows.
const ClientStartupHookRow kClientStartupHooks[] = {
    {"HUDClient", [] { return HasHUDClient(); }},
    {"HUDEngine", [] { return GetHUDLTClient() != nullptr; }},
    {"ScriptBindingOpener", [] { return GetScriptBindingOpener() != nullptr; }},
    {"FormulaSource", [] { return CFormulaMgr::GetInstance() != nullptr; }},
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
