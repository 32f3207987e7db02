// What the client shell asks of the talisman windows built above it: the
// talisman shortcut bar's XP activation, which the 'Q' hotkey runs. The
// talisman windows install the service when the module loads; a missing one
// is reported at start.
#pragma once

class ITalismanWindowService {
public:
    virtual ~ITalismanWindowService() = default;

    // Activates the talismans' XP through the talisman shortcut bar (which
    // sends the request only while the XP is ready); false while the bar
    // does not exist.
    virtual bool ActivateTalismanXp() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetTalismanWindowService(ITalismanWindowService* service);
ITalismanWindowService* GetTalismanWindowService();
