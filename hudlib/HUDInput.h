// The toolkit's input entry: the client shell's window hook hands every
// mouse and key input to these functions (cursor positions in screen
// pixels); nonzero means the toolkit took the input and the game ignores it.
// They keep the pointer position, two per-key swallow counters and the
// button-held flags, then pass the input to the window manager.
// The client shell also keeps the toolkit's key table: an entry is 1 while
// it has seen the key go down and not yet up.
//
// Key codes outside 0..255 touch none of the 256-entry tables: they are
// never swallowed and never down.
#pragma once

#include <cstdint>

#include "HUDGeometry.h"

int HUDOnLButtonDown(int32_t x, int32_t y);
int HUDOnLButtonUp(int32_t x, int32_t y);
int HUDOnRButtonDown(int32_t x, int32_t y);
int HUDOnRButtonUp(int32_t x, int32_t y);
int HUDOnLButtonDblClk(int32_t x, int32_t y);
int HUDOnRButtonDblClk(int32_t x, int32_t y);
int HUDOnMouseMove(int32_t x, int32_t y);
int HUDOnMouseWheel(int32_t delta);
int HUDOnKeyDown(int32_t virtualKey);
int HUDOnKeyUp(int32_t virtualKey);
int HUDOnChar(char16_t character);

// 1 when the key table has the key and the system reports it down; a stale
// entry is cleared.
int IsKeyDown(int32_t virtualKey);
int IsLButtonDown();
int IsRButtonDown();
// Sets (does not add to) the two swallow counters of the code; 1.
int SetInputSwallow(int32_t virtualKey, int32_t downCount, int32_t upCount);

// The key table entry of a virtual key (0 to 255; others are ignored).
void SetHUDKeyTableEntry(int32_t virtualKey, int32_t value);
int32_t GetHUDKeyTableEntry(int32_t virtualKey);
// Every entry 0 (the engine's notification code 4).
void ClearHUDKeyTable();
// Back to the start state: pointer, counters, flags and key table zeroed.
void ResetHUDInput();

// The last pointer position given to a mouse entry, clamped to the screen.
HUD_POSITION GetHUDCursorPos();
