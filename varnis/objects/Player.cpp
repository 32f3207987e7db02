// The player base: construction and lifetime, the per-update step, the body
// rebuild throttle, buff events, move-state animations, forwarding to the
// horse while mounted, the combat stance and the object messages.
#include "Player.h"

#include <cmath>
#include <cstring>

#include "ActionNames.h"
#include "AnimationKeyFactory.h"
#include "Animator.h"
#include "BuffHandler.h"
#include "DataRecords.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "FetchAhead.h"
#include "FrameUtil.h"
#include "KyvTime.h"
#include "MoveCommand.h"
#include "NewSpellCast.h"
#include "Component.h"
#include "PlayerComponent.h"
#include "PlayerWeapon.h"
#include "TransformComponent.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"
#include "Trump.h"
#include "iltcommon.h"
#include "iltmessage.h"
#include "iltserver.h"
#include "kyvwin.h"

namespace {

PlayerSpecHooks g_PlayerSpecHooks;

// Seconds between player updates: automatic flight follows its path closely.
constexpr float kUpdateDelay = 0.06f;
constexpr float kAutoFlyUpdateDelay = 0.001f;
constexpr uint32_t kCombatStanceMs = 5000;
// Keys one object message 111 may carry; more are not read.
constexpr uint32_t kMaxMessageKeys = 64;
// A key is read as 16 raw bytes straight into an AnimationKeyRecord, so that struct's size and
// layout must stay in step with the sender's.
constexpr uint32_t kKeyRecordBits = 128;

// A null name matches nothing, not even another null, so callers treat an unknown animation as a
// different one.
bool SameName(const char* a, const char* b)
{
    return a && b && std::strcmp(a, b) == 0;
}

} // namespace

void SetPlayerSpecHooks(const PlayerSpecHooks& hooks)
{
    // Replaces the whole set: a hook left null in the new struct is switched off, even if it was
    // set before.
    g_PlayerSpecHooks = hooks;
}

const PlayerSpecHooks& GetPlayerSpecHooks()
{
    return g_PlayerSpecHooks;
}

CPlayer::CPlayer()
{
    m_pBody = new CPlayerComponent();
    m_pShape = new CTransformComponent();
    m_pFashion = new CTransformComponent();
    // The shape and fashion components are the same class; the type set here tells them apart when
    // components are switched.
    m_pFashion->SetComponentType(kPlayerFashionComponent);
    m_pWeapon = new CPlayerWeapon();
    // The factory has to be in place before GetMovement is asked for the first movement object.
    SetMovementFactory(CreateMovementFactory(this));
    m_pMovement = GetMovement(kMoveTransmit);
    m_pAnimator = new CPlayerAnimator();
    m_nLastBodyBuild = GetTickCount();
    // The timer calls back into this object, so the destructor must take it off the list before
    // the object goes.
    m_pCombatTimer = new CTimer(NewTimerCallback(this, &CPlayer::OnCombatTimer), kCombatStanceMs);
    m_pCombatTimer->SetOneShot(true);
    if (CTimerList* timers = CTimerList::GetInstance())
        timers->FindOrAdd(m_pCombatTimer);
    // The plain body is the active component from the start; buff events 3 and 4 switch to the
    // shape and back.
    SetComponent(m_pBody);
}

CPlayer::~CPlayer()
{
    // The horse and talisman are let go first, while the components, animator and weapon still
    // exist.
    Dismount();
    RemoveTalisman();
    if (m_pCombatTimer) {
        // Removed from the list before the delete, or the list would keep a pointer to a freed
        // timer.
        if (CTimerList* timers = CTimerList::GetInstance())
            timers->Remove(m_pCombatTimer);
        delete m_pCombatTimer;
        m_pCombatTimer = nullptr;
    }
    // m_pComponent owns nothing: it points at one of the components deleted below. It is therefore
    // notified before the deletes and afterwards only set to null.
    if (m_pComponent)
        m_pComponent->NotifyOwnerChanged();
    delete m_pAnimator;
    m_pAnimator = nullptr;
    delete m_pBody;
    delete m_pShape;
    delete m_pFashion;
    m_pBody = nullptr;
    m_pShape = m_pFashion = nullptr;
    m_pComponent = nullptr;
    if (m_pWeapon)
        m_pWeapon->ClearWeapon();
    delete m_pWeapon;
    m_pWeapon = nullptr;
}

