// What the client shell asks of the small player windows, which are built
// above it: the pet keys of the pet bar and the action window the 'Y' key
// opens and closes. The windows install the service when the module loads;
// a missing one is reported at start.
#pragma once

#include <cstdint>

class CHUDWindow;

class IPlayerPanelService {
public:
    virtual ~IPlayerPanelService() = default;

    // A pet key: 1 cooperative, 2 aggressive, 3 guard; only while the pet
    // bar is shown.
    virtual void UsePetCommand(int32_t mode) = 0;
    // The action window, null while it does not exist.
    virtual CHUDWindow* GetActionWindow() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetPlayerPanelService(IPlayerPanelService* service);
IPlayerPanelService* GetPlayerPanelService();
