// The item spec: containers, the messages that fill and change them, the
// locked slots, cool-downs, lifetimes and reward sprites, and the item
// requests.
#include "ItemDAO.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CharData.h"
#include "ClientNotify.h"
#include "DAOPartner.h"
#include "DataRecordLayouts.h"
#include "DataTemplate.h"
#include "InlMsg.h"
#include "InventoryMessages.h"
#include "ItemBlockMessages.h"
#include "ItemUseMessages.h"
#include "KyvNarrowText.h"
#include "MiscSpec.h"
#include "NetWipe.h"
#include "PartnerRefineMessages.h"
#include "ServerObjectMgr.h"
#include "ShopMessages.h"
#include "SpecDispatcher.h"
#include "SpecPointers.h"
#include "SystemMessageSink.h"
#include "TrumpSpec.h"
#include "WorldRecords.h"

namespace {

// Holds the client's copy of its item containers and carries item traffic both ways. Requests from
// the client's interface become packets for the game server, while packets from the server change
// the containers, and notices then tell the interface what to redraw. The one routing table in
// Routes serves both directions. Nearly all writes to slots end in StoreItem or SetItemCount,
// which keep each entry's stored position in step with where it lies. Pointers handed out point
// into the containers themselves, so a resize may leave them dangling. Cool-downs and item
// lifetimes run down only when TickTimers is called.
constexpr uint32_t kSearchOrder[] = {CItemDAO::kContainerBag,        CItemDAO::kContainerEquip,
                                     CItemDAO::kContainerTradeOther, CItemDAO::kContainerStorage,
                                     CItemDAO::kContainerBuyBack,    CItemDAO::kContainerTradeSelf};
// Reset and TickTimers walk this list. TickTimers dereferences FindContainer's result without a
// test, so every id listed here must have a case in that switch.
constexpr uint32_t kTimedContainers[] = {CItemDAO::kContainerEquip,      CItemDAO::kContainerBag,
                                         CItemDAO::kContainerStorage,    CItemDAO::kContainerTradeSelf,
                                         CItemDAO::kContainerTradeOther, CItemDAO::kContainerBuyBack};

// A talisman this many levels below the character is worth a warning.
constexpr int32_t kLowTalismanGap = 5;

// ItemActionNotify actions that change a stack count.
constexpr uint16_t kActionSetCount = 8;
// The repair-all request rides in the use-item request as shop operation 6.
constexpr uint8_t kShopOperationRepairAll = 6;
// 0x10000 is 65536 slots, numbered 0 to 65535, which is the full range of an unsigned 16-bit slot
// number.
constexpr uint32_t kMaxContainerSize = 0x10000;
// The size is taken from the field itself and includes the terminator, so the reader of the
// passwords follows any change to the entry's layout.
constexpr size_t kPasswordSize = sizeof(LockPasswordEntry::szPassword1);

const ItemTemplate* FindItemTemplate(uint32_t templateId)
{
    // Template id 0 means no item here, so it gives null just as a missing data template does.
    // Callers must test the result.
    return g_pDataTemplate && templateId ? g_pDataTemplate->GetItemTemplate(templateId) : nullptr;
}

// The template's item type; -1 without a template.
int64_t ItemTypeOf(const ITEM_INSTANCE& item)
{
    // The signed 64-bit result leaves room for -1 as "no template". Callers compare it directly
    // with a type constant, and OnItemSwap turns it into 0 before sending.
    const ItemTemplate* itemTemplate = FindItemTemplate(item.nTemplateId);
    return itemTemplate ? int64_t(itemTemplate->nItemType) : -1;
}

uint32_t LocalPlayerId()
{
    return g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerId() : 0;
}

// A key text from outside, within the key's 37 bytes; null reads as empty.
std::string_view BoundedKey(const char* key)
{
    return key ? std::string_view(key, strnlen(key, CItemDAO::kItemKeySize)) : std::string_view();
}

// Makes an owned copy of the key. Callers need this where the entry is cleared or overwritten
// before the notice goes out, and where a terminated text is needed for c_str.
std::string KeyString(const ITEM_INSTANCE& item)
{
    return std::string(CItemDAO::ItemKeyText(item));
}

// The talisman bit tells the interface that the slot held a talisman before the change. Only
// OnItemSwap and OnItemAction ever pass a computed value; the other callers pass false.
void NotifyInstanceUpdate(uint32_t container, uint32_t slot, bool talisman)
{
    CClientNotify(INLMSG_ITEM_INSTANCE_UPDATE).U32(container).U32(slot).Bits(talisman ? 1 : 0, 1).Send();
}

void NotifyContainerUpdate(uint32_t container)
{
    CClientNotify(INLMSG_ITEM_CONTAINER_UPDATE).U32(container).Send();
}

int SendToGame(PacketBase& message)
{
    return GetSpecDispatcher()->SendToGame(message);
}

} // namespace

// --- the fields of an item instance ------------------------------------------------------

const ITEM_INSTANCE& CItemDAO::EmptyItem()
{
    // One shared blank entry serves as the fill value for clearing and growing containers. It is
    // handed out as const because a change to it would show up in every slot cleared afterwards.
    static const ITEM_INSTANCE kEmpty{};
    return kEmpty;
}

// --- routes ----------------------------------------------------------------------------------

