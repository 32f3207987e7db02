// The physics interface: the global force, the step height and the object
// test (every live object takes part in physics here).
#include "EnginePhysics.h"

#include "EngineStore.h"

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

LTRESULT CEnginePhysics::TestObject(HOBJECT object)
{
    return m_pObjects && m_pObjects->Resolve(object) ? LT_YES : LT_NO;
}
