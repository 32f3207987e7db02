// The common base of every player character in the world, the main player
// (CServerPlayer) and the other players (COtherPlayer): three appearance
// components of which one is current (the body, a buff shape, a fashion),
// the weapon holder, the animator, the movements, the combat stance, the
// buff events that wait for the character record, and the links to the
// horse it rides and the talisman beside it. The character record stays in
// the object manager; the player reads it by its own id.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "AnimationKeys.h"
#include "GameObjectBase.h"
#include "Movement.h"

struct CHAR_DATA;
class CPlayerAnimator;
class CPlayerComponent;
class CPlayerWeapon;
class CTransformComponent;
class CTimer;
struct FlightDisplayTemplate;

// What the player objects ask of the specs above this layer. The server
// shell binds them at start-up; an unbound hook answers as if nothing were
// set (no buff, no target, no move mode) and sends nothing.
struct PlayerSpecHooks {
    bool (*pHasBuffEffect)(uint64_t objectId, uint32_t effectType) = nullptr;
    // The main player's buff states.
    bool (*pHasBuffState)(uint32_t state) = nullptr;
    bool (*pHasBuff)(uint64_t objectId, uint32_t buffId) = nullptr;
    uint64_t (*pGetSecondTargetId)() = nullptr;
    uint64_t (*pGetThirdTargetId)() = nullptr;
    uint32_t (*pGetMoveMode)() = nullptr;
    // False when no direction is stored.
    bool (*pGetMoveDirection)(LTVector& direction) = nullptr;
    void (*pRefreshVisibility)() = nullptr;
    void (*pViewOtherStall)(uint32_t charId) = nullptr;
    void (*pSendMoveForward)(const LTVector& position, const LTVector& target) = nullptr;
    void (*pSendStopMove)(const LTVector& position) = nullptr;
    void (*pSendJump)(const LTVector& position, const LTVector& target) = nullptr;
    void (*pSendFlightArrive)(uint32_t flightId, uint32_t mapKey, const LTVector& position, float value) = nullptr;
    // An emote of the main player is in progress, and its reset request.
    bool (*pIsEmoting)() = nullptr;
    void (*pSendEmotionReset)() = nullptr;
    // -1 without the double-experience and guide specs, else whether double
    // experience runs.
    int32_t (*pGetDoubleExpRunning)() = nullptr;
    void (*pSendDoubleExpOperation)(uint32_t value) = nullptr;
    void (*pSendQuestOperate)(uint32_t value) = nullptr;
    void (*pRequestItemAction)(uint64_t itemId) = nullptr;
    // Milliseconds left of the main player's cool-down of a spell; 0 when
    // none runs.
    uint32_t (*pGetCooldownRemaining)(uint32_t spellId) = nullptr;
    // The main player's cast request: the spell's node, the target and the
    // facing angle in radians.
    void (*pRequestCastSpell)(uint32_t nodeId, uint64_t targetId, float facing) = nullptr;
};
void SetPlayerSpecHooks(const PlayerSpecHooks& hooks);
const PlayerSpecHooks& GetPlayerSpecHooks();

// Console variable "ShowFashion" allows it (missing or exactly 1.0), the
// Attachment record exists and its model file opens.
bool CanShowFashion(uint32_t attachmentId);

// The component types a player uses.
enum : uint32_t { kPlayerBodyComponent = 1, kPlayerShapeComponent = 4, kPlayerFashionComponent = 5 };

class CPlayer : public CGameObjectBase {
public:
    CPlayer();
    ~CPlayer() override;

