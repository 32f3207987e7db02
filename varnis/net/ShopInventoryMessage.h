// The goods of an NPC shop: a count, the shop type, then the goods entries of
// 84 bytes each with no count of their own.
#pragma once

#include "NetMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One price of shop goods: a currency type, or 9 for an item.
struct ShopGoodsPrice {
    uint32_t nKind = 0;            // 0: no price
    int32_t nAmount = 0;           // per purchase
    uint32_t nItemTemplateId = 0;  // the token item, for kind 9
};
static_assert(sizeof(ShopGoodsPrice) == 12);

// One purchase condition: kind 1 renown (a the renown, b the value), 2 title
// (a the type, b the level), 3 tussle points (b the points); others none.
struct ShopGoodsCondition {
    uint32_t nKind = 0;
    int32_t nValueA = 0;
    int32_t nValueB = 0;
};
static_assert(sizeof(ShopGoodsCondition) == 12);

// One goods entry of an NPC shop (84 bytes, 21 little-endian words).
struct ShopGoodsEntry {
    static constexpr size_t kPrices = 2;
    static constexpr size_t kConditions = 3;

    uint16_t wGoodsIndex = 0;      // the goods position in the shop
    uint16_t wUnplaced = 0;
    uint32_t nTemplateId = 0;
    uint32_t nStock = 0;
    uint32_t nUnits = 0;           // items one purchase gives
    uint32_t dwUnplaced4 = 0;
    ShopGoodsPrice stPrices[kPrices];
    ShopGoodsCondition stConditions[kConditions];
    int32_t nBindType = 0;         // as the template's iBindType; -1: the template's

    uint16_t GetPosition() const { return wGoodsIndex; }
    // The entry from its 21 words as they arrive.
    static ShopGoodsEntry FromWords(const std::array<uint32_t, 21>& words);
};
static_assert(offsetof(ShopGoodsEntry, wUnplaced) == 2);
static_assert(offsetof(ShopGoodsEntry, nTemplateId) == 4);
static_assert(offsetof(ShopGoodsEntry, nStock) == 8);
static_assert(offsetof(ShopGoodsEntry, nUnits) == 12);
static_assert(offsetof(ShopGoodsEntry, dwUnplaced4) == 16);
static_assert(offsetof(ShopGoodsEntry, stPrices) == 20);
static_assert(offsetof(ShopGoodsEntry, stConditions) == 44);
static_assert(offsetof(ShopGoodsEntry, nBindType) == 80);
static_assert(sizeof(ShopGoodsEntry) == 84);

class ShopInventoryMessage final : public NetMessage<ShopInventoryMessage, 1091> {
public:
    static constexpr int32_t kGoodsEntrySize = 84;

    // Reads the entries that are whole in the payload; a count that promises
    // more clears the valid flag, and nothing is allocated for the missing ones.
    explicit ShopInventoryMessage(CPacketBuffer* pBuffer);

    // Entry i of the wCount announced; an entry the payload did not hold reads
    // as all zero.
    const ShopGoodsEntry& GetGoods(size_t i) const;

    uint16_t wCount = 0;
    uint8_t byShopType = 0;
    std::vector<ShopGoodsEntry> aGoods; // the entries received, at most wCount
};
