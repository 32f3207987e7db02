// CShopGoodsHint: the tooltip of NPC shop goods: the item template's
// tooltip, in its order, with the goods' own binding, and the goods'
// purchase requirements and prices as its last lines.
//
// The tip creators build it (AppendItemRecordHintB, TipWindows.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ItemHint.h"
#include "ShopManage.h"
#include "SlotRecords.h"

// One price of the goods: an item (kind 9) or a currency type.
struct ShopGoodsCost {
    int32_t kind = 0;
    int32_t amount = 0;
    uint32_t itemId = 0; // for kind 9
};
// One purchase requirement: 1 renown (a the renown, b the value), 2 title
// (a the type, b the level), 3 tussle points (b the points); other kinds
// none.
struct ShopGoodsRequirement {
    int32_t kind = 0;
    int32_t a = 0;
    int32_t b = 0;
};

// The shop goods record (ShopGoodsEntry, 84 bytes: the part of a shop goods
// entry after its item entry) as its tooltip reads it: the item template,
// two costs, three requirements and the binding kind (-1: the template's).
struct ShopGoodsHintView {
    static constexpr size_t kSize = sizeof(ShopGoodsEntry);
    static constexpr size_t kCosts = ShopGoodsEntry::kPrices;
    static constexpr size_t kRequirements = ShopGoodsEntry::kConditions;

    explicit ShopGoodsHintView(const uint8_t* record) { std::memcpy(&goods, record, kSize); }
    uint32_t TemplateId() const { return goods.nTemplateId; }
    ShopGoodsCost Cost(size_t i) const
    {
        const ShopGoodsPrice& price = goods.stPrices[i];
        return {int32_t(price.nKind), price.nAmount, price.nItemTemplateId};
    }
    ShopGoodsRequirement Requirement(size_t i) const
    {
        const ShopGoodsCondition& condition = goods.stConditions[i];
        return {int32_t(condition.nKind), condition.nValueA, condition.nValueB};
    }
    int32_t BindType() const { return goods.nBindType; }

    ShopGoodsEntry goods;
};

// The cost kind that asks for items, and the icon size of that item.
constexpr int32_t kShopCostItem = 9;
constexpr int32_t kShopCostIconSize = 12;

class CShopGoodsHint : public CItemHint {
public:
    CShopGoodsHint() = default;
    ~CShopGoodsHint() override = default;

    // The goods record (not owned); set before the build.
    void SetGoods(const uint8_t* record) { m_pGoods = record; }

    // The goods' binding; -1 gives the template's.
    std::string BindLine() override;
    // The requirement lines, then the price lines.
    std::string GoodsLines() override;

    using CItemHint::PriceLine;
    std::string PriceLine(const ShopGoodsCost& cost);
    std::string RequirementLine(const ShopGoodsRequirement& requirement);

protected:
    const uint8_t* m_pGoods = nullptr;
};
