// The item spec: the local player's items in their containers (equipment,
// bag, storage, the two halves of a trade, the NPC shop's buy-back list) and
// the partner items other characters show; the slots the server has locked,
// the item cool-downs, the item lifetimes and the reward sprites; and the
// item requests of the inventory windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "DataObject.h"
#include "ItemRecords.h"

struct CoolInfoEntry;
struct ItemTemplate;

// One item instance as the specs hold it: the record's 236-byte image.
using ITEM_INSTANCE = ItemBlock;

class CItemDAO : public CDataObject {
public:
    enum : uint32_t {
        kContainerEquip = 1,
        kContainerBag = 2,
        kContainerStorage = 4,
        kContainerTradeSelf = 5,
        kContainerTradeOther = 9,
        kContainerBuyBack = 24,
        kContainerSizeOnly = 25, // not held: a size for it only raises the notification
    };
    enum : uint32_t {
        kItemTypeEquip = 1,
        kItemTypeTalisman = 11,
        kItemTypeMemory = 42,
        kItemTypeBee = 45,
        kItemTypePartner = 47,
    };
    static constexpr size_t kTradeSlots = 12;
    static constexpr uint32_t kItemFlagBound = 0x2;
    static constexpr uint32_t kItemFlagWorthLock = 0x8;
    static constexpr size_t kItemKeySize = sizeof(ItemEntry::szGuid);
    // Shown when a talisman far below the character's level is put on.
    static constexpr uint32_t kLowTalismanMessage = 18814;

    struct Cooldown {
        float fTotal = 0.0f;
        float fRemaining = 0.0f;
    };
    using CooldownMap = std::unordered_map<uint32_t, Cooldown>;

    CItemDAO();

    int OnRawPacket(uint32_t messageId, CPacketBuffer* buffer) override;
    int OnRequest(uint32_t eventId, IMessageReader* reader) override;
    // Empties every entry of the held containers (their sizes stay), the
    // locked slots and the cool-downs; the partner items of others, the
    // reward sprites and the lifetime accumulator stay.
    void Reset() override;
    void Clear() override;

    // --- what the client reads ---------------------------------------------------------
    virtual bool IsSlotLocked(uint32_t container, uint32_t slot);
    // The valid entry at the place, else null.
    virtual const ITEM_INSTANCE* GetItem(uint32_t container, uint32_t slot);
    // The first entry (valid or not) whose key equals the text within the
    // key's 37 bytes; null for an unknown container or no match.
    virtual const ITEM_INSTANCE* FindItemByGuid(uint32_t container, const char* key);
    // Containers 2, 1, 9, 4, 24, 5 in that order.
    virtual const ITEM_INSTANCE* FindItemByGuidInAll(const char* key);
    // The container's entries; a shared empty vector for an unknown id.
    virtual const std::vector<ITEM_INSTANCE>& GetContainer(uint32_t container);
    // Bind filter: 0 any, 1 bound only, 2 unbound only.
    virtual const ITEM_INSTANCE* FindItemByTemplate(uint32_t container, uint32_t templateId, uint32_t bindFilter);
    virtual const ITEM_INSTANCE* FindItemByType(uint32_t container, uint32_t itemType);
    virtual uint32_t CountItemsByTemplate(uint32_t container, uint32_t templateId, uint32_t bindFilter);
    // As CountItemsByTemplate with the valuables lock (0x8) for the bind flag.
    virtual uint32_t CountItemsByTemplateFlag8(uint32_t container, uint32_t templateId, uint32_t lockFilter);
    // -1 when every slot holds a valid entry.
    virtual int32_t GetFirstEmptySlot(uint32_t container);
    virtual int32_t CountEmptySlots(uint32_t container);
    // 0 (outputs untouched) when the cool-down group has no entry; else the
    // total and the elapsed seconds, and 1.
    virtual int32_t GetItemCooldown(float* total, float* elapsed, uint32_t coolGroup);
    // The partner item of another character.
    virtual const ITEM_INSTANCE* FindItemById(uint32_t ownerId);
    virtual bool HasRewardSprite(uint32_t id);
    virtual void RemoveRewardSprite(uint32_t id);

    // --- for the rest of the module ----------------------------------------------------
    // A cool-down record of the server's cool-down notice.
    virtual void SetItemCooldown(const CoolInfoEntry& record);
    // Ignores 0; keeps duplicates.
    virtual void AddRewardSprite(uint32_t id);
    // The per-frame countdown of the cool-downs and the item lifetimes.
    virtual void TickTimers(float elapsedSeconds);

