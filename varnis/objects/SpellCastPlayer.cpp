/*
 * Turns the server's chant, start and failure notices into key lists for the player's animation
 * and counts the hits of the running cast. A start notice builds the keys, fills the hit schedule
 * from the cast key's length, plays the keys and locks the player for that time. Update then moves
 * schedule entries into the count of due hits and consumes at most one per start notice. All steps
 * share m_Data, and the state decides which of them run. Reset and the end of a chant both finish
 * in PlayEndKeys, which returns the caster to idle.
 */
#include "SpellCastPlayer.h"

#include <cstdio>

#include "ActionNames.h"
#include "CharData.h"
#include "DataTemplate.h"
#include "EngineInterfaces.h"
#include "KyvText.h"
#include "Npc.h"
#include "Player.h"
#include "ServerObjectMgr.h"
#include "SkillButeMgr.h"
#include "iltserver.h"
#include "kyvwin.h"

using SkillButeFile::GetSkillButeMgr;

namespace {

constexpr uint32_t kCastKeyFlags = 8;
constexpr uint32_t kMovingCastKeyFlags = 13;
constexpr uint32_t kChantKeyFlags = 10;
constexpr uint32_t kStateKeyFlag = 0x10;
constexpr int32_t kReadyHoldMs = 5000;
constexpr uint32_t kComboBehave = 3;
// The character record's life state of the dead.
constexpr uint32_t kStateDead = 2;

float EngineTime()
{
    return g_pLTServer ? g_pLTServer->GetTime() : 0.0f;
}

const SpellTemplate* FindSpell(uint32_t spellId)
{
    return g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
}

CGameObjectBase* FindObject(uint64_t id)
{
    return g_pServerObjectMgr && id ? g_pServerObjectMgr->FindGameObject(id) : nullptr;
}

bool IsTargeted(const SpellTemplate* spell)
{
    return spell && spell->iEffectOptTypeA == 1 && spell->iEffectTargetTypeA == 3;
}

// The cool-down the main player still waits for the spell.
bool IsCoolingDown(uint32_t spellId)
{
    // Without an installed hook no spell counts as cooling down.
    const auto hook = GetPlayerSpecHooks().pGetCooldownRemaining;
    return hook && hook(spellId) > 0;
}

// A move state without a key adds nothing, so callers can queue without checking.
void QueueMoveKey(std::vector<AnimationKeyRecord>& keys, int32_t moveState, bool riding)
{
    if (const AnimationKeyRecord* key = GetPlayerMoveKey(moveState, riding))
        keys.push_back(*key);
}

} // namespace

// --- caster data --------------------------------------------------------------------

CCommonSpellCasterData::CCommonSpellCasterData()
{
    m_nDataKind = 1;
    m_fHitClock = EngineTime();
}

// Steps the counter before it is used: from 0 the results are 2, 3, 1 and then 2 again.
uint32_t CCommonSpellCasterData::NextComboIndex()
{
    m_nComboCounter = (m_nComboCounter + 1) % 3;
    return m_nComboCounter + 1;
}

// --- shared steps ---------------------------------------------------------------------

bool IsTargetedSpell(uint32_t spellId)
{
    return IsTargeted(FindSpell(spellId));
}

int32_t CheckSpellTarget(uint64_t targetId)
{
    if (targetId == 0)
        return 0;
    CGameObjectBase* target = FindObject(targetId);
    if (!target)
        return 1;
    switch (target->GetObjectKind()) {
    case kObjectKindPlayer:
    case kObjectKindOtherPlayer:
    case kObjectKindServerPlayer: {
        // FindObject returned an object, so the manager exists here. A player without a record
        // passes as living.
        const CHAR_DATA* record = g_pServerObjectMgr->GetCharData(targetId);
        return record && record->nLifeState == kStateDead ? 1 : 0;
    }
    case kObjectKindNpc: {
        auto* npc = dynamic_cast<CNpc*>(target);
        return npc && npc->IsDead() ? 1 : 0;
    }
    default: return 0;
    }
}

