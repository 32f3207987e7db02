/*
 * Decides what happens when a bag item is clicked, used or dragged, and sends the matching request
 * or hands the item to the window that wants it. A click enters at OnBagSlotAction, which offers
 * the item to the open windows in a fixed order and falls back to UseBagItem. A drag first passes
 * OnBagSlotDragQuery, which accepts or refuses the target, and then OnBagSlotDrop, which acts on
 * it. Some items start a second drag through RunTargetMode, whose drop comes back to OnBagSlotDrop
 * with a payload of its own. Message boxes let the bag change while they wait, so code that goes
 * on afterwards must look items up again or use values copied beforehand.
 */
#include "BagItemActions.h"

#include <cstring>
#include <optional>
#include <string>

#include <DataRecords.h>

#include "CharData.h"
#include "ClientHUDBinding.h"
#include "CursorMgr.h"
#include "DataTemplate.h"
#include "DialogFactory.h"
#include "DlgBugleInput.h"
#include "DlgBusiness.h"
#include "DlgBusinessBuy.h"
#include "DlgGangStorage.h"
#include "DlgItemSplit.h"
#include "DlgMailBox.h"
#include "DlgMiddlePrompt.h"
#include "DlgNpcShop.h"
#include "DlgP2PTrade.h"
#include "DlgPackage.h"
#include "DlgProperty.h"
#include "DlgSaleAgent.h"
#include "DlgStallHost.h"
#include "DlgSystemPrompt.h"
#include "DlgTreasureBox.h"
#include "GameActions.h"
#include "HUDContainer.h"
#include "HeldItem.h"
#include "HeldItem.h"
#include "HUDMessage.h"
#include "HUDMessageBox.h"
#include "HUDScreen.h"
#include "HUDSlot.h"
#include "HUDStringTable.h"
#include "HUDTrumpCard.h"
#include "HUDWindowManager.h"
#include "InlMsg.h"
#include "ItemHelpers.h"
#include "KyvClientShell.h"
#include "KyvFormat.h"
#include "KyvText.h"
#include "PlayerController.h"
#include "PnlFellowRefining.h"
#include "PnlGangStorage_.h"
#include "PnlMailSend.h"
#include "PnlSaleAgentMine.h"
#include "PnlVipCard.h"
#include "ServerObjectMgr.h"
#include "ShellMessages.h"
#include "SlotObject.h"
#include "DlgP2PTrade.h"
#include "SpecPointers.h"
#include "SystemMessage.h"
#include "TKyvMessageBox.h"
#include "TalismanTemplate.h"
#include "TrumpSpec.h"

using namespace bag_actions;

namespace {

constexpr uint32_t kBag = CItemDAO::kContainerBag;
constexpr uint32_t kEquipment = CItemDAO::kContainerEquip;
constexpr uint32_t kStorage = CItemDAO::kContainerStorage;
constexpr uint32_t kTradeSelf = CItemDAO::kContainerTradeSelf;
// These numbers are what GetSlotContainer reads from a target slot. DropOnSlot acts on them and
// IsAcceptedContainer lets them through the drag query, so a new container has to be added to
// both.
constexpr uint32_t kShortcutBar = 7;
constexpr uint32_t kShopSlot = 10;
constexpr uint32_t kStallSlot = 19;
constexpr uint32_t kSplitSlot = DlgItemSplit::kSlotContainer;
constexpr uint32_t kGangStorageSlot = 21;
constexpr uint32_t kTypeTreasureBox = 12;
constexpr uint32_t kTypeVipCard = 44;
constexpr uint32_t kConsignmentSlot = 27;
constexpr uint32_t kMailSlot = 36;
// This and the next constant are control types, compared with GetType() of the target window. They
// are not item types, although the names look alike.
constexpr int32_t kTypeSlot = 49;
constexpr int32_t kTypeTalismanCard = 50;
constexpr uint32_t kFlagBound = CItemDAO::kItemFlagBound;
constexpr uint32_t kPartnerPosition = 14;
constexpr uint32_t kMountPosition = 18;
constexpr uint32_t kPromptColour = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
// Character attributes.
// System messages.
constexpr uint32_t kMessageChanting = 160;
constexpr uint32_t kMessageUseRefused = 171;
constexpr uint32_t kMessageBeeOnGround = 172;
constexpr uint32_t kMessageCannotMove = 90;
constexpr uint32_t kMessageNotSelling = 402;
constexpr uint32_t kMessageNoSalePrice = 382;
constexpr uint32_t kMessageTalismanLevel = 14000;
constexpr uint32_t kMessageCannotEquip = 14201;
constexpr uint32_t kMessageNoShortcut = 16650;
// Item types.
constexpr uint32_t kTypeEquip = 1;
constexpr uint32_t kTypeTalisman = 11;
constexpr uint32_t kTypeTalismanExpStore = 18;
constexpr uint32_t kTypeEquipPiece = 20;
constexpr uint32_t kTypeBee = 45;
constexpr uint32_t kTypePartner = 47;
constexpr uint32_t kTypeBugle = 54;
constexpr uint32_t kTypeRepair = 59;
constexpr uint32_t kTypeRaceChange = 66;
constexpr uint32_t kTypeMagicItem = 10;
constexpr uint32_t kTypeAppraisal = 17;
constexpr uint32_t kTypeTalismanExp = 19;
constexpr uint32_t kTypeTalismanMix = 53;
constexpr uint32_t kTypePetItem = 29;
// The auto-assist window's item slots.
constexpr uint32_t kAssistSlot = 47;
// Target modes: the payload, the cursor and the player flag of each.
constexpr int32_t kPayloadAppraisal = 102;
// The payload number is what ties a target mode together: RunTargetMode puts it in the drag data
// and OnBagSlotDrop picks the drop function by it.
constexpr int32_t kPayloadTalismanExp = 103;
constexpr int32_t kPayloadTalismanMix = 104;
constexpr int32_t kPayloadMagicItem = 105;
constexpr uint32_t kPlayerFlagAppraising = 128;
constexpr uint32_t kPlayerFlagChargingTalisman = 1024;
constexpr int32_t kCursorDefault = 1;
constexpr const char* kItemKeyProperty = "ITM_UUID";
constexpr const char* kPreviewControl = "DlgProperty_PanelEquipment_MpicPreview";

const CHAR_DATA* Player()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
}

bool PlayerDead()
{
    CKyvClientShell* shell = CKyvClientShell::GetInstance();
    return shell && shell->IsPlayerDead(false);
}

void Message(uint32_t id)
{
    CSystemMessage::GetInstance()->ShowById(id);
}

