// A pool of objects of one class, so that the toolkit's small, short-lived
// objects never go through the heap one by one: it grows by 32 elements at a
// time, hands out raw elements with the class constructor run in them and
// takes them back after running the destructor. Given-back elements are
// reused last in, first out; their memory goes back to the heap only at
// Reset.
//
// The pool takes no lock: CHUDSystem takes the toolkit lock around the
// element handling and runs constructors and destructors outside it.
#pragma once

#include <new>

#include "FixedBlockAllocator.h"

class CHUDObjectPool {
public:
    static constexpr uint32_t kGrowthCount = 32;

    explicit CHUDObjectPool(size_t elementSize);
    // Releases every block without running any destructor.
    virtual ~CHUDObjectPool();

    // An element with the class constructor run in it, or null when the pool
    // is empty and the heap refuses another block.
    virtual void* Alloc();
    // Runs the class destructor and puts the element at the front of the
    // free list.
    virtual void Free(void* object);
    // Gives every block back to the heap and starts again empty. Objects
    // still handed out are not destroyed: their memory is gone.
    virtual void Reset();

    // The two halves of Alloc and Free.
    void* TakeElement();
    void GiveElement(void* element);
    // Elements handed out and not given back since the last Reset.
    uint32_t GetOutstanding() const { return m_Outstanding; }
    virtual void Construct(void* element) = 0;
    virtual void Destroy(void* object) = 0;

    const FixedBlockAllocator& GetAllocator() const { return m_Allocator; }

private:
    FixedBlockAllocator m_Allocator;
    uint32_t m_Outstanding = 0;
};

template <typename T>
class THUDObjectPool final : public CHUDObjectPool {
public:
    static_assert(alignof(T) <= alignof(std::max_align_t));
    THUDObjectPool() : CHUDObjectPool(sizeof(T)) {}

    T* AllocObject() { return static_cast<T*>(Alloc()); }
    void Construct(void* element) override { new (element) T; }
    void Destroy(void* object) override { static_cast<T*>(object)->~T(); }
};
