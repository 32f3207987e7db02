// The partner tooltips built so far: a partner's mood and status (two
// lines each) and the upgrade cost of a talent level. The partner item,
// talent, refine-state and refine-product tooltips come with the item
// instance tooltip they extend.
#pragma once

#include <string>

struct PartnerMoodTemplate;
struct PartnerStateTemplate;
struct TalentLevelTemplate;
class CHUDRichTips;

// Empty without a cost list or when it lists no id.
std::string BuildTalentUpgradeText(const TalentLevelTemplate& level);

namespace tips {

// Null for a null record.
CHUDRichTips* CreatePartnerMoodTip(const PartnerMoodTemplate* mood);
CHUDRichTips* CreatePartnerStateTip(const PartnerStateTemplate* state);

} // namespace tips
