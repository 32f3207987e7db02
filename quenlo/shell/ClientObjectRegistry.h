// The client's map from engine objects to the 64-bit server ids that the
// game server and every spec use, with each object's kind bits. Filled from
// the server object manager's notifications through the Datalayer. Main
// thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "HUDEventSource.h"
#include "ltbasedefs.h"

class IMessageReader;

class CClientObjectRegistry : public CHUDEventSource {
public:
    // Kind bits as the server object manager sets them.
    enum : uint32_t {
        kLocalPlayer = 0x1,
        kOtherPlayer = 0x2,
        kNpc = 0x4,
        kMount = 0x8,
        kDroppedItem = 0x10,
        kInteractiveModel = 0x20,
    };

    struct Entry {
        uint64_t nServerId = 0;
        HOBJECT hObject = nullptr;
        uint32_t nFlags = 0;
    };

    // Registers its handlers on the Datalayer and sets the global pointer.
    CClientObjectRegistry();
    ~CClientObjectRegistry() override;
    CClientObjectRegistry(const CClientObjectRegistry&) = delete;
    CClientObjectRegistry& operator=(const CClientObjectRegistry&) = delete;

    // The Datalayer handler: 1 for its four events, 0 otherwise.
    uint32_t OnEvent(uint32_t eventId, IMessageReader* reader);

    // 0 when the object has no entry.
    uint64_t GetServerId(HOBJECT object) const;
    // Whether the object's entry shares a bit with the mask.
    bool HasFlags(HOBJECT object, uint32_t mask) const;
    HOBJECT GetObject(uint64_t serverId) const;
    const Entry* FindEntry(uint64_t serverId) const;
    // Empties 'out', then copies every entry sharing a bit with the mask.
    void CollectByFlags(std::vector<Entry>& out, uint32_t mask) const;
    // The object of the nearest entry sharing a bit with the mask within
    // the distance; among equally near ones the one visited last.
    HOBJECT FindNearest(const LTVector& position, uint32_t mask, float maxDistance) const;
    void Clear();
    size_t GetCount() const { return m_Entries.size(); }
    // Moves at every entry added or removed and every reset, and starts
    // where no registry's count was before: entries collected while it
    // stays are the ones CollectByFlags gives now.
    uint64_t GetChanges() const { return m_nChanges; }

private:
    void Add(uint64_t serverId, HOBJECT object, uint32_t flags);
    void Remove(uint64_t serverId);
    const Entry* FindByObject(HOBJECT object) const;

    // Entries in the registry's iteration order (the order they came in),
    // with indexes by id and by object (the first entry of each object).
    std::vector<Entry> m_Entries;
    std::unordered_map<uint64_t, size_t> m_ById;
    std::unordered_map<HOBJECT, size_t> m_ByObject;
    uint64_t m_nChanges = 0;
};

// Set while the registry exists.
extern CClientObjectRegistry* g_pClientObjectRegistry;
