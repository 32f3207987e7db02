/*
 * Turns effect requests into client messages, places objects on the ground, looks up objects and
 * sockets, and fills creation records. An effect call writes its fields into a message and sends
 * it: PlayClientFX sends guaranteed, while the stop, socket and number effects go out positionally
 * through one shared helper. Ground placement tries a downward ray first and falls back on the
 * height map, whose map id comes from a callback that has to be set beforehand. The engine
 * interfaces are global pointers tested before use, so a call made while one is null skips that
 * step or reports failure.
 */
#include "ServerUtilities.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <ctime>

#include "ClientNotify.h"
#include "DataRecords.h"
#include "ConsoleLog.h"
#include "EngineInterfaces.h"
#include "EngineTypes.h"
#include "GameObjectBase.h"
#include "HeightMapMgr.h"
#include "MessageFields.h"
#include "iltcommon.h"
#include "iltmodel.h"
#include "iltphysics.h"
#include "kyvwin.h"

namespace {

MapTemplateIdSource g_pMapTemplateIdSource = nullptr;

constexpr uint32_t kFlagEffectPlaying = 0x1000000; // kind 0
constexpr uint32_t kFlagEffectParts = 512;         // kind 2
// When set in an object's user flags, this bit makes MarkEffectParts clear bit 512 instead of
// setting it.
constexpr uint32_t kFlagEffectPartsOff = 0x80000000u;
constexpr uint32_t kFlagGroundBlocker = 0x2000;    // kind 1
constexpr float kGroundRayDepth = 20000.0f;
constexpr float kFloorRayDepth = 10000.0f;
constexpr uint32_t kMaxNamedObjects = 32;
constexpr float kFacingShown = 0.7f;

// Bit 512 of the object's user flags says that its model parts show
// effects, unless the object has turned that off (the top bit).
void MarkEffectParts(HOBJECT object)
{
    // A failed read leaves flags at 0, which counts as not turned off. The last argument is the
    // mask, so the call changes bit 512 and leaves the other user flags, the top bit included, as
    // they are.
    if (!g_pLTCommon)
        return;
    uint32_t flags = 0;
    g_pLTCommon->GetObjectFlags(object, OFT_User, &flags);
    g_pLTCommon->SetObjectFlags(object, OFT_User, (flags & kFlagEffectPartsOff) ? 0 : kFlagEffectParts,
                                kFlagEffectParts);
}

void SendPositional(CMessageRef& message, const LTVector& position)
{
    // A written message has to be turned into its read form before it can be sent. Without a
    // reader or a server the message is dropped silently.
    CMessageRef read;
    message.GetRead(read);
    if (read.Reader() && g_pLTServer)
        g_pLTServer->SendPositionalMessage(read.Reader(), &position, 0);
}

LTVector ObjectPosition(HOBJECT object)
{
    LTVector position;
    if (g_pLTServer)
        g_pLTServer->GetObjectPos(object, &position);
    return position;
}

void SendSocketFx(uint32_t type, HOBJECT object, const char* effectName, const char* partText)
{
    // Adding and removing share this field order: 8-bit type, object, effect name, part text. The
    // receiver has to read them in the same order, so a change here affects both messages.
    CMessageRef message;
    message.Create();
    if (!message.Writer())
        return;
    message.Writer()->WriteBits(type, 8);
    message.Writer()->WriteObject(object);
    message.Writer()->WriteString(effectName);
    message.Writer()->WriteString(partText);
    SendPositional(message, ObjectPosition(object));
}

// The order of the operands sets the sign: (1,0,0) and (0,1,0) give (0,0,1), and swapped they give
// (0,0,-1). RotationFromDirection depends on this for its right and up axes.
LTVector Cross(const LTVector& a, const LTVector& b)
{
    return LTVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// A vector of length 0 comes back as a default vector instead of being divided by 0;
// RotationFromDirection tests for that value.
LTVector Normalised(const LTVector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? LTVector(v.x / length, v.y / length, v.z / length) : LTVector();
}

} // namespace

// --- effects on the client --------------------------------------------------------

uint32_t PlayClientFX(const char* effectName, HOBJECT parent, HOBJECT target, const LTVector* position,
                      const LTRotation* rotation, uint32_t unused, uint32_t flags)
{
    (void)unused;
    if (!effectName)
        return 0;
    // Where the effect plays is worked out, though the message does not
    // carry it: the client places it by the parent.
    LTVector place;
    LTRotation turn;
    // The parent wins over an explicit place: position and rotation count only when there is no
    // parent, and then both must be given.
    if (parent) {
        if (g_pLTServer) {
            g_pLTServer->GetObjectPos(parent, &place);
            g_pLTServer->GetObjectRotation(parent, &turn);
        }
    } else if (position && rotation) {
        place = *position;
        turn = *rotation;
    } else {
        ConsolePrintf("ERROR in PlayClientFX()!  Invalid position specified for FX: %s!", effectName);
        return 0;
    }
    CClientMessage message(kMsgClientFx);
    message.Object(parent).Text(effectName).U32(flags);
    // The 8-bit marker tells the receiver whether a target and its position follow: 1 with them, 0
    // with nothing more after it.
    if (target) {
        LTVector targetPosition;
        if (g_pLTServer)
            g_pLTServer->GetObjectPos(target, &targetPosition);
        message.Bits(1, 8).Object(target).Vector(targetPosition);
    } else {
        message.Bits(0, 8);
    }
    message.Send(MESSAGE_GUARANTEED);
    // The flag is passed as both value and mask, so the parent's other flags stay unchanged.
    if (parent) {
        MarkEffectParts(parent);
        if (g_pLTCommon)
            g_pLTCommon->SetObjectFlags(parent, OFT_Flags, kFlagEffectPlaying, kFlagEffectPlaying);
    }
    return 1;
}

// Passes no position or rotation, so this form needs a parent: with a name but no parent,
// PlayClientFX prints its error and returns 0.
uint32_t PlayClientFXSimple(const char* effectName, HOBJECT parent, HOBJECT target, uint32_t flags)
{
    return PlayClientFX(effectName, parent, target, nullptr, nullptr, 0, flags);
}

void SendObjectFxMessage(const char* effectName, HOBJECT object, const char* suffix, uint32_t value)
{
    CMessageRef message;
    message.Create();
    if (!message.Writer())
        return;
    IMessageWriter* writer = message.Writer();
    writer->WriteBits(kFxObjectStop, 8);
    writer->WriteString(effectName);
    writer->WriteObject(object);
    // The suffix is optional in the message: 1 announces a string before the value, 0 means that
    // the 32-bit value follows directly.
    writer->WriteBits(suffix ? 1 : 0, 8);
    if (suffix)
        writer->WriteString(suffix);
    writer->WriteBits(value, 32);
    SendPositional(message, ObjectPosition(object));
}

void SendSocketFxMessage(HOBJECT object, const char* effectName, const char* partText)
{
    if (!object || !effectName || !partText)
        return;
    MarkEffectParts(object);
    SendSocketFx(kFxSocketAdd, object, effectName, partText);
}

// Leaves bit 512 of the user flags alone, even if SendSocketFxMessage set it earlier.
void SendSocketFxRemoveMessage(HOBJECT object, const char* effectName, const char* partText)
{
    SendSocketFx(kFxSocketRemove, object, effectName, partText);
}

void SendNumberFxMessage(const LTVector& position, uint32_t number, uint32_t kind)
{
    CMessageRef message;
    message.Create();
    if (!message.Writer())
        return;
    message.Writer()->WriteBits(kFxNumber, 8);
    WriteVector(message.Writer(), position);
    message.Writer()->WriteBits(number, 32);
    message.Writer()->WriteBits(kind, 32);
    // The position serves twice: as the place written in the message and as the point the
    // positional send works from.
    SendPositional(message, position);
}

void SendNumberFxAtCamera(HOBJECT object, uint32_t number, uint32_t kind)
{
    if (!object)
        return;
    LTVector position;
    // A model without this socket, or a missing model interface, falls back on the object's own
    // position, so the number is still sent.
    if (!GetSocketPosition(&position, object, "camera"))
        position = ObjectPosition(object);
    SendNumberFxMessage(position, number, kind);
}

// --- objects -------------------------------------------------------------------------

void ScheduleObjectUpdate(HOBJECT object, float delay)
{
    if (!object || !g_pLTServer)
        return;
    // Negative delays become exactly 0, which the equality test below relies on: -1.5 would
    // otherwise reach SetNextUpdate and compare as different from 0.
    if (delay <= 0.0f)
        delay = 0.0f;
    g_pLTServer->SetNextUpdate(object, delay);
    g_pLTServer->SetObjectActive(object, delay == 0.0f);
}

HSTRING GetPropertyStringHandle(const char* propertyName, ILTServer* server)
{
    if (!server)
        return nullptr;
    char text[128] = {};
    // An empty value counts the same as a missing one. The buffer leaves room for 127 characters
    // and the terminating zero.
    if (server->GetPropString(propertyName, text, sizeof(text)) != LT_OK || !text[0])
        return nullptr;
    return server->CreateString(text);
}

LTRESULT FindNamedObject(const char* name, HOBJECT* object, bool acceptSeveral)
{
    if (!name || !*name || !g_pLTServer)
        return LT_NOTFOUND;
    // Cleared before the search, so "none found" and "several found" both leave null behind. The
    // early return above leaves the caller's pointer untouched.
    if (object)
        *object = nullptr;
    HOBJECT found[kMaxNamedObjects] = {};
    uint32_t total = 0;
    if (g_pLTServer->FindNamedObjects(name, found, kMaxNamedObjects, &total) != LT_OK || total == 0)
        return LT_NOTFOUND;
    // Only the first entry is read, so a total beyond the 32 slots does not matter. With two
    // objects of the name, acceptSeveral gives the first and LT_OK; without it the console line
    // and LT_ERROR follow.
    if (total == 1 || acceptSeveral) {
        if (object)
            *object = found[0];
        return LT_OK;
    }
    ConsolePrintf("Error, %d objects named \"%s\" present in level", int(total), name);
    return LT_ERROR;
}

bool GetSocketPosition(LTVector* position, HOBJECT object, const char* socketName)
{
    if (!socketName || !position || !g_pLTModel)
        return false;
    HMODELSOCKET socket = INVALID_MODEL_SOCKET;
    if (g_pLTModel->GetSocket(object, socketName, &socket) != LT_OK)
        return false;
    LTransform transform;
    // The last argument asks for world space. The caller's position is written after both lookups
    // succeed, so it keeps its old value on failure.
    if (g_pLTModel->GetSocketTransform(object, socket, &transform, true) != LT_OK)
        return false;
    *position = transform.m_Pos;
    return true;
}

bool CastSegment(const LTVector& from, const LTVector& to, IntersectInfo* result, uint32_t flags,
                 ObjectFilterFn filter, void* filterData)
{
    if (!g_pLTServer)
        return false;
    IntersectQuery query;
    query.m_From = from;
    query.m_To = to;
    query.m_Flags = flags;
    query.m_FilterFn = filter;
    query.m_pUserData = filterData;
    // Takes the hit when the caller wants just the yes or no and passes no result, so
    // IntersectSegment still has a record to fill.
    IntersectInfo ignored;
    return g_pLTServer->IntersectSegment(query, result ? result : &ignored);
}

// --- the ground ----------------------------------------------------------------------

bool GroundRayFilter(HOBJECT object, void*)
{
    // Either test is enough to stop the ray. A failed flag read counts as "not a blocker", so the
    // ray passes through that object.
    if (g_pLTPhysics && g_pLTPhysics->TestObject(object) == LT_YES)
        return true;
    uint32_t flags = 0;
    return g_pLTCommon && g_pLTCommon->GetObjectFlags(object, OFT_Flags2, &flags) == LT_OK &&
           (flags & kFlagGroundBlocker) != 0;
}

bool FindGroundPosition(LTVector& out, HOBJECT object, const LTVector& position, const LTVector& dims)
{
    (void)object;
    if (g_pLTServer) {
        // The ray starts a half height above the position, so a floor slightly above the object's
        // centre is still found. With position.y 100 and dims.y 50 it runs from 150 down to
        // -19900; a hit at 80 puts the centre at 130.
        IntersectQuery query;
        query.m_From = LTVector(position.x, position.y + dims.y, position.z);
        query.m_To = LTVector(position.x, position.y - kGroundRayDepth, position.z);
        query.m_Direction = LTVector(0.0f, -1.0f, 0.0f);
        query.m_Flags = INTERSECT_OBJECTS | IGNORE_NONSOLID;
        query.m_FilterFn = &GroundRayFilter;
        IntersectInfo hit;
        if (g_pLTServer->IntersectSegmentAll(query, &hit)) {
            out = LTVector(hit.m_Point.x, hit.m_Point.y + dims.y, hit.m_Point.z);
            return true;
        }
    }
    // Over a hole in the collision geometry the map's height map answers.
    float height = 0.0f;
    // The height is used as it stands, without dims.y added. When the map has no answer either,
    // out keeps its old value.
    if (!CHeightMapMgr::GetInstance()->GetHeight(GetCurrentMapTemplateId(), position.x, position.z, &height))
        return false;
    out = LTVector(position.x, height, position.z);
    return true;
}

bool MoveObjectToGround(HOBJECT object, const LTVector& position, const LTVector& dims)
{
    LTVector ground;
    const bool found = FindGroundPosition(ground, object, position, dims);
    // The object is moved in both cases. The ground vector is passed only when the search filled
    // it.
    if (g_pLTServer)
        g_pLTServer->SetObjectPos(object, found ? &ground : &position);
    return found;
}

bool FindGroundPositionForObject(LTVector& out, HOBJECT object, const LTVector& position)
{
    LTVector dims;
    if (g_pLTPhysics)
        g_pLTPhysics->GetObjectDims(object, &dims);
    return FindGroundPosition(out, object, position, dims);
}

bool MoveObjectToGroundByDims(HOBJECT object, const LTVector& position)
{
    LTVector dims;
    if (g_pLTPhysics)
        g_pLTPhysics->GetObjectDims(object, &dims);
    return MoveObjectToGround(object, position, dims);
}

bool NotInObjectList(HOBJECT object, void* list)
{
    if (!list)
        return true;
    // The walk ends at the first null entry, so the array must have one; without it the loop would
    // read past the end.
    for (HOBJECT* entry = static_cast<HOBJECT*>(list); *entry; ++entry)
        if (*entry == object)
            return false;
    return true;
}

uint32_t DropObjectToFloor(HOBJECT object, HOBJECT* ignoreList, ObjectFilterFn filter)
{
    if (!object || !g_pLTServer)
        return 0;
    LTVector position;
    g_pLTServer->GetObjectPos(object, &position);
    LTVector dims;
    if (g_pLTCommon)
        g_pLTCommon->GetObjectVectorValue(object, &dims);
    IntersectQuery query;
    query.m_From = position;
    query.m_To = LTVector(position.x, position.y - kFloorRayDepth, position.z);
    query.m_Flags = INTERSECT_OBJECTS | IGNORE_NONSOLID | INTERSECT_HPOLY;
    // Either filter receives ignoreList as its user data, so a custom filter must expect that
    // type. The default filter also accepts the dropped object itself unless the list names it.
    query.m_FilterFn = filter ? filter : &NotInObjectList;
    query.m_pUserData = ignoreList;
    IntersectInfo hit;
    if (!g_pLTServer->IntersectSegment(query, &hit))
        return 0;
    // With the centre at 100 and dims.y 40, a hit at 70 is 30 below, so the object stays. A hit at
    // 20 is 80 below, so the centre moves to 60.1.
    if (position.y - hit.m_Point.y <= dims.y)
        return 0;
    const LTVector floor(position.x, hit.m_Point.y + dims.y + 0.1f, position.z);
    g_pLTServer->SetObjectPos(object, &floor);
    return 1;
}

// --- small helpers ---------------------------------------------------------------

LTRotation& RotationFromDirection(LTRotation& out, const LTVector& direction)
{
    const LTVector forward = Normalised(direction);
    if (forward == LTVector()) {
        out = LTRotation(0.0f, 0.0f, 0.0f, 1.0f);
        return out;
    }
    // The helper axis must not be parallel to forward, or the cross product below would be zero
    // and give no right axis. Straight up, (0,1,0), therefore uses (0,0,1), which gives right
    // (-1,0,0) and up (0,0,1).
    LTVector up(0.0f, 1.0f, 0.0f);
    if (forward.y > 0.9f)
        up = LTVector(0.0f, 0.0f, 1.0f);
    else if (forward.y < -0.9f)
        up = LTVector(0.0f, 0.0f, -1.0f);
    const LTVector right = Normalised(Cross(up, forward));
    // Needs no normalising: forward and right are perpendicular and of length 1, so their cross
    // product has length 1 too.
    const LTVector trueUp = Cross(forward, right);
    // The rotation's x, y and z axes become right, up and forward.
    LTMatrix matrix;
    const LTVector axes[3] = {right, trueUp, forward};
    for (int column = 0; column < 3; ++column) {
        // Each axis fills a column, not a row; swapping the indices would give the inverse
        // rotation.
        matrix.m[0][column] = axes[column].x;
        matrix.m[1][column] = axes[column].y;
        matrix.m[2][column] = axes[column].z;
    }
    matrix.m[3][3] = 1.0f;
    MatrixToQuaternion(out, matrix);
    return out;
}

int64_t EndOfLocalDay(int64_t seconds)
{
    struct tm local {};
    // Works on calendar fields so that the day is the local one: 14:30:10 becomes 23:59:59 of the
    // same date. Both a failed conversion and a negative result return 0.
    if (!win_localtime64(seconds, &local))
        return 0;
    local.tm_hour = 23;
    local.tm_min = 59;
    local.tm_sec = 59;
    const int64_t end = win_mktime64(&local);
    return end < 0 ? 0 : end;
}

bool CompareObjectDisplayPriority(CGameObjectBase* a, CGameObjectBase* b)
{
    // Facing values are compared with the threshold, not with each other. Facing 0.8 at distance
    // 50 goes before 0.5 at distance 10, but 0.75 and 0.95 tie and distance decides. Equal objects
    // give false both ways, as a sort predicate must. Neither pointer may be null.
    const bool aFaces = a->GetViewFacing() >= kFacingShown;
    const bool bFaces = b->GetViewFacing() >= kFacingShown;
    if (aFaces != bFaces)
        return aFaces;
    return a->GetPlayerDistance() < b->GetPlayerDistance();
}

// --- the current map -----------------------------------------------------------------

void SetMapTemplateIdSource(MapTemplateIdSource source)
{
    g_pMapTemplateIdSource = source;
}

MapTemplateIdSource GetMapTemplateIdSource()
{
    return g_pMapTemplateIdSource;
}

uint32_t GetCurrentMapTemplateId()
{
    // The source is asked on each call and nothing is cached, so a new map id takes effect at the
    // next height map lookup.
    return g_pMapTemplateIdSource ? g_pMapTemplateIdSource() : 0;
}

void CopyCreateName(char* target, const char* source, size_t limit)
{
    // The smaller of limit and 126 bounds the read: an unterminated 32-byte field with limit 32
    // copies 32 characters and puts the zero at index 32. A null source gives length 0, which
    // skips the memcpy and leaves an empty name.
    const size_t length = source ? strnlen(source, limit < 126 ? limit : 126) : 0;
    if (length)
        std::memcpy(target, source, length);
    target[length] = '\0';
}

void FillCreateInfoFromAttachment(ObjectCreateStruct* record, const Attachment& attachment)
{
    if (!record)
        return;
    CopyCreateName(record->m_Name, attachment.szName, sizeof(attachment.szName));
    CopyCreateName(record->m_Filename, attachment.szModel, sizeof(attachment.szModel));
    const char* const skins[] = {attachment.szSkin1, attachment.szSkin2, attachment.szSkin3, attachment.szSkin4,
                                 attachment.szSkin5, attachment.szSkin6, attachment.szSkin7, attachment.szSkin8};
    // The array order decides the skin slot, szSkin1 going to slot 0. The size of szSkin1 bounds
    // all eight reads, so the eight fields must stay equally long.
    for (size_t i = 0; i < std::size(skins); ++i)
        CopyCreateName(record->m_SkinNames[i], skins[i], sizeof(attachment.szSkin1));
    CopyCreateName(record->m_RenderStyleNames[0], attachment.szRenderStyle, sizeof(attachment.szRenderStyle));
    CopyCreateName(record->m_RenderStyleNames[1], "RS\\SKINMESH_NOCULLING.LTB");
    CopyCreateName(record->m_RenderStyleNames[2], "rs\\Addtive.ltb");
}

namespace {

// The folders of component models by the ComponentRecord's type.
constexpr const char* kComponentPrefixes[16] = {
    "....",
    "Models\\Item\\ObjectComponents\\Head\\",
    "Models\\Item\\ObjectComponents\\Shoulder\\",
    "Models\\Item\\ObjectComponents\\Shoulder\\",
    "....",
    "....",
    "....",
    "....",
    "....",
    "Models\\Item\\ObjectComponents\\Cape\\",
    "....",
    "....",
    "Models\\Item\\ObjectComponents\\Weapon\\",
    "Models\\Item\\ObjectComponents\\Weapon\\",
    "Models\\Item\\ObjectComponents\\Weapon\\",
    "Models\\Item\\ObjectComponents\\Pet\\",
};

// A text field read within its size, terminated or not.
template <size_t N>
std::string FieldText(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

} // namespace

void FillCreateInfoFromComponent(ObjectCreateStruct* record, const ComponentRecord& component)
{
    if (!record)
        return;
    // A type outside the table has no folder.
    const std::string prefix =
        component.nType < std::size(kComponentPrefixes) ? kComponentPrefixes[component.nType] : "";
    // For type 1, "a.ltb" becomes "Models\\Item\\ObjectComponents\\Head\\a.ltb". The limit of 126
    // characters applies to folder and name together, so a long name loses its end. The temporary
    // string lives until the call returns.
    CopyCreateName(record->m_Filename, (prefix + FieldText(component.szModelFile)).c_str());
    CopyCreateName(record->m_SkinNames[0], (prefix + FieldText(component.szTexture1)).c_str());
    // Names of four characters or fewer stand for "no environment map".
    const std::string envMap = FieldText(component.szTexture2);
    // A shorter name leaves skin 1 as the caller had it; it is not cleared here.
    if (envMap.size() > 4)
        CopyCreateName(record->m_SkinNames[1], ("RS\\Envmap\\" + envMap).c_str());
    CopyCreateName(record->m_RenderStyleNames[0], ("RS\\" + FieldText(component.szRenderStyle)).c_str());
}
