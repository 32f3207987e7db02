/*
 * Drives the main player's spell casting as a state machine. A request is checked and then,
 * depending on the state, sent, kept in a one-slot cache or held until a jump lands.
 * SendCastRequest moves the state to SCS_REQUESTED, and server notices carry it on to chanting,
 * casting, an approach or back to idle. Two one-shot timers run beside it: one sends the cached
 * request, the other ends the cast animation, after which a default spell may repeat. Update
 * drives the approach, the landing wait and the request timeout. CacheRequest must precede
 * StartCacheSpellTimer, which reads the cool-down of the cached spell.
 */
#include "ServerSpellCast.h"

#include <cmath>
#include <initializer_list>

#include "ClientNotify.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "InlMsg.h"
#include "KyvTime.h"
#include "MoveCommand.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "ServerPlayer.h"
#include "SkillButeMgr.h"
#include "SystemMessageSink.h"
#include "iltcommon.h"
#include "iltphysics.h"
#include "iltserver.h"
#include "kyvwin.h"

namespace {

// Only the interval the two timers are created with; Restart gives them the real one before they
// are started.
constexpr uint32_t kTimerIntervalMs = 1000;
// Added to every cache delay on top of the cool-down.
constexpr uint32_t kCacheMarginMs = 200;
// The common cool-down a chanted or requested spell may impose.
constexpr uint32_t kCommonCooldownMs = 1000;
// Cool-downs this short (ms) defer a request instead of sending it.
constexpr uint32_t kShortCooldownMs = 2000;
// Seconds after which an unanswered request is given up.
constexpr uint32_t kRequestTimeoutSeconds = 5;

constexpr uint32_t kMsgNoTarget = 12019;
constexpr uint32_t kBehaveThreeHits = 3;
// Move state codes in which the player counts as standing still; which one applies depends on
// whether the current move type is a jump.
constexpr int32_t kMoveStateStill = 3;
constexpr int32_t kMoveStateLanded = 10;
constexpr uint32_t kHaltFlags = 2;
constexpr uint32_t kApproachStopFlags = 4;
constexpr uint32_t kChantKind = 1;
constexpr uint32_t kStateKeyFlag = 0x10;
// Failure reasons after which the request is not retried.
constexpr uint32_t kReasonForget1 = 20;
constexpr uint32_t kReasonForget2 = 21;

// Line of sight: only world models stop it.
constexpr uint32_t kSightQueryFlags = INTERSECT_OBJECTS | IGNORE_NONSOLID;
constexpr uint32_t kWorldModelType = 2;
constexpr uint32_t kSightFlagBit = 1u << 13;

bool HasAnyBuffState(std::initializer_list<uint32_t> states)
{
    // Without the hook no buff state counts as set, so neither casting nor the approach is
    // blocked.
    const auto hook = GetPlayerSpecHooks().pHasBuffState;
    if (!hook)
        return false;
    for (uint32_t state : states)
        if (hook(state))
            return true;
    return false;
}

const SpellTemplate* FindSpell(uint32_t spellId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
}

CGameObjectBase* FindObject(uint64_t id)
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->FindGameObject(id) : nullptr;
}

bool IsSightBlocker(HOBJECT object, void*)
{
    // Anything that is not solid or not a world model is passed over, so players and creatures
    // standing between do not hide a target.
    if (!g_pLTPhysics || !g_pLTCommon || g_pLTPhysics->TestObject(object) != LT_YES)
        return false;
    uint32_t type = 0;
    return g_pLTCommon->GetObjectType(object, &type) == LT_OK && type == kWorldModelType;
}

bool IsSightBlockerCrossed(HOBJECT object)
{
    uint32_t flags = 0;
    // An object whose flags cannot be read does not block the view.
    if (!g_pLTCommon || g_pLTCommon->GetObjectFlags(object, 0, &flags) != LT_OK)
        return false;
    return (flags & kSightFlagBit) != 0;
}

