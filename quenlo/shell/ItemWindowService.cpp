/*
 * Holds the borrowed pointer through which the shell reaches the item windows, null until one is
 * set.
 */
#include "ItemWindowService.h"

namespace {

IItemWindowService* g_pItemWindowService = nullptr;

} // namespace

void SetItemWindowService(IItemWindowService* service)
{
    g_pItemWindowService = service;
}

IItemWindowService* GetItemWindowService()
{
    return g_pItemWindowService;
}
