// The client object registry.
#include "ClientObjectRegistry.h"

#include <cmath>

#include "ClientInterfaces.h"
#include "Datalayer.h"
#include "InlMsg.h"
#include "PlayerController.h"
#include "iltclient.h"
#include "iltmessage.h"

// Relates engine objects to server ids, fed by Datalayer events. OnEvent turns add, remove and
// reset messages into changes to one vector of entries, while two hash maps hold positions in that
// vector, so the three must change together. Lookups by id or object use the maps; searches by
// flags or distance walk the vector. Each change takes a new number from a shared clock, which
// tells a caller whether a collected list is still current. This global points to the registry
// made last.
CClientObjectRegistry* g_pClientObjectRegistry = nullptr;

namespace {

// One clock for every registry's count of changes.
uint64_t g_nRegistryChangeClock = 0;

constexpr uint32_t kEvents[] = {INLMSG_WORLD_OBJECT_ADD, INLMSG_WORLD_OBJECT_REMOVE, INLMSG_WORLD_OBJECT_RESET,
                                INLMSG_PLAYER_FOLLOWSTOP};

} // namespace

CClientObjectRegistry::CClientObjectRegistry()
{
    g_pClientObjectRegistry = this;
    // Drawn from the shared clock and not started at zero: if an earlier registry ended at 7, this
    // one starts at 8, so a count saved from the old one can't match by accident.
    m_nChanges = ++g_nRegistryChangeClock;
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Register(eventId, NewDatalayerCallback(this, &CClientObjectRegistry::OnEvent));
}

CClientObjectRegistry::~CClientObjectRegistry()
{
    for (uint32_t eventId : kEvents)
        Datalayer::GetInstance()->Unregister(eventId, this);
    // When a newer registry has taken the global over, destroying the older one must leave it
    // alone.
    if (g_pClientObjectRegistry == this)
        g_pClientObjectRegistry = nullptr;
}

uint32_t CClientObjectRegistry::OnEvent(uint32_t eventId, IMessageReader* reader)
{
    switch (eventId) {
    case INLMSG_WORLD_OBJECT_ADD: {
        if (!reader)
            return 1;
        // The message holds the id, the object and the flags in this order. Separate statements
        // keep it; as arguments of one call the reads could run in any order.
        const uint64_t serverId = reader->ReadBits64(64);
        HOBJECT object = reader->ReadObject();
        const uint32_t flags = reader->ReadBits(32);
        Add(serverId, object, flags);
        return 1;
    }
    case INLMSG_WORLD_OBJECT_REMOVE:
        if (reader)
            Remove(reader->ReadBits64(64));
        return 1;
    case INLMSG_WORLD_OBJECT_RESET:
        Clear();
        return 1;
    case INLMSG_PLAYER_FOLLOWSTOP:
        CPlayerController::GetInstance()->ClearFollowTarget();
        return 1;
    default:
        return 0;
    }
}

void CClientObjectRegistry::Add(uint64_t serverId, HOBJECT object, uint32_t flags)
{
    // A second add of a registered id leaves the first entry as it is.
    if (m_ById.count(serverId))
        return;
    // Taken before the push, so it is the new entry's position: with three entries present, the
    // new one gets 3.
    const size_t index = m_Entries.size();
    m_Entries.push_back({serverId, object, flags});
    m_ById.emplace(serverId, index);
    // emplace keeps an existing key, so when two ids share an object, the object still leads to
    // the first entry.
    m_ByObject.emplace(object, index);
    m_nChanges = ++g_nRegistryChangeClock;
}

void CClientObjectRegistry::Remove(uint64_t serverId)
{
    auto found = m_ById.find(serverId);
    // An unknown id changes nothing, and the change count stays where it was.
    if (found == m_ById.end())
        return;
    // Erasing keeps the order but shifts the later entries: with A, B and C, removing A moves B
    // from 1 to 0. The stored positions are then stale, so both maps are rebuilt, which also hands
    // an object shared by two ids to its next entry. The cost grows with the number of entries.
    m_Entries.erase(m_Entries.begin() + std::ptrdiff_t(found->second));
    m_ById.clear();
    m_ByObject.clear();
    for (size_t i = 0; i < m_Entries.size(); ++i) {
        m_ById.emplace(m_Entries[i].nServerId, i);
        m_ByObject.emplace(m_Entries[i].hObject, i);
    }
    m_nChanges = ++g_nRegistryChangeClock;
}

void CClientObjectRegistry::Clear()
{
    m_Entries.clear();
    m_ById.clear();
    m_ByObject.clear();
    m_nChanges = ++g_nRegistryChangeClock;
}

const CClientObjectRegistry::Entry* CClientObjectRegistry::FindByObject(HOBJECT object) const
{
    // Add indexes null objects like others, so without this test null could find an entry.
    if (!object)
        return nullptr;
    auto found = m_ByObject.find(object);
    return found == m_ByObject.end() ? nullptr : &m_Entries[found->second];
}

uint64_t CClientObjectRegistry::GetServerId(HOBJECT object) const
{
    const Entry* entry = FindByObject(object);
    return entry ? entry->nServerId : 0;
}

bool CClientObjectRegistry::HasFlags(HOBJECT object, uint32_t mask) const
{
    const Entry* entry = FindByObject(object);
    // An object without an entry answers false, and so does a mask of 0.
    return entry && (entry->nFlags & mask) != 0;
}

HOBJECT CClientObjectRegistry::GetObject(uint64_t serverId) const
{
    const Entry* entry = FindEntry(serverId);
    return entry ? entry->hObject : nullptr;
}

const CClientObjectRegistry::Entry* CClientObjectRegistry::FindEntry(uint64_t serverId) const
{
    auto found = m_ById.find(serverId);
    // Points into the vector, so it holds only until the next add, remove or clear.
    return found == m_ById.end() ? nullptr : &m_Entries[found->second];
}

void CClientObjectRegistry::CollectByFlags(std::vector<Entry>& out, uint32_t mask) const
{
    out.clear();
    // Entries are copied, so the list outlives later changes here; GetChanges tells whether it has
    // gone stale.
    for (const Entry& entry : m_Entries)
        if (entry.nFlags & mask)
            out.push_back(entry);
}

HOBJECT CClientObjectRegistry::FindNearest(const LTVector& position, uint32_t mask, float maxDistance) const
{
    // Starts at the limit and shrinks, so one comparison checks both range and nearness: with a
    // limit of 10 and distances 12, 6 and 8, only 6 is taken.
    float best = maxDistance;
    HOBJECT nearest = nullptr;
    for (const Entry& entry : m_Entries) {
        if (!(entry.nFlags & mask))
            continue;
        LTVector at;
        // An object whose position can't be read is passed over. Without a client interface that
        // applies to every entry and the result is null.
        if (!g_pLTClient || g_pLTClient->GetObjectPos(entry.hObject, &at) != LT_OK)
            continue;
        const float dx = at.x - position.x, dy = at.y - position.y, dz = at.z - position.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        // An object at exactly the limit still counts.
        if (distance <= best) {
            best = distance;
            nearest = entry.hObject;
        }
    }
    return nearest;
}
