// What the client shell asks of the quest windows, which are built above it:
// the quest log the 'L' key toggles, and the place an auto path is heading
// for, at whose end the quest log talks to the NPC. The quest windows install
// the service when the module loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class CHUDWindow;

class IQuestWindowService {
public:
    virtual ~IQuestWindowService() = default;

    // Null while the quest log does not exist.
    virtual CHUDWindow* GetQuestLogWindow() = 0;
    // An auto path starts toward the KeyWord.
    virtual void SetPathTarget(uint32_t keyWordId) = 0;
};

// Null while no service is installed.
void SetQuestWindowService(IQuestWindowService* service);
IQuestWindowService* GetQuestWindowService();
