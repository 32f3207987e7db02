// The talent (innate) tooltip: a talent level's requirements (character
// level, points in the preceding layer, exercise points, the preceding
// talent's level), its level, type and description; and the talent's tip
// of the level the player has beside the next one with its upgrade cost.
#pragma once

#include <cstdint>
#include <string>

#include "HintBase.h"

class CHUDRichTips;
struct TalentLevelTemplate;
struct TalentTemplate;

class CFellowInnateHint : public CHintBase {
public:
    CFellowInnateHint() = default;
    ~CFellowInnateHint() override = default;

    // Empty unless both the talent and the level record are set.
    std::string Build() override;
    void Set(const TalentTemplate* talent, const TalentLevelTemplate* level, int32_t levelNumber);

    const TalentTemplate* m_pTalent = nullptr;
    const TalentLevelTemplate* m_pLevel = nullptr;
    int32_t m_nLevel = 0;

private:
    std::string PrecedingLine();
};

// Appends a Content document: the hint of the talent's level, then the hint
// of the next level (after a separator when the first was written) with its
// upgrade cost. 0 for a null talent, else 1.
int BuildTalentTipText(std::string& out, const TalentTemplate* talent, int32_t level);
// The hint of a talent level record followed by its upgrade cost (markup
// without the document around it); empty without the level's talent.
std::string BuildTalentLevelTip(const TalentLevelTemplate& level);

namespace tips {
// The talent tooltip at the level (width 200, the talent's icon); null for
// a null talent.
CHUDRichTips* CreateTalentTip(const TalentTemplate* talent, int32_t level);
} // namespace tips