// Not a pure lookup: for behave type 3 with data it advances the combo counter, so asking twice
// for one attack skips an index. The result is the interned text, which stays usable after the
// local buffer is gone.
const char* GetPlayerActionName(CPlayer* player, CCommonSpellCasterData* data, uint32_t actionId)
{
    if (!player)
        return nullptr;
    CSkillButeMgr& skills = GetSkillButeMgr();
    const int32_t action = int32_t(actionId);
    const char* fire = skills.GetFireAction(action);
    if (!fire)
        return nullptr;
    const uint32_t behave = skills.GetBehaveType(action);
    if (behave == 0)
        return GetInternedAnimationName(InternAnimationName(fire));
    if (behave > kComboBehave)
        return nullptr;
    const char* pattern = GetAttackNamePattern(player->GetWeaponHand());
    if (!pattern)
        return nullptr;
    int32_t variant = 1;
    if (behave == 2)
        variant = RandomRangeReseeded(1, 2, true);
    else if (behave == kComboBehave)
        variant = data ? int32_t(data->NextComboIndex()) : 1;
    char name[128];
    // The weapon's pattern takes the fire action first and the variant second. A name over 127
    // characters is cut.
    std::snprintf(name, sizeof(name), pattern, fire, variant);
    return GetInternedAnimationName(InternAnimationName(name));
}

bool MakeCastKey(AnimationKeyRecord& key, CPlayer* player, CCommonSpellCasterData* data, uint32_t actionId)
{
    const char* name = GetPlayerActionName(player, data, actionId);
    if (!name)
        return false;
    key = AnimationKeyRecord{};
    key.nMode = kCastKeyFlags;
    key.nSecondName = InternAnimationName(name);
    // BuildCastKeys hands this length on as the duration of the cast, so it also sets the hit
    // times and the action lock.
    key.nValue = int32_t(GetAnimationLength(name, player->GetHandle()));
    const int32_t moveState = player->GetMoveStateCode();
    // Move state 10 is treated like standing here: it gets the plain cast key without a move key.
    if (player->IsNotInMoveState3() && moveState != 10) {
        key.nMode = kMovingCastKeyFlags;
        const AnimationKeyRecord* move = GetPlayerMoveKey(moveState, player->IsMounted());
        key.nFirstName = move ? move->nFirstName : 0;
    }
    return true;
}

bool MakeChantKey(AnimationKeyRecord& key, CPlayer* player, CCommonSpellCasterData* data, uint32_t actionId)
{
    const char* name = GetPlayerActionName(player, data, actionId);
    if (!name)
        return false;
    key = AnimationKeyRecord{};
    key.nMode = kChantKeyFlags;
    key.nSecondName = InternAnimationName(name);
    return true;
}

bool MakeCastIdleKey(AnimationKeyRecord& key, CPlayer* player, CCommonSpellCasterData* data, uint32_t spellId)
{
    const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplate(spellId) : nullptr;
    return player && spell && MakeChantKey(key, player, data, uint32_t(spell->iChantActionId));
}

bool MakeReadyKey(AnimationKeyRecord& key, CPlayer* player)
{
    return player && MakeAnimationKey(key, GetReadyName(player->GetWeaponHand()), true, player->GetHandle());
}

// --- TPlayerSpellCast -------------------------------------------------------------------

TPlayerSpellCast::TPlayerSpellCast() = default;
TPlayerSpellCast::~TPlayerSpellCast() = default;

void TPlayerSpellCast::Attach(CGameObjectBase* owner)
{
    m_pOwner = owner;
    // An owner that is not a CPlayer leaves this null, and the notice handlers then return without
    // doing anything.
    m_pPlayer = dynamic_cast<CPlayer*>(owner);
}

