/*
 * Keeps one global pointer to the installed property window service and stops automatic battle
 * through it.
 */
#include "PropertyWindowService.h"

namespace {

IPropertyWindowService* g_pPropertyWindowService = nullptr;

} // namespace

void SetPropertyWindowService(IPropertyWindowService* service)
{
    g_pPropertyWindowService = service;
}

IPropertyWindowService* GetPropertyWindowService()
{
    return g_pPropertyWindowService;
}

bool StopAutoFightIfRunning()
{
    IPropertyWindowService* property = g_pPropertyWindowService;
    // Asked first, so the stop request goes out only while battle runs.
    if (!property || !property->IsAutoFighting())
        return false;
    property->SetAutoFight(false);
    return true;
}
