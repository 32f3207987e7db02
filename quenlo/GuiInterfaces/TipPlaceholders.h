// PLACEHOLDERS, under their real names, for what the tooltips and the chat
// item tips use of work built later: the partner item tooltip and the
// partner windows' talent sums.
#pragma once

#include <cstdint>
#include <string>

#include "DAOPartner.h"
#include "KyvText.h"

// The item tooltip builders, which the tip writers build.
#include "ItemHint.h"
#include "ItemInstanceHint.h"
#include "MallGoodsHint.h"
#include "ShopGoodsHint.h"
#include "TalismanItemHint.h"

// PLACEHOLDER for the partner item tooltip CFellowHint of the partner tips
// ("Tooltips: ... partner ... tips"): it takes its inputs under the real
// names and builds one line naming the item, or nothing without its record.
class CFellowHint : public CItemInstanceHint {
public:
    void SetRecord(const PartnerRecord* partner) { m_pPartnerRecord = partner; }
    std::string Build() override
    {
        return m_pPartnerRecord && m_pTemplate
                   ? MakeWideLine(AnsiToWideNoBom("partner " + std::to_string(m_pTemplate->nTemplateId)), 0xFFFFFFFFu)
                   : std::string();
    }

private:
    const PartnerRecord* m_pPartnerRecord = nullptr;
};

// PLACEHOLDER, replaced by the partner windows' talent sums ("Talisman and
// partner windows: ..."): the value after the local player's partner talents
// for the spell node and attribute kind; no partner talents here, so the
// base value.
inline float GetTalentModifiedValue(int32_t spellNode, int32_t attributeKind, float base)
{
    (void)spellNode;
    (void)attributeKind;
    return base;
}
