// Inside the engine: the physics interface (ILTPhysics).
#pragma once

#include <mutex>

#include "iltphysics.h"

class CEnginePhysics final : public ILTPhysics {
public:
    const char* GetClassName() override { return "CLTPhysics"; }
    LTRESULT SetGlobalForce(const LTVector& force) override;
    LTRESULT GetGlobalForce(LTVector* force) override;
    LTRESULT SetStepHeight(float height) override;
    LTRESULT GetStepHeight(float* height) override;

private:
    std::mutex m_Lock;
    LTVector m_GlobalForce;
    float m_StepHeight = 0.0f;
};
