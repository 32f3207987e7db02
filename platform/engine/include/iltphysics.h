// The engine's physics interface ("ILTPhysics.Server").
#pragma once

#include "ltbasedefs.h"

class ILTPhysics : public IBase {
public:
    virtual LTRESULT SetGlobalForce(const LTVector& force) = 0;
    virtual LTRESULT GetGlobalForce(LTVector* force) = 0;
    virtual LTRESULT SetStepHeight(float height) = 0;
    virtual LTRESULT GetStepHeight(float* height) = 0;

protected:
    ~ILTPhysics() = default;
};
