// The map instance (a private copy of a map) the player is in: the block the
// server reports on entry, and the player's instance actions.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <span>

// The instance block as it arrives; present while the key is not 0.
struct MapInstanceInfo {
    uint32_t nInstanceKey = 0;
    uint32_t nMapId = 0;
    uint32_t nSecondsLeft = 0;
    // The level the instance is adapted to; all bits set for none.
    uint32_t nLevel = 0;
};
static_assert(sizeof(MapInstanceInfo) == 16);

class CMapInstanceDAO : public CDataObject {
public:
    CMapInstanceDAO();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;
    // Logout and disconnection forget the instance and tell the client.
    void Reset() override;

    // Zeroes the block; a nonzero notify tells the client (and answers 1).
    virtual int ClearInstanceInfo(uint8_t notify);
    // The block, or null while no instance is known.
    virtual const MapInstanceInfo* GetInstanceInfo();

private:
    static std::span<const SpecRoute> Routes();

    int OnAction(IMessageReader* reader);
    int OnClientInfo(CPacketBuffer* buffer);

    MapInstanceInfo m_Info;
};
