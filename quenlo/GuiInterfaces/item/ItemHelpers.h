// Item functions that windows all over the client share: whether the local
// player can use an item (and the red state of its slot), the equipment
// positions, showing an item in a slot, the item-password test, finding a
// bag item by its key, the item requests with their player-status checks,
// and the equipment power. They keep no state of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SlotRecords.h"

class CHUDSlot;
struct ItemTemplate;
struct EquipAttrTemplate;
struct SuiteTemplate;
struct QuestRewardInfo;
struct ShopGoodsEntry;

// Item containers of the item spec.
constexpr uint32_t kItemContainerEquip = 1;
constexpr uint32_t kItemContainerBag = 2;
constexpr uint32_t kItemContainerStorage = 4;
constexpr uint32_t kItemContainerTradeSelf = 5;

// Slot object states.
constexpr int32_t kSlotStateHeld = 1;
constexpr int32_t kSlotStateLocked = 2;
constexpr int32_t kSlotStateUnusable = 4;
constexpr int32_t kSlotStateDragged = 8;

// The player action that item requests need.
constexpr uint32_t kActionItemOperate = 104;

// Character attributes read here.

// The item entry's fields that the shared record names do not give.
constexpr size_t kItemStoneCapacity = 11;
// The stone template ids (bytes 20 to 63) and the count in use (the holes),
// bounded by the eleven ids.
uint32_t GetItemStoneId(const ItemImage& item, size_t index);
size_t GetItemStoneCount(const ItemImage& item);
float GetItemDurability(const ItemImage& item);
// The rolled attribute value of key 0 .. 11.
float GetItemRolledValue(const ItemImage& item, size_t key);

bool IsRaceAllowed(int32_t race, int32_t reqRace);
bool IsEquipKindType(uint32_t itemType);
int32_t GetEquipSlotCount(int32_t position);
int32_t GetEquipGroupBase(int32_t position);
int32_t GetEquipGroupCountAt(int32_t position);
const ItemImage* GetEquippedItem(int32_t kind, int32_t n);

void UpdateSlotUsableState(CHUDSlot* slot, const ItemImage* item);
int32_t SetItemSlot(CHUDSlot* slot, const ItemImage* item);
int32_t SetEquipSlot(CHUDSlot* slot, const ItemImage* item);
int32_t UpdateItemSlot(CHUDSlot* slot, uint32_t container, uint32_t index);

bool CheckItemNotLocked(const ItemImage* item);
const ItemImage* FindBagItemByUid(const char* key);
int32_t CanOperateItem(const ItemImage* item);

int32_t SendUseItem(uint32_t container, uint32_t index, uint32_t targetContainer, uint32_t targetIndex);
int32_t UseItem(const ItemImage* item);
void SendItemMove(uint32_t container, uint32_t index, uint32_t targetContainer, uint32_t targetIndex,
                  uint32_t count);
int32_t MoveItem(uint32_t container, uint32_t index, uint32_t targetContainer, uint32_t targetIndex,
                 uint32_t count);
int32_t UseSlotItem(const ItemImage* item, uint32_t targetContainer, uint32_t targetIndex);
int32_t MoveItemToTradeSlot(const ItemImage* item, uint32_t tradeSlot);
void SendItemDrop(uint32_t container, uint32_t index, uint32_t count);
int32_t DropItem(uint32_t container, uint32_t index, uint32_t count);
void SendShopRequest(uint32_t kind, uint32_t container, uint32_t index, uint32_t count, bool flag);
void SendRepairItem(const ItemImage* item, uint32_t flag);

// The hand-over of a bag item to the item alteration window: by its current
// tab (right click), or onto one of its slots (a drag; the target slot's
// window data is its drop kind, its tag its index). The Can halves run the
// same checks without placing the item.
void PutItemToAlteration(const ItemImage* item);
bool CanPutItemToAlteration(const ItemImage* item);
void DropItemOnAlterationSlot(uint32_t targetContainer, const ItemImage* item, CHUDSlot* targetSlot);
bool CanDropItemOnAlterationSlot(uint32_t targetContainer, const ItemImage* item, CHUDSlot* targetSlot);

// Equipment power.
int64_t GetEquipPower(const ItemImage* item);
int64_t GetTemplateEquipPower(const ItemTemplate* data, const QuestRewardInfo* extra);
float GetEquipFightValue(const ItemImage* item);
float GetEquipFightBase(const ItemTemplate* data, int32_t starAttrId, int32_t magicAttrId);
float GetStoneBonus(const uint32_t* stones, size_t count, int32_t attribute);
float GetSuiteBonus(const SuiteTemplate* suite, int32_t attribute, int32_t parts);
int32_t CountEquippedSuiteParts(uint32_t suiteId, uint32_t ownTemplateId);
float GetAttrRecordBonus(const EquipAttrTemplate* record, int32_t attribute);

// A requirement of an NPC shop's goods record.
struct GoodsRequirement {
    int32_t nKind = 0;
    int32_t nParameter = 0;
    int32_t nValue = 0;
};
int32_t CheckGoodsRequirement(const GoodsRequirement& requirement);
// Marks the slot unusable when one of the goods' purchase conditions fails.
void UpdateSlotRequirementState(CHUDSlot* slot, const ShopGoodsEntry* goods);
