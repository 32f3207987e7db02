// World points and small world queries: the start point, the camera points
// and the "stone" object of the login screens, named-object and file
// look-ups, the creation-record helpers, and the fixed name tables behind
// the "DamageType" and "PhysicsModel" properties.
#pragma once

#include <cstdint>

#include "CreateRecord.h"
#include "ltbasedefs.h"

class IMessageWriter;

// 1 with the position and rotation of the first object named "StartPoint";
// 0 (outputs untouched) when there is none.
int32_t GetStartPoint(LTVector* position, LTRotation* rotation);
// Shows or hides the object named "stone" as the game status says and
// tells every client (engine message 13).
void ShowStoneObject();
// The value ShowStoneObject gives the stone's visible flag.
uint32_t StoneVisibleFlag(bool hasStatus, int32_t status, bool playing);
// Sends "CameraPoint" and "CameraPoint1" to every client (engine message 12).
void SendCameraPoints();

HOBJECT FindFirstNamedObject(const char* name);
bool EngineFileExists(const char* path);
// False without the world-info spec; otherwise its answer
// (CWorldInfoSpec::LacksId): true when the id is not among the ids it keeps.
bool IsNotInWorldList(uint32_t value);
// The world-info spec sits above this layer: it installs its answer here
// while it lives (null clears it).
using WorldListLookup = bool (*)(uint32_t value);
void SetWorldListLookup(WorldListLookup lookup);
WorldListLookup GetWorldListLookup();
bool IsSpecialMapType(int32_t type);


void WriteU64(IMessageWriter* writer, uint64_t value);

enum : int32_t { kDamageTypeCount = 36, kPhysicsModelCount = 4 };

// The first row whose name or alternative name matches (without regard to
// case); -1 when none does.
int32_t DamageTypeFromName(const char* name);
// The damage type's name, or null outside the table.
const char* DamageTypeName(int32_t id);
const char* PhysicsModelName(int32_t index);
// 0 for a null or unknown name.
int32_t PhysicsModelFromName(const char* name);

// Engine messages the server shell sends the client module about the world.
enum : uint32_t {
    kMsgCameraPoints = 12,
    kMsgStoneObject = 13,
};
