/*
 * Holds the installed service pointer without owning it; installing another replaces it.
 */
#include "WorldHUDService.h"

namespace {
IWorldHUDService* g_pWorldHUDService = nullptr;
} // namespace

void SetWorldHUDService(IWorldHUDService* service)
{
    g_pWorldHUDService = service;
}

IWorldHUDService* GetWorldHUDService()
{
    return g_pWorldHUDService;
}
