/*
 * Holds the item rules and requests that item windows share: it fills slot controls, tests an
 * item's requirements against the player, sums equipment fight and power, sends item messages to
 * the server and hands items to the alteration window. Filling a slot runs from UpdateItemSlot
 * through SetItemSlot to FinishItemSlot, which restores the state bits and then works out the
 * unusable one. Both power entry points fill a PowerInput and end in ComputePower, which adds
 * stone, suite and attribute record bonuses. The senders only ask the server; nothing here changes
 * the item data, so a result of 1 means sent and not done. The alteration calls share one routine
 * per way of choosing the target, with a flag that tells a question from a placement.
 */
#include "ItemHelpers.h"

#include <cmath>
#include <cstring>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "DAOPartner.h"
#include "DataTemplate.h"
#include "DlgItemAlteration.h"
#include "DlgMiddlePrompt.h"
#include "DlgTrumpShortcutBar.h"
#include "GameActions.h"
#include "GuideManage.h"
#include "GuideSystem.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "InlMsg.h"
#include "ItemDAO.h"
#include "KyvNumbers.h"
#include "PanelItemAlterationDrill.h"
#include "PanelItemAlterationInlay.h"
#include "PanelItemAlterationStoneMerge.h"
#include "PanelItemAlterationTakeOff.h"
#include "PanelItemAlterationUpgrade.h"
#include "PlayerStatus.h"
#include "PnlStarLevelInherit.h"
#include "ReputationSpec.h"
#include "ServerObjectMgr.h"
#include "ShopManage.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "SpecPointers.h"
#include "SpellSpec.h"
#include "SystemMessage.h"
#include "TitelSpec.h"
#include "TrumpSpec.h"

