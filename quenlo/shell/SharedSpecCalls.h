// The shared module's specs as the client's shell asks them; each call does
// nothing, or answers false, while its spec does not exist.
#pragma once

#include <cstdint>

#include "BuffSpec.h"
#include "GuideManage.h"
#include "MissionManage.h"
#include "PVPContestDAO.h"
#include "SpecPointers.h"

// Whether the local player carries the state of a buff effect type.
inline bool IsPlayerBuffActive(uint32_t effectType)
{
    return g_pBuffSpec && g_pBuffSpec->HasBuffState(effectType) != 0;
}

// Offers an input event (21: a typed character, 22: a mouse action) to the
// guide's check points.
inline void FireGuideManagerEvent(uint32_t event, uint32_t value)
{
    if (g_pGuideManage)
        g_pGuideManage->FireCheckPoints(int32_t(event), value, 0);
}

// Offers an event of the given type to the guide's check points.
inline void FireGuideCheckPoints(uint32_t type, uint32_t a, uint32_t b)
{
    if (g_pGuideManage)
        g_pGuideManage->FireCheckPoints(int32_t(type), a, b);
}

// The states of the player's quest's six goals (0 not done, 1 done); false
// when the player has no such quest.
inline bool GetQuestStepStates(int32_t questId, int32_t (&states)[6])
{
    const QuestEntry* quest = g_pMissionManage ? g_pMissionManage->GetQuest(uint32_t(questId)) : nullptr;
    if (!quest)
        return false;
    static_assert(QuestEntry::kCheckCount == 6);
    for (size_t i = 0; i < 6; ++i)
        states[i] = int32_t(quest->stChecks[i].nGoalState);
    return true;
}

// The state of the current map's score of a PvP contest; false when there
// is no such score.
inline bool GetCurrentMapScoreState(uint32_t contestValue, int32_t& state)
{
    const PvpContestEntry* score = g_pPVPContestDao ? g_pPVPContestDao->GetCurrentMapScore(contestValue) : nullptr;
    if (!score)
        return false;
    state = int32_t(score->nState);
    return true;
}
