// Inside the engine: the physics interface (ILTPhysics).
#pragma once

#include <mutex>

#include "iltphysics.h"

class CEngineObjects;

class CEnginePhysics final : public ILTPhysics {
public:
    explicit CEnginePhysics(CEngineObjects* objects) : m_pObjects(objects) {}
    const char* GetClassName() override { return "CLTPhysics"; }
    LTRESULT SetGlobalForce(const LTVector& force) override;
    LTRESULT GetGlobalForce(LTVector* force) override;
    LTRESULT SetStepHeight(float height) override;
    LTRESULT GetStepHeight(float* height) override;
    LTRESULT TestObject(HOBJECT object) override;

private:
    CEngineObjects* m_pObjects;
    std::mutex m_Lock;
    LTVector m_GlobalForce;
    float m_StepHeight = 0.0f;
};
