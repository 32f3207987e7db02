/*
 * Both constructors leave a non-null buffer, marked invalid on failure, so accessors dereference
 * it unchecked until the destructor frees it.
 */
#include "PacketBase.h"

PacketBase::PacketBase(uint16_t wMessageId, int32_t nSlot, int32_t nPayloadCapacity)
    : m_pBuffer(new CPacketBuffer)
{
    // A negative or overflowing payload size falls back to the default block.
    const int64_t capacity = int64_t(nPayloadCapacity) + PACKET_HEADER_SIZE;
    // Zero makes InitForSend use PACKET_DEFAULT_CAPACITY; an empty payload gives 16, the header
    // alone.
    const int32_t blockCapacity = (nPayloadCapacity < 0 || capacity > INT32_MAX) ? 0 : int32_t(capacity);
    if (!m_pBuffer->InitForSend(blockCapacity, wMessageId, nSlot))
        m_pBuffer->Invalidate();
}

PacketBase::PacketBase(CPacketBuffer* pBuffer)
    : m_pBuffer(pBuffer)
{
    if (!m_pBuffer) {
        m_pBuffer = new CPacketBuffer;
        m_pBuffer->Invalidate();
    } else if (m_pBuffer->IsShared()) {
        // The copy keeps the read offset; the shared original is not freed here.
        CPacketBuffer* copy = m_pBuffer->Clone();
        m_pBuffer = copy ? copy : new CPacketBuffer;
        if (!copy)
            m_pBuffer->Invalidate();
    }
}

PacketBase::~PacketBase()
{
    CPacketBuffer::Free(m_pBuffer);
}
