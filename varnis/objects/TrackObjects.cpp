/*
 * Moves server objects frame by frame: along a straight line, after a target, or as a soul that
 * drifts, turns and flies home to its owner. The track classes receive a TrackSetupRecord and may
 * carry an object other than themselves, while the soul moves itself through phases. Each step
 * scales its motion by the frame time and asks for the next update, since an object gets no
 * further step without one. The effects are started and stopped along the way, and the end of a
 * flight removes the controlling object.
 */
#include "TrackObjects.h"

#include <cmath>
#include <cstring>

#include "EngineInterfaces.h"
#include "FrameUtil.h"
#include "ServerUtilities.h"
#include "TrackMath.h"
#include "iltserver.h"

using namespace TrackMath;

namespace {

// The start effect follows the object it is played on.
constexpr uint32_t kStartFxFlags = 0x20001;
constexpr uint32_t kEndFx = 1;
constexpr float kSoulHomeDistance = 10.0f;
// Applied per frame: a frame of 0.05 s multiplies the speed by 1.06, so the growth compounds.
constexpr float kSpeedUpPerSecond = 1.2f;
constexpr float kStraightEnough = 0.99f;
constexpr float kFacingTarget = 0.98f;
constexpr float kHalfPi = 1.5707964f;

// The target must hold kNameSize characters. Longer text is cut to leave room for the terminator,
// and null gives an empty name.
void CopyEffectName(char* target, const char* text)
{
    const size_t length = text ? strnlen(text, TrackSetupRecord::kNameSize - 1) : 0;
    if (length)
        std::memcpy(target, text, length);
    target[length] = '\0';
}

float FrameTime()
{
    return g_pLTServer ? g_pLTServer->GetFrameTime() : 0.0f;
}

void NextUpdate(HOBJECT object, float seconds)
{
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(object, seconds);
}

LTVector ObjectPosition(HOBJECT object)
{
    LTVector position;
    if (g_pLTServer)
        g_pLTServer->GetObjectPos(object, &position);
    return position;
}

void MoveObject(HOBJECT object, const LTVector& position)
{
    if (g_pLTServer)
        g_pLTServer->MoveObject(object, &position);
}

} // namespace

// --- KyvTrackBase ----------------------------------------------------------------

uint32_t KyvTrackBase::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    if (code == MID_INITIALUPDATE)
        return OnInitialUpdate(data, parameter);
    if (code == MID_UPDATE)
        return Step(data, parameter);
    return BaseClass::EngineMessageFn(code, data, parameter);
}

void KyvTrackBase::Setup(const TrackSetupRecord& record)
{
    m_vVelocity = record.m_vVelocity;
    // Without an object to carry, the track moves itself. This must be set before the start
    // effect, which is played on it.
    m_hMovedObject = record.m_hMovedObject ? record.m_hMovedObject : m_hObject;
    CopyEffectName(m_szStartFx, record.m_szStartFx);
    CopyEffectName(m_szSecondFx, record.m_szSecondFx);
    if (m_szStartFx[0])
        PlayClientFXSimple(m_szStartFx, m_hMovedObject, nullptr, kStartFxFlags);
}

uint32_t KyvTrackBase::OnInitialUpdate(void*, float)
{
    NextUpdate(m_hObject, kStepDelay);
    return 1;
}

uint32_t KyvTrackBase::Step(void*, float)
{
    // The base asks for no further update, so a derived step has to do that itself.
    return 1;
}

void KyvTrackBase::Finish()
{
    // Ends the start effect on the carried object, but removes only the track's own object; a
    // separate carried object stays.
    if (m_szStartFx[0])
        SendObjectFxMessage(m_szStartFx, m_hMovedObject, nullptr, kEndFx);
    if (g_pLTServer)
        g_pLTServer->RemoveObject(m_hObject);
}

// --- KyvLinearMotion -------------------------------------------------------------

void KyvLinearMotion::Setup(const TrackSetupRecord& record)
{
    m_fMaxDistance = record.m_fMaxDistance;
    // Played on the target at setup, whereas KyvTraceObject saves its second effect for the
    // finish.
    if (record.m_hTarget && record.m_szSecondFx[0])
        PlayClientFXSimple(record.m_szSecondFx, record.m_hTarget, nullptr, 0);
    KyvTrackBase::Setup(record);
}

uint32_t KyvLinearMotion::Step(void*, float)
{
    const LTVector step = Scale(m_vVelocity, FrameTime());
    const LTVector position = Add(ObjectPosition(m_hMovedObject), step);
    m_fTravelled += Length(step);
    // The limit is checked after adding the step, and the step is still made: with a limit of 100,
    // 98 travelled and a step of 5, the object ends at 103.
    if (m_fTravelled > m_fMaxDistance)
        Finish();
    MoveObject(m_hMovedObject, position);
    NextUpdate(m_hObject, kStepDelay);
    return 1;
}

// --- KyvTraceObject --------------------------------------------------------------

