/*
 * Keeps the installed map service pointer, borrowed and null until set.
 */
#include "MapWindowService.h"

namespace {

IMapWindowService* g_pMapWindowService = nullptr;

} // namespace

void SetMapWindowService(IMapWindowService* service)
{
    g_pMapWindowService = service;
}

IMapWindowService* GetMapWindowService()
{
    return g_pMapWindowService;
}
