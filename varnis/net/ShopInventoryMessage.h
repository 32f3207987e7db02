// The goods of an NPC shop: a count, the shop type, then the goods entries of
// 84 bytes each with no count of their own.
#pragma once

#include "NetMessage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// 21 little-endian words as they stand; the first 16 bits are the goods
// position in the shop.
struct ShopGoodsEntry {
    std::array<uint32_t, 21> dwValues = {};
    uint16_t GetPosition() const { return uint16_t(dwValues[0]); }
};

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
