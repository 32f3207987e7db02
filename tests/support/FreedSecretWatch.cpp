// The watch, and how it sees the blocks a thread takes and gives back.
// Under AddressSanitizer, through the sanitizer's allocation hooks, which
// see every block (operator new and malloc alike) just before it goes and
// leave the sanitizer's own operator new and delete in place, with their
// checks of mismatched allocation and release. Otherwise this program's
// operator new and delete are replaced by ones on malloc and free that
// search the block on its way out.
#include "FreedSecretWatch.h"

#include <malloc.h>
#include <string.h>

#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define KYV_WATCH_ASAN_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KYV_WATCH_ASAN_HOOKS 1
#endif
#endif

namespace {
thread_local CFreedSecretWatch* t_pWatch = nullptr;

void Taken(size_t size)
{
    if (t_pWatch)
        t_pWatch->Taken(size);
}

void Released(const void* block, size_t size)
{
    if (block && t_pWatch) {
        CFreedSecretWatch* watch = t_pWatch;
        // A free inside the check (there is none today) must not recurse.
        t_pWatch = nullptr;
        watch->Check(block, size);
        t_pWatch = watch;
    }
}
} // namespace

#ifdef KYV_WATCH_ASAN_HOOKS

extern "C" {
// The sanitizer's allocator interface (not every compiler installs its
// header).
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, size_t),
                                              void (*freeHook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* block);
}

namespace {
void OnMalloc(const volatile void* block, size_t size)
{
    if (block)
        Taken(size);
}

// Called before the block is released and poisoned: it may still be read.
void OnFree(const volatile void* block)
{
    if (block && t_pWatch)
        Released(const_cast<const void*>(block), __sanitizer_get_allocated_size(block));
}

// Installed before main, while the program has one thread.
[[maybe_unused]] const int g_nHooks = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
} // namespace

#endif

bool HoldsSecret(const void* bytes, size_t size, std::string_view secret)
{
    return !secret.empty() && bytes && memmem(bytes, size, secret.data(), secret.size()) != nullptr;
}

CFreedSecretWatch::CFreedSecretWatch(std::string_view secret) : m_Secret(secret), m_pOuter(t_pWatch)
{
    t_pWatch = this;
}

CFreedSecretWatch::~CFreedSecretWatch()
{
    t_pWatch = m_pOuter;
}

void CFreedSecretWatch::Taken(size_t size)
{
    m_nBytesKept += int64_t(size);
    if (m_pOuter)
        m_pOuter->Taken(size);
}

void CFreedSecretWatch::Check(const void* block, size_t size)
{
    ++m_nFreed;
    m_nBytesKept -= int64_t(size);
    // A string emptied in place holds its terminator where the secret's
    // first character was: the rest is looked for.
    const std::string_view rest = m_Secret.size() > 1 ? std::string_view(m_Secret).substr(1) : m_Secret;
    if (HoldsSecret(block, size, rest))
        ++m_nHolding;
    if (m_pOuter)
        m_pOuter->Check(block, size);
}

#ifndef KYV_WATCH_ASAN_HOOKS

namespace {
void* Allocate(size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (block)
        Taken(malloc_usable_size(block));
    return block;
}

void Release(void* block)
{
    if (block)
        Released(block, malloc_usable_size(block));
    std::free(block);
}
} // namespace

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
    return Allocate(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}
void operator delete(void* p) noexcept
{
    Release(p);
}
void operator delete[](void* p) noexcept
{
    Release(p);
}
void operator delete(void* p, size_t) noexcept
{
    Release(p);
}
void operator delete[](void* p, size_t) noexcept
{
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Release(p);
}

#endif
