// What the client shell asks of the team member frames built above it: the
// near or far look of every frame when the player's own object moves, and
// empty frames when the player leaves the world. The team frames install
// the service when the module loads; a missing one is reported at start.
#pragma once

class ITeamWindowService {
public:
    virtual ~ITeamWindowService() = default;

    // Nothing while the frames do not exist.
    virtual void UpdateAllNearStates() = 0;
    virtual void ResetTeamFrames() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetTeamWindowService(ITeamWindowService* service);
ITeamWindowService* GetTeamWindowService();
