/*
 * Passes the shell's GUI calls on to one shared set of hooks, testing each hook first because
 * calling an empty std::function throws.
 */
#include "ClientGuiHooks.h"

ClientGuiHooks& GetClientGuiHooks()
{
    // Built on first use, so it can be filled during static initialisation in any order.
    static ClientGuiHooks hooks;
    return hooks;
}

bool AreClientGuiHooksInstalled()
{
    const ClientGuiHooks& hooks = GetClientGuiHooks();
    // A hook added to the struct must be added here, or its absence goes unnoticed.
    return hooks.initHUDSystem && hooks.initHUD && hooks.postInitHUD && hooks.isHUDReady && hooks.shutdownHUD && hooks.resetObjectBanks &&
           hooks.canOpenDialog && hooks.onDialogActivated;
}

int GuiInitHUDSystem(uint32_t width, uint32_t height)
{
    const auto& hook = GetClientGuiHooks().initHUDSystem;
    return hook ? hook(width, height) : 0;
}

int GuiInitHUD()
{
    const auto& hook = GetClientGuiHooks().initHUD;
    return hook ? hook() : 0;
}

int GuiPostInitHUD()
{
    const auto& hook = GetClientGuiHooks().postInitHUD;
    return hook ? hook() : 0;
}

bool IsGuiHUDReady()
{
    const auto& hook = GetClientGuiHooks().isHUDReady;
    return hook && hook();
}

void GuiShutdownHUD()
{
    if (const auto& hook = GetClientGuiHooks().shutdownHUD)
        hook();
}

void GuiResetObjectBanks()
{
    if (const auto& hook = GetClientGuiHooks().resetObjectBanks)
        hook();
}
