// The reputation spec: the local player's renown value per renown kind, in
// the order the kinds first arrived. Entries are never removed; a reset
// keeps them until the next message overwrites them.
#pragma once

#include "DataObject.h"

#include <cstdint>
#include <vector>

class CPacketBuffer;

struct RenownEntry {
    uint32_t nRenownId = 0; // RenownTemplate nRenownId
    int32_t nValue = 0;
};

class CReputationSpec : public CDataObject {
public:
    CReputationSpec();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;

    // The entry of the renown id; null when the server never sent it.
    virtual const RenownEntry* GetRenown(uint32_t renownId);
    virtual const std::vector<RenownEntry>& GetRenownList();

private:
    static std::span<const SpecRoute> Routes();

    int OnRenownInfo(CPacketBuffer* buffer);

    std::vector<RenownEntry> m_Renown;
};
