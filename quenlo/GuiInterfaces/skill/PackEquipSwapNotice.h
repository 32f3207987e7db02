// The bag's equipment swap notice (INLMSG_PACK_EQUIP_POS_CHANGE_SWAP), as
// the item spec writes it: u32 item type, the item's key text, u32 bag slot,
// u32 target container, u32 target slot, one bit "the target held an
// item", and then that item's type. The one decoder of the notice.
#pragma once

#include <cstdint>

class IMessageReader;

struct PackEquipSwapNotice {
    // The key is read within 37 bytes, NUL included.
    static constexpr uint32_t kKeyBytes = 37;

    uint32_t nItemType = 0;
    char szKey[kKeyBytes] = {};
    uint32_t nBagSlot = 0;
    uint32_t nTargetContainer = 0;
    uint32_t nTargetSlot = 0;
    bool bTargetHeldItem = false;
    uint32_t nTargetItemType = 0;

    // False, with the notice left partly filled, when the message ends
    // before the target slot (or before the target item's type it
    // announces).
    bool Read(IMessageReader* reader);
};