    // --- game object slots ------------------------------------------------------
    uint32_t OnUpdate() override;
    uint32_t GetObjectKind() override { return kObjectKindPlayer; }
    bool IsFemale() override;
    void GetPosition(LTVector& position) override;
    void SetPosition(const LTVector& position) override;
    void MoveTo(const LTVector& position) override;
    void GetRotation(LTRotation& rotation) override;
    void SetRotation(const LTRotation& rotation) override;
    int32_t FaceObject(CGameObjectBase* other) override;
    LTRESULT SetShadow(bool shadow) override;
    int32_t SetRenderStyles(const char* style0, const char* style1) override;
    int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message) override;
    void ForwardToSpellCaster(uint32_t value) override;
    void OnMoveStateChanged(uint32_t code) override;
    void OnBodyComponentSwitched(uint32_t oldType, uint32_t newType) override;
    uint32_t OnObjectInitialUpdate(float parameter) override;
    uint32_t OnModelStringKey(void* arguments, int32_t value) override;
    void RefreshStateAnimation() override;
    void OnRevive() override;
    void SetDisplayed(bool displayed) override;
    CMoveState* GetMoveState() override;

    void OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId) override;
    void OnHitReaction(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                       const DamageRecord* damage) override;

    // --- player slots -------------------------------------------------------------
    // One changed field of the character record (its first word).
    virtual void OnCharDataChanged(const CHAR_DATA& before, const CHAR_DATA& after, uint32_t field);
    // The running movement's type (the horse's while mounted); 0 for none.
    uint32_t GetCurrentMoveType() override;
    virtual int32_t GetMoveStateCode();
    virtual void GetMoveTarget(LTVector& target);
    virtual int32_t StopMoveInPlace(uint32_t flags);
    virtual void RemoveShadowEffect();
    virtual int32_t OnPlayerEvent(uint32_t event, uint32_t value);
    virtual int32_t AnswerOne(uint32_t id, HOBJECT sender, IMessageReader* message);
    virtual int32_t OnBuffEvent(uint32_t code);
    virtual void UpdateBody();
    virtual void OnDied();
    virtual void OnRevived() {}
    virtual void OnCombatTimeout();

    // Operations the specs and the server shell call on any player; the
    // main player's own ones do nothing on other players.
    // Cancels the running cast; 1 when there was a caster.
    virtual int32_t CancelSpellCast(int32_t reason);
    virtual bool IsRiding() { return IsMounted(); }
    // The mount while it exists, else the player itself.
    virtual CGameObjectBase* GetMountOrSelf();
    virtual CGameObjectBase* GetTalismanObject() { return GetTalisman(); }
    // Engine seconds at which the current flight started.
    virtual float GetAutoFlyStartTime();
    virtual bool IsInAutoFlyMovement();
    // Applies the whole record the object manager keeps for the player.
    virtual void ApplyCharData();
    virtual void RequestSpell(uint32_t spellId, uint64_t targetId) { (void)spellId, (void)targetId; }
    // Walks to a dropped item and picks it up; 0 stops.
    virtual void WalkToItem(uint64_t itemId) { (void)itemId; }
    virtual void StopSpellCast() {}
    virtual int32_t GetCastState() { return 0; }
    virtual void SetCasterFlag(bool set) { (void)set; }
    // The horse object while it exists; null on foot.
    virtual CGameObjectBase* GetMount();
    // The auto-attack switch the console sets.
    void SetAutoAttackOff(bool off) { m_bAutoAttackOff = off; }
    bool IsAutoAttackOff() const { return m_bAutoAttackOff; }

    // --- record, appearance, talisman ------------------------------------------------
    const CHAR_DATA* GetCharData();
    void RefreshAppearance(const CHAR_DATA& record);
    bool ApplyFashion(uint32_t attachmentId);
    void SetFashionModel(uint32_t attachmentId);
    int32_t SetTalisman(uint32_t itemId);
    int32_t RemoveTalisman();
    CGameObjectBase* GetTalisman();
    void OnLevelChanged();
    void OnStateChanged(int32_t oldState, int32_t newState);
    void OnMoveSpeedChanged();
    void TakeDeadPose();

    // --- mounts -----------------------------------------------------------------------
    int32_t SetMount(uint32_t rideId);
    int32_t Dismount();
    bool IsMounted() const { return m_nRideId != 0; }
    uint32_t GetRideId() const { return m_nRideId; }
    uint64_t GetMountId() const { return m_nMountId; }

    // --- state ------------------------------------------------------------------------
    bool IsDead();
    bool IsInJumpMovement();
    bool IsInSpecialMoveState();
    bool IsNotInMoveState3();
    float GetMoveSpeed();
    uint32_t GetBodyType();
    virtual int32_t GetWeaponHand();
    bool IsReady() const { return m_bReady != 0; }
    bool IsInShape() { return GetBodyType() == kPlayerShapeComponent; }
    size_t GetQueuedBuffEventCount() const { return m_BuffEvents.size(); }
    uint32_t GetTalismanItemId() const { return m_nTalismanItemId; }
    uint64_t GetTalismanId() const { return m_nTalismanId; }
    bool IsInCombatStance() const { return m_bCombatStance != 0; }

    // --- combat stance and weapon --------------------------------------------------------
    void EnterCombatStance();
    void DrawWeapon();
    void SheathWeapon();

    // --- animation and action lock ---------------------------------------------------------
    int32_t PlayKeys(const std::vector<AnimationKeyRecord>& keys, bool flag);
    // 0 for no key.
    int32_t PlayKey(const AnimationKeyRecord* key);
    void ClearActionLock() { m_nActionLockStart = m_nActionLockDuration = 0; }
    void SetActionLock(uint32_t start, uint32_t duration)
    {
        m_nActionLockStart = start;
        m_nActionLockDuration = duration;
    }
    uint32_t GetActionLockRemaining();
    // 0 while no action lock is set.
    uint32_t GetActionLockStart() const { return m_nActionLockStart; }
    // Set while a conditional key list of more than one key plays: a lone
    // conditional key may then cut in.
    bool GetKeySequenceFlag() const { return m_bKeySequence; }
    void SetKeySequenceFlag(bool set) { m_bKeySequence = set; }
    void SetKeySequenceFlag(uint32_t playFlag, uint32_t keyCount)
    {
        m_bKeySequence = playFlag != 0 && keyCount != 1;
    }

    // --- spell caster reads -------------------------------------------------------------------
    virtual const char* GetIntonateName();
    virtual const char* GetCastName();
    virtual uint32_t GetCastSpellId();
    virtual uint32_t GetCastSpellTemplateId();
    uint64_t GetCastTargetId();
    virtual uint64_t GetCastEffectTargetId();

    // --- movement reads -------------------------------------------------------------------------
    std::vector<LTVector>& GetMovePathNodes();
    uint32_t GetFlightId();
    float GetMoveElapsed();

    // --- parts ------------------------------------------------------------------------------------
    CPlayerAnimator* GetAnimator() const { return m_pAnimator; }
    CPlayerWeapon* GetWeapon() const { return m_pWeapon; }
    CPlayerComponent* GetBodyComponent() const { return m_pBody; }
    CTransformComponent* GetShapeComponent() const { return m_pShape; }
    CTransformComponent* GetFashionComponent() const { return m_pFashion; }
    void SetBodyBuildInterval(uint32_t ms) { m_nBodyBuildInterval = ms; }

