// The two item messages that do not follow the codec's layout: the content of
// a container as raw item images, and the item-use request that may carry a
// whole inner message behind its own fields.
#pragma once

#include "NetMessage.h"
#include "ItemRecords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The complete content of one container.
class CharInventoryInfoMessage final : public NetMessage<CharInventoryInfoMessage, 1041> {
public:
    // The slot of an item image: its byte at offset 77.
    static constexpr size_t kSlotOffset = 77;

    explicit CharInventoryInfoMessage(CPacketBuffer* pBuffer);
    // The same, reading the images into 'into' (its memory reused) instead
    // of 'items'.
    CharInventoryInfoMessage(CPacketBuffer* pBuffer, std::vector<ItemBlock>& into);

    // The slot named by image i when it lies inside the container, else -1.
    int32_t SlotOf(size_t i) const;

    uint16_t nContainer = 0;
    uint16_t nSlotCount = 0;
    uint16_t nItemCount = 0;
    uint16_t nValue = 0;
    std::vector<ItemBlock> items; // the images the payload carries, at most nItemCount

private:
    void ReadImages(std::vector<ItemBlock>& into);
};

// Uses an item. An inner message (a signature text, a repair-all shop request,
// a roulette destination) rides behind the fields exactly as it was built,
// header included, and is never framed on its own.
class RequestUseItemMessageWrapper final : public NetMessage<RequestUseItemMessageWrapper, 115> {
public:
    static constexpr int32_t kFieldsSize = 12;

    RequestUseItemMessageWrapper(int32_t nSlot, uint8_t value1, uint8_t value2, uint8_t value3, uint8_t value4,
                                 uint64_t targetId, const PacketBase* pInner = nullptr);

    uint8_t nValue1 = 0;
    uint8_t nValue2 = 0;
    uint8_t nValue3 = 0; // 0 when an inner message is carried
    uint8_t nValue4 = 0; // 0 when an inner message is carried
    uint64_t nTargetId = 0;
    std::vector<uint8_t> inner; // the inner message's bytes, empty when there is none
};