// Yaw of the rotation about the vertical axis, in radians.
float FacingAngle(const LTRotation& rotation)
{
    const float x = rotation.m_Quat[0], y = rotation.m_Quat[1], z = rotation.m_Quat[2], w = rotation.m_Quat[3];
    // The result lies between -pi and pi. The quaternion (0, 0.7071, 0, 0.7071) gives atan2(1, 0),
    // a quarter turn of about 1.571.
    return std::atan2(2.0f * (w * y + z * x), 1.0f - 2.0f * (x * x + y * y));
}

float Distance(const LTVector& a, const LTVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

} // namespace

TServerSpellCast::TServerSpellCast()
{
    // The caster owns both timers; the list only gets pointers to them. One-shot means each
    // further run needs a new Restart and Start.
    m_pCacheTimer = new CTimer(NewTimerCallback(this, &TServerSpellCast::OnTimerCacheTimeout), kTimerIntervalMs);
    m_pCacheTimer->SetOneShot(true);
    m_pAnimTimer = new CTimer(NewTimerCallback(this, &TServerSpellCast::OnAnimTimer), kTimerIntervalMs);
    m_pAnimTimer->SetOneShot(true);
    if (CTimerList* timers = CTimerList::GetInstance()) {
        timers->FindOrAdd(m_pCacheTimer);
        timers->FindOrAdd(m_pAnimTimer);
    }
}

TServerSpellCast::~TServerSpellCast()
{
    // Take the timers off the list before deleting them, or it would keep pointers to freed
    // memory.
    if (CTimerList* timers = CTimerList::GetInstance()) {
        timers->Remove(m_pCacheTimer);
        timers->Remove(m_pAnimTimer);
    }
    delete m_pCacheTimer;
    delete m_pAnimTimer;
}

uint32_t TServerSpellCast::GetCooldownRemaining(uint32_t spellId) const
{
    const auto hook = GetPlayerSpecHooks().pGetCooldownRemaining;
    // Without the hook the cool-down reads as zero, so a request is treated as ready and not
    // deferred.
    return hook ? hook(spellId) : 0;
}

// --- requests ---------------------------------------------------------------------

int32_t TServerSpellCast::RequestSpell(const SpellRequestRecord& record)
{
    // A targeted spell without a target is refused before any state changes, so a running request
    // or repeat is left as it was.
    if (record.nTargetId == 0 && IsTargetedSpell(record.nSpellId)) {
        ShowSystemMessage(kMsgNoTarget);
        return 0;
    }
    const SpellTemplate* spell = FindSpell(record.nSpellId);
    if (!spell || !CanCast(record.nSpellId))
        return 0;
    // A default spell turns repeating on, but under auto fight the flag is left as it stands. Any
    // other spell turns it off.
    if (spell->isSetDefault) {
        if (!m_bAutoFight)
            m_bRepeat = 1;
    } else {
        m_bRepeat = 0;
    }

    // Saved before the overwrite because the SCS_REQUESTED case needs the cast time of the spell
    // still awaiting its answer.
    const uint32_t previousSpell = m_Data.m_nRequestedSpell;
    m_Data.m_nOption = 0;
    m_Data.m_nRequestedSpell = record.nSpellId;
    m_Data.m_nRequestedTarget = record.nTargetId;

    switch (GetState()) {
    case SCS_INTONATE: {
        const SpellTemplate* chant = m_nChantSpell == kNoCachedSpell ? nullptr : FindSpell(m_nChantSpell);
        const uint32_t delay = GetChantOverrun() + (chant && chant->isCommonCool ? kCommonCooldownMs : 0);
        CacheRequest(record.nTargetId, record.nSpellId);
        StartCacheSpellTimer(delay + kCacheMarginMs);
        break;
    }
    case SCS_START: {
        const uint32_t cooldown = GetCooldownRemaining(record.nSpellId);
        // A cool-down of 1 to 2000 ms or a running cast animation defers the request. With 1500 ms
        // left the cache timer runs 1500 + 0 + 200 = 1700 ms. A longer cool-down does not defer
        // it: if both timers are idle, the request goes out at once.
        if ((cooldown >= 1 && cooldown <= kShortCooldownMs) || m_pAnimTimer->IsActive()) {
            CacheRequest(record.nTargetId, record.nSpellId);
            StartCacheSpellTimer(0);
        } else if (!m_pCacheTimer->IsActive()) {
            _RequestCastSpell();
        }
        break;
    }
    // A spell with a cast time cannot start in mid-jump, so it waits in SCS_WAITLAND until Update
    // sees the landing. Instant spells go out during the jump.
    case SCS_IDLE:
        if (m_pPlayer && m_pPlayer->IsInJumpMovement() && spell->nCastTime > 0)
            SetState(SCS_WAITLAND);
        else
            _RequestCastSpell();
        break;
    case SCS_REQUESTED: {
        const uint32_t cooldown = GetCooldownRemaining(record.nSpellId);
        // Outside this cool-down range nothing is sent or cached. The new spell and target are
        // still stored as the requested pair, which a later repeat uses.
        if (cooldown >= 1 && cooldown <= kShortCooldownMs) {
            const SpellTemplate* previous = FindSpell(previousSpell);
            const uint32_t delay =
                previous ? previous->nCastTime + (previous->isCommonCool ? kCommonCooldownMs : 0) : 0;
            CacheRequest(record.nTargetId, record.nSpellId);
            StartCacheSpellTimer(delay + kCacheMarginMs);
        }
        break;
    }
    // The walk to the old target is stopped first, so the new request does not go out while the
    // player is still on that path.
    case SCS_APPROACH:
        StopApproach();
        _RequestCastSpell();
        break;
    default:
        break;
    }
    // 1 means the request was accepted, not that it was sent: it may be cached, waiting for a
    // landing or merely stored.
    return 1;
}

