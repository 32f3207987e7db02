/*
 * Stores one non-owning service pointer, null until installed, which the getter returns without
 * checking it.
 */
#include "PlayerPanelService.h"

namespace {

IPlayerPanelService* g_pPlayerPanelService = nullptr;

} // namespace

void SetPlayerPanelService(IPlayerPanelService* service)
{
    g_pPlayerPanelService = service;
}

IPlayerPanelService* GetPlayerPanelService()
{
    return g_pPlayerPanelService;
}
