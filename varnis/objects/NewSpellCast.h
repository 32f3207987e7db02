// The spell caster a game object may own, and the common caster the NPC and
// player casters derive from: the caster data (targets, key list, action
// ids) and the cast state.
#pragma once

#include <cstdint>
#include <vector>

#include "AnimationKeys.h"
#include "ltbasedefs.h"

class CGameObjectBase;
struct SpellTemplate;

// What a chant notice carries to the caster: the spell's effect id and the
// chant's duration.
struct IntonateRecord {
    uint32_t nSpellEffectId = 0;
    uint32_t nDuration = 0;
};

// A spell start as the caster sees it: the target and the spell.
struct SpellActionRecord {
    uint64_t nTargetId = 0;
    uint32_t nSpellId = 0;
};

class ISpellCasterData {
public:
    virtual ~ISpellCasterData() = default;
    int32_t m_nDataKind = 0;
};

// The data every caster keeps of its running chant or cast.
class CCommonSpellCasterData : public ISpellCasterData {
public:
    CCommonSpellCasterData() { m_nDataKind = 1; }

    uint64_t m_nRequestedTarget = 0;
    uint32_t m_nRequestedSpell = 0;
    uint32_t m_nUnused1 = 0;
    uint64_t m_nCurrentTarget = 0;
    uint32_t m_nUnused2 = 0;
    std::vector<AnimationKeyRecord> m_Keys;
    uint32_t m_nChantActionId = 0;
    uint32_t m_nCastActionId = 0;
    uint32_t m_nComboCounter = 0;
    uint8_t m_bChanting = 0;
    uint32_t m_nDone = 0;
    LTVector m_TargetPosition;
    uint32_t m_nOption = 0;
    int32_t m_nExtraHits = 0;
    int32_t m_nHitsDue = 0;
    float m_fHitClock = 0.0f;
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
    // PLACEHOLDER: the value the owner forwards when its movement starts or
    // its target changes.
    virtual void SetCastTarget(uint32_t value) { (void)value; }
};

// The cast state of a caster that is not casting.
constexpr int32_t kCastStateIdle = 2;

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
    void SetState(int32_t state) override
    {
        if (state != m_nState)
            m_nState = state;
    }
    int32_t GetState() override { return m_nState; }
    const char* GetChantKeyName() override { return nullptr; }
    const char* GetCastKeyName() override { return nullptr; }

    CGameObjectBase* GetOwner() const { return m_pOwner; }

protected:
    CGameObjectBase* m_pOwner = nullptr;
    CCommonSpellCasterData m_Data;
    int32_t m_nState = kCastStateIdle;
};
