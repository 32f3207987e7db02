// What the object system answers: the object calls of the server interface
// and the engine's object API for the host and the tests.
#include <cstdio>
#include <strings.h>
#include <utility>
#include <string>
#include <vector>

#include "EngineCore.h"
#include "EngineServer.h"
#include "KyvEngine.h"

HCLASS CEngineServer::GetClass(const char* name)
{
    return m_pEngine->m_ObjectSystem.GetClass(name);
}

HCLASS CEngineServer::GetObjectClass(HOBJECT object)
{
    return m_pEngine->m_ObjectSystem.GetObjectClass(object);
}

LTRESULT CEngineServer::IsKindOf(HCLASS object, HCLASS base)
{
    return m_pEngine->m_ObjectSystem.IsKindOf(object, base) ? LT_YES : LT_NO;
}

// PRECREATE_NORMAL marks an object made while running; CreateWorldObject passes
// PRECREATE_WORLDFILE for those that come with world properties.
ILTBaseClass* CEngineServer::CreateObject(HCLASS objectClass, ObjectCreateStruct* record)
{
    return m_pEngine->m_ObjectSystem.Create(objectClass, record, PRECREATE_NORMAL);
}

LTRESULT CEngineServer::GetPropGeneric(const char* name, GenericProp* value)
{
    return m_pEngine->m_ObjectSystem.GetPropGeneric(name, value);
}

LTRESULT CEngineServer::GetPropString(const char* name, char* buffer, uint32_t size)
{
    return m_pEngine->m_ObjectSystem.GetPropString(name, buffer, size);
}

LTRESULT CEngineServer::GetPropVector(const char* name, LTVector* value)
{
    return m_pEngine->m_ObjectSystem.GetPropVector(name, value);
}

LTRESULT CEngineServer::GetPropReal(const char* name, float* value)
{
    return m_pEngine->m_ObjectSystem.GetPropReal(name, value);
}

LTRESULT CEngineServer::GetPropLongInt(const char* name, int32_t* value)
{
    return m_pEngine->m_ObjectSystem.GetPropLongInt(name, value);
}

LTRESULT CEngineServer::GetPropBool(const char* name, bool* value)
{
    return m_pEngine->m_ObjectSystem.GetPropBool(name, value);
}

LTRESULT CEngineServer::GetPropColor(const char* name, LTVector* value)
{
    return m_pEngine->m_ObjectSystem.GetPropColor(name, value);
}

LTRESULT CEngineServer::GetPropRotation(const char* name, LTRotation* value)
{
    return m_pEngine->m_ObjectSystem.GetPropRotation(name, value);
}

ILTBaseClass* CEngineServer::HandleToObject(HOBJECT object)
{
    return m_pEngine->m_ObjectSystem.GetServerObject(object);
}

// Goes through PlaceObject, as CEngineMotion::Integrate does, instead of writing the position
// directly. The velocity is left alone, so a moving object carries on from the new place.
LTRESULT CEngineServer::MoveObject(HOBJECT object, const LTVector* position)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !position)
        return LT_INVALIDPARAMS;
    m_pEngine->m_Objects.PlaceObject(*target, *position);
    return LT_OK;
}

LTRESULT CEngineServer::RotateObject(HOBJECT object, const LTRotation* rotation)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !rotation)
        return LT_INVALIDPARAMS;
    target->m_Rotation = *rotation;
    return LT_OK;
}

LTRESULT CEngineServer::SetObjectScale(HOBJECT object, const LTVector* scale)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !scale)
        return LT_INVALIDPARAMS;
    target->m_Scale = *scale;
    char line[128];
    std::snprintf(line, sizeof(line), "SetObjectScale %u %g %g %g", m_pEngine->m_Objects.GetId(object), scale->x,
                  scale->y, scale->z);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::GetObjectColor(HOBJECT object, float* r, float* g, float* b, float* a)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return LT_INVALIDPARAMS;
    // Each output may be null on its own, so a caller can ask for the alpha alone.
    float* outputs[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        if (outputs[i])
            *outputs[i] = target->m_Color[i];
    return LT_OK;
}

