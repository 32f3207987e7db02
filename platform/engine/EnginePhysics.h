// Inside the engine: the physics interface (ILTPhysics).
#pragma once

#include <mutex>

#include "KyvEngine.h"
#include "iltphysics.h"

// Declares the physics interface as a thin layer over the engine: object calls go through
// m_pEngine to the object store, while the global force and step height live in this class under
// its own lock.
class CEngineObjects;

class CEnginePhysics final : public ILTPhysics {
public:
    explicit CEnginePhysics(CKyvEngine::Impl* engine) : m_pEngine(engine) {}
    const char* GetClassName() override { return "CLTPhysics"; }
    LTRESULT SetGlobalForce(const LTVector& force) override;
    LTRESULT GetGlobalForce(LTVector* force) override;
    LTRESULT SetStepHeight(float height) override;
    LTRESULT GetStepHeight(float* height) override;
    LTRESULT GetObjectDims(HOBJECT object, LTVector* dims) override;
    // Replaces all three dimensions at once; flags has no effect on the result.
    LTRESULT SetObjectDims(HOBJECT object, const LTVector* dims, uint32_t flags) override;
    LTRESULT SetObjectPhysicsFlag(HOBJECT object, uint32_t flag) override;
    LTRESULT TestObject(HOBJECT object) override;
    // EngineMotion.cpp
    LTRESULT SetVelocity(HOBJECT object, const LTVector* velocity) override;
    LTRESULT GetVelocity(HOBJECT object, LTVector* velocity) override;
    LTRESULT SetObjectSpeed(HOBJECT object, float speed) override;
    LTRESULT GetStandingInfo(HOBJECT object, HOBJECT* surface) override;
    LTRESULT GetObjectPhysicsValue(HOBJECT object, LTVector* value) override;
    LTRESULT SetAcceleration(HOBJECT object, const LTVector* acceleration) override;
    LTRESULT GetAcceleration(HOBJECT object, LTVector* acceleration) override;

private:
    // Not owned: the constructor only stores the pointer, so the engine must outlive this object.
    CKyvEngine::Impl* m_pEngine;
    // Taken by the getters and setters of m_GlobalForce and m_StepHeight, after their null checks.
    std::mutex m_Lock;
    LTVector m_GlobalForce;
    float m_StepHeight = 0.0f;
};
