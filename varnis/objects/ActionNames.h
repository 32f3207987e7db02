// The animation names that depend on the weapon an owner holds and on how
// it moves: fixed tables by weapon kind (0-4) and by move state (0-13).
#pragma once

#include <cstdint>
#include <vector>

#include "AnimationKeys.h"

// Key of the NPC state 0-4 (stand, battle stand, walk, run, death); null
// outside.
const AnimationKeyRecord* GetNpcStateKey(int32_t index);
// Key of an NPC's move state 0-13; null outside.
const AnimationKeyRecord* GetNpcMoveKey(int32_t index);
// The keys of an NPC's movement event code: its move-state key, none for a
// code outside 0-13 or without a name.
std::vector<AnimationKeyRecord> GetActionKeys(uint32_t code);
// Key of a player's move state 0-13, from the riding table while riding;
// null outside.
const AnimationKeyRecord* GetPlayerMoveKey(int32_t index, bool riding);

// Names by weapon kind 0-4; null outside.
const char* GetNpcStandName(int32_t weaponKind);
const char* GetNpcReadyName(int32_t weaponKind);
const char* GetNpcWoundName(int32_t weaponKind);
const char* GetReadyName(int32_t weaponKind);
const char* GetWoundName(int32_t weaponKind);
// printf pattern of an attack: the action's fire name, then the variant.
const char* GetAttackNamePattern(int32_t weaponKind);
// The fire animation of an NPC action: the action's own, or for fly track 3
// one of the weapon kind's two generic attacks at random (null for a weapon
// kind outside 0-4).
const char* GetNpcFireAction(int32_t actionId, int32_t weaponKind);
// The NPC state of a server state 0-6; 0 for any other.
int32_t MapNpcState(int32_t value);
