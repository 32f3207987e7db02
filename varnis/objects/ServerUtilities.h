// The server side's utilities for client effects, ground placement and object
// lookup. Effects are never drawn here: the client module is sent messages
// that name an effect and where to play it, to every client (a 32-bit id
// first) or positionally (an 8-bit effect type first).
#pragma once

#include <cstddef>
#include <cstdint>

#include "iltserver.h"
#include "ltbasedefs.h"

class CGameObjectBase;
struct Attachment;
struct ComponentRecord;
struct ObjectCreateStruct;

// Engine messages of the effect utilities.
enum : uint32_t {
    kMsgClientFx = 25,       // to every client
    kFxNumber = 59,          // positional
    kFxObjectStop = 102,     // positional
    kFxSocketAdd = 103,      // positional
    kFxSocketRemove = 104,   // positional
};

// Plays a client effect by name: on the parent object when one is given
// (at its position), else at the given position and rotation. 0 without a
// name or without a place (printed on the console); 1 when it was sent.
uint32_t PlayClientFX(const char* effectName, HOBJECT parent, HOBJECT target, const LTVector* position,
                      const LTRotation* rotation, uint32_t unused, uint32_t flags);
uint32_t PlayClientFXSimple(const char* effectName, HOBJECT parent, HOBJECT target, uint32_t flags);
// Ends (value 1) the effect of that name, or name + "_" + suffix, that the
// client keeps for the object.
void SendObjectFxMessage(const char* effectName, HOBJECT object, const char* suffix, uint32_t value);
// Plays (103) or removes (104) the effect on every part of the object's model
// whose name contains the part text.
void SendSocketFxMessage(HOBJECT object, const char* effectName, const char* partText);
void SendSocketFxRemoveMessage(HOBJECT object, const char* effectName, const char* partText);
// A floating number at a position, or at the object's "camera" socket.
void SendNumberFxMessage(const LTVector& position, uint32_t number, uint32_t kind);
void SendNumberFxAtCamera(HOBJECT object, uint32_t number, uint32_t kind);

// The object's next update after 'delay' seconds (0 or less: none); a delay
// of 0 lets the engine treat the object as inactive.
void ScheduleObjectUpdate(HOBJECT object, float delay);
// A string property (at most 127 characters) as an engine string; null for
// an empty or missing one.
HSTRING GetPropertyStringHandle(const char* propertyName, ILTServer* server);
// 0 with the object of that name (the first one when several exist and
// 'acceptSeveral' is set); 1 (with a console line) for several otherwise;
// LT_NOTFOUND (61) for none or for no name.
LTRESULT FindNamedObject(const char* name, HOBJECT* object, bool acceptSeveral);
bool GetSocketPosition(LTVector* position, HOBJECT object, const char* socketName);
bool CastSegment(const LTVector& from, const LTVector& to, IntersectInfo* result, uint32_t flags,
                 ObjectFilterFn filter, void* filterData);

// The ground point below a position for an object of these half
// dimensions: the hit of a ray down, raised by the half height, else the
// height of the current map's height map. False when neither answers; 'out'
// is set only on success.
bool FindGroundPosition(LTVector& out, HOBJECT object, const LTVector& position, const LTVector& dims);
// Places the object on the ground point, or at the position when there is
// none; true when there was one.
bool MoveObjectToGround(HOBJECT object, const LTVector& position, const LTVector& dims);
bool FindGroundPositionForObject(LTVector& out, HOBJECT object, const LTVector& position);
bool MoveObjectToGroundByDims(HOBJECT object, const LTVector& position);
// Drops the object onto what lies below it (0.1 above it), unless it is
// already within its half height of it: 1 when it moved. The filter
// (NotInObjectList when null) gets the zero-terminated ignore list.
uint32_t DropObjectToFloor(HOBJECT object, HOBJECT* ignoreList, ObjectFilterFn filter);
// True unless the object is in the zero-terminated list (a HOBJECT array).
bool NotInObjectList(HOBJECT object, void* list);
// Ground rays stop at world geometry and at objects with flag 0x2000 of
// their second flag word.
bool GroundRayFilter(HOBJECT object, void* data);

// The rotation that looks along the direction (identity for none).
LTRotation& RotationFromDirection(LTRotation& out, const LTVector& direction);
// 23:59:59 of the same local day; 0 when the time cannot be converted.
int64_t EndOfLocalDay(int64_t seconds);
// Whether a goes before b among the objects that may be shown: facing the
// view (0.7 or more) first, then the nearer to the player.
bool CompareObjectDisplayPriority(CGameObjectBase* a, CGameObjectBase* b);

// The ground search asks this for the current map (the world-info spec's map
// template id; the server shell sets it). Without one the map id is 0.
typedef uint32_t (*MapTemplateIdSource)();
void SetMapTemplateIdSource(MapTemplateIdSource source);
MapTemplateIdSource GetMapTemplateIdSource();
uint32_t GetCurrentMapTemplateId();

// Copies a name into a creation record's 128-byte field: at most 126
// characters of the source (read no further than 'limit' bytes, terminated
// or not) and a terminating zero.
void CopyCreateName(char* target, const char* source, size_t limit = 126);
// The creation record's object name, model file 0, skins 0 to 7 and render
// style 0 from an Attachment record; render styles 1 and 2 are the fixed
// no-culling and additive styles.
void FillCreateInfoFromAttachment(ObjectCreateStruct* record, const Attachment& attachment);
// The creation record's model file, skins 0 and 1 and render style 0 from a
// ComponentRecord: the model and first skin in the folder of the record's
// type, an environment-map skin only for a second texture name longer than
// four characters, the render style under "RS\".
void FillCreateInfoFromComponent(ObjectCreateStruct* record, const ComponentRecord& component);
