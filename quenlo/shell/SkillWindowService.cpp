/*
 * Keeps the installed service as a bare pointer: replacing it deletes nothing, and readers may get
 * null.
 */
#include "SkillWindowService.h"

namespace {

ISkillWindowService* g_pSkillWindowService = nullptr;

} // namespace

void SetSkillWindowService(ISkillWindowService* service)
{
    g_pSkillWindowService = service;
}

ISkillWindowService* GetSkillWindowService()
{
    return g_pSkillWindowService;
}