std::span<const SpecRoute> CItemDAO::Routes()
{
    using S = CItemDAO;
    // The table is static, so the span returned stays valid after the call. Registration, packet
    // routing and request routing all read it, so a new message needs one entry here and its
    // handler.
    static const SpecRoute kRoutes[] = {
        SpecRoute::Request(INLMSG_C2D_ITEMMOVE, &S::OnItemMove),
        SpecRoute::Request(INLMSG_C2D_USEITEM, &S::OnUseItem),
        SpecRoute::Request(INLMSG_C2D_ITEMDROP, &S::OnItemDrop),
        SpecRoute::Request(INLMSG_C2D_TRADE_ROLLBACK, &S::OnTradeRollback),
        SpecRoute::Request(INLMSG_C2D_ARRANGE_PACK, &S::OnArrangePack),
        SpecRoute::Request(INLMSG_USEMEMORY_ITEM_RESPONSE, &S::OnMemoryItemAnswer),
        SpecRoute::Request(INLMSG_BUGLE_DEST_PACK_REQUEST, &S::OnBugleRequest),
        SpecRoute::Request(INLMSG_REPAIRALL_ITEM_REQUEST, &S::OnRepairAllRequest),
        SpecRoute::Request(INLMSG_OPT_WORTH_LOCK_PWD_REQ, &S::OnWorthLockRequest),
        SpecRoute::Request(INLMSG_SWITCH_LOCK_ITEM_REQ, &S::OnSwitchLockRequest),
        SpecRoute::RawPacket(CharInventoryInfoMessage::kId, &S::OnInventory),
        SpecRoute::RawPacket(ItemDetailMessage::kId, &S::OnItemDetail),
        SpecRoute::RawPacket(ItemStackNotify::kId, &S::OnItemStack),
        SpecRoute::RawPacket(ItemSwapNotify::kId, &S::OnItemSwap),
        SpecRoute::RawPacket(ItemActionNotify::kId, &S::OnItemAction),
        SpecRoute::RawPacket(ContainerStatusMessage::kId, &S::OnContainerStatus),
        SpecRoute::RawPacket(CharSlotsMaxNotify::kId, &S::OnSlotsMax),
        SpecRoute::RawPacket(ItemFrayNotify::kId, &S::OnItemFray),
        SpecRoute::RawPacket(ResponseTidyItemMessage::kId, &S::OnTidyResponse),
        SpecRoute::RawPacket(UseMemoryItemAsk::kId, &S::OnMemoryItemAsk),
        SpecRoute::RawPacket(NotifyUseSpeakerResult::kId, &S::OnSpeakerResult),
        SpecRoute::RawPacket(OptWorthLockPwdRes::kId, &S::OnWorthLockResult),
        SpecRoute::RawPacket(SwitchLockItemRes::kId, &S::OnSwitchLockResult),
    };
    return kRoutes;
}

// Both sides of a trade get their slots at once, so trade items can be stored without an earlier
// size message. StoreItem refuses a slot that does not exist yet.
CItemDAO::CItemDAO() : m_TradeSelf(kTradeSlots), m_TradeOther(kTradeSlots)
{
    RegisterRoutes(Routes());
}

int CItemDAO::OnRawPacket(uint32_t messageId, CPacketBuffer* buffer)
{
    return RouteRawPacket(Routes(), messageId, buffer);
}

int CItemDAO::OnRequest(uint32_t eventId, IMessageReader* reader)
{
    return RouteRequest(Routes(), eventId, reader);
}

void CItemDAO::Reset()
{
    // Overwrites the entries instead of clearing the vectors, so each container keeps its number
    // of slots and can take items again without a new size message.
    for (uint32_t container : kTimedContainers)
        if (std::vector<ITEM_INSTANCE>* items = FindContainer(container))
            std::fill(items->begin(), items->end(), EmptyItem());
    m_LockedSlots.clear();
    m_Cooldowns.clear();
}

void CItemDAO::Clear()
{
    Reset();
}

// --- containers --------------------------------------------------------------------------------

std::vector<ITEM_INSTANCE>* CItemDAO::FindContainer(uint32_t container)
{
    // The switch is the check on container numbers arriving in messages: an unknown number gives
    // null, and callers that take a number from outside have to handle that.
    switch (container) {
    case kContainerEquip: return &m_Equipment;
    case kContainerBag: return &m_Bag;
    case kContainerStorage: return &m_Storage;
    case kContainerTradeSelf: return &m_TradeSelf;
    case kContainerTradeOther: return &m_TradeOther;
    case kContainerBuyBack: return &m_BuyBack;
    default: return nullptr;
    }
}

// Combines the container check and the bounds check, and returns the entry even when it is empty.
// The pointer stays good only until the container is resized.
ITEM_INSTANCE* CItemDAO::FindSlot(uint32_t container, uint32_t slot)
{
    std::vector<ITEM_INSTANCE>* items = FindContainer(container);
    return items && slot < items->size() ? &(*items)[slot] : nullptr;
}

// Growing adds blank entries at the end; shrinking drops the entries past the new size together
// with their items. Either may move the storage and invalidate pointers to entries.
void CItemDAO::ResizeContainer(std::vector<ITEM_INSTANCE>& items, size_t size)
{
    items.resize(size, EmptyItem());
}

// --- what the client reads ------------------------------------------------------------------------

bool CItemDAO::IsSlotLocked(uint32_t container, uint32_t slot)
{
    // The key is a signed pair because OnContainerStatus reads its numbers as signed 16-bit
    // values. The casts here and in LockContainer must produce the same pair for a lock to be
    // found.
    return m_LockedSlots.count({int32_t(container), int32_t(slot)}) != 0;
}

// Unlike FindSlot, this gives null for an empty or invalid entry as well as for a bad position, so
// a non-null result is an item that can be used.
const ITEM_INSTANCE* CItemDAO::GetItem(uint32_t container, uint32_t slot)
{
    const std::vector<ITEM_INSTANCE>& items = GetContainer(container);
    return slot < items.size() && IsValidItem(items[slot]) ? &items[slot] : nullptr;
}

const ITEM_INSTANCE* CItemDAO::FindItemByGuid(uint32_t container, const char* key)
{
    // Compares key texts one by one and returns the first match. The wanted key is measured once,
    // before the loop, with its length bounded.
    const std::vector<ITEM_INSTANCE>* items = FindContainer(container);
    if (!items)
        return nullptr;
    const std::string_view wanted = BoundedKey(key);
    for (const ITEM_INSTANCE& item : *items)
        if (ItemKeyText(item) == wanted)
            return &item;
    return nullptr;
}

const ITEM_INSTANCE* CItemDAO::FindItemByGuidInAll(const char* key)
{
    // The list's order decides which container wins when a key is held twice. After OnTradeStack
    // moves part of a stack, the bag and the own trade side both hold the key, and the bag's entry
    // is the one returned because it is searched first.
    for (uint32_t container : kSearchOrder)
        if (const ITEM_INSTANCE* item = FindItemByGuid(container, key))
            return item;
    return nullptr;
}

const std::vector<ITEM_INSTANCE>& CItemDAO::GetContainer(uint32_t container)
{
    const std::vector<ITEM_INSTANCE>* items = FindContainer(container);
    // An unknown container reads as an empty list, so callers can loop or test the size without a
    // null check.
    return items ? *items : m_Empty;
}