void KyvTraceObject::Setup(const TrackSetupRecord& record)
{
    if (m_Target.GetObject() != record.m_hTarget) {
        m_Target.Clear();
        m_Target = record.m_hTarget;
    }
    KyvTrackBase::Setup(record);
}

uint32_t KyvTraceObject::Step(void*, float)
{
    const HOBJECT target = m_Target.GetObject();
    // The reference is empty once the target object is gone, which ends the flight here.
    if (!target || !m_hMovedObject) {
        Finish();
        return 1;
    }
    const LTVector targetPosition = ObjectPosition(target);
    const LTVector position = ObjectPosition(m_hMovedObject);
    // Comparisons with NaN are false, so the distance check below would let such a position
    // through.
    if (std::isnan(position.y)) {
        Finish();
        return 1;
    }
    const LTVector toTarget = Sub(targetPosition, position);
    const float distance = Length(toTarget);
    // Too near and too far end alike: the object is put on the target and the flight finishes.
    if (distance < kArriveDistance || distance > kLostDistance) {
        MoveObject(m_hMovedObject, targetPosition);
        Finish();
        return 1;
    }

    const float frameTime = FrameTime();
    const LTVector direction = Scale(toTarget, 1.0f / distance);
    const LTVector current = Unit(m_vVelocity);
    const float speed = Length(m_vVelocity) * (1.0f + kSpeedUpPerSecond * frameTime);
    LTVector heading = direction;
    if (m_bTurning) {
        // Turning at twice the rate that would just face the target on
        // arrival, so the missile curves in before it gets there.
        const float angle = VectorAngle(current, direction);
        // With an angle of 1 rad, a distance of 100 and a speed of 50, arrival is 2 s away, so the
        // rate is 1 rad/s and the turn would take half the flight.
        const float turnRate = 2.0f * angle / (distance / speed);
        // If no rate can be computed, the heading stays straight at the target.
        if (!std::isnan(turnRate)) {
            const LTVector turned = RotateVector(current, Unit(Cross(current, direction)), turnRate * frameTime);
            // A dot product of 0.99 is about 8 degrees. From then on the flight goes straight at
            // the target and never curves again.
            if (Dot(turned, direction) > kStraightEnough)
                m_bTurning = 0;
            else
                heading = turned;
        }
    }

    const LTVector step = Scale(heading, speed * frameTime);
    // Finishes before moving, so the object can't shoot past the target.
    if (Length(step) >= distance) {
        Finish();
        return 1;
    }
    MoveObject(m_hMovedObject, Add(position, step));
    LTRotation facing = BuildRotation(heading, LTVector(0.0f, 1.0f, 0.0f));
    // Tips the object a quarter turn about its own right axis: with forward (0, 0, 1) and up (0,
    // 1, 0) before, forward becomes (0, 1, 0) and up (0, 0, -1).
    facing = TurnAbout(facing, Right(facing), -kHalfPi);
    if (g_pLTServer)
        g_pLTServer->SetObjectRotation(m_hMovedObject, &facing);
    m_vVelocity = Scale(heading, speed);
    NextUpdate(m_hObject, kStepDelay);
    return 1;
}

void KyvTraceObject::Finish()
{
    // Must run before the base finish, which removes this object. A target that is already gone
    // gets no effect.
    if (m_Target.GetObject() && m_szSecondFx[0])
        PlayClientFXSimple(m_szSecondFx, m_Target.GetObject(), nullptr, 0);
    KyvTrackBase::Finish();
}

void KyvTraceObject::OnLinkBroken(LTObjRefNotifier*, HOBJECT)
{
    // The reference has emptied itself; the next step finishes.
}

// --- KyvMagicSoul ------------------------------------------------------------------

uint32_t KyvMagicSoul::EngineMessageFn(uint32_t code, void* data, float parameter)
{
    switch (code) {
    case MID_PRECREATE: {
        // The base goes first, so the object type set below is the one that stands.
        BaseClass::EngineMessageFn(code, data, parameter);
        if (auto* record = static_cast<ObjectCreateStruct*>(data)) {
            record->m_ObjectType = OT_NORMAL;
            if (parameter == PRECREATE_WORLDFILE && g_pLTServer) {
                char name[TrackSetupRecord::kNameSize] = {};
                if (g_pLTServer->GetPropString("Name", name, sizeof(name)) == LT_OK)
                    CopyEffectName(record->m_Filename, name);
            }
        }
        return 1;
    }
    case MID_INITIALUPDATE:
        NextUpdate(m_hObject, KyvTrackBase::kStepDelay);
        return 1;
    case MID_UPDATE:
        StepPhase();
        // Phase 3 has removed the object; the engine ignores the request.
        NextUpdate(m_hObject, KyvTrackBase::kStepDelay);
        return 1;
    default:
        return BaseClass::EngineMessageFn(code, data, parameter);
    }
}

