/*
 * Works out how much experience a talisman lacks for a level and runs the two actions that charge
 * it, from the player's pool or from a bag item. Each action finds the talisman's record, gets the
 * shortfall from MissingExperience, asks the player, and then sends the server the talisman's
 * container and slot; nothing is changed locally. Item pointers must not be used across a message
 * box, so the key is copied first and the talisman looked up again afterwards.
 */
#include "TalismanLevel.h"

#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "DataTemplate.h"
#include "DlgPackage.h"
#include "HUDMessageBox.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvCodePage.h"
#include "KyvFormat.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SpecPointers.h"
#include "TrumpSpec.h"

namespace {

// The talisman levels are race 8's level rows.
constexpr uint32_t kTalismanRace = 8;
// Mutation experience is counted on from the end of this level.
constexpr int32_t kMutationBaseLevel = 40;
constexpr uint32_t kChargeItemType = 19;
constexpr uint32_t kBag = 2;

int32_t Level(const TrumpDetail* t) { return TalismanView{t}.Level(); }
int32_t Experience(const TrumpDetail* t) { return TalismanView{t}.Experience(); }
int32_t MutationExperience(const TrumpDetail* t) { return TalismanView{t}.MutationExperience(); }
int32_t MutationCount(const TrumpDetail* t) { return TalismanView{t}.MutationCount(); }

const TrumpDetail* FindTalisman(const ItemImage* item)
{
    if (!item || !g_pTrumpSpec)
        return nullptr;
    const std::string key(ItemView{item}.Key());
    return g_pTrumpSpec->GetTrumpInfo(key.c_str());
}

// Returns the button the player chose, so the caller resumes only after the box is answered.
int32_t Notice(const std::u16string& text, int32_t flags)
{
    return CHUDMessageBox::Show(text, std::u16string(), flags);
}

// A box runs server messages: an inventory message may resize or refill
// the talisman's container meanwhile. The talisman is found again by its key
// (its place may have changed too); null when it is gone.
const ItemImage* FindTalismanAgain(const std::string& key)
{
    return g_pItemDAO && !key.empty() ? g_pItemDAO->FindItemByGuidInAll(key.c_str()) : nullptr;
}

// The common start: the experience missing for the mode's level, or -1
// when the action ends here (a failed look-up, or the level reached, which
// is told to the player).
int32_t MissingExperience(const TrumpDetail* talisman, int32_t mode)
{
    const int32_t target = GetTalismanChargeTarget(mode);
    const int32_t need = GetTalismanExpToLevel(talisman, target);
    if (need == 0) {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_TRUMPSYNTHESIZE_CHARGELEVEL_FAILED").c_str(), target);
        Notice(text, kHUDMessageBoxOK);
        return -1;
    }
    // A negative need stands for a failed look-up and ends the action without a notice.
    return need > 0 ? need : -1;
}

} // namespace

// Modes 0 and 2 share a level but stay distinct for the pool request, which sends the mode itself.
// Any other mode gives 0, a level that a talisman of level 0 or more has reached, so
// MissingExperience stops the action.
int32_t GetTalismanChargeTarget(int32_t mode)
{
    switch (mode) {
    case 0:
    case 2: return 40;
    case 1: return 50;
    default: return 0;
    }
}

int32_t GetTalismanExpToLevel(const TrumpDetail* talisman, int32_t level)
{
    if (!talisman)
        return -1;
    if (Level(talisman) >= level)
        return 0;
    // The experience that leads to a level stands in the row before it. For level 40, row 39 is
    // read: if its iNextLevelExp is 5000 and the talisman has 4200, 800 is missing.
    const RaceLevelTemplate* row =
        g_pDataTemplate ? g_pDataTemplate->GetRaceLevelTemplate(kTalismanRace, level - 1) : nullptr;
    return row ? row->iNextLevelExp - Experience(talisman) : -1;
}

int32_t GetTalismanMutationLevel(const TrumpDetail* talisman)
{
    if (!talisman || MutationCount(talisman) <= 0 || !g_pDataTemplate)
        return 0;
    const RaceLevelTemplate* base = g_pDataTemplate->GetRaceLevelTemplate(kTalismanRace, kMutationBaseLevel);
    if (!base)
        return 0;
    // The mutation experience is added to the base row's total and the sum looked up as ordinary
    // experience: 5000 in the base row and 700 from mutation give the level for 5700. A talisman
    // without mutations has returned 0 above.
    const RaceLevelTemplate* reached =
        g_pDataTemplate->GetRaceLevelByExp(kTalismanRace, base->iNextLevelExp + MutationExperience(talisman));
    return reached ? reached->iLevel : 0;
}

