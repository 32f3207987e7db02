// The PvP revenge spec: the list of characters the local player may take
// revenge on, and teleports to them.
// PLACEHOLDER: the revenge list and its messages; what stands here are the
// three reports through which the spec tells the client of its list.
#pragma once

#include "DataObject.h"

#include <cstdint>

class CDAOPVPRevenge : public CDataObject {
public:
    // The list grows to this many entries; a further one drops the oldest.
    static constexpr size_t kMaxEntries = 50;

    int OnRequest(uint32_t eventId, IMessageReader* reader) override;

    // The list was replaced.
    void NotifyTeleportList();
    // An entry was added at the end; 1 when the oldest was dropped for it.
    void NotifyTeleport(uint32_t value);
    // A teleport's result: the entry's id, then the result (0 success).
    void NotifyTeleportResult(uint32_t first, uint32_t second);
};
