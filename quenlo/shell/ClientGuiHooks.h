// What the client shell calls of the GUI root and of the windows built
// above it (the shell cannot include them): one set of hooks, filled by the
// windows' side at the module's load (InstallGuiServices). The start-up
// names a hook left unset, and each call below does nothing without it.
#pragma once

#include <cstdint>
#include <functional>

class CHUDDialog;

struct ClientGuiHooks {
    // --- The GUI root (CHUDInterface): its three timed start-up steps, each
    // 1 on success, its ready flag and its end at the module's unload.
    std::function<int(uint32_t width, uint32_t height)> initHUDSystem;
    std::function<int()> initHUD;
    std::function<int()> postInitHUD;
    std::function<bool()> isHUDReady;
    std::function<void()> shutdownHUD;
    // The object banks of rich text and slots, reset when the engine shuts
    // the game down (CObjectBankMgr::ResetBanks).
    std::function<void()> resetObjectBanks;
    // --- The toolkit's dialog hooks (IHUDClient): whether a dialog may open,
    // and a dialog brought to the front.
    std::function<bool(CHUDDialog*)> canOpenDialog;
    std::function<void(CHUDDialog*)> onDialogActivated;
};

// The process's hooks.
ClientGuiHooks& GetClientGuiHooks();
// Whether every hook is set.
bool AreClientGuiHooksInstalled();

// The calls, 0 / false / nothing while a hook is unset.
int GuiInitHUDSystem(uint32_t width, uint32_t height);
int GuiInitHUD();
int GuiPostInitHUD();
// Read before every 2-D phase.
bool IsGuiHUDReady();
void GuiShutdownHUD();
void GuiResetObjectBanks();