// --- per-update step ------------------------------------------------------------

uint32_t CPlayer::OnUpdate()
{
    FetchAhead(m_pMovement, 64);
    FetchAhead(m_pAnimator, 128);
    FetchAhead(m_pSpellCast, 192);
    FetchAhead(m_pWeapon, 128);
    if (m_pBody) {
        FetchAhead(m_pBody, 64);
        FetchAhead(&m_pBody->GetData().m_Pending, 64);
    }
    // Movement runs first, then animation, spell cast and body, so the later steps see this
    // update's movement state.
    if (m_pMovement)
        m_pMovement->Tick();
    if (m_pAnimator)
        m_pAnimator->Update();
    if (m_pSpellCast)
        m_pSpellCast->Update();
    UpdateBody();
    if (g_pLTServer) {
        // Looks at the player's own movement, not the horse's, so a mounted player's delay does
        // not depend on how the horse moves.
        const bool autoFly = m_pMovement && m_pMovement->GetMoveType() == kMoveAutoFly;
        g_pLTServer->SetNextUpdate(m_hObject, autoFly ? kAutoFlyUpdateDelay : kUpdateDelay);
    }
    return CGameObjectBase::OnUpdate();
}

void CPlayer::UpdateBody()
{
    if (!m_bReady)
        return;
    // The rebuild throttle applies only while the plain body is the active component and still
    // incomplete; a shape or fashion component goes straight on to the steps below.
    if (m_pComponent == m_pBody && m_pBody && m_pBody->GetComponentType() == kPlayerBodyComponent &&
        !m_pBody->IsBuildComplete()) {
        const uint32_t now = GetTickCount();
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms. Returning here also puts off the weapon, the queued buff events and the flight
        // check to a later update.
        if (now - m_nLastBodyBuild < m_nBodyBuildInterval)
            return;
        m_pBody->Build();
        m_nLastBodyBuild = now;
    }
    if (m_pWeapon)
        m_pWeapon->Update();
    if (!m_BuffEvents.empty()) {
        std::vector<uint32_t> queued;
        // The queue is swapped out before it is run, because OnBuffEvent may append to
        // m_BuffEvents, which would invalidate a loop over it. Events queued again wait for the
        // next update.
        queued.swap(m_BuffEvents);
        for (uint32_t code : queued)
            OnBuffEvent(code);
    }
    const FlightDisplayTemplate* flight = m_MoveState.m_pFlightRecord;
    // In state 12 the flight animation is kept going: if anything else is current, or the current
    // name is unknown, the flight key and its effect are started again.
    if (m_MoveState.m_State == 12 && flight && m_pAnimator) {
        const char* current = GetInternedAnimationName(m_pAnimator->GetCurrentKey().nFirstName);
        if (!SameName(current, flight->szAni))
            PlayFlightKey(*flight);
    }
}

void CPlayer::PlayFlightKey(const FlightDisplayTemplate& record)
{
    AnimationKeyRecord key;
    if (MakeAnimationKey(key, record.szAni, true, m_hObject))
        PlayKey(&key);
    // Played even if no key could be made from the animation name, so the effect does not depend
    // on the model having that animation.
    PlayClientFXSimple(record.szEffect, m_hObject, nullptr, 1);
}

// --- forwarding to the horse ------------------------------------------------------

CGameObjectBase* CPlayer::GetMount()
{
    // The horse is looked up by its id on each call and no pointer is kept, so a horse that has
    // been removed gives null. Callers then fall back to the player itself.
    if (!m_nMountId || !g_pServerObjectMgr)
        return nullptr;
    return g_pServerObjectMgr->FindHorseObject(m_nMountId);
}

// Never null, so callers may use the result without a test.
CGameObjectBase* CPlayer::GetMountOrSelf()
{
    CGameObjectBase* horse = GetMount();
    return horse ? horse : this;
}

void CPlayer::GetPosition(LTVector& position)
{
    if (CGameObjectBase* horse = GetMount())
        horse->GetPosition(position);
    else
        CGameObjectBase::GetPosition(position);
}