void TPlayerSpellCast::OnChantStart(const IntonateRecord& record)
{
    if (!m_pPlayer)
        return;
    m_Data.m_nOption = 0;
    // The record's effect id serves as the action id of the chant. It must be set before
    // PlayChantKeys, which looks the animation up by it.
    m_Data.m_nChantActionId = record.nSpellEffectId;
    m_Data.m_bChanting = 1;
    SetState(SCS_INTONATE);
    PlayChantKeys();
}

void TPlayerSpellCast::OnChantEnd(const IntonateRecord&)
{
    if (!m_pPlayer)
        return;
    m_Data.m_nOption = 0;
    // An end notice without a running chant must not touch the key list, which may belong to a
    // cast.
    if (!m_Data.m_bChanting)
        return;
    m_Data.m_Keys.clear();
    QueueMoveKey(m_Data.m_Keys, m_pPlayer->GetMoveStateCode(), m_pPlayer->IsMounted());
    m_Data.m_bChanting = 0;
    // The state is still SCS_INTONATE here, which keeps PlayEndKeys from putting the player into
    // the combat stance after a mere chant.
    PlayEndKeys();
}

void TPlayerSpellCast::OnSpellStart(const SpellActionRecord& record)
{
    if (!m_pPlayer)
        return;
    // Cleared even for the follow-up hits below, because Update consumes the next due hit only
    // while this is 0.
    m_Data.m_nDone = 0;
    // The second and third hit of a three-hit action arrive as starts of
    // their own; the schedule already holds them.
    if (m_Data.m_nExtraHits > 0) {
        --m_Data.m_nExtraHits;
        return;
    }
    m_Data.m_nOption = 0;
    m_Data.m_nRequestedSpell = record.nSpellId;
    const SpellTemplate* spell = FindSpell(record.nSpellId);
    // Without its template the next update resets the caster; playing the
    // previous action's keys here would show the wrong attack.
    if (!spell)
        return;
    m_Data.m_nCurrentTarget = record.nTargetId;
    m_Data.m_pSpell = spell;
    m_Data.m_nCastActionId = uint32_t(spell->iCastActionId);
    // The keys come first because their length drives the timing. Without a cast key the duration
    // is 0, and the single scheduled hit falls due at the next advance.
    const uint32_t duration = BuildCastKeys(m_Data.m_nCastActionId);
    SetupCastTiming(GetSkillButeMgr().GetBehaveType(int32_t(m_Data.m_nCastActionId)), duration);
    SetState(SCS_START);
    PlayCastKeys();
    m_pPlayer->SetActionLock(timeGetTime(), duration);
}

void TPlayerSpellCast::OnSpellCastFailed(uint32_t, uint32_t, uint32_t, uint32_t)
{
    Abort(0);
}

// Advances the schedule and consumes one due hit if the cast is in SCS_START, the chant is over,
// the target passes and no cool-down is left. A hit that has to wait stays counted and is tried
// again on the next call.
int32_t TPlayerSpellCast::Update()
{
    // A lock that was set and has run out. A chant that arrived during the attack animation, which
    // TOtherPlayerSpellCast refuses to play while the lock runs, gets its keys here.
    if (m_pPlayer && m_pPlayer->GetActionLockStart() != 0 && m_pPlayer->GetActionLockRemaining() == 0) {
        if (m_Data.m_bChanting)
            PlayChantKeys();
        m_pPlayer->ClearActionLock();
    }
    if (m_nState == SCS_INTONATE) {
        AdvanceHitSchedule();
        return 1;
    }
    if (!m_pPlayer)
        return 0;
    AdvanceHitSchedule();
    if (m_Data.m_nDone)
        return 0;
    uint32_t spellId = m_Data.m_nRequestedSpell;
    if (spellId == 0 && m_Data.m_pSpell)
        spellId = m_Data.m_pSpell->nSpellId;
    // A requested target takes precedence over the one from the start notice.
    const uint64_t target = m_Data.m_nRequestedTarget ? m_Data.m_nRequestedTarget : m_Data.m_nCurrentTarget;
    if (!FindSpell(spellId)) {
        Reset();
        return 0;
    }
    if (m_nState != SCS_START)
        return 1;
    if (m_Data.m_bChanting || m_Data.m_nHitsDue <= 0)
        return 0;
    if (CheckSpellTarget(target)) {
        Reset();
        return 1;
    }
    if (IsCoolingDown(spellId))
        return 0;
    // With a three-hit action of 900 ms, hits fall due at 300, 600 and 900 ms. After each one the
    // flag blocks further hits until the next start notice clears it.
    --m_Data.m_nHitsDue;
    m_Data.m_nDone = 1;
    return 1;
}

