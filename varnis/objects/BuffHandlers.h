// The buff handlers: the common one (CBaseBuffHandler) and its kinds for the
// NPCs (CNpcBuff), the player figures shown in windows (CPlayerBuff), the
// main player (CServerPlayerBuff) and the other players (COtherPlayerBuff).
// Each keeps copies of the owner's buffs that change its look, in the order
// they came, and the names of the effects it runs; the buff state itself
// stays in the buff spec, reached through BuffSpecHooks.
//
// The owner hears of every change as the object message {113, code}:
//   1/2   buff 300008 came / went (players)
//   3     a replacement model is in force     4  the last one ended
//   5     the second model to show changed    6  the second model ended
//   7     a scale buff came or went
//   8     the animation to show changed       9  the animation ended
//   10/11 the form model is to be applied / removed (players)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BuffHandler.h"
#include "BuffInfo.h"
#include "ltbasedefs.h"

// What the handlers ask of the buff spec above this layer. The server shell
// binds them at start-up; unbound, the handlers see no buffs and no spec.
struct BuffSpecHooks {
    // The spec's record of the object's buff; null when it holds none.
    const CBuffInfo* (*pFindBuff)(uint64_t objectId, uint32_t buffId) = nullptr;
    // How many of the object's buffs have the effect type; -1 when there is
    // no buff spec.
    int32_t (*pCountBuffEffect)(uint64_t objectId, uint32_t effectType) = nullptr;
};
void SetBuffSpecHooks(const BuffSpecHooks& hooks);
const BuffSpecHooks& GetBuffSpecHooks();

// The owner notices of the handlers (object message 113).
enum EBuffNotice : uint32_t {
    kBuffNoticeGlowOn = 1,
    kBuffNoticeGlowOff = 2,
    kBuffNoticeModel = 3,
    kBuffNoticeModelEnd = 4,
    kBuffNoticeSecondModel = 5,
    kBuffNoticeSecondModelEnd = 6,
    kBuffNoticeScale = 7,
    kBuffNoticeAnimation = 8,
    kBuffNoticeAnimationEnd = 9,
    kBuffNoticeFormModel = 10,
    kBuffNoticeFormModelEnd = 11,
};

class CBaseBuffHandler : public IBuffHandler {
public:
    CBaseBuffHandler() = default;
    ~CBaseBuffHandler() override = default;
    CBaseBuffHandler(const CBaseBuffHandler&) = delete;
    CBaseBuffHandler& operator=(const CBaseBuffHandler&) = delete;

    void Attach(CGameObjectBase* owner) override;
    uint32_t GetHandlerKind() override { return 0; }
    int32_t OnBuffAdded(uint32_t buffId) override;
    int32_t OnBuffRefreshed(uint32_t) override { return 1; }
    int32_t OnBuffRemoved(uint32_t buffId) override;
    int32_t OnBuffsRefreshed() override { return 1; }
    float GetRateBonus() override;
    int32_t GetModelOverride() override;
    int32_t GetSecondModelOverride() override;
    const char* GetAnimationOverride() override;
    void SetSecondModelInEffect(int32_t modelId) override { m_nSecondModelInEffect = modelId; }
    int32_t GetSecondModelInEffect() override { return m_nSecondModelInEffect; }
    void SetAnimationInEffect(const char* name) override { m_AnimationInEffect = name ? name : ""; }
    const char* GetAnimationInEffect() override { return m_AnimationInEffect.c_str(); }
    int32_t GetModelInEffect() override { return m_nModelInEffect; }
    void SetModelInEffect(int32_t modelId) override { m_nModelInEffect = modelId; }
    void PlayBuffEffects() override;
    void ShowBuffEffects(bool show) override;
    const BuffPresent* FindBuffRecord(uint32_t ownerIdLow, uint32_t ownerIdHigh, uint32_t buffId) override;
    // Forgets the first kept copy of the buff.
    virtual void RemoveBuff(uint32_t buffId);

    // The render styles of the newest kept buff that carries a pair; false
    // when none does.
    bool GetRenderStyleOverride(std::string& style0, std::string& style1);

    CGameObjectBase* GetOwner() const { return m_pOwner; }
    const std::vector<CBuffInfo>& GetKeptBuffs() const { return m_Buffs; }
    const std::vector<std::string>& GetPendingEffects() const { return m_PendingEffects; }
    const std::vector<std::string>& GetRunningEffects() const { return m_RunningEffects; }

protected:
    // Sends the owner the object message {113, code}.
    void NotifyOwner(uint32_t code);
    uint64_t GetOwnerId() const;
    // The newest kept buff whose look has one of the bits; null when none.
    const BuffPresent* FindNewestPresent(uint32_t affectBits) const;
    // How many kept buffs with the effect bit name the effect.
    size_t CountEffectUsers(const char* effectName) const;
    void StartEffect(const char* effectName);
    void StopEffect(const char* effectName);
    // Starts the effect of every kept buff again (each effect once).
    void RestartEffects();

    CGameObjectBase* m_pOwner = nullptr;
    HOBJECT m_hOwner = nullptr;
    uint8_t m_bEffectsShown = 1;
    std::string m_AnimationInEffect;
    // What GetAnimationOverride answered last.
    std::string m_AnimationOverride;
    int32_t m_nModelInEffect = -1;
    int32_t m_nSecondModelInEffect = -1;
    std::vector<CBuffInfo> m_Buffs;
    std::vector<std::string> m_PendingEffects;
    std::vector<std::string> m_RunningEffects;
};

class CNpcBuff : public CBaseBuffHandler {
public:
    uint32_t GetHandlerKind() override { return 4; }
};

// The players' handler: the common rules, the talisman glow of buff 300008
// and the form models (a look bit of 0x80 or above; buffs of effect type
// 202 hold the form off while they last).
class CPlayerBuff : public CBaseBuffHandler {
public:
    uint32_t GetHandlerKind() override { return 1; }
    int32_t OnBuffAdded(uint32_t buffId) override;
    void RemoveBuff(uint32_t buffId) override;
};

class CServerPlayerBuff : public CPlayerBuff {
public:
    uint32_t GetHandlerKind() override { return 2; }
};

class COtherPlayerBuff : public CPlayerBuff {
public:
    uint32_t GetHandlerKind() override { return 3; }
};
