// The client's event bus.
#include "Datalayer.h"

#include <algorithm>

#include "ClientInterfaces.h"
#include "iltclient.h"
#include "iltmessage.h"

namespace {

Datalayer* g_pDatalayer = nullptr;

} // namespace

Datalayer* Datalayer::GetInstance()
{
    if (!g_pDatalayer)
        g_pDatalayer = new Datalayer();
    return g_pDatalayer;
}

Datalayer* Datalayer::FindInstance()
{
    return g_pDatalayer;
}

void Datalayer::DestroyInstance()
{
    delete g_pDatalayer;
    g_pDatalayer = nullptr;
}

Datalayer::~Datalayer()
{
    // m_Removals points at callbacks that m_Handlers owns. Marked ones are deleted and taken out
    // of the table first, so the loop below deletes each remaining callback once.
    ApplyPendingRemovals();
    for (Table* table : {&m_Handlers, &m_Pending})
        for (auto& [eventId, callbacks] : table->entries)
            for (DatalayerCallback* callback : callbacks)
                delete callback;
}

Datalayer::Callbacks* Datalayer::Table::Find(uint32_t eventId)
{
    auto it = index.find(eventId);
    return it == index.end() ? nullptr : &entries[it->second].second;
}

const Datalayer::Callbacks* Datalayer::Table::Find(uint32_t eventId) const
{
    auto it = index.find(eventId);
    return it == index.end() ? nullptr : &entries[it->second].second;
}

Datalayer::Callbacks& Datalayer::Table::FindOrAdd(uint32_t eventId)
{
    // The index holds positions in entries, not pointers: the first event id gets 0, the next 1.
    // Single entries are never erased, so the positions stay valid. Adding an entry may move the
    // others, which invalidates pointers that Find returned earlier for the same table.
    auto [it, added] = index.emplace(eventId, entries.size());
    if (added)
        entries.emplace_back(eventId, Callbacks());
    return entries[it->second].second;
}

bool Datalayer::HasTarget(const Callbacks* callbacks, const void* target)
{
    if (!callbacks)
        return false;
    return std::any_of(callbacks->begin(), callbacks->end(),
                       [target](const DatalayerCallback* callback) { return callback->GetTarget() == target; });
}

bool Datalayer::Register(uint32_t eventId, DatalayerCallback* callback)
{
    if (!callback)
        return false;
    const void* target = callback->GetTarget();
    // A handler marked for removal no longer counts: its target may be a new
    // object at the address of one that unregistered and went, which must
    // hear its events.
    bool registered = HasTarget(m_Pending.Find(eventId), target);
    if (const Callbacks* active = m_Handlers.Find(eventId); active && !registered) {
        const auto marked = m_Removals.find(eventId);
        registered = std::any_of(active->begin(), active->end(), [&](DatalayerCallback* callback) {
            return callback->GetTarget() == target && (marked == m_Removals.end() || !marked->second.count(callback));
        });
    }
    if (registered) {
        delete callback;
        return false;
    }
    // Queued even when no dispatch is running. A handler that registers during a dispatch
    // therefore cannot grow the list being walked.
    m_Pending.FindOrAdd(eventId).push_back(callback);
    return true;
}

void Datalayer::MergePendingRegistrations()
{
    if (m_Pending.entries.empty())
        return;
    for (auto& [eventId, callbacks] : m_Pending.entries) {
        Callbacks& active = m_Handlers.FindOrAdd(eventId);
        // Ownership moves with the pointers, so the pending table is cleared below without
        // deleting them. New callbacks go behind the existing ones, which keeps registration
        // order.
        active.insert(active.end(), callbacks.begin(), callbacks.end());
    }
    m_Pending.entries.clear();
    m_Pending.index.clear();
}

bool Datalayer::Unregister(uint32_t eventId, const void* target)
{
    // A registration still pending is dropped at once: it was never active,
    // and its target may be going away.
    if (Callbacks* pending = m_Pending.Find(eventId)) {
        // A partition keeps the unwanted pointers intact at the tail, where they can still be
        // deleted; std::remove_if would leave unspecified values there.
        auto kept = std::stable_partition(pending->begin(), pending->end(), [target](DatalayerCallback* callback) {
            return callback->GetTarget() != target;
        });
        for (auto it = kept; it != pending->end(); ++it)
            delete *it;
        pending->erase(kept, pending->end());
    }
    Callbacks* callbacks = m_Handlers.Find(eventId);
    if (!callbacks)
        return false;
    bool matched = false;
    for (DatalayerCallback* callback : *callbacks)
        if (callback->GetTarget() == target) {
            // Only marked, not deleted, because this may be called from the very handler that is
            // running. Marking twice has no further effect, as the removals are a set.
            m_Removals[eventId].insert(callback);
            matched = true;
        }
    return matched;
}

void Datalayer::ApplyPendingRemovals()
{
    for (auto& [eventId, marked] : m_Removals) {
        Callbacks* callbacks = m_Handlers.Find(eventId);
        if (!callbacks)
            continue;
        // Only the marked callbacks go: a target registered again since
        // keeps its new one.
        const std::set<DatalayerCallback*>& gone = marked;
        auto kept = std::stable_partition(callbacks->begin(), callbacks->end(),
                                          [&gone](DatalayerCallback* callback) { return !gone.count(callback); });
        for (auto it = kept; it != callbacks->end(); ++it)
            delete *it;
        callbacks->erase(kept, callbacks->end());
    }
    m_Removals.clear();
}

bool Datalayer::Dispatch(uint32_t eventId, IMessageReader* reader)
{
    // Only the outermost dispatch merges and removes. The callbacks pointer below stays valid
    // during nested dispatches because m_Handlers is not changed while the depth is above 0.
    const bool outermost = m_nDispatchDepth == 0;
    if (outermost)
        MergePendingRegistrations();

    IMessageReader* view = reader ? reader->CreateSubReader(reader->Tell()) : nullptr;
    if (view)
        view->AddRef();

    const Callbacks* callbacks = m_Handlers.Find(eventId);
    // An event whose handlers have all been removed keeps an empty list, so both cases count as
    // unhandled. This return skips ApplyPendingRemovals, and marks made for other events wait.
    if (!callbacks || callbacks->empty()) {
        if (view)
            view->Release();
        return false;
    }

    ++m_nDispatchDepth;
    for (size_t i = 0; i < callbacks->size(); ++i) {
        DatalayerCallback* callback = (*callbacks)[i];
        // Looked up anew for each callback, since an earlier handler in this loop may have
        // unregistered a later one, whose target may already be gone.
        const auto marked = m_Removals.find(eventId);
        if (marked != m_Removals.end() && marked->second.count(callback))
            continue;
        // The handlers share one view, so it is rewound before each; otherwise the second would
        // start where the first stopped reading.
        if (view)
            view->SeekTo(0);
        // A 0 answer is only reported; the remaining handlers still run and the result stays true.
        if (callback->Invoke(eventId, view) == 0 && g_pLTClient)
            g_pLTClient->PrintToConsole("Error, Call Datalayer Message Function return LTFALSE, MessageID=%d",
                                        int32_t(eventId));
    }
    --m_nDispatchDepth;

    // A nested dispatch must not delete here, since an outer loop may still be inside one of the
    // marked callbacks.
    if (outermost)
        ApplyPendingRemovals();
    if (view)
        view->Release();
    return true;
}

size_t Datalayer::GetHandlerCount(uint32_t eventId) const
{
    const Callbacks* callbacks = m_Handlers.Find(eventId);
    return callbacks ? callbacks->size() : 0;
}
