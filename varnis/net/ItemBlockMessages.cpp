/*
 * Reads a container's content out of a received buffer, and builds item-use requests into a new
 * one. Both reading constructors go through ReadImages and differ only in the vector they fill.
 * The request writes its own fields first and then appends the inner message's bytes unchanged.
 */
#include "ItemBlockMessages.h"

#include <cstring>

CharInventoryInfoMessage::CharInventoryInfoMessage(CPacketBuffer* pBuffer) : NetMessage(pBuffer)
{
    ReadImages(items);
}

CharInventoryInfoMessage::CharInventoryInfoMessage(CPacketBuffer* pBuffer, std::vector<ItemBlock>& into)
    : NetMessage(pBuffer)
{
    ReadImages(into);
}

void CharInventoryInfoMessage::ReadImages(std::vector<ItemBlock>& into)
{
    ReadFields(nContainer, nSlotCount, nItemCount, nValue);
    // Only the images the payload holds are made; a count beyond them is a
    // short message, not a container of blank items.
    const int32_t remaining = m_pBuffer->Remaining();
    // Whole images only: with room for 3 and an nItemCount of 5, n becomes 3 and the buffer is
    // marked invalid.
    const size_t fits = remaining > 0 ? size_t(remaining) / sizeof(ItemBlock) : 0;
    const size_t n = fits < nItemCount ? fits : nItemCount;
    if (n < nItemCount)
        m_pBuffer->Invalidate();
    into.resize(n);
    for (ItemBlock& item : into)
        Get(*m_pBuffer, item);
}

// Looks only in items, so it gives -1 for any index while items is empty, as after the constructor
// that fills another vector.
int32_t CharInventoryInfoMessage::SlotOf(size_t i) const
{
    if (i >= items.size())
        return -1;
    uint8_t image[sizeof(ItemBlock)];
    std::memcpy(image, static_cast<const void*>(&items[i]), sizeof image);
    const uint8_t slot = image[kSlotOffset];
    // Slots count from 0: with nSlotCount 5, slot 4 is the last one accepted and 5 gives -1.
    return slot < nSlotCount ? int32_t(slot) : -1;
}

namespace {
int32_t InnerCapacity(const PacketBase* pInner)
{
    return pInner && pInner->GetBuffer() ? pInner->GetBuffer()->GetCapacity() : 0;
}
} // namespace

RequestUseItemMessageWrapper::RequestUseItemMessageWrapper(int32_t nSlot, uint8_t value1, uint8_t value2,
                                                           uint8_t value3, uint8_t value4, uint64_t targetId,
                                                           const PacketBase* pInner)
    : NetMessage(nSlot, kFieldsSize + InnerCapacity(pInner)), nValue1(value1), nValue2(value2), nValue3(value3),
      nValue4(value4), nTargetId(targetId)
{
    // Four single bytes and one u64 make up the 12 of kFieldsSize.
    WriteFields(nValue1, nValue2, nValue3, nValue4, nTargetId);
    const CPacketBuffer* b = pInner ? pInner->GetBuffer() : nullptr;
    if (b && b->GetLength() > 0) {
        inner.assign(b->GetData(), b->GetData() + b->GetLength());
        m_pBuffer->AppendBytes(inner.data(), int32_t(inner.size()));
    }
}
