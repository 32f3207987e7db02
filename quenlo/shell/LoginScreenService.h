// What the client shell asks of the windows of the road into the game: the
// level-loading screen's controller (its render thread follows the engine's
// load progress and ends with the world entry) and the character screen's
// leave confirmation. The windows are built above the shell; their module
// load installs the service, and a missing one is reported at start.
#pragma once

#include <cstdint>

class ILoginScreenService {
public:
    virtual ~ILoginScreenService() = default;

    // CLevelLoadingCtrl: whether a load-progress report should start the
    // loading screen's render thread, starting it, the bar's value, and the
    // stop at the world entry.
    virtual bool ShouldStartLoadingThread() = 0;
    virtual void StartLoadingThread() = 0;
    virtual void SetLoadingProgress(int32_t value) = 0;
    virtual void StopLoading() = 0;

    // Escape on the character screen: asks whether to quit the game.
    virtual void ConfirmLeaveCharacterSelection() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetLoginScreenService(ILoginScreenService* service);
ILoginScreenService* GetLoginScreenService();
