// PLACEHOLDERS, under their real names, for what the GUI root and the
// screens call of managers and builders made later: the quest goal tooltip
// of the mission map. Each does the least its callers rely on.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

class CHUDRichTips;
class CHUDWindow;

// PLACEHOLDER for the quest goal tooltip, replaced by the tooltips' hint
// builders ("Tooltips: hint builders, item, talisman, goods, action, buff,
// spell, partner, team and guild science tips"): no tooltip yet.
inline CHUDRichTips* BuildQuestGoalTips(int32_t questId, int32_t goalIndex)
{
    (void)questId;
    (void)goalIndex;
    return nullptr;
}