void TPlayerSpellCast::Abort(uint32_t option)
{
    m_Data.m_nOption = option;
    m_Data.m_nDone = 0;
    // In the idle state Reset returns at once, so there only the option and the done flag change.
    Reset();
}

int32_t TPlayerSpellCast::StopForCast()
{
    if (!m_pPlayer)
        return 0;
    if ((m_Data.m_nOption & 1) == 0)
        m_pPlayer->StopMoveInPlace(2);
    return 1;
}

int32_t TPlayerSpellCast::PlayCastKeys()
{
    if (!m_pPlayer)
        return 0;
    if (!m_pPlayer->IsNotInMoveState3() && IsTargeted(m_Data.m_pSpell))
        if (CGameObjectBase* target = FindObject(m_Data.m_nCurrentTarget))
            m_pPlayer->FaceObject(target);
    m_pPlayer->PlayKeys(m_Data.m_Keys, false);
    m_pPlayer->EnterCombatStance();
    return 1;
}

// Appends to the list as it stands, so callers clear it first. A standing player gets the ready
// key for 5000 ms and then the key of move state 3; move states 1 and 2 get key 1, and 4 gets keys
// 8 and 10.
int32_t TPlayerSpellCast::PlayEndKeys()
{
    if (!m_pPlayer) {
        SetState(SCS_IDLE);
        return 0;
    }
    const bool riding = m_pPlayer->IsMounted();
    if (!m_pPlayer->IsNotInMoveState3()) {
        AnimationKeyRecord ready;
        if (MakeReadyKey(ready, m_pPlayer)) {
            ready.nValue = kReadyHoldMs;
            m_Data.m_Keys.push_back(ready);
            QueueMoveKey(m_Data.m_Keys, 3, riding);
        }
        if (m_nState != SCS_INTONATE)
            m_pPlayer->EnterCombatStance();
    }
    switch (m_pPlayer->GetMoveStateCode()) {
    case 1:
    case 2: QueueMoveKey(m_Data.m_Keys, 1, riding); break;
    case 4:
        QueueMoveKey(m_Data.m_Keys, 8, riding);
        QueueMoveKey(m_Data.m_Keys, 10, riding);
        break;
    default: break;
    }
    m_pPlayer->PlayKeys(m_Data.m_Keys, false);
    if (!m_pPlayer->IsInCombatStance())
        m_pPlayer->SheathWeapon();
    // Set last, because the stance check above still needs to know whether a chant or a cast is
    // ending.
    SetState(SCS_IDLE);
    return 1;
}

int32_t TPlayerSpellCast::PlayChantKeys()
{
    m_Data.m_Keys.clear();
    AnimationKeyRecord key;
    if (!MakeChantKey(key, m_pPlayer, &m_Data, m_Data.m_nChantActionId))
        return 0;
    key.nMode |= kStateKeyFlag;
    m_Data.m_Keys.push_back(key);
    m_pChantKeyName = GetInternedAnimationName(key.nSecondName);
    return 1;
}

