// The physics interface: the global force and the step height.
#include "EnginePhysics.h"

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
