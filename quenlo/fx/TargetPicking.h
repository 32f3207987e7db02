// Choosing a game object near the local player: the next attack target, a
// nearby NPC of a kind, a nearby interactive scene model of a name.
#pragma once

#include <cstdint>
#include <vector>

#include "ltbasedefs.h"

struct TargetCandidate {
    uint64_t nServerId = 0;
    HOBJECT hObject = nullptr;
    uint32_t nFlags = 0; // registry flags: 2 player, 4 NPC, 32 scene model
    float fDistance = 0.0f;
};

// The registry entries sharing a bit with the mask, within the distance,
// split by whether they lie in front of the camera, each list nearest
// first. False without the player's object or the camera's.
bool CollectNearbyTargets(std::vector<TargetCandidate>& front, std::vector<TargetCandidate>& back, uint32_t mask,
                          bool skipSelected, float maxDistance);
// 3 or 4 for a character the player has a listed relation with (NPC or
// not), else 1 or 2.
int32_t GetTargetPriority(const TargetCandidate& candidate, uint32_t charId);
// The server id of the next attack target, or 0.
uint64_t PickNextTarget();
uint64_t FindNearbyNpcByKind(uint32_t kind);
uint64_t FindNearbyActiveModelByName(const char* name);
