// The spell caster a game object may own, and the common caster the NPC and
// player casters derive from: the caster data (targets, key list, action
// ids, the hit schedule) and the cast state.
#pragma once

#include <cstdint>
#include <vector>

#include "AnimationKeys.h"
#include "ltbasedefs.h"

class CGameObjectBase;
struct SpellTemplate;

// What a chant notice carries to the caster.
struct IntonateRecord {
    // The chant's action id (the spell's iChantActionId).
    uint32_t nSpellEffectId = 0;
    // The chant's duration in ms.
    uint32_t nDuration = 0;
    // 1: a spell chant, which draws and sheathes the main player's weapon.
    uint32_t nKind = 0;
    uint64_t nTargetId = 0;
    uint32_t nSpellId = 0;
};

// A spell start as the caster sees it: the target and the spell.
struct SpellActionRecord {
    uint64_t nTargetId = 0;
    uint32_t nSpellId = 0;
};

// The cast states.
enum : int32_t {
    SCS_INTONATE = 0,
    SCS_START = 1,
    SCS_IDLE = 2,
    SCS_REQUESTED = 4,
    SCS_APPROACH = 5,
    SCS_WAITLAND = 6,
};

// The cast state of a caster that is not casting.
constexpr int32_t kCastStateIdle = SCS_IDLE;

class ISpellCasterData {
public:
    virtual ~ISpellCasterData() = default;
    int32_t m_nDataKind = 0;
};

// The data every caster keeps of its running chant or cast.
class CCommonSpellCasterData : public ISpellCasterData {
public:
    CCommonSpellCasterData();

    // Advances the combo counter and gives the attack variant of a combo
    // action: 2, 3, 1, 2, 3 ... from a fresh caster.
    uint32_t NextComboIndex();

    // The target and spell of the last request.
    uint64_t m_nRequestedTarget = 0;
    uint32_t m_nRequestedSpell = 0;
    uint32_t m_nUnused1 = 0;
    // The target of the running chant or cast.
    uint64_t m_nCurrentTarget = 0;
    uint32_t m_nUnused2 = 0;
    std::vector<AnimationKeyRecord> m_Keys;
    uint32_t m_nChantActionId = 0;
    uint32_t m_nCastActionId = 0;
    uint32_t m_nComboCounter = 0;
    uint8_t m_bChanting = 0;
    // Set once the current hit was consumed, and after a reset.
    uint32_t m_nDone = 0;
    // Where the current target stood when the cast or the approach began.
    LTVector m_TargetPosition{0.0f, 0.0f, 0.0f};
    // Set by an abort; bit 0 keeps the owner moving when a cast starts.
    uint32_t m_nOption = 0;
    // Start notices still expected for a three-hit action.
    int32_t m_nExtraHits = 0;
    // Hits whose time has come and that were not consumed yet.
    int32_t m_nHitsDue = 0;
    // Engine seconds the schedule's front entry counts from.
    float m_fHitClock = 0.0f;
    // Durations in ms of the hits still to come.
    std::vector<uint32_t> m_HitSchedule;
    const SpellTemplate* m_pSpell = nullptr;
};

class INewSpellCast {
public:
    virtual ~INewSpellCast() = default;
    virtual void Attach(CGameObjectBase* owner) = 0;
    virtual uint8_t IsChanting() = 0;
    virtual void OnChantStart(const IntonateRecord& record) = 0;
    virtual void OnChantEnd(const IntonateRecord& record) = 0;
    virtual void OnSpellStart(const SpellActionRecord& record) = 0;
    virtual void OnSpellCastFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId,
                                   uint32_t actionCode) = 0;
    virtual int32_t Update() = 0;
    virtual CCommonSpellCasterData* GetCasterData() = 0;
    virtual void Abort(uint32_t option) = 0;
    virtual void SetState(int32_t state) = 0;
    virtual int32_t GetState() = 0;
    virtual const char* GetChantKeyName() = 0;
    virtual const char* GetCastKeyName() = 0;
    // The value the owner forwards when its movement starts or its target
    // changes; no caster takes notice of it.
    virtual void SetCastTarget(uint32_t value) { (void)value; }
};

// A caster that plays nothing: the base of the NPC and player casters.
class TCommonSpellCast : public INewSpellCast {
public:
    void Attach(CGameObjectBase* owner) override { m_pOwner = owner; }
    uint8_t IsChanting() override { return m_Data.m_bChanting; }
    void OnChantStart(const IntonateRecord&) override {}
    void OnChantEnd(const IntonateRecord&) override {}
    void OnSpellStart(const SpellActionRecord&) override {}
    void OnSpellCastFailed(uint32_t, uint32_t, uint32_t, uint32_t) override {}
    int32_t Update() override { return 0; }
    CCommonSpellCasterData* GetCasterData() override { return &m_Data; }
    void Abort(uint32_t) override {}
    void SetState(int32_t state) override { m_nState = state; }
    int32_t GetState() override { return m_nState; }
    const char* GetChantKeyName() override { return nullptr; }
    const char* GetCastKeyName() override { return nullptr; }

    CGameObjectBase* GetOwner() const { return m_pOwner; }

protected:
    CGameObjectBase* m_pOwner = nullptr;
    CCommonSpellCasterData m_Data;
    int32_t m_nState = SCS_IDLE;
};
