// The base of every game object the module places in the engine's world: it
// ties the engine object to the game's 64-bit object id and an owner id, owns
// the battle parts (buff handler, spell caster) and the movement factory,
// keeps the render style pair, the scale and the looped effects, measures
// every update how far the object is from the main player and how it lies in
// the camera's view, and turns the engine's numbered messages and the game's
// object messages into named handlers the kinds override.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BattleObj.h"
#include "ObjRefReceiver.h"
#include "MoveState.h"
#include "ltserverobj.h"

struct CMoveCommand;
class CMovementFactory;
class IMessageReader;
class IMovement;
class INewSpellCast;
class CCommonSpellCasterData;
// An object's appearance component (the shared module's Component.h).
class IComponent;

// The kinds GetObjectKind answers.
enum EGameObjectKind : uint32_t {
    kObjectKindBase = 0, // items and talismans too
    kObjectKindPlayer = 1,
    kObjectKindOtherPlayer = 2,
    kObjectKindServerPlayer = 3,
    kObjectKindNpc = 4,
    kObjectKindActiveModel = 5,
    kObjectKindMount = 6,
    kObjectKindGuiPlayer = 7,
    kObjectKindGuiNpc = 8,
    kObjectKindAttachment = 9,
};

// The id and owner fields travel in game object messages; the engine codes
// are those of ILTBaseClass's entry points.
class CGameObjectBase : public BaseClass, public ILTObjRefReceiver, public IBattleObj {
public:
    CGameObjectBase();
    ~CGameObjectBase() override;

    uint32_t EngineMessageFn(uint32_t code, void* data, float parameter) override;
    uint32_t ObjectMessageFn(HOBJECT sender, IMessageReader* message) override;
    uint32_t OnUpdate() override;
    void OnLinkBroken(LTObjRefNotifier* reference, HOBJECT object) override;

