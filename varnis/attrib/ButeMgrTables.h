// Inside the attribute parser: its tokens and the tables a parse fills. Every
// name and text is stored once in the text pool; values that do not fit a
// symbol live in banks of fixed-size cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "ButeMgr.h"
#include "ButeMgrNameMap.h"

namespace bute_detail {

// A bank of fixed-size cells: cells come from a free list, the bank adds a
// block of cells when the list is empty and frees every block on reset.
template <class T>
class CButeBank {
public:
    explicit CButeBank(size_t cellsPerBlock) : m_cellsPerBlock(cellsPerBlock) {}
    ~CButeBank() { Reset(); }
    CButeBank(const CButeBank&) = delete;
    CButeBank& operator=(const CButeBank&) = delete;

    T* Take()
    {
        if (!m_pFree && !AddBlock())
            return nullptr;
        Cell* cell = m_pFree;
        m_pFree = cell->next;
        return new (cell->storage) T();
    }
    void Give(T* item)
    {
        if (!item)
            return;
        Cell* cell = reinterpret_cast<Cell*>(item);
        cell->next = m_pFree;
        m_pFree = cell;
    }
    void Reset()
    {
        for (Cell* block : m_blocks)
            std::free(block);
        m_blocks.clear();
        m_pFree = nullptr;
    }

private:
    static_assert(std::is_trivially_destructible_v<T>);
    union Cell {
        Cell* next;
        alignas(T) unsigned char storage[sizeof(T)];
    };

    bool AddBlock()
    {
        Cell* block = static_cast<Cell*>(std::malloc(sizeof(Cell) * m_cellsPerBlock));
        if (!block)
            return false;
        m_blocks.push_back(block);
        for (size_t i = m_cellsPerBlock; i-- > 0;) {
            block[i].next = m_pFree;
            m_pFree = &block[i];
        }
        return true;
    }

    size_t m_cellsPerBlock;
    Cell* m_pFree = nullptr;
    std::vector<Cell*> m_blocks;
};

} // namespace bute_detail

enum ButeMgr::Token : int16_t {
    TOKEN_BAD = -1, // reported as "Bad symbol encountered."
    TOKEN_SKIP = 0, // white space and comments
    TOKEN_END = 1,
    TOKEN_TAG_OPEN = 2,
    TOKEN_TAG_CLOSE = 3,
    TOKEN_IDENTIFIER = 4,
    TOKEN_ASSIGN = 5,
    TOKEN_INT = 6,
    TOKEN_NEG_INT = 7,
    TOKEN_REAL = 8,
    TOKEN_STRING = 9,
    TOKEN_RECT = 10,
    TOKEN_POINT = 11,
    TOKEN_VECTOR = 12,
    TOKEN_RANGE = 13,
    TOKEN_DWORD_CAST = 14,
    TOKEN_FLOAT_CAST = 15,
    TOKEN_FLOAT = 16,
    TOKEN_BYTE_CAST = 17,
    TOKEN_BOOL = 18,
};

struct ButeMgr::Symbol {
    int32_t kind;
    union {
        int32_t i;
        uint32_t dw;
        uint8_t by;
        bool b;
        double d;
        float f;
        const char* s;
        ButeRect* rect;
        ButePoint* point;
        ButeVector* vector;
        ButeRange* range;
    } value;
};

struct ButeMgr::SymbolTable {
    CButeNameMap<Symbol*> symbols;
};

namespace bute_detail {

// The text pool's storage: texts one after another in large chunks, each
// handed out as a view that lives as long as the pool.
class CButeTextArena {
public:
    const char* Store(const char* text, size_t length)
    {
        if (length + 1 > m_nLeft) {
            const size_t size = length + 1 > kChunk ? length + 1 : kChunk;
            m_chunks.push_back(std::make_unique<char[]>(size));
            m_pNext = m_chunks.back().get();
            m_nLeft = size;
        }
        char* stored = m_pNext;
        std::memcpy(stored, text, length);
        stored[length] = '\0';
        m_pNext += length + 1;
        m_nLeft -= length + 1;
        return stored;
    }

private:
    static constexpr size_t kChunk = 16 * 1024;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_pNext = nullptr;
    size_t m_nLeft = 0;
};

} // namespace bute_detail

struct ButeMgr::Tables {
    bute_detail::CButeTextArena pool; // every name and text, stored once
    CButeNameMap<const char*> poolIndex;
    std::deque<SymbolTable> tables;
    CButeNameMap<SymbolTable*> tags;
    std::vector<const char*> tagOrder;
    bute_detail::CButeBank<Symbol> symbols{64};
    bute_detail::CButeBank<ButeRect> rects{8};
    bute_detail::CButeBank<ButePoint> points{8};
    bute_detail::CButeBank<ButeVector> vectors{8};
    bute_detail::CButeBank<ButeRange> ranges{8};
};
