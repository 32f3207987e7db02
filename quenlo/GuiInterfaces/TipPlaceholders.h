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

// PLACEHOLDERS for the item tooltip builders ("Tooltips: ... item,
// talisman, goods ... tips": CItemHint and the item type sections,
// CItemInstanceHint, CTalismanItemHint, CShopGoodsHint, CMallGoodsHint; the
// partner item tooltip CFellowHint of the partner tips). Each takes its
// inputs under the real names and builds one line naming the item, or
// nothing without its item.
class CItemHint : public CHintBase {
public:
    void SetTemplate(const ItemTemplate* item) { m_pTemplate = item; }
    void SetReward(const QuestRewardInfo* reward) { m_pReward = reward; }
    void SetViewedPlayer(bool viewed) { m_bViewedPlayer = viewed ? 1 : 0; }
    std::string Build() override { return Named("template ", m_pTemplate); }

protected:
    std::string Named(const char* kind, const ItemTemplate* item)
    {
        return item ? MakeWideLine(AnsiToWideNoBom(kind + std::to_string(item->nTemplateId)), 0xFFFFFFFFu)
                    : std::string();
    }
    const ItemTemplate* m_pTemplate = nullptr;
    const QuestRewardInfo* m_pReward = nullptr;
    int32_t m_bEquipped = 0;
    uint8_t m_bViewedPlayer = 0;
};

class CItemInstanceHint : public CItemHint {
public:
    void SetEntry(const ITEM_INSTANCE* entry)
    {
        m_pEntry = entry;
        m_pTemplate = entry && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(entry->nTemplateId) : nullptr;
    }
    void SetEquipped(int32_t equipped) { m_bEquipped = equipped; }
    std::string Build() override { return m_pEntry ? Named("entry ", m_pTemplate) : std::string(); }

protected:
    const ITEM_INSTANCE* m_pEntry = nullptr;
};

class CTalismanItemHint : public CItemInstanceHint {
public:
    void SetTalisman(const TrumpDetail* talisman) { m_pTalisman = talisman; }
    std::string Build() override { return m_pTalisman ? Named("talisman ", m_pTemplate) : std::string(); }

private:
    const TrumpDetail* m_pTalisman = nullptr;
};

class CFellowHint : public CItemInstanceHint {
public:
    void SetRecord(const PartnerRecord* partner) { m_pPartner = partner; }
    std::string Build() override { return m_pPartner ? Named("partner ", m_pTemplate) : std::string(); }

private:
    const PartnerRecord* m_pPartner = nullptr;
};

class CShopGoodsHint : public CItemHint {
public:
    void SetGoods(const uint8_t* goods) { m_pGoods = goods; }
    std::string Build() override { return m_pGoods ? Named("goods ", m_pTemplate) : std::string(); }

private:
    const uint8_t* m_pGoods = nullptr;
};

class CMallGoodsHint : public CItemHint {
public:
    void SetGoods(const uint8_t* goods) { m_pGoods = goods; }
    std::string Build() override { return m_pGoods ? Named("mall ", m_pTemplate) : std::string(); }

private:
    const uint8_t* m_pGoods = nullptr;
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