namespace {

// The attribute id that the fight sums look up. GetStoneBonus has an extra rule for it, and
// ComputePower keeps it out of the weight table because its total is floored before it is
// weighted.
constexpr int32_t kFightAttribute = 19;
constexpr uint32_t kSkillBookType = 5;
constexpr uint32_t kSystemMessageItemLocked = 19301;
constexpr uint32_t kSystemMessageCannotOperate = 173;
// Guide events of the item slots.
constexpr uint32_t kGuideEquipShown = 3;
constexpr uint32_t kGuideBagShown = 81;
constexpr uint32_t kGuideBagUsed = 82;
constexpr int32_t kCheckPointEquip = 3;

// Null while there is no object manager, so callers must test the result before they read the
// player.
const CHAR_DATA* PlayerData()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

// Null means the item is treated as an ordinary one. An item with an empty key is not looked up at
// all, so it cannot match a record by accident.
const TrumpDetail* FindTalisman(const ItemImage& item)
{
    if (!g_pTrumpSpec)
        return nullptr;
    const std::string key(ItemView{&item}.Key());
    return key.empty() ? nullptr : g_pTrumpSpec->GetTrumpInfo(key.c_str());
}

const PartnerRecord* FindPartner(const ItemImage& item)
{
    if (!g_pDaoFellow)
        return nullptr;
    const std::string key(ItemView{&item}.Key());
    return key.empty() ? nullptr : g_pDaoFellow->GetPartnerByItemGuid(key.c_str());
}

// Learned means exactly the spell of this node and level: the template is resolved first, then its
// id is asked for. An unknown node or level counts as not learned.
bool IsSpellLearned(int32_t node, int32_t level)
{
    const SpellTemplate* spell = g_pDataTemplate ? g_pDataTemplate->GetSpellTemplateByNode(node, level) : nullptr;
    return spell && g_pSpellSpec && g_pSpellSpec->IsSpellLearned(spell->nSpellId);
}

bool IsTitleHeldInUse(int32_t type, int32_t level)
{
    const TitleTemplate* title =
        g_pDataTemplate ? g_pDataTemplate->GetTitleByTypeLevel(uint32_t(type), uint32_t(level)) : nullptr;
    return title && g_pTitelSpec && g_pTitelSpec->IsTitleInUse(title->nTitleId);
}

// Every requirement must hold, and the first that fails ends the test. The player must not be
// null; UpdateSlotUsableState checks that before the call. Data that cannot be looked up counts as
// a failed requirement.
bool MeetsRequirements(const ItemTemplate& data, const CHAR_DATA* player)
{
    const int32_t level = int32_t(player->nLevel);
    if (!IsRaceAllowed(int32_t(player->nRace), data.iReqRace))
        return false;
    // A required sex of 3 admits either sex; other values must match exactly.
    if (data.iReqSex != 3 && data.iReqSex != int32_t(player->nSex))
        return false;
    // A maximum level of -1 means no upper limit. With minimum 20 and maximum 40, levels 20 and 40
    // both pass and 41 fails.
    if (level < data.iReqMinLevel || (data.iReqMaxLevel != -1 && level > data.iReqMaxLevel))
        return false;
    if (data.iReqRenownId != 0) {
        const RenownEntry* renown =
            g_pRequtationSpec ? g_pRequtationSpec->GetRenown(uint32_t(data.iReqRenownId)) : nullptr;
        // A value of -1 is refused on its own, before the comparison, so it fails even when the
        // required value is -1 or lower.
        if (!renown || renown->nValue == -1 || renown->nValue < data.iReqRenownVal)
            return false;
    }
    // The value for no requirement differs by field: -1 for the spell node here, 0 for the renown,
    // the skill book's spell and the title.
    if (data.iReqSpellNode != -1 && !IsSpellLearned(data.iReqSpellNode, data.iReqSpellLevel))
        return false;
    // For skill books iReuseA is the id of a spell that must already be learned. The type test has
    // to stay, since the field is read this way for that item type only.
    if (data.nItemType == kSkillBookType && data.iReuseA != 0 &&
        !(g_pSpellSpec && g_pSpellSpec->IsSpellLearned(uint32_t(data.iReuseA))))
        return false;
    if (data.iReqTitleType != 0 && !IsTitleHeldInUse(data.iReqTitleType, data.iReqTitleLevel))
        return false;
    return true;
}

// How a slot's tooltip follows a new item.
enum class ETipsFollow {
    kMakeNow,  // made at once
    kKeep,     // the same item: the tooltip stays
    kOnHover,  // made when the pointer comes onto the slot
};

// The item in the slot: enabled, its saved state bits back, its usable
// state and its tip.
void FinishItemSlot(CHUDSlot* slot, const ItemImage* item, int32_t savedState,
                    ETipsFollow tips = ETipsFollow::kMakeNow)
{
    // EmptySlot leaves a slot enabled and UpdateItemSlot disables one beyond the container, so a
    // slot that gets an item is enabled again here.
    slot->Enable(true);
    // The caller read these bits before it set the new object. They go back before the usable
    // state is worked out, so that a stale unusable bit of the previous item is corrected by the
    // next call.
    slot->AddObjectState(savedState);
    UpdateSlotUsableState(slot, item);
    if (tips == ETipsFollow::kKeep)
        return;
    if (tips == ETipsFollow::kOnHover) {
        // The old item's tooltip goes; nobody sees the new one before the
        // pointer comes onto the slot, which makes it then.
        slot->SetTips(nullptr, true);
        return;
    }
    slot->RefreshTips();
}

// The server sends a whole container again when one item in it changes: an
// item that is the same as the one the slot shows keeps its tooltip, unless
// the pointer rests on the slot. A slot that makes its tooltip when the
// pointer comes onto it makes it then, and not before: a refill of the bag
// makes no tooltip for a slot nobody points at.
ETipsFollow FollowItemTips(CHUDSlot* slot, const ItemImage* item)
{
    // Must run before the slot gets its new object, because the comparison below needs the one
    // still shown. A slot that does not refresh its tooltip on hover, or that has the pointer on
    // it now, gets no later chance and so needs it at once.
    if (!slot->GetTipsRefresh() || slot->IsMouseOver())
        return ETipsFollow::kMakeNow;
    const auto* shown = dynamic_cast<const CItemSlotObject*>(slot->GetObject());
    // Keeping needs all three: an item object in the slot, an existing tooltip, and an object made
    // from the same item data. Otherwise the old text could stay on a changed item.
    if (shown && slot->GetTips() && shown->IsMadeFrom(*item))
        return ETipsFollow::kKeep;
    return ETipsFollow::kOnHover;
}

// An empty place inside a container stays enabled, unlike a place beyond its end, which
// UpdateItemSlot disables.
void EmptySlot(CHUDSlot* slot)
{
    slot->SetObject(nullptr);
    slot->Enable(true);
}

// The senders that can refuse ask through here with true as the second argument. CanOperateItem
// passes false instead and shows its own message.
bool ActionBlocked()
{
    return IsActionBlocked(kActionItemOperate, true);
}

// The weight table of the equipment power: key (-1 a template field, else
// a rolled value), weight, attribute (-1 none) and the template field.
struct PowerRow {
    // Index into the item's rolled values, or -1 for a row that reads the template field even for
    // an owned item.
    int32_t nKey;
    float fWeight;
    // The id under which stones, suite and attribute records are searched for this row; -1 means
    // that the row takes no bonus.
    int32_t nAttribute;
    // For a row with a key this is read only when there is no owned item to take the rolled value
    // from.
    float ItemTemplate::*pField;
};
// A row adds (value + bonus) * weight. For key 0 with a rolled value of 5 and bonuses of 3 the row
// gives (5 + 3) * 20 = 160. The row with weight 0 adds nothing whatever its value.
constexpr PowerRow kPowerRows[] = {
    {-1, 1, -1, &ItemTemplate::fMinPhyAtk},
    {-1, 1, 11, &ItemTemplate::fPhyDef},
    {-1, 1, -1, &ItemTemplate::fMinMagicAtk},
    {-1, 1, 12, &ItemTemplate::fMagicDef},
    {0, 20, 1, &ItemTemplate::fHpLevel},
    {1, 20, 5, &ItemTemplate::fPhyAtkLevel},
    {2, 20, 6, &ItemTemplate::fMagicAtkLevel},
    {3, 20, 7, &ItemTemplate::fPhyHitLevel},
    {4, 20, 8, &ItemTemplate::fMagicHitLevel},
    {5, 20, 13, &ItemTemplate::fPhyDodgeLevel},
    {6, 20, 14, &ItemTemplate::fMagicDodgeLevel},
    {7, 20, 9, &ItemTemplate::fPhyBighitLevel},
    {8, 20, 10, &ItemTemplate::fMagicBighitLevel},
    {9, 0, 15, &ItemTemplate::fAtkSpeedLevel},
    {10, 20, 20, &ItemTemplate::fPToughLevel},
    {11, 20, 21, &ItemTemplate::fMToughLevel},
};

// The stone field of an attribute; null for one that stones do not give.
float ItemTemplate::*StoneField(int32_t attribute)
{
    // The ids are those of the nAttribute column in kPowerRows, plus some that the table lacks.
    // The result is a pointer to a member, so GetStoneBonus can read the same field from each
    // stone's template.
    switch (attribute) {
    case 11: return &ItemTemplate::fPhyDef;
    case 12: return &ItemTemplate::fMagicDef;
    case 5: return &ItemTemplate::fPhyAtkLevel;
    case 6: return &ItemTemplate::fMagicAtkLevel;
    case 7: return &ItemTemplate::fPhyHitLevel;
    case 8: return &ItemTemplate::fMagicHitLevel;
    case 13: return &ItemTemplate::fPhyDodgeLevel;
    case 14: return &ItemTemplate::fMagicDodgeLevel;
    case 9: return &ItemTemplate::fPhyBighitLevel;
    case 10: return &ItemTemplate::fMagicBighitLevel;
    case 20: return &ItemTemplate::fPToughLevel;
    case 21: return &ItemTemplate::fMToughLevel;
    case 1: return &ItemTemplate::fHpLevel;
    case 3: return &ItemTemplate::fPowerLevel;
    case 2: return &ItemTemplate::fHpRegSpeed;
    case 4: return &ItemTemplate::fPowerRegSpeed;
    case 15: return &ItemTemplate::fAtkSpeedLevel;
    case 19: return &ItemTemplate::fReuseE;
    default: return nullptr;
    }
}

// Suite records number their effects differently from the attribute ids, so the id is translated
// before the comparison. 0 is a real effect type (attribute 1), which is why -1 stands for none
// and callers must test for a negative value.
int32_t SuiteEffectType(int32_t attribute)
{
    switch (attribute) {
    case 11: return 32;
    case 12: return 35;
    case 5: return 2;
    case 6: return 3;
    case 7: return 4;
    case 8: return 5;
    case 13: return 6;
    case 14: return 7;
    case 9: return 8;
    case 10: return 9;
    case 20: return 64;
    case 21: return 65;
    case 1: return 0;
    case 3: return 1;
    case 2: return 55;
    case 4: return 57;
    case 15: return 10;
    case 19: return 40;
    default: return -1;
    }
}

// What the power's steps read of an owned item or of a template with its
// tooltip's extra data.
struct PowerInput {
    // Must be set before ComputePower, which reads it without a test.
    const ItemTemplate* pData = nullptr;
    const ItemImage* pItem = nullptr; // null: the template's own fields
    uint32_t dwStones[kItemStoneCapacity] = {};
    // How many leading entries of dwStones are in use, counted in holes; an entry of 0 among them
    // is an empty hole.
    size_t nStones = 0;
    // Both record ids start at -1, which AttrRecord turns into no record and therefore no bonus.
    int32_t nStarId = -1;
    int32_t nMagicId = -1;
};

// Takes the id as signed so that 0 and negative values, including an unsigned all-ones id after
// the cast, mean no record.
const EquipAttrTemplate* AttrRecord(int32_t id)
{
    return g_pDataTemplate && id > 0 ? g_pDataTemplate->GetEquipAttrTemplate(uint32_t(id)) : nullptr;
}

// Sums the weighted rows and then adds the floored fight value times 100. Both callers have
// checked that the data template store exists, which the suite lookup here relies on.
int64_t ComputePower(const PowerInput& in)
{
    const ItemTemplate& data = *in.pData;
    const EquipAttrTemplate* star = AttrRecord(in.nStarId);
    const EquipAttrTemplate* magic = AttrRecord(in.nMagicId);
    const SuiteTemplate* suite = nullptr;
    int32_t parts = 0;
    if (data.iSuiteId >= 1) {
        suite = g_pDataTemplate->GetSuiteTemplate(uint32_t(data.iSuiteId));
        // The item itself counts as one part, worn or not, and the count skips its own template so
        // that a worn item is not counted twice. With three other parts worn the result is 4.
        parts = CountEquippedSuiteParts(uint32_t(data.iSuiteId), data.nTemplateId) + 1;
    }
    // Bonuses from stones, suite and both attribute records are added before the row's weight is
    // applied, so they weigh as much as the item's own value. A missing suite or record gives 0.
    auto bonus = [&](int32_t attribute) {
        return GetStoneBonus(in.dwStones, in.nStones, attribute) + GetSuiteBonus(suite, attribute, parts) +
               GetAttrRecordBonus(magic, attribute) + GetAttrRecordBonus(star, attribute);
    };
    float sum = 0.0f;
    for (const PowerRow& row : kPowerRows) {
        float value = 0.0f;
        if (row.nKey == -1) {
            value = data.*row.pField;
            if (row.nAttribute != -1)
                value += bonus(row.nAttribute);
        } else {
            // An owned item uses what it rolled; without one the template's field takes its place.
            value = in.pItem ? GetItemRolledValue(*in.pItem, size_t(row.nKey)) : data.*row.pField;
            value += bonus(row.nAttribute);
        }
        sum += value * row.fWeight;
    }
    // The suite's share is kept apart because GetEquipFightBase and the stones know nothing of the
    // other worn parts.
    const float fight = GetEquipFightBase(in.pData, in.nStarId, in.nMagicId) +
                        GetStoneBonus(in.dwStones, in.nStones, kFightAttribute);
    const float suiteFight = parts != 1 && suite ? GetSuiteBonus(suite, kFightAttribute, parts) : 0.0f;
    // The fight parts are added first and floored together, so fractions can still make up a whole
    // point. With fight 2.6, suite 0.5 and a row sum of 350, floor(3.1) * 100 gives 300 and the
    // total is 650.
    return SaturateCast<int64_t>(sum + std::floor(suiteFight + fight) * 100.0f);
}

} // namespace

