// The noble spec: turns the server's report of a change of the player's
// noble level into a rise (with both levels) or a fall for the client.
#pragma once

#include "DataObject.h"

#include <cstdint>

class CPacketBuffer;

class CNobleSpec : public CDataObject {
public:
    CNobleSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

private:
    static std::span<const SpecRoute> Routes();

    int OnLevelChange(CPacketBuffer* buffer);
};
