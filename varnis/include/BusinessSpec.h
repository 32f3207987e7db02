// Business runs: the goods lists of the open business shop, and the
// business actions (buy, sell) forwarded to the game server. The client
// module reads the two lists in place, so they stay public and in this
// order.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>
#include <vector>

// A goods row of the open business shop (0-based among its goods) and its
// unit price.
struct BusinessGoodsEntry {
    uint32_t nRow = 0;
    uint32_t nUnitPrice = 0;
};
static_assert(sizeof(BusinessGoodsEntry) == 8);

// A goods class and the rate the shop pays for it: an item sells for its
// template's iReuseA times the rate of its iReuseB.
struct BusinessSaleRate {
    uint32_t nGoodsClass = 0;
    float fRate = 0.0f;
};
static_assert(sizeof(BusinessSaleRate) == 8);

class CBusinessSpec : public CDataObject {
public:
    enum : uint32_t { kActionBuy = 0, kActionSell = 1 };

    CBusinessSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    std::vector<BusinessGoodsEntry> m_Goods;
    std::vector<BusinessSaleRate> m_SaleRates;

private:
    static std::span<const SpecRoute> Routes();

    int OnAction(IMessageReader* reader);
    int OnInventory(CPacketBuffer* buffer);
    int OnActionResponse(CPacketBuffer* buffer);
};
