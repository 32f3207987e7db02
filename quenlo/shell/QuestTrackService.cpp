/*
 * Holds one file-local pointer to the quest tracker's service; a later set replaces it.
 */
#include "QuestTrackService.h"

namespace {

IQuestTrackService* g_pQuestTrackService = nullptr;

} // namespace

void SetQuestTrackService(IQuestTrackService* service)
{
    g_pQuestTrackService = service;
}

IQuestTrackService* GetQuestTrackService()
{
    return g_pQuestTrackService;
}