LTRESULT CEngineServer::SetObjectEffectMessage(HOBJECT object, IMessageReader* message)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !message)
        return LT_INVALIDPARAMS;
    CBitBuffer bits = CopyMessageBits(message);
    // The size is kept in bits beside the bytes, because a message need not end on a byte
    // boundary. Both are stored before the object is queued, so the queue call already finds the
    // new message on it.
    target->m_EffectData = bits.Data();
    target->m_EffectBits = bits.SizeBits();
    m_pEngine->QueueEffectMessage(target);
    return LT_OK;
}

// Both outputs are cleared before the lookup, so LT_NOTFOUND leaves null and 0 behind. On success
// the pointer leads into the engine's own buffer: the caller must not free it, and it holds only
// until SetBlindObjectData replaces the data of the same index and kind.
LTRESULT CEngineServer::QueryObjectData(uint32_t index, uint32_t kind, const void** data, uint32_t* size)
{
    if (!data || !size)
        return LT_INVALIDPARAMS;
    *data = nullptr;
    *size = 0;
    auto found = m_pEngine->m_BlindData.find({index, kind});
    if (found == m_pEngine->m_BlindData.end())
        return LT_NOTFOUND;
    *data = found->second.data();
    *size = uint32_t(found->second.size());
    return LT_OK;
}

LTRESULT CEngineServer::ApplyObjectValue(ObjectList* list, HOBJECT object)
{
    if (!list || !m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    m_pEngine->m_ObjectSystem.LogCall("ApplyObjectValue " + std::to_string(m_pEngine->m_Objects.GetId(object)));
    return LT_OK;
}

// The output handle is optional and is cleared first, so a failed call never leaves an old handle
// in it. A missing offset or rotation becomes the default value. The handles are not checked here:
// a null result from Attach is what reports failure, and only a success is logged.
LTRESULT CEngineServer::CreateAttachment(HOBJECT parent, HOBJECT child, const char* socket, const LTVector* offset,
                                         const LTRotation* rotation, HATTACHMENT* attachment)
{
    if (attachment)
        *attachment = nullptr;
    HATTACHMENT made = m_pEngine->m_ObjectSystem.Attach(parent, child, socket, offset ? *offset : LTVector(),
                                                        rotation ? *rotation : LTRotation());
    if (!made)
        return LT_INVALIDPARAMS;
    if (attachment)
        *attachment = made;
    char line[96];
    std::snprintf(line, sizeof(line), "CreateAttachment %u %u", m_pEngine->m_Objects.GetId(parent),
                  m_pEngine->m_Objects.GetId(child));
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::FindAttachment(HOBJECT parent, HOBJECT child, HATTACHMENT* attachment)
{
    if (!attachment)
        return LT_INVALIDPARAMS;
    *attachment = m_pEngine->m_ObjectSystem.FindAttachment(parent, child);
    return *attachment ? LT_OK : LT_NOTFOUND;
}

LTRESULT CEngineServer::RemoveAttachment(HATTACHMENT attachment)
{
    // A handle whose attachment went with one of its objects is not read.
    if (!m_pEngine->m_ObjectSystem.HasAttachment(attachment))
        return LT_INVALIDPARAMS;
    // The text is made before Detach because it reads the parent and child through the attachment,
    // which must not be touched once it is detached.
    char line[96];
    std::snprintf(line, sizeof(line), "RemoveAttachment %u %u", m_pEngine->m_Objects.GetId(attachment->m_hParent),
                  m_pEngine->m_Objects.GetId(attachment->m_hChild));
    m_pEngine->m_ObjectSystem.Detach(attachment);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

// The result is the position in the model's animation list, the same index that
// GetAnimationNameByIndex takes. Case is ignored, and if two names match, the lower index wins. A
// missing model, a null name and an unknown name all give INVALID_ANI.
HMODELANIM CEngineServer::GetAnimationIndex(HOBJECT object, const char* name)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    if (!model || !name)
        return INVALID_ANI;
    for (size_t i = 0; i < model->m_Animations.size(); ++i)
        if (strcasecmp(model->m_Animations[i].m_Name.c_str(), name) == 0)
            return HMODELANIM(i);
    return INVALID_ANI;
}

LTRESULT CEngineServer::GetAnimationNameByIndex(HOBJECT object, HMODELANIM animation, char* name, uint32_t size)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    if (!name || size == 0)
        return LT_INVALIDPARAMS;
    // The buffer becomes an empty string before the remaining checks, so a caller that ignores the
    // result still reads a terminated string.
    name[0] = '\0';
    if (!model)
        return LT_INVALIDPARAMS;
    if (animation >= model->m_Animations.size())
        return LT_NOTFOUND;
    // A name that does not fit is cut and still counts as success: "Running" in a buffer of 5
    // becomes "Runn" and the terminator.
    std::snprintf(name, size, "%s", model->m_Animations[animation].m_Name.c_str());
    return LT_OK;
}

// The index is stored without a check against the model; PlayTracker leaves the time of an index
// outside the list unchanged. The time is not reset either, so an animation set at 700 ms starts
// from 700 unless ResetObjectAnimation is called, whereas CEngineModel::SetCurrentAnimation does
// both.
LTRESULT CEngineServer::SetObjectAnimation(HOBJECT object, HMODELANIM animation)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return LT_INVALIDPARAMS;
    target->m_Animation = animation;
    char line[96];
    std::snprintf(line, sizeof(line), "SetObjectAnimation %u %u", m_pEngine->m_Objects.GetId(object), animation);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::SetAnimationLooping(HOBJECT object, bool looping)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return LT_INVALIDPARAMS;
    target->m_bAnimationLooping = looping;
    char line[96];
    std::snprintf(line, sizeof(line), "SetAnimationLooping %u %d", m_pEngine->m_Objects.GetId(object), looping ? 1 : 0);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::ResetObjectAnimation(HOBJECT object)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return LT_INVALIDPARAMS;
    // PlayTracker raises only keys later than the old time, so after this a key at time 0 is not
    // raised at once; a looping animation reaches it when the next lap begins.
    target->m_AnimationTime = 0;
    m_pEngine->m_ObjectSystem.LogCall("ResetObjectAnimation " + std::to_string(m_pEngine->m_Objects.GetId(object)));
    return LT_OK;
}

