// Object motion: the physics interface's velocity, speed, standing and
// physics-value calls, and the per-frame integration of velocities.
#include "EngineMotion.h"

#include <cstdio>
#include <vector>

#include "EngineCore.h"

// Writing through operator[] makes the record when the id has none, leaving its other fields at
// their defaults. The id is not checked here: Integrate drops a record whose id no longer names an
// object.
void CEngineMotion::SetVelocity(uint32_t id, const LTVector& velocity)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Motions[id].m_Velocity = velocity;
}

// Looks the id up with find, not operator[], so that reading makes no record. An id without one
// reads as a default vector, and the result is a copy, so nothing points into the map once the
// lock is released.
LTVector CEngineMotion::GetVelocity(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto found = m_Motions.find(id);
    return found == m_Motions.end() ? LTVector() : found->second.m_Velocity;
}

// The acceleration stays in force until it is replaced: Integrate adds it to the velocity on each
// call.
void CEngineMotion::SetAcceleration(uint32_t id, const LTVector& acceleration)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Motions[id].m_Acceleration = acceleration;
}

LTVector CEngineMotion::GetAcceleration(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto found = m_Motions.find(id);
    return found == m_Motions.end() ? LTVector() : found->second.m_Acceleration;
}

// The speed is only kept for GetSpeed; Integrate does not multiply the velocity by it.
void CEngineMotion::SetSpeed(uint32_t id, float speed)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Motions[id].m_Speed = speed;
}

float CEngineMotion::GetSpeed(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto found = m_Motions.find(id);
    return found == m_Motions.end() ? 0.0f : found->second.m_Speed;
}

void CEngineMotion::SetStandingSurface(uint32_t id, HOBJECT surface)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Motions[id].m_hSurface = surface;
}

HOBJECT CEngineMotion::GetStandingSurface(uint32_t id) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const auto found = m_Motions.find(id);
    return found == m_Motions.end() ? nullptr : found->second.m_hSurface;
}

// The velocity is updated before the position, so the new velocity already counts in this step:
// from rest, an acceleration of -10 over 0.5 seconds gives a velocity of -5 and a move of -2.5.
// The lock is held throughout and cannot be taken twice by one thread, so nothing that PlaceObject
// runs may call this class.
void CEngineMotion::Integrate(CEngineObjects& objects, float seconds)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Erasing a record inside the range loop would invalidate its iterator, so dead ids are
    // gathered here and erased afterwards.
    std::vector<uint32_t> gone;
    for (auto& [id, motion] : m_Motions) {
        LTObjectHandle* target = objects.Resolve(objects.FindById(id));
        if (!target) {
            gone.push_back(id);
            continue;
        }
        // A reference, so the changed velocity stays in the record and builds up from frame to
        // frame.
        LTVector& v = motion.m_Velocity;
        v.x += motion.m_Acceleration.x * seconds;
        v.y += motion.m_Acceleration.y * seconds;
        v.z += motion.m_Acceleration.z * seconds;
        // This refers to the live position, but the new vector is complete before PlaceObject
        // starts, so all three sums use the old position.
        const LTVector& at = target->m_Position;
        objects.PlaceObject(*target, LTVector(at.x + v.x * seconds, at.y + v.y * seconds, at.z + v.z * seconds));
    }
    for (uint32_t id : gone)
        m_Motions.erase(id);
}

// --- the physics interface -------------------------------------------------------

LTRESULT CEnginePhysics::SetVelocity(HOBJECT object, const LTVector* velocity)
{
    if (!velocity || !m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    m_pEngine->m_Motion.SetVelocity(m_pEngine->m_Objects.GetId(object), *velocity);
    return LT_OK;
}

LTRESULT CEnginePhysics::GetVelocity(HOBJECT object, LTVector* velocity)
{
    // An object that never had a motion record is no error: the call succeeds and hands back the
    // default vector.
    if (!velocity || !m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    *velocity = m_pEngine->m_Motion.GetVelocity(m_pEngine->m_Objects.GetId(object));
    return LT_OK;
}

LTRESULT CEnginePhysics::SetAcceleration(HOBJECT object, const LTVector* acceleration)
{
    if (!acceleration || !m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    m_pEngine->m_Motion.SetAcceleration(m_pEngine->m_Objects.GetId(object), *acceleration);
    return LT_OK;
}

LTRESULT CEnginePhysics::GetAcceleration(HOBJECT object, LTVector* acceleration)
{
    if (!acceleration || !m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    *acceleration = m_pEngine->m_Motion.GetAcceleration(m_pEngine->m_Objects.GetId(object));
    return LT_OK;
}

LTRESULT CEnginePhysics::SetObjectSpeed(HOBJECT object, float speed)
{
    if (!m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    m_pEngine->m_Motion.SetSpeed(m_pEngine->m_Objects.GetId(object), speed);
    return LT_OK;
}

// The output is written even when the object stands on nothing: it becomes null and the result is
// LT_NOTFOUND. Only LT_INVALIDPARAMS leaves it untouched.
LTRESULT CEnginePhysics::GetStandingInfo(HOBJECT object, HOBJECT* surface)
{
    if (!surface || !m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    *surface = m_pEngine->m_Motion.GetStandingSurface(m_pEngine->m_Objects.GetId(object));
    return *surface ? LT_OK : LT_NOTFOUND;
}

LTRESULT CEnginePhysics::GetObjectPhysicsValue(HOBJECT object, LTVector* value)
{
    if (!value || !m_pEngine->m_Objects.Resolve(object))
        return LT_INVALIDPARAMS;
    char line[96];
    std::snprintf(line, sizeof(line), "GetObjectPhysicsValue %u", m_pEngine->m_Objects.GetId(object));
    m_pEngine->m_ObjectSystem.LogCall(line);
    return LT_OK;
}

// --- object walks ------------------------------------------------------------------

HOBJECT CEngineServer::GetNextObject(HOBJECT previous)
{
    return m_pEngine->m_Objects.Next(previous, true);
}

HOBJECT CEngineServer::GetNextInactiveObject(HOBJECT previous)
{
    return m_pEngine->m_Objects.Next(previous, false);
}

// --- test controls ---------------------------------------------------------------

uint64_t CKyvEngine::GetSegmentQueryCount() const
{
    // The count goes up once for each Impl::Intersect call, whether or not the segment hit
    // something.
    return m_pImpl->m_nSegmentQueries.load();
}

LTVector CKyvEngine::GetObjectVelocity(HOBJECT object) const
{
    return m_pImpl->m_Motion.GetVelocity(m_pImpl->m_Objects.GetId(object));
}

float CKyvEngine::GetObjectSpeed(HOBJECT object) const
{
    return m_pImpl->m_Motion.GetSpeed(m_pImpl->m_Objects.GetId(object));
}

void CKyvEngine::SetStandingSurface(HOBJECT object, HOBJECT surface)
{
    // Only the object is checked; the surface handle is stored as given, and null takes the object
    // off its surface.
    if (m_pImpl->m_Objects.Resolve(object))
        m_pImpl->m_Motion.SetStandingSurface(m_pImpl->m_Objects.GetId(object), surface);
}
