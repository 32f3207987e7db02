// The personal shop's sale-page grids and message-board entries: raw item,
// trump and partner images, the last two (and on the board the first too)
// present only when the flag byte before them is nonzero. The counts of the
// two lists travel as 32-bit words of their own.
#pragma once

#include "NetMessage.h"
#include "ItemRecords.h"
#include "WorldRecords.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ShopSaleGridEntry {
    static constexpr size_t kWireMinSize = 4 + 4 + sizeof(ItemBlock) + 1 + 1;

    uint32_t nGridKey = 0; // the key of the sale-page grid map
    uint32_t nValue = 0;
    ItemBlock stItem = {};
    uint8_t byHasTrump = 0;
    std::unique_ptr<TrumpInfoBlock> pTrump; // only when byHasTrump is nonzero
    uint8_t byHasPartner = 0;
    std::unique_ptr<PartnerInfoBlock> pPartner; // only when byHasPartner is nonzero
};
// The writer sends a block when its flag is nonzero (a zero image when the
// pointer is empty), so that flag and bytes always agree.
void Put(CPacketBuffer& b, const ShopSaleGridEntry& r);
void Get(CPacketBuffer& b, ShopSaleGridEntry& r);

struct ShopMessageEntry {
    static constexpr size_t kWireMinSize = 16 + 2 + 2 + 1 + 1 + 1;

    uint32_t dwValues[4] = {};
    std::string strText1;
    std::string strText2;
    uint8_t byHasItem = 0;
    std::unique_ptr<ItemBlock> pItem;
    uint8_t byHasTrump = 0;
    std::unique_ptr<TrumpInfoBlock> pTrump;
    uint8_t byHasPartner = 0;
    std::unique_ptr<PartnerInfoBlock> pPartner;
};
void Put(CPacketBuffer& b, const ShopMessageEntry& r);
void Get(CPacketBuffer& b, ShopMessageEntry& r);

class PersonalShopSalePageDetail final : public NetMessage<PersonalShopSalePageDetail, 1322> {
public:
    explicit PersonalShopSalePageDetail(CPacketBuffer* pBuffer);

    int32_t nCount = 0; // signed: 0 or below carries no entries
    std::vector<ShopSaleGridEntry> vGrids;
};

class PersonalShopMessageDetail final : public NetMessage<PersonalShopMessageDetail, 1324> {
public:
    explicit PersonalShopMessageDetail(CPacketBuffer* pBuffer);

    uint8_t byAppend = 0; // 0: the board is emptied first
    int32_t nCount = 0;   // signed: 0 or below carries no entries
    std::vector<ShopMessageEntry> vEntries;
};
