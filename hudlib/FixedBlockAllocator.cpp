#include "FixedBlockAllocator.h"

#include <cstdlib>
#include <cstring>

void FixedBlockAllocator::Setup(size_t elementSize, uint32_t growthCount)
{
    m_ElementSize = elementSize;
    size_t stride = elementSize < 4 ? 4 : elementSize;
    stride = (stride + 3) & ~size_t(3);
    if (stride < sizeof(void*))
        stride = sizeof(void*);
    m_Stride = stride;
    m_GrowthCount = growthCount;
    m_BlockCount = 0;
    m_ElementCount = 0;
    m_pBlocks = nullptr;
    m_pFree = nullptr;
}

int FixedBlockAllocator::Grow(uint32_t count)
{
    if (count == 0)
        return 1;
    void* memory = std::malloc(sizeof(BlockHeader) + size_t(count) * m_Stride);
    if (!memory)
        return 0;
    auto* block = static_cast<BlockHeader*>(memory);
    block->next = m_pBlocks;
    block->count = count;
    m_pBlocks = block;
    ++m_BlockCount;
    m_ElementCount += count;
    auto* first = reinterpret_cast<unsigned char*>(block + 1);
    for (uint32_t i = 0; i < count; ++i)
        Push(first + size_t(i) * m_Stride);
    return 1;
}

void FixedBlockAllocator::ReleaseAll()
{
    while (m_pBlocks) {
        BlockHeader* next = m_pBlocks->next;
        std::free(m_pBlocks);
        m_pBlocks = next;
    }
    m_pFree = nullptr;
    m_BlockCount = 0;
    m_ElementCount = 0;
}

// The link to the next free element sits in the first bytes of each free
// element. Elements are only as aligned as their class needs (a stride of 12
// places every other one off an 8-byte boundary), so the link is copied, not
// dereferenced.
void* FixedBlockAllocator::Pop()
{
    void* element = m_pFree;
    if (element)
        std::memcpy(&m_pFree, element, sizeof(m_pFree));
    return element;
}

void FixedBlockAllocator::Push(void* element)
{
    std::memcpy(element, &m_pFree, sizeof(m_pFree));
    m_pFree = element;
}

bool FixedBlockAllocator::Contains(const void* element) const
{
    const auto address = reinterpret_cast<uintptr_t>(element);
    for (const BlockHeader* block = m_pBlocks; block; block = block->next) {
        const auto first = reinterpret_cast<uintptr_t>(block + 1);
        if (address >= first && address < first + block->count * m_Stride)
            return true;
    }
    return false;
}
