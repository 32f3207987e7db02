// What the client shell asks of the character property window, which is
// built above it: the window the 'C' key opens and closes, and the automatic
// battle that moving, mouse and key input and the status rules stop or hand
// a spell to. The property window installs the service when the module
// loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class CHUDWindow;

class IPropertyWindowService {
public:
    virtual ~IPropertyWindowService() = default;

    // The property window, null while it does not exist.
    virtual CHUDWindow* GetPropertyWindow() = 0;
    // Whether automatic battle runs; false without the window.
    virtual bool IsAutoFighting() = 0;
    // Asks the server to start or stop automatic battle (stopping also stops
    // the assistant at once).
    virtual void SetAutoFight(bool on) = 0;
    // Hands a spell to the running automatic battle.
    virtual void CastDuringAutoFight(int32_t spell) = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetPropertyWindowService(IPropertyWindowService* service);
IPropertyWindowService* GetPropertyWindowService();

// Stops a running automatic battle; true when it ran.
bool StopAutoFightIfRunning();
