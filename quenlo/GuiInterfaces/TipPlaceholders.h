// PLACEHOLDERS, under their real names, for what the tooltips and the chat
// item tips use of work built later: the item and partner tooltip builders
// and the equipment look-ups of the item helpers ("Item windows: inventory,
// bag actions, item helpers ..."); the look-ups follow the equipment
// positions.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "DAOPartner.h"
#include "DataTemplate.h"
#include "HintBase.h"
#include "ItemDAO.h"
#include "KyvText.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

struct QuestRewardInfo;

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

// PLACEHOLDER: how many equipment places the position has.
inline int32_t GetEquipSlotCount(int32_t position)
{
    switch (position) {
    case 9:
    case 10:
    case 16:
    case 17:
        return 2;
    case 11:
    case 12:
    case 13:
        return 3;
    default:
        return 1;
    }
}
// PLACEHOLDER: the player's item equipped at the kind's n-th place.
inline const ITEM_INSTANCE* GetEquippedItem(int32_t kind, int32_t n)
{
    if (!g_pItemDAO)
        return nullptr;
    int32_t position = kind;
    if (kind == 9 || kind == 10)
        position = 9 + n;
    else if (kind >= 11 && kind <= 13)
        position = 11 + n;
    else if (kind == 14)
        position = 14;
    else if (kind == 16 || kind == 17)
        position = 16 + n;
    return g_pItemDAO->GetItem(1, uint32_t(position));
}


// PLACEHOLDER, replaced by the spell cost builder ("Tooltips: hint builders
// ... spell ... tips"): the study cost of the spell as one paragraph naming
// the spell; nothing for a missing template.
inline void BuildSpellCostText(std::string& out, const SpellTemplate* spell, int32_t flag)
{
    (void)flag;
    if (!spell)
        return;
    out += "<Paragraph><String>cost ";
    out += std::to_string(spell->nSpellId);
    out += "</String></Paragraph>";
}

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