protected:
    // Whether this object has a buff of that effect type.
    bool HasBuffEffect(uint32_t effectType);
    // The horse while it exists.
    CGameObjectBase* ExistingMount() { return GetMount(); }
    // The running movement of the horse while mounted, else the own.
    IMovement* GetActiveMovement();
    void PlayFlightKey(const FlightDisplayTemplate& record);
    void SwitchTo(IComponent* next);
    void AppearanceRule(uint32_t field, const CHAR_DATA& before, const CHAR_DATA& after, int32_t oldValue,
                        int32_t newValue);
    // The type-6 command with flag word 4 at the main player's own position
    // that leaves a dead target.
    static void StopMainPlayerAtTarget(CPlayer* mainPlayer);
    void OnCombatTimer(CTimer* timer);

    CPlayerComponent* m_pBody = nullptr;
    CTransformComponent* m_pShape = nullptr;
    CTransformComponent* m_pFashion = nullptr;
    CPlayerWeapon* m_pWeapon = nullptr;
    CPlayerAnimator* m_pAnimator = nullptr;
    bool m_bKeySequence = false;
    uint32_t m_nActionLockStart = 0;
    uint32_t m_nActionLockDuration = 0;
    uint8_t m_bCombatStance = 0;
    CTimer* m_pCombatTimer = nullptr;
    std::vector<uint32_t> m_BuffEvents;
    uint32_t m_nLastBodyBuild = 0;
    uint32_t m_nBodyBuildInterval = 330;
    uint32_t m_bReady = 0;
    uint32_t m_nRideId = 0;
    uint64_t m_nMountId = 0;
    uint32_t m_nTalismanItemId = 0;
    uint64_t m_nTalismanId = 0;
    bool m_bAutoAttackOff = false;
};