int32_t TServerSpellCast::_RequestCastSpell()
{
    return SendCastRequest(m_Data.m_nRequestedTarget, m_Data.m_nRequestedSpell);
}

int32_t TServerSpellCast::SendCastRequest(uint64_t targetId, uint32_t spellId)
{
    const SpellTemplate* spell = FindSpell(spellId);
    if (!m_pPlayer || !spell)
        return 0;
    if (IsTargetedSpell(spellId)) {
        // The player turns to the target only when standing still, code 10 in a jump and code 3
        // otherwise, so a moving player keeps its heading. The turn comes before the rotation is
        // read, so the angle sent already faces the target.
        const int32_t still = m_pPlayer->GetCurrentMoveType() == kMoveJump ? kMoveStateLanded : kMoveStateStill;
        if (m_pPlayer->GetMoveStateCode() == still)
            if (CGameObjectBase* target = FindObject(targetId))
                m_pOwner->FaceObject(target);
    }
    CClientNotify(INLMSG_XP_SPELL_AUTO_ACTIVE_XP).U32(spellId).Send();

    LTRotation rotation;
    m_pOwner->GetRotation(rotation);
    if (const auto send = GetPlayerSpecHooks().pRequestCastSpell)
        send(uint32_t(spell->iNodeId), targetId, FacingAngle(rotation));
    // Kept in whole seconds, the unit in which Update measures the timeout.
    m_nRequestTime = timeGetTime() / 1000;
    SetState(SCS_REQUESTED);
    return 1;
}

bool TServerSpellCast::CanCast(uint32_t spellId)
{
    // These states forbid casting altogether, while state 112 still lets through spells whose
    // iNodeId is 0. The list differs from IsControlBlocked: 202 appears only here, and 113 only
    // there.
    if (HasAnyBuffState({114, 10, 109, 110, 111, 202}))
        return false;
    if (HasAnyBuffState({112})) {
        const SpellTemplate* spell = FindSpell(spellId);
        return spell && spell->iNodeId == 0;
    }
    return true;
}

bool TServerSpellCast::IsControlBlocked()
{
    return HasAnyBuffState({10, 109, 110, 111, 112, 113, 114});
}

// --- the cast cache -----------------------------------------------------------------

void TServerSpellCast::CacheRequest(uint64_t targetId, uint32_t spellId)
{
    // There is one slot, so a newer request replaces the one waiting.
    m_nCachedTarget = targetId;
    m_nCachedSpell = spellId;
}