namespace {
bool PassesFilter(uint32_t flags, uint32_t mask, uint32_t filter)
{
    // Filter 1 keeps entries with a masked bit set, 2 keeps those with all masked bits clear, and
    // every other value, 0 included, lets everything through.
    if (filter == 1)
        return (flags & mask) != 0;
    if (filter == 2)
        return (flags & mask) == 0;
    return true;
}
} // namespace

const ITEM_INSTANCE* CItemDAO::FindItemByTemplate(uint32_t container, uint32_t templateId, uint32_t bindFilter)
{
    // The first entry with the right template and bind state settles the answer: it is returned if
    // valid, and otherwise the result is null without looking further.
    for (const ITEM_INSTANCE& item : GetContainer(container))
        if (item.nTemplateId == templateId && PassesFilter(item.dwFlags, kItemFlagBound, bindFilter))
            return IsValidItem(item) ? &item : nullptr;
    return nullptr;
}

const ITEM_INSTANCE* CItemDAO::FindItemByType(uint32_t container, uint32_t itemType)
{
    for (const ITEM_INSTANCE& item : GetContainer(container)) {
        // Skips empty slots before the template lookup. As in FindItemByTemplate, the first entry
        // of the wanted type settles the result.
        if (!item.nTemplateId)
            continue;
        const ItemTemplate* itemTemplate = FindItemTemplate(item.nTemplateId);
        if (itemTemplate && itemTemplate->nItemType == itemType)
            return IsValidItem(item) ? &item : nullptr;
    }
    return nullptr;
}

uint32_t CItemDAO::CountItemsByTemplate(uint32_t container, uint32_t templateId, uint32_t bindFilter)
{
    // Adds up stack sizes, not slots: two matching stacks of 20 and 5 give 25.
    uint32_t sum = 0;
    for (const ITEM_INSTANCE& item : GetContainer(container))
        if (item.nTemplateId == templateId && PassesFilter(item.dwFlags, kItemFlagBound, bindFilter))
            sum += item.nStackCount;
    return sum;
}

// Counts like CountItemsByTemplate but filters on the worth-lock flag instead of the bound flag,
// with the same filter values 1 and 2.
uint32_t CItemDAO::CountItemsByTemplateFlag8(uint32_t container, uint32_t templateId, uint32_t lockFilter)
{
    uint32_t sum = 0;
    for (const ITEM_INSTANCE& item : GetContainer(container))
        if (item.nTemplateId == templateId && PassesFilter(item.dwFlags, kItemFlagWorthLock, lockFilter))
            sum += item.nStackCount;
    return sum;
}

// Returns the lowest free slot. The result is -1 both for a full container and for an unknown one,
// which reads as having no slots.
int32_t CItemDAO::GetFirstEmptySlot(uint32_t container)
{
    const std::vector<ITEM_INSTANCE>& items = GetContainer(container);
    for (size_t i = 0; i < items.size(); ++i)
        if (!IsValidItem(items[i]))
            return int32_t(i);
    return -1;
}

int32_t CItemDAO::CountEmptySlots(uint32_t container)
{
    const std::vector<ITEM_INSTANCE>& items = GetContainer(container);
    return int32_t(std::count_if(items.begin(), items.end(), [](const ITEM_INSTANCE& i) { return !IsValidItem(i); }));
}

int32_t CItemDAO::GetItemCooldown(float* total, float* elapsed, uint32_t coolGroup)
{
    // A group that is not cooling down returns 0 and leaves both outputs untouched, so the caller
    // has to test the result before using them. Either output pointer may be null.
    auto it = m_Cooldowns.find(coolGroup);
    if (it == m_Cooldowns.end())
        return 0;
    if (total)
        *total = it->second.fTotal;
    // Only the remaining time is stored, so the elapsed part is derived: with 30 seconds in total
    // and 12 remaining, it is 18.
    if (elapsed)
        *elapsed = it->second.fTotal - it->second.fRemaining;
    return 1;
}

// Searches the partner items of other characters, which OnItemDetail collects, and not the
// player's own containers. That handler keeps one entry per owner, so there is at most one match.
const ITEM_INSTANCE* CItemDAO::FindItemById(uint32_t ownerId)
{
    for (const ITEM_INSTANCE& item : m_PartnerItems)
        if (item.nOwnerId == ownerId)
            return &item;
    return nullptr;
}

bool CItemDAO::HasRewardSprite(uint32_t id)
{
    return std::find(m_RewardSprites.begin(), m_RewardSprites.end(), id) != m_RewardSprites.end();
}

void CItemDAO::RemoveRewardSprite(uint32_t id)
{
    // Takes out one occurrence only. AddRewardSprite does not check for duplicates, so an id added
    // twice is still present after one removal. The notice goes out only when something was
    // removed.
    auto it = std::find(m_RewardSprites.begin(), m_RewardSprites.end(), id);
    if (it == m_RewardSprites.end())
        return;
    m_RewardSprites.erase(it);
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_REWARD_ITEM_SPRITE);
}

// --- cool-downs, sprites, timers -----------------------------------------------------------------

void CItemDAO::SetItemCooldown(const CoolInfoEntry& record)
{
    // Creates the group's entry or overwrites a running one, so a newer record restarts the
    // cool-down.
    Cooldown& entry = m_Cooldowns[record.nValue];
    // The record carries milliseconds while the timers run in seconds: 30000 becomes 30.0.
    entry.fTotal = float(record.nTimes[1]) * 0.001f;
    entry.fRemaining = float(record.nTimes[2]) * 0.001f;
    CSpecDispatcher::NotifyClient(INLMSG_S2C_ITEMCOOLING_UPDATE);
}

void CItemDAO::AddRewardSprite(uint32_t id)
{
    // Id 0 stands for no sprite and is neither stored nor announced.
    if (!id)
        return;
    m_RewardSprites.push_back(id);
    CSpecDispatcher::NotifyClient(INLMSG_NOTIFY_REWARD_ITEM_SPRITE);
}

