// The NPC base: construction and lifetime, the per-update step with its idle
// variation and throttled component build, states and their animations,
// object messages, buff changes, movement, combat numbers and reactions.
#include "Npc.h"

#include <cmath>
#include <cstring>

#include "ActionNames.h"
#include "AnimationKeyFactory.h"
#include "Animator.h"
#include "BuffHandlers.h"
#include "EngineInterfaces.h"
#include "FetchAhead.h"
#include "FakeShadow.h"
#include "KyvText.h"
#include "MoveCommand.h"
#include "Movement.h"
#include "NpcComponents.h"
#include "Player.h"
#include "SpellCastNpc.h"
#include "ServerObjectMgr.h"
#include "ServerObjectMgrTables.h"
#include "ServerUtilities.h"
#include "TransformComponent.h"
#include "WorldRecords.h"
#include "iltmessage.h"
#include "iltmodel.h"
#include "iltserver.h"
#include "kyvwin.h"

namespace {

NpcSpecHooks g_NpcSpecHooks;

constexpr float kUpdateDelay = 0.06f;
// Milliseconds, compared with differences of GetTickCount.
constexpr uint32_t kComponentBuildInterval = 100;
// The first idle key may come at once; later ones 10 to 30 s apart.
constexpr int32_t kFirstIdleDelay = 5000;
constexpr int32_t kIdleDelayMin = 10000;
constexpr int32_t kIdleDelayMax = 30000;
// Counted in bits, as ReadData expects: 16 bytes.
constexpr uint32_t kKeyRecordBits = 128;
// A buff of this effect type hides the NPC's combat feedback.
constexpr uint32_t kQuietBuffEffect = 10;
constexpr uint32_t kPlaybackDone = 1;

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// Low 5 and high 1 give 0x100000005.
uint64_t IdOf(uint32_t low, uint32_t high)
{
    return uint64_t(low) | (uint64_t(high) << 32);
}

} // namespace

void SetNpcSpecHooks(const NpcSpecHooks& hooks)
{
    g_NpcSpecHooks = hooks;
}

const NpcSpecHooks& GetNpcSpecHooks()
{
    return g_NpcSpecHooks;
}

// Only the spell caster is attached to its owner here; the two components and the animator are
// attached in OnObjectInitialUpdate. The normal component is the current one from the start.
CNpc::CNpc()
{
    SetBuffHandler(new CNpcBuff());
    SetSpellCaster(new TNpcSpellCast());
    m_pSpellCast->Attach(this);
    m_pNormal = new CNpcComponent();
    m_pTransform = new CTransformComponent();
    SetComponent(m_pNormal);
    // Null while no NPC movement maker is installed, which is why each use of m_pMovement tests it
    // first.
    m_pMovement = CreateNpcMovement(this);
    m_pAnimator = new CNpcAnimator();
    m_pKeyHandler = CAnimationKeyFactory::GetInstance().Get(IAnimationKey::kNpc);
    // Run out from the start: the duration counts from count 0.
    m_IdleTimer.Start(kFirstIdleDelay);
    m_IdleTimer.Reset();
    m_nLastComponentUpdate = GetTickCount();
}

CNpc::~CNpc()
{
    delete m_pAnimator;
    m_pAnimator = nullptr;
    delete m_pMovement;
    m_pMovement = nullptr;
    // m_pComponent only points at one of the two components deleted below. It is notified while
    // that component still exists, then cleared and not deleted, which would free it twice.
    if (m_pComponent)
        m_pComponent->NotifyOwnerChanged();
    m_pComponent = nullptr;
    delete m_pNormal;
    delete m_pTransform;
    m_pNormal = nullptr;
    m_pTransform = nullptr;
}

// --- engine codes -------------------------------------------------------------------

