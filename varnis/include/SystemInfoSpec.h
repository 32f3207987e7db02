// The system info spec: feeds the module's server clock from the heartbeat
// answers and tells the client the measured network delay.
#pragma once

#include "DataObject.h"

#include <cstdint>

class CSystemInfoSpec : public CDataObject {
public:
    CSystemInfoSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // The estimated server time in ms since 1970.
    virtual uint64_t GetServerTime();

private:
    static std::span<const SpecRoute> Routes();

    int OnHeartBeat(CPacketBuffer* buffer);
};
