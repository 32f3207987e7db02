// The online reward: relays the server's reward timer to the client and asks
// for the reward.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class COLRewardSpec : public CDataObject {
public:
    COLRewardSpec();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;

private:
    static std::span<const SpecRoute> Routes();

    int OnGain(IMessageReader* reader);
    int OnRewardTimer(CPacketBuffer* buffer);
};
