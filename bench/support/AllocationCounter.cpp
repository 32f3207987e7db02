#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {
thread_local uint64_t t_allocations = 0;
}

// The wrappers stay visible outside the program: a shared library loaded into
// it (a sanitizer's run time among them) may be linked against them.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* p, size_t size);

__attribute__((visibility("default"))) void* __wrap_malloc(size_t size)
{
    ++t_allocations;
    return __real_malloc(size);
}
__attribute__((visibility("default"))) void* __wrap_calloc(size_t count, size_t size)
{
    ++t_allocations;
    return __real_calloc(count, size);
}
__attribute__((visibility("default"))) void* __wrap_realloc(void* p, size_t size)
{
    ++t_allocations;
    return __real_realloc(p, size);
}
}

void* operator new(size_t size)
{
    ++t_allocations;
    if (void* p = __real_malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size)
{
    return operator new(size);
}
// The forms that answer null instead of throwing are replaced too: a library
// that allocates with one of them (the image library does) frees through the
// deletes below, which must be the allocation's match.
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    ++t_allocations;
    return __real_malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
// Blocks from operator new above come from malloc, so free is their match.
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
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

uint64_t kyvbench::AllocationCount()
{
    return t_allocations;
}
