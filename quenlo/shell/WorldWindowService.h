// What the client shell asks of the world screen's framework windows, which
// are built above it: the system menu and the quit road, the casting bar and
// the card of the player under the mouse. The windows install the service
// when the module loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class IWorldWindowService {
public:
    virtual ~IWorldWindowService() = default;

    // Escape with nothing else to close: the system menu, when it exists
    // and is not shown yet.
    virtual void ShowSystemMenu() = 0;
    // The engine asks whether the program may close while in the world:
    // starts the quit road to the desktop; true when the close is held
    // back for it.
    virtual bool RequestQuit(bool toDesktop) = 0;

    // The casting bar: whether it is shown, and the cancel of its cast.
    virtual bool IsCastingBarVisible() = 0;
    virtual void CancelCast() = 0;

    // The other player under the mouse (64-bit id, 0 for none).
    virtual void SetHintPlayer(uint64_t id) = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetWorldWindowService(IWorldWindowService* service);
IWorldWindowService* GetWorldWindowService();
