// PLACEHOLDER. The main player's (server side) spell caster, which answers
// as a caster that never casts.
#pragma once

#include <cstdint>

#include "NewSpellCast.h"
#include "SpellCastPlayer.h"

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
