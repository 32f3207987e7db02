// The tooltip of one goal of a quest the player has, as the mission map's
// points show it.
#pragma once

#include <cstdint>

class CHUDRichTips;

// The quest's title and the goal's line with its progress and state, made
// by the quest objective tip; null without the quest, for a goal index
// outside 0..5 and for a goal without content. The tip is unheld: whoever
// keeps it (SetTips) takes the reference.
CHUDRichTips* BuildQuestGoalTips(int32_t questId, int32_t goalIndex);
