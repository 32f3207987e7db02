#include "QuestGoalTips.h"

#include "RewardTips.h"

CHUDRichTips* BuildQuestGoalTips(int32_t questId, int32_t goalIndex)
{
    // The map keeps quest ids as the quest records' 32-bit ids.
    return tips::CreateQuestObjectiveTip(uint32_t(questId), goalIndex);
}
