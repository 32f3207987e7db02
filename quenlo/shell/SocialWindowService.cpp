/*
 * Stores the pointer it is given without owning it, so whoever installs the service keeps it
 * alive.
 */
#include "SocialWindowService.h"

namespace {

ISocialWindowService* g_pSocialWindowService = nullptr;

} // namespace

void SetSocialWindowService(ISocialWindowService* service)
{
    g_pSocialWindowService = service;
}

ISocialWindowService* GetSocialWindowService()
{
    return g_pSocialWindowService;
}
