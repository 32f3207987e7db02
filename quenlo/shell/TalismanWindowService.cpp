/*
 * Holds one unowned service pointer, null until set, which the setter replaces and the getter
 * returns unchecked.
 */
#include "TalismanWindowService.h"

namespace {

ITalismanWindowService* g_pTalismanWindowService = nullptr;

} // namespace

void SetTalismanWindowService(ITalismanWindowService* service)
{
    g_pTalismanWindowService = service;
}

ITalismanWindowService* GetTalismanWindowService()
{
    return g_pTalismanWindowService;
}
