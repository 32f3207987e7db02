// The numbered GUI model slots through which windows show copies of
// characters and NPCs: slot n holds the GUI player (kind 7) or GUI NPC
// (kind 8) of one id, made and replaced through the object manager.
#pragma once

#include <cstdint>

class CGameObjectBase;
struct CHAR_DATA;
struct GuiNpcEntry;
struct NpcInfoEntry;

class CGuiModelSlots {
public:
    enum : uint32_t { kSlotEmpty = 0, kSlotGuiPlayer = 7, kSlotGuiNpc = 8 };
    struct Slot {
        uint32_t nKind = kSlotEmpty;
        uint32_t nReserved = 0;
        uint64_t nId = 0;
    };
    static constexpr int32_t kSlotCount = 6;

    // The slot's GUI player for the id: the one it shows already, with the
    // new record, or a new one; null for a slot outside 1 to 5, without an
    // object manager or when none results.
    CGameObjectBase* CreateModel(uint64_t id, uint64_t ownerId, int32_t zero, const CHAR_DATA* record, int32_t slot,
                                 int32_t viewMode);
    // The same for the slot's GUI NPC.
    CGameObjectBase* CreateNpcModel(uint64_t id, uint64_t ownerId, const NpcInfoEntry* record, int32_t slot);
    // Empties the slot, removing its object unless it is the main player
    // itself; 0 for an empty slot.
    int32_t ReleaseSlot(int32_t slot);
    GuiNpcEntry* GetNpcEntry(int32_t slot);
    const Slot* GetSlot(int32_t slot) const;

private:
    Slot m_Slots[kSlotCount];
};

CGuiModelSlots* GetGuiModelSlots();
// The 64-bit object id reserved for a slot (1 to 5), drawn from the local
// ids on the first call; 0 for any other index.
uint64_t GetGuiModelId(int32_t slot);
