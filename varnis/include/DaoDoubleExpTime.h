// Double experience: relays whether it runs and asks the server to switch it.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

class CDaoDoubleExpTime : public CDataObject {
public:
    CDaoDoubleExpTime();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    void Reset() override;

    // Asks for the switch: on when `off` is 0, off otherwise.
    int RequestDoubleExpTime(uint8_t off);

    // Whether double experience runs, as the server last answered; the world
    // start and the server player read it.
    uint8_t m_bRunning = 0;

private:
    static std::span<const SpecRoute> Routes();

    int OnSwitch(IMessageReader* reader);
    int OnState(CPacketBuffer* buffer);
};
