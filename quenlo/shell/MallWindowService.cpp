/*
 * Keeps the installed mall service pointer, borrowed and null until set.
 */
#include "MallWindowService.h"

namespace {

IMallWindowService* g_pMallWindowService = nullptr;

} // namespace

void SetMallWindowService(IMallWindowService* service)
{
    g_pMallWindowService = service;
}

IMallWindowService* GetMallWindowService()
{
    return g_pMallWindowService;
}
