// The consignment sale agent: puts an item up for sale, buys a consigned
// item or takes one back, and keeps the base address of the consignment web
// service as the game server announces it. The address is only stored and
// handed out; the windows' web queries build on it.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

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