// An index past the stored stones reads as 0, which the stone sums skip as an empty hole.
uint32_t GetItemStoneId(const ItemImage& item, size_t index)
{
    // The item record holds the stones of its first four holes.
    return index < item.dwStones.size() ? item.dwStones[index] : 0;
}

// Counts holes, not stones set. The cap keeps callers within their arrays of kItemStoneCapacity
// entries, whatever hole count the record carries.
size_t GetItemStoneCount(const ItemImage& item)
{
    return item.nHoles < kItemStoneCapacity ? size_t(item.nHoles) : kItemStoneCapacity;
}

// The current durability, a float.
float GetItemDurability(const ItemImage& item)
{
    return item.fWear;
}

// The record's twelve rolled attribute values are floats.
float GetItemRolledValue(const ItemImage& item, size_t key)
{
    // A key outside the array gives 0, so it adds nothing to a sum.
    return key < std::size(item.fAttrValues) ? item.fAttrValues[key] : 0.0f;
}

// A requirement of 1 admits every race; any other value is a bit mask indexed by race. For example
// 6 is binary 110 and admits races 1 and 2.
bool IsRaceAllowed(int32_t race, int32_t reqRace)
{
    if (reqRace == 1)
        return true;
    // The range test comes first because shifting a 32-bit value by a negative count or by 32 and
    // more is undefined. The shift binds tighter than the &, so the bit is moved down and then
    // masked.
    return race >= 0 && race < 32 && (uint32_t(reqRace) >> race & 1u) != 0;
}

bool IsEquipKindType(uint32_t itemType)
{
    return itemType >= 1 && itemType <= 3;
}

// Some equipment positions form groups that take the same kind of item: 9 to 10, 11 to 13 and 16
// to 17. This gives the size of the group from whichever member is asked; a position outside a
// group counts as 1. The groups are repeated in the next three functions and must stay in step.
int32_t GetEquipSlotCount(int32_t position)
{
    switch (position) {
    case 9:
    case 10:
    case 16:
    case 17: return 2;
    case 11:
    case 12:
    case 13: return 3;
    default: return 1;
    }
}

