/*
 * Holds one non-owning pointer that the setter replaces and the getter returns, null until
 * something is installed.
 */
#include "PartnerWindowService.h"

namespace {

IPartnerWindowService* g_pPartnerWindowService = nullptr;

} // namespace

void SetPartnerWindowService(IPartnerWindowService* service)
{
    g_pPartnerWindowService = service;
}

IPartnerWindowService* GetPartnerWindowService()
{
    return g_pPartnerWindowService;
}