void KyvMagicSoul::OnLinkBroken(LTObjRefNotifier*, HOBJECT)
{
    // Without its owner the soul has nowhere to fly; the next update ends it.
    m_nPhase = kEnd;
}

void KyvMagicSoul::SetFlight(float startTime, float delay, float speed, const LTVector& velocity, HOBJECT owner,
                             const char* firstFx, const char* secondFx)
{
    m_fStartTime = startTime;
    m_fDelay = delay;
    m_fSpeed = speed;
    m_vVelocity = velocity;
    m_Owner = owner;
    CopyEffectName(m_szFirstFx, firstFx);
    CopyEffectName(m_szSecondFx, secondFx);
}

// Runs one phase per update, so a phase change takes effect on the next one.
void KyvMagicSoul::StepPhase()
{
    const float frameTime = FrameTime();
    switch (m_nPhase) {
    case kDrift: Drift(frameTime); break;
    case kTurn: Turn(frameTime); break;
    case kHome: Home(frameTime); break;
    case kEnd: End(); break;
    default: break;
    }
}

LTVector KyvMagicSoul::Position() const
{
    return ObjectPosition(m_hObject);
}

void KyvMagicSoul::PlaceAt(const LTVector& position)
{
    if (g_pLTServer)
        g_pLTServer->SetObjectPos(m_hObject, &position);
}

bool KyvMagicSoul::OwnerSocket(LTVector& point) const
{
    const HOBJECT owner = m_Owner.GetObject();
    // Without an owner the point is left untouched, and callers go on with the last one they had.
    return owner && GetSocketPosition(&point, owner, "GUI");
}

void KyvMagicSoul::Drift(float frameTime)
{
    PlaceAt(Add(Position(), Scale(m_vVelocity, frameTime)));
    // A negative delay keeps the soul drifting until its owner's link breaks.
    if (m_fDelay < 0.0f)
        return;
    const float now = g_pLTServer ? g_pLTServer->GetTime() : 0.0f;
    if (!(now - m_fStartTime > m_fDelay))
        return;
    OwnerSocket(m_vTargetPoint);
    // Only the direction is kept; from the turn on, m_fSpeed gives the pace.
    m_vVelocity = Unit(m_vVelocity);
    const LTVector toTarget = Unit(Sub(m_vTargetPoint, Position()));
    // The up axis is the cross product of flight direction and target direction, so a positive
    // turn about it swings the soul toward the target.
    m_Rotation = BuildRotation(m_vVelocity, Unit(Cross(m_vVelocity, toTarget)));
    // With equal names the running effect simply carries on instead of being restarted.
    if (std::strcmp(m_szFirstFx, m_szSecondFx) != 0) {
        SendObjectFxMessage(m_szFirstFx, m_hObject, nullptr, kEndFx);
        PlayClientFXSimple(m_szSecondFx, m_hObject, nullptr, 1);
    }
    m_nPhase = kTurn;
}

void KyvMagicSoul::Turn(float frameTime)
{
    const float angle = kTurnRate * frameTime;
    m_Rotation = TurnAbout(m_Rotation, Unit(Up(m_Rotation)), angle);
    m_fTurnedAngle += angle;
    const LTVector position = Position();
    const LTVector toTarget = Unit(Sub(m_vTargetPoint, position));
    LTVector step;
    // 0.98 is within about 11 degrees of the target. The limit on the total angle keeps a soul
    // that never lines up from circling forever.
    if (Dot(Forward(m_Rotation), toTarget) > kFacingTarget || m_fTurnedAngle > kFullTurn) {
        m_nPhase = kHome;
        step = Scale(toTarget, m_fSpeed * frameTime);
    } else {
        step = Scale(Forward(m_Rotation), m_fSpeed * frameTime);
    }
    PlaceAt(Add(position, step));
}

void KyvMagicSoul::Home(float frameTime)
{
    // Read anew each update so that the soul follows a moving owner; Turn works with the point
    // taken at the end of the drift.
    OwnerSocket(m_vTargetPoint);
    const LTVector position = Position();
    const LTVector toTarget = Sub(m_vTargetPoint, position);
    m_vVelocity = Scale(Unit(toTarget), m_fSpeed);
    // The velocity is already computed, so the higher speed counts from the next update.
    m_fSpeed *= 1.0f + kSpeedUpPerSecond * frameTime;
    const LTVector step = Scale(m_vVelocity, frameTime);
    const float remaining = Length(toTarget);
    // Snaps when the step would overshoot or the rest is under 10: at speed 300 and 0.05 s the
    // step is 15, so a remaining 12 is closed at once.
    if (remaining < Length(step) || remaining < kSoulHomeDistance) {
        PlaceAt(m_vTargetPoint);
        m_nPhase = kEnd;
        return;
    }
    PlaceAt(Add(position, step));
}

void KyvMagicSoul::End()
{
    SendObjectFxMessage(m_szSecondFx, m_hObject, nullptr, kEndFx);
    if (g_pLTServer)
        g_pLTServer->RemoveObject(m_hObject);
}
