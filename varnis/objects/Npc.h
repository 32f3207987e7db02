// The NPCs of the world: every NPC, monster and summoned creature the game
// server shows. The NPC follows the server's notices: it walks with its
// move commands, plays the animation of its state, shows combat numbers and
// battle reactions when the main player (or one of the misc spec's two
// target ids) is involved, plays its caster's keys, dies and plays an idle
// variation now and then while it stands idle. Its appear record stays in
// the object manager; the NPC reads it by its own id.
#pragma once

#include <cstdint>
#include <vector>

#include "AnimationKeys.h"
#include "GameObjectBase.h"
#include "KyvTime.h"

struct NpcInfoEntry;
class CNpcAnimator;
class CNpcComponent;
class CTransformComponent;
class IAnimationKey;

// What the NPC objects ask of the specs above this layer. The server shell
// binds them; unbound, no talk request goes out, no NPC list holds the main
// player and no partner has a record.
struct NpcSpecHooks {
    void (*pRequestTalk)(uint64_t npcId) = nullptr;
    bool (*pNpcListContains)(uint64_t npcId, uint64_t playerId) = nullptr;
    void (*pRemoveListEntry)(uint64_t npcId, uint64_t playerId) = nullptr;
    // The partner record of the owner: its mood value and bad state; false
    // for none.
    bool (*pGetPartnerState)(uint64_t ownerId, int32_t& mood, int32_t& badState) = nullptr;
};
void SetNpcSpecHooks(const NpcSpecHooks& hooks);
const NpcSpecHooks& GetNpcSpecHooks();

// The NPC's own states (the server's states map onto them).
enum ENpcState : int32_t {
    kNpcStateStand = 0,
    kNpcStateIdle = 1,
    kNpcStateWalk = 2,
    kNpcStateRun = 3,
    kNpcStateDead = 4,
};

// The record bytes the NPC reads besides those the manager reads.
enum : size_t { kNpcQuestMarkerOffset = 144, kNpcFacePlayerOffset = 145 };

class CNpc : public CGameObjectBase {
public:
    CNpc();
    ~CNpc() override;

    // --- game object slots ------------------------------------------------------
    uint32_t GetObjectKind() override { return kObjectKindNpc; }
    LTRESULT SetShadow(bool shadow) override;
    int32_t SetRenderStyles(const char* style0, const char* style1) override;
    // The throttled component update plays the buff effects.
    void PlayBuffEffects() override {}
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
    int32_t OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    int32_t OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                          const DamageRecord* damage) override;
    uint32_t OnObjectInitialUpdate(float parameter) override;
    uint32_t OnObjectUpdate() override;
    void OnMoveStateChanged(uint32_t eventCode) override;
    uint32_t OnEngineCode16() override;
    uint32_t OnModelStringKey(void* arguments, int32_t tracker) override;
    int32_t StartMove(const CMoveCommand& command) override;
    int32_t ApplyMoveCommand(const CMoveCommand& command) override;
    void SetDisplayed(bool displayed) override;

    void OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnNoEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnNoAction(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnHitReaction(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                       const DamageRecord* damage) override;

    // --- NPC slots -------------------------------------------------------------------
    // Plays "standby1" now and then while idle; 1 when the timer ran out.
    virtual int32_t UpdateIdleVariation();
    // The state of a server state; 0 and the current state change nothing.
    virtual int32_t SetStateFromServer(int32_t serverState);
    virtual int32_t PlayStateAnimation(int32_t state);
    virtual int32_t RefreshFromData();

    // --- what the specs, the manager and the caster call ---------------------------------
    // The first key restarts the animator with the flag, the others queue. 1.
    virtual int32_t PlayAnimationKeys(const std::vector<AnimationKeyRecord>& keys, int32_t firstKeyFlag);
    void ReplayStateAnimation();
    // The state of the server state, without animation; answers the state.
    virtual int32_t SetStateDirect(int32_t serverState);
    // Stops where the NPC stands (a type-9 command at its own position).
    virtual void MoveToOwnPosition();
    // Nothing shows an NPC's chant: the caster's call ends here.
    virtual void StartIntonate(uint32_t chantActionId) { (void)chantActionId; }
    bool IsDead() const { return m_nState == kNpcStateDead; }
    // The equip type of the current component's model (the NPC's action
    // kind); 0 without a component.
    virtual int32_t GetEquipType();
    void RefreshComponent();
    // Restarts the animator with the key; a null key does nothing.
    void PlayKey(const AnimationKeyRecord* key, int32_t flag);
    void SetState(int32_t state) { m_nState = state; }
    int32_t GetState() const { return m_nState; }
    int32_t OnDeathSequence();
    int32_t OnBuffChange(uint32_t subCode);
    // The move mode the server orders (1 walk, 2 run): kept as the movement
    // mode when it differs, so the next engine code 16 runs.
    virtual void ChangeMoveMode(uint32_t mode);
    void SetModelRate(float rate) { m_fModelRate = rate; }
    float GetModelRate() const { return m_fModelRate; }

    // --- reads ---------------------------------------------------------------------------
    const NpcInfoEntry* GetNpcData();
    CNpcAnimator* GetAnimator() const { return m_pAnimator; }
    CNpcComponent* GetNormalComponent() const { return m_pNormal; }
    CTransformComponent* GetTransformComponent() const { return m_pTransform; }
    uint32_t GetMovementMode() const { return m_nMovementMode; }
    bool IsIdleKeyPlaying() const { return m_bIdleKeyPlaying != 0; }
    const CCountdownTimer& GetIdleTimer() const { return m_IdleTimer; }

protected:
    // 1 the main player, 2 the second target id, 3 the third; 0 any other.
    static int32_t GetInvolvement(uint32_t attackerIdLow, uint32_t attackerIdHigh);
    bool HasBuffEffect(uint32_t effectType);
    int32_t ShowDamage(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount, const DamageRecord* damage,
                       const uint32_t styles[3]);
    // names[0] for the main player and the third target, names[1] for the
    // second.
    void PlayReaction(uint32_t attackerIdLow, uint32_t attackerIdHigh, const char* const names[2]);
    // At most once per 100 ms while the normal component has parts to build.
    void UpdateComponent();
    // Makes 'next' current: the old one lets go, the new one announces itself.
    void SwitchTo(IComponent* next);
    // The idle and move steps every kind takes after its own first step.
    void UpdateMotion();
    // Asks for the parts an update reads, at its start.
    void FetchUpdateParts() const;
    bool IsSelectedTarget();

    CNpcComponent* m_pNormal = nullptr;
    CTransformComponent* m_pTransform = nullptr;
    CNpcAnimator* m_pAnimator = nullptr;
    IAnimationKey* m_pKeyHandler = nullptr;
    int32_t m_nState = kNpcStateStand;
    CCountdownTimer m_IdleTimer;
    AnimationKeyRecord m_IdleKey;
    bool m_bIdleKeyBuilt = false;
    AnimationKeyRecord m_SavedKey;
    uint32_t m_bIdleKeyPlaying = 0;
    uint32_t m_nLastComponentUpdate = 0;
    uint32_t m_nMovementMode = 0;
    float m_fModelRate = 1.0f;
};
