// The watch and this program's operator new and delete: malloc and free, with
// the block searched on its way out while a watch is active on the thread.
#include "FreedSecretWatch.h"

#include <malloc.h>
#include <string.h>

#include <cstdlib>
#include <new>

namespace {
thread_local CFreedSecretWatch* t_pWatch = nullptr;

void* Allocate(size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (block && t_pWatch)
        t_pWatch->Taken(malloc_usable_size(block));
    return block;
}

void Release(void* block)
{
    if (block && t_pWatch) {
        CFreedSecretWatch* watch = t_pWatch;
        // A free inside the check (there is none today) must not recurse.
        t_pWatch = nullptr;
        watch->Check(block, malloc_usable_size(block));
        t_pWatch = watch;
    }
    std::free(block);
}
} // namespace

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
