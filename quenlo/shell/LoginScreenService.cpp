/*
 * Keeps the installed login service pointer, which is borrowed and null until set.
 */
#include "LoginScreenService.h"

namespace {

ILoginScreenService* g_pLoginScreenService = nullptr;

} // namespace

void SetLoginScreenService(ILoginScreenService* service)
{
    g_pLoginScreenService = service;
}

ILoginScreenService* GetLoginScreenService()
{
    return g_pLoginScreenService;
}