void CPlayer::SetPosition(const LTVector& position)
{
    if (CGameObjectBase* horse = GetMount())
        horse->SetPosition(position);
    else
        CGameObjectBase::SetPosition(position);
}

// A mounted player passes the position on unchanged. On foot it is first put on the ground, and
// used as given if no ground is found.
void CPlayer::MoveTo(const LTVector& position)
{
    if (CGameObjectBase* horse = GetMount()) {
        horse->MoveTo(position);
        return;
    }
    LTVector ground;
    if (FindGroundPositionForObject(ground, m_hObject, position))
        CGameObjectBase::MoveTo(ground);
    else
        CGameObjectBase::MoveTo(position);
}

void CPlayer::GetRotation(LTRotation& rotation)
{
    // Set to the identity first, so the caller holds a valid rotation even if the call below
    // writes nothing.
    rotation = LTRotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (CGameObjectBase* horse = GetMount())
        horse->GetRotation(rotation);
    else
        CGameObjectBase::GetRotation(rotation);
}

void CPlayer::SetRotation(const LTRotation& rotation)
{
    if (CGameObjectBase* horse = GetMount())
        horse->SetRotation(rotation);
    else
        CGameObjectBase::SetRotation(rotation);
}

// While mounted this is the horse's state. Code that reads m_MoveState directly, such as
// IsInJumpMovement, sees the player's own state instead, so the two are not interchangeable.
CMoveState* CPlayer::GetMoveState()
{
    if (CGameObjectBase* horse = GetMount())
        return horse->GetMoveState();
    return &m_MoveState;
}

IMovement* CPlayer::GetActiveMovement()
{
    if (CGameObjectBase* horse = GetMount())
        return horse->GetCurrentMovement();
    return m_pMovement;
}

uint32_t CPlayer::GetCurrentMoveType()
{
    IMovement* movement = GetActiveMovement();
    // 0 stands for no movement object, so it cannot be told apart from a movement type of 0.
    return movement ? movement->GetMoveType() : 0;
}

int32_t CPlayer::GetMoveStateCode()
{
    return GetMoveState()->m_State;
}

void CPlayer::GetMoveTarget(LTVector& target)
{
    target = GetMoveState()->m_Target;
}

int32_t CPlayer::FaceObject(CGameObjectBase* other)
{
    // The own horse is refused like the player itself: the two share one position, and there would
    // be no direction to turn to.
    if (!other || other == this || other == GetMount())
        return 0;
    LTVector own, target;
    GetMountOrSelf()->GetPosition(own);
    other->GetPosition(target);
    const LTVector d(target.x - own.x, target.y - own.y, target.z - own.z);
    // A target straight above or below leaves no horizontal direction, and a zero vector cannot be
    // normalized.
    if (d.x == 0.0f && d.z == 0.0f)
        return 0;
    // The height is dropped so that the player turns without tilting: from the origin towards (3,
    // 5, 4) the forward vector becomes (0.6, 0, 0.8). SetRotation turns the horse instead if there
    // is one.
    LTVector forward(d.x, 0.0f, d.z);
    NormalizeVector(forward);
    SetRotation(BuildRotation(forward, LTVector(0.0f, 1.0f, 0.0f)));
    return 1;
}

void CPlayer::SetDisplayed(bool displayed)
{
    SetVisible(displayed);
    // If the player counts as mounted but the horse object is not found, GetMountOrSelf gives the
    // player, which is merely set a second time.
    if (IsMounted())
        GetMountOrSelf()->SetVisible(displayed);
    if (CGameObjectBase* talisman = GetTalisman())
        talisman->SetVisible(displayed);
    CGameObjectBase::SetDisplayed(displayed);
}

// --- shadow and render styles -----------------------------------------------------

LTRESULT CPlayer::SetShadow(bool shadow)
{
    // The "Shadow" effect is the counterpart of the engine shadow: it is played when that is
    // turned off and sent its message when that is turned on. The flag keeps repeated calls with
    // false from playing the effect twice.
    if (shadow) {
        SendObjectFxMessage("Shadow", m_hObject, nullptr, 1);
        m_bShadowEffectOn = 0;
    } else if (!m_bShadowEffectOn) {
        m_bShadowEffectOn = 1;
        PlayClientFXSimple("Shadow", m_hObject, nullptr, 0x10001);
    }
    return CGameObjectBase::SetShadow(shadow);
}

