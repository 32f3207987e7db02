// What the client shell asks of the novice guide, which is built above it:
// its start-up with the popup screen, its per-frame update and drawing, the
// mouse it may take before the window manager, the game events the shell
// reports (keys, mouse actions in the world, auto paths), the console's
// test label, and the shut-down. The guide installs the service when the
// module loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class IGuideSystemService {
public:
    virtual ~IGuideSystemService() = default;

    // Creates the popup screen and the no-target point.
    virtual void Init() = 0;
    virtual void Update() = 0;
    virtual void RenderPopups() = 0;
    // At the engine's shut-down: the labels and the popup screen go.
    virtual void ClearLabels() = 0;
    // The toolkit mouse type (1 left down, 2 left up, 7 move) at the cursor;
    // nonzero when a popup window took it.
    virtual int32_t MouseMessage(int32_t type, int32_t x, int32_t y) = 0;
    // A game event offered to the labels on screen.
    virtual int32_t FireEvent(int32_t kind, int32_t param, const char* text) = 0;
    // The console's test label for a label id.
    virtual void ShowTestLabel(int32_t labelId) = 0;
};

// Null while no service is installed.
void SetGuideSystemService(IGuideSystemService* service);
IGuideSystemService* GetGuideSystemService();

// The timed start-up step "InitGuideSystem"; false without a service.
bool InitGuideSystem();
// The shell's game events, for the guide when it is there.
int32_t FireGuideEvent(int32_t kind, int32_t param, const char* text);