void TServerSpellCast::StartCacheSpellTimer(uint32_t delay)
{
    // The cool-down is looked up for m_nCachedSpell, so the slot must be filled before this call.
    m_pCacheTimer->Restart(GetCooldownRemaining(m_nCachedSpell) + delay + kCacheMarginMs);
    m_pCacheTimer->Start(false);
}

void TServerSpellCast::OnTimerCacheTimeout(CTimer*)
{
    if (m_nCachedSpell != kNoCachedSpell)
        ProcessCacheSpell();
}

void TServerSpellCast::ClearCachedRequest()
{
    // The timer is stopped along with emptying the slot, so no leftover timeout can fire into a
    // request cached later.
    m_pCacheTimer->Stop();
    m_nCachedSpell = kNoCachedSpell;
    m_nCachedTarget = ~uint64_t(0);
}

void TServerSpellCast::ProcessCacheSpell()
{
    // The pair is copied out and the slot emptied before sending, so the same request cannot be
    // sent twice.
    const uint64_t target = m_nCachedTarget;
    const uint32_t spell = m_nCachedSpell;
    m_nCachedSpell = kNoCachedSpell;
    m_nCachedTarget = ~uint64_t(0);
    SendCastRequest(target, spell);
}

uint32_t TServerSpellCast::GetChantOverrun() const
{
    // Both zero is the mark ForgetChant leaves when no chant is known.
    if (m_nChantStart == 0 && m_nChantDuration == 0)
        return 0;
    // Unsigned subtraction gives the right elapsed time even when timeGetTime wraps around.
    const uint32_t elapsed = timeGetTime() - m_nChantStart;
    // A 3000 ms chant begun at 1000 gives 500 at time 4500, since 3500 ms have passed, and 0 at
    // time 2500.
    return elapsed > m_nChantDuration ? elapsed - m_nChantDuration : 0;
}

// --- server notices ---------------------------------------------------------------------

void TServerSpellCast::ForgetChant()
{
    m_nChantSpell = kNoCachedSpell;
    m_nChantStart = 0;
    m_nChantDuration = 0;
}

void TServerSpellCast::OnChantStart(const IntonateRecord& record)
{
    m_nChantSpell = record.nSpellId;
    m_nChantStart = timeGetTime();
    m_nChantDuration = record.nDuration;
    m_Data.m_nOption = 0;
    m_Data.m_nChantActionId = record.nSpellEffectId;
    // Set even if PlayChantKeys refuses because of an action lock; Update relies on it to play the
    // chant once the lock has run out.
    m_Data.m_bChanting = 1;
    SetState(SCS_INTONATE);
    PlayChantKeys();
    if (m_pPlayer && record.nKind == kChantKind && record.nSpellId != 0)
        m_pPlayer->DrawWeapon();
}

int32_t TServerSpellCast::PlayChantKeys()
{
    // A cast animation still holding the action lock is not cut short by the chant.
    if (!m_pPlayer || m_pPlayer->GetActionLockRemaining() > 0)
        return 0;
    m_Data.m_Keys.clear();
    AnimationKeyRecord key;
    if (MakeChantKey(key, m_pPlayer, &m_Data, m_Data.m_nChantActionId)) {
        key.nMode |= kStateKeyFlag;
        m_Data.m_Keys.push_back(key);
    }
    m_pPlayer->StopMoveInPlace(kHaltFlags);
    m_pPlayer->PlayKeys(m_Data.m_Keys, false);
    return 1;
}

void TServerSpellCast::OnChantEnd(const IntonateRecord& record)
{
    // The stored chant goes first, then the base class handles the end. The weapon is sheathed
    // under the same test that drew it in OnChantStart, so the two stay paired.
    ForgetChant();
    TPlayerSpellCast::OnChantEnd(record);
    if (m_pPlayer && record.nKind == kChantKind && record.nSpellId != 0)
        m_pPlayer->SheathWeapon();
}

