// Keyboard input: the engine's key-down and key-up calls and the window's
// characters go to the HUD first and keep a key-state table; the engine's
// input commands become virtual keys through a fixed binding table and run
// the hotkey actions, unless the HUD consumed the key in the same frame.
// Everything runs on the engine's main thread.
#pragma once

#include <cstdint>

// The binding table (once; a second insert of a command keeps the first).
void BuildKeyBindings();
// The virtual key bound to the engine command; 0 when none is.
uint32_t GetKeyBinding(uint32_t command);
void ClearKeyBindings();

// The key-state table (1024 entries, cleared by the engine's notice 4).
void ClearKeyStateTable();
uint8_t GetKeyState(uint32_t key);
// Cleared at the end of every update: key-pressed-this-frame and the HUD's
// answer to the last character.
void ClearFrameInputFlags();

// The input-consumed flag, shared with the mouse handlers.
bool IsInputConsumed();
void SetInputConsumed(bool consumed);
bool WasKeyPressedThisFrame();
bool WasCharHandled();

uint32_t HandleShellKeyDown(uint32_t key, uint32_t flags);
uint32_t HandleShellKeyUp(uint32_t key, uint32_t flags);
// A WM_CHAR character (one byte of the 8-bit code page); 1.
uint32_t OnCharMessage(uint32_t c);
void DispatchCommandKey(uint32_t command, bool modifier);
// True when the key was used.
bool RunHotkey(bool modifier, uint32_t key);
bool IsTextInputFocused();
// The HUD's top window holds the keyboard focus: a visible text entry of the
// focused window has the focus.
bool TopWindowHasKeyboardFocus();
// Switches the HUD to the empty screen and back to the screen it left.
void ToggleHudSplitStyle();
// Forgets the frame flags and the lead byte (module unload).
void ResetKeyInput();
// Every input, console and window-hook state of the module (unload).
void ResetClientInputState();
