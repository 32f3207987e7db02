#include "PacketBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Largest data capacity a block can have: its cursor words are 32-bit.
constexpr int64_t kMaxCapacity = std::numeric_limits<int32_t>::max() - int64_t(sizeof(PacketBlock));

} // namespace

PacketBlock* CPacketBuffer::AllocBlock(int32_t capacity)
{
    if (capacity < 0 || capacity > kMaxCapacity)
        return nullptr;
    auto* block = static_cast<PacketBlock*>(std::malloc(sizeof(PacketBlock) + size_t(capacity)));
    if (!block)
        return nullptr;
    block->nCapacity = capacity;
    block->nReadOffset = 0;
    block->nLength = 0;
    return block;
}

void CPacketBuffer::FreeBlock(PacketBlock* block)
{
    std::free(block);
}

bool CPacketBuffer::InitForSend(int32_t capacity, uint16_t messageId, int32_t slot)
{
    FreeData();
    if (capacity <= 0)
        capacity = PACKET_DEFAULT_CAPACITY;
    // The header always fits, whatever a caller asked for.
    capacity = std::max(capacity, PACKET_HEADER_SIZE);
    m_nSlot = slot;
    m_bValid = true;
    m_bShared = false;
    m_pBlock = AllocBlock(capacity);
    if (!m_pBlock)
        return false;
    uint8_t* data = m_pBlock->Data();
    StoreLE16(data + PACKET_HDR_SIZE, uint16_t(capacity));
    StoreLE16(data + PACKET_HDR_MSGID, messageId);
    StoreLE32(data + PACKET_HDR_SLOT, uint32_t(slot));
    StoreLE64(data + PACKET_HDR_TIME, 0);
    m_pBlock->nLength = PACKET_HEADER_SIZE;
    return true;
}

CPacketBuffer* CPacketBuffer::AttachBlock(PacketBlock* block, int32_t slot)
{
    auto* buffer = new CPacketBuffer;
    buffer->m_nSlot = slot;
    buffer->m_pBlock = block;
    if (block)
        block->nReadOffset += PACKET_HEADER_SIZE;
    return buffer;
}

CPacketBuffer* CPacketBuffer::Clone() const
{
    auto* copy = new CPacketBuffer;
    copy->m_nSlot = m_nSlot;
    if (m_pBlock) {
        const size_t bytes = sizeof(PacketBlock) + size_t(m_pBlock->nCapacity);
        copy->m_pBlock = static_cast<PacketBlock*>(std::malloc(bytes));
        if (!copy->m_pBlock) {
            delete copy;
            return nullptr;
        }
        std::memcpy(copy->m_pBlock, m_pBlock, bytes);
    }
    return copy;
}

void CPacketBuffer::Free(CPacketBuffer* buffer)
{
    delete buffer;
}

void CPacketBuffer::FreeData()
{
    FreeBlock(m_pBlock);
    m_pBlock = nullptr;
}

uint16_t CPacketBuffer::GetMessageId() const
{
    if (!m_pBlock || m_pBlock->nLength < PACKET_HDR_MSGID + 2)
        return 0;
    return LoadLE16(m_pBlock->Data() + PACKET_HDR_MSGID);
}

bool CPacketBuffer::Grow(int64_t newCapacity)
{
    const int64_t oldCapacity = m_pBlock ? m_pBlock->nCapacity : 0;
    if (newCapacity < oldCapacity || newCapacity > kMaxCapacity)
        return false;
    auto* block = static_cast<PacketBlock*>(std::realloc(m_pBlock, sizeof(PacketBlock) + size_t(newCapacity)));
    if (!block)
        return false; // the old block is still ours and unchanged
    if (!m_pBlock) {
        block->nReadOffset = 0;
        block->nLength = 0;
    }
    block->nCapacity = int32_t(newCapacity);
    m_pBlock = block;
    return true;
}

bool CPacketBuffer::AppendU8(uint8_t value)
{
    if (!m_pBlock || m_pBlock->nLength >= m_pBlock->nCapacity) {
        const int64_t capacity = m_pBlock ? m_pBlock->nCapacity : 0;
        if (!Grow(2 * std::max<int64_t>(capacity, 1)))
            return false;
    }
    m_pBlock->Data()[m_pBlock->nLength++] = value;
    return true;
}