uint32_t CNpc::OnObjectInitialUpdate(float parameter)
{
    CGameObjectBase::OnObjectInitialUpdate(parameter);
    m_pNormal->Attach(this);
    m_pTransform->Attach(this);
    m_pAnimator->Attach(this);
    // Asks for the first update; OnObjectUpdate renews the request at the end of each step.
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kUpdateDelay);
    return 1;
}

void CNpc::FetchUpdateParts() const
{
    FetchAhead(m_pNormal, 192);
    FetchAhead(m_pMovement, 64);
    FetchAhead(m_pAnimator, 128);
}

uint32_t CNpc::OnObjectUpdate()
{
    FetchUpdateParts();
    UpdateMotion();
    UpdateComponent();
    if (g_pLTServer)
        g_pLTServer->SetNextUpdate(m_hObject, kUpdateDelay);
    return 1;
}

// The animator comes last, so a key started by the idle variation or the movement is already in
// place when it updates.
void CNpc::UpdateMotion()
{
    UpdateIdleVariation();
    if (m_pMovement)
        m_pMovement->Tick();
    if (m_pAnimator)
        m_pAnimator->Update();
}

void CNpc::UpdateComponent()
{
    // While the transform component is current, the normal component's pending children and
    // effects are not built from here.
    if (!m_pComponent || m_pComponent == m_pTransform || !m_pNormal)
        return;
    const CNpcComponentData& data = m_pNormal->GetData();
    if (data.m_PendingChildren.empty() && data.m_PendingEffects.empty())
        return;
    const uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 20 it
    // gives 36, so the build waits. The interval also holds back the first build after
    // construction.
    if (now - m_nLastComponentUpdate < kComponentBuildInterval)
        return;
    m_pComponent->Build();
    m_nLastComponentUpdate = now;
    // Played only after a build, so buff effects follow the parts that were just made.
    if (m_pBuffHandler)
        m_pBuffHandler->PlayBuffEffects();
    m_bBuffEffectsPending = 0;
}

uint32_t CNpc::OnModelStringKey(void* arguments, int32_t tracker)
{
    const auto* key = static_cast<const ModelStringKeyData*>(arguments);
    // The handler is called only with a non-empty first word, so it need not check for one; other
    // keys are dropped, and the engine still gets 1.
    if (key && key->m_ppWords && key->m_nWords > 0 && key->m_ppWords[0] && key->m_ppWords[0][0])
        HandleModelStringKey(m_pKeyHandler, this, key, tracker);
    return 1;
}

uint32_t CNpc::OnEngineCode16()
{
    // The dead stay dead whatever the movement reports.
    if (m_nState != kNpcStateDead && m_nMovementMode == 2)
        m_nState = kNpcStateRun;
    // Runs for the dead too, which then replay the death animation and not a movement one.
    ReplayStateAnimation();
    return 1;
}

// --- states and keys ------------------------------------------------------------------

int32_t CNpc::UpdateIdleVariation()
{
    // Outside the idle state the timer is left alone, so it may already have run out when the NPC
    // becomes idle again and a variation can start at once.
    if (m_nState != kNpcStateIdle || !m_pAnimator)
        return 0;
    if (m_bIdleKeyPlaying) {
        uint32_t playback = 0;
        if (g_pLTModel && g_pLTModel->GetPlaybackState(m_hObject, CAnimatorBase::kMainTracker, &playback) == LT_OK &&
            (playback & kPlaybackDone)) {
            // Goes back to the key that was current before the variation, once the main tracker
            // reports that the variation has finished.
            m_pAnimator->PlayKey(m_SavedKey, 0);
            m_bIdleKeyPlaying = 0;
        }
    }
    if (m_IdleTimer.GetRemaining() > 0)
        return 0;
    if (!m_pAnimator->IsBusy()) {
        // Saved before PlayKey makes the variation the current key.
        m_SavedKey = m_pAnimator->GetCurrentKey();
        // Built once and reused; a failed build is tried again when the timer next runs out.
        if (!m_bIdleKeyBuilt)
            m_bIdleKeyBuilt = MakeAnimationKey(m_IdleKey, "standby1", false, m_hObject);
        if (m_bIdleKeyBuilt) {
            m_pAnimator->PlayKey(m_IdleKey, 0);
            m_bIdleKeyPlaying = 1;
        }
    }
    // Restarted even when the animator was busy or the key could not be built, so the next try
    // comes 10 to 30 seconds later and not at the next update.
    m_IdleTimer.Start(RandomInt(kIdleDelayMin, kIdleDelayMax));
    return 1;
}

