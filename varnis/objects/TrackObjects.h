// Short-lived objects that carry a client effect along a path: a projectile
// flying straight for a distance, a missile homing on its target, and a soul
// that drifts, turns and returns to its owner's "GUI" socket. They are plain
// engine objects, not game objects; each removes itself when it is done.
#pragma once

#include <cstddef>
#include <cstdint>

#include "EngineTypes.h"
#include "ltserverobj.h"

// What the creator of a track object hands to KyvTrackBase::Setup.
struct TrackSetupRecord {
    static constexpr size_t kNameSize = 128;

    LTVector m_vVelocity;                  // direction x speed, units per second
    char m_szStartFx[kNameSize] = {};      // the projectile effect
    char m_szSecondFx[kNameSize] = {};     // the hit effect
    HOBJECT m_hMovedObject = nullptr;      // null: the track object itself
    HOBJECT m_hTarget = nullptr;
    float m_fMaxDistance = 0.0f;           // linear motion only
};

class KyvTrackBase : public BaseClass {
public:
    static constexpr float kStepDelay = 0.001f;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;

    using BaseClass::OnInitialUpdate;
    virtual void Setup(const TrackSetupRecord& record);
    virtual uint32_t OnInitialUpdate(void* data, float parameter);
    virtual uint32_t Step(void* data, float parameter);
    virtual void Finish();

    const LTVector& GetVelocity() const { return m_vVelocity; }
    HOBJECT GetMovedObject() const { return m_hMovedObject; }
    const char* GetStartFx() const { return m_szStartFx; }
    const char* GetSecondFx() const { return m_szSecondFx; }

protected:
    LTVector m_vVelocity;
    HOBJECT m_hMovedObject = nullptr;
    char m_szStartFx[TrackSetupRecord::kNameSize] = {};
    char m_szSecondFx[TrackSetupRecord::kNameSize] = {};
};

class KyvLinearMotion : public KyvTrackBase {
public:
    void Setup(const TrackSetupRecord& record) override;
    uint32_t Step(void* data, float parameter) override;

    float GetTravelled() const { return m_fTravelled; }

private:
    float m_fTravelled = 0.0f;
    float m_fMaxDistance = 0.0f;
};

class KyvTraceObject : public KyvTrackBase, public ILTObjRefReceiver {
public:
    // Closer than this the missile has arrived; farther it has lost its
    // target and jumps onto it.
    static constexpr float kArriveDistance = 20.0f;
    static constexpr float kLostDistance = 2000.0f;

    KyvTraceObject() : m_Target(this) {}

    void Setup(const TrackSetupRecord& record) override;
    uint32_t Step(void* data, float parameter) override;
    void Finish() override;
    void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) override;

    bool IsTurning() const { return m_bTurning != 0; }
    HOBJECT GetTarget() const { return m_Target.GetObject(); }

private:
    uint8_t m_bTurning = 1;
    LTObjRefNotifier m_Target;
};

class KyvMagicSoul : public BaseClass, public ILTObjRefReceiver {
public:
    enum EPhase : int32_t { kDrift = 0, kTurn = 1, kHome = 2, kEnd = 3 };
    static constexpr float kTurnRate = 2.2f; // radians per second
    static constexpr float kFullTurn = 6.2831855f;

    KyvMagicSoul() : m_Owner(this) {}

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) override;

    // The flight: when it starts (engine seconds), how long it drifts
    // (negative: for ever), its speed and drift velocity, whom it returns
    // to, and the effect it flies with before and after the turn.
    void SetFlight(float startTime, float delay, float speed, const LTVector& velocity, HOBJECT owner,
                   const char* firstFx, const char* secondFx);

    int32_t GetPhase() const { return m_nPhase; }
    const LTVector& GetTargetPoint() const { return m_vTargetPoint; }
    const LTRotation& GetFlightRotation() const { return m_Rotation; }
    float GetSpeed() const { return m_fSpeed; }

private:
    void StepPhase();
    void Drift(float frameTime);
    void Turn(float frameTime);
    void Home(float frameTime);
    void End();
    LTVector Position() const;
    void PlaceAt(const LTVector& position);
    // The owner's "GUI" socket in world space; false without it.
    bool OwnerSocket(LTVector& point) const;

    float m_fStartTime = 0.0f;
    float m_fDelay = 0.0f;
    LTObjRefNotifier m_Owner;
    int32_t m_nPhase = kDrift;
    float m_fSpeed = 0.0f;
    LTVector m_vVelocity;
    float m_fTurnedAngle = 0.0f;
    LTVector m_vTargetPoint;
    LTRotation m_Rotation;
    char m_szFirstFx[TrackSetupRecord::kNameSize] = {};
    char m_szSecondFx[TrackSetupRecord::kNameSize] = {};
};
