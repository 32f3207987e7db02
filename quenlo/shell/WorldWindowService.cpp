/*
 * Keeps a plain pointer to the installed service; setting null uninstalls it again.
 */
#include "WorldWindowService.h"

namespace {

IWorldWindowService* g_pWorldWindowService = nullptr;

} // namespace

void SetWorldWindowService(IWorldWindowService* service)
{
    g_pWorldWindowService = service;
}

IWorldWindowService* GetWorldWindowService()
{
    return g_pWorldWindowService;
}
