// PLACEHOLDER: see GuiModelSlots.h.
#include "GuiModelSlots.h"

CGameObjectBase* CGuiModelSlots::CreateModel(uint64_t, uint64_t, int32_t, const CHAR_DATA*, int32_t, int32_t)
{
    return nullptr;
}

CGameObjectBase* CGuiModelSlots::CreateNpcModel(uint64_t, const void*, uint32_t, const NpcInfoEntry*, int32_t)
{
    return nullptr;
}

CGuiModelSlots* GetGuiModelSlots()
{
    static CGuiModelSlots slots;
    return &slots;
}

uint64_t GetGuiModelId(int32_t slot)
{
    // Local object ids: the high word 0xFF000000, a counter below.
    return slot >= 1 && slot <= 5 ? (uint64_t(0xFF000000u) << 32) | uint64_t(slot) : 0;
}