void CItemDAO::TickTimers(float elapsedSeconds)
{
    // Cool-downs go down by the exact time on every call. Erasing yields the next iterator, so the
    // loop steps forward by itself only when the entry stays.
    for (auto it = m_Cooldowns.begin(); it != m_Cooldowns.end();) {
        it->second.fRemaining -= elapsedSeconds;
        if (it->second.fRemaining <= 0.0f)
            it = m_Cooldowns.erase(it);
        else
            ++it;
    }
    // Lifetimes are counted in whole seconds, so short frames are collected until at least one
    // second has passed and the containers are not walked on every call.
    m_fLifetimeAccumulator += elapsedSeconds;
    if (m_fLifetimeAccumulator < 1.0f)
        return;
    const int32_t whole = int32_t(m_fLifetimeAccumulator);
    for (uint32_t container : kTimedContainers) {
        for (ITEM_INSTANCE& item : *FindContainer(container)) {
            // A lifetime of 0 is left alone, so an item without one and an item whose time has run
            // out look the same here. Running out neither removes the item nor sends a notice.
            if (item.nLifetime == 0)
                continue;
            // The 64-bit difference can go below zero without wrapping and is then held at 0: 2
            // seconds left and 5 elapsed give -3, stored as 0.
            const int64_t left = int64_t(item.nLifetime) - whole;
            item.nLifetime = left < 0 ? 0 : int32_t(left);
        }
    }
    // The fraction above whole seconds is dropped.
    m_fLifetimeAccumulator = 0.0f;
}

void CItemDAO::LockContainer(uint32_t container, bool lock)
{
    // Locks or unlocks every slot the container has at this moment. Slots added by a later resize
    // are not covered.
    const std::vector<ITEM_INSTANCE>* items = FindContainer(container);
    if (!items)
        return;
    for (size_t i = 0; i < items->size(); ++i) {
        const std::pair<int32_t, int32_t> place{int32_t(container), int32_t(i)};
        if (lock)
            m_LockedSlots.insert(place);
        else
            m_LockedSlots.erase(place);
    }
}

// Looks at what the slot holds now, so callers that report a change must ask before they move or
// clear the item.
bool CItemDAO::IsTalismanAt(uint32_t container, uint32_t slot)
{
    const ITEM_INSTANCE* item = GetItem(container, slot);
    return item && ItemTypeOf(*item) == kItemTypeTalisman;
}

// --- storing ---------------------------------------------------------------------------------------

int CItemDAO::StoreItem(uint32_t container, uint32_t slot, const ITEM_INSTANCE& record)
{
    // Tests the position before anything is changed. A result of 0 means nothing was stored, which
    // OnInventory uses to skip a record.
    if (!FindSlot(container, slot))
        return 0;
    // A copy: the record may be an entry of the list the shift moves.
    const ITEM_INSTANCE incoming = record;
    // Has to run before the entry is overwritten: the shift first moves the last item down one
    // place, and the new item then takes its slot.
    if (container == kContainerBuyBack)
        ShiftBuyBack(slot);
    ITEM_INSTANCE& entry = *FindSlot(container, slot);
    // Compares old and new contents while the old entry is still there. The notice means that the
    // same kind of item now has a different star attribute, not that another item took the slot.
    if (entry.nTemplateId == incoming.nTemplateId && entry.nStarAttrId != incoming.nStarAttrId)
        CClientNotify(INLMSG_ITEM_STAR_LEVEL_CHANGE).U32(incoming.nTemplateId).Send();
    entry = incoming;
    // The position is stamped from the arguments, so a copied record never keeps the place it came
    // from. Swaps and trades rely on this.
    entry.byContainer = uint8_t(container);
    entry.bySlot = uint8_t(slot);
    return 1;
}

int CItemDAO::SetItemCount(uint32_t container, uint32_t slot, int32_t count)
{
    ITEM_INSTANCE* entry = FindSlot(container, slot);
    if (!entry)
        return 0;
    // A positive count only changes the stack size. Zero or a negative count removes the item.
    if (count > 0) {
        entry->nStackCount = uint32_t(count);
    } else {
        // The removal notice carries the item's key, so the key is copied before the entry is
        // blanked.
        const std::string key = KeyString(*entry);
        CClientNotify(INLMSG_PACK_ITM_REMOVE).U32(container).U32(slot).Text(key.c_str()).Send();
        *entry = EmptyItem();
    }
    // Blanking also wiped the stored position, so it is written again for both branches.
    entry->byContainer = uint8_t(container);
    entry->bySlot = uint8_t(slot);
    // Only a removal closes the buy-back list up; a count above 0 leaves
    // the list as it stands.
    if (container == kContainerBuyBack && count <= 0)
        CompactBuyBack(slot);
    return 1;
}

void CItemDAO::ShiftBuyBack(uint32_t slot)
{
    const size_t n = m_BuyBack.size();
    // The list shifts only when the target is the last slot and that slot is taken. While it is
    // still free, items are stored where they belong without disturbing the others.
    if (n == 0 || slot + 1 < n || m_BuyBack.back().nTemplateId == 0)
        return;
    // Moves each item one place towards the front, which drops the first. With A, B, C in three
    // slots and D arriving at slot 2, the loop leaves B, C, C and StoreItem then writes D over the
    // last, giving B, C, D.
    for (uint32_t i = 0; i < slot; ++i) {
        if (m_BuyBack[i + 1].nTemplateId) {
            m_BuyBack[i + 1].bySlot = uint8_t(i);
            m_BuyBack[i] = m_BuyBack[i + 1];
        }
    }
}

void CItemDAO::CompactBuyBack(uint32_t slot)
{
    const size_t n = m_BuyBack.size();
    // Closes the gap a removal leaves. With A, B, C, D and slot 1 removed, C moves to 1, D to 2,
    // and slot 3 is blanked. The stored slot is corrected before the copy, so the moved item
    // carries its new place.
    for (size_t i = slot; i < n; ++i) {
        if (i + 1 < n && m_BuyBack[i + 1].nTemplateId) {
            m_BuyBack[i + 1].bySlot = uint8_t(i);
            m_BuyBack[i] = m_BuyBack[i + 1];
        } else {
            m_BuyBack[i] = EmptyItem();
        }
    }
}

