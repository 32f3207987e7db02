/*
 * Turns raw mouse and key input into window manager calls while tracking pointer, held buttons and
 * swallowed input. Presses and releases first try a swallow counter, and a swallowed one returns 1
 * without changing anything else. The mouse entries then store the clamped pointer before they
 * pass it on. The down queries trust their own record only while the system agrees.
 */
#include "HUDInput.h"

#include <atomic>

#include "HUDSystem.h"
#include "HUDWindowManager.h"

namespace {

constexpr int32_t kKeys = 256;
constexpr int32_t kLeftButton = 1;
constexpr int32_t kRightButton = 2;

std::atomic<int32_t> g_KeyTable[kKeys];
// Counters, flags and pointer are plain variables, unlike the atomic key table, so two threads
// must not change them at once.
int32_t g_SwallowDown[kKeys];
int32_t g_SwallowUp[kKeys];
int32_t g_bLeftHeld = 0;
int32_t g_bRightHeld = 0;
HUD_POSITION g_Pointer;

bool InTable(int32_t code)
{
    return code >= 0 && code < kKeys;
}

// Takes one from the counter when it is set.
bool Swallow(int32_t (&counters)[kKeys], int32_t code)
{
    if (!InTable(code) || counters[code] == 0)
        return false;
    --counters[code];
    return true;
}

HUD_POSITION SetPointer(int32_t x, int32_t y)
{
    const HUD_SIZE screen = GetHUDSystem()->GetScreenSize();
    // Both ends are included: on a screen 800 wide, x = 900 becomes 800 and x = -5 becomes 0.
    g_Pointer = HUD_POSITION(x < 0 ? 0 : (x > screen.width ? screen.width : x),
                             y < 0 ? 0 : (y > screen.height ? screen.height : y));
    return g_Pointer;
}

} // namespace

int HUDOnLButtonDown(int32_t x, int32_t y)
{
    if (Swallow(g_SwallowDown, kLeftButton))
        return 1;
    const HUD_POSITION at = SetPointer(x, y);
    g_bLeftHeld = 1;
    return GetWindowManager()->OnLButtonDown(at);
}

int HUDOnLButtonUp(int32_t x, int32_t y)
{
    if (Swallow(g_SwallowUp, kLeftButton))
        return 1;
    const HUD_POSITION at = SetPointer(x, y);
    g_bLeftHeld = 0;
    return GetWindowManager()->OnLButtonUp(at);
}

int HUDOnRButtonDown(int32_t x, int32_t y)
{
    if (Swallow(g_SwallowDown, kRightButton))
        return 1;
    const HUD_POSITION at = SetPointer(x, y);
    g_bRightHeld = 1;
    return GetWindowManager()->OnRButtonDown(at);
}

int HUDOnRButtonUp(int32_t x, int32_t y)
{
    if (Swallow(g_SwallowUp, kRightButton))
        return 1;
    const HUD_POSITION at = SetPointer(x, y);
    g_bRightHeld = 0;
    return GetWindowManager()->OnRButtonUp(at);
}

int HUDOnLButtonDblClk(int32_t x, int32_t y)
{
    const HUD_POSITION at = SetPointer(x, y);
    // With the flag at 0, IsLButtonDown answers 0 until HUDOnLButtonDown lets another press
    // through.
    g_bLeftHeld = 0;
    return GetWindowManager()->OnLButtonDblClk(at);
}

int HUDOnRButtonDblClk(int32_t x, int32_t y)
{
    const HUD_POSITION at = SetPointer(x, y);
    g_bRightHeld = 0;
    return GetWindowManager()->OnRButtonDblClk(at);
}

int HUDOnMouseMove(int32_t x, int32_t y)
{
    return GetWindowManager()->OnMouseMove(SetPointer(x, y));
}

int HUDOnMouseWheel(int32_t delta)
{
    // The wheel brings no position, so the last stored pointer is used.
    return GetWindowManager()->OnMouseWheel(delta, g_Pointer);
}

int HUDOnKeyDown(int32_t virtualKey)
{
    if (Swallow(g_SwallowDown, virtualKey))
        return 1;
    if (!GetWindowManager()->OnKeyDown(virtualKey))
        return 0;
    // The key's release belongs to whoever took its press.
    if (InTable(virtualKey)) {
        // Set rather than added to, so repeated presses before one release still leave a single
        // release to swallow.
        g_SwallowUp[virtualKey] = 1;
        // The counter was 0 on entry, so this only overrides a count set while the window manager
        // handled the key.
        g_SwallowDown[virtualKey] = 0;
    }
    return 1;
}

int HUDOnKeyUp(int32_t virtualKey)
{
    if (Swallow(g_SwallowUp, virtualKey))
        return 1;
    return GetWindowManager()->OnKeyUp(virtualKey);
}

int HUDOnChar(char16_t character)
{
    return GetWindowManager()->OnChar(character);
}

int IsKeyDown(int32_t virtualKey)
{
    if (!InTable(virtualKey))
        return 0;
    if (g_KeyTable[virtualKey].load() && GetHUDSystem()->IsKeyDown(virtualKey))
        return 1;
    // Once cleared, the key reads as up until SetHUDKeyTableEntry sets it again, even if the
    // system reports it down.
    g_KeyTable[virtualKey].store(0);
    return 0;
}

int IsLButtonDown()
{
    if (g_bLeftHeld && GetHUDSystem()->IsKeyDown(kLeftButton))
        return 1;
    // This drops a held flag whose release never reached HUDOnLButtonUp.
    g_bLeftHeld = 0;
    return 0;
}

int IsRButtonDown()
{
    if (g_bRightHeld && GetHUDSystem()->IsKeyDown(kRightButton))
        return 1;
    g_bRightHeld = 0;
    return 0;
}

int SetInputSwallow(int32_t virtualKey, int32_t downCount, int32_t upCount)
{
    if (InTable(virtualKey)) {
        // With counts 2 and 1, the next two presses and the next release of the code are
        // swallowed. Codes 1 and 2 are the mouse buttons.
        g_SwallowDown[virtualKey] = downCount;
        g_SwallowUp[virtualKey] = upCount;
    }
    return 1;
}

void SetHUDKeyTableEntry(int32_t virtualKey, int32_t value)
{
    if (InTable(virtualKey))
        g_KeyTable[virtualKey].store(value);
}

int32_t GetHUDKeyTableEntry(int32_t virtualKey)
{
    return InTable(virtualKey) ? g_KeyTable[virtualKey].load() : 0;
}

void ClearHUDKeyTable()
{
    for (auto& entry : g_KeyTable)
        entry.store(0);
}

void ResetHUDInput()
{
    ClearHUDKeyTable();
    for (int32_t code = 0; code < kKeys; ++code)
        g_SwallowDown[code] = g_SwallowUp[code] = 0;
    g_bLeftHeld = g_bRightHeld = 0;
    g_Pointer = HUD_POSITION();
}

HUD_POSITION GetHUDCursorPos()
{
    return g_Pointer;
}