void SystemPrompt(const char* key)
{
    if (g_pDlgSystemPrompt)
        g_pDlgSystemPrompt->AddText(GetHUDString(key), kPromptColour);
}

bool IsShown(const CHUDWindow* window)
{
    return window && window->IsVisible();
}

bool IsWorldDialogShown(const char* name)
{
    return IsShown(FindWorldDialog(name));
}

const ItemTemplate* TemplateOf(const ITEM_INSTANCE* item)
{
    // Null is accepted and passed on, so callers can hand over a lookup result directly and test
    // only the template.
    return item && g_pDataTemplate ? g_pDataTemplate->GetItemTemplate(item->nTemplateId) : nullptr;
}

bool IsTalisman(const ItemTemplate& data)
{
    // An equipment piece for equip slot 11 counts as a talisman too, so it gets the talisman
    // questions when sold or discarded.
    return data.nItemType == kTypeTalisman || (data.nItemType == kTypeEquipPiece && data.iEquipSlot == 11);
}

std::string KeyOf(const ITEM_INSTANCE& item)
{
    return CHeldItem::KeyOf(item);
}

int32_t Ask(const char* key, int32_t buttons)
{
    return CHUDMessageBox::Show(GetHUDString(key), std::u16string(), buttons);
}

std::u16string CardName(const CardTemplate* card)
{
    std::u16string name;
    // strnlen stops at the size of the field, so a name that fills it without a terminating zero
    // is not read past its end. Without a card the name is empty.
    if (card)
        MultiByteToWide(std::string(card->szCardName, strnlen(card->szCardName, sizeof(card->szCardName))).c_str(),
                        name, true);
    return name;
}

int32_t AskText(const std::u16string& text, int32_t buttons)
{
    return CHUDMessageBox::Show(text, std::u16string(), buttons);
}

void EndDragDisplay()
{
    // Called before a box opens or an item is handed on, so that the drag data does not outlive
    // the drop while the player is answering.
    GetWindowManager()->ClearDragData();
}

void LockBagItem(int32_t index)
{
    if (g_pDlgPackage)
        g_pDlgPackage->LockItem(index);
}

void UnlockBagItem(int32_t index)
{
    if (g_pDlgPackage)
        g_pDlgPackage->UnlockItem(index);
}

CHUDScreen* WorldScreen()
{
    return GetWindowManager()->FindScreen(kScreenWorld);
}

// A non-blocking OK/Cancel box that carries the item's key; OK runs the
// action with the bag item of that key, if it is still there.
using KeyedAction = void (*)(const ITEM_INSTANCE* item);
void AskWithItemKey(const std::u16string& text, const ITEM_INSTANCE& item, KeyedAction action)
{
    // The package window owns the box; without it the question is not shown and the action does
    // not run.
    CHUDWindow* owner = g_pDlgPackage;
    if (!owner)
        return;
    TKyvMessageBox* box = ShowMessageBoxOKCancel(
        owner,
        [action](CHUDWindow*, TKyvMessageBox* shown) {
            std::string key;
            // The handler keeps no item pointer, only the action and the key stored in the box. A
            // missing or empty key ends it here.
            if (!shown->GetProperties().GetString(kItemKeyProperty, key) || key.empty() || !g_pItemDAO)
                return;
            // The search covers the bag only: an item that was moved elsewhere, sold or used up
            // while the box was open is not found, and the action is dropped.
            if (const ITEM_INSTANCE* found = g_pItemDAO->FindItemByGuid(kBag, key.c_str()))
                action(found);
        },
        nullptr, GetEmptyHUDText(), text, WorldScreen());
    // The key is stored once the box exists, because the handler reads it from the properties of
    // the box it is given.
    if (box)
        box->GetProperties().SetString(kItemKeyProperty, KeyOf(item));
}

void SellNow(const ITEM_INSTANCE* item)
{
    // The whole stack is sold, with the slot and count the item has at this moment, which after a
    // confirmation may differ from those at the time of the question.
    SendShopRequest(2, kBag, item->bySlot, item->nStackCount, 0);
}

void Sell(const ITEM_INSTANCE& item)
{
    if (!g_pDlgNpcShop || !g_pDlgNpcShop->IsSelling()) {
        Message(kMessageNotSelling);
        return;
    }
    const ItemTemplate* data = TemplateOf(&item);
    // A missing template is treated like an item without a price: both give the same message and
    // nothing is sold.
    if (!data || data->iSalePrice <= 0) {
        Message(kMessageNoSalePrice);
        return;
    }
    // The talisman question does not block, so Sell returns before the player has answered and
    // SellNow runs later from the box. Other items are sold at once.
    if (IsTalisman(*data)) {
        AskWithItemKey(GetHUDString("IDS_SELL_TRUMP_CONFIRM"), item, &SellNow);
        return;
    }
    SellNow(&item);
}

void UseChangedRace(const ITEM_INSTANCE* item)
{
    // This is tested after the player has confirmed, so a weapon put on or taken off while the box
    // was open counts correctly. The refusal goes to both prompt windows.
    if (Player() && Player()->stLook.nWeaponItemId) {
        const std::u16string& text = GetHUDString("IDS_DLG_PACKAGE_CHANGERACE_WEAPON_LIMIT");
        if (g_pDlgMiddlePrompt)
            g_pDlgMiddlePrompt->AddMessage(text, kRed);
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(text, kRed);
        return;
    }
    UseItem(item);
}

// Asks about replacing the worn partner while the item is locked; true
// for OK. The item may be gone afterwards: the caller looks it up again.
bool ConfirmPartnerChange(int32_t index)
{
    // The lock keeps the item from being used twice while the question is open. The index is
    // passed by value, so the same slot is unlocked even if the item has gone.
    LockBagItem(index);
    const int32_t answer = Ask("IDS_DLG_PACKAGE_CHANGEFELLOW_CONFIRM", kHUDMessageBoxOK | kHUDMessageBoxCancel);
    UnlockBagItem(index);
    return answer == kHUDMessageBoxOK;
}

