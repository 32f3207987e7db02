// The fixed-size block allocator of the attribute-file library (the client
// keeps its own copy): elements of one size handed out from blocks of many,
// with a free list threaded through the free elements themselves.
#pragma once

#include <cstddef>
#include <cstdint>

class FixedBlockAllocator {
public:
    FixedBlockAllocator() = default;
    ~FixedBlockAllocator() { ReleaseAll(); }
    FixedBlockAllocator(const FixedBlockAllocator&) = delete;
    FixedBlockAllocator& operator=(const FixedBlockAllocator&) = delete;

    // Stride = the element size raised to at least 4 and rounded up to a
    // multiple of 4, and here to at least a pointer, which the free list
    // keeps in each free element. No block, empty free list.
    void Setup(size_t elementSize, uint32_t growthCount);
    // One heap block of a two-word header (next block, element count) and
    // count elements, linked in front of the block list; its elements are
    // pushed on the free list one after the other, so that the block's last
    // element ends at the front. 0 when the heap refuses (nothing changes),
    // else 1; a count of 0 answers 1 and does nothing.
    int Grow(uint32_t count);
    // Frees every block and empties the block list, the free list and both
    // counters.
    void ReleaseAll();

    // The first free element, or null.
    void* Pop();
    // Puts an element back at the front of the free list.
    void Push(void* element);

    size_t GetElementSize() const { return m_ElementSize; }
    size_t GetStride() const { return m_Stride; }
    uint32_t GetGrowthCount() const { return m_GrowthCount; }
    uint32_t GetBlockCount() const { return m_BlockCount; }
    uint32_t GetElementCount() const { return m_ElementCount; }
    bool HasFree() const { return m_pFree != nullptr; }
    // Whether the element lies in one of the blocks (a walk of the blocks).
    bool Contains(const void* element) const;

private:
    struct BlockHeader {
        BlockHeader* next;
        size_t count;
    };

    size_t m_ElementSize = 0;
    size_t m_Stride = 0;
    uint32_t m_GrowthCount = 0;
    uint32_t m_BlockCount = 0;
    uint32_t m_ElementCount = 0;
    BlockHeader* m_pBlocks = nullptr;
    void* m_pFree = nullptr;
};