// Leaves the engine shadow as it is, unlike SetShadow(true), and sends nothing if the effect is
// not marked as on.
void CPlayer::RemoveShadowEffect()
{
    if (!m_bShadowEffectOn)
        return;
    SendObjectFxMessage("Shadow", m_hObject, nullptr, 1);
    m_bShadowEffectOn = 0;
}

int32_t CPlayer::SetRenderStyles(const char* style0, const char* style1)
{
    CGameObjectBase::SetRenderStyles(style0, style1);
    // Without the object manager there is nobody else to find, so only the player's own styles are
    // set. Otherwise they spread to the horse, talisman, owned NPC, partner and attachments.
    if (!g_pServerObjectMgr)
        return 1;
    if (CGameObjectBase* horse = GetMount())
        horse->SetRenderStyles(style0, style1);
    if (CGameObjectBase* talisman = GetTalisman())
        talisman->SetRenderStyles(style0, style1);
    if (NpcEntry* npc = g_pServerObjectMgr->FindNpcByOwner(m_nObjectId); npc && npc->pObject)
        npc->pObject->SetRenderStyles(style0, style1);
    if (NpcEntry* partner = g_pServerObjectMgr->FindPartnerByOwner(m_nObjectId); partner && partner->pObject)
        partner->pObject->SetRenderStyles(style0, style1);
    std::vector<uint64_t> attachments;
    if (g_pServerObjectMgr->FindAttachmentsOfOwner(attachments, m_nObjectId))
        for (uint64_t id : attachments)
            if (CGameObjectBase* attachment = g_pServerObjectMgr->FindAttachment(id))
                attachment->SetRenderStyles(style0, style1);
    return 1;
}

// --- engine codes --------------------------------------------------------------------

uint32_t CPlayer::OnObjectInitialUpdate(float parameter)
{
    CGameObjectBase::OnObjectInitialUpdate(parameter);
    // The parts built in the constructor get their owner only now, after the base class's initial
    // update. This comes before the interface test, so they are attached even without the engine.
    m_pBody->Attach(this);
    m_pShape->Attach(this);
    m_pFashion->Attach(this);
    m_pWeapon->Attach(this);
    m_pAnimator->Attach(this);
    if (!g_pLTServer || !g_pLTCommon)
        return 1;
    g_pLTServer->SetNextUpdate(m_hObject, kUpdateDelay);
    IMessageWriter* writer = nullptr;
    if (g_pLTCommon->CreateMessage(&writer) == LT_OK && writer) {
        // The message is the id 24 in 8 bits followed by this object's handle, sent to whatever is
        // at the position.
        writer->WriteBits(24, 8);
        writer->WriteObject(m_hObject);
        LTVector position;
        // Calls the base class directly to get the player object's own position rather than the
        // horse's.
        CGameObjectBase::GetPosition(position);
        if (IMessageReader* reader = writer->CreateReader()) {
            g_pLTServer->SendPositionalMessage(reader, &position, 0);
            reader->Release();
        }
        // Released even if no reader could be made; the reader is released separately above once
        // the message is sent.
        writer->Release();
    }
    return 1;
}

uint32_t CPlayer::OnModelStringKey(void* arguments, int32_t value)
{
    const auto* key = static_cast<const ModelStringKeyData*>(arguments);
    // Dispatched only with a first word that is not empty, so the key handler can rely on having a
    // name to look at.
    if (key && key->m_ppWords && key->m_nWords > 0 && key->m_ppWords[0] && key->m_ppWords[0][0])
        HandleModelStringKey(CAnimationKeyFactory::GetInstance().Get(IAnimationKey::kPlayer), this, key, value);
    return 1;
}

// --- object messages ------------------------------------------------------------------