    // Copies the record into the place and stamps the place into it; 0 for
    // an unknown container or a slot out of range.
    int StoreItem(uint32_t container, uint32_t slot, const ITEM_INSTANCE& record);
    // Sets the stack count, or (count 0 or below) removes the entry; 0 for
    // an unknown container or a slot out of range.
    int SetItemCount(uint32_t container, uint32_t slot, int32_t count);
    // The trade spec's store and removal, each with its notifications.
    int PutTradeItem(uint32_t container, uint32_t slot, uint32_t count, const ITEM_INSTANCE& record);
    int ClearTradeItem(uint32_t container, uint32_t slot);
    void LockContainer(uint32_t container, bool lock);
    // Whether the valid entry at the place is a talisman.
    bool IsTalismanAt(uint32_t container, uint32_t slot);
    const CooldownMap& GetCooldowns() const { return m_Cooldowns; }

    // --- the fields of an item instance --------------------------------------------------
    static uint32_t ItemTemplateId(const ITEM_INSTANCE& item) { return item.nTemplateId; }
    static uint32_t ItemFlags(const ITEM_INSTANCE& item) { return item.dwFlags; }
    // The unique key text within its 37 bytes (inline: the client module
    // reads it too, and the shared module exports no member functions).
    static std::string_view ItemKeyText(const ITEM_INSTANCE& item)
    {
        return {item.szGuid, strnlen(item.szGuid, kItemKeySize)};
    }
    // Valid: a container byte and a template id.
    static bool IsValidItem(const ITEM_INSTANCE& item) { return item.byContainer != 0 && item.nTemplateId != 0; }
    static const ITEM_INSTANCE& EmptyItem();

private:
    static std::span<const SpecRoute> Routes();

    std::vector<ITEM_INSTANCE>* FindContainer(uint32_t container);
    ITEM_INSTANCE* FindSlot(uint32_t container, uint32_t slot);
    void OnItemArrived(uint32_t container, uint32_t slot, const ITEM_INSTANCE& item);
    void ShiftBuyBack(uint32_t slot);
    void CompactBuyBack(uint32_t slot);
    void ResizeContainer(std::vector<ITEM_INSTANCE>& items, size_t size);
    void OnTradeStack(uint32_t from, uint32_t fromSlot, uint32_t count, uint32_t to, uint32_t toSlot);

    // requests
    int OnItemMove(IMessageReader* reader);
    int OnUseItem(IMessageReader* reader);
    int OnItemDrop(IMessageReader* reader);
    int OnTradeRollback(IMessageReader* reader);
    int OnArrangePack(IMessageReader* reader);
    int OnMemoryItemAnswer(IMessageReader* reader);
    int OnBugleRequest(IMessageReader* reader);
    int OnRepairAllRequest(IMessageReader* reader);
    int OnWorthLockRequest(IMessageReader* reader);
    int OnSwitchLockRequest(IMessageReader* reader);
    // messages
    int OnInventory(CPacketBuffer* buffer);
    int OnItemDetail(CPacketBuffer* buffer);
    int OnItemStack(CPacketBuffer* buffer);
    int OnItemSwap(CPacketBuffer* buffer);
    int OnItemAction(CPacketBuffer* buffer);
    int OnContainerStatus(CPacketBuffer* buffer);
    int OnSlotsMax(CPacketBuffer* buffer);
    int OnItemFray(CPacketBuffer* buffer);
    int OnTidyResponse(CPacketBuffer* buffer);
    int OnMemoryItemAsk(CPacketBuffer* buffer);
    int OnSpeakerResult(CPacketBuffer* buffer);
    int OnWorthLockResult(CPacketBuffer* buffer);
    int OnSwitchLockResult(CPacketBuffer* buffer);

    std::vector<ITEM_INSTANCE> m_Equipment;
    std::vector<ITEM_INSTANCE> m_Bag;
    std::vector<ITEM_INSTANCE> m_Storage;
    std::vector<ITEM_INSTANCE> m_BuyBack;
    std::vector<ITEM_INSTANCE> m_TradeSelf;
    std::vector<ITEM_INSTANCE> m_TradeOther;
    std::vector<ITEM_INSTANCE> m_PartnerItems;
    std::set<std::pair<int32_t, int32_t>> m_LockedSlots;
    CooldownMap m_Cooldowns;
    std::vector<uint32_t> m_RewardSprites;
    float m_fLifetimeAccumulator = 0.0f;
    std::vector<ITEM_INSTANCE> m_Empty;
    // The images of the last container content read, kept so the server's
    // refills of the same container take no new memory.
    std::vector<ITEM_INSTANCE> m_Received;
};
