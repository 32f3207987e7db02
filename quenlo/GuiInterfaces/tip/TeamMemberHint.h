// The team frames' tooltips: a member (name, level, profession, attack,
// server line, map and whereabouts), a member's hit points and mana, and
// the bonus rows by team size.
#pragma once

#include <cstdint>
#include <string>

#include "HintBase.h"

struct TEAM_MEMBER;

class CTeamMemberHint : public CHintBase {
public:
    void SetMember(const TEAM_MEMBER* member) { m_pMember = member; }
    std::string Build() override;

private:
    const TEAM_MEMBER* m_pMember = nullptr;
    std::string m_text;
};

namespace tips {
// Null without the member's map record (which the console is told).
CHUDRichTips* CreateTeamMemberTip(const TEAM_MEMBER* member);
CHUDRichTips* CreateTeamMemberHpMpTip(const TEAM_MEMBER* member);
// Null outside 1..6.
CHUDRichTips* CreateTeamSizeTip(int32_t memberCount);
} // namespace tips
