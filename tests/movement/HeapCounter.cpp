// operator new of this test program, counting.
#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// The counter is constant-initialised, so it is ready for allocations made by static initialisers
// before main.
std::atomic<size_t> g_Allocations{0};

void* Allocate(size_t size)
{
    // Relaxed order is enough because the number publishes no other data. It counts requests, so a
    // failed malloc is counted too.
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which the throwing forms below would take for exhaustion; one
    // byte avoids that.
    return std::malloc(size ? size : 1);
}
} // namespace

size_t HeapAllocationCount()
{
    return g_Allocations.load(std::memory_order_relaxed);
}

void* operator new(size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    if (void* p = Allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    // The nothrow forms pass a null on to the caller.
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
