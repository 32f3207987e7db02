// Other players: the stall interaction, combat numbers and battle effects by
// the attacker's involvement, and the server's movement commands.
#include "OtherPlayer.h"

#include "Animator.h"
#include "BuffHandlers.h"
#include "CharData.h"
#include "MoveCommand.h"
#include "SpellCastPlayer.h"
#include "ServerObjectMgr.h"
#include "ServerUtilities.h"

namespace {

uint64_t AttackerId(uint32_t low, uint32_t high)
{
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // Low 1 and high 2 give 0x200000001.
    return uint64_t(low) | (uint64_t(high) << 32);
}

} // namespace

COtherPlayer::COtherPlayer()
{
    SetBuffHandler(new COtherPlayerBuff());
    SetSpellCaster(new TOtherPlayerSpellCast());
    // Attach goes through m_pSpellCast, so the caster has to be handed to SetSpellCaster first.
    m_pSpellCast->Attach(this);
}

// The first match wins: an attacker that is both the main player and the second target counts as
// 1. A target hook that is not set is skipped, so its number cannot be returned.
int32_t COtherPlayer::GetInvolvement(uint64_t attackerId)
{
    if (g_pServerObjectMgr && attackerId == uint64_t(g_pServerObjectMgr->GetPlayerId()))
        return 1;
    const PlayerSpecHooks& hooks = GetPlayerSpecHooks();
    if (hooks.pGetSecondTargetId && attackerId == hooks.pGetSecondTargetId())
        return 2;
    if (hooks.pGetThirdTargetId && attackerId == hooks.pGetThirdTargetId())
        return 3;
    return 0;
}

int32_t COtherPlayer::OnObjectMessageId(uint32_t messageId, HOBJECT sender, IMessageReader* message)
{
    if (messageId != 102)
        return CPlayer::OnObjectMessageId(messageId, sender, message);
    // The stall opens only if this player's record is found and marks it open; the message is
    // answered with 1 either way.
    const CHAR_DATA* record = g_pServerObjectMgr ? g_pServerObjectMgr->GetOtherPlayerCharData(m_nObjectId) : nullptr;
    if (record && record->nStallOpen != 0)
        if (const auto open = GetPlayerSpecHooks().pViewOtherStall)
            open(record->GetCharId());
    return 1;
}

int32_t COtherPlayer::OnDamageShown(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                    const DamageRecord* damage, const uint32_t styles[3])
{
    // The reaction comes before the involvement test, so wounds and the combat stance show for
    // uninvolved attackers too; only the number is held back.
    OnHitReaction(attackerIdLow, attackerIdHigh, amount, damage);
    if (HasBuffEffect(10) || amount <= 0)
        return 0;
    const int32_t involvement = GetInvolvement(AttackerId(attackerIdLow, attackerIdHigh));
    if (involvement == 0)
        return 0;
    // Involvement 1 to 3 picks entry 0 to 2. With OnDamageFlag1's table {1, 2, 1}, a hit by the
    // second target shows style 2. The third target's number is shown as well, but the answer is
    // then 0.
    ShowCombatNumber(uint32_t(amount), styles[involvement - 1]);
    return involvement == 3 ? 0 : 1;
}

int32_t COtherPlayer::OnDamageFlag1(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                    const DamageRecord* damage)
{
    static const uint32_t kStyles[3] = {1, 2, 1};
    return OnDamageShown(attackerIdLow, attackerIdHigh, amount, damage, kStyles);
}

int32_t COtherPlayer::OnDamageFlag2(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                    const DamageRecord* damage)
{
    static const uint32_t kStyles[3] = {8, 7, 8};
    return OnDamageShown(attackerIdLow, attackerIdHigh, amount, damage, kStyles);
}

// Differs from the other two damage flags: no hit reaction, no test of buff effect 10, a number
// for the main player's hits alone, and 1 for every positive amount whoever the attacker is.
int32_t COtherPlayer::OnDamageFlag4(uint32_t attackerIdLow, uint32_t attackerIdHigh, int32_t amount,
                                    const DamageRecord*)
{
    if (amount <= 0)
        return 0;
    if (GetInvolvement(AttackerId(attackerIdLow, attackerIdHigh)) == 1)
        ShowCombatNumber(uint32_t(amount), 3);
    return 1;
}

void COtherPlayer::OnBattleEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, const char* const effects[3])
{
    const int32_t involvement = GetInvolvement(AttackerId(attackerIdLow, attackerIdHigh));
    if (involvement != 0)
        PlayClientFXSimple(effects[involvement - 1], m_hObject, nullptr, 0);
}

void COtherPlayer::OnDodge(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    if (HasBuffEffect(10))
        return;
    static const char* const kEffects[3] = {"1shanbi", "2shanbi", "1shanbi"};
    OnBattleEffect(attackerIdLow, attackerIdHigh, kEffects);
    // Outside the involvement test, so the dodge animation plays for any attacker, while the
    // effect above needs an involved one.
    if (m_pAnimator)
        m_pAnimator->PlayKeyByName("dodge");
}

void COtherPlayer::OnMiss(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    if (HasBuffEffect(10))
        return;
    static const char* const kEffects[3] = {"1weimingzhong", "2weimingzhong", "1weimingzhong"};
    OnBattleEffect(attackerIdLow, attackerIdHigh, kEffects);
    if (m_pAnimator)
        m_pAnimator->PlayKeyByName("dodge");
}

void COtherPlayer::OnNoEffect(uint32_t attackerIdLow, uint32_t attackerIdHigh, uint32_t)
{
    if (HasBuffEffect(10))
        return;
    static const char* const kEffects[3] = {"1wuxiao", "2wuxiao", "1wuxiao"};
    OnBattleEffect(attackerIdLow, attackerIdHigh, kEffects);
}

void COtherPlayer::OnMoveStateChanged(uint32_t code)
{
    // The caster is told before the base class runs, which may start a new animation for the code.
    if (!(GetMoveStateValue() & 2))
        ForwardToSpellCaster(1);
    CPlayer::OnMoveStateChanged(code);
}

int32_t COtherPlayer::StartMove(const CMoveCommand& command)
{
    if (!m_bReady)
        return 1;
    if (IsDead())
        return 0;
    // A jump still under way is ended at the current position before the new command takes over.
    // StopMoveInPlace does this through ApplyMoveCommand, with the new command's flags.
    if (IsInJumpMovement())
        StopMoveInPlace(command.m_Flags);
    // While mounted the horse takes the whole command; the rider's own movement type and movement
    // object stay as they are.
    if (CGameObjectBase* horse = GetMount()) {
        horse->StartMove(command);
        return 1;
    }
    if (!GetCharData())
        return 0;
    SetMovementType(command.m_MoveType);
    // m_pMovement is read after SetMovementType, so the command goes to whatever movement object
    // is in place once the type is set.
    if (m_pMovement)
        m_pMovement->Start(command);
    return 1;
}

// Has none of StartMove's ready, death and jump tests. StopMoveInPlace calls this method, so
// ending a jump from here in the same way would recurse.
int32_t COtherPlayer::ApplyMoveCommand(const CMoveCommand& command)
{
    if (CGameObjectBase* horse = GetMount()) {
        horse->ApplyMoveCommand(command);
        return 1;
    }
    if (!GetCharData())
        return 0;
    SetMovementType(command.m_MoveType);
    if (m_pMovement)
        m_pMovement->ApplyCommand(command);
    return 1;
}
