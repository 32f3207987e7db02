// The physics interface: the global force and the step height, the object
// test, and the dimensions and physics flags of objects.
#include "EnginePhysics.h"

#include <cstdio>

#include "EngineCore.h"

// Holds the global force and step height as plain values behind m_Lock, and answers the object
// calls by resolving the handle in the engine's object store first, so a handle the store does not
// hold ends in LT_INVALIDPARAMS. The lock covers the two stored values alone: dimensions and type
// are read or written on the resolved object itself.
LTRESULT CEnginePhysics::SetGlobalForce(const LTVector& force)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_GlobalForce = force;
    return LT_OK;
}

LTRESULT CEnginePhysics::GetGlobalForce(LTVector* force)
{
    if (!force)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    *force = m_GlobalForce;
    return LT_OK;
}

LTRESULT CEnginePhysics::SetStepHeight(float height)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_StepHeight = height;
    return LT_OK;
}

LTRESULT CEnginePhysics::GetStepHeight(float* height)
{
    if (!height)
        return LT_INVALIDPARAMS;
    std::lock_guard<std::mutex> guard(m_Lock);
    *height = m_StepHeight;
    return LT_OK;
}

LTRESULT CEnginePhysics::GetObjectDims(HOBJECT object, LTVector* dims)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !dims)
        return LT_INVALIDPARAMS;
    *dims = target->m_Dims;
    return LT_OK;
}

LTRESULT CEnginePhysics::SetObjectDims(HOBJECT object, const LTVector* dims, uint32_t flags)
{
    (void)flags;
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target || !dims)
        return LT_INVALIDPARAMS;
    target->m_Dims = *dims;
    return LT_OK;
}

LTRESULT CEnginePhysics::SetObjectPhysicsFlag(HOBJECT object, uint32_t flag)
{
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    char line[96];
    // The flag is not kept on the object, only logged with the object's id: object 7 and flag 2
    // give "SetObjectPhysicsFlag 7 2". Two ten-digit numbers still fit the buffer.
    std::snprintf(line, sizeof(line), "SetObjectPhysicsFlag %u %u", m_pEngine->m_Objects.GetId(object), flag);
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

LTRESULT CEnginePhysics::TestObject(HOBJECT object)
{
    LTObjectHandle* target = m_pEngine->m_Objects.Resolve(object);
    if (!target)
        return LT_INVALIDPARAMS;
    // LT_NO means a live object of another type; a dead handle has already returned above.
    return target->m_Type == OT_WORLDMODEL ? LT_YES : LT_NO;
}