int32_t CPlayer::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    switch (messageId) {
    case 104: return 1;
    case 111: {
        if (!message)
            return 1;
        const uint32_t count = message->ReadBits(32);
        std::vector<AnimationKeyRecord> keys;
        // The count comes from the message and is not trusted for the size: the loop ends at
        // kMaxMessageKeys or when the data runs out.
        for (uint32_t i = 0; i < count && i < kMaxMessageKeys; ++i) {
            // Sizes are in bits. With 300 bits left, two keys are read and the last 44 bits are
            // ignored. The second test catches a position past the end, where the unsigned
            // subtraction would wrap to a large value.
            if (message->Size() - message->Tell() < kKeyRecordBits || message->Tell() > message->Size())
                break;
            AnimationKeyRecord key;
            message->ReadData(&key, kKeyRecordBits);
            keys.push_back(key);
        }
        if (m_pAnimator)
            m_pAnimator->PlayKeyList(keys, true);
        return 1;
    }
    case 113:
        if (message)
            OnBuffEvent(message->ReadBits(32));
        return 1;
    // Answers 0 as long as buff events are still waiting for the player to become ready.
    case 118: return m_BuffEvents.empty() ? 1 : 0;
    // The base class handles the message, but its answer is dropped: the sender gets 1.
    default: CGameObjectBase::OnObjectMessageId(messageId, sender, message); return 1;
    }
}

int32_t CPlayer::AnswerOne(uint32_t, HOBJECT, IMessageReader*)
{
    return 1;
}

void CPlayer::ForwardToSpellCaster(uint32_t value)
{
    if (m_pSpellCast)
        m_pSpellCast->SetCastTarget(value);
}

// --- buff events ------------------------------------------------------------------------

int32_t CPlayer::OnBuffEvent(uint32_t code)
{
    // Until the player is ready the code is only stored, and 1 is returned. UpdateBody hands it in
    // again later, so what the event really did is not known to the first caller.
    if (!m_bReady) {
        m_BuffEvents.push_back(code);
        return 1;
    }
    IBuffHandler* handler = m_pBuffHandler;
    switch (code) {
    case 1:
    case 2: {
        auto* talisman = dynamic_cast<CTrump*>(GetTalisman());
        if (!talisman)
            return 0;
        talisman->SetGlow(code == 1 ? 3 : 0);
        return 1;
    }
    case 3: {
        const int32_t model = handler ? handler->GetModelOverride() : -1;
        // A mount id whose horse object is not found is cleared, so that the player no longer
        // counts as riding it.
        if (!GetMount())
            m_nMountId = 0;
        SwitchTo(m_pShape);
        m_pShape->SetModelId(uint32_t(model));
        m_pShape->Refresh();
        // The talisman goes while the shape is worn; event 4 brings it back from the character
        // record.
        RemoveTalisman();
        return 1;
    }
    case 4: {
        const CHAR_DATA* record = GetCharData();
        if (!record)
            return 0;
        // Undoes event 3: the body is made active again before either the fashion is applied over
        // it or it is refreshed.
        SwitchTo(m_pBody);
        const uint32_t fashionItem = record->stLook.GetFashionItemId();
        // Fashion needs both the shown flag and an item. An item without a template still takes
        // this branch, with attach id 0.
        if (record->stLook.nFashionShown && fashionItem) {
            const ItemTemplate* item = g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(fashionItem) : nullptr;
            ApplyFashion(item ? uint32_t(item->iAttachId) : 0);
        } else {
            m_pBody->Refresh();
        }
        SetTalisman(record->stLook.GetTalismanItemId());
        return 1;
    }
    case 5:
        if (handler)
            handler->SetSecondModelInEffect(handler->GetSecondModelOverride());
        return 1;
    case 6:
        if (handler)
            handler->SetSecondModelInEffect(-1);
        return 1;
    case 7: {
        // The rate multiplies the base scale, so 1.5 on a base of 2 gives 3; it does not build on
        // the scale now set. Without a handler the base scale alone is restored.
        const float scale = (handler ? handler->GetRateBonus() : 1.0f) * GetBaseScale();
        SetScale(LTVector(scale, scale, scale));
        return 1;
    }
    case 8: {
        // Without a handler the name is null too and the event ends below, which is why the
        // handler can be used untested further down.
        const char* name = handler ? handler->GetAnimationOverride() : nullptr;
        if (!name)
            return 1;
        AnimationKeyRecord key;
        if (MakeAnimationKey(key, name, true, m_hObject) && m_pAnimator)
            m_pAnimator->PlayKeyList({key}, false);
        handler->SetAnimationInEffect(name);
        return 1;
    }
    case 9: {
        if (!handler)
            return 1;
        const char* stored = handler->GetAnimationInEffect();
        const char* current = m_pAnimator ? GetInternedAnimationName(m_pAnimator->GetCurrentKey().nFirstName) : nullptr;
        // Goes back to the key for state 3 only if the buff's animation is still the current one;
        // an animation started since then is left alone.
        if (SameName(current, stored) && m_pAnimator)
            if (const AnimationKeyRecord* key = GetPlayerMoveKey(3, IsMounted()))
                m_pAnimator->PlayKeyList({*key}, false);
        handler->SetAnimationInEffect("");
        return 1;
    }
    case 10: {
        // -1: no form model in effect.
        const int32_t ride = handler ? handler->GetModelInEffect() : -1;
        // The handler's "none" is -1 and SetMount's is 0, so one is turned into the other.
        SetMount(ride == -1 ? 0 : uint32_t(ride));
        return 1;
    }
    case 11: SetMount(0); return 1;
    default: return 1;
    }
}

