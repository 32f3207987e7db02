// CShopGoodsHint: the tooltip of NPC shop goods: the item template's
// tooltip, in its order, with the goods' own binding, and the goods'
// purchase requirements and prices as its last lines.
//
// The tip creators build it (AppendItemRecordHintB, TipWindows.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ItemHint.h"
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

// The shop goods record (84 bytes: the part of a shop goods entry after its
// item entry) as its tooltip reads it, word by word: the item template
// second, two costs from the sixth word, three requirements after them,
// then the binding kind (-1: the template's). Reads are bounded by the
// record's size.
struct ShopGoodsHintView {
    static constexpr size_t kSize = 84;
    static constexpr size_t kCosts = 2;
    static constexpr size_t kRequirements = 3;

    const uint8_t* record;
    int32_t Word(size_t index) const { return index * 4 + 4 <= kSize ? RecordInt(record, index * 4) : 0; }
    uint32_t TemplateId() const { return uint32_t(Word(1)); }
    ShopGoodsCost Cost(size_t i) const { return {Word(5 + 3 * i), Word(6 + 3 * i), uint32_t(Word(7 + 3 * i))}; }
    ShopGoodsRequirement Requirement(size_t i) const { return {Word(11 + 3 * i), Word(12 + 3 * i), Word(13 + 3 * i)}; }
    int32_t BindType() const { return Word(20); }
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
