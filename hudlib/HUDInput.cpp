#include "HUDInput.h"

#include <atomic>

namespace {
std::atomic<int32_t> g_KeyTable[256];
}

int HUDOnLButtonDown(int32_t, int32_t) { return 0; }
int HUDOnLButtonUp(int32_t, int32_t) { return 0; }
int HUDOnRButtonDown(int32_t, int32_t) { return 0; }
int HUDOnRButtonUp(int32_t, int32_t) { return 0; }
int HUDOnLButtonDblClk(int32_t, int32_t) { return 0; }
int HUDOnRButtonDblClk(int32_t, int32_t) { return 0; }
int HUDOnMouseMove(int32_t, int32_t) { return 0; }
int HUDOnMouseWheel(int32_t) { return 0; }
int HUDOnKeyDown(int32_t) { return 0; }
int HUDOnKeyUp(int32_t) { return 0; }
int HUDOnChar(char16_t) { return 0; }

void SetHUDKeyTableEntry(int32_t virtualKey, int32_t value)
{
    if (virtualKey >= 0 && virtualKey < 256)
        g_KeyTable[virtualKey].store(value);
}

int32_t GetHUDKeyTableEntry(int32_t virtualKey)
{
    return virtualKey >= 0 && virtualKey < 256 ? g_KeyTable[virtualKey].load() : 0;
}

void ClearHUDKeyTable()
{
    for (auto& entry : g_KeyTable)
        entry.store(0);
}
