// The engine's physics interface ("ILTPhysics.Server", "ILTPhysics.Client").
#pragma once

#include "ltbasedefs.h"

class ILTPhysics : public IBase {
public:
    virtual LTRESULT SetGlobalForce(const LTVector& force) = 0;
    virtual LTRESULT GetGlobalForce(LTVector* force) = 0;
    virtual LTRESULT SetStepHeight(float height) = 0;
    virtual LTRESULT GetStepHeight(float* height) = 0;
    // LT_YES when the object takes part in physics, LT_NO when not.
    virtual LTRESULT TestObject(HOBJECT object) = 0;

protected:
    ~ILTPhysics() = default;
};
