// The main player: the player this client plays. Beyond every player it
// owns the server-side buff handler and spell caster, reports each phase of
// its own movement to the game server, carries out the follow and pickup
// orders, lifts itself out of a stuck automatic path, selects whoever
// attacks it, and tells the client module when it dies, revives, mounts or
// changes shape.
#pragma once

#include <cstdint>

#include "KyvTime.h"
#include "Player.h"

class TServerSpellCast;
struct SpellActionRecord;

class CServerPlayer : public CPlayer {
public:
    CServerPlayer();

    uint32_t OnUpdate() override;
    uint32_t GetObjectKind() override { return kObjectKindServerPlayer; }
    void SetVisible(bool visible) override;
    int32_t OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    int32_t OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    int32_t OnDamageFlag4(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    void OnMoveStateChanged(uint32_t code) override;
    int32_t StartMove(const CMoveCommand& command) override;
    int32_t ApplyMoveCommand(const CMoveCommand& command) override;
    void OnCharDataChanged(const CHAR_DATA& before, const CHAR_DATA& after, uint32_t field) override;
    int32_t OnPlayerEvent(uint32_t event, uint32_t value) override;
    int32_t OnBuffEvent(uint32_t code) override;
    void OnDied() override;
    void OnRevived() override;

    void OnIntonateBegin(const IntonateRecord& record) override;
    void OnIntonateEnd(const IntonateRecord& record) override;
    void OnSpellStart(const SpellActionRecord& record) override;
    void OnSpellCastFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId,
                           uint32_t actionCode) override;
    void OnTargetDodged(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId) override;
    void OnTargetMissed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId) override;
    void OnTargetNoAction(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId) override;
    void OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnNoEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnNoAction(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnHitReaction(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                       const DamageRecord* damage) override;

    // The server shell's spell requests.
    void RequestSpell(uint32_t spellId, uint64_t targetId) override;
    void WalkToItem(uint64_t itemId) override { SetPickupTarget(itemId); }
    void StopSpellCast() override;
    int32_t GetCastState() override;
    void SetCasterFlag(bool set) override
    {
        if (set)
            EnableCasterSwitch();
        else
            DisableCasterSwitch();
    }

    // --- orders -----------------------------------------------------------------------
    void SetFollowTarget(uint64_t id) { m_nFollowTarget = id; }
    uint64_t GetFollowTarget() const { return m_nFollowTarget; }
    int32_t StopFollow();
    void SetPickupTarget(uint64_t id);
    uint64_t GetPickupTarget() const { return m_nPickupTarget; }
    void StopMoving();
    int32_t WalkToObject(uint64_t objectId, const LTVector& destination, uint32_t stopDistance);
    int32_t StartCastApproach();
    int32_t InterruptFollowOnCast(const SpellActionRecord& record);
    void EnableCasterSwitch();
    void DisableCasterSwitch();
    void SetStoredValue(uint32_t value) { m_nStoredValue = value; }
    uint32_t GetStoredValue() const { return m_nStoredValue; }

    // One of the buff states 10, 109, 110, 111, 113, 114 stops every order.
    bool CanAct();
    void UpdatePickup();
    void UpdateFollow();
    void CheckAutoPathStuck();
    void ReportMovement(uint32_t code);
    void ResumeMovement(uint32_t code, const CMoveState& copy, uint32_t moveType, const LTVector& direction);
    void OnAttacked(uint64_t attackerId);
    void SuspendDoubleExp();
    void ResumeDoubleExp();
    bool IsDoubleExpSuspended() const { return m_bDoubleExpSuspended != 0; }

    // {7, INLMSG_AUTOPATH_RESPONSE, 1 bit flag} to every client.
    static void SendAutoPathResponse(bool arrived);

private:
    TServerSpellCast* GetServerCaster();
    // The battle-effect notice: unless buff state 10 is set, the effect
    // (and "dodge" when asked); then the attacker is answered.
    void OnBattleEffect(const char* effect, bool dodge, uint32_t attackerIdLow, uint32_t attackerIdHigh);
    int32_t OnDamageShown(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage, uint32_t style);
    void InterruptFollow();
    void NotifyCameraBinding();

    uint32_t m_nStoredValue = 0;
    uint64_t m_nPickupTarget = 0;
    uint64_t m_nFollowTarget = 0;
    float m_fLastFollowRequest = 0.0f;
    uint32_t m_bCanAct = 1;
    CCountdownTimer m_StuckTimer;
    LTVector m_StuckCheckPosition;
    uint8_t m_bDoubleExpSuspended = 0;
};

// The movement report both the main player and its horse send: the phase
// of the owner's movement to the game server. With 'landing' set, a
// finished flight reports the record's landing point as its position
// (the horse), else the owner is first placed there when it flew freely.
void ReportOwnMovement(CGameObjectBase* owner, uint32_t code, bool reportLandingPoint);

// A landing with a move mode or a deferred automatic path starts the next
// movement; true when one started (no report then). The horse keeps flag
// word 0 for the resumed path and ignores its result.
bool ResumeAfterLanding(CGameObjectBase* owner, bool horse);