void CItemDAO::OnItemArrived(uint32_t container, uint32_t slot, const ITEM_INSTANCE& item)
{
    // Some item types need more than the item record itself: a talisman and a partner trigger a
    // detail request to the server, and a bee in the bag triggers a notice. An item without a
    // known template triggers nothing.
    const ItemTemplate* itemTemplate = FindItemTemplate(item.nTemplateId);
    if (!itemTemplate)
        return;
    switch (itemTemplate->nItemType) {
    case kItemTypeTalisman:
        if (g_pTrumpSpec)
            g_pTrumpSpec->RequestTrumpDetail(LocalPlayerId(), container, slot);
        break;
    case kItemTypeBee:
        if (container == kContainerBag)
            CSpecDispatcher::NotifyClient(INLMSG_S2C_BEE_ITEM_UPDATE);
        break;
    case kItemTypePartner: {
        RequestPartnerDetail message(CSpecDispatcher::kSlotGame, container, slot);
        SendToGame(message);
        break;
    }
    default:
        break;
    }
}

int CItemDAO::PutTradeItem(uint32_t container, uint32_t slot, uint32_t count, const ITEM_INSTANCE& record)
{
    // The full record is stored first and its count set afterwards, so the separate count
    // overrides the one in the record. A count of 0 therefore removes the item again, with its
    // removal notice.
    StoreItem(container, slot, record);
    SetItemCount(container, slot, int32_t(count));
    NotifyInstanceUpdate(container, slot, false);
    if (container == kContainerBag && ItemTypeOf(record) == kItemTypeEquip) {
        const std::string key = KeyString(record);
        CClientNotify(INLMSG_PACK_NEW_EQUIP).U32(record.bySlot).Text(key.c_str()).Send();
    }
    return 1;
}

int CItemDAO::ClearTradeItem(uint32_t container, uint32_t slot)
{
    // The removal notice needs the key, so it goes out before the slot is blanked. An empty slot
    // sends no removal notice, but the slot update below follows in both cases.
    if (const ITEM_INSTANCE* item = GetItem(container, slot)) {
        const std::string key = KeyString(*item);
        CClientNotify(INLMSG_PACK_ITM_REMOVE).U32(container).U32(slot).Text(key.c_str()).Send();
    }
    StoreItem(container, slot, EmptyItem());
    NotifyInstanceUpdate(container, slot, false);
    return 1;
}

// --- requests ------------------------------------------------------------------------------------------

int CItemDAO::OnItemMove(IMessageReader* reader)
{
    // Each field is read into its own local because the reader moves forward with every call and
    // C++ does not fix the order in which call arguments are evaluated. Nothing is changed locally
    // here; the containers follow the server's answer.
    const uint32_t fromContainer = ReadRequestU32(reader);
    const uint32_t fromSlot = ReadRequestU32(reader);
    const uint32_t toContainer = ReadRequestU32(reader);
    const uint32_t toSlot = ReadRequestU32(reader);
    const uint32_t count = ReadRequestU32(reader);
    RequestItemSlotMoveMessage message(CSpecDispatcher::kSlotGame, uint8_t(fromContainer), uint8_t(fromSlot),
                                       uint8_t(toContainer), uint8_t(toSlot), count);
    return SendToGame(message);
}

int CItemDAO::OnUseItem(IMessageReader* reader)
{
    const uint32_t container = ReadRequestU32(reader);
    const uint32_t slot = ReadRequestU32(reader);
    const uint32_t targetContainer = ReadRequestU32(reader);
    const uint32_t targetSlot = ReadRequestU32(reader);
    // The selected target goes along with the use request, or 0 when the spec that knows the
    // selection is not there.
    const uint64_t target = g_pMiscSpec ? g_pMiscSpec->GetSelectedTargetId() : 0;
    RequestUseItemMessageWrapper message(CSpecDispatcher::kSlotGame, uint8_t(container), uint8_t(slot),
                                         uint8_t(targetContainer), uint8_t(targetSlot), target);
    return SendToGame(message);
}

int CItemDAO::OnItemDrop(IMessageReader* reader)
{
    const uint32_t container = ReadRequestU32(reader);
    const uint32_t slot = ReadRequestU32(reader);
    const uint32_t count = ReadRequestU32(reader);
    ItemDropToWorldMessage message(CSpecDispatcher::kSlotGame, uint8_t(container), slot, count);
    return SendToGame(message);
}

int CItemDAO::OnTradeRollback(IMessageReader*)
{
    // Only blanks both sides of the trade. The slots remain for the next trade, and nothing is
    // sent to the server.
    std::fill(m_TradeSelf.begin(), m_TradeSelf.end(), EmptyItem());
    std::fill(m_TradeOther.begin(), m_TradeOther.end(), EmptyItem());
    return 1;
}

int CItemDAO::OnArrangePack(IMessageReader* reader)
{
    RequestTidyItemMessage message(CSpecDispatcher::kSlotGame, uint8_t(ReadRequestU32(reader)));
    return SendToGame(message);
}

int CItemDAO::OnMemoryItemAnswer(IMessageReader* reader)
{
    const uint32_t answer = ReadRequestU32(reader);
    const uint32_t slot = ReadRequestU32(reader);
    // The request brings the answer first and the slot second, while the packet takes them the
    // other way round.
    UseMemoryItemResponse message(CSpecDispatcher::kSlotGame, slot, answer);
    return SendToGame(message);
}

int CItemDAO::OnBugleRequest(IMessageReader* reader)
{
    const uint32_t container = ReadRequestU32(reader);
    const uint32_t slot = ReadRequestU32(reader);
    const std::string text = ReadRequestText(reader);
    // The typed text travels as a nested message inside an ordinary use-item request. The wrapper
    // gets a pointer to it, so the inner message has to live until the send is done.
    SignatureItemMessage inner(CSpecDispatcher::kSlotGame, text);
    RequestUseItemMessageWrapper message(CSpecDispatcher::kSlotGame, uint8_t(container), uint8_t(slot), 0, 0, 0,
                                         &inner);
    return SendToGame(message);
}

int CItemDAO::OnRepairAllRequest(IMessageReader* reader)
{
    const uint32_t container = ReadRequestU32(reader);
    const uint32_t slot = ReadRequestU32(reader);
    // Any nonzero value becomes 1, so the shop message carries a plain 0 or 1.
    const uint8_t flag = ReadRequestU32(reader) ? 1 : 0;
    ShopRequestMessage inner(CSpecDispatcher::kSlotGame, kShopOperationRepairAll, 0, 0, 0, flag);
    RequestUseItemMessageWrapper message(CSpecDispatcher::kSlotGame, uint8_t(container), uint8_t(slot), 0, 0, 0,
                                         &inner);
    return SendToGame(message);
}

