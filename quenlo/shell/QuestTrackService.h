// What the client shell asks of the quest tracker, which is built above it:
// it keeps the function NPC the player was last sent to, so that its button
// can repeat the path. The quest windows install the service when the
// module loads; a missing one is reported at start.
#pragma once

#include <cstdint>

class IQuestTrackService {
public:
    virtual ~IQuestTrackService() = default;

    // The KeyWord of the path TrackFunctionNpc starts; nothing while the
    // tracker does not exist.
    virtual void SetLastPathKeyWord(uint32_t keyWordId) = 0;
};

// Null while no service is installed (then nothing is kept).
void SetQuestTrackService(IQuestTrackService* service);
IQuestTrackService* GetQuestTrackService();