// Gives the first position of the group, so 13 gives 11; a position outside a group is its own
// base.
int32_t GetEquipGroupBase(int32_t position)
{
    switch (position) {
    case 10: return 9;
    case 12:
    case 13: return 11;
    case 17: return 16;
    default: return position;
    }
}

// Only the base position reports the group's size and the other members report 0, so a walk over
// the positions counts each slot once. Positions 9 to 13 give 2 + 0 + 3 + 0 + 0 = 5.
int32_t GetEquipGroupCountAt(int32_t position)
{
    switch (position) {
    case 9:
    case 16: return 2;
    case 11: return 3;
    case 10:
    case 12:
    case 13:
    case 17: return 0;
    default: return 1;
    }
}

// Returns the n-th worn item of the group that kind belongs to, counted from 0 at the group's base
// and not from kind: kind 12 with n 0 reads position 11. n must be below GetEquipSlotCount(kind),
// since it is added without a test; for a position outside a group it is ignored.
const ItemImage* GetEquippedItem(int32_t kind, int32_t n)
{
    if (!g_pItemDAO)
        return nullptr;
    int32_t position = kind;
    switch (kind) {
    case 9:
    case 10: position = 9 + n; break;
    case 11:
    case 12:
    case 13: position = 11 + n; break;
    case 14: position = 14; break;
    case 16:
    case 17: position = 16 + n; break;
    default: break;
    }
    // The position is cast to unsigned for the lookup, so a negative one is stopped here before it
    // becomes a huge index.
    return position < 0 ? nullptr : g_pItemDAO->GetItem(kItemContainerEquip, uint32_t(position));
}

// Sets or clears the unusable bit from the requirements and the talisman rules. If the item, its
// template or the player is unavailable the slot keeps the bit it had.
void UpdateSlotUsableState(CHUDSlot* slot, const ItemImage* item)
{
    if (!slot || !item || item->nTemplateId == 0 || !g_pDataTemplate)
        return;
    const ItemTemplate* data = g_pDataTemplate->GetItemTemplate(item->nTemplateId);
    const CHAR_DATA* player = PlayerData();
    if (!data || !player)
        return;
    bool usable = MeetsRequirements(*data, player);
    // A talisman has a required level of its own besides the template's, and it also shows as
    // unusable while it sits on the shortcut bar. These tests can only turn usable off, never on.
    if (const TrumpDetail* talisman = FindTalisman(*item)) {
        if (int32_t(player->nLevel) < TalismanView{talisman}.RequiredLevel())
            usable = false;
        const std::string key(talisman::Key(*talisman));
        if (g_pDlgTrumpShortcutBar && g_pDlgTrumpShortcutBar->HasTalisman(key.c_str()))
            usable = false;
    }
    if (usable)
        slot->RemoveObjectState(kSlotStateUnusable);
    else
        slot->AddObjectState(kSlotStateUnusable);
}

// Shows an item in a slot, or empties the slot when the item is null. Returns 0 only for a null
// slot.
int32_t SetItemSlot(CHUDSlot* slot, const ItemImage* item)
{
    if (!slot)
        return 0;
    if (!item) {
        EmptySlot(slot);
        return 1;
    }
    // Asked before SetObject below, because it compares the new item with the object the slot
    // still shows.
    const ETipsFollow tips = FollowItemTips(slot, item);
    // Read before the new object is set, so that FinishItemSlot can put the bits back.
    const int32_t saved = slot->GetObjectState();
    slot->SetObject(CreateItemSlotObject(item, 1));
    FinishItemSlot(slot, item, saved, tips);
    // The container recorded in the item, not the slot, decides which guide events fire. Worn
    // items report to the guide manager and the guide system, bag items to the guide system only.
    if (item->byContainer == kItemContainerEquip) {
        if (g_pGuideManage)
            g_pGuideManage->FireCheckPoints(kCheckPointEquip, item->nTemplateId, 0);
        CGuideSystem::GetInstance()->FireEvent(kGuideEquipShown, item->nTemplateId, nullptr);
    } else if (item->byContainer == kItemContainerBag) {
        CGuideSystem::GetInstance()->FireEvent(kGuideBagShown, item->nTemplateId, nullptr);
    }
    return 1;
}

// Like SetItemSlot, but a talisman or partner item gets an object built with its own record. It
// fires no guide events and makes the tooltip at once on each call.
int32_t SetEquipSlot(CHUDSlot* slot, const ItemImage* item)
{
    if (!slot)
        return 0;
    if (!item) {
        EmptySlot(slot);
        return 1;
    }
    const int32_t saved = slot->GetObjectState();
    CSlotObject* object = nullptr;
    // The talisman lookup goes first and the partner lookup runs only if it finds nothing; an item
    // with neither record becomes a plain item object.
    if (const TrumpDetail* talisman = FindTalisman(*item))
        object = CreateEquipSlotObject(item, talisman);
    else if (const PartnerRecord* partner = FindPartner(*item))
        object = CreateItemInstanceSlotObject(partner, item);
    else
        object = CreateItemSlotObject(item, 1);
    slot->SetObject(object);
    FinishItemSlot(slot, item, saved);
    return 1;
}

// Shows what stands at a container place. Past the container's end, or without item data, the slot
// is emptied and disabled, which sets a closed place apart from an empty one. Both cases return 1.
int32_t UpdateItemSlot(CHUDSlot* slot, uint32_t container, uint32_t index)
{
    if (!slot)
        return 0;
    if (g_pItemDAO && index < g_pItemDAO->GetContainer(container).size())
        return SetItemSlot(slot, g_pItemDAO->GetItem(container, index));
    slot->SetObject(nullptr);
    slot->Enable(false);
    return 1;
}

// True only for an existing item without the worth lock. A null item fails silently, while a
// locked one also shows the system message.
bool CheckItemNotLocked(const ItemImage* item)
{
    if (!item)
        return false;
    if (item->dwFlags & CItemDAO::kItemFlagWorthLock) {
        CSystemMessage::GetInstance()->ShowById(kSystemMessageItemLocked);
        return false;
    }
    return true;
}

