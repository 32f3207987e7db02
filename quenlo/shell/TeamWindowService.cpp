/*
 * Keeps one unowned pointer, null at start; setting null removes the service again, without
 * deleting it.
 */
#include "TeamWindowService.h"

namespace {

ITeamWindowService* g_pTeamWindowService = nullptr;

} // namespace

void SetTeamWindowService(ITeamWindowService* service)
{
    g_pTeamWindowService = service;
}

ITeamWindowService* GetTeamWindowService()
{
    return g_pTeamWindowService;
}