// Stores and plays only a real change. A state that maps to kNpcStateStand is neither stored nor
// played. An ignored state returns the mapped value, a change returns the result of
// PlayStateAnimation.
int32_t CNpc::SetStateFromServer(int32_t serverState)
{
    const int32_t local = MapNpcState(serverState);
    // The dead are never woken by a state change.
    if (local == kNpcStateStand || local == m_nState || m_nState == kNpcStateDead)
        return local;
    m_nState = local;
    return PlayStateAnimation(local);
}

int32_t CNpc::PlayStateAnimation(int32_t state)
{
    if (const AnimationKeyRecord* key = GetNpcStateKey(state))
        PlayKey(key, 1);
    return 1;
}

void CNpc::ReplayStateAnimation()
{
    if (const AnimationKeyRecord* key = GetNpcStateKey(m_nState))
        PlayKey(key, 1);
}

// Stores the state without an animation and without the guard for the dead, so a caller must test
// for kNpcStateDead itself, as StartMove does.
int32_t CNpc::SetStateDirect(int32_t serverState)
{
    m_nState = MapNpcState(serverState);
    return m_nState;
}

void CNpc::PlayKey(const AnimationKeyRecord* key, int32_t flag)
{
    if (key && m_pAnimator)
        m_pAnimator->PlayKey(*key, flag);
}

// The caller's flag applies to the first key only; the others follow in list order with a fixed 1.
// An empty list plays nothing.
int32_t CNpc::PlayAnimationKeys(const std::vector<AnimationKeyRecord>& keys, int32_t firstKeyFlag)
{
    if (!m_pAnimator)
        return 1;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i == 0)
            m_pAnimator->PlayKey(keys[0], firstKeyFlag);
        else
            m_pAnimator->PlayKeys(&keys[i], 1);
    }
    return 1;
}

int32_t CNpc::GetEquipType()
{
    return m_pComponent ? m_pComponent->GetEquipType() : 0;
}

void CNpc::RefreshComponent()
{
    if (m_pComponent)
        m_pComponent->Refresh();
}

// Looked up again on each call, and null without a manager, so callers test the result before use.
const NpcInfoEntry* CNpc::GetNpcData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetNpcData(m_nObjectId) : nullptr;
}

int32_t CNpc::RefreshFromData()
{
    RefreshComponent();
    const NpcInfoEntry* data = GetNpcData();
    // The signed cast makes a health of 0xFFFFFFFF count as -1, hence as dead. Only the state
    // changes here: message 119 replays the animation afterwards, message 104 does not.
    if (data && int32_t(data->nHp) <= 0 && m_nState != kNpcStateDead)
        m_nState = kNpcStateDead;
    return 1;
}

bool CNpc::IsSelectedTarget()
{
    const auto selected = objmgr::Hooks().pGetSelectedTarget;
    return selected && selected() == m_nObjectId;
}

// The movement is dealt with first and the death animation comes last, so that keys started by the
// move command do not follow it. In between, a selection of this NPC is cleared and its list entry
// for the player removed. The state itself is not set to dead here; RefreshFromData does that from
// the health.
int32_t CNpc::OnDeathSequence()
{
    MoveToOwnPosition();
    if (IsSelectedTarget())
        if (const auto select = objmgr::Hooks().pSelectTarget)
            select(0);
    if (g_pServerObjectMgr) {
        const uint64_t playerId = g_pServerObjectMgr->GetPlayerId();
        const NpcSpecHooks& hooks = g_NpcSpecHooks;
        if (hooks.pNpcListContains && hooks.pNpcListContains(m_nObjectId, playerId) && hooks.pRemoveListEntry)
            hooks.pRemoveListEntry(m_nObjectId, playerId);
    }
    // The qualified name runs this class's version even where a derived class has its own.
    return CNpc::PlayStateAnimation(kNpcStateDead);
}

