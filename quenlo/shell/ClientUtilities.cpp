// Object predicates, segment tests, rotations and small engine services.
#include "ClientUtilities.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "CharData.h"
#include "CharRecords.h"
#include "ClientInterfaces.h"
#include "ClientObjectRegistry.h"
#include "DataTemplate.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SharedSpecCalls.h"
#include "WorldRecords.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltphysics.h"
#include "iltstream.h"
#include "ltserverobj.h"

namespace {

// The type value GetObjectType must report for IsKind2Object to accept an object.
constexpr uint32_t kObjectTypeKind2 = 2;
// The item value that makes FilterSurfaceA turn a surface down.
constexpr uint32_t kSurfaceSkipped = 202;

// Reads one flag group of an object. The output is cleared first, so callers can pass an
// uninitialised variable, and a null object, a missing engine interface or a failed call all
// answer false. Callers test their bits only after a true answer.
bool ObjectFlags(HOBJECT object, uint32_t kind, uint32_t& flags)
{
    flags = 0;
    return object && g_pLTCommon && g_pLTCommon->GetObjectFlags(object, kind, &flags) == LT_OK;
}

// Shared base of the registry predicates below; without a registry each of them answers false.
bool RegistryFlags(HOBJECT object, uint32_t mask)
{
    return g_pClientObjectRegistry && g_pClientObjectRegistry->HasFlags(object, mask);
}

// The NPC appear record, read by its layout: the client module does not see
// the record's type.
uint32_t NpcKindOf(const NpcInfoEntry* record)
{
    // The byte is widened with its sign: 17 stays 17, but 0xFF becomes 4294967295, so it cannot
    // match one of the small kind numbers tested here.
    return uint32_t(int32_t(int8_t(record->byKind)));
}

// The value is bytes 12 to 15 of the record. It is copied out because reading it through a
// uint32_t pointer would break the aliasing rules.
uint32_t NpcCurrentHpOf(const NpcInfoEntry* record)
{
    uint32_t hp;
    std::memcpy(&hp, reinterpret_cast<const uint8_t*>(record) + 12, 4);
    return hp;
}

// A single byte at offset 160. Like the offset above, it depends on the record's layout and must
// change with it.
uint32_t NpcStateOf(const NpcInfoEntry* record)
{
    return reinterpret_cast<const uint8_t*>(record)[160];
}

// Goes from object to server id to NPC record. An id of 0 means no record is looked up, and null
// also covers a missing registry or manager, so callers need only one check.
const NpcInfoEntry* NpcDataOf(HOBJECT object)
{
    if (!g_pClientObjectRegistry || !g_pServerObjectMgr)
        return nullptr;
    const uint64_t id = g_pClientObjectRegistry->GetServerId(object);
    return id ? g_pServerObjectMgr->GetNpcData(id) : nullptr;
}

// An object without an NPC record matches no kind, whatever the list holds.
bool NpcKindIs(HOBJECT object, std::initializer_list<uint32_t> kinds)
{
    const NpcInfoEntry* npc = NpcDataOf(object);
    if (!npc)
        return false;
    for (uint32_t kind : kinds)
        if (NpcKindOf(npc) == kind)
            return true;
    return false;
}

// The local player's 64-bit id: its 32-bit character id, high word 0.
uint64_t LocalPlayerId()
{
    return g_pServerObjectMgr ? uint64_t(g_pServerObjectMgr->GetPlayerId()) : 0;
}

// Copies at most 126 characters and terminates.
void CopyName(char* to, const char* from, size_t fromSize)
{
    // The target needs room for 127 bytes. strnlen stops at the source field's size, so a field
    // filled to its end without a terminator is not read past.
    const size_t length = std::min<size_t>(strnlen(from, fromSize), 126);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

LTVector Cross(const LTVector& a, const LTVector& b)
{
    return LTVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float Dot(const LTVector& a, const LTVector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The quaternion of the rotation whose columns are the right, up and
// forward axes.
LTRotation RotationFromAxes(const LTVector& right, const LTVector& up, const LTVector& forward)
{
    // Element mRC is row R, column C, so each axis fills one column. Swapping rows and columns
    // would give the inverse rotation.
    const float m00 = right.x, m10 = right.y, m20 = right.z;
    const float m01 = up.x, m11 = up.y, m21 = up.z;
    const float m02 = forward.x, m12 = forward.y, m22 = forward.z;
    // Each branch divides by s, which is four times the quaternion component it takes from the
    // diagonal. Choosing the branch by the largest term keeps s well away from zero.
    const float trace = m00 + m11 + m22;
    LTRotation q;
    // For the identity the trace is 3, s is 4 and w is 0.25 * 4 = 1, with x, y and z at 0.
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = LTRotation((m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s);
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = LTRotation(0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s);
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = LTRotation((m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s);
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = LTRotation((m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s);
    }
    return q;
}

// Common path of the segment tests: it packs the callbacks and the ignore list into one engine
// query. Null callbacks are allowed, and without a client the answer is false with the result
// untouched.
bool Segment(const LTVector& start, const LTVector& end, uint32_t flags, IntersectObjectFn filter,
             IntersectObjectFn second, IntersectValueFn third, const HOBJECT* ignore, uint32_t ignoreCount,
             IntersectInfo* result)
{
    if (!g_pLTClient)
        return false;
    // The engine asks the object filter with the query's user data.
    struct ObjectFilter {
        // The engine's callback takes an extra data pointer that the filters here do not have, so
        // the filter travels in this struct and the lambda below unpacks it. The struct lives on
        // the stack and is valid only until this function returns.
        IntersectObjectFn fn;
    } first{filter};
    IntersectQuery query;
    query.m_From = start;
    query.m_To = end;
    query.m_Flags = flags;
    if (filter) {
        query.m_FilterFn = [](HOBJECT object, void* data) { return static_cast<ObjectFilter*>(data)->fn(object); };
        query.m_pUserData = &first;
    }
    query.m_FilterActualIntersectFn = second;
    query.m_PolyFilterFn = third;
    query.m_pIgnoreObjects = ignore;
    query.m_nIgnoreObjects = ignoreCount;
    return g_pLTClient->IntersectSegment(query, result);
}

} // namespace

// ---------------------------------------------------------------------------
// Object predicates
// ---------------------------------------------------------------------------

bool HasEngineFlag1(HOBJECT object)
{
    uint32_t flags;
    return ObjectFlags(object, OFT_Flags, flags) && (flags & 1u);
}

// The physics test must answer LT_YES before the type is asked for; a failed type query counts as
// a different type.
bool IsKind2Object(HOBJECT object)
{
    if (!object || !g_pLTPhysics || !g_pLTCommon || g_pLTPhysics->TestObject(object) != LT_YES)
        return false;
    uint32_t type = 0;
    return g_pLTCommon->GetObjectType(object, &type) == LT_OK && type == kObjectTypeKind2;
}

bool IsDroppedItem(HOBJECT object)
{
    return RegistryFlags(object, CClientObjectRegistry::kDroppedItem);
}

bool IsNpcObject(HOBJECT object)
{
    return RegistryFlags(object, CClientObjectRegistry::kNpc);
}

// Tests the registry's kMount bit, the same one FilterPickTarget uses to find the player's own
// mount.
bool HasObjectFlag8(HOBJECT object)
{
    return RegistryFlags(object, CClientObjectRegistry::kMount);
}

bool HasObjectFlag2(HOBJECT object)
{
    return RegistryFlags(object, CClientObjectRegistry::kOtherPlayer);
}

bool IsInteractiveModel(HOBJECT object)
{
    return RegistryFlags(object, CClientObjectRegistry::kInteractiveModel);
}

bool IsNpcKind11Or19Or20(HOBJECT object)
{
    return NpcKindIs(object, {11, 19, 20});
}

bool IsNpcKind3(HOBJECT object)
{
    return NpcKindIs(object, {3});
}

bool IsNpcKind4(HOBJECT object)
{
    return NpcKindIs(object, {4});
}

bool IsNpcKind5(HOBJECT object)
{
    return NpcKindIs(object, {5});
}

bool IsNpcKind14(HOBJECT object)
{
    return NpcKindIs(object, {14});
}

bool IsNpcKind17(HOBJECT object)
{
    return NpcKindIs(object, {17});
}

bool IsNpcKind3To5(HOBJECT object)
{
    return NpcKindIs(object, {3, 4, 5});
}

bool IsLocalPlayerObject(HOBJECT object)
{
    return object && g_pLTClient && object == g_pLTClient->GetClientObject();
}

// Nonzero while the player keeps a personal shop: the record's stall word.
static uint32_t PersonalShopIdOf(const CHAR_DATA& data)
{
    return data.nStallOpen;
}

// False as well when the object has no server id or the manager holds no character data for it.
bool IsOtherPlayerShopOpen(HOBJECT object)
{
    if (!g_pClientObjectRegistry || !g_pServerObjectMgr)
        return false;
    const uint64_t id = g_pClientObjectRegistry->GetServerId(object);
    const CHAR_DATA* data = id ? g_pServerObjectMgr->GetOtherPlayerCharData(id) : nullptr;
    return data && PersonalShopIdOf(*data) != 0;
}

uint32_t GetNpcKind(const NpcInfoEntry* npc)
{
    return npc ? NpcKindOf(npc) : 0;
}

const char* GetActiveModelName(const ModelInfoEntry* record)
{
    return record ? record->szText1 : "";
}

bool IsNpcSelectable(const NpcInfoEntry* npc)
{
    if (!npc)
        return false;
    // Kind 1 passes whatever its hit points or state. For example, kind 3 with 0 hit points is
    // refused, and so is kind 3 with 50 hit points in state 5.
    return NpcKindOf(npc) == 1 || (NpcCurrentHpOf(npc) != 0 && NpcStateOf(npc) != 5);
}

bool IsActiveModelUsable(const ModelInfoEntry* record)
{
    if (!record || !g_pDataTemplate)
        return false;
    const ModelTemplate* model = g_pDataTemplate->GetModelTemplate(record->nValue3);
    if (!model)
        return false;
    // A linked quest decides alone: the contest check below is not reached, and if the step states
    // cannot be read the model is refused.
    if (model->iLinkQuestId != 0) {
        int32_t states[6] = {};
        return GetQuestStepStates(model->iLinkQuestId, states) &&
               MatchQuestSteps(uint32_t(model->iLinkQuestCheck), states);
    }
    const uint32_t contest = record->nValue4;
    if (contest == 0)
        return true;
    int32_t state = 0;
    // Unlike the quest branch, a failed lookup leaves the model usable; it takes a state that was
    // found and equals 2 to refuse it.
    return !(GetCurrentMapScoreState(contest, state) && state == 2);
}

namespace {

// Null without a manager; IsActiveModelUsable and GetActiveModelCursor both turn that into false.
const ModelInfoEntry* FindActiveModelRecord(uint64_t id)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetActiveModelData(id) : nullptr;
}

} // namespace

bool IsActiveModelAvailable(uint64_t id)
{
    return IsActiveModelUsable(FindActiveModelRecord(id));
}

// The cursor is written only when the answer is true.
bool GetActiveModelCursor(uint64_t id, int32_t& cursor)
{
    const ModelInfoEntry* record = FindActiveModelRecord(id);
    if (!record || !g_pDataTemplate)
        return false;
    const ModelTemplate* model = g_pDataTemplate->GetModelTemplate(record->nValue3);
    if (!model)
        return false;
    // The text may fill its field without a terminator.
    char text[sizeof(model->szMouseMode) + 1] = {};
    std::memcpy(text, model->szMouseMode, sizeof(model->szMouseMode));
    // Text that does not start with a number gives cursor 0, still with a true answer.
    cursor = int32_t(std::strtol(text, nullptr, 10));
    return true;
}

bool MatchQuestSteps(uint32_t code, const int32_t (&stepStates)[6])
{
    // Walks from the hundred-thousands digit down to the units. Code 21 reads as 0, 0, 0, 0, 2, 1:
    // step index 4 must be in state 1, index 5 in state 0, and the first four are free. Code 0
    // therefore matches any states, and digits above the sixth are dropped by the modulo.
    uint32_t divisor = 100000;
    for (int step = 0; step < 6; ++step, divisor /= 10) {
        const uint32_t digit = (code / divisor) % 10;
        if (digit == 1 && stepStates[step] != 0)
            return false;
        if (digit == 2 && stepStates[step] != 1)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Segment tests and their filters
// ---------------------------------------------------------------------------

bool IntersectSegmentFiltered(const LTVector& start, const LTVector& end, IntersectInfo* result, uint32_t flags,
                              IntersectObjectFn filter, IntersectValueFn surfaceFilter)
{
    return Segment(start, end, flags, filter, nullptr, surfaceFilter, nullptr, 0, result);
}

// FilterPickTarget chooses which objects count, while FilterSolidObject and FilterSurfaceA judge
// the actual hits. The hit point may be null and is left untouched when nothing is hit.
HOBJECT PickObjectAlongSegment(const LTVector& start, const LTVector& end, LTVector* hitPoint)
{
    IntersectInfo info;
    if (!Segment(start, end, 5, FilterPickTarget, FilterSolidObject, FilterSurfaceA, nullptr, 0, &info))
        return nullptr;
    if (hitPoint)
        *hitPoint = info.m_Point;
    return info.m_hObject;
}

// Same query as PickObjectAlongSegment except for the object filter, which admits NPC kinds 1 and
// 17 and kind 2 objects.
HOBJECT PickObjectAlongSegmentForInteraction(const LTVector& start, const LTVector& end, LTVector* hitPoint)
{
    IntersectInfo info;
    if (!Segment(start, end, 5, FilterInteractionTarget, FilterSolidObject, FilterSurfaceA, nullptr, 0, &info))
        return nullptr;
    if (hitPoint)
        *hitPoint = info.m_Point;
    return info.m_hObject;
}

LTVector TraceToGround(const LTVector& start, const LTVector& end)
{
    HOBJECT self = g_pLTClient ? g_pLTClient->GetClientObject() : nullptr;
    IntersectInfo info;
    // The ignore list is the single local handle, passed with count 0 when there is no client
    // object so that the query gets no null entry.
    if (Segment(start, end, 7, FilterKind2Geometry, nullptr, nullptr, &self, self ? 1 : 0, &info))
        return info.m_Point;
    return end;
}

bool HasObstacleInDirection(HOBJECT object, const LTVector& direction, float distance)
{
    if (!g_pLTClient)
        return false;
    LTVector from;
    if (g_pLTClient->GetObjectPos(object, &from) != LT_OK)
        return false;
    // Dropping y keeps the test level. A purely vertical direction leaves length 0 and returns
    // before the division below.
    LTVector flat(direction.x, 0.0f, direction.z);
    const float length = VecLength(flat);
    if (length <= 0.0f)
        return false;
    // The direction's own length does not matter. From (10, 5, 10) with direction (3, 9, 4) and
    // distance 10, the flat length is 5 and the end is (16, 5, 18).
    const LTVector to(from.x + flat.x / length * distance, from.y, from.z + flat.z / length * distance);
    IntersectInfo info;
    return Segment(from, to, 7, IsKind2Object, HasEngineFlagBit13, FilterSurfaceB, nullptr, 0, &info);
}

// Refuses objects without flag bit 0, the local player, the player's own mount and NPCs that
// IsNpcSelectable rejects; whatever is left may be picked, including objects with no NPC record.
bool FilterPickTarget(HOBJECT object)
{
    if (!HasEngineFlag1(object))
        return false;
    const uint64_t id = g_pClientObjectRegistry ? g_pClientObjectRegistry->GetServerId(object) : 0;
    const uint64_t self = LocalPlayerId();
    if (g_pServerObjectMgr && id == self)
        return false;
    // A mount has its own server id, so the test above does not catch it. The manager's value for
    // that id is compared with the local player's id instead.
    if (g_pServerObjectMgr && RegistryFlags(object, CClientObjectRegistry::kMount) &&
        g_pServerObjectMgr->GetPlayerObjectHandle(id) == self)
        return false;
    if (const NpcInfoEntry* npc = NpcDataOf(object))
        return IsNpcSelectable(npc);
    return true;
}

// NPC kinds 1 and 17 are accepted by their record; an object of another kind passes only if it is
// a kind 2 object.
bool FilterInteractionTarget(HOBJECT object)
{
    if (!HasEngineFlag1(object))
        return false;
    if (NpcKindIs(object, {1, 17}))
        return true;
    return IsKind2Object(object);
}

bool FilterSolidObject(HOBJECT object)
{
    uint32_t flags;
    // The two sorts of object carry the mark in different flag groups: bit 13 of OFT_Flags for
    // kind 2 objects, bit 2 of OFT_User for the rest.
    if (IsKind2Object(object))
        return ObjectFlags(object, OFT_Flags, flags) && (flags & (1u << 13));
    return ObjectFlags(object, OFT_User, flags) && (flags & 4u);
}

// A failed item query rejects the surface, just as the skipped value does.
bool FilterSurfaceA(HOBJECT object, uint32_t value)
{
    uint32_t item = 0;
    return g_pLTCommon && g_pLTCommon->QueryObjectItem(object, value, &item) == LT_OK && item != kSurfaceSkipped;
}

// Uses the second item query and wants its lowest bit set, so an item of 3 passes and 2 does not.
bool FilterSurfaceB(HOBJECT object, uint32_t value)
{
    uint32_t item = 0;
    return g_pLTCommon && g_pLTCommon->QueryObjectItemB(object, value, &item) == LT_OK && (item & 1u);
}

bool HasEngineFlagBit13(HOBJECT object)
{
    uint32_t flags;
    return ObjectFlags(object, OFT_Flags, flags) && (flags & (1u << 13));
}

bool FilterKind2Geometry(HOBJECT object)
{
    if (IsKind2Object(object))
        return true;
    uint32_t kind = 0;
    return g_pLTClient && g_pLTClient->GetObjectKind(object, &kind) == 2;
}

// The mask 0x2000 is bit 13, the one HasEngineFlagBit13 tests. Bit 0 must be set too, and physics
// must answer LT_YES for the object.
bool FilterFlaggedPhysical(HOBJECT object)
{
    uint32_t flags;
    return ObjectFlags(object, OFT_Flags, flags) && (flags & 0x2000u) && (flags & 1u) && g_pLTPhysics &&
           g_pLTPhysics->TestObject(object) == LT_YES;
}

// ---------------------------------------------------------------------------
// Rotations and vectors
// ---------------------------------------------------------------------------

LTVector ForwardFromRotation(const LTRotation& rotation)
{
    const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
    return LTVector(2.0f * (w * y + z * x), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y));
}

LTRotation RotationFromVectors(const LTVector& forward, const LTVector& upHint)
{
    LTVector hint = upHint;
    // A hint close to the forward line, in either direction, would make the cross product nearly
    // zero and the right axis unreliable. With forward and hint both (0, 1, 0), the hint becomes
    // (1, 0, 0), right (0, 0, 1) and up (1, 0, 0).
    if (std::fabs(Dot(forward, hint)) > 0.9f)
        hint = LTVector(forward.y, forward.z, forward.x);
    LTVector right = Cross(hint, forward);
    VecNormalize(right);
    // The order of the factors matters: up is forward cross right, which gives +y for forward +z
    // and right +x. It needs no normalising, since both are perpendicular unit vectors.
    const LTVector up = Cross(forward, right);
    return RotationFromAxes(right, up, forward);
}

uint32_t GetObjectAttachments(HOBJECT object, HOBJECT (&attachments)[kMaxObjectAttachments])
{
    uint32_t count = 0;
    if (!object || !g_pLTClient ||
        g_pLTClient->GetAttachments(object, attachments, kMaxObjectAttachments, &count) != LT_OK)
        return 0;
    // Caps the count at the array's size, so callers can loop to the returned number without a
    // bounds check.
    return count < kMaxObjectAttachments ? count : kMaxObjectAttachments;
}

bool IsObjectOrAttachment(HOBJECT object, HOBJECT owner, const HOBJECT* attachments, uint32_t count)
{
    if (object == owner)
        return true;
    // A null attachment list is allowed and leaves only the owner comparison above.
    for (uint32_t i = 0; attachments && i < count; ++i)
        if (attachments[i] == object)
            return true;
    return false;
}

LTRotation GetObjectYawRotation(HOBJECT object)
{
    LTRotation rotation;
    if (g_pLTClient)
        g_pLTClient->GetObjectRotation(object, &rotation);
    // Only the forward direction is kept, so roll is lost here and pitch with the next line. A
    // forward of (0.6, -0.8, 0) becomes (0.6, 0, 0) and then (1, 0, 0).
    LTVector forward = ForwardFromRotation(rotation);
    forward.y = 0.0f;
    // Must come before VecNormalize, which would divide by this length.
    if (VecLength(forward) == 0.0f)
        return LTRotation();
    VecNormalize(forward);
    // The forward is level here, so its dot product with the vertical hint is 0 and
    // RotationFromVectors keeps the hint, leaving the up axis vertical.
    return RotationFromVectors(forward, LTVector(0.0f, 1.0f, 0.0f));
}

LTVector VecScale(const LTVector& v, float factor)
{
    return LTVector(v.x * factor, v.y * factor, v.z * factor);
}

float VecDistance(const LTVector& a, const LTVector& b)
{
    return VecLength(LTVector(a.x - b.x, a.y - b.y, a.z - b.z));
}

float VecLength(const LTVector& v)
{
    return std::sqrt(Dot(v, v));
}

void VecNormalize(LTVector& v)
{
    const float length = VecLength(v);
    v = LTVector(v.x / length, v.y / length, v.z / length);
}

// ---------------------------------------------------------------------------
// Other services
// ---------------------------------------------------------------------------

void FillCreateInfoFromAttachment(ObjectCreateStruct* record, const Attachment* attachment)
{
    if (!record || !attachment)
        return;
    CopyName(record->m_Filename, attachment->szModel, sizeof(attachment->szModel));
    const char* const skins[] = {attachment->szSkin1, attachment->szSkin2, attachment->szSkin3, attachment->szSkin4,
                                 attachment->szSkin5, attachment->szSkin6, attachment->szSkin7, attachment->szSkin8};
    // The first skin's size serves as the read limit for all eight, so the skin fields must stay
    // equal in size.
    for (size_t i = 0; i < std::size(skins); ++i)
        CopyName(record->m_SkinNames[i], skins[i], sizeof(attachment->szSkin1));
    // Slot 0 takes the attachment's own render style; slots 1 and 2 always get the fixed files
    // below.
    CopyName(record->m_RenderStyleNames[0], attachment->szRenderStyle, sizeof(attachment->szRenderStyle));
    CopyName(record->m_Name, attachment->szName, sizeof(attachment->szName));
    std::strcpy(record->m_RenderStyleNames[1], "RS\\SKINMESH_NOCULLING.LTB");
    std::strcpy(record->m_RenderStyleNames[2], "rs\\Addtive.ltb");
}

// A file whose length or content cannot be read also gives an empty string, the same answer as for
// an empty file, so callers cannot tell these apart.
std::string ReadEngineFileText(const char* fileName)
{
    if (!g_pLTClient || !fileName)
        return std::string();
    ILTStream* stream = nullptr;
    if (g_pLTClient->OpenFile(fileName, &stream) != LT_OK || !stream) {
        g_pLTClient->PrintToConsole("Error, Find Not Failed %s", fileName);
        return std::string();
    }
    std::string text;
    uint32_t length = 0;
    bool ok = stream->GetLen(&length) == LT_OK;
    if (ok) {
        // The exception is caught so that control still reaches Release below; leaving here would
        // keep the stream open.
        try {
            text.resize(length);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (ok && length > 0)
        ok = stream->Read(text.data(), length) == LT_OK;
    // Reached on success and failure alike once the file is open, so new early returns must not be
    // put between the opening and this line.
    stream->Release();
    return ok ? text : std::string();
}

void SendObjectInteraction(HOBJECT object, uint32_t kind)
{
    CShellMessage(8, g_pLTClient).Object(object).U32(kind).ToServer(MESSAGE_GUARANTEED);
}

float GetConsoleFloat(const char* name, float defaultValue, bool* exists)
{
    HCONSOLEVAR variable = g_pLTClient && name ? g_pLTClient->FindConsoleVariable(name) : nullptr;
    // Written on every call, also without a client or name. It is what separates a variable that
    // holds the default's value from one that is absent.
    if (exists)
        *exists = variable != nullptr;
    // A non-null variable implies a client, since the lookup above ran only with one.
    return variable ? g_pLTClient->GetConsoleVariableFloat(variable) : defaultValue;
}

std::string GetConsoleText(const char* name, bool* exists)
{
    HCONSOLEVAR variable = g_pLTClient && name ? g_pLTClient->FindConsoleVariable(name) : nullptr;
    if (exists)
        *exists = variable != nullptr;
    // A variable may exist and still have no text: the result is then empty while 'exists' is
    // true.
    const char* text = variable ? g_pLTClient->GetConsoleVariableString(variable) : nullptr;
    return text ? text : std::string();
}

float ReadFloat(IMessageReader* reader)
{
    // The 32 bits are taken as the float's own bit pattern, not converted as a number: 0x3F800000
    // becomes 1.0. A null reader gives 0.0.
    const uint32_t bits = reader ? reader->ReadBits(32) : 0;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

LTVector ReadVector(IMessageReader* reader)
{
    // Separate statements fix the reading order. As arguments of one constructor call, the three
    // reads could run in any order and mix up the components.
    const float x = ReadFloat(reader);
    const float y = ReadFloat(reader);
    const float z = ReadFloat(reader);
    return LTVector(x, y, z);
}

LTRotation ReadRotation(IMessageReader* reader)
{
    const float x = ReadFloat(reader);
    const float y = ReadFloat(reader);
    const float z = ReadFloat(reader);
    // The scalar part comes last in the message, matching the x, y, z, w order that
    // ForwardFromRotation expects in m_Quat.
    const float w = ReadFloat(reader);
    return LTRotation(x, y, z, w);
}
