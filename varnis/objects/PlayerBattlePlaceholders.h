// PLACEHOLDER. The buff handlers the player objects own: the main player's
// (server side) and the other players'. Each answers as a handler without
// buffs.
#pragma once

#include <cstdint>

#include "BuffHandler.h"
#include "NewSpellCast.h"
#include "SpellCastPlayer.h"

// PLACEHOLDER: a buff handler without buffs.
class CPlayerBuff : public IBuffHandler {
public:
    void Attach(CGameObjectBase* owner) override { m_pOwner = owner; }
    uint32_t GetHandlerKind() override { return 1; }
    int32_t OnBuffAdded(uint32_t) override { return 0; }
    int32_t OnBuffRefreshed(uint32_t) override { return 0; }
    int32_t OnBuffRemoved(uint32_t) override { return 0; }
    int32_t OnBuffsRefreshed() override { return 0; }
    float GetRateBonus() override { return 1.0f; }
    int32_t GetModelOverride() override { return -1; }
    int32_t GetSecondModelOverride() override { return -1; }
    const char* GetAnimationOverride() override { return nullptr; }
    void SetSecondModelInEffect(int32_t) override {}
    int32_t GetSecondModelInEffect() override { return -1; }
    void SetAnimationInEffect(const char*) override {}
    const char* GetAnimationInEffect() override { return ""; }
    int32_t GetModelInEffect() override { return -1; }
    void SetModelInEffect(int32_t) override {}
    void PlayBuffEffects() override {}
    void ShowBuffEffects(bool) override {}
    const BuffPresent* FindBuffRecord(uint32_t, uint32_t, uint32_t) override { return nullptr; }

protected:
    CGameObjectBase* m_pOwner = nullptr;
};

class CServerPlayerBuff : public CPlayerBuff {};
class COtherPlayerBuff : public CPlayerBuff {};