// Records the mode without playing anything, unlike OnMoveStateChanged.
void CNpc::ChangeMoveMode(uint32_t mode)
{
    if (mode != m_nMovementMode)
        m_nMovementMode = mode;
}

// --- object messages ------------------------------------------------------------------

int32_t CNpc::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    switch (messageId) {
    case 104: RefreshFromData(); return 1;
    case 110:
        if (message) {
            const uint32_t bits = message->ReadBits(32);
            float speed;
            // The speed arrives as the 32 bits of a float, so the bits are copied and not
            // converted as a number.
            static_assert(sizeof(speed) == sizeof(bits));
            std::memcpy(&speed, &bits, sizeof(speed));
            m_MoveState.m_fMoveSpeed = speed;
        }
        return 1;
    case 112: {
        // A short message carries no key.
        if (!message || message->Tell() > message->Size() || message->Size() - message->Tell() < kKeyRecordBits)
            return 1;
        std::vector<AnimationKeyRecord> keys(1);
        // Filled as raw bytes, so the start of AnimationKeyRecord must match the 16 bytes sent.
        // The keys of action 3 are then put behind it.
        message->ReadData(&keys[0], kKeyRecordBits);
        for (const AnimationKeyRecord& key : GetActionKeys(3))
            keys.push_back(key);
        PlayAnimationKeys(keys, 0);
        return 1;
    }
    case 113:
        if (message)
            OnBuffChange(message->ReadBits(32));
        return 1;
    case 119:
        RefreshFromData();
        ReplayStateAnimation();
        return 1;
    default: CGameObjectBase::OnObjectMessageId(messageId, sender, message); return 1;
    }
}

void CNpc::SwitchTo(IComponent* next)
{
    SwitchComponent(this, m_pComponent, next);
}

int32_t CNpc::OnBuffChange(uint32_t subCode)
{
    IBuffHandler* handler = m_pBuffHandler;
    switch (subCode) {
    case 3:
        // The switch releases the current component, which clears a shape
        // already shown: the new shape id goes in after it.
        SwitchTo(m_pTransform);
        // Without a handler the id becomes 0xFFFFFFFF, the unsigned form of -1.
        m_pTransform->SetModelId(uint32_t(handler ? handler->GetModelOverride() : -1));
        m_pTransform->Refresh();
        return 1;
    case 4: SwitchTo(m_pNormal); return 1;
    case 5:
        if (handler)
            handler->SetSecondModelInEffect(handler->GetSecondModelOverride());
        return 1;
    case 7: {
        // Without a handler the factor is 1, leaving the base scale. A bonus of 1.5 on a base of 2
        // gives 3 on all three axes.
        const float scale = (handler ? handler->GetRateBonus() : 1.0f) * GetBaseScale();
        SetScale(LTVector(scale, scale, scale));
        return 1;
    }
    case 8:
        if (const char* name = handler ? handler->GetAnimationOverride() : nullptr)
            handler->SetAnimationInEffect(name);
        return 1;
    case 9:
        if (handler)
            handler->SetAnimationInEffect("");
        return 1;
    default: return 1;
    }
}

// --- shadow, styles, display ------------------------------------------------------------

LTRESULT CNpc::SetShadow(bool shadow)
{
    SetFakeShadow(m_hObject, shadow, m_bShadowEffectOn, 0x10001);
    return CGameObjectBase::SetShadow(shadow);
}

