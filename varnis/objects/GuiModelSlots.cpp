/*
 * Keeps track of which GUI player or GUI NPC each window slot shows. Slot 0 is never used, so a
 * slot number indexes the table directly. A create call updates the object in place if the slot
 * already holds that kind and id; otherwise it releases the slot and has the object manager add a
 * new object. A slot stores just kind and id, and the object is looked up in the manager by that
 * id.
 */
#include "GuiModelSlots.h"

#include "ServerObjectMgr.h"

namespace {

bool IsUsableSlot(int32_t slot)
{
    return slot >= 1 && slot < CGuiModelSlots::kSlotCount && g_pServerObjectMgr;
}

} // namespace

const CGuiModelSlots::Slot* CGuiModelSlots::GetSlot(int32_t slot) const
{
    return slot >= 1 && slot < kSlotCount ? &m_Slots[slot] : nullptr;
}

CGameObjectBase* CGuiModelSlots::CreateModel(uint64_t id, uint64_t ownerId, int32_t zero, const CHAR_DATA* record,
                                             int32_t slot, int32_t viewMode)
{
    (void)zero;
    if (!IsUsableSlot(slot) || !record)
        return nullptr;
    Slot& entry = m_Slots[slot];
    CGameObjectBase* object = nullptr;
    // The manager is asked as well as the slot, because the object may be gone although the slot
    // still names it; that case takes the other branch and makes a new one.
    if (entry.nKind == kSlotGuiPlayer && (object = g_pServerObjectMgr->FindGuiPlayer(id)) != nullptr) {
        if (!g_pServerObjectMgr->ReplaceGuiPlayerData(id, ownerId, *record))
            return nullptr;
    } else {
        // Releasing comes first, so if the add fails the slot is left empty rather than naming the
        // former object.
        ReleaseSlot(slot);
        object = g_pServerObjectMgr->AddGuiPlayer(id, ownerId, *record, viewMode);
        if (!object)
            return nullptr;
    }
    entry = Slot{kSlotGuiPlayer, 0, id};
    return object;
}

CGameObjectBase* CGuiModelSlots::CreateNpcModel(uint64_t id, uint64_t ownerId, const NpcInfoEntry* record,
                                                int32_t slot)
{
    if (!IsUsableSlot(slot) || !record)
        return nullptr;
    Slot& entry = m_Slots[slot];
    CGameObjectBase* object = nullptr;
    if (entry.nKind == kSlotGuiNpc && (object = g_pServerObjectMgr->FindGuiNpc(id)) != nullptr) {
        if (!g_pServerObjectMgr->ReplaceGuiNpcData(id, ownerId, *record))
            return nullptr;
    } else {
        ReleaseSlot(slot);
        object = g_pServerObjectMgr->AddGuiNpc(id, ownerId, *record);
        if (!object)
            return nullptr;
    }
    entry = Slot{kSlotGuiNpc, 0, id};
    return object;
}

int32_t CGuiModelSlots::ReleaseSlot(int32_t slot)
{
    if (!IsUsableSlot(slot))
        return 0;
    Slot& entry = m_Slots[slot];
    if (entry.nKind == kSlotGuiNpc) {
        g_pServerObjectMgr->RemoveGuiNpc(entry.nId);
    } else if (entry.nKind == kSlotGuiPlayer) {
        // The main player shown in a slot is not the slot's to remove.
        if (entry.nId != uint64_t(g_pServerObjectMgr->GetPlayerId()))
            g_pServerObjectMgr->RemoveGuiPlayer(entry.nId);
    } else {
        return 0;
    }
    entry = Slot{};
    return 1;
}

GuiNpcEntry* CGuiModelSlots::GetNpcEntry(int32_t slot)
{
    return IsUsableSlot(slot) ? g_pServerObjectMgr->FindGuiNpcEntry(m_Slots[slot].nId) : nullptr;
}

CGuiModelSlots* GetGuiModelSlots()
{
    // Made on the first call and shared by all callers from then on.
    static CGuiModelSlots slots;
    return &slots;
}

uint64_t GetGuiModelId(int32_t slot)
{
    // The table is filled once, so a slot keeps its id for the whole run. Index 0 stays 0.
    static const struct Ids {
        uint64_t ids[CGuiModelSlots::kSlotCount] = {};
        Ids()
        {
            for (int32_t i = 1; i < CGuiModelSlots::kSlotCount; ++i)
                ids[i] = NewLocalObjectId();
        }
    } table;
    return slot >= 1 && slot < CGuiModelSlots::kSlotCount ? table.ids[slot] : 0;
}