// --- move state codes ----------------------------------------------------------------------

void CPlayer::OnMoveStateChanged(uint32_t code)
{
    const bool mounted = IsMounted();
    switch (code) {
    case 1:
    case 10: PlayKey(GetPlayerMoveKey(int32_t(code), mounted)); break;
    case 3:
        // The key for state 3 must not replace the animation of a dead player or of one under buff
        // effect 109 or 110.
        if (!HasBuffEffect(110) && !HasBuffEffect(109) && !IsDead())
            PlayKey(GetPlayerMoveKey(3, mounted));
        break;
    case 4: {
        std::vector<AnimationKeyRecord> keys;
        // The keys are handed over as one list in this order; one that has no record is left out
        // and the others still play.
        for (int32_t k : {4, 8, 10})
            if (const AnimationKeyRecord* key = GetPlayerMoveKey(k, mounted))
                keys.push_back(*key);
        if (m_pAnimator)
            m_pAnimator->PlayKeyList(keys, false);
        break;
    }
    case 11:
        // Starts the flight's animation and effect; UpdateBody keeps the animation going during
        // state 12, and code 13 sends the effect its message before the next key.
        if (const FlightDisplayTemplate* flight = m_MoveState.m_pFlightRecord)
            PlayFlightKey(*flight);
        break;
    case 13:
        if (const FlightDisplayTemplate* flight = m_MoveState.m_pFlightRecord)
            SendObjectFxMessage(flight->szEffect, m_hObject, nullptr, 1);
        PlayKey(GetPlayerMoveKey(13, mounted));
        break;
    default: break;
    }
}

// Builds a command from the current movement type and position, with the other fields as Clear
// leaves them. Both reads and ApplyMoveCommand follow the horse while mounted, so they speak of
// the same mover.
int32_t CPlayer::StopMoveInPlace(uint32_t flags)
{
    CMoveCommand command;
    command.Clear();
    command.m_Flags = flags;
    command.SetMoveType(GetCurrentMoveType());
    GetPosition(command.m_StartPosition);
    ApplyMoveCommand(command);
    return 1;
}

// --- components ----------------------------------------------------------------------------

void CPlayer::SwitchTo(IComponent* next)
{
    SwitchComponent(this, m_pComponent, next);
}

uint32_t CPlayer::GetBodyType()
{
    return m_pComponent ? m_pComponent->GetComponentType() : 0;
}

void CPlayer::OnBodyComponentSwitched(uint32_t oldType, uint32_t newType)
{
    // The weapon changes only when the shape is entered or left; going between body and fashion
    // leaves it alone. On leaving, the weapon is read anew from the record, so a change made
    // meanwhile is picked up.
    if (oldType == kPlayerShapeComponent && newType != kPlayerShapeComponent) {
        if (const CHAR_DATA* record = GetCharData())
            m_pWeapon->SetWeapon(record->stLook.nWeaponItemId);
    } else if (newType == kPlayerShapeComponent && oldType != kPlayerShapeComponent) {
        m_pWeapon->ClearWeapon();
    }
}

