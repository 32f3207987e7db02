// The casters of player characters: TPlayerSpellCast turns the server's
// chant, start and failure notices into the player's animation keys and
// keeps the hit schedule of multi-hit actions; TOtherPlayerSpellCast is the
// caster of the other players. The main player's caster derives from
// TPlayerSpellCast as well and adds the requests to the server.
#pragma once

#include <cstdint>

#include "NewSpellCast.h"

class CPlayer;

// A spell the caster aims at a target: its template exists, iEffectOptTypeA
// is 1 and iEffectTargetTypeA is 3.
bool IsTargetedSpell(uint32_t spellId);
// 0 for no target (id 0) or a living one; 1 for an id without an object, a
// dead player or a dead NPC.
int32_t CheckSpellTarget(uint64_t targetId);
// The attack animation of an action on a player with its weapon: the
// action's FireAction as it stands (behave type 0) or filled into the
// weapon's pattern with the variant 1 (type 1), 1 or 2 at random (type 2) or
// the next combo index of the data (type 3; 1 without data). Null for other
// behave types, an unknown action or a weapon without a pattern.
const char* GetPlayerActionName(CPlayer* player, CCommonSpellCasterData* data, uint32_t actionId);
// The cast key of an action {8, none, action name, its length}, or {13, move
// key of the player's move state, action name, length} while the player
// moves. False when the action has no name.
bool MakeCastKey(AnimationKeyRecord& key, CPlayer* player, CCommonSpellCasterData* data, uint32_t actionId);
// The chant key of an action {10, none, action name, 0}; the caller adds the
// state flag 0x10. False when the action has no name.
bool MakeChantKey(AnimationKeyRecord& key, CPlayer* player, CCommonSpellCasterData* data, uint32_t actionId);
// The idle key of a running cast: the chant key of the spell's chant action
// (its SpellTemplate's iChantActionId); the caller adds the state flag 0x10.
// False for an unknown spell or an action without a name.
bool MakeCastIdleKey(AnimationKeyRecord& key, CPlayer* player, CCommonSpellCasterData* data, uint32_t spellId);
// The looping ready key of the player's weapon.
bool MakeReadyKey(AnimationKeyRecord& key, CPlayer* player);

class TPlayerSpellCast : public TCommonSpellCast {
public:
    TPlayerSpellCast();
    ~TPlayerSpellCast() override;

    void Attach(CGameObjectBase* owner) override;
    void OnChantStart(const IntonateRecord& record) override;
    void OnChantEnd(const IntonateRecord& record) override;
    void OnSpellStart(const SpellActionRecord& record) override;
    // Aborts with option 0.
    void OnSpellCastFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId,
                           uint32_t actionCode) override;
    // The other players' update: consumes one due hit of the running cast.
    int32_t Update() override;
    void Abort(uint32_t option) override;
    const char* GetChantKeyName() override { return m_pChantKeyName; }
    const char* GetCastKeyName() override { return m_pCastKeyName; }

    // The animation timer of the main player's caster ran out.
    virtual void OnAnimTimeOut() {}
    // Halts the player for a cast unless bit 0 of the option word is set; 0
    // without a player.
    virtual int32_t StopForCast();
    // Plays the key list (facing a targeted spell's target while standing)
    // and enters the combat stance; 0 without a player.
    virtual int32_t PlayCastKeys();
    // Plays the keys that end a cast and returns to state 2.
    virtual int32_t PlayEndKeys();
    // Queues the chant key and keeps its name; plays nothing.
    virtual int32_t PlayChantKeys();
    virtual int32_t MoveToTarget() { return 0; }
    // Starts the hit schedule: three thirds of the duration for behave type
    // 3, else the one duration.
    virtual void SetupCastTiming(uint32_t behaveType, uint32_t duration);
    // Forgets the running chant or cast and plays the end keys.
    virtual void Reset();

    // Empties the key list and queues the cast key and the ready key of an
    // action; the cast key's length in ms, 0 when no key was built.
    uint32_t BuildCastKeys(uint32_t actionId);
    // Counts the schedule's front hit as due once its time has come.
    void AdvanceHitSchedule();
    void ResetHitSchedule();

    CPlayer* GetPlayer() const { return m_pPlayer; }

protected:
    const char* m_pChantKeyName = nullptr;
    const char* m_pCastKeyName = nullptr;
    CPlayer* m_pPlayer = nullptr;
};

// The caster of another player: plays its chant at once unless an attack
// animation still runs.
class TOtherPlayerSpellCast : public TPlayerSpellCast {
public:
    int32_t PlayChantKeys() override;
};