// The result points into the bag's container, so it should not be kept across item events;
// CHeldItem serves that purpose. An empty key finds nothing.
const ItemImage* FindBagItemByUid(const char* key)
{
    if (!key || !*key || !g_pItemDAO)
        return nullptr;
    // The length is capped at the key size because a key that fills its buffer may have no
    // terminating zero.
    const std::string_view wanted(key, strnlen(key, CItemDAO::kItemKeySize));
    for (const ItemImage& item : g_pItemDAO->GetContainer(kItemContainerBag))
        if (CItemDAO::IsValidItem(item) && ItemView{&item}.Key() == wanted)
            return &item;
    return nullptr;
}

// Asks whether an item may be worked on now and tells the player when it may not. An empty or null
// item gives 0 without a message.
int32_t CanOperateItem(const ItemImage* item)
{
    if (!item || item->nTemplateId == 0)
        return 0;
    if (IsActionBlocked(kActionItemOperate, false)) {
        CSystemMessage::GetInstance()->ShowById(kSystemMessageCannotOperate);
        return 0;
    }
    return 1;
}

// The block test comes before the request, so a blocked player sends nothing and gets 0.
int32_t SendUseItem(uint32_t container, uint32_t index, uint32_t targetContainer, uint32_t targetIndex)
{
    if (ActionBlocked())
        return 0;
    CShellRequest(INLMSG_C2D_USEITEM).U32(container).U32(index).U32(targetContainer).U32(targetIndex).ToServer();
    // The function receives only a place, so the item is looked up for its template id. The guide
    // event follows the sending and does not wait for the server's answer.
    if (container == kItemContainerBag && g_pItemDAO) {
        if (const ItemImage* item = g_pItemDAO->GetItem(container, index))
            CGuideSystem::GetInstance()->FireEvent(kGuideBagUsed, item->nTemplateId, nullptr);
    }
    return 1;
}

int32_t UseItem(const ItemImage* item)
{
    if (!item)
        return 0;
    // Without a target the request carries container 0 and index 0xFFFFFFFF. The block test is
    // left to SendUseItem.
    return SendUseItem(item->byContainer, item->bySlot, 0, uint32_t(-1));
}

// Sends without asking whether actions are blocked; MoveItem and UseSlotItem ask first. The order
// of the five values is the layout of the message and must not change.
void SendItemMove(uint32_t container, uint32_t index, uint32_t targetContainer, uint32_t targetIndex, uint32_t count)
{
    CShellRequest(INLMSG_C2D_ITEMMOVE)
        .U32(container)
        .U32(index)
        .U32(targetContainer)
        .U32(targetIndex)
        .U32(count)
        .ToServer();
}

int32_t MoveItem(uint32_t container, uint32_t index, uint32_t targetContainer, uint32_t targetIndex, uint32_t count)
{
    if (ActionBlocked())
        return 0;
    SendItemMove(container, index, targetContainer, targetIndex, count);
    return 1;
}

// Despite the name this sends a move and not a use request: the whole stack goes to the target
// place.
int32_t UseSlotItem(const ItemImage* item, uint32_t targetContainer, uint32_t targetIndex)
{
    if (!item || item->nTemplateId == 0 || ActionBlocked())
        return 0;
    SendItemMove(item->byContainer, item->bySlot, targetContainer, targetIndex, item->nStackCount);
    return 1;
}

// Moves the whole stack to the trade container without the block test that MoveItem and
// UseSlotItem make.
int32_t MoveItemToTradeSlot(const ItemImage* item, uint32_t tradeSlot)
{
    if (!item)
        return 0;
    SendItemMove(item->byContainer, item->bySlot, kItemContainerTradeSelf, tradeSlot, item->nStackCount);
    return 1;
}

// Sends the drop without a block test; DropItem is the entry that makes it.
void SendItemDrop(uint32_t container, uint32_t index, uint32_t count)
{
    CShellRequest(INLMSG_C2D_ITEMDROP).U32(container).U32(index).U32(count).ToServer();
}

int32_t DropItem(uint32_t container, uint32_t index, uint32_t count)
{
    if (ActionBlocked())
        return 0;
    SendItemDrop(container, index, count);
    return 1;
}

// The flag travels as a single bit after the four numbers, so it must stay last and keep its width
// of 1.
void SendShopRequest(uint32_t kind, uint32_t container, uint32_t index, uint32_t count, bool flag)
{
    CShellRequest(INLMSG_C2S_SHOP_REQUEST)
        .U32(kind)
        .U32(container)
        .U32(index)
        .U32(count)
        .Bits(flag ? 1u : 0u, 1)
        .ToServer();
}

void SendRepairItem(const ItemImage* item, uint32_t flag)
{
    if (!item)
        return;
    CShellRequest(INLMSG_REPAIRALL_ITEM_REQUEST).U32(item->byContainer).U32(item->bySlot).U32(flag).ToServer();
}

// A record has three pairs of attribute and value, and the same attribute may stand in more than
// one. The tests are therefore separate and add up: 10 in the first pair and 4 in the third give
// 14.
float GetAttrRecordBonus(const EquipAttrTemplate* record, int32_t attribute)
{
    if (!record)
        return 0.0f;
    float sum = 0.0f;
    if (record->iAttrTypeA == attribute)
        sum += record->fAttrValA;
    if (record->iAttrTypeB == attribute)
        sum += record->fAttrValB;
    if (record->iAttrTypeC == attribute)
        sum += record->fAttrValC;
    return sum;
}

// Adds up one template field over the stones set. An attribute that stones do not give, a null
// array or a missing template store gives 0.
float GetStoneBonus(const uint32_t* stones, size_t count, int32_t attribute)
{
    float ItemTemplate::*field = StoneField(attribute);
    if (!field || !stones || !g_pDataTemplate)
        return 0.0f;
    count = count < kItemStoneCapacity ? count : kItemStoneCapacity;
    if (attribute == kFightAttribute) {
        // A single stone gives no fight.
        size_t set = 0;
        // Holes with a stone id are counted here whether or not the template is found. Stones
        // worth 2 and 3 fight give 5 together, but either one alone gives 0.
        for (size_t i = 0; i < count; ++i)
            set += stones[i] != 0 ? 1 : 0;
        if (set <= 1)
            return 0.0f;
    }
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const ItemTemplate* stone = stones[i] ? g_pDataTemplate->GetItemTemplate(stones[i]) : nullptr;
        if (stone)
            sum += stone->*field;
    }
    return sum;
}

