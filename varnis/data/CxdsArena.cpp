/*
 * Hands out memory from a chain of heap blocks and frees it all in one reset. Alloc cuts pieces
 * from the current block, the head of the chain, and opens another when the room runs out.
 * AddCleanup places an object and a list entry in the same blocks, so that Reset can call the
 * object's function before its memory goes.
 */
#include "CxdsArena.h"

#include <cstdint>
#include <cstdlib>

namespace {
constexpr size_t kHeader = 8; // the link word, padded to keep records aligned
}

void* CxdsArena::Alloc(uint32_t n)
{
    // A request for 5 bytes becomes 8. The sum is done in 64 bits, so 0xFFFFFFFF rounds to
    // 0x100000000 and is refused below instead of wrapping to 0.
    uint64_t rounded = (uint64_t(n) + 3) & ~uint64_t(3);
    if (rounded > UINT32_MAX)
        return nullptr;
    if (m_pChain && uint64_t(m_pTop - m_pBottom) >= rounded) {
        // Room is taken from the top down: m_pBottom stays put and the block is full when the two
        // meet.
        m_pTop -= rounded;
        m_nHandedOut += static_cast<uint32_t>(rounded);
        return m_pTop;
    }
    if (rounded >= kUsable) {
        // A dedicated block: it goes behind the current one, whose free room
        // stays available for later requests.
        Block* block = static_cast<Block*>(std::malloc(kHeader + rounded));
        if (!block)
            return nullptr;
        if (!m_pChain) {
            block->next = nullptr;
            m_pChain = block;
            // Top equals bottom, so this block offers no free room and the next request that needs
            // some opens a new block.
            m_pBottom = m_pTop = reinterpret_cast<uint8_t*>(block) + kHeader;
        } else {
            block->next = m_pChain->next;
            m_pChain->next = block;
        }
        m_nHandedOut += static_cast<uint32_t>(rounded);
        m_nReserved += static_cast<uint32_t>(rounded);
        return reinterpret_cast<uint8_t*>(block) + kHeader;
    }
    Block* block = static_cast<Block*>(std::malloc(kHeader + kUsable));
    if (!block)
        return nullptr;
    block->next = m_pChain;
    m_pChain = block;
    m_pBottom = reinterpret_cast<uint8_t*>(block) + kHeader;
    m_pTop = m_pBottom + kUsable;
    m_nReserved += kUsable + 4;
    m_pTop -= rounded;
    m_nHandedOut += static_cast<uint32_t>(rounded);
    return m_pTop;
}

void* CxdsArena::AddCleanup(uint32_t size, void (*cleanup)(void*))
{
    // Blocks only promise 4-byte alignment; the entry holds pointers.
    void* room = Alloc(sizeof(Cleanup) + 4);
    void* object = Alloc(size);
    if (!room || !object)
        return nullptr;
    // Rounds up to a multiple of 8: an address ending in 4 moves up by 4, which the 4 extra bytes
    // requested above cover.
    auto at = (reinterpret_cast<uintptr_t>(room) + 7) & ~uintptr_t(7);
    Cleanup* entry = reinterpret_cast<Cleanup*>(at);
    entry->next = m_pCleanups;
    entry->function = cleanup;
    entry->object = object;
    m_pCleanups = entry;
    return object;
}

void CxdsArena::Reset()
{
    // The clean-ups run first, because their entries and objects lie in the blocks freed below.
    // Each entry is unlinked before its function is called.
    while (m_pCleanups) {
        Cleanup* entry = m_pCleanups;
        m_pCleanups = entry->next;
        entry->function(entry->object);
    }
    while (m_pChain) {
        Block* next = m_pChain->next;
        std::free(m_pChain);
        m_pChain = next;
    }
    m_pBottom = m_pTop = nullptr;
    m_nHandedOut = 0;
    m_nReserved = 0;
}
