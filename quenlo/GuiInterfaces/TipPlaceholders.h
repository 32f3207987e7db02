// PLACEHOLDERS, under their real names, for what the tooltips and the chat
// item tips use of work built later: the item and partner tooltip builders
// and the equipment look-ups of the item helpers ("Item windows: inventory,
// bag actions, item helpers ..."); the look-ups follow the equipment
// positions.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DAOPartner.h"
#include "DataTemplate.h"
#include "HintBase.h"
#include "HUDRes.h"
#include "HUDRichTips.h"
#include "ItemDAO.h"
#include "KyvText.h"
#include "ObjectBankMgr.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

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

// PLACEHOLDER, replaced by the equipment star helpers ("Item windows:
// inventory, bag actions, item helpers ..."): over the items in the ten main
// body slots (0 to 8 and 15), an item that wears out and is worn through not
// counted, the lowest required level of their templates and the lowest star
// level of their star attribute rows (0 for an item without one); both stay
// 0 unless all ten slots count.
inline void ComputeEquipStars(const std::vector<ItemEntry>& equipment, int32_t& minLevel, int32_t& starLevel)
{
    minLevel = 0;
    starLevel = 0;
    if (!g_pDataTemplate)
        return;
    constexpr uint32_t kMainSlots = ((1u << 9) - 1) | (1u << 15);
    uint32_t counted = 0;
    int32_t level = 0, stars = 0;
    for (const ItemEntry& item : equipment) {
        if (item.bySlot > 15 || !((kMainSlots >> item.bySlot) & 1) || ((counted >> item.bySlot) & 1))
            continue;
        const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(item.nTemplateId);
        if (!data)
            continue;
        float durability = 0.0f;
        std::memcpy(&durability, &item.nWear, sizeof(durability));
        if (data->iFray > 0 && durability <= 0.0f)
            continue;
        const EquipAttrTemplate* star = g_pDataTemplate->GetEquipAttrTemplate(item.nStarAttrId);
        const int32_t itemStars = star ? star->iAttrLevel : 0;
        level = counted ? std::min(level, data->iReqMinLevel) : data->iReqMinLevel;
        stars = counted ? std::min(stars, itemStars) : itemStars;
        counted |= 1u << item.bySlot;
    }
    if (counted == kMainSlots) {
        minLevel = level;
        starLevel = stars;
    }
}
// PLACEHOLDER, replaced by the equipment stars' tooltip ("Tooltips: hint
// builders ..."): one paragraph naming the two values.
inline IHUDTips* BuildEquipStarTips(int32_t minLevel, int32_t starLevel)
{
    CHUDRichTips* tips = CObjectBankMgr::GetInstance()->CreateRichTips();
    if (!tips)
        return nullptr;
    tips->AddRef();
    tips->Init(200);
    tips->SetFrameStyle(GetHUDRes() ? GetHUDRes()->GetSplitStyle(1010) : nullptr);
    tips->SetContent("<?xml version=\"1.0\" encoding=\"utf-8\" ?><Content><Paragraph><String>stars " +
                     std::to_string(minLevel) + " " + std::to_string(starLevel) +
                     "</String></Paragraph></Content>");
    return tips;
}