int CItemDAO::OnWorthLockRequest(IMessageReader* reader)
{
    // The passwords are never logged; every copy made here is wiped.
    LockPasswordEntry lock{};
    lock.nValue1 = ReadRequestU32(reader);
    // Each password goes out terminated: cut to 35 bytes on a character boundary.
    auto readPassword = [reader](char* field) {
        char typed[kPasswordSize];
        // Reads the full field width even after a terminator. Stopping early would leave the rest
        // of this password to be read as the start of the next field.
        for (size_t i = 0; i < kPasswordSize; ++i)
            typed[i] = char(ReadRequestU32(reader, 8));
        // The typed bytes may fill the whole buffer without a terminator, so strnlen sets the
        // limit here.
        CopyAnsiField(field, kPasswordSize, typed, strnlen(typed, kPasswordSize));
        WipeBytes(typed, sizeof(typed));
    };
    readPassword(lock.szPassword1);
    readPassword(lock.szPassword2);
    lock.nValue2 = ReadRequestU32(reader);
    lock.nValue3 = ReadRequestU32(reader);
    int result = 0;
    {
        // The inner block ends the message's life before the local entry is wiped and the function
        // returns; only the send result is carried out of it.
        OptWorthLockPwdReq message(CSpecDispatcher::kSlotGame, lock);
        result = SendToGame(message);
    }
    WipeBytes(&lock, sizeof(lock));
    return result;
}

int CItemDAO::OnSwitchLockRequest(IMessageReader* reader)
{
    const uint32_t container = ReadRequestU32(reader);
    const uint32_t slot = ReadRequestU32(reader);
    SwitchLockItemReq message(CSpecDispatcher::kSlotGame, container, slot);
    return SendToGame(message);
}

// --- messages: contents ----------------------------------------------------------------------------

int CItemDAO::OnInventory(CPacketBuffer* buffer)
{
    // The constructor unpacks the records into m_Received, and the container is touched only after
    // the validity test below.
    CharInventoryInfoMessage message(buffer, m_Received);
    std::vector<ITEM_INSTANCE>* items = FindContainer(message.nContainer);
    // A short content would leave the container half filled: kept as it was.
    if (!items || !message.IsValid())
        return 1;
    // Blanking first means old items do not linger in slots the message does not mention. It also
    // keeps the last buy-back slot free, so storing the list does not set off a shift.
    std::fill(items->begin(), items->end(), EmptyItem());
    ResizeContainer(*items, message.nSlotCount);
    for (const ITEM_INSTANCE& record : m_Received) {
        if (!StoreItem(message.nContainer, record.bySlot, record))
            continue;
        // Passes on the stored entry, not the received record, since its position has been
        // stamped. The index is in range because StoreItem has accepted it.
        if (record.nTemplateId)
            OnItemArrived(message.nContainer, record.bySlot, (*items)[record.bySlot]);
    }
    NotifyContainerUpdate(message.nContainer);
    return 1;
}

int CItemDAO::OnItemDetail(CPacketBuffer* buffer)
{
    ItemDetailMessage message(buffer);
    if (!message.IsValid())
        return 1;
    // The message fills only the ItemEntry part; the remaining fields of the instance stay zero
    // from the initialiser.
    ITEM_INSTANCE record{};
    static_cast<ItemEntry&>(record) = message.stItem;
    // An item of another owner never enters the player's containers. It is kept only if it is a
    // partner item, one per owner, with a newer record replacing the older.
    if (record.nOwnerId != LocalPlayerId()) {
        const ItemTemplate* itemTemplate = FindItemTemplate(record.nTemplateId);
        if (!itemTemplate || itemTemplate->nItemType != kItemTypePartner)
            return 1;
        auto it = std::find_if(m_PartnerItems.begin(), m_PartnerItems.end(),
                               [&](const ITEM_INSTANCE& kept) { return kept.nOwnerId == record.nOwnerId; });
        if (it != m_PartnerItems.end())
            *it = record;
        else
            m_PartnerItems.push_back(record);
        CClientNotify(INLMSG_PARTNER_ITEM_INST_NOTIFY).U32(record.nOwnerId).Send();
        return 1;
    }
    const uint32_t container = message.nValue;
    const uint32_t slot = record.bySlot;
    // A container the spec does not hold takes nothing: no follow-up
    // request goes out and nobody is told of a position that is not there.
    if (!FindContainer(container))
        return 1;
    // Has to be asked before the store, since afterwards the key would always be found. It
    // separates a new piece of equipment from an update to one already in the bag.
    const bool known = FindItemByGuid(container, record.szGuid) != nullptr;
    StoreItem(container, slot, record);
    if (record.nTemplateId)
        OnItemArrived(container, slot, record);
    NotifyInstanceUpdate(container, slot, false);
    if (container == kContainerBag && !known && ItemTypeOf(record) == kItemTypeEquip) {
        const std::string key = KeyString(record);
        CClientNotify(INLMSG_PACK_NEW_EQUIP).U32(slot).Text(key.c_str()).Send();
    }
    return 1;
}

void CItemDAO::OnTradeStack(uint32_t from, uint32_t fromSlot, uint32_t count, uint32_t to, uint32_t toSlot)
{
    const ITEM_INSTANCE* source = GetItem(from, fromSlot);
    if (!source)
        return;
    // Works on a copy because the source entry may be blanked by the count set below.
    ITEM_INSTANCE copy = *source;
    copy.byContainer = uint8_t(to);
    copy.bySlot = uint8_t(toSlot);
    StoreItem(to, toSlot, copy);
    // The count is what stays behind in the source slot; 0 empties it.
    SetItemCount(from, fromSlot, int32_t(count));
    NotifyInstanceUpdate(to, toSlot, false);
    NotifyInstanceUpdate(from, fromSlot, false);
    // OnItemStack calls this only for moves between the bag and the own trade side, so a source
    // other than the bag means the item is leaving the trade.
    if (from == kContainerBag)
        CClientNotify(INLMSG_TRADE_SELF_ADD).Bits(toSlot & 0xFFFF, 16).Bits(fromSlot & 0xFFFF, 16).Send(0);
    else
        CClientNotify(INLMSG_TRADE_SELF_REMOVE).Bits(fromSlot & 0xFFFF, 16).Send(0);
}