void TServerSpellCast::OnSpellStart(const SpellActionRecord& record)
{
    ForgetChant();
    if (m_pPlayer && m_pPlayer->GetCurrentMoveType() == kMoveAutoPath)
        m_pPlayer->StopMoveInPlace(kHaltFlags);
    SetState(SCS_START);
    m_Data.m_bChanting = 0;
    if (m_Data.m_nExtraHits > 0) {
        // The further start notices of a three-hit action only count down.
        if (m_Data.m_pSpell && m_Data.m_pSpell->nSpellId == record.nSpellId) {
            // The first notice of a three-hit action sets the count to 2, the next two lower it to
            // 1 and 0 and return here, and a fourth starts a new cast.
            --m_Data.m_nExtraHits;
            return;
        }
        // A different spell ends the old three-hit count, and its notice is handled as a fresh
        // cast.
        m_Data.m_nExtraHits = 0;
    }
    m_Data.m_nOption = 0;
    const SpellTemplate* spell = FindSpell(record.nSpellId);
    if (!spell)
        return;
    m_Data.m_nCurrentTarget = record.nTargetId;
    m_Data.m_pSpell = spell;
    m_Data.m_nCastActionId = uint32_t(spell->iCastActionId);

    const uint32_t behave = SkillButeFile::GetSkillButeMgr().GetBehaveType(spell->iCastActionId);
    const uint32_t duration = BuildCastKeys(m_Data.m_nCastActionId);
    if (spell->nCastTime > 0 && spell->isSetDefault) {
        // A default spell with a cast time repeats at once.
        if (!m_pCacheTimer->IsActive())
            _RequestCastSpell();
    } else {
        // Other spells wait for the animation timer; OnAnimTimeOut then decides whether to repeat.
        SetupCastTiming(behave, duration);
    }
    PlayCastKeys();
    // The lock covers the whole animation: SetupCastTiming divides only its own copy of the
    // duration.
    if (m_pPlayer)
        m_pPlayer->SetActionLock(timeGetTime(), duration);
}

void TServerSpellCast::SetupCastTiming(uint32_t behaveType, uint32_t duration)
{
    // The timer covers one hit, so a 1500 ms animation runs as intervals of 500 ms, with two hits
    // still to come.
    if (behaveType == kBehaveThreeHits) {
        m_Data.m_nExtraHits = 2;
        duration /= 3;
    } else {
        m_Data.m_nExtraHits = 0;
    }
    m_pAnimTimer->Restart(duration);
    m_pAnimTimer->Start(false);
}

void TServerSpellCast::OnAnimTimer(CTimer*)
{
    OnAnimTimeOut();
}

void TServerSpellCast::OnAnimTimeOut()
{
    if (m_Data.m_nExtraHits > 0) {
        // Runs the same interval again for the next hit. The count is not lowered here but by the
        // start notices in OnSpellStart.
        m_pAnimTimer->Restart(m_pAnimTimer->GetInterval());
        m_pAnimTimer->Start(false);
    } else if (!m_Data.m_bChanting) {
        m_Data.m_nCastActionId = 0;
    }
    // A nonzero result means the target no longer allows the cast, so the caster resets instead of
    // repeating.
    if (CheckSpellTarget(m_Data.m_nCurrentTarget) != 0) {
        Reset();
        return;
    }
    // Idle is set first because a repeat below moves the state on to SCS_REQUESTED. A running
    // cache timer holds the repeat back, so a waiting request is not overtaken.
    SetState(SCS_IDLE);
    NotifyAutoFightState(0);
    if ((m_bRepeat || m_Data.m_nExtraHits > 0) && !m_pCacheTimer->IsActive() &&
        GetCooldownRemaining(m_Data.m_nRequestedSpell) == 0)
        _RequestCastSpell();
}

