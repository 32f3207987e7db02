// The engine's physics interface ("ILTPhysics.Server", "ILTPhysics.Client").
#pragma once

#include "ltbasedefs.h"

class ILTPhysics : public IBase {
public:
    virtual LTRESULT SetGlobalForce(const LTVector& force) = 0;
    virtual LTRESULT GetGlobalForce(LTVector* force) = 0;
    virtual LTRESULT SetStepHeight(float height) = 0;
    virtual LTRESULT GetStepHeight(float* height) = 0;
    // An object's half dimensions. An engine without objects answers
    // LT_UNSUPPORTED.
    virtual LTRESULT GetObjectDims(HOBJECT object, LTVector* dims)
    {
        (void)object;
        (void)dims;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT SetObjectDims(HOBJECT object, const LTVector* dims, uint32_t flags)
    {
        (void)object;
        (void)dims;
        (void)flags;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT SetObjectPhysicsFlag(HOBJECT object, uint32_t flag)
    {
        (void)object;
        (void)flag;
        return LT_UNSUPPORTED;
    }
    // LT_YES for an object of the world's geometry (a world model), LT_NO
    // otherwise.
    virtual LTRESULT TestObject(HOBJECT object)
    {
        (void)object;
        return LT_UNSUPPORTED;
    }

    // Motion. The velocity an object moves with (units per second, turned
    // into movement once per frame), the engine's speed factor of the object,
    // and the surface it stands on (LT_OK with the surface, or LT_NOTFOUND
    // when it stands on none). An engine without objects answers
    // LT_UNSUPPORTED.
    virtual LTRESULT SetVelocity(HOBJECT object, const LTVector* velocity)
    {
        (void)object;
        (void)velocity;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT GetVelocity(HOBJECT object, LTVector* velocity)
    {
        (void)object;
        (void)velocity;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT SetObjectSpeed(HOBJECT object, float speed)
    {
        (void)object;
        (void)speed;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT GetStandingInfo(HOBJECT object, HOBJECT* surface)
    {
        (void)object;
        (void)surface;
        return LT_UNSUPPORTED;
    }
    // The acceleration the engine adds to the object's velocity (units per
    // second squared, applied every frame).
    virtual LTRESULT SetAcceleration(HOBJECT object, const LTVector* acceleration)
    {
        (void)object;
        (void)acceleration;
        return LT_UNSUPPORTED;
    }
    virtual LTRESULT GetAcceleration(HOBJECT object, LTVector* acceleration)
    {
        (void)object;
        (void)acceleration;
        return LT_UNSUPPORTED;
    }
    // Hands the engine a vector for the object's physics state.
    virtual LTRESULT GetObjectPhysicsValue(HOBJECT object, LTVector* value)
    {
        (void)object;
        (void)value;
        return LT_UNSUPPORTED;
    }

protected:
    ~ILTPhysics() = default;
};
