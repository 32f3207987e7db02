/*
 * Holds the installed PvP window service in one file-local pointer, null until set.
 */
#include "PvpWindowService.h"

namespace {

IPvpWindowService* g_pPvpWindowService = nullptr;

} // namespace

void SetPvpWindowService(IPvpWindowService* service)
{
    g_pPvpWindowService = service;
}

IPvpWindowService* GetPvpWindowService()
{
    return g_pPvpWindowService;
}
