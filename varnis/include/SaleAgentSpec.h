// The consignment sale agent: puts an item up for sale, buys a consigned
// item or takes one back, and keeps the base address of the consignment web
// service as the game server announces it. The address is only stored and
// handed out; the windows' web queries build on it.
#pragma once

#include "DataObject.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// One consigned item as the sale agent's slot objects and item links carry
// it: 84 bytes, copied whole, read as a goods record of kind B. Its item
// template is its second word; no description places the rest, which keeps
// placeholders. The count that the slot object names is not held in it,
// reads as nothing, and the slot shows none.
struct SaleAgentItemRecord {
    uint32_t dwUnplaced0;
    uint32_t nTemplateId;
    std::array<uint32_t, 19> dwUnplaced2;

    std::optional<int32_t> Count() const { return std::nullopt; }
};
static_assert(offsetof(SaleAgentItemRecord, nTemplateId) == 4);
static_assert(sizeof(SaleAgentItemRecord) == 84);

class CSaleAgentSpec : public CDataObject {
public:
    // The buffer a consignment id text is read into, its terminator
    // included.
    static constexpr size_t kGoodsKeySize = 260;

    CSaleAgentSpec();

    // 1 for every event.
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;
    // Empties the address; the base's reset keeps it.
    void Clear() override;

    // The web base address; empty until the server announces one.
    virtual const char* GetUrlAddress();

private:
    static std::span<const SpecRoute> Routes();

    int OnBuy(IMessageReader* reader);
    int OnSale(IMessageReader* reader);
    int OnGetBack(IMessageReader* reader);
    int OnUrl(CPacketBuffer* buffer);
    int OnSaleResult(CPacketBuffer* buffer);
    int OnUpdateState(CPacketBuffer* buffer);

    std::string m_strUrl;
};
