// The pool of one special-effect type: pages of 32 objects, each one heap
// block with a used mask; the lowest free slot of the first page with room
// is taken; a page that empties moves to the spare list and is used again
// before a new page is allocated. Spare pages go back to the heap only with
// the bank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

template <class T>
class CSpecialFXBank {
public:
    static constexpr uint32_t kObjectsPerPage = 32;

    CSpecialFXBank() = default;
    ~CSpecialFXBank()
    {
        FreePages(m_pFirst);
        FreePages(m_pSpare);
    }
    CSpecialFXBank(const CSpecialFXBank&) = delete;
    CSpecialFXBank& operator=(const CSpecialFXBank&) = delete;

    // A constructed object, or null when no page can be had.
    T* Allocate()
    {
        Page* page = m_pFirst;
        while (page && page->m_nUsed == 0xFFFFFFFFu)
            page = page->m_pNext;
        if (!page) {
            page = TakeSparePage();
            if (!page)
                return nullptr;
            Append(page);
        }
        uint32_t index = 0;
        while (page->m_nUsed & (1u << index))
            ++index;
        page->m_nUsed |= 1u << index;
        ++m_nInUse;
        return new (page->Slot(index)) T();
    }

    // Nothing for an address that lies in no page or whose slot is free.
    void Free(T* object, bool runDestructor)
    {
        if (!object)
            return;
        const auto* address = reinterpret_cast<const unsigned char*>(object);
        for (Page* page = m_pFirst; page; page = page->m_pNext) {
            const unsigned char* first = page->Slot(0);
            if (address < first || address >= first + sizeof(T) * kObjectsPerPage)
                continue;
            const size_t index = size_t(address - first) / sizeof(T);
            if (!(page->m_nUsed & (1u << index)))
                return;
            if (runDestructor)
                object->~T();
            page->m_nUsed &= ~(1u << index);
            --m_nInUse;
            if (page->m_nUsed == 0) {
                Unlink(page);
                page->m_pNext = m_pSpare;
                page->m_pPrev = nullptr;
                m_pSpare = page;
            }
            return;
        }
    }

    // Every object in use, page by page, lowest slot first.
    template <class F>
    void ForEach(F&& visit)
    {
        for (Page* page = m_pFirst; page; page = page->m_pNext)
            for (uint32_t i = 0; i < kObjectsPerPage; ++i)
                if (page->m_nUsed & (1u << i))
                    visit(reinterpret_cast<T*>(page->Slot(i)));
    }

    uint32_t GetInUseCount() const { return m_nInUse; }
    size_t GetPageCount() const { return Count(m_pFirst); }
    size_t GetSparePageCount() const { return Count(m_pSpare); }
    // Heap blocks taken over the bank's life.
    size_t GetPagesAllocated() const { return m_nPagesAllocated; }

private:
    struct Page {
        uint32_t m_nUsed = 0;
        Page* m_pNext = nullptr;
        Page* m_pPrev = nullptr;
        alignas(T) unsigned char m_Objects[sizeof(T) * kObjectsPerPage];

        unsigned char* Slot(size_t index) { return m_Objects + index * sizeof(T); }
    };

    Page* TakeSparePage()
    {
        if (Page* page = m_pSpare) {
            m_pSpare = page->m_pNext;
            page->m_pNext = page->m_pPrev = nullptr;
            return page;
        }
        Page* page = new (std::nothrow) Page();
        if (page)
            ++m_nPagesAllocated;
        return page;
    }
    void Append(Page* page)
    {
        page->m_pPrev = m_pLast;
        page->m_pNext = nullptr;
        if (m_pLast)
            m_pLast->m_pNext = page;
        else
            m_pFirst = page;
        m_pLast = page;
    }
    void Unlink(Page* page)
    {
        (page->m_pPrev ? page->m_pPrev->m_pNext : m_pFirst) = page->m_pNext;
        (page->m_pNext ? page->m_pNext->m_pPrev : m_pLast) = page->m_pPrev;
    }
    // Objects still in use when the bank goes are destroyed with it.
    static void FreePages(Page* page)
    {
        while (page) {
            Page* next = page->m_pNext;
            for (uint32_t i = 0; i < kObjectsPerPage; ++i)
                if (page->m_nUsed & (1u << i))
                    reinterpret_cast<T*>(page->Slot(i))->~T();
            delete page;
            page = next;
        }
    }
    static size_t Count(const Page* page)
    {
        size_t n = 0;
        for (; page; page = page->m_pNext)
            ++n;
        return n;
    }

    Page* m_pFirst = nullptr;
    Page* m_pLast = nullptr;
    Page* m_pSpare = nullptr;
    uint32_t m_nInUse = 0;
    size_t m_nPagesAllocated = 0;
};
