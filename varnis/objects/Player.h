// PLACEHOLDER. The base of the player objects (the main player and the other
// players), with the operations the specs and the server shell call, doing
// nothing until the player objects are built.
#pragma once

#include <cstdint>

#include "GameObjectBase.h"
#include "Movement.h"

class CPlayer : public CGameObjectBase {
public:
    uint32_t GetObjectKind() override { return kObjectKindPlayer; }
    // Cancels a running spell cast; the result of the cancel.
    virtual int32_t CancelSpellCast(int32_t reason) { (void)reason; return 0; }
    virtual void RemoveShadowEffect() {}
    virtual bool IsRiding() { return false; }
    // The mount while riding, else the player itself.
    virtual CGameObjectBase* GetMountOrSelf() { return this; }
    // The talisman object the player carries; null for none.
    virtual CGameObjectBase* GetTalismanObject() { return nullptr; }
    // The running movement's type (the mount's while riding); 0 for none.
    virtual uint32_t GetCurrentMoveType()
    {
        IMovement* movement = GetMountOrSelf()->GetCurrentMovement();
        return movement ? movement->GetMoveType() : 0;
    }
    // Engine seconds at which the auto-fly movement started its flight.
    virtual float GetAutoFlyStartTime() { return 0.0f; }
    // Not at rest and flying automatically (movement type 7).
    virtual bool IsInAutoFlyMovement()
    {
        IMovement* movement = GetCurrentMovement();
        return !GetMoveState()->IsIdle() && movement && movement->GetMoveType() == 7;
    }
    // The record of the player changed: one field (its first word) ...
    virtual void OnCharDataChanged(const struct CHAR_DATA& before, const struct CHAR_DATA& after, uint32_t firstWord)
    {
        (void)before, (void)after, (void)firstWord;
    }
    // ... or the whole record, which the player applies to itself.
    virtual void ApplyCharData() {}

    // The main player's operations behind the client's input.
    virtual void RequestSpell(uint32_t spellId, uint64_t targetId) { (void)spellId, (void)targetId; }
    // Walking to a dropped item; 0 stops.
    virtual void WalkToItem(uint64_t itemId) { (void)itemId; }
    virtual void StopSpellCast() {}
    // The spell caster's cast state; 5 keeps a cast through movement input.
    virtual int32_t GetCastState() { return 0; }
    virtual void SetCasterFlag(bool set) { (void)set; }

    // The mount while riding; null on foot.
    virtual CGameObjectBase* GetMount() { return nullptr; }
    // Set while a conditional key list of more than one key plays: a lone
    // conditional key may then cut in.
    bool GetKeySequenceFlag() const { return m_bKeySequence; }
    void SetKeySequenceFlag(bool set) { m_bKeySequence = set; }

    // ---- PLACEHOLDER: what the model string keys read of the player's spell
    // caster and weapon (to be merged into the player object's own) ----------
    // The animation names of the caster's chant and cast; null for none.
    virtual const char* GetIntonateName() { return nullptr; }
    virtual const char* GetCastName() { return nullptr; }
    // The caster data's spell id, spell template id and effect target id.
    virtual uint32_t GetCastSpellId() { return 0; }
    virtual uint32_t GetCastSpellTemplateId() { return 0; }
    virtual uint64_t GetCastEffectTargetId() { return 0; }
    // The hand type (0-4) of the weapon held; 0 in a buff shape.
    virtual int32_t GetWeaponHand() { return 0; }
    // The main player's walk to an object, stopping at that distance from
    // the destination (CServerPlayer's).
    virtual void WalkToObject(uint64_t objectId, const LTVector& destination, float stopDistance)
    {
        (void)objectId, (void)destination, (void)stopDistance;
    }
    // ---- end of PLACEHOLDER ---------------------------------------------------

private:
    bool m_bKeySequence = false;
};