int CItemDAO::OnItemStack(CPacketBuffer* buffer)
{
    ItemStackNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const uint32_t a = message.nContainer1, slotA = message.nSlot1;
    const uint32_t b = message.nContainer2, slotB = message.nSlot2;
    // A move between the bag and the own trade side, in either direction, has to carry the whole
    // item across. The plain case below only sets two counts and copies no item data.
    if ((a == kContainerBag && b == kContainerTradeSelf) || (a == kContainerTradeSelf && b == kContainerBag)) {
        OnTradeStack(a, slotA, message.nCount1, b, slotB);
        return 1;
    }
    SetItemCount(a, slotA, int32_t(message.nCount1));
    SetItemCount(b, slotB, int32_t(message.nCount2));
    NotifyInstanceUpdate(a, slotA, false);
    NotifyInstanceUpdate(b, slotB, false);
    return 1;
}

int CItemDAO::OnItemSwap(CPacketBuffer* buffer)
{
    ItemSwapNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const uint32_t a = message.nContainer1, slotA = message.nSlot1;
    const uint32_t b = message.nContainer2, slotB = message.nSlot2;
    ITEM_INSTANCE* entryA = FindSlot(a, slotA);
    if (!entryA)
        return 1;
    bool talisman = false;
    if (a == kContainerEquip && b == kContainerBag) {
        if (ItemTypeOf(*entryA) == kItemTypePartner && g_pDaoFellow)
            g_pDaoFellow->ForgetCharacterPartner(LocalPlayerId());
        // Read before the exchange, because afterwards the equipment slot holds the other item.
        talisman = IsTalismanAt(kContainerEquip, slotA);
    }
    // This notice describes the move as it is about to happen, so types and key are taken while
    // both items are still in their old places.
    if (a == kContainerBag && entryA->nTemplateId) {
        const int64_t type = ItemTypeOf(*entryA);
        const std::string key = KeyString(*entryA);
        if (b == kContainerEquip && type == kItemTypeTalisman && g_pTrumpSpec) {
            const TrumpDetail* trump = g_pTrumpSpec->GetTrumpInfo(key.c_str());
            const CHAR_DATA* data = g_pServerObjectMgr ? g_pServerObjectMgr->GetPlayerCharData() : nullptr;
            if (trump && data &&
                int64_t(int32_t(trump->nLevel)) + kLowTalismanGap < int64_t(int32_t(data->nLevel)))
                ShowSystemMessage(kLowTalismanMessage);
        }
        const ITEM_INSTANCE* destination = FindSlot(b, slotB);
        CClientNotify notice(INLMSG_PACK_EQUIP_POS_CHANGE_SWAP);
        notice.U32(uint32_t(type < 0 ? 0 : type)).Text(key.c_str()).U32(slotA).U32(b).U32(slotB);
        // One bit says whether the type of the destination's item follows. Without such a slot the
        // bit is 0 and no type is written, so the receiver has to read the bit first.
        notice.Bits(destination ? 1 : 0, 1);
        if (destination) {
            const int64_t destinationType = ItemTypeOf(*destination);
            notice.U32(uint32_t(destinationType < 0 ? 0 : destinationType));
        }
        notice.Send();
    }
    if (!FindSlot(b, slotB))
        return 1;
    // Both entries are copied by value because the first store overwrites slot A, whose old
    // contents the second store still needs.
    const ITEM_INSTANCE copyA = *FindSlot(a, slotA);
    const ITEM_INSTANCE copyB = *FindSlot(b, slotB);
    StoreItem(a, slotA, copyB);
    StoreItem(b, slotB, copyA);
    NotifyInstanceUpdate(a, slotA, talisman);
    NotifyInstanceUpdate(b, slotB, false);
    // The keys are read after the exchange, so keyB names the item that came from slot A. It is
    // sent first, and each length counts the terminator: 36 characters are announced as 37.
    const std::string keyA = KeyString(*FindSlot(a, slotA));
    const std::string keyB = KeyString(*FindSlot(b, slotB));
    CClientNotify(INLMSG_SWAP_ITEM)
        .U32(a)
        .U32(slotA)
        .U32(b)
        .U32(slotB)
        .U32(uint32_t(keyB.size() + 1))
        .Text(keyB.c_str())
        .Bits(1, 1)
        .U32(uint32_t(keyA.size() + 1))
        .Text(keyA.c_str())
        .Send();
    return 1;
}

int CItemDAO::OnItemAction(CPacketBuffer* buffer)
{
    ItemActionNotify message(buffer);
    if (!message.IsValid())
        return 1;
    const uint32_t container = message.nContainer, slot = message.nSlot;
    switch (message.nAction) {
    case 0:
    case 1:
    case 3: {
        // The count may be 0 and remove the item, so its type is read beforehand. The set-count
        // action below sends the same update but leaves the talisman bit at 0.
        const bool talisman = IsTalismanAt(container, slot);
        SetItemCount(container, slot, int32_t(message.nValue));
        NotifyInstanceUpdate(container, slot, talisman);
        break;
    }
    case kActionSetCount:
        SetItemCount(container, slot, int32_t(message.nValue));
        NotifyInstanceUpdate(container, slot, false);
        break;
    default:
        break;
    }
    return 1;
}

int CItemDAO::OnContainerStatus(CPacketBuffer* buffer)
{
    ContainerStatusMessage message(buffer);
    if (!message.IsValid())
        return 1;
    const int32_t container = int16_t(message.nContainer);
    // Read as signed 16-bit, the value 0xFFFF becomes -1, which marks an unused position. A
    // message can thus name one slot or two.
    const int32_t slots[] = {int16_t(message.nSlot1), int16_t(message.nSlot2)};
    switch (message.nStatus) {
    // Status 1 locks and 2 unlocks the named slots; 3 locks and 4 unlocks the whole container.
    // Other values change nothing and send no notice.
    case 1:
        for (int32_t slot : slots)
            if (slot != -1)
                m_LockedSlots.insert({container, slot});
        break;
    case 2:
        for (int32_t slot : slots)
            if (slot != -1)
                m_LockedSlots.erase({container, slot});
        break;
    case 3:
    case 4:
        LockContainer(uint32_t(container), message.nStatus == 3);
        break;
    default:
        return 1;
    }
    CClientNotify(INLMSG_ITEM_LOCK_INFO_UPDATE).U32(uint32_t(container)).Send();
    return 1;
}