int32_t CNpc::SetRenderStyles(const char* style0, const char* style1)
{
    CGameObjectBase::SetRenderStyles(style0, style1);
    std::vector<uint64_t> attachments;
    // The styles are passed on to what the NPC carries, so that it does not look different from
    // its owner. An id that no longer leads to an object is skipped.
    if (g_pServerObjectMgr && g_pServerObjectMgr->FindAttachmentsOfOwner(attachments, m_nObjectId))
        for (uint64_t id : attachments)
            if (CGameObjectBase* attachment = g_pServerObjectMgr->FindAttachment(id))
                attachment->SetRenderStyles(style0, style1);
    return 1;
}

void CNpc::SetDisplayed(bool displayed)
{
    SetVisible(displayed);
    CGameObjectBase::SetDisplayed(displayed);
}

// --- movement ------------------------------------------------------------------------------

int32_t CNpc::StartMove(const CMoveCommand& command)
{
    const float dx = command.m_TargetPosition.x - command.m_StartPosition.x;
    const float dz = command.m_TargetPosition.z - command.m_StartPosition.z;
    // Height is left out of the distance. A target 0.5 away in x and z is 0.71 away, so the NPC is
    // placed there at once, even if it lies 40 units higher, and no movement starts.
    if (std::sqrt(dx * dx + dz * dz) < 1.0f) {
        SetPosition(command.m_TargetPosition);
        return 1;
    }
    // The state is taken from the server data before the movement starts. SetStateDirect would
    // wake a dead NPC, hence the test.
    if (m_nState != kNpcStateDead)
        if (const NpcInfoEntry* data = GetNpcData())
            SetStateDirect(data->byState);
    CMoveCommand grounded = command;
    LTVector ground;
    // Both ends are put on the ground, in a copy because the command is const. Each result is
    // stored before the next call reuses 'ground'.
    grounded.m_StartPosition = GetGroundPosition(this, ground, command.m_StartPosition);
    grounded.m_TargetPosition = GetGroundPosition(this, ground, command.m_TargetPosition);
    if (m_pMovement)
        m_pMovement->Start(grounded);
    return 1;
}

int32_t CNpc::ApplyMoveCommand(const CMoveCommand& command)
{
    // A further command drops a living NPC to idle, whereas StartMove takes the state from the
    // data.
    if (m_nState != kNpcStateDead)
        m_nState = kNpcStateIdle;
    CMoveCommand grounded = command;
    LTVector ground;
    grounded.m_StartPosition = GetGroundPosition(this, ground, command.m_StartPosition);
    if (m_pMovement)
        m_pMovement->ApplyCommand(grounded);
    return 1;
}

// Sends the running movement a command that starts where the NPC stands now; the target keeps its
// cleared value. A living NPC becomes idle through ApplyMoveCommand.
void CNpc::MoveToOwnPosition()
{
    CMoveCommand command;
    command.Clear();
    command.SetMoveType(kMoveNpc);
    GetPosition(command.m_StartPosition);
    ApplyMoveCommand(command);
}

void CNpc::OnMoveStateChanged(uint32_t eventCode)
{
    m_nMovementMode = eventCode;
    // Codes 1 and 2 keep the walk animation while the state is walk. Otherwise the code selects
    // the action keys, so code 2 in the run state plays those of action 2. The stored mode 2 later
    // lets OnEngineCode16 set the run state.
    if ((eventCode == 1 || eventCode == 2) && m_nState == kNpcStateWalk)
        PlayStateAnimation(kNpcStateWalk);
    else
        PlayAnimationKeys(GetActionKeys(eventCode), 0);
}

// --- battle --------------------------------------------------------------------------------

int32_t CNpc::GetInvolvement(uint32_t attackerIdLow, uint32_t attackerIdHigh)
{
    // The tests run in order, so an id that matches more than one gets the lowest number; 0 means
    // that nobody of interest attacked.
    const uint64_t attacker = IdOf(attackerIdLow, attackerIdHigh);
    if (g_pServerObjectMgr && attacker == uint64_t(g_pServerObjectMgr->GetPlayerId()))
        return 1;
    const PlayerSpecHooks& hooks = GetPlayerSpecHooks();
    if (hooks.pGetSecondTargetId && attacker == hooks.pGetSecondTargetId())
        return 2;
    if (hooks.pGetThirdTargetId && attacker == hooks.pGetThirdTargetId())
        return 3;
    return 0;
}

