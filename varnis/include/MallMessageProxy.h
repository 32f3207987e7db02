// The mall purchase: forwards the player's purchase of mall goods to the
// game server and reports its result to the mall window.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CMallMessageProxy : public CDataObject {
public:
    CMallMessageProxy();

    // 0 only for a request without a parameter reader.
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

private:
    static std::span<const SpecRoute> Routes();

    int OnBuy(IMessageReader* reader);
    int OnGoodsResult(CPacketBuffer* buffer);
};