void TServerSpellCast::OnSpellCastFailed(uint32_t, uint32_t, uint32_t, uint32_t reason)
{
    ForgetChant();
    // These reasons drop the repeat and the requested pair, so the retry below is skipped and
    // Update finds nothing to do.
    if (reason == kReasonForget1 || reason == kReasonForget2) {
        m_bRepeat = 0;
        m_Data.m_nRequestedTarget = 0;
        m_Data.m_nRequestedSpell = 0;
        m_pAnimTimer->Stop();
    }
    // A repeating spell is tried again through the cache, which waits out the cool-down plus 200
    // ms rather than sending at once. A running animation or chant prevents the retry.
    if (m_bRepeat && !m_pAnimTimer->IsActive() && !m_Data.m_bChanting &&
        CheckSpellTarget(m_Data.m_nRequestedTarget) == 0) {
        CacheRequest(m_Data.m_nRequestedTarget, m_Data.m_nRequestedSpell);
        StartCacheSpellTimer(0);
    }
    NotifyAutoFightState(0);
    const int32_t state = GetState();
    if (state == SCS_IDLE)
        return;
    if (state == SCS_APPROACH)
        CClientNotify(INLMSG_SPELLAUTOPATH_CANCEL).Send();
    SetState(SCS_IDLE);
}

void TServerSpellCast::FailCast(uint32_t targetIdLow, uint32_t targetIdHigh, uint32_t spellId)
{
    // Reason 3 is not one of the forgetting reasons, so a repeating spell may still be retried.
    OnSpellCastFailed(targetIdLow, targetIdHigh, spellId, 3);
}

void TServerSpellCast::NotifyAutoFightState(uint32_t value)
{
    if (m_bAutoFight)
        CClientNotify(INLMSG_AUTOFIGHT_SPELLSTATE).U32(value).Send();
}

void TServerSpellCast::Reset()
{
    NotifyAutoFightState(0);
    // Read before the base class resets, so the check below can tell whether an approach was cut
    // off and its cancel notice is due.
    const int32_t state = GetState();
    if (state == SCS_IDLE)
        return;
    TPlayerSpellCast::Reset();
    m_bRepeat = 0;
    if (state == SCS_APPROACH)
        CClientNotify(INLMSG_SPELLAUTOPATH_CANCEL).Send();
}

void TServerSpellCast::StopCast()
{
    // Unlike Reset this works in idle state too, and it stops both timers and empties the cache so
    // that nothing pending can start another cast.
    m_pCacheTimer->Stop();
    m_pAnimTimer->Stop();
    m_Data.m_nCurrentTarget = 0;
    m_Data.m_pSpell = nullptr;
    m_Data.m_nCastActionId = 0;
    m_bRepeat = 0;
    m_Data.m_nRequestedTarget = 0;
    m_Data.m_nRequestedSpell = 0;
    m_nCachedSpell = kNoCachedSpell;
    m_nCachedTarget = ~uint64_t(0);
    SetState(SCS_IDLE);
}

// --- the approach ---------------------------------------------------------------------------

void TServerSpellCast::ApproachAndCast(const SpellActionRecord& record)
{
    // Idle is the state the early returns below leave behind, apart from the jump, which waits for
    // the landing.
    SetState(SCS_IDLE);
    if (!m_pPlayer)
        return;
    const uint32_t moveType = m_pPlayer->GetCurrentMoveType();
    if (m_pPlayer->IsNotInMoveState3() && moveType == kMoveDirection)
        return;
    if (moveType == kMoveJump && m_pPlayer->GetMoveStateCode() != kMoveStateLanded) {
        SetState(SCS_WAITLAND);
        return;
    }
    m_Data.m_nExtraHits = 0;
    m_Data.m_nOption = 0;
    const SpellTemplate* spell = FindSpell(record.nSpellId);
    CGameObjectBase* target = FindObject(record.nTargetId);
    if (!spell || !target)
        return;
    // UpdateApproach needs this target and spell; without either it does nothing.
    m_Data.m_nCurrentTarget = record.nTargetId;
    m_Data.m_pSpell = spell;
    m_Data.m_nCastActionId = uint32_t(spell->iCastActionId);
    target->GetPosition(m_Data.m_TargetPosition);
    SetState(SCS_APPROACH);
    MoveToTarget();
}

int32_t TServerSpellCast::MoveToTarget()
{
    if (StopForCast() == 0)
        return 0;
    // Only CServerPlayer offers StartCastApproach; any other owner yields 0 and no walk starts.
    auto* player = dynamic_cast<CServerPlayer*>(m_pOwner);
    return player ? player->StartCastApproach() : 0;
}

