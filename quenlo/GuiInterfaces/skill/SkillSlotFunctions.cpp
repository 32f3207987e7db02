/*
 * Answers small questions about spells from the state the client already holds. The cooldown
 * function copies the spell's timing into a slot's sprite, and IsConsumeMet picks the balance that
 * belongs to a cost type and compares it with the required amount. The specs and managers are
 * reached through global pointers that may be null, and a missing one makes the cost count as not
 * met.
 */
#include "SkillSlotFunctions.h"

#include <DataRecords.h>

#include "CharData.h"
#include "CurrencyManageSpec.h"
#include "DlgShortcutBar.h"
#include "GameActions.h"
#include "HUDSprite.h"
#include "HonorSpec.h"
#include "ItemDAO.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "ServerObjectMgr.h"
#include "SpellSpec.h"

namespace {

constexpr uint32_t kSkillBag = 2;

// A value of the player's character record, as the costs of the same kinds
// read it: talisman experience (6), partner points (9), guild contribution
// (10).
bool CharValueAtLeast(uint32_t CHAR_DATA::*field, uint64_t need)
{
    const CHAR_DATA* own = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    // Read as signed, so a stored 0xFFFFFFFF becomes -1 and fails even when nothing is needed.
    const int32_t value = own ? int32_t(own->*field) : 0;
    return own && value >= 0 && uint64_t(value) >= need;
}

} // namespace

void UpdateSpellSlotCooldown(CSkillSlotObject* object, uint32_t spellId)
{
    CHUDSprite* sprite = object ? object->GetMarkSprite() : nullptr;
    if (!sprite)
        return;
    float total = 0.0f;
    float remaining = 0.0f;
    if (!g_pSpellSpec || !g_pSpellSpec->GetCooldown(spellId, &total, &remaining)) {
        sprite->Show(false);
        return;
    }
    sprite->SetPlayTime(total);
    // With a total of 10 and 4 remaining, playback starts 6 into the animation.
    sprite->SetElapsedOffset(total - remaining);
    sprite->Restart();
    sprite->Show(true);
}

CHUDWindow* FindFreeBuffSlot(CHUDWindow* const* slots, int32_t count)
{
    return PickFreeSlot(slots, count);
}

bool IsConsumeMet(const ConsumeTemplate* consume)
{
    if (!consume)
        return false;
    const uint64_t need = consume->nConsumeNum;
    switch (consume->nConsumeType) {
    case 1:
    case 2:
    case 3:
    case 4: {
        const CharCurrencyBlock* money = g_pCurrencyManageSpec ? g_pCurrencyManageSpec->GetCharCurrency() : nullptr;
        if (!money)
            return false;
        const uint64_t balances[4] = {money->nGold, money->nGoldTicket, money->nSilver, money->nSilverTicket};
        // Balances are listed in type order, so type 3 reads index 2, the silver.
        return balances[consume->nConsumeType - 1] >= need;
    }
    case 5:
        return g_pDlgShortcutBar && g_pDlgShortcutBar->GetExpInLevel() >= need;
    case 6:
        return CharValueAtLeast(&CHAR_DATA::nTalismanExpPool, need);
    case 9:
        return CharValueAtLeast(&CHAR_DATA::nExercise, need);
    case 10:
        return CharValueAtLeast(&CHAR_DATA::nGuildContribution, need);
    case 7:
        // The sign is tested before the cast, which would turn a negative honour into a huge
        // amount.
        return g_pHonorSpec && g_pHonorSpec->m_Glory.nHonorUsable >= 0 &&
               uint64_t(g_pHonorSpec->m_Glory.nHonorUsable) >= need;
    case 8:
        return g_pItemDAO && g_pItemDAO->CountItemsByTemplate(kSkillBag, consume->nConsumeItemId, 0) >= need;
    default:
        return false;
    }
}
