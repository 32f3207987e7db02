// What the client shell asks of the item windows, which are built above it:
// the inventory the 'B' key opens and closes, and the console command that
// opens every bag slot. The item windows install the service when the
// module loads; a missing one is reported at start.
#pragma once

class CHUDWindow;

class IItemWindowService {
public:
    virtual ~IItemWindowService() = default;

    // The inventory window, null while it does not exist.
    virtual CHUDWindow* GetBagWindow() = 0;
    // Asks the server to open every closed bag slot (the console command
    // "OpenAllSlot").
    virtual void OpenAllSlots() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetItemWindowService(IItemWindowService* service);
IItemWindowService* GetItemWindowService();