// --- battle ------------------------------------------------------------------------------------

bool CPlayer::HasBuffEffect(uint32_t effectType)
{
    const auto hook = g_PlayerSpecHooks.pHasBuffEffect;
    // Without the hook no buff effect is ever reported, so the tests built on this let everything
    // through.
    return hook && hook(m_nObjectId, effectType);
}

void CPlayer::OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId)
{
    CGameObjectBase::OnDodge(attackerIdLow, attackerIdHigh, spellId);
    if (m_pAnimator)
        m_pAnimator->PlayKeyByName("dodge");
}

void CPlayer::OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t spellId)
{
    CGameObjectBase::OnMiss(attackerIdLow, attackerIdHigh, spellId);
    if (m_pAnimator)
        m_pAnimator->PlayKeyByName("dodge");
}

void CPlayer::OnHitReaction(uint32_t, uint32_t, int32_t, const DamageRecord*)
{
    // Buff effect 10 holds back the combat stance as well as the wound animation.
    if (IsDead() || HasBuffEffect(10))
        return;
    if (m_pAnimator)
        m_pAnimator->PlayKeyByName(GetWoundName(GetWeaponHand()));
    EnterCombatStance();
}

void CPlayer::EnterCombatStance()
{
    m_bCombatStance = 1;
    if (m_pCombatTimer) {
        // Each call starts the 5000 ms again: with hits at 0 and 3000 ms the stance ends at about
        // 8000 ms.
        m_pCombatTimer->Restart(kCombatStanceMs);
        m_pCombatTimer->Start(true);
    }
    if (!IsInShape())
        m_pWeapon->SetDrawn(true);
}

void CPlayer::DrawWeapon()
{
    // Draws without entering the stance or starting its timer, so this call alone does not lead to
    // the weapon being put away again.
    if (!IsInShape())
        m_pWeapon->SetDrawn(true);
}

void CPlayer::SheathWeapon()
{
    if (!IsInShape())
        m_pWeapon->SetDrawn(false);
}

void CPlayer::OnCombatTimer(CTimer*)
{
    OnCombatTimeout();
}

void CPlayer::OnCombatTimeout()
{
    // Cleared in a shape too; only the weapon, which a shape does not carry, is left out.
    m_bCombatStance = 0;
    if (!IsInShape())
        m_pWeapon->SetDrawn(false);
}

int32_t CPlayer::GetWeaponHand()
{
    // A shape counts as hand type 0, which also decides the wound animation in OnHitReaction.
    return IsInShape() ? 0 : m_pWeapon->GetHandType();
}

int32_t CPlayer::CancelSpellCast(int32_t reason)
{
    if (!m_pSpellCast)
        return 0;
    m_pSpellCast->Abort(uint32_t(reason));
    return 1;
}

// --- animation -----------------------------------------------------------------------------------

int32_t CPlayer::PlayKeys(const std::vector<AnimationKeyRecord>& keys, bool flag)
{
    ClearActionLock();
    return m_pAnimator ? m_pAnimator->PlayKeyList(keys, flag) : 0;
}

int32_t CPlayer::PlayKey(const AnimationKeyRecord* key)
{
    // Ends a key sequence even if the key is null, whereas the action lock is cleared only for a
    // real key. Callers can therefore pass a failed lookup straight in.
    m_bKeySequence = false;
    if (!key)
        return 0;
    ClearActionLock();
    return m_pAnimator ? m_pAnimator->PlayKey(*key, 0) : 0;
}

uint32_t CPlayer::GetActionLockRemaining()
{
    if (m_nActionLockStart == 0 && m_nActionLockDuration == 0)
        return 0;
    // The unsigned difference survives a wrap of the clock. A lock of 500 ms begun at 1000 has 300
    // left at 1200 and 0 from 1500 on.
    const uint32_t elapsed = timeGetTime() - m_nActionLockStart;
    return elapsed < m_nActionLockDuration ? m_nActionLockDuration - elapsed : 0;
}

void CPlayer::OnRevive()
{
    // Sequence and lock are reset before the key is made, so a revived player is free to act even
    // if "stand" gives no key.
    m_bKeySequence = false;
    ClearActionLock();
    AnimationKeyRecord key;
    if (MakeAnimationKey(key, "stand", true, m_hObject) && m_pAnimator)
        m_pAnimator->PlayKey(key, 0);
}