bool CNpc::HasBuffEffect(uint32_t effectType)
{
    const auto hook = GetPlayerSpecHooks().pHasBuffEffect;
    return hook && hook(m_nObjectId, effectType);
}

int32_t CNpc::ShowDamage(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                         const DamageRecord* damage, const uint32_t styles[3])
{
    // The wound reaction comes before the filters, so it also plays for an amount of 0 and for
    // attackers whose number is not shown.
    OnHitReaction(attackerIdLow, attackerIdHigh, amount, damage);
    if (HasBuffEffect(kQuietBuffEffect) || amount <= 0)
        return 0;
    const int32_t involvement = GetInvolvement(attackerIdLow, attackerIdHigh);
    if (involvement == 0)
        return 0;
    // Involvement 1 to 3 selects entry 0 to 2; 0 has returned above. For the second target,
    // OnDamageFlag2 gives involvement 2, entry 1 and style 7.
    ShowCombatNumber(uint32_t(amount), styles[involvement - 1]);
    return 1;
}

int32_t CNpc::OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                            const DamageRecord* damage)
{
    static const uint32_t kStyles[3] = {1, 2, 1};
    return ShowDamage(attackerIdLow, attackerIdHigh, amount, damage, kStyles);
}

int32_t CNpc::OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                            const DamageRecord* damage)
{
    static const uint32_t kStyles[3] = {8, 7, 8};
    return ShowDamage(attackerIdLow, attackerIdHigh, amount, damage, kStyles);
}

// The player and the third target share the first name, the second target has the other, and
// attackers with involvement 0 show nothing.
void CNpc::PlayReaction(uint32_t attackerIdLow, uint32_t attackerIdHigh, const char* const names[2])
{
    if (HasBuffEffect(kQuietBuffEffect))
        return;
    switch (GetInvolvement(attackerIdLow, attackerIdHigh)) {
    case 1:
    case 3: PlayClientFXSimple(names[0], m_hObject, nullptr, 0); break;
    case 2: PlayClientFXSimple(names[1], m_hObject, nullptr, 0); break;
    default: break;
    }
}

void CNpc::OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    static const char* const kNames[2] = {"1shanbi", "2shanbi"};
    PlayReaction(attackerIdLow, attackerIdHigh, kNames);
}

void CNpc::OnNoEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    static const char* const kNames[2] = {"1wuxiao", "2wuxiao"};
    PlayReaction(attackerIdLow, attackerIdHigh, kNames);
}

void CNpc::OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    static const char* const kNames[2] = {"1weimingzhong", "2weimingzhong"};
    PlayReaction(attackerIdLow, attackerIdHigh, kNames);
}

void CNpc::OnNoAction(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    static const char* const kNames[2] = {"1NoneAct", "2NoneAct"};
    PlayReaction(attackerIdLow, attackerIdHigh, kNames);
}

void CNpc::OnHitReaction(uint32_t, uint32_t, int32_t, const DamageRecord*)
{
    if (m_nState == kNpcStateDead || HasBuffEffect(kQuietBuffEffect) || !m_pAnimator)
        return;
    std::vector<AnimationKeyRecord> keys(1);
    // Without a wound key for the equip type the method ends before playing, so the running
    // animation goes on.
    if (!MakeAnimationKey(keys[0], GetNpcWoundName(GetEquipType()), false, m_hObject))
        return;
    // Copied into the list before playback starts, because playing the wound key may change what
    // the animator holds.
    if (const AnimationKeyRecord* followUp = m_pAnimator->GetFollowUpKey())
        keys.push_back(*followUp);
    PlayAnimationKeys(keys, 0);
}
