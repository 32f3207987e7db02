/*
 * Holds the options service without owning it; installing another simply replaces the pointer, and
 * null uninstalls it.
 */
#include "SystemOptionService.h"

namespace {

ISystemOptionService* g_pSystemOptionService = nullptr;

} // namespace

void SetSystemOptionService(ISystemOptionService* service)
{
    g_pSystemOptionService = service;
}

ISystemOptionService* GetSystemOptionService()
{
    return g_pSystemOptionService;
}
