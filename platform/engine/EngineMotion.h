// Inside the engine: how objects move by themselves. Each object may carry a
// velocity, which every frame turns into movement (position += velocity x
// frame time), a speed factor that the physics interface records, and the
// surface it stands on, which tests place.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "ltbasedefs.h"

class CEngineObjects;

class CEngineMotion {
public:
    void SetVelocity(uint32_t id, const LTVector& velocity);
    LTVector GetVelocity(uint32_t id) const;
    void SetAcceleration(uint32_t id, const LTVector& acceleration);
    LTVector GetAcceleration(uint32_t id) const;
    void SetSpeed(uint32_t id, float speed);
    float GetSpeed(uint32_t id) const;
    void SetStandingSurface(uint32_t id, HOBJECT surface);
    HOBJECT GetStandingSurface(uint32_t id) const;
    // Adds acceleration x seconds to each velocity, then moves every live
    // object with a velocity by velocity x seconds; the
    // records of objects that are gone are dropped.
    void Integrate(CEngineObjects& objects, float seconds);

private:
    struct Motion {
        LTVector m_Velocity;
        LTVector m_Acceleration;
        float m_Speed = 0.0f;
        HOBJECT m_hSurface = nullptr;
    };

    mutable std::mutex m_Lock;
    std::unordered_map<uint32_t, Motion> m_Motions;
};