// A suite has one effect for each count from 2 to 8 parts, and only the effect of the exact count
// is looked at. Lower steps are not added: with 4 parts the effects for 2 and 3 parts give nothing
// here.
float GetSuiteBonus(const SuiteTemplate* suite, int32_t attribute, int32_t parts)
{
    if (!suite || parts == 1 || parts < 2 || parts > 8)
        return 0.0f;
    const int32_t type = SuiteEffectType(attribute);
    if (type < 0)
        return 0.0f;
    const int32_t effects[7][2] = {
        {suite->eType2Parts, suite->eVal2Parts}, {suite->eType3Parts, suite->eVal3Parts},
        {suite->eType4Parts, suite->eVal4Parts}, {suite->eType5Parts, suite->eVal5Parts},
        {suite->eType6Parts, suite->eVal6Parts}, {suite->eType7Parts, suite->eVal7Parts},
        {suite->eType8Parts, suite->eVal8Parts},
    };
    // Two parts are the first step, so the count less 2 is the row; the range test above keeps it
    // between 0 and 6.
    const auto& effect = effects[parts - 2];
    return effect[0] == type ? float(effect[1]) : 0.0f;
}

// Counts how many different parts of the suite are worn besides the item asked about, so that
// ComputePower can add that item itself. An unknown suite gives 0.
int32_t CountEquippedSuiteParts(uint32_t suiteId, uint32_t ownTemplateId)
{
    const SuiteTemplate* suite = g_pDataTemplate ? g_pDataTemplate->GetSuiteTemplate(suiteId) : nullptr;
    if (!suite || !g_pItemDAO)
        return 0;
    const int32_t parts[8] = {suite->suitePart1Id, suite->suitePart2Id, suite->suitePart3Id, suite->suitePart4Id,
                              suite->suitePart5Id, suite->suitePart6Id, suite->suitePart7Id, suite->suitePart8Id};
    int32_t count = 0;
    for (int32_t part : parts) {
        // Part ids of 0 or below are unused places in the suite record.
        if (part <= 0 || uint32_t(part) == ownTemplateId)
            continue;
        const ItemImage* worn = g_pItemDAO->FindItemByTemplate(kItemContainerEquip, uint32_t(part), 0);
        const ItemTemplate* data = worn ? g_pDataTemplate->GetItemTemplate(uint32_t(part)) : nullptr;
        // A part that can wear out (iFray of 1 or more) counts only while it has durability left;
        // a part that cannot wear out counts regardless.
        if (data && (data->iFray < 1 || GetItemDurability(*worn) > 0.0f))
            ++count;
    }
    return count;
}

// The star record works twice: fAttrFight scales the template's fight, and its attribute pairs may
// add fixed fight. With a template fight of 40 and fAttrFight 0.5 the first term is 1.5 * 40 = 60.
// The magic record only adds.
float GetEquipFightBase(const ItemTemplate* data, int32_t starAttrId, int32_t magicAttrId)
{
    if (!data)
        return 0.0f;
    const EquipAttrTemplate* star = AttrRecord(starAttrId);
    const EquipAttrTemplate* magic = AttrRecord(magicAttrId);
    const float factor = star ? star->fAttrFight + 1.0f : 1.0f;
    return factor * float(data->iItemFight) + GetAttrRecordBonus(magic, kFightAttribute) +
           GetAttrRecordBonus(star, kFightAttribute);
}

// The item's own fight with its stones, without the suite bonus and without the floor that
// ComputePower applies.
float GetEquipFightValue(const ItemImage* item)
{
    const ItemTemplate* data = item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    if (!data)
        return 0.0f;
    uint32_t stones[kItemStoneCapacity] = {};
    const size_t count = GetItemStoneCount(*item);
    for (size_t i = 0; i < count; ++i)
        stones[i] = GetItemStoneId(*item, i);
    return GetEquipFightBase(data, int32_t(item->nStarAttrId), int32_t(item->nMagicAttrId)) +
           GetStoneBonus(stones, count, kFightAttribute);
}

// Power of an owned item, using its rolled values. A null item or an unknown template gives 0.
int64_t GetEquipPower(const ItemImage* item)
{
    const ItemTemplate* data = item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    if (!data)
        return 0;
    PowerInput in;
    in.pData = data;
    in.pItem = item;
    in.nStones = GetItemStoneCount(*item);
    for (size_t i = 0; i < in.nStones; ++i)
        in.dwStones[i] = GetItemStoneId(*item, i);
    in.nStarId = int32_t(item->nStarAttrId);
    in.nMagicId = int32_t(item->nMagicAttrId);
    return ComputePower(in);
}

// Power of an item the player does not own, such as a reward. pItem stays null, so ComputePower
// reads the template fields; without the extra data there are no stones or attribute records.
// Suite parts the player wears still count.
int64_t GetTemplateEquipPower(const ItemTemplate* data, const QuestRewardInfo* extra)
{
    if (!data || !g_pDataTemplate)
        return 0;
    PowerInput in;
    in.pData = data;
    if (extra) {
        const uint32_t stones[4] = {extra->nEmbededJewel1, extra->nEmbededJewel2, extra->nEmbededJewel3,
                                    extra->nEmbededJewel4};
        // Clamped to 0 to 4, since the extra data names four stones: a hole count of 6 reads 4 and
        // a negative one reads none.
        in.nStones = extra->iHoleCount < 0 ? 0 : extra->iHoleCount > 4 ? 4 : size_t(extra->iHoleCount);
        for (size_t i = 0; i < in.nStones; ++i)
            in.dwStones[i] = stones[i];
        in.nStarId = int32_t(extra->nUpgradeId);
        in.nMagicId = int32_t(extra->nMagicFormula);
    }
    return ComputePower(in);
}

