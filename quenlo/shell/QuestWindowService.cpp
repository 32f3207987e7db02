/*
 * Stores the quest windows' service pointer as given; replacing it deletes nothing.
 */
#include "QuestWindowService.h"

namespace {

IQuestWindowService* g_pQuestWindowService = nullptr;

} // namespace

void SetQuestWindowService(IQuestWindowService* service)
{
    g_pQuestWindowService = service;
}

IQuestWindowService* GetQuestWindowService()
{
    return g_pQuestWindowService;
}
