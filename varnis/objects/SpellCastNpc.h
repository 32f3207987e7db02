// The caster of the NPCs: plays the attack the server reports and, when the
// attack fails, the NPC's stand keys.
#pragma once

#include <cstdint>

#include "NewSpellCast.h"

class CNpc;

class TNpcSpellCast : public TCommonSpellCast {
public:
    void Attach(CGameObjectBase* owner) override;
    void OnSpellStart(const SpellActionRecord& record) override;
    // Nothing in state 2; otherwise the stand keys and state 2.
    void OnSpellCastFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId,
                           uint32_t actionCode) override;

    // Turns the NPC to its current target and plays the key list.
    virtual int32_t FaceTargetAndPlay();
    virtual int32_t PlayCastKeys();
    // Stops the NPC first.
    virtual int32_t MoveAndPlayCastKeys();

    CNpc* GetNpc() const { return m_pNpc; }

protected:
    CNpc* m_pNpc = nullptr;
};