// Returns 0 when the requirement is met, otherwise its kind (1, 2 or 3), so a caller can tell
// which sort failed. A kind not listed counts as met.
int32_t CheckGoodsRequirement(const GoodsRequirement& requirement)
{
    switch (requirement.nKind) {
    case 1:
        return HasReputation(uint32_t(requirement.nParameter), requirement.nValue) ? 0 : 1;
    case 2: {
        const TitleTemplate* title =
            g_pDataTemplate ? g_pDataTemplate->GetTitleByTypeLevel(uint32_t(requirement.nParameter),
                                                                   uint32_t(requirement.nValue))
                            : nullptr;
        // Only a title that exists and is not in use fails; a type and level without a title
        // record count as met.
        return title && !(g_pTitelSpec && g_pTitelSpec->IsTitleInUse(title->nTitleId)) ? 2 : 0;
    }
    case 3: {
        const CHAR_DATA* player = PlayerData();
        const int32_t points = player ? int32_t(player->nArenaLevel) : 0;
        // A required value of 0 always passes. Without player data the points count as 0, so a
        // positive requirement fails.
        return requirement.nValue != 0 && points < requirement.nValue ? 3 : 0;
    }
    default: return 0;
    }
}

// Only ever adds the unusable bit, and one failed condition is enough. Run it after
// UpdateSlotUsableState, which would clear the bit again for an item the player can use.
void UpdateSlotRequirementState(CHUDSlot* slot, const ShopGoodsEntry* goods)
{
    if (!slot || !goods)
        return;
    for (const ShopGoodsCondition& condition : goods->stConditions) {
        const GoodsRequirement requirement{int32_t(condition.nKind), condition.nValueA, condition.nValueB};
        if (CheckGoodsRequirement(requirement) != 0) {
            slot->AddObjectState(kSlotStateUnusable);
            return;
        }
    }
}

// --- The hand-over to the item alteration window --------------------------