// Equipping onto the equipment position, from a slot drop or through the
// character preview.
void Equip(const ITEM_INSTANCE& entry, uint32_t position, bool preview)
{
    const ItemTemplate* data = TemplateOf(&entry);
    if (!data)
        return;
    // Made before the first box, while the entry is still valid, so that the item can be found
    // again afterwards.
    const CHeldItem held(entry);
    const ITEM_INSTANCE* item = &entry;
    // Only an unbound item whose bind type is 1 needs the question. Afterwards both the item and
    // its template are fetched again, since the old pointers may no longer hold.
    if (!(entry.dwFlags & kFlagBound) && data->iBindType == 1) {
        EndDragDisplay();
        if (Ask("IDS_DLG_PACKAGE_BINDCONFIRM", kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK)
            return;
        if (!(item = held.Find()) || !(data = TemplateOf(item)))
            return;
    }
    if (data->nItemType == kTypeTalisman && g_pTrumpSpec) {
        const std::string key = KeyOf(*item);
        const TrumpDetail* talisman = g_pTrumpSpec->GetTrumpInfo(key.c_str());
        // Without player data the level counts as 0, so a talisman that requires level 1 or more
        // is refused. One without a record skips this test.
        if (talisman && TalismanView{talisman}.RequiredLevel() > (Player() ? int32_t(Player()->nLevel) : 0)) {
            Message(kMessageTalismanLevel);
            return;
        }
    }
    const uint32_t type = data->nItemType;
    if (type == kTypeEquip || type == kTypeTalisman) {
        // An occupied position gets an explicit move to exactly that position, while an empty one
        // leaves the choice to UseItem. The preview names no real position, so it goes through
        // UseItem as well.
        if (!preview && g_pItemDAO && g_pItemDAO->GetItem(kEquipment, position))
            MoveItem(kBag, item->bySlot, kEquipment, position, item->nStackCount);
        else
            UseItem(item);
        return;
    }
    // Types 24 to 28 go to the mount position, whichever equipment slot they were dropped on.
    if (type >= 24 && type <= 28) {
        UseSlotItem(item, kEquipment, kMountPosition);
        return;
    }
    if (type == kTypePartner) {
        // The question is asked only when a partner is already worn. After OK, a drop on a slot
        // becomes a move to that position; a drop on the preview goes on to UseItem below.
        if (g_pItemDAO && g_pItemDAO->GetItem(kEquipment, kPartnerPosition)) {
            EndDragDisplay();
            if (!ConfirmPartnerChange(item->bySlot) || !(item = held.Find()))
                return;
            if (!preview) {
                MoveItem(kBag, item->bySlot, kEquipment, position, item->nStackCount);
                return;
            }
        }
        UseItem(item);
        return;
    }
    Message(kMessageCannotEquip);
}

// The containers a bag item may be dropped on.
bool IsAcceptedContainer(uint32_t container)
{
    switch (container) {
    case kBag:
    case kStorage:
    case kTradeSelf:
    case kShortcutBar:
    case kShopSlot:
    case kStallSlot:
    case kGangStorageSlot:
    case kConsignmentSlot:
    case 34:
    case 35:
    case kMailSlot:
    case kSplitSlot:
    case 47:
    case 49:
        return true;
    default:
        // These two ranges are the alteration slots that the default branch of DropOnSlot handles.
        // Equipment is not in this function because the drag query tests it separately.
        return (container >= 28 && container <= 33) || (container >= 43 && container <= 46);
    }
}

bool IsInsideWindowNamed(CHUDWindow* window, const char* name)
{
    // The walk starts at the window itself and climbs through its parents, so a drop on a dialog
    // or on anything nested in it matches.
    for (CHUDWindow* at = window; at; at = at->GetParent())
        if (at->GetWindowName() == name)
            return true;
    return false;
}

bool IsRefiningTarget(CHUDWindow* target)
{
    uint8_t flag = 0;
    // The property must both exist and be nonzero; a window that lacks it is no refining target.
    return target->GetProperties().GetBool("IsRefiningRurance", flag) && flag;
}

const ITEM_INSTANCE* SourceItemOf(CHUDWindow* source)
{
    // Only the index is read from the source, and the container is taken to be the bag. This must
    // be called with bag slots only, or it would name an unrelated bag item.
    return source && g_pItemDAO ? g_pItemDAO->GetItem(kBag, uint32_t(GetSlotIndex(source))) : nullptr;
}

const ITEM_INSTANCE* SourceItem(CHUDDragMessage* message)
{
    return SourceItemOf(message ? message->GetSource() : nullptr);
}

void Discard(const ITEM_INSTANCE& entry)
{
    const ItemTemplate* data = TemplateOf(&entry);
    if (!data)
        return;
    EndDragDisplay();
    // The question blocks, so the item is remembered first and found again after Yes. The slot and
    // count sent are then the current ones; if the item has gone, nothing is dropped.
    const CHeldItem held(entry);
    if (Ask(IsTalisman(*data) ? "IDS_DISCARD_TRUMP_CONFIRM" : "IDS_DISCARD_YESNO",
            kHUDMessageBoxYes | kHUDMessageBoxNo) != kHUDMessageBoxYes)
        return;
    const ITEM_INSTANCE* item = held.Find();
    if (!item)
        return;
    if (IsShown(g_pDlgP2PTrade))
        SendItemDrop(kBag, item->bySlot, item->nStackCount);
    else
        DropItem(kBag, item->bySlot, item->nStackCount);
}

// The slot drop (payload 101); false leaves the drop unhandled.
// The consignment's sale slot takes a bag item that may be consigned: not
// bound, not timed, of a class the agent sells.
void PutOnConsignment(const ITEM_INSTANCE& item)
{
    PnlSaleAgentMine* panel = g_pPnlSaleAgentMine;
    CHUDSlot* slot = panel ? panel->GetSaleSlot() : nullptr;
    const ItemTemplate* data = TemplateOf(&item);
    if (!slot || !data)
        return;
    // The refusals are tested in the order bound, timed, class, and the first that applies gives
    // its prompt. An item that is both bound and timed is reported as bound.
    if (item.dwFlags & kFlagBound) {
        SystemPrompt("IDS_DLG_SALEAGENT_DROPREJECT_BIND");
        return;
    }
    if (item.byTimeLimit != 0 || item.nLifetime != 0) {
        SystemPrompt("IDS_DLG_SALEAGENT_DROPREJECT_TIME");
        return;
    }
    if (data->iSaleAgentClass == 0) {
        SystemPrompt("IDS_DLG_SALEAGENT_DROPREJECT_FORBID_CLASS");
        return;
    }
    // The slot gets its picture and the item's bag index before SetSaleItem is called, which has
    // no argument and so depends on what was set up here. The item itself stays in the bag at this
    // point.
    slot->SetObject(CreateItemSlotObject(&item, 1));
    slot->SetSlotIndex(item.bySlot);
    panel->SetSaleItem();
}

PnlGangStorage_* ShownGangStorage()
{
    // Null while another tab of the storehouse is shown, so deposits work only when the player can
    // see the places.
    return g_pDlgGangStorage && g_pDlgGangStorage->IsStorageTabShown() ? g_pDlgGangStorage->GetStoragePanel()
                                                                       : nullptr;
}

bool DropOnSlot(const ITEM_INSTANCE& item, CHUDWindow* target, CHUDSlot* source)
{
    // No target means the item was dropped outside the windows, which is a request to throw it
    // away. A locked item stays, yet the drop still counts as handled.
    if (!target) {
        if (CheckItemNotLocked(&item))
            Discard(item);
        return true;
    }
    const uint32_t container = GetSlotContainer(target);
    const int32_t index = GetSlotIndex(target);
    switch (container) {
    case kEquipment:
        Equip(item, uint32_t(index), false);
        return true;
    case kBag:
        if (IsShown(g_pDlgP2PTrade))
            SendItemMove(kBag, item.bySlot, kBag, uint32_t(index), item.nStackCount);
        else
            UseSlotItem(&item, kBag, uint32_t(index));
        return true;
    // There is no lock test here, which agrees with the rule for the storage in OnBagSlotAction.
    case kStorage:
        UseSlotItem(&item, kStorage, uint32_t(index));
        return true;
    case kTradeSelf:
        if (!CheckItemNotLocked(&item))
            return true;
        // The trade refuses bound items with a prompt. Both this drop and a click in the bag test
        // it, so a change of the rule belongs in both.
        if (item.dwFlags & kFlagBound)
            SystemPrompt("IDS_DLG_P2PTRADE_BINDITEM");
        else
            MoveItemToTradeSlot(&item, index);
        return true;
    case kShortcutBar: {
        const ItemTemplate* data = TemplateOf(&item);
        const ItemTypeProperty* type =
            data && g_pDataTemplate ? g_pDataTemplate->GetItemTypeProperty(data->nItemType) : nullptr;
        // The item's type record decides whether it may go on the bar. A missing template or type
        // record is refused in the same way as a type that may not.
        if (type && type->bCanDragToShortCut)
            SendShortcutSet(int32_t(kBag), item.bySlot, int32_t(kShortcutBar), index);
        else
            Message(kMessageNoShortcut);
        return true;
    }
    case kShopSlot:
        if (CheckItemNotLocked(&item) && IsShown(g_pDlgNpcShop)) {
            EndDragDisplay();
            Sell(item);
        } else if (CheckItemNotLocked(&item) && IsShown(g_pDlgBusiness)) {
            EndDragDisplay();
            g_pDlgBusiness->SellItem(g_pDlgPackage ? g_pDlgPackage->FindSlot(item.bySlot) : nullptr);
        }
        return true;
    case kStallSlot:
        if (CheckItemNotLocked(&item) && IsShown(g_pDlgStallHost)) {
            EndDragDisplay();
            g_pDlgStallHost->AddItemToStall(item.bySlot, uint32_t(index));
        }
        return true;
    case 34:
    case 35:
        CheckItemNotLocked(&item);
        return true;
    case kSplitSlot:
        if (CheckItemNotLocked(&item) && g_pDlgItemSplit)
            g_pDlgItemSplit->PutItem(item.bySlot);
        return true;
    case kGangStorageSlot:
        // Both slots are passed on, because the deposit needs the bag index of the source and the
        // page and place of the target. With the storage tab hidden the drop is handled without
        // effect.
        if (CheckItemNotLocked(&item))
            if (PnlGangStorage_* storage = ShownGangStorage())
                storage->DepositFromPackage(source, dynamic_cast<CHUDSlot*>(target));
        return true;
    case kConsignmentSlot:
        if (CheckItemNotLocked(&item))
            PutOnConsignment(item);
        return true;
    case kMailSlot:
        if (CheckItemNotLocked(&item) && g_pPnlMailSend)
            g_pPnlMailSend->AddAttachment(source);
        return true;
    case kAssistSlot:
        if (CheckItemNotLocked(&item)) {
            EndDragDisplay();
            if (g_pDlgProperty)
                g_pDlgProperty->SetRecoverItem(&item, index);
        }
        return true;
    default:
        // These are the slots of the alteration window. Any other container returns false, and
        // OnBagSlotDrop then leaves the message without the handled flag.
        if ((container >= 28 && container <= 33) || (container >= 43 && container <= 46) || container == 49) {
            if (CheckItemNotLocked(&item))
                DropItemOnAlterationSlot(container, &item, dynamic_cast<CHUDSlot*>(target));
            return true;
        }
        return false;
    }
}


// The target modes: the used item stays locked in the bag while the player
// picks the item it works on with a drag from its slot.
void RunTargetMode(CHUDSlot* slot, const ITEM_INSTANCE& item, uint32_t type)
{
    if (!slot)
        return;
    // The starting values are those of a magic item, which is why the default branch only adds its
    // prompt. A flag of 0 means that no player flag is set or cleared.
    int32_t payload = kPayloadMagicItem;
    int32_t cursor = 24;
    uint32_t flag = 0;
    switch (type) {
    case kTypeAppraisal:
        payload = kPayloadAppraisal;
        cursor = 11;
        flag = kPlayerFlagAppraising;
        break;
    case kTypeTalismanExp:
        payload = kPayloadTalismanExp;
        cursor = 10;
        flag = kPlayerFlagChargingTalisman;
        break;
    case kTypeTalismanMix:
        payload = kPayloadTalismanMix;
        cursor = 10;
        break;
    default:
        if (g_pDlgMiddlePrompt)
            g_pDlgMiddlePrompt->AddMessage(GetHUDString("IDS_DLG_PACKAGE_MAGICITEM_SEL"), kPromptColour);
        break;
    }
    CCursorMgr* cursors = CCursorMgr::GetInstance();
    // The cursor is chosen before it is locked. After the drag, the lock is released before the
    // default cursor is set, so the two steps must keep their opposite order.
    cursors->SetCursor(cursor);
    cursors->Lock();
    CPlayerController* controller = CPlayerController::GetInstance();
    if (flag)
        controller->SetPlayerFlag(flag, true);
    // The index is copied because the item is only a reference and its entry may be freed while
    // the drag runs. The drag data and both lock calls use the copy.
    const int32_t index = item.bySlot;
    LockBagItem(index);
    CItemActionDragData data(payload, uint32_t(index));
    CHUDDragMessage drag(slot, &data);
    // This blocks until the drag is over. The drop arrives in OnBagSlotDrop during the call, so
    // the used item is still locked and the player flag still set while the drop is handled;
    // everything below undoes the setup.
    GetWindowManager()->RunModal(&drag);
    UnlockBagItem(index);
    if (flag)
        CPlayerController::GetInstance()->SetPlayerFlag(flag, false);
    cursors = CCursorMgr::GetInstance();
    cursors->Unlock();
    cursors->SetDefaultCursor();
}

// The item a target mode's drop works on: the item of the target slot.
const ITEM_INSTANCE* TargetItem(CHUDWindow* target)
{
    // The target must be a real slot with an index of 0 or more. Its container is read from the
    // slot, so worn items are found as well as those in the bag.
    if (!target || !g_pItemDAO || !dynamic_cast<CHUDSlot*>(target))
        return nullptr;
    const int32_t index = GetSlotIndex(target);
    return index >= 0 ? g_pItemDAO->GetItem(GetSlotContainer(target), uint32_t(index)) : nullptr;
}

void DropAppraisal(int32_t usedIndex, CHUDWindow* target)
{
    const ITEM_INSTANCE* item = TargetItem(target);
    if (!item || !CheckItemNotLocked(item))
        return;
    // An appraisal needs a free bag slot; with a full bag the player is told so and the item is
    // not used.
    if (g_pItemDAO->GetFirstEmptySlot(kBag) < 0) {
        ShowMessageBoxOK(nullptr, nullptr, GetEmptyHUDText(), GetHUDString("IDS_JUDGE_LACKSPACE"), WorldScreen());
        return;
    }
    SendUseItem(kBag, uint32_t(usedIndex), kBag, uint32_t(GetSlotIndex(target)));
}

void DropTalismanExperience(int32_t usedIndex, CHUDWindow* target)
{
    const ITEM_INSTANCE* item = TargetItem(target);
    const ITEM_INSTANCE* used = g_pItemDAO ? g_pItemDAO->GetItem(kBag, uint32_t(usedIndex)) : nullptr;
    if (!item || !used || !CheckItemNotLocked(item))
        return;
    const uint32_t container = GetSlotContainer(target);
    const int32_t index = GetSlotIndex(target);
    // The warning appears only when a bound item is used on an unbound talisman. Any other
    // combination is sent without a question.
    if ((used->dwFlags & kFlagBound) && !(item->dwFlags & kFlagBound)) {
        // Either slot may hold another item when the warning returns.
        const CHeldItem heldUsed(*used);
        const CHeldItem heldTarget(*item);
        CCursorMgr::GetInstance()->SetCursor(kCursorDefault);
        if (Ask("IDS_TRUMP_ADD_EXP_WARNING", kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK ||
            !heldUsed.Find() || !heldTarget.Find())
            return;
    }
    SendUseItem(kBag, uint32_t(usedIndex), container, uint32_t(index));
}

std::u16string TemplateName(const ItemTemplate* data)
{
    std::u16string name;
    // The name field is read like that of CardName, at most to its size; without a template the
    // name is empty.
    if (data)
        MultiByteToWide(std::string(data->szName, strnlen(data->szName, sizeof(data->szName))).c_str(), name, true);
    return name;
}

// A talisman mixing item dropped on a talisman: used when the talisman may
// take that many more mixes; past the cap the player is asked first.
void DropTalismanMix(int32_t usedIndex, CHUDWindow* target)
{
    const ITEM_INSTANCE* used = g_pItemDAO ? g_pItemDAO->GetItem(kBag, uint32_t(usedIndex)) : nullptr;
    const ITEM_INSTANCE* item = TargetItem(target);
    const ItemTemplate* usedData = TemplateOf(used);
    if (!item || !usedData || !CheckItemNotLocked(used))
        return;
    const std::string key = KeyOf(*item);
    // An item without a talisman record ends the drop without a prompt.
    const TrumpDetail* talisman = g_pTrumpSpec && !key.empty() ? g_pTrumpSpec->GetTrumpInfo(key.c_str()) : nullptr;
    if (!talisman)
        return;
    const uint32_t container = GetSlotContainer(target);
    const uint32_t index = uint32_t(GetSlotIndex(target));
    const TrumpTemplate* trump = GetTalismanTemplate(item);
    const std::optional<int32_t> mixes = talisman::MixCount(*talisman);
    if (trump && trump->iMixLimit != 2 && !mixes) {
        // The record does not carry its mix count: the server decides.
        SendUseItem(kBag, uint32_t(usedIndex), container, index);
        return;
    }
    const int64_t m = mixes.value_or(0);
    // The count m must lie from iReuseB up to but not including iReuseC. With limits 2 and 10, a
    // talisman with 2 to 9 mixes passes, while 1 or 10 gets the message. A mix limit of 2 or a
    // missing talisman template is refused whatever the count.
    if (!trump || trump->iMixLimit == 2 || m < usedData->iReuseB || m >= usedData->iReuseC) {
        ShowMessageBoxOK(nullptr, nullptr, GetEmptyHUDText(), GetHUDString("IDS_TRUMP_MIXCOUNT_NOTSATISFYCONDITION"),
                         WorldScreen());
        return;
    }
    // How many of the added mixes would be lost above the cap. With m = 8, iReuseA = 5 and iReuseC
    // = 10 it is 3, and the player is asked; with m = 5 it is 0 and the item is used at once.
    const int64_t overflow = m + usedData->iReuseA - usedData->iReuseC;
    if (overflow >= 1) {
        std::u16string text;
        FormatW(text, GetHUDString("IDS_TRUMP_MIXCOUNT_COUNTOVERFLOW").c_str(), int(overflow));
        if (AskText(text, kHUDMessageBoxYes | kHUDMessageBoxNo) != kHUDMessageBoxYes)
            return;
    }
    SendUseItem(kBag, uint32_t(usedIndex), container, index);
}

// A magic item dropped on an equipment: the equipment must suit the item's
// alteration record; the player confirms the attribute it gets.
void DropMagicItem(CHUDWindow* source, CHUDWindow* target)
{
    // The used item comes from the slot the drag started at, not from an index in the drag data as
    // in the other target modes.
    const ITEM_INSTANCE* used = SourceItemOf(source);
    const ITEM_INSTANCE* item = TargetItem(target);
    const ItemTemplate* usedData = TemplateOf(used);
    const ItemTemplate* data = TemplateOf(item);
    if (!usedData || !data || !CheckItemNotLocked(item) || data->nItemType != kTypeEquip || !g_pDataTemplate)
        return;
    // The magic item's iSpellObtain is the key of its alteration record, which holds the allowed
    // equip slots, the level range and the attribute gained.
    const ItemAlterationTemplate* alteration =
        g_pDataTemplate->GetItemAlterationTemplate(uint32_t(usedData->iSpellObtain));
    if (!alteration)
        return;
    const uint32_t container = GetSlotContainer(target);
    if (item->nLifetime != 0) {
        SystemPrompt("IDS_DLG_PACKAGE_MAGICITEM_INVALID");
        return;
    }
    if (container != kEquipment && container != kBag) {
        SystemPrompt("IDS_DLG_PACKAGE_MAGICITEM_PLACETOPACKAGE");
        return;
    }
    // iEquitPos is a bit mask over equip slots: equipment for slot 3 needs the bit 1 << 3 = 8. The
    // range test comes first, because shifting a 32-bit value by a negative number or by 32 and
    // more is undefined.
    if (data->iEquipSlot < 0 || data->iEquipSlot > 31 || !(uint32_t(alteration->iEquitPos) & (1u << data->iEquipSlot))) {
        SystemPrompt("IDS_DLG_PACKAGE_MAGICITEM_CANNOT");
        return;
    }
    const auto levelPrompt = [](const char* key, int32_t level) {
        std::u16string text;
        FormatW(text, GetHUDString(key).c_str(), level);
        if (g_pDlgSystemPrompt)
            g_pDlgSystemPrompt->AddText(text, kPromptColour);
    };
    // The level compared is the one the equipment requires, not the player's. For a record with
    // levels 30 to 60, equipment of level 25 gets the minimum prompt and one of level 70 the
    // maximum prompt. A maximum of -1 means no upper limit.
    if (data->iReqMinLevel < alteration->iMinLevel) {
        levelPrompt("IDS_DLG_PACKAGE_MAGICITEM_LEVELLIMIT_MIN", alteration->iMinLevel);
        return;
    }
    if (alteration->iMaxLevel != -1 && data->iReqMinLevel > alteration->iMaxLevel) {
        levelPrompt("IDS_DLG_PACKAGE_MAGICITEM_LEVELLIMIT_MAX", alteration->iMaxLevel);
        return;
    }
    const EquipAttrTemplate* attribute = g_pDataTemplate->GetEquipAttrTemplate(uint32_t(alteration->iSucceedPropId));
    if (!attribute)
        return;
    std::u16string attributeName;
    MultiByteToWide(
        std::string(attribute->szAttrName, strnlen(attribute->szAttrName, sizeof(attribute->szAttrName))).c_str(),
        attributeName, true);
    // The places are copied before the box opens, since the item pointers may be stale once it
    // returns. The request below uses only these numbers.
    const uint32_t usedContainer = used->byContainer, usedIndex = used->bySlot;
    const uint32_t index = uint32_t(GetSlotIndex(target));
    std::u16string text;
    FormatW(text,
            GetHUDString(item->nMagicAttrId != 0 ? "IDS_DLG_PACKAGE_MAGICITEM_REPLACE_PROMPT"
                                                 : "IDS_DLG_PACKAGE_MAGICITEM_ADD_PROMPT")
                .c_str(),
            TemplateName(data).c_str(), attributeName.c_str(), TemplateName(usedData).c_str());
    EndDragDisplay();
    if (AskText(text, kHUDMessageBoxOK | kHUDMessageBoxCancel) == kHUDMessageBoxOK)
        SendUseItem(usedContainer, usedIndex, container, index);
    else
        SystemPrompt("IDS_DLG_PACKAGE_MAGICITEM_CANCEL");
}

} // namespace

uint32_t GetSlotContainer(const CHUDWindow* slot)
{
    // The container number is kept in the window data. A null slot gives 0, which callers cannot
    // tell apart from a real container 0.
    return slot ? slot->GetWindowData() : 0;
}

int32_t GetSlotIndex(const CHUDWindow* slot)
{
    const auto* control = dynamic_cast<const CHUDSlot*>(slot);
    // Anything that is not a slot, null included, gives -1. Test for a negative index before
    // casting it to unsigned, where -1 would become 4294967295.
    return control ? control->GetTag() : -1;
}

void SetSlotPlace(CHUDWindow* slot, uint32_t container, int32_t index)
{
    if (!slot)
        return;
    // Writes the two values that GetSlotContainer and GetSlotIndex read back. A window that is not
    // a slot gets the container only, and its index still reads as -1.
    slot->SetWindowData(container);
    if (auto* control = dynamic_cast<CHUDSlot*>(slot))
        control->SetTag(index);
}

void OnBagSlotAction(CHUDSlot* slot, bool fromCode)
{
    if (!slot || !slot->GetObject() || !g_pItemDAO)
        return;
    const int32_t index = GetSlotIndex(slot);
    const ITEM_INSTANCE* item = index >= 0 ? g_pItemDAO->GetItem(kBag, uint32_t(index)) : nullptr;
    if (!item)
        return;
    // From here on the first open window in the list takes the click and the method returns, even
    // when that window could do nothing with the item. This keeps an item from being used up by
    // accident when, for example, the trade slots are full. Moving a block changes which window
    // wins when several are open.
    if (IsShown(g_pDlgP2PTrade)) {
        if (!CheckItemNotLocked(item))
            return;
        const int32_t free = g_pDlgP2PTrade->FindFreeSelfSlot();
        if (free < 0)
            SystemPrompt("IDS_DLG_P2PTRADE_SLOTFULL");
        else if (item->dwFlags & kFlagBound)
            SystemPrompt("IDS_DLG_P2PTRADE_BINDITEM");
        else
            MoveItemToTradeSlot(item, free);
        return;
    }
    // The storage takes even a password-locked item.
    if (IsWorldDialogShown("DlgStorage")) {
        // With no free storage slot the click has no effect.
        const int32_t free = g_pItemDAO->GetFirstEmptySlot(kStorage);
        if (free >= 0)
            UseSlotItem(item, kStorage, uint32_t(free));
        return;
    }
    if (IsShown(g_pDlgSaleAgent)) {
        if (CheckItemNotLocked(item) && IsShown(g_pPnlSaleAgentMine))
            PutOnConsignment(*item);
        return;
    }
    // While the shop's buying window is open the shop does not take the click, which goes on to
    // the tests below and may end in using the item. The business window follows the same rule
    // with its own buying window.
    if (IsShown(g_pDlgNpcShop) && !IsWorldDialogShown("DlgNPCShop_Buy")) {
        if (CheckItemNotLocked(item))
            Sell(*item);
        return;
    }
    if (IsShown(g_pDlgBusiness) && !IsShown(g_pDlgBusinessBuy)) {
        if (CheckItemNotLocked(item))
            g_pDlgBusiness->SellItem(slot);
        return;
    }
    if (IsWorldDialogShown("DlgItemAlteration")) {
        if (CheckItemNotLocked(item))
            PutItemToAlteration(item);
        return;
    }
    if (IsShown(g_pDlgStallHost)) {
        if (CheckItemNotLocked(item))
            g_pDlgStallHost->AddItemToStall(uint32_t(index), 0);
        return;
    }
    // An action started from code skips the mail window and goes on to the later tests; only a
    // click by the player attaches the item.
    if (IsShown(g_pDlgMailBox) && IsShown(g_pPnlMailSend) && !fromCode) {
        if (CheckItemNotLocked(item))
            g_pPnlMailSend->AddAttachment(slot);
        return;
    }
    if (IsShown(g_pDlgItemSplit)) {
        if (CheckItemNotLocked(item))
            g_pDlgItemSplit->PutItem(index);
        return;
    }
    if (PnlGangStorage_* storage = ShownGangStorage()) {
        // The panel picks the place itself. With no free place nothing is sent, and the item is
        // not used either.
        CHUDSlot* target = storage->FindDepositSlot();
        if (target && CheckItemNotLocked(item))
            storage->DepositFromPackage(slot, target);
        return;
    }
    UseBagItem(slot, item);
}

void UseBagItem(CHUDSlot* slot, const ITEM_INSTANCE* entry)
{
    const ItemTemplate* data = TemplateOf(entry);
    if (!data)
        return;
    // Chanting blocks only items that have a chant time of their own; others can still be used
    // meanwhile.
    if (data->iChantTime > 0 && CPlayerController::GetInstance()->HasPlayerFlag(kPlayerFlagChanting)) {
        Message(kMessageChanting);
        return;
    }
    // Not while the player is in the air.
    if (data->nItemType == kTypePetItem && CPlayerController::GetInstance()->GetJumpState())
        return;
    if (PlayerDead())
        return;
    // Remembered before the first question, and used for each later lookup in this method, so the
    // branches below can find the item after their own boxes too.
    const CHeldItem held(*entry);
    const ITEM_INSTANCE* item = entry;
    if (!(item->dwFlags & kFlagBound) && data->iBindType == 1) {
        // A caller may pass no slot. Whether there was one is noted before the box, so that
        // afterwards a slot is looked up only for a use that began with one.
        const bool fromBagSlot = slot != nullptr;
        if (Ask("IDS_DLG_PACKAGE_BINDCONFIRM", kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK)
            return;
        // The item, its record and its bag slot are found again: the box ran
        // server messages.
        if (!(item = held.Find()) || !(data = TemplateOf(item)))
            return;
        slot = fromBagSlot && g_pDlgPackage ? g_pDlgPackage->FindSlot(item->bySlot) : nullptr;
    }
    const uint32_t type = data->nItemType;
    switch (type) {
    case kTypeTalismanExpStore: {
        if (!CheckItemNotLocked(item))
            return;
        std::u16string text;
        FormatW(text, GetHUDString("IDS_DLG_PROPERTY_TALISMAN_DRAW_STORAGE_EXP").c_str(), data->iReuseA);
        // Saved for the unlock, as the item pointer may be stale after the question. On Yes the
        // item is found again before it is used.
        const int32_t index = item->bySlot;
        LockBagItem(index);
        const int32_t answer = AskText(text, kHUDMessageBoxYes | kHUDMessageBoxNo);
        UnlockBagItem(index);
        // The refusal message appears only when UseItem itself returns false; a No or an item that
        // has gone ends quietly.
        if (answer == kHUDMessageBoxYes && (item = held.Find()) && !UseItem(item))
            Message(kMessageUseRefused);
        return;
    }
    case 24:
    case 25:
    case 26:
    case 27:
    case 28:
        UseSlotItem(item, kEquipment, kMountPosition);
        return;
    case kTypeBee:
        if (CheckItemNotLocked(item))
            CShellRequest(INLMSG_C2S_BEE_OPERATION_REQUEST).Bits(kBeeOperationUse, 16).U32(item->bySlot).ToServer(0);
        return;
    case kTypePartner:
        // The tests run from left to right: the question comes only when a partner is worn, and
        // the item is looked up again only after OK. With the position empty the item is used
        // directly.
        if (g_pItemDAO && g_pItemDAO->GetItem(kEquipment, kPartnerPosition) &&
            (!ConfirmPartnerChange(item->bySlot) || !(item = held.Find())))
            return;
        UseItem(item);
        return;
    case kTypeBugle:
        if (CheckItemNotLocked(item) && g_pDlgBugleInput)
            g_pDlgBugleInput->Open(*item);
        return;
    case kTypeRepair:
        if (!CheckItemNotLocked(item))
            return;
        if (g_pDlgNpcShop)
            g_pDlgNpcShop->UseRepairItem(item, g_pDlgProperty && g_pDlgProperty->IsAutoFighting());
        return;
    case kTypeRaceChange:
        AskWithItemKey(GetHUDString("IDS_DLG_PACKAGE_CHANGERACE_CONFIRM"), *item, &UseChangedRace);
        return;
    case kTypeAppraisal:
        // With the appraisal window open this use does nothing. Otherwise the item starts a target
        // mode like the types below.
        if (IsWorldDialogShown("DlgJudge"))
            return;
        [[fallthrough]];
    case kTypeMagicItem:
    case kTypeTalismanExp:
    case kTypeTalismanMix:
        // A target mode starts a drag from the slot, so a use without a slot ends in RunTargetMode
        // without effect.
        if (CheckItemNotLocked(item))
            RunTargetMode(slot, *item, type);
        return;
    case kTypeTreasureBox:
        if (CheckItemNotLocked(item) && g_pDlgTreasureBox)
            g_pDlgTreasureBox->OpenWithItem(item->bySlot, *data);
        return;
    case kTypeVipCard: {
        if (!CheckItemNotLocked(item))
            return;
        // A card still in force is replaced only when the player says so.
        const uint32_t current = Player() ? Player()->nVipCardId : 0;
        // The question needs both an active card and a known card id. If a card record is missing
        // its name is left empty, but the question is still asked.
        if (IsVipCardActive() && current != 0) {
            const CardTemplate* newCard = g_pDataTemplate ? g_pDataTemplate->GetCardTemplate(uint32_t(data->iReuseA))
                                                          : nullptr;
            const CardTemplate* oldCard = g_pDataTemplate ? g_pDataTemplate->GetCardTemplate(current) : nullptr;
            std::u16string text;
            FormatW(text, GetHUDString("IDS_DLG_GUIDE_VIPCARD_OVERLAY").c_str(), CardName(newCard).c_str(),
                    CardName(oldCard).c_str());
            if (AskText(text, kHUDMessageBoxOK | kHUDMessageBoxCancel) != kHUDMessageBoxOK || !(item = held.Find()))
                return;
        }
        UseItem(item);
        return;
    }
    default:
        UseItem(item);
        return;
    }
}

void OnBagSlotDragQuery(CHUDDragMessage* message)
{
    if (!message || !message->GetDragData())
        return;
    CHUDWindow* source = message->GetSource();
    CHUDWindow* target = message->GetTarget();
    // Letting go over the starting slot is neither accepted nor reported, so a drag that ends
    // where it began does nothing.
    if (target == source)
        return;
    const int32_t payload = message->GetDragData()->GetPayloadID();
    // Without a target the drop would discard the item. A dead player may not do that, and a bee
    // is refused with its own message; anything else is accepted and DropOnSlot then asks for
    // confirmation.
    if (!target) {
        if (PlayerDead())
            return;
        const ItemTemplate* data = TemplateOf(SourceItem(message));
        if (data && data->nItemType == kTypeBee) {
            Message(kMessageBeeOnGround);
            return;
        }
        message->SetResultFlags(kDragAccepted, 1);
        return;
    }
    // These targets are accepted before the slot tests because they need not be slots with a known
    // container. OnBagSlotDrop tests the same four cases in the same order, and the two lists must
    // stay alike.
    if (target->GetWindowName() == kPreviewControl || target->GetType() == kTypeTalismanCard ||
        IsInsideWindowNamed(target, "DlgBusiness") || IsRefiningTarget(target)) {
        message->SetResultFlags(kDragAccepted, 1);
        return;
    }
    auto* slot = dynamic_cast<CHUDSlot*>(target);
    if (!slot || target->GetType() != kTypeSlot) {
        Message(kMessageCannotMove);
        return;
    }
    const uint32_t container = GetSlotContainer(target);
    // A target slot that cannot be dragged is refused for every payload. The target modes 102 to
    // 105 add a prompt of their own, and for a magic item the text depends on whether the slot is
    // in the bag.
    if (!slot->CanDrag()) {
        Message(kMessageCannotMove);
        if (payload == 105)
            SystemPrompt(container == kBag ? "IDS_DLG_PACKAGE_NOMOVEITEM" : "IDS_DLG_PACKAGE_MAGICITEM_CANNOT2");
        else if (payload >= 102 && payload <= 104)
            SystemPrompt("IDS_DLG_PACKAGE_NOMOVEITEM");
        return;
    }
    // Equipment can be a target only while the player is alive; other containers must be on the
    // accepted list. A refusal at this point gives no message.
    if (container == kEquipment ? !PlayerDead() : IsAcceptedContainer(container))
        message->SetResultFlags(kDragAccepted, 1);
}

void DropItemOnTrumpCard(uint32_t container, uint32_t index, CHUDTrumpCard* card)
{
    const ITEM_INSTANCE* item = card && g_pItemDAO ? g_pItemDAO->GetItem(container, index) : nullptr;
    if (!item)
        return;
    const std::string key = KeyOf(*item);
    const TrumpDetail* talisman = g_pTrumpSpec && !key.empty() ? g_pTrumpSpec->GetTrumpInfo(key.c_str()) : nullptr;
    // The card takes only items that have a talisman record; others get a prompt.
    if (!talisman) {
        SystemPrompt("IDS_TRUMPSYNTHESIZE_INVALID_TRUMP");
        return;
    }
    // The card itself decides whether the talisman fits, and it is told only the place of the
    // item, not given the item.
    if (card->CanAccept(talisman, item, 1))
        card->NotifyItemDropped(int32_t(container), int32_t(index));
}

void OnBagSlotDrop(CHUDDragMessage* message)
{
    // SourceItem returns null for a null message, so the test below also protects the uses of the
    // message that follow.
    const ITEM_INSTANCE* item = SourceItem(message);
    if (!item || !message->GetDragData())
        return;
    // The item is copied: the boxes below run frames in which item events
    // may free its entry.
    const ITEM_INSTANCE copy = *item;
    CHUDWindow* target = message->GetTarget();
    bool handled = false;
    if (target && target->GetWindowName() == kPreviewControl) {
        // The position 0 is a placeholder: with the preview flag set, Equip does not use it in any
        // branch.
        Equip(copy, 0, true);
        handled = true;
    } else if (target && target->GetType() == kTypeTalismanCard) {
        if (CheckItemNotLocked(&copy))
            DropItemOnTrumpCard(kBag, uint32_t(GetSlotIndex(message->GetSource())), dynamic_cast<CHUDTrumpCard*>(target));
        handled = true;
    } else if (target && IsInsideWindowNamed(target, "DlgBusiness")) {
        if (CheckItemNotLocked(&copy) && g_pDlgBusiness) {
            EndDragDisplay();
            g_pDlgBusiness->SellItem(dynamic_cast<CHUDSlot*>(message->GetSource()));
        }
        handled = true;
    } else if (target && IsRefiningTarget(target)) {
        // A partner's refining furnace takes it as a material or catalyst.
        if (g_pPnlFellowRefining)
            g_pPnlFellowRefining->DropBagItem(int32_t(copy.bySlot), target);
        handled = true;
    } else {
        const int32_t payload = message->GetDragData()->GetPayloadID();
        // Null for a drag whose data is of another class. The modes that read the used item's
        // index from the data require it; the magic item does not, as it reads the source slot.
        const auto* action = dynamic_cast<const CItemActionDragData*>(message->GetDragData());
        if (payload == kPayloadSlot) {
            handled = DropOnSlot(copy, target, dynamic_cast<CHUDSlot*>(message->GetSource()));
        } else if (payload == kPayloadAppraisal && action) {
            // The reference is the bag index that RunTargetMode stored when the drag began. The
            // item there is locked for the length of the drag.
            DropAppraisal(int32_t(action->m_ItemReference), target);
            handled = true;
        } else if (payload == kPayloadTalismanExp && action) {
            DropTalismanExperience(int32_t(action->m_ItemReference), target);
            handled = true;
        } else if (payload == kPayloadTalismanMix && action) {
            DropTalismanMix(int32_t(action->m_ItemReference), target);
            handled = true;
        } else if (payload == kPayloadMagicItem) {
            DropMagicItem(message->GetSource(), target);
            handled = true;
        }
    }
    // An unknown payload, or a container DropOnSlot does not know, leaves the result flags as they
    // were. Handled means that the drop was dealt with, not that the item moved: refusals and
    // cancelled questions count as well.
    if (handled)
        message->SetResultFlags(kDropHandled, 1);
}
