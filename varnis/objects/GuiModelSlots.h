// PLACEHOLDER. The numbered GUI model slots through which windows show copies
// of characters and NPCs. No GUI model objects are made yet: creating one
// gives null.
#pragma once

#include <cstdint>

class CGameObjectBase;
struct CHAR_DATA;
struct NpcInfoEntry;

class CGuiModelSlots {
public:
    // Creates or reuses the slot's GUI player model; null when none results.
    CGameObjectBase* CreateModel(uint64_t modelId, uint64_t charId, int32_t zero, const CHAR_DATA* data,
                                 int32_t slot, int32_t mode);
    // Creates the slot's GUI NPC model (slots 1 to 5); null when none results.
    CGameObjectBase* CreateNpcModel(uint64_t id, const void* extra, uint32_t extraValue, const NpcInfoEntry* record,
                                    int32_t slot);
};

CGuiModelSlots* GetGuiModelSlots();
// The 64-bit object id reserved for a slot (1 to 5); 0 for any other index.
uint64_t GetGuiModelId(int32_t slot);
