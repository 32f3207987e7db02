// The widget toolkit's seams bound to the client: the shell's services from
// the module's load, the engine's interfaces once the engine has handed them
// over, and the toolkit torn down at the module's unload.
#pragma once

#include <cstdint>

class IHUDClient;

// The keys of the client's screens in the window manager.
enum EClientScreenKey : int32_t {
    kScreenLogin = 1,
    kScreenWorld = 2,
    kScreenBigMap = 3,
    kScreenLoading = 4,
    kScreenEmpty = 5,
};

// The shell's services to the toolkit: sounds through the client's
// sound-sample manager, the main window for the clipboard and input method.
IHUDClient* GetClientHUDServices();

// SetHUDClient with the shell's services.
void BindHUDToClient();
// SetHUDEngine with the engine interfaces the module's holders received.
void BindHUDToEngine();
// ShutdownHUDLibrary, then both seams cleared, so that a module loaded again
// starts with a toolkit of its own.
void UnbindHUD();

// The key of the window manager's active screen, which decides how a frame
// shares the display between the scene and the HUD; 0 while no screen is
// active.
int32_t GetActiveScreenKey();
// Whether the active screen keeps the game's input to itself: a dialog on
// its modal stack, or a visible opened dialog.
bool IsGameInputTakenByHUD();