// --- state reads ----------------------------------------------------------------------------------

const CHAR_DATA* CPlayer::GetCharData()
{
    // Looked up by id on each call and null without the manager or record, so every caller has to
    // test it.
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetCharData(m_nObjectId) : nullptr;
}

bool CPlayer::IsFemale()
{
    const CHAR_DATA* record = GetCharData();
    return record && record->nSex == 2;
}

bool CPlayer::IsDead()
{
    const CHAR_DATA* record = GetCharData();
    // A player without a record counts as alive.
    return record && record->nLifeState == 2;
}

bool CPlayer::IsInJumpMovement()
{
    return !CMoveState::IsIdle(m_MoveState.m_State) && m_pMovement && m_pMovement->GetMoveType() == kMoveJump;
}

bool CPlayer::IsInAutoFlyMovement()
{
    return !CMoveState::IsIdle(m_MoveState.m_State) && m_pMovement && m_pMovement->GetMoveType() == kMoveAutoFly;
}

bool CPlayer::IsInSpecialMoveState()
{
    // True when the state, the horse's while mounted, is one that IsIdle accepts.
    return CMoveState::IsIdle(GetMoveState()->m_State);
}

bool CPlayer::IsNotInMoveState3()
{
    return m_MoveState.m_State != 3;
}

float CPlayer::GetMoveSpeed()
{
    // The record's speed comes first, even if it is 0; the move state's own speed serves only when
    // there is no record.
    if (const CHAR_DATA* record = GetCharData())
        return float(int32_t(record->nMoveSpeed));
    return m_MoveState.m_fMoveSpeed;
}

float CPlayer::GetAutoFlyStartTime()
{
    return m_MoveState.m_fFlightStartTime;
}

// --- spell caster reads ------------------------------------------------------------------------------

const char* CPlayer::GetIntonateName()
{
    return m_pSpellCast ? m_pSpellCast->GetChantKeyName() : nullptr;
}

const char* CPlayer::GetCastName()
{
    return m_pSpellCast ? m_pSpellCast->GetCastKeyName() : nullptr;
}

uint32_t CPlayer::GetCastSpellId()
{
    CCommonSpellCasterData* data = m_pSpellCast ? m_pSpellCast->GetCasterData() : nullptr;
    // The requested spell, whether or not its template was found; GetCastSpellTemplateId gives the
    // same id only while m_pSpell is set.
    return data ? data->m_nRequestedSpell : 0;
}

uint32_t CPlayer::GetCastSpellTemplateId()
{
    CCommonSpellCasterData* data = m_pSpellCast ? m_pSpellCast->GetCasterData() : nullptr;
    return data && data->m_pSpell ? GetCastSpellId() : 0;
}

uint64_t CPlayer::GetCastTargetId()
{
    CCommonSpellCasterData* data = m_pSpellCast ? m_pSpellCast->GetCasterData() : nullptr;
    return data ? data->m_nRequestedTarget : 0;
}

uint64_t CPlayer::GetCastEffectTargetId()
{
    CCommonSpellCasterData* data = m_pSpellCast ? m_pSpellCast->GetCasterData() : nullptr;
    // The current target, which is a separate field from the requested one that GetCastTargetId
    // returns.
    return data ? data->m_nCurrentTarget : 0;
}

// --- movement reads ------------------------------------------------------------------------------------

std::vector<LTVector>& CPlayer::GetMovePathNodes()
{
    // A reference into the live state, the horse's while mounted: it must not be kept across
    // mounting or dismounting, and changes to it alter the path itself.
    return GetMoveState()->m_Path;
}

uint32_t CPlayer::GetFlightId()
{
    return m_MoveState.m_pFlightRecord ? m_MoveState.m_pFlightRecord->nFlightId : 0;
}

float CPlayer::GetMoveElapsed()
{
    // Engine seconds since the jump start in the player's own state: a start at 12.5 read at 14.0
    // gives 1.5.
    return g_pLTServer ? g_pLTServer->GetTime() - m_MoveState.m_fJumpStartTime : 0.0f;
}