bool CPacketBuffer::AppendScalar(uint64_t value, int32_t width)
{
    if (!m_pBlock || m_pBlock->nCapacity - m_pBlock->nLength < width) {
        const int64_t capacity = m_pBlock ? m_pBlock->nCapacity : 0;
        if (!Grow(2 * std::max<int64_t>(capacity, width)))
            return false;
    }
    uint8_t* p = WritePtr();
    for (int32_t i = 0; i < width; ++i)
        p[i] = uint8_t(value >> (8 * i));
    m_pBlock->nLength += width;
    return true;
}

bool CPacketBuffer::AppendBytes(const void* bytes, int32_t n)
{
    if (n <= 0)
        return n == 0;
    if (!m_pBlock || m_pBlock->nCapacity - m_pBlock->nLength < n) {
        // Raw runs grow by exactly what they need: no doubling.
        const int64_t capacity = m_pBlock ? m_pBlock->nCapacity : 0;
        if (!Grow(capacity + n))
            return false;
    }
    std::memcpy(WritePtr(), bytes, size_t(n));
    m_pBlock->nLength += n;
    return true;
}

bool CPacketBuffer::AppendString(const char* text, size_t n)
{
    n = std::min<size_t>(n, 0xFFFF);
    const int32_t need = int32_t(n) + 2;
    if (!m_pBlock || m_pBlock->nCapacity - m_pBlock->nLength < need) {
        const int64_t capacity = m_pBlock ? m_pBlock->nCapacity : 0;
        if (!Grow(2 * std::max<int64_t>(capacity, need)))
            return false;
    }
    AppendU16(uint16_t(n));
    if (n)
        std::memcpy(WritePtr(), text, n);
    m_pBlock->nLength += int32_t(n);
    return true;
}

int CPacketBuffer::AppendToBlock(PacketBlock* block, const void* bytes, int32_t n)
{
    if (!block || n < 0 || block->nCapacity - block->nLength < n)
        return -1;
    if (n)
        std::memcpy(block->Data() + block->nLength, bytes, size_t(n));
    block->nLength += n;
    return 0;
}

uint8_t CPacketBuffer::ReadU8()
{
    if (Remaining() < 1) {
        m_bValid = false;
        return 0;
    }
    return m_pBlock->Data()[m_pBlock->nReadOffset++];
}

uint16_t CPacketBuffer::ReadU16()
{
    if (Remaining() < 2) {
        m_bValid = false;
        return 0;
    }
    const uint16_t value = LoadLE16(ReadPtr());
    m_pBlock->nReadOffset += 2;
    return value;
}

uint32_t CPacketBuffer::ReadU32()
{
    if (Remaining() < 4) {
        m_bValid = false;
        return 0;
    }
    const uint32_t value = LoadLE32(ReadPtr());
    m_pBlock->nReadOffset += 4;
    return value;
}

uint64_t CPacketBuffer::ReadU64()
{
    if (Remaining() < 8) {
        m_bValid = false;
        return 0;
    }
    const uint64_t value = LoadLE64(ReadPtr());
    m_pBlock->nReadOffset += 8;
    return value;
}

void CPacketBuffer::ReadBytes(void* destination, int32_t n)
{
    if (n <= 0)
        return;
    std::memcpy(destination, ReadPtr(), size_t(n));
    m_pBlock->nReadOffset += n;
}

void CPacketBuffer::ReadString(std::string& out)
{
    out.clear();
    if (Remaining() < 2) {
        m_bValid = false;
        return;
    }
    const int32_t n = LoadLE16(ReadPtr());
    m_pBlock->nReadOffset += 2;
    if (n == 0)
        return;
    if (Remaining() < n) {
        // The length word stays consumed.
        m_bValid = false;
        return;
    }
    out.assign(reinterpret_cast<const char*>(ReadPtr()), size_t(n));
    m_pBlock->nReadOffset += n;
}

void CPacketBuffer::ReadCString(std::string& out)
{
    ReadString(out);
    const size_t zero = out.find('\0');
    if (zero != std::string::npos)
        out.resize(zero);
}

std::string CPacketBuffer::ReadString()
{
    std::string text;
    ReadString(text);
    return text;
}

std::string CPacketBuffer::ReadCString()
{
    std::string text;
    ReadCString(text);
    return text;
}
