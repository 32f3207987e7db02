// Four small tips written with a rich-text builder of their own: a
// roulette reward, one objective of a quest, the three noble tiers of the
// laborage window, and the price paragraph shop windows show under goods.
#pragma once

#include <cstdint>
#include <string>

struct RouletteRewardTemplate;
class CHUDRichTips;

namespace tips {
CHUDRichTips* CreateRewardTip(const RouletteRewardTemplate* reward);
// Null without the quest, for an index of 6 or more and for an objective
// of kind 0.
CHUDRichTips* CreateQuestObjectiveTip(uint32_t questId, int32_t index);
// Null for a negative level.
CHUDRichTips* CreateNobleTierTip(int32_t nobleLevel);
} // namespace tips

// A one-paragraph document: the key's text and the amount in silver or in
// silver tickets; empty for an amount that is not positive or no key.
void BuildPriceText(std::string& out, int64_t amount, const char* key);