namespace {

// These item types pick the branch an item takes within a tab, so a tool and the equipment it
// works on can come through the same call.
constexpr uint32_t kHandOverGemType = 9;
constexpr uint32_t kHandOverUpgradeItemType = 1;
constexpr uint32_t kHandOverUpgradeToolType = 34;
constexpr uint32_t kHandOverEnsureToolType = 61;
constexpr uint32_t kHandOverTakeOffToolType = 55;
constexpr uint32_t kHandOverLuckItemType = 56;
constexpr uint32_t kHandOverEnsureToolRefused = 13432;
constexpr uint32_t kHandOverRefusalColour = 0xFFFF0000;
constexpr const char* kHandOverCannotUpgrade = "IDS_DLG_ITEMALTERATION_UP_CANNOT_UPGRADE";

// The upgrade tab's checks for an item of any type; the refusals show as
// they would on placing it.
bool CheckUpgradeTabItem(PanelItemAlterationUpgrade* panel, const ItemImage& item, const ItemTemplate& data,
                         bool place)
{
    if (data.nItemType == kHandOverUpgradeItemType) {
        std::string key;
        // The check reports its reason as a string table key, and an empty key means that there is
        // nothing to show.
        if (!panel->CheckItem(item, key, true)) {
            if (!key.empty() && g_pDlgMiddlePrompt)
                g_pDlgMiddlePrompt->AddMessage(GetHUDString(key.c_str()), kHandOverRefusalColour);
            return false;
        }
        // The tab is reset before the new item goes in, and only after the check passed, so a
        // refused item leaves the tab as it was.
        if (place) {
            panel->Reset();
            panel->SetItem(item);
        }
        return true;
    }
    if (data.nItemType == kHandOverUpgradeToolType) {
        int32_t messageId = -1;
        if (!panel->CheckTool(item, messageId)) {
            // The id starts at -1 and is shown only if CheckTool changed it, so a refusal without
            // a reason stays silent.
            if (messageId != -1)
                CSystemMessage::GetInstance()->ShowById(uint32_t(messageId));
            return false;
        }
        if (place)
            panel->SetTool(item);
        return true;
    }
    if (data.nItemType == kHandOverEnsureToolType) {
        if (!panel->IsEnsureToolItem(item))
            return false;
        if (place)
            panel->PutEnsureTool(item);
        return true;
    }
    ShowAlterationPrompt(kHandOverCannotUpgrade);
    return false;
}

// Runs the current tab's checks and, when place is set, places the item.
bool HandOver(const ItemImage* item, bool place)
{
    // The target follows from the tab now open and the item's type, since the caller names no
    // slot. A closed window or an unknown item gives false.
    DlgItemAlteration* window = g_pDlgItemAlteration;
    const ItemTemplate* data =
        item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    if (!window || !data)
        return false;
    switch (window->GetCurrentPanel()) {
    case ITEMALTERATION_PANEL_DRILL:
        if (PanelItemAlterationDrill* panel = window->GetPanelDrill(); panel && panel->CheckItem(item, place)) {
            if (place)
                panel->SetItem(item);
            return true;
        }
        return false;
    case ITEMALTERATION_PANEL_INLAY: {
        PanelItemAlterationInlay* panel = window->GetPanelInlay();
        if (!panel)
            return false;
        if (data->nItemType == kHandOverGemType) {
            // A gem needs a slot chosen for it; if the panel finds none, the gem is refused before
            // CheckGem is asked.
            CHUDSlot* gemSlot = panel->FindGemSlot(data);
            if (!gemSlot || !panel->CheckGem(item))
                return false;
            // A question ends here with true; a placement returns what PutGem reports, so it can
            // still fail after the check.
            return !place || panel->PutGem(item, gemSlot);
        }
        if (!panel->CheckItem(item, place))
            return false;
        if (place)
            panel->SetItem(item);
        return true;
    }
    case ITEMALTERATION_PANEL_UPGRADE:
        if (PanelItemAlterationUpgrade* panel = window->GetPanelUpgrade())
            return CheckUpgradeTabItem(panel, *item, *data, place);
        return false;
    case ITEMALTERATION_PANEL_TAKEOFF: {
        PanelItemAlterationTakeOff* panel = window->GetPanelTakeOff();
        if (!panel)
            return false;
        const bool tool = data->nItemType == kHandOverTakeOffToolType;
        if (!(tool ? panel->CheckTool(item) : panel->CheckEquipment(item)))
            return false;
        if (place)
            tool ? panel->SetTool(item) : panel->SetEquipment(item);
        return true;
    }
    case ITEMALTERATION_PANEL_STONEMERGE: {
        PanelItemAlterationStoneMerge* panel = window->GetPanelStoneMerge();
        if (!panel)
            return false;
        const bool luck = data->nItemType == kHandOverLuckItemType;
        if (!place)
            return luck ? panel->CheckLuckItem(item) : panel->CheckMaterial(item);
        luck ? panel->SetLuckItem(item) : panel->SetMaterial(item);
        return true;
    }
    case ITEMALTERATION_PANEL_STARLEVEL: {
        PnlStarLevelInherit* panel = window->GetPanelStarLevelInherit();
        if (!panel)
            return false;
        // Read before anything is placed: the first item becomes the main item (index 0), and once
        // there is one the next goes to the sub place (index 1) and is checked by the sub rules.
        const bool sub = panel->HasMainItem();
        if (!place)
            return sub ? panel->CheckSubItem(*item, *data) : panel->CheckMainItem(*item, *data);
        panel->PutItem(sub ? 1 : 0, *item);
        return true;
    }
    default:
        return false;
    }
}

// The same for one slot, chosen by its drop kind.
bool DropOn(uint32_t targetContainer, const ItemImage* item, CHUDSlot* targetSlot, bool place)
{
    // Unlike HandOver, the open tab plays no part: the drop kind passed as targetContainer names
    // the panel, and the slot itself matters only for gems and the star level places.
    DlgItemAlteration* window = g_pDlgItemAlteration;
    const ItemTemplate* data =
        item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
    if (!window || !data)
        return false;
    switch (int32_t(targetContainer)) {
    case ITEMALTERATION_DROP_DRILL_ITEM:
        if (PanelItemAlterationDrill* panel = window->GetPanelDrill(); panel && panel->CheckItem(item, place)) {
            if (place)
                panel->SetItem(item);
            return true;
        }
        return false;
    case ITEMALTERATION_DROP_INLAY_ITEM:
        if (PanelItemAlterationInlay* panel = window->GetPanelInlay(); panel && panel->CheckItem(item, place)) {
            if (place)
                panel->SetItem(item);
            return true;
        }
        return false;
    case ITEMALTERATION_DROP_INLAY_GEM:
        // The gem goes into the slot it was dropped on, so a missing slot refuses it; HandOver
        // lets the panel find a slot instead.
        if (PanelItemAlterationInlay* panel = window->GetPanelInlay(); panel && targetSlot && panel->CheckGem(item))
            return !place || panel->PutGem(item, targetSlot);
        return false;
    // Both slots share one check that goes by the item's type, so a tool dropped on the item slot
    // still ends up as the tool.
    case ITEMALTERATION_DROP_UPGRADE_ITEM:
    case ITEMALTERATION_DROP_UPGRADE_TOOL:
        if (PanelItemAlterationUpgrade* panel = window->GetPanelUpgrade())
            return CheckUpgradeTabItem(panel, *item, *data, place);
        return false;
    case ITEMALTERATION_DROP_UPGRADE_ENSURE:
        if (PanelItemAlterationUpgrade* panel = window->GetPanelUpgrade()) {
            // This slot accepts only ensure tools and says so with a system message, while the
            // same refusal through CheckUpgradeTabItem is silent.
            if (!panel->IsEnsureToolItem(*item)) {
                CSystemMessage::GetInstance()->ShowById(kHandOverEnsureToolRefused);
                return false;
            }
            if (place)
                panel->PutEnsureTool(*item);
            return true;
        }
        return false;
    case ITEMALTERATION_DROP_TAKEOFF_EQUIPMENT:
        if (PanelItemAlterationTakeOff* panel = window->GetPanelTakeOff(); panel && panel->CheckEquipment(item)) {
            // The old equipment is cleared first, and only once the new one passed its check, so a
            // refused drop leaves the panel unchanged.
            if (place) {
                panel->ClearEquipment();
                panel->SetEquipment(item);
            }
            return true;
        }
        return false;
    case ITEMALTERATION_DROP_TAKEOFF_TOOL:
        if (PanelItemAlterationTakeOff* panel = window->GetPanelTakeOff(); panel && panel->CheckTool(item)) {
            if (place)
                panel->SetTool(item);
            return true;
        }
        return false;
    case ITEMALTERATION_DROP_STONEMERGE_MATERIAL:
    case ITEMALTERATION_DROP_STONEMERGE_LUCK: {
        PanelItemAlterationStoneMerge* panel = window->GetPanelStoneMerge();
        if (!panel)
            return false;
        if (place)
            targetContainer == uint32_t(ITEMALTERATION_DROP_STONEMERGE_LUCK) ? panel->SetLuckItem(item)
                                                                            : panel->SetMaterial(item);
        return true;
    }
    case ITEMALTERATION_DROP_STARLEVEL: {
        PnlStarLevelInherit* panel = window->GetPanelStarLevelInherit();
        // The slot's tag is the place index within the panel. Without a slot the index is -1,
        // which the next test refuses.
        const int32_t index = targetSlot ? targetSlot->GetTag() : -1;
        if (!panel || index < 0)
            return false;
        if (!place)
            return panel->CanPutItem(index, *item);
        panel->PutItem(index, *item);
        return true;
    }
    default:
        return false;
    }
}

} // namespace

// The result is dropped, so a caller that needs to know beforehand asks CanPutItemToAlteration.
void PutItemToAlteration(const ItemImage* item)
{
    HandOver(item, true);
}

// Runs the same path without placing anything. It is not always silent: on the upgrade tab a
// refusal shows its message here too.
bool CanPutItemToAlteration(const ItemImage* item)
{
    return HandOver(item, false);
}

void DropItemOnAlterationSlot(uint32_t targetContainer, const ItemImage* item, CHUDSlot* targetSlot)
{
    DropOn(targetContainer, item, targetSlot, true);
}

// Answers for one slot without placing the item. The drop itself runs the same branch again, so
// the two must keep the same arguments.
bool CanDropItemOnAlterationSlot(uint32_t targetContainer, const ItemImage* item, CHUDSlot* targetSlot)
{
    return DropOn(targetContainer, item, targetSlot, false);
}
