// The tooltip of an action of the action bar (basic actions, invitations,
// expressions and noble privileges).
#pragma once

#include <string>

#include "HintBase.h"

class CHUDRichTips;
struct ActionTemplate;

class CActionHint : public CHintBase {
public:
    void SetAction(const ActionTemplate* action) { m_action = action; }
    // Name, noble requirement, type and description; empty without an action.
    std::string Build() override;

private:
    std::string NameLine();
    std::string NobleRequirementLine();
    std::string TypeLine();
    std::string DescriptionLine();

    const ActionTemplate* m_action = nullptr;
};

// The tip of the action: taken and given the record's icon first, so a tip
// comes back even when the markup is empty; null for a null record.
namespace tips {
CHUDRichTips* CreateActionTip(const ActionTemplate* action);
} // namespace tips