bool CEngineServer::IntersectSegment(const IntersectQuery& query, IntersectInfo* info)
{
    return m_pEngine->Intersect(query, info);
}

// Runs the same search as IntersectSegment: the one record holds the nearest hit, not a list of
// hits.
bool CEngineServer::IntersectSegmentAll(const IntersectQuery& query, IntersectInfo* info)
{
    return m_pEngine->Intersect(query, info);
}

namespace {

// Where the segment from -> to enters the box, as a share t of its length
// (0 when it starts inside), and the face it enters through.
bool SegmentEntersBox(const LTVector& from, const LTVector& to, const LTVector& min, const LTVector& max, float* t,
                      LTVector* normal)
{
    // The box is taken as three pairs of planes, one pair per axis. Each axis gives the share of
    // the segment that lies between its planes, and the segment meets the box only if the three
    // shares overlap.
    const float start[3] = {from.x, from.y, from.z};
    const float delta[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float low[3] = {min.x, min.y, min.z};
    const float high[3] = {max.x, max.y, max.z};
    // Starting from 0 and 1 limits the result to the segment itself: a box behind the start or
    // beyond the end leaves enter greater than leave.
    float enter = 0.0f;
    float leave = 1.0f;
    // Stays -1 when no plane is crossed after the start, as when the segment begins inside the
    // box. Then t is 0 and the normal is left at its default.
    int axis = -1;
    float side = 0.0f;
    for (int i = 0; i < 3; ++i) {
        // Without movement on this axis the divisions below would be by zero. The axis then limits
        // nothing, provided the start lies between the planes; lying exactly on one counts as
        // between.
        if (delta[i] == 0.0f) {
            if (start[i] < low[i] || start[i] > high[i])
                return false;
            continue;
        }
        // For a segment from 0 to 10 and a box from 4 to 6 this gives near 0.4 and far 0.6,
        // entered through the low face with normal -1.
        float near = (low[i] - start[i]) / delta[i];
        float far = (high[i] - start[i]) / delta[i];
        float face = -1.0f;
        // A segment that runs towards lower values meets the high plane first. From 10 to 0
        // against the same box, near is 0.6 and far 0.4; after the swap it enters at 0.4 through
        // the high face, with normal +1.
        if (near > far) {
            std::swap(near, far);
            face = 1.0f;
        }
        // The last plane to be entered decides the face. The strict comparison keeps the earlier
        // axis on a tie, so a hit exactly on an edge shared by x and y reports x.
        if (near > enter) {
            enter = near;
            axis = i;
            side = face;
        }
        if (far < leave)
            leave = far;
        // Equal values pass, so a segment that only touches an edge or corner still counts as a
        // hit.
        if (enter > leave)
            return false;
    }
    *t = enter;
    *normal = LTVector();
    if (axis == 0)
        normal->x = side;
    else if (axis == 1)
        normal->y = side;
    else if (axis == 2)
        normal->z = side;
    return true;
}

} // namespace

// Tests the boxes one by one and keeps the smallest t. The info may be null when only the answer
// matters, and on a miss it is not written at all.
bool CKyvEngine::Impl::Intersect(const IntersectQuery& query, IntersectInfo* info) const
{
    ++m_nSegmentQueries;
    bool hit = false;
    // A share found by SegmentEntersBox is never above 1, so any first hit is nearer than this.
    float best = 2.0f;
    for (const CCollisionBox& box : m_CollisionBoxes) {
        // A box without an object is tested whatever the flags say, and the filter is never asked
        // about it.
        if (box.m_hObject) {
            // The box of a removed object stays in the list until ClearCollisionBoxes; resolving
            // the handle here keeps it from being hit.
            if (!(query.m_Flags & INTERSECT_OBJECTS) || !m_Objects.Resolve(box.m_hObject))
                continue;
            // The filter is asked before the geometry is tested, so it also hears of objects the
            // segment misses. It must not add or clear collision boxes, since this loop is still
            // walking their list.
            if (query.m_FilterFn && !query.m_FilterFn(box.m_hObject, query.m_pUserData))
                continue;
        }
        float t = 0.0f;
        LTVector normal;
        // At equal distance the box added first wins, because a later one must be strictly nearer.
        if (!SegmentEntersBox(query.m_From, query.m_To, box.m_Min, box.m_Max, &t, &normal) || t >= best)
            continue;
        best = t;
        hit = true;
        // Filled at each nearer hit, so an earlier, farther one is simply overwritten.
        if (info) {
            info->m_Point = LTVector(query.m_From.x + (query.m_To.x - query.m_From.x) * t,
                                     query.m_From.y + (query.m_To.y - query.m_From.y) * t,
                                     query.m_From.z + (query.m_To.z - query.m_From.z) * t);
            // The point lies on the face it entered through, exactly.
            if (normal.x != 0.0f)
                info->m_Point.x = normal.x > 0.0f ? box.m_Max.x : box.m_Min.x;
            else if (normal.y != 0.0f)
                info->m_Point.y = normal.y > 0.0f ? box.m_Max.y : box.m_Min.y;
            else if (normal.z != 0.0f)
                info->m_Point.z = normal.z > 0.0f ? box.m_Max.z : box.m_Min.z;
            info->m_PlaneNormal = normal;
            info->m_hObject = box.m_hObject;
            info->m_SurfaceFlags = 0;
        }
    }
    return hit;
}
LTRESULT CEngineServer::SetObjectLightValue(HOBJECT object)
{
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    m_pEngine->m_ObjectSystem.LogCall("SetObjectLightValue " + std::to_string(m_pEngine->m_Objects.GetId(object)));
    return LT_OK;
}

LTRESULT CEngineServer::SetLightData(HOBJECT object, float radius)
{
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    char line[96];
    std::snprintf(line, sizeof(line), "SetLightData %u %g", m_pEngine->m_Objects.GetId(object), radius);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::SetObjectColor(HOBJECT object, float r, float g, float b, float a)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return LT_INVALIDPARAMS;
    // The values are stored as given, without limiting them to a range, and all four are replaced:
    // to change only the alpha, read the others first with GetObjectColor.
    target->m_Color[0] = r;
    target->m_Color[1] = g;
    target->m_Color[2] = b;
    target->m_Color[3] = a;
    char line[128];
    std::snprintf(line, sizeof(line), "SetObjectColor %u %g %g %g %g", m_pEngine->m_Objects.GetId(object), r, g, b, a);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::SetSkyDims(const LTVector* outerMin, const LTVector* outerMax, const LTVector* innerMin,
                                   const LTVector* innerMax)
{
    if (!outerMin || !outerMax || !innerMin || !innerMax)
        return LT_INVALIDPARAMS;
    // A float printed with %g takes at most 12 characters, as in -1.17549e-38, so the longest line
    // is 10 for the name, 12 times 13 with the spaces, and the terminator: 167 in all.
    char line[256];
    std::snprintf(line, sizeof(line), "SetSkyDims %g %g %g %g %g %g %g %g %g %g %g %g", outerMin->x, outerMin->y,
                  outerMin->z, outerMax->x, outerMax->y, outerMax->z, innerMin->x, innerMin->y, innerMin->z,
                  innerMax->x, innerMax->y, innerMax->z);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEngineServer::AddObjectToSky(HOBJECT object, uint32_t index)
{
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    char line[96];
    std::snprintf(line, sizeof(line), "AddObjectToSky %u %u", m_pEngine->m_Objects.GetId(object), index);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

void CKyvEngine::RegisterObjectClasses(ClassDef** classes, int32_t count)
{
    m_pImpl->m_ObjectSystem.RegisterClasses(classes, count);
}

void CKyvEngine::ReleaseObjectClasses()
{
    m_pImpl->m_ObjectSystem.ReleaseAll();
}

ILTBaseClass* CKyvEngine::CreateWorldObject(const char* className, const std::vector<CWorldProp>& props,
                                            ObjectCreateStruct* record)
{
    // Used when the caller brings no record, with a scale of 1 on each axis. A caller's own record
    // is taken as it is, scale included.
    ObjectCreateStruct local{};
    local.m_Scale = LTVector(1.0f, 1.0f, 1.0f);
    ObjectCreateStruct* target = record ? record : &local;
    // The world file's properties travel with the record while it is made.
    const std::vector<GenericPropEntry> entries = MakePropEntries(props);
    // The list only points at the entries, so both locals must stay alive until Create returns.
    const GenericPropList list{entries.data(), uint32_t(entries.size())};
    target->m_pProperties = &list;
    ILTBaseClass* object =
        m_pImpl->m_ObjectSystem.Create(m_pImpl->m_ObjectSystem.GetClass(className), target, PRECREATE_WORLDFILE);
    // The list dies with this call while a caller's record lives on, so the pointer is taken out
    // again. Any list the caller had set there is not restored.
    target->m_pProperties = nullptr;
    return object;
}

ILTBaseClass* CKyvEngine::GetServerObject(HOBJECT object) const
{
    return m_pImpl->m_ObjectSystem.GetServerObject(object);
}

std::vector<std::string> CKyvEngine::GetObjectCallLog() const
{
    return m_pImpl->m_ObjectSystem.GetCallLog();
}

void CKyvEngine::ClearObjectCallLog()
{
    m_pImpl->m_ObjectSystem.ClearCallLog();
}

// The route and target are filled in even when the object is gone or has no effect; the data then
// stays at its defaults. The flag decides and not the size, so the size alone does not tell a
// missing effect from an empty one.
CRecordedMessage CKyvEngine::GetObjectEffectMessage(HOBJECT object) const
{
    CRecordedMessage effect;
    effect.m_Route = EMessageRoute::ToObject;
    effect.m_hTarget = object;
    if (const LTObjectHandle* target = m_pImpl->m_Objects.Resolve(object); target && target->m_bHasEffect) {
        effect.m_Data = target->m_EffectData;
        effect.m_SizeBits = target->m_EffectBits;
    }
    return effect;
}

void CKyvEngine::NotifyAllObjectsCreated()
{
    m_pImpl->m_ObjectSystem.NotifyAllObjectsCreated();
}

void CKyvEngine::SetWorldBox(const LTVector& min, const LTVector& max)
{
    m_pImpl->m_WorldMin = min;
    m_pImpl->m_WorldMax = max;
}

void CKyvEngine::SetViewBox(const LTVector& min, const LTVector& max)
{
    m_pImpl->m_ViewMin = min;
    m_pImpl->m_ViewMax = max;
}

// Pass null as the object for a box that belongs to the world itself. Each minimum must not exceed
// its maximum: with 6 and 4 on one axis, a segment that does not move along that axis would fail
// the test from any start. The order of the calls settles ties in Intersect.
void CKyvEngine::AddCollisionBox(const LTVector& min, const LTVector& max, HOBJECT object)
{
    m_pImpl->m_CollisionBoxes.push_back({min, max, object});
}

void CKyvEngine::ClearCollisionBoxes()
{
    m_pImpl->m_CollisionBoxes.clear();
}

void CKyvEngine::SetBlindObjectData(uint32_t index, uint32_t kind, std::vector<uint8_t> data)
{
    // Replaces what was stored under the same pair, which ends the life of any pointer
    // QueryObjectData gave out for it.
    m_pImpl->m_BlindData[{index, kind}] = std::move(data);
}

void CKyvEngine::RegisterModel(const char* fileName, CModelDesc model)
{
    m_pImpl->m_ObjectSystem.RegisterModel(fileName, std::move(model));
}

void CKyvEngine::SetSoundLength(const char* fileName, float seconds)
{
    m_pImpl->m_SoundMgr.SetLength(fileName, seconds);
}

bool CKyvEngine::EndSound(HLTSOUND sound)
{
    return m_pImpl->m_SoundMgr.EndSound(sound);
}

void CKyvEngine::SetSoundPlayResult(LTRESULT result)
{
    m_pImpl->m_SoundMgr.SetPlayResult(result);
}

void CKyvEngine::SetSoundProviders(std::vector<std::string> names)
{
    m_pImpl->m_SoundMgr.SetProviders(std::move(names));
}

void CKyvEngine::SetSoundInitResult(LTRESULT result)
{
    m_pImpl->m_SoundMgr.SetInitResult(result);
}

std::optional<InitSoundInfo> CKyvEngine::GetSoundInitRecord() const
{
    return m_pImpl->m_SoundMgr.GetInitRecord();
}

uint16_t CKyvEngine::GetSoundVolume() const
{
    return m_pImpl->m_SoundMgr.GetGlobalVolume();
}

// INVALID_ANI can mean either that the handle no longer resolves or that the object has no
// animation set.
HMODELANIM CEngineServer::GetObjectAnimation(HOBJECT object)
{
    const LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    return target ? target->m_Animation : INVALID_ANI;
}

// The client handle is only printed, never looked up, so it is not checked.
LTRESULT CEngineServer::SetClientViewPos(HCLIENT client, const LTVector* position)
{
    if (!position)
        return LT_INVALIDPARAMS;
    // Leaves before the text is formatted when nobody keeps the log. The position is checked
    // first, so a null one gives the same error with logging on or off.
    if (!m_pEngine->m_ObjectSystem.IsLoggingCalls())
        return LT_OK;
    char line[128];
    std::snprintf(line, sizeof(line), "SetClientViewPos %p %g %g %g", static_cast<void*>(client), position->x,
                  position->y, position->z);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

// The client sees the same object colours as the server side.
LTRESULT CEngineClient::GetObjectColor(HOBJECT object, float* r, float* g, float* b, float* a)
{
    return m_pEngine->m_Server.GetObjectColor(object, r, g, b, a);
}

LTRESULT CEngineClient::SetObjectColor(HOBJECT object, float r, float g, float b, float a)
{
    // Writes the same stored colour as the server call and leaves the same SetObjectColor line in
    // the call log, so the log does not show which side made the change.
    return m_pEngine->m_Server.SetObjectColor(object, r, g, b, a);
}
