// Small services of the client shell that the mouse handling, the camera,
// the player controller and several windows share: object predicates built
// from the engine's object data, the client object registry and the server
// object manager; segment tests through the engine with their filters;
// rotations from direction vectors; engine object records from attachment
// records; whole resource files; console variables; the object interaction
// request; and the reading of vectors from engine messages.
#pragma once

#include <cstdint>
#include <string>

#include "iltclient.h"
#include "ltbasedefs.h"

class IMessageReader;
struct ModelInfoEntry;
struct Attachment;
struct ModelInfoEntry;
struct NpcInfoEntry;
struct ObjectCreateStruct;

// --- object predicates ------------------------------------------------------
bool HasEngineFlag1(HOBJECT object);
bool IsKind2Object(HOBJECT object);
bool IsDroppedItem(HOBJECT object);
bool IsNpcObject(HOBJECT object);
bool HasObjectFlag8(HOBJECT object);
bool HasObjectFlag2(HOBJECT object);
bool IsInteractiveModel(HOBJECT object);
bool IsNpcKind11Or19Or20(HOBJECT object);
bool IsNpcKind3(HOBJECT object);
bool IsNpcKind4(HOBJECT object);
bool IsNpcKind5(HOBJECT object);
bool IsNpcKind14(HOBJECT object);
bool IsNpcKind17(HOBJECT object);
bool IsNpcKind3To5(HOBJECT object);
bool IsLocalPlayerObject(HOBJECT object);
bool IsOtherPlayerShopOpen(HOBJECT object);
// NPC kind 1, or alive (hit points) and not in state 5; the NPC appear
// record (184 bytes) is read by its layout.
bool IsNpcSelectable(const NpcInfoEntry* npc);
// The kind of an NPC appear record (3 to 5 monsters, 6 a companion).
uint32_t GetNpcKind(const NpcInfoEntry* npc);
// The name of an active-model record; empty without one.
const char* GetActiveModelName(const ModelInfoEntry* record);
// Whether an active model may be used: its model template must exist; a
// template linked to a quest asks the quest's steps, others are refused only
// while their contest's current map score is in state 2. The record is the
// server object manager's data of the model: its template id and contest
// value.
bool IsActiveModelUsable(const ModelInfoEntry* record);
// The active model of the server id, as the server object manager keeps it,
// may be used (IsActiveModelUsable); false for an unknown id.
bool IsActiveModelAvailable(uint64_t id);
// The cursor of the active model of the server id: the decimal number of its
// model template's cursor text (szMouseMode); false without a record or
// template.
bool GetActiveModelCursor(uint64_t id, int32_t& cursor);
// The quest-step code: six decimal digits, most significant first, one per
// step; 1 asks the step's state to be 0, 2 to be 1, other digits nothing.
bool MatchQuestSteps(uint32_t code, const int32_t (&stepStates)[6]);

// --- segment tests ------------------------------------------------------------
// The engine's answer for the segment with the object filter and the third
// callback; the second callback and the user value are 0.
bool IntersectSegmentFiltered(const LTVector& start, const LTVector& end, IntersectInfo* result, uint32_t flags,
                              IntersectObjectFn filter, IntersectValueFn surfaceFilter);
// The object hit along the segment (and the hit point), null when none.
HOBJECT PickObjectAlongSegment(const LTVector& start, const LTVector& end, LTVector* hitPoint);
HOBJECT PickObjectAlongSegmentForInteraction(const LTVector& start, const LTVector& end, LTVector* hitPoint);
// The ground under the segment: the hit point, or the end when nothing is
// hit (the local player's own object is skipped).
LTVector TraceToGround(const LTVector& start, const LTVector& end);
// Whether something stands within the distance along the direction's
// horizontal part, at the object's height.
bool HasObstacleInDirection(HOBJECT object, const LTVector& direction, float distance);

bool FilterPickTarget(HOBJECT object);
bool FilterInteractionTarget(HOBJECT object);
bool FilterSolidObject(HOBJECT object);
bool FilterSurfaceA(HOBJECT object, uint32_t value);
bool FilterSurfaceB(HOBJECT object, uint32_t value);
bool HasEngineFlagBit13(HOBJECT object);
bool FilterKind2Geometry(HOBJECT object);
bool FilterFlaggedPhysical(HOBJECT object);

// --- attachments ---------------------------------------------------------------
constexpr uint32_t kMaxObjectAttachments = 20;
// The objects attached to the object, at most 20; the count filled.
uint32_t GetObjectAttachments(HOBJECT object, HOBJECT (&attachments)[kMaxObjectAttachments]);
// Whether 'object' is 'owner' or one of the first 'count' attachments.
bool IsObjectOrAttachment(HOBJECT object, HOBJECT owner, const HOBJECT* attachments, uint32_t count);

// --- rotations and vectors ----------------------------------------------------
LTVector ForwardFromRotation(const LTRotation& rotation);
// The rotation whose right, up and forward axes are built from the forward
// vector and the up hint (replaced when nearly parallel to the forward).
LTRotation RotationFromVectors(const LTVector& forward, const LTVector& upHint);
// The object's rotation turned about the vertical only; the identity for an
// object looking straight up or down.
LTRotation GetObjectYawRotation(HOBJECT object);
LTVector VecScale(const LTVector& v, float factor);
float VecDistance(const LTVector& a, const LTVector& b);
float VecLength(const LTVector& v);
// In place; a zero vector is not guarded against.
void VecNormalize(LTVector& v);

// --- other services -----------------------------------------------------------
// Fills the creation record's model, skins, render styles and name from the
// attachment record, each cut to 126 characters.
void FillCreateInfoFromAttachment(ObjectCreateStruct* record, const Attachment* attachment);
// The whole file, read through the engine; empty (with a console line) when
// it cannot be opened.
std::string ReadEngineFileText(const char* fileName);
// {8, object, kind} to the server shell, flags 1.
void SendObjectInteraction(HOBJECT object, uint32_t kind);

// The number of a console variable, or the default when the engine lacks
// it; 'exists' tells which.
float GetConsoleFloat(const char* name, float defaultValue, bool* exists = nullptr);
// The text of a console variable; empty when the engine lacks it.
std::string GetConsoleText(const char* name, bool* exists = nullptr);

// Three floats (96 bits) and four (128 bits) from a message.
LTVector ReadVector(IMessageReader* reader);
LTRotation ReadRotation(IMessageReader* reader);
float ReadFloat(IMessageReader* reader);
