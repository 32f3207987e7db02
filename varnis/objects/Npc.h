// PLACEHOLDER. The base of the NPC objects, with the operations the specs
// and the object manager call, doing nothing until the NPC objects are built.
#pragma once

#include <cstdint>
#include <vector>

#include "AnimationKeys.h"
#include "GameObjectBase.h"
#include "SpellCastNpc.h"

class CNpc : public CGameObjectBase {
public:
    // PLACEHOLDER: every NPC owns its spell caster.
    CNpc()
    {
        SetSpellCaster(new TNpcSpellCast());
        m_pSpellCast->Attach(this);
    }

    // Switches the NPC's move mode when it differs from the current one.
    virtual void ChangeMoveMode(uint32_t mode) { (void)mode; }
    // Takes the server's state without playing its change.
    virtual void SetStateDirect(uint8_t state) { m_nServerState = state; }
    uint8_t GetServerState() const { return m_nServerState; }
    void SetModelRate(float rate) { m_fModelRate = rate; }
    float GetModelRate() const { return m_fModelRate; }

    // PLACEHOLDER: the current component's equip type, which picks the
    // caster's keys.
    virtual int32_t GetEquipType() { return 0; }
    // PLACEHOLDER: the chant of a spell the NPC starts.
    virtual void StartIntonate(uint32_t chantActionId) { (void)chantActionId; }
    // PLACEHOLDER: the first key restarts the animator with the flag, the
    // others are queued; 1.
    virtual int32_t PlayAnimationKeys(const std::vector<AnimationKeyRecord>& keys, uint32_t firstKeyFlag)
    {
        (void)keys, (void)firstKeyFlag;
        return 1;
    }
    // PLACEHOLDER: stops the NPC where it stands.
    virtual void MoveToOwnPosition() {}
    // PLACEHOLDER: the NPC is in its dead state.
    virtual bool IsDead() { return false; }

private:
    uint8_t m_nServerState = 0;
    float m_fModelRate = 1.0f;
};
