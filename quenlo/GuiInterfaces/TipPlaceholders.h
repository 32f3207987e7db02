// PLACEHOLDERS, under their real names, for what the tooltips, the chat
// item tips and the partner windows use of work built later: the partner
// item tooltip and the refine tooltips.
#pragma once

#include <cstdint>
#include <string>

#include "DAOPartner.h"
#include "DAORefine.h"
#include "KyvText.h"

class CHUDRichTips;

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

// PLACEHOLDERS for the refine tooltips of the partner tips ("Tooltips: ...
// partner ... tips"): the tip of a furnace's state (an idle entry for an
// opened furnace without one) and of a furnace's product; no tip yet.
inline CHUDRichTips* BuildFurnaceStateTip(const RefineStateData& state)
{
    (void)state;
    return nullptr;
}
inline CHUDRichTips* BuildRefineProductTip(const RefineProduct& product)
{
    (void)product;
    return nullptr;
}