    virtual HOBJECT GetHandle() { return m_hObject; }
    virtual uint32_t GetObjectKind() { return kObjectKindBase; }
    virtual bool IsFemale() { return false; }
    virtual void GetPosition(LTVector& position);
    virtual void SetPosition(const LTVector& position);
    virtual void MoveTo(const LTVector& position);
    virtual void GetRotation(LTRotation& rotation);
    virtual void SetRotation(const LTRotation& rotation);
    virtual int32_t FaceObject(CGameObjectBase* other);
    virtual void SetVisible(bool visible);
    // Replaces the object's added effect (the socket effects of the part
    // "fx_add_": the glow of an equipment attribute) by that of the
    // attribute; 0 changes nothing.
    virtual void SetAddedEffect(uint32_t attributeId);
    virtual LTRESULT SetShadow(bool shadow);
    virtual int32_t SetRenderStyles(const char* style0, const char* style1);
    virtual int32_t SetScale(const LTVector& scale);
    virtual int32_t OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message);
    virtual void ForwardToSpellCaster(uint32_t value) { (void)value; }
    virtual int32_t OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                  const DamageRecord* damage);
    virtual int32_t OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                  const DamageRecord* damage);
    virtual int32_t OnDamageFlag4(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                  const DamageRecord* damage);
    virtual void OnMoveStateChanged(uint32_t eventCode) { (void)eventCode; }
    virtual int32_t StartMove(const CMoveCommand& command);
    virtual int32_t ApplyMoveCommand(const CMoveCommand& command);
    // 1 when the type is current, was switched to, or the running movement
    // refused the switch; 0 when there is no movement of that type.
    virtual int32_t SetMovementType(uint32_t moveType);
    virtual void OnBodyComponentSwitching(uint32_t oldType, uint32_t newType) { (void)oldType, (void)newType; }
    virtual void OnBodyComponentSwitched(uint32_t oldType, uint32_t newType) { (void)oldType, (void)newType; }
    virtual void OnComponentReady(uint32_t type) { (void)type; }
    virtual void OnComponentChanged(uint32_t type) { (void)type; }
    virtual uint32_t OnPreCreate(void* data, float parameter);
    // The game handlers of codes 1 and 2 (the engine entry points of those
    // codes keep their own names).
    virtual uint32_t OnObjectInitialUpdate(float parameter);
    virtual uint32_t OnObjectUpdate() { return 1; }
    virtual uint32_t OnEngineCode3(void*, float) { return 1; }
    virtual uint32_t OnEngineCode4(void*) { return 1; }
    virtual uint32_t OnModelStringKey(void*, int32_t) { return 1; }
    virtual uint32_t OnEngineCode6(void*) { return 1; }
    virtual uint32_t OnEngineCode7(void*, float) { return 1; }
    virtual uint32_t OnEngineCode8(void*, float) { return 1; }
    virtual uint32_t OnEngineCode9(void*) { return 1; }
    virtual uint32_t OnEngineCode10() { return 1; }
    virtual uint32_t OnEngineCode12() { return 1; }
    virtual uint32_t OnEngineCode13() { return 1; }
    virtual uint32_t OnEngineCode14() { return 1; }
    virtual uint32_t OnEngineCode15(void*, int32_t) { return 1; }
    virtual uint32_t OnEngineCode16() { return 1; }
    virtual void PlayBuffEffects();
    virtual void RefreshStateAnimation() {}
    virtual void OnRevive() {}
    virtual float GetVolumeSearchRadius() { return 20.0f; }
    virtual void SetDisplayed(bool displayed);
    virtual CMoveState* GetMoveState() { return &m_MoveState; }

    // --- battle notices (IBattleObj) ------------------------------------------
    void OnBuffAdded(uint32_t buffId) override;
    void OnBuffChanged(uint32_t value) override;
    void OnBuffRemoved(uint32_t buffId) override;
    int32_t GetBuffState() override;
    void OnIntonateBegin(const IntonateRecord& record) override;
    void OnIntonateEnd(const IntonateRecord& record) override;
    void OnSpellStart(const SpellActionRecord& record) override;
    void OnSpellCastFailed(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId,
                           uint32_t actionCode) override;
    void OnDodge(uint32_t casterIdLow, uint32_t casterIdHigh, uint32_t spellId) override;
    void OnNoEffect(uint32_t casterIdLow, uint32_t casterIdHigh, uint32_t spellId) override;
    void OnMiss(uint32_t casterIdLow, uint32_t casterIdHigh, uint32_t spellId) override;
    void OnNoAction(uint32_t casterIdLow, uint32_t casterIdHigh, uint32_t spellId) override;

    // --- ids and parts ----------------------------------------------------------
    void SetObjectId(uint64_t id) { m_nObjectId = id; }
    uint64_t GetObjectId() const { return m_nObjectId; }
    void SetOwnerId(uint64_t id) { m_nOwnerId = id; }
    virtual uint64_t GetOwnerId() { return m_nOwnerId; }
    INewSpellCast* GetSpellCaster() const { return m_pSpellCast; }
    // Takes the caster over; a previous one is deleted.
    void SetSpellCaster(INewSpellCast* caster);
    // Takes the factory over; a previous one is deleted.
    void SetMovementFactory(CMovementFactory* factory);
    IMovement* GetCurrentMovement() const { return m_pMovement; }
    virtual IComponent* GetComponent() { return m_pComponent; }
    void SetComponent(IComponent* component) { m_pComponent = component; }
    // The action id of the running cast (the caster data's); 0 without a
    // caster.
    uint32_t GetCastActionId();

    // --- render styles, shadow, effects ----------------------------------------
    int32_t SetRequestedRenderStyles(const char* style0, const char* style1);
    int32_t ApplyRenderStyles();
    bool HasShadow();
    void ShowCombatNumber(uint32_t value, uint32_t style);
    void SetBuffEffectsPending(uint8_t pending) { m_bBuffEffectsPending = pending; }
    uint8_t GetBuffEffectsPending() const { return m_bBuffEffectsPending; }
    void PlayLoopedEffect(const char* effectName, HOBJECT object, uint32_t flags);
    void StopLoopedEffects(uint32_t value);
    const std::vector<std::string>& GetLoopedEffects() const { return m_LoopedEffects; }
    const std::string& GetAppliedRenderStyle(int index) const { return m_AppliedStyles[index & 1]; }
    const LTVector& GetScale() const { return m_Scale; }
    void SetBaseScale(float scale) { m_fBaseScale = scale; }
    void SetProbeFactor(float factor) { m_fProbeFactor = factor; }
    float GetBaseScale() const { return m_fBaseScale; }
    float GetProbeFactor() const { return m_fProbeFactor; }

    // --- view metrics ------------------------------------------------------------
    // Refreshed by every engine update from the view the client reports and
    // the main player's position, when any of those or the object's own
    // position may have changed since the last time.
    void UpdateViewMetrics();
    virtual float GetPlayerDistance() { return m_fPlayerDistance; }
    virtual float GetViewFacing() { return m_fViewFacing; }
    // The running movement's type (1 point, 2 direction, 3 jump, 4 fly ...);
    // a player counts its horse's while mounted. 0 for none.
    virtual uint32_t GetCurrentMoveType();

    // --- movement ----------------------------------------------------------------
    // The factory's movement of that type; null without a factory.
    IMovement* GetMovement(uint32_t moveType);
    void* UpdateAIVolume();
    virtual void GetDims(LTVector& dims);
    void GetEnginePosition(LTVector& position);
    bool IsInSpecialMoveState() { return CMoveState::IsIdle(GetMoveState()->m_State); }
    uint32_t GetCurrentMoveTypeOf();
    std::vector<LTVector>& GetMovePath() { return GetMoveState()->m_Path; }
    uint32_t GetMoveStateValue() { return GetMoveState()->m_Flags; }
    void CopyMoveTarget(LTVector& target) { target = GetMoveState()->m_Target; }

protected:
    uint64_t m_nObjectId = 0;
    uint64_t m_nOwnerId = 0;
    uint8_t m_bBuffEffectsPending = 1;
    uint32_t m_nReserved = 0;
    INewSpellCast* m_pSpellCast = nullptr;
    IComponent* m_pComponent = nullptr;
    IMovement* m_pMovement = nullptr;
    CMovementFactory* m_pMovementFactory = nullptr;
    CMoveState m_MoveState;
    uint32_t m_bShadowEffectOn = 0;
    void* m_pAIVolume = nullptr;
    uint32_t m_nVolumeSearch[2] = {0, 0};
    float m_fPlayerDistance = 0.0f;
    float m_fViewFacing = 0.0f;
    // What the view metrics were last worked out from: the object manager's
    // view stamp, the manager and its main player.
    bool m_bViewMetricsStamped = false;
    uint64_t m_nViewMetricsStamp = 0;
    const void* m_pViewMetricsMgr = nullptr;
    const void* m_pViewMetricsPlayer = nullptr;
    std::string m_RequestedStyles[2];
    std::string m_AppliedStyles[2];
    LTVector m_Scale{1.0f, 1.0f, 1.0f};
    float m_fBaseScale = 1.0f;
    float m_fProbeFactor = 1.0f;
    std::vector<std::string> m_LoopedEffects;
    uint32_t m_nAddedEffect = 0;
};

// The ground point under the object at a position: the position itself when
// no ground is found or the position is not a number.
LTVector& GetGroundPosition(CGameObjectBase* object, LTVector& out, const LTVector& position);
// The path planner's radius of an object.
float GetPathRadius();
