// What happens to a bag item (container 2) when the player right-clicks its
// slot, drags it somewhere, or uses it: with a trade, storage, shop, item
// alteration, stall or decomposition window open a right click hands the
// item to that window; otherwise the item is used by its type. The
// inventory's bag slots carry these handlers.
//
// Slot controls name their place by two owner words: the window data is the
// container id, the tag the slot index.
#pragma once

#include <cstdint>

#include "SlotRecords.h"

class CHUDDragMessage;
class CHUDNotifyMessage;
class CHUDSlot;
class CHUDTrumpCard;
class CHUDWindow;

namespace bag_actions {
// Drag payloads that reach a bag slot.
constexpr int32_t kPayloadSlot = 101;
// Result flags of a drag message: the drop may happen here; the drop was
// handled.
constexpr uint32_t kDragAccepted = 1;
constexpr uint32_t kDropHandled = 2;
// Player flag set while a chant runs.
constexpr uint32_t kPlayerFlagChanting = 8192;
constexpr uint32_t kBeeOperationUse = 4;
} // namespace bag_actions

// The container id and the slot index a window gave its slot control.
uint32_t GetSlotContainer(const CHUDWindow* slot);
int32_t GetSlotIndex(const CHUDWindow* slot);
void SetSlotPlace(CHUDWindow* slot, uint32_t container, int32_t index);

// The right-click action (bag slot event 1017, and the inventory's use from
// code).
void OnBagSlotAction(CHUDSlot* slot, bool fromCode);
// Uses the bag item by its type (the last rule of the right click).
void UseBagItem(CHUDSlot* slot, const ITEM_INSTANCE* item);
// Toolkit event 1 of a bag slot's drag: may the payload drop on the target?
void OnBagSlotDragQuery(CHUDDragMessage* message);
// Toolkit event 2: the drop.
void OnBagSlotDrop(CHUDDragMessage* message);
// A talisman of the bag or the worn equipment dropped on a talisman card:
// the card takes it when it accepts it (telling the player why not); an
// item without a talisman record is no talisman.
void DropItemOnTrumpCard(uint32_t container, uint32_t index, CHUDTrumpCard* card);
