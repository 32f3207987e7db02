// The PvP revenge spec: the list of characters the local player may take
// revenge on, and teleports to them.
#pragma once

#include "DataObject.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A revenge record as the server sends it. The word after the record id is
// placed by no description; nothing reads it.
struct PvpRevengeEntry {
    uint32_t nRecordId;   // sent back with a transport request
    uint32_t dwUnplaced1;
    uint32_t nFirstId;    // the first player's character id
    char szFirstName[36];
    uint32_t nSecondId;
    char szSecondName[36]; // the player the view button shows
    uint32_t nThirdId;
    char szThirdName[36];
    uint32_t nTime;       // the incident's time, seconds on the server's clock
    uint32_t nLine;       // the server line
};
static_assert(sizeof(PvpRevengeEntry) == 136);
static_assert(offsetof(PvpRevengeEntry, nRecordId) == 0);
static_assert(offsetof(PvpRevengeEntry, dwUnplaced1) == 4);
static_assert(offsetof(PvpRevengeEntry, nFirstId) == 8);
static_assert(offsetof(PvpRevengeEntry, szFirstName) == 12);
static_assert(offsetof(PvpRevengeEntry, nSecondId) == 48);
static_assert(offsetof(PvpRevengeEntry, szSecondName) == 52);
static_assert(offsetof(PvpRevengeEntry, nThirdId) == 88);
static_assert(offsetof(PvpRevengeEntry, szThirdName) == 92);
static_assert(offsetof(PvpRevengeEntry, nTime) == 128);
static_assert(offsetof(PvpRevengeEntry, nLine) == 132);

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
