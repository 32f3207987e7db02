// The main window hook: the client's own procedure in front of the engine's,
// so that mouse, character and a few system messages reach the client shell
// and the toolkit before, or instead of, the engine; and the window's style
// and size for a display mode.
#pragma once

#include <cstdint>

#include "kyvwin.h"

// 1 on success, 0 without the engine's window or when the procedure cannot
// be replaced.
int InstallWindowHook();
// Puts the engine's procedure back and forgets the window.
void RemoveWindowHook();
LONG_PTR MySetWindowLong(HWND window, int index, LONG_PTR value);
void AdjustWindowForMode(int32_t& width, int32_t& height, bool fullScreen);
LRESULT GameWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The game window; null before the hook is installed.
HWND MainWindowHandle();
// Set by WM_DISPLAYCHANGE.
bool HasDisplayChanged();

// The client shell's calls.
inline void InstallMainWindowHook()
{
    InstallWindowHook();
}
inline void RestoreMainWindowProc()
{
    RemoveWindowHook();
}
// Gives the window its style and size for the mode, then passes on the size
// message that follows.
void ApplyMainWindowStyle(uint32_t width, uint32_t height, bool fullScreen);
// The engine's procedure with the message; nothing before the hook.
void CallOriginalWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
