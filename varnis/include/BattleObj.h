// The battle side of every game object: the buff notices go to its buff
// handler, the casting notices to its spell caster, and the reactions to a
// spell (dodge, no effect, miss, no action) show as client effects.
#pragma once

#include <cstdint>

class IBuffHandler;
struct IntonateRecord;
struct SpellActionRecord;

// What a damage notice hands to the target: the damage kind first.
struct DamageRecord {
    uint32_t nKind = 0;
    int32_t nValue = 0;
};

class IBattleObj {
public:
    virtual void OnBuffAdded(uint32_t buffId) { (void)buffId; }
    virtual void OnBuffChanged(uint32_t value) { (void)value; }
    virtual void OnBuffRemoved(uint32_t buffId) { (void)buffId; }
    virtual int32_t GetBuffState() { return 0; }
    virtual void OnIntonateBegin(const IntonateRecord& record) { (void)record; }
    virtual void OnIntonateEnd(const IntonateRecord& record) { (void)record; }
    virtual void OnSpellStart(const SpellActionRecord& record) { (void)record; }
    virtual void OnSpellCastFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId, uint32_t actionCode)
    {
        (void)targetIdLow, (void)targetIdHigh, (void)spellId, (void)actionCode;
    }
    virtual int32_t QueryBattle1(uint32_t, uint32_t, uint32_t) { return 0; }
    virtual int32_t QueryBattle2(uint32_t, uint32_t, uint32_t) { return 0; }
    virtual int32_t QueryBattle3(uint32_t, uint32_t, uint32_t) { return 0; }
    virtual void OnTargetDodged(uint32_t, uint32_t, uint32_t) {}
    virtual void OnDodge(uint32_t, uint32_t, uint32_t) {}
    virtual void OnTargetUnaffected(uint32_t, uint32_t, uint32_t) {}
    virtual void OnNoEffect(uint32_t, uint32_t, uint32_t) {}
    virtual void OnTargetMissed(uint32_t, uint32_t, uint32_t) {}
    virtual void OnMiss(uint32_t, uint32_t, uint32_t) {}
    virtual void OnTargetNoAction(uint32_t, uint32_t, uint32_t) {}
    virtual void OnNoAction(uint32_t, uint32_t, uint32_t) {}
    virtual void OnHitReaction(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                               const DamageRecord* damage)
    {
        (void)attackerIdLow, (void)attackerIdHigh, (void)amount, (void)damage;
    }

    IBuffHandler* GetBuffHandler() const { return m_pBuffHandler; }
    // Takes the handler over; a previous one is deleted.
    void SetBuffHandler(IBuffHandler* handler);

protected:
    IBattleObj() = default;
    // Not virtual: the part lives and dies with its game object.
    ~IBattleObj();
    IBattleObj(const IBattleObj&) = delete;
    IBattleObj& operator=(const IBattleObj&) = delete;

    IBuffHandler* m_pBuffHandler = nullptr;
};