int CItemDAO::OnSlotsMax(CPacketBuffer* buffer)
{
    CharSlotsMaxNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // This container number has no list of its own here, so the message is only passed on as a
    // refresh and no size is stored.
    if (message.nContainer == kContainerSizeOnly) {
        NotifyContainerUpdate(message.nContainer);
        return 1;
    }
    std::vector<ITEM_INSTANCE>* items = FindContainer(message.nContainer);
    // A size that is already right causes neither a resize nor a notice.
    if (!items || items->size() == message.nSlotCount)
        return 1;
    // No slot beyond what a 16-bit slot field can name.
    ResizeContainer(*items, std::min<uint32_t>(message.nSlotCount, kMaxContainerSize));
    NotifyContainerUpdate(message.nContainer);
    return 1;
}

int CItemDAO::OnItemFray(CPacketBuffer* buffer)
{
    ItemFrayNotify message(buffer);
    if (!message.IsValid())
        return 1;
    // Collects pointers to the entries, which stay valid because nothing below resizes a
    // container. Sorting them changes the order in the notice, not the slots.
    std::vector<const ITEM_INSTANCE*> worn;
    for (const IntTriple& wear : message.vWear) {
        if (ITEM_INSTANCE* entry = FindSlot(wear.nValue1, wear.nValue2)) {
            entry->nWear = wear.nValue3;
            if (wear.nValue1 == kContainerEquip)
                worn.push_back(entry);
        }
        NotifyInstanceUpdate(wear.nValue1, wear.nValue2, false);
    }
    if (worn.empty())
        return 1;
    const auto equipSlot = [](const ITEM_INSTANCE* item) {
        const ItemTemplate* itemTemplate = FindItemTemplate(item->nTemplateId);
        return itemTemplate ? itemTemplate->iEquipSlot : 0;
    };
    // Orders the worn pieces by their template's equipment slot, with 0 for an unknown template.
    // The stable sort keeps the message's order among pieces with equal slots.
    std::stable_sort(worn.begin(), worn.end(),
                     [&](const ITEM_INSTANCE* x, const ITEM_INSTANCE* y) { return equipSlot(x) < equipSlot(y); });
    CClientNotify notice(INLMSG_ITEM_FRAY_NOTIFY);
    notice.U32(uint32_t(worn.size()));
    for (const ITEM_INSTANCE* item : worn)
        notice.Text(KeyString(*item).c_str());
    notice.Send();
    return 1;
}

int CItemDAO::OnTidyResponse(CPacketBuffer* buffer)
{
    ResponseTidyItemMessage message(buffer);
    if (!message.IsValid())
        return 1;
    const uint32_t container = message.nContainer;
    if (message.nResult == 1) {
        std::vector<ITEM_INSTANCE>* items = FindContainer(container);
        if (!items)
            return 1;
        // All moves are gathered as copies before anything is written, because sources and
        // destinations overlap. If slot 0 goes to 3 and slot 3 to 0, writing in place would lose
        // one of the two items.
        std::vector<ITEM_INSTANCE> moved;
        moved.reserve(message.vMoves.size());
        for (const SlotValueEntry& move : message.vMoves) {
            // Here byValue2 is the old slot and byValue1 the new one. A move from a slot outside
            // the container is skipped; StoreItem refuses a new slot outside it.
            if (move.byValue2 >= items->size())
                continue;
            ITEM_INSTANCE copy = (*items)[move.byValue2];
            copy.bySlot = move.byValue1;
            copy.nStackCount = move.nValue;
            moved.push_back(copy);
        }
        // Everything not named by a move is gone after this, so the server's list has to cover the
        // whole container.
        std::fill(items->begin(), items->end(), EmptyItem());
        if (container == kContainerBag) {
            // The pointers refer to entries of the gathered list, which no longer grows, so they
            // hold until the notice is sent. The count goes out first so the receiver knows how
            // many key and slot pairs follow.
            std::vector<const ITEM_INSTANCE*> equipment;
            for (const ITEM_INSTANCE& item : moved)
                if (ItemTypeOf(item) == kItemTypeEquip)
                    equipment.push_back(&item);
            CClientNotify notice(INLMSG_PACK_EQUIP_POS_CHANGE_TIDY);
            notice.U32(uint32_t(equipment.size()));
            for (const ITEM_INSTANCE* item : equipment)
                notice.Text(KeyString(*item).c_str()).U32(item->bySlot);
            notice.Send();
        }
        for (const ITEM_INSTANCE& item : moved)
            StoreItem(container, item.bySlot, item);
        NotifyContainerUpdate(container);
    }
    // The result is reduced to 0 or 1 for the interface. This answer also goes out when nothing
    // was rearranged because the result was not 1.
    CClientNotify(INLMSG_TIDY_ITEM_RESPONSE).U32(container).U32(message.nResult == 0 ? 0 : 1).Send();
    return 1;
}

// --- messages: questions and answers ------------------------------------------------------------------

int CItemDAO::OnMemoryItemAsk(CPacketBuffer* buffer)
{
    UseMemoryItemAsk message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_USEMEMORY_ITEM_ASK).U32(message.nValue2).U32(message.nValue1).Send();
    return 1;
}

int CItemDAO::OnSpeakerResult(CPacketBuffer* buffer)
{
    NotifyUseSpeakerResult message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_NOTIFY_SPEAKER_RESULT).U32(message.nResult).Send();
    return 1;
}

int CItemDAO::OnWorthLockResult(CPacketBuffer* buffer)
{
    OptWorthLockPwdRes message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_OPT_WORTH_LOCK_PWD_RES).U32(message.nResult).Send();
    return 1;
}

int CItemDAO::OnSwitchLockResult(CPacketBuffer* buffer)
{
    SwitchLockItemRes message(buffer);
    if (message.IsValid())
        CClientNotify(INLMSG_SWITCH_LOCK_ITEM_RES).U32(message.nResult).Send();
    return 1;
}
