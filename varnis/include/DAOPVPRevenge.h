// The PvP revenge spec: the list of characters the local player may take
// revenge on, and teleports to them.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A revenge record; the client reads it by position.
struct PvpRevengeEntry {
    uint32_t dwValues[3];
    char szName1[36];
    uint32_t nValue1;
    char szName2[36];
    uint32_t nValue2;
    char szName3[36];
    uint32_t nValue3;
    uint32_t nValue4;
};
static_assert(sizeof(PvpRevengeEntry) == 136);
static_assert(offsetof(PvpRevengeEntry, szName1) == 12);
static_assert(offsetof(PvpRevengeEntry, nValue1) == 48);
static_assert(offsetof(PvpRevengeEntry, szName2) == 52);
static_assert(offsetof(PvpRevengeEntry, nValue2) == 88);
static_assert(offsetof(PvpRevengeEntry, szName3) == 92);
static_assert(offsetof(PvpRevengeEntry, nValue3) == 128);
static_assert(offsetof(PvpRevengeEntry, nValue4) == 132);

class CDAOPVPRevenge : public CDataObject {
public:
    // The list grows to this many entries; a further one drops the oldest.
    static constexpr size_t kMaxEntries = 50;

    CDAOPVPRevenge();

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    int OnPacket(uint32_t eventId, CPacketBuffer* buffer) override;
    // Releases the list; the list value stays.
    void Reset() override;

    // The list was replaced.
    void NotifyTeleportList();
    // An entry was added at the end; 1 when the oldest was dropped for it.
    void NotifyTeleport(uint32_t value);
    // A teleport's result: the entry's id, then the result (0 success).
    void NotifyTeleportResult(uint32_t first, uint32_t second);

    // What the client reads, in this order: oldest entry first.
    std::vector<PvpRevengeEntry> m_List;
    // The trailing value of the last full list.
    uint32_t m_nListValue = 0;

private:
    static std::span<const SpecRoute> Routes();

    int OnTransmitRequest(IMessageReader* reader);
    int OnTeleportNotify(CPacketBuffer* buffer);
    int OnTeleportList(CPacketBuffer* buffer);
    int OnTeleportResult(CPacketBuffer* buffer);
};