const ItemImage* FindBestChargeItem(int32_t* outSlot)
{
    if (!g_pItemDAO || !g_pDataTemplate)
        return nullptr;
    const ItemImage* best = nullptr;
    int32_t bestValue = 0;
    for (const ItemImage& item : g_pItemDAO->GetContainer(kBag)) {
        const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(ItemView{&item}.TemplateId());
        if (!data || data->nItemType != kChargeItemType)
            continue;
        // The first match is taken whatever its value, and later ones only if strictly greater, so
        // of 100, 300, 300 the first 300 wins.
        if (!best || data->iReuseA > bestValue) {
            best = &item;
            bestValue = data->iReuseA;
        }
    }
    // On this path outSlot is not written, so the caller's value stays as it was.
    if (!best || ItemView{best}.Container() == 0 || ItemView{best}.TemplateId() == 0)
        return nullptr;
    if (outSlot)
        *outSlot = ItemView{best}.Slot();
    return best;
}

bool ChargeTalismanFromPool(const ItemImage* talisman, int32_t mode)
{
    const TrumpDetail* record = FindTalisman(talisman);
    const CHAR_DATA* player = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
    if (!record || !player)
        return false;
    // MissingExperience shows a box only when it returns -1, so past this check the talisman
    // pointer has not yet been held across one.
    const int32_t need = MissingExperience(record, mode);
    if (need < 0)
        return false;
    const int32_t target = GetTalismanChargeTarget(mode);
    if (int32_t(player->nTalismanExpPool) < need) {
        Notice(GetHUDString("IDS_TRUMPSYNTHESIZE_CHARGELEVEL_NOTENOUGHEXP"), kHUDMessageBoxOK);
        return true;
    }
    std::u16string text;
    FormatW(text, GetHUDString("IDS_TRUMPSYNTHESIZE_CHARGELEVEL_COSTEXP").c_str(), need, target);
    // Copied before the question, because the talisman pointer may no longer be valid once the box
    // closes.
    const std::string key(ItemView{talisman}.Key());
    if (Notice(text, kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK)
        return true;
    if (const ItemImage* again = FindTalismanAgain(key)) {
        // Container and slot come from the item just found, as it may have moved while the box was
        // up.
        const ItemView view{again};
        CShellRequest(INLMSG_TRUMP_INJECTEXP_FROMPOOL)
            .U32(view.Container())
            .U32(view.Slot())
            .U32(uint32_t(mode))
            .ToServer(0);
    }
    return true;
}

bool ChargeTalismanFromItem(const ItemImage* talisman, int32_t mode)
{
    const TrumpDetail* record = FindTalisman(talisman);
    if (!record)
        return false;
    if (MissingExperience(record, mode) < 0)
        return false;
    const std::string key(ItemView{talisman}.Key());
    // Read now, together with the key, while the pointer is still good.
    const bool talismanBound = (ItemView{talisman}.Flags() & ItemView::kFlagBound) != 0;
    int32_t slot = -1;
    const ItemImage* charge = FindBestChargeItem(&slot);
    if (!charge) {
        Notice(GetHUDString("IDS_TRUMPSYNTHESIZE_CHARGELEVEL_NOTENOUGHITEM"), kHUDMessageBoxOK);
        return true;
    }
    // The extra warning is for a bound charge item used on a talisman that is not bound; other
    // pairings go straight to the cost question.
    if ((ItemView{charge}.Flags() & ItemView::kFlagBound) && !talismanBound) {
        if (Notice(GetHUDString("IDS_TRUMP_ADD_EXP_WARNING"), kHUDMessageBoxOK | kHUDMessageBoxCancel) !=
            kHUDMessageBoxOK)
            return true;
        // The bag may have changed while the warning was up: the charge
        // item and the talisman are looked up again.
        if (!FindTalismanAgain(key) || !(charge = FindBestChargeItem(&slot)))
            return true;
    }
    const ItemTemplate* chargeData = g_pDataTemplate->GetItemTemplate(ItemView{charge}.TemplateId());
    if (!chargeData)
        return false;
    // The charge item stays locked while the question is up. There is no return between here and
    // UnlockItem, and none may be added, or the slot would stay locked after a refusal.
    if (g_pDlgPackage)
        g_pDlgPackage->LockItem(slot);
    std::u16string name;
    // strnlen keeps the read inside the array when the name fills it without a terminator.
    KyvUtf8ToWide(chargeData->szName, strnlen(chargeData->szName, sizeof(chargeData->szName)), name);
    std::u16string text;
    FormatW(text, GetHUDString("IDS_TRUMPSYNTHESIZE_CHARGELEVEL_COSTITEM").c_str(), name.c_str());
    if (Notice(text, kHUDMessageBoxOK | kHUDMessageBoxCancel) == kHUDMessageBoxOK) {
        if (const ItemImage* again = FindTalismanAgain(key)) {
            const ItemView view{again};
            CShellRequest(INLMSG_TRUMP_INJECTEXP_FROMTRUMPITEM).U32(view.Container()).U32(view.Slot()).ToServer(0);
        }
    }
    // Reached after either answer, with the same slot that was locked. The dialog pointer is
    // tested again because messages ran in between.
    if (g_pDlgPackage)
        g_pDlgPackage->UnlockItem(slot);
    return true;
}
