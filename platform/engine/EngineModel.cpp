// The model interface: sockets and animation lengths of the registered model
// files; the animation time each object plays at.
#include "EngineModel.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "EngineCore.h"
#include "ltserverobj.h"

const char* CEngineModel::GetClassName()
{
    return "CLTModel";
}

// Finds a socket by name without regard to case; the first match wins and its index is the handle.
// Once the arguments are valid, the output is set to the invalid handle before the search, so a
// failed lookup never leaves an old value behind.
LTRESULT CEngineModel::GetSocket(HOBJECT object, const char* name, HMODELSOCKET* socket)
{
    if (!socket || !name)
        return LT_INVALIDPARAMS;
    *socket = INVALID_MODEL_SOCKET;
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    if (!model)
        return LT_NOTFOUND;
    for (size_t i = 0; i < model->m_Sockets.size(); ++i) {
        if (strcasecmp(model->m_Sockets[i].m_Name.c_str(), name) == 0) {
            *socket = HMODELSOCKET(i);
            return LT_OK;
        }
    }
    return LT_NOTFOUND;
}

// Without world the result is the socket's offset with a default rotation. With world, an object
// at (10, 0, 5) and an offset of (0, 2, 0) give position (10, 2, 5) and the object's own rotation.
LTRESULT CEngineModel::GetSocketTransform(HOBJECT object, HMODELSOCKET socket, LTransform* transform, bool world)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!model || !target || !transform || socket >= model->m_Sockets.size())
        return LT_INVALIDPARAMS;
    const LTVector& offset = model->m_Sockets[socket].m_Offset;
    *transform = LTransform{};
    transform->m_Pos = offset;
    if (world) {
        // Sockets are kept unrotated: the offset is added to the position.
        transform->m_Pos = LTVector(target->m_Position.x + offset.x, target->m_Position.y + offset.y,
                                    target->m_Position.z + offset.z);
        transform->m_Rot = target->m_Rotation;
    }
    return LT_OK;
}

// Reports one counter for all objects, so a change tells that some model changed but not which.
LTRESULT CEngineModel::GetModelChanges(uint32_t* changes)
{
    if (!changes)
        return LT_INVALIDPARAMS;
    *changes = m_pEngine->m_Objects.GetModelChanges();
    return LT_OK;
}

LTRESULT CEngineModel::GetAnimationLength(HOBJECT object, HMODELANIM animation, uint32_t* length)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    if (!model || !length || animation >= model->m_Animations.size())
        return LT_INVALIDPARAMS;
    *length = model->m_Animations[animation].m_LengthMs;
    return LT_OK;
}

// The id is the same constant for every object; the lookup only makes sure that the object has a
// registered model.
LTRESULT CEngineModel::GetMainTracker(HOBJECT object, ANIMTRACKERID* tracker)
{
    if (!tracker || !m_pEngine->m_ObjectSystem.FindObjectModel(object))
        return LT_INVALIDPARAMS;
    *tracker = MAIN_TRACKER;
    return LT_OK;
}

// The main tracker's time lives in the object itself, that of added trackers in its m_Trackers
// list. Only a change to the main tracker is logged; an added one returns before that point.
LTRESULT CEngineModel::SetAnimationTime(HOBJECT object, ANIMTRACKERID tracker, uint32_t time)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return LT_INVALIDPARAMS;
    if (tracker != MAIN_TRACKER) {
        for (LTObjectHandle::Tracker& added : target->m_Trackers)
            if (added.m_Id == tracker) {
                added.m_Time = time;
                return LT_OK;
            }
        return LT_INVALIDPARAMS;
    }
    target->m_AnimationTime = time;
    char line[96];
    std::snprintf(line, sizeof(line), "SetAnimationTime %u %u", m_pEngine->m_Objects.GetId(object), time);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

// Copies the object's model file name into a creation record. It is cut to kCreateNameLength - 1
// characters to leave room for the terminator, and the file need not be a registered model.
LTRESULT CEngineModel::ApplyModelRecord(HOBJECT object, ObjectCreateStruct* record)
{
    const LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !record)
        return LT_INVALIDPARAMS;
    const size_t length = std::min(target->m_ModelFile.size(), size_t(kCreateNameLength - 1));
    std::memcpy(record->m_Filename, target->m_ModelFile.data(), length);
    record->m_Filename[length] = '\0';
    return LT_OK;
}