void TPlayerSpellCast::SetupCastTiming(uint32_t behaveType, uint32_t duration)
{
    // Must come before the entries are added: it empties the list and restarts the clock they are
    // measured from.
    ResetHitSchedule();
    if (behaveType == kComboBehave) {
        m_Data.m_nExtraHits = 2;
        // Each entry is the wait after the previous hit, not a time from the start. The division
        // drops the remainder: 1000 ms gives three waits of 333, so the last hit falls due at 999
        // ms.
        m_Data.m_HitSchedule.assign(3, duration / 3);
    } else {
        m_Data.m_nExtraHits = 0;
        m_Data.m_HitSchedule.push_back(duration);
    }
}

void TPlayerSpellCast::Reset()
{
    // Keeps repeated resets from playing the end keys again.
    if (m_nState == SCS_IDLE)
        return;
    m_Data.m_nDone = 1;
    m_Data.m_nChantActionId = 0;
    m_Data.m_nCastActionId = 0;
    m_Data.m_nCurrentTarget = 0;
    m_Data.m_pSpell = nullptr;
    m_Data.m_bChanting = 0;
    m_Data.m_nComboCounter = 0;
    ResetHitSchedule();
    m_Data.m_nExtraHits = 0;
    m_Data.m_Keys.clear();
    // The list was emptied above, so only end keys are played. This call also sets the idle state.
    PlayEndKeys();
}

uint32_t TPlayerSpellCast::BuildCastKeys(uint32_t actionId)
{
    m_Data.m_Keys.clear();
    AnimationKeyRecord key;
    // Without a cast key the list stays empty and the previous key name is kept.
    if (!MakeCastKey(key, m_pPlayer, &m_Data, actionId))
        return 0;
    m_Data.m_Keys.push_back(key);
    AnimationKeyRecord ready;
    if (MakeReadyKey(ready, m_pPlayer)) {
        ready.nMode |= kStateKeyFlag;
        m_Data.m_Keys.push_back(ready);
    }
    m_pCastKeyName = GetInternedAnimationName(key.nSecondName);
    return uint32_t(key.nValue);
}

// Handles at most one entry per call, so after a long frame several overdue hits are counted over
// several calls.
void TPlayerSpellCast::AdvanceHitSchedule()
{
    if (m_Data.m_HitSchedule.empty())
        return;
    const float front = float(m_Data.m_HitSchedule.front()) * 0.001f;
    if (EngineTime() - m_Data.m_fHitClock < front)
        return;
    ++m_Data.m_nHitsDue;
    // Moves on by the planned wait instead of jumping to the current time, so late updates don't
    // add up. With waits of 300 ms and a call at 350 ms the clock stands at 300, and the next hit
    // is due at 600, not 650.
    m_Data.m_fHitClock += front;
    m_Data.m_HitSchedule.erase(m_Data.m_HitSchedule.begin());
}

void TPlayerSpellCast::ResetHitSchedule()
{
    m_Data.m_nHitsDue = 0;
    m_Data.m_fHitClock = EngineTime();
    m_Data.m_HitSchedule.clear();
}

// --- TOtherPlayerSpellCast --------------------------------------------------------------

int32_t TOtherPlayerSpellCast::PlayChantKeys()
{
    // The lock is tested before StopForCast, so a player still in an attack animation is not
    // halted. Update calls again once the lock has run out.
    if (!m_pPlayer || m_pPlayer->GetActionLockRemaining() > 0 || StopForCast() == 0)
        return 0;
    // OnChantStart sets no target, so this is the one from the last cast; after a Reset it is 0
    // and the player doesn't turn.
    if (CGameObjectBase* target = FindObject(m_Data.m_nCurrentTarget))
        m_pPlayer->FaceObject(target);
    m_Data.m_Keys.clear();
    AnimationKeyRecord key;
    if (MakeChantKey(key, m_pPlayer, &m_Data, m_Data.m_nChantActionId)) {
        key.nMode |= kStateKeyFlag;
        m_Data.m_Keys.push_back(key);
    }
    m_pPlayer->PlayKeys(m_Data.m_Keys, false);
    return 1;
}