void TServerSpellCast::StopApproach()
{
    if (!m_pOwner)
        return;
    // The stop is itself an automatic path command, carrying the stop flags and the owner's
    // present position.
    CMoveCommand command;
    command.Clear();
    command.m_Flags = kApproachStopFlags;
    command.SetMoveType(kMoveAutoPath);
    m_pOwner->GetPosition(command.m_StartPosition);
    m_pOwner->ApplyMoveCommand(command);
}

bool TServerSpellCast::IsTargetInSight(CGameObjectBase* target)
{
    // Without the server interface no test is possible and the target counts as visible.
    if (!g_pLTServer)
        return true;
    IntersectQuery query;
    m_pOwner->GetPosition(query.m_From);
    target->GetPosition(query.m_To);
    query.m_Flags = kSightQueryFlags;
    query.m_FilterFn = IsSightBlocker;
    query.m_FilterActualIntersectFn = IsSightBlockerCrossed;
    IntersectInfo hit;
    if (!g_pLTServer->IntersectSegment(query, &hit))
        return true;
    // A segment that ends on the target itself is a clear view; a hit on another object is not.
    return hit.m_hObject == target->GetHandle();
}

int32_t TServerSpellCast::UpdateApproach()
{
    if (!m_pOwner || !m_Data.m_pSpell || m_Data.m_pSpell->nSpellId == 0 || m_Data.m_nCurrentTarget == 0)
        return 0;
    // Tested on each approach update, since such a state can set in while the player is already
    // walking.
    if (IsControlBlocked()) {
        StopApproach();
        return 1;
    }
    CGameObjectBase* target = FindObject(m_Data.m_nCurrentTarget);
    const SpellTemplate* spell = FindSpell(m_Data.m_pSpell->nSpellId);
    if (!target || !spell)
        return 1;
    const bool inSight = IsTargetInSight(target);
    LTVector own, there;
    m_pOwner->GetPosition(own);
    target->GetPosition(there);
    // With iClientOptDistance 300, a target 350 away is followed, and one 280 away is cast at if
    // visible. At 280 behind a wall neither branch acts, and the next update tests again.
    if (Distance(own, there) > float(spell->iClientOptDistance)) {
        // The target may have moved: path again once the last path ended.
        if (m_pPlayer && m_pPlayer->IsInSpecialMoveState()) {
            m_Data.m_TargetPosition = there;
            SetState(SCS_APPROACH);
            MoveToTarget();
        }
    } else if (inSight) {
        m_Data.m_Keys.clear();
        _RequestCastSpell();
    }
    return 1;
}

// --- the frame ------------------------------------------------------------------------------

int32_t TServerSpellCast::Update()
{
    // A nonzero start with nothing remaining means the lock has just run out. A chant that began
    // under it gets its animation now.
    if (m_pPlayer && m_pPlayer->GetActionLockStart() != 0 && m_pPlayer->GetActionLockRemaining() == 0) {
        if (m_Data.m_bChanting)
            PlayChantKeys();
        m_pPlayer->ClearActionLock();
    }
    const int32_t state = GetState();
    // A chant returns before the checks below, so it is not reset for lacking a requested spell.
    if (state == SCS_INTONATE)
        return 1;
    // Timeout, approach and landing wait all depend on a requested spell; clearing it halts them
    // here.
    if (m_Data.m_nRequestedSpell == 0)
        return 0;
    if (!FindSpell(m_Data.m_nRequestedSpell)) {
        Reset();
        return 0;
    }
    switch (state) {
    case SCS_REQUESTED:
        // Whole seconds make the limit slightly uneven. A request at 10900 ms is stored as 10; at
        // 15999 the difference is 5 and it stays, at 16000 it is 6 and the caster resets.
        if (timeGetTime() / 1000 - m_nRequestTime > kRequestTimeoutSeconds)
            Reset();
        break;
    case SCS_APPROACH:
        UpdateApproach();
        break;
    case SCS_WAITLAND:
        if (m_pPlayer && !m_pPlayer->IsInJumpMovement()) {
            _RequestCastSpell();
            SetState(SCS_IDLE);
        }
        break;
    default:
        break;
    }
    return 1;
}
