// PLACEHOLDER. The spell casters the player objects own: the main player's
// (server side) and the other players'. Each answers as a caster that never
// casts.
#pragma once

#include <cstdint>

#include "NewSpellCast.h"

// PLACEHOLDER: the main player's spell caster.
class TServerSpellCast : public TCommonSpellCast {
public:
    virtual void StopCast() {}
    virtual void RequestSpell(uint32_t spellId, uint64_t targetId) { (void)spellId, (void)targetId; }
    virtual void BeginActionCast(const SpellActionRecord& record) { (void)record; }
    virtual void OnTargetFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId)
    {
        OnSpellCastFailed(targetIdLow, targetIdHigh, spellId, 3);
    }
    void SetSwitch(uint8_t on) { m_bSwitch = on; }
    uint8_t GetSwitch() const { return m_bSwitch; }

private:
    uint8_t m_bSwitch = 0;
};

// PLACEHOLDER: the other players' spell caster.
class TOtherPlayerSpellCast : public TCommonSpellCast {};

// PLACEHOLDER: the NPCs' spell caster, which never casts.
class TNpcSpellCast : public TCommonSpellCast {};
