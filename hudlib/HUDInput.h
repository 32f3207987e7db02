// The toolkit's input entry: the client shell's window hook hands every
// mouse and key input to these functions (cursor positions in screen
// pixels); nonzero means the toolkit took the input and the game ignores it.
// The client shell also keeps the toolkit's key table: an entry is 1 while
// it has seen the key go down and not yet up.
//
// PLACEHOLDER: the window manager that receives the input does not exist
// yet: the entry functions take nothing and answer 0; the key table is kept.
#pragma once

#include <cstdint>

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

// The key table entry of a virtual key (0 to 255; others are ignored).
void SetHUDKeyTableEntry(int32_t virtualKey, int32_t value);
int32_t GetHUDKeyTableEntry(int32_t virtualKey);
// Every entry 0 (the engine's notification code 4).
void ClearHUDKeyTable();
