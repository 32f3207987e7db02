// The block allocator behind the data tables: allocations are pointer bumps
// and nothing is freed on its own; a reset frees everything at once.
#pragma once

#include <cstddef>
#include <cstdint>

class CxdsArena {
public:
    // Blocks hold a link word and this much usable room; a request of at
    // least this size gets a block of its own.
    static constexpr uint32_t kUsable = 4092;

    CxdsArena() = default;
    ~CxdsArena() { Reset(); }
    CxdsArena(const CxdsArena&) = delete;
    CxdsArena& operator=(const CxdsArena&) = delete;

    // n bytes, or null when the heap has none. Requests are rounded up to a
    // multiple of 4 so that records placed here keep their natural alignment.
    void* Alloc(uint32_t n);
    // Room for an object whose clean-up function runs at the next reset.
    void* AddCleanup(uint32_t size, void (*cleanup)(void*));
    // Runs the clean-ups (newest first) and frees every block.
    void Reset();

    uint32_t BytesHandedOut() const { return m_nHandedOut; }
    uint32_t BytesReserved() const { return m_nReserved; }
    uint32_t FreeInCurrentBlock() const { return static_cast<uint32_t>(m_pTop - m_pBottom); }

private:
    struct Block {
        Block* next;
    };
    struct Cleanup {
        Cleanup* next;
        void (*function)(void*);
        void* object;
    };

    Block* m_pChain = nullptr;       // the current block heads the chain
    uint8_t* m_pBottom = nullptr;
    uint8_t* m_pTop = nullptr;
    Cleanup* m_pCleanups = nullptr;
    uint32_t m_nHandedOut = 0;
    uint32_t m_nReserved = 0;
};
