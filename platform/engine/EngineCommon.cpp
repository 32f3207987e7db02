// The common interface: message writers, object flags, types and surface
// values, and an object's model files and extent.
#include "EngineCommon.h"

#include <cstring>
#include <string>

#include "ltserverobj.h"

#include "EngineCore.h"
#include "EngineMessage.h"

// Implements the calls on messages and objects that work directly on the engine's object table. A
// call on an object turns its handle into a record, checks its arguments and then reads or changes
// that record. Changes of flags and model files are also noted in the object table, and the two
// file setters log their call with the object's id. Outputs are written only after the checks have
// passed.
LTRESULT CEngineCommon::CreateMessage(IMessageWriter** message)
{
    if (!message)
        return LT_INVALIDPARAMS;
    *message = m_pEngine->m_MessageContext.NewWriter();
    return LT_OK;
}

LTRESULT CEngineCommon::SetObjectFlags(HOBJECT object, uint32_t kind, uint32_t flags, uint32_t mask)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    // `kind` indexes m_Flags directly, so it has to be tested before the array is touched.
    if (!target || kind >= OFT_Count)
        return LT_INVALIDPARAMS;
    // Only bits in the mask change: flags 0101 with mask 0011 and new value 0010 give 0100 | 0010
    // = 0110.
    const uint32_t changed = (target->m_Flags[kind] & ~mask) | (flags & mask);
    // Writing the same flags again is not counted, so GetObjectFlagChanges moves only on a real
    // change.
    if (changed != target->m_Flags[kind]) {
        target->m_Flags[kind] = changed;
        m_pEngine->m_Objects.NoteFlagChange();
    }
    return LT_OK;
}

LTRESULT CEngineCommon::GetObjectFlagChanges(uint64_t* count)
{
    if (!count)
        return LT_INVALIDPARAMS;
    *count = m_pEngine->m_Objects.GetFlagChanges();
    return LT_OK;
}

LTRESULT CEngineCommon::GetObjectPlacements(uint64_t* count)
{
    if (!count)
        return LT_INVALIDPARAMS;
    *count = m_pEngine->m_Objects.GetPlacements();
    return LT_OK;
}

LTRESULT CEngineCommon::GetObjectFlags(HOBJECT object, uint32_t kind, uint32_t* flags)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || kind >= OFT_Count || !flags)
        return LT_INVALIDPARAMS;
    *flags = target->m_Flags[kind];
    return LT_OK;
}

LTRESULT CEngineCommon::GetObjectType(HOBJECT object, uint32_t* type)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !type)
        return LT_INVALIDPARAMS;
    *type = target->m_Type;
    return LT_OK;
}

LTRESULT CEngineCommon::QueryObjectItem(HOBJECT object, uint32_t value, uint32_t* item)
{
    (void)value;
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !item)
        return LT_INVALIDPARAMS;
    *item = target->m_SurfaceValue[0];
    // `value` plays no part in the answer; this call reads the first surface value and
    // QueryObjectItemB the second.
    return LT_OK;
}

LTRESULT CEngineCommon::QueryObjectItemB(HOBJECT object, uint32_t value, uint32_t* item)
{
    (void)value;
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !item)
        return LT_INVALIDPARAMS;
    *item = target->m_SurfaceValue[1];
    return LT_OK;
}

LTRESULT CEngineCommon::SetObjectFilenames(HOBJECT object, ObjectCreateStruct* record)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !record)
        return LT_INVALIDPARAMS;
    // strnlen stops at kCreateNameLength, so a name that fills its field without a terminator is
    // still read within bounds.
    target->m_ModelFile.assign(record->m_Filename, strnlen(record->m_Filename, kCreateNameLength));
    m_pEngine->m_Objects.NoteModelChange();
    // The hidden pieces are dropped along with the old model, whether or not the new file is known
    // to the object system.
    target->m_HiddenPieces.clear();
    // The new model starts on its first animation, as a new object does.
    if (const CModelDesc* model = m_pEngine->m_ObjectSystem.FindModel(target->m_ModelFile)) {
        // An unknown model file skips this block, and the object keeps its former extent and
        // animation.
        target->m_Dims = model->m_Dims;
        // An animation already set is kept as it is; only INVALID_ANI is replaced, and only if the
        // model has an animation 0.
        if (target->m_Animation == INVALID_ANI && !model->m_Animations.empty())
            target->m_Animation = 0;
    }
    m_pEngine->m_ObjectSystem.LogCall("SetObjectFilenames " + std::to_string(m_pEngine->m_Objects.GetId(object)) +
                                      " " + target->m_ModelFile);
    return LT_OK;
}

LTRESULT CEngineCommon::SetObjectFile(HOBJECT object, uint32_t kind, uint32_t index, const char* name)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !name || kind > 2)
        return LT_INVALIDPARAMS;
    const std::string file(name, strnlen(name, kCreateNameLength));
    // Kind 0 also replaces the main model file, whatever the index. Unlike SetObjectFilenames,
    // this leaves extent, animation and hidden pieces alone.
    if (kind == 0) {
        target->m_ModelFile = file;
        m_pEngine->m_Objects.NoteModelChange();
    }
    // The pair of kind and index is the key, so a second call with the same pair overwrites the
    // first name.
    target->m_ModelFiles[{kind, index}] = file;
    m_pEngine->m_ObjectSystem.LogCall("SetObjectFile " + std::to_string(m_pEngine->m_Objects.GetId(object)) + " " +
                                      std::to_string(kind) + " " + std::to_string(index) + " " + file);
    return LT_OK;
}

LTRESULT CEngineCommon::GetObjectVectorValue(HOBJECT object, LTVector* value)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !value)
        return LT_INVALIDPARAMS;
    *value = target->m_Dims;
    return LT_OK;
}

LTRESULT CEngineCommon::GetModelAnimUserDims(HOBJECT object, LTVector* dims, HMODELANIM animation)
{
    const CModelDesc* model = m_pEngine->m_ObjectSystem.FindObjectModel(object);
    // The animation is only checked for existence: each valid one yields the model's own extent. A
    // null `dims` gives LT_NOTFOUND here, not LT_INVALIDPARAMS.
    if (!model || !dims || animation >= model->m_Animations.size())
        return LT_NOTFOUND;
    *dims = model->m_Dims;
    return LT_OK;
}
