#include "AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {
thread_local uint64_t t_allocations = 0;
thread_local int t_scopes = 0;
thread_local bool t_inSites = false;

// With KYV_BENCH_ALLOC_SITES set in the environment, every allocation made
// while a CAllocationScope lives is traced to its call stack, and the sites
// that allocated most are printed at exit ("addr2line -f -C -e PROGRAM"
// names the offsets). Fixed tables: tracing allocates nothing itself. A
// number above 1 as its value is how many sites to print (30 otherwise).
constexpr int kSiteDepth = 16;
constexpr int kSiteSlots = 8192;
struct Site {
    void* frames[kSiteDepth];
    int depth;
    uint64_t count;
};
Site g_Sites[kSiteSlots];
int g_SitesState = -1; // -1 not asked yet, 0 off, 1 on
int g_SitesShown = 30;

bool SitesOn()
{
    if (g_SitesState < 0) {
        const char* value = std::getenv("KYV_BENCH_ALLOC_SITES");
        g_SitesState = value ? 1 : 0;
        if (value && std::atoi(value) > 1)
            g_SitesShown = std::atoi(value);
    }
    return g_SitesState == 1;
}

void PrintSites()
{
    // The busiest first.
    for (int shown = 0; shown < g_SitesShown; ++shown) {
        Site* best = nullptr;
        for (Site& site : g_Sites)
            if (site.count && (!best || site.count > best->count))
                best = &site;
        if (!best)
            break;
        char line[64];
        const int n = std::snprintf(line, sizeof(line), "--- %llu allocations from:\n",
                                    static_cast<unsigned long long>(best->count));
        if (::write(2, line, size_t(n)) < 0)
            return;
        backtrace_symbols_fd(best->frames + 2, best->depth - 2, 2);
        best->count = 0;
    }
}

void NoteSite()
{
    if (t_scopes == 0 || t_inSites || !SitesOn())
        return;
    t_inSites = true;
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit(PrintSites);
    }
    Site site{};
    site.depth = backtrace(site.frames, kSiteDepth);
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < site.depth; ++i)
        hash = (hash ^ reinterpret_cast<uintptr_t>(site.frames[i])) * 1099511628211ull;
    for (int probe = 0; probe < kSiteSlots; ++probe) {
        Site& slot = g_Sites[(hash + uint64_t(probe)) % kSiteSlots];
        if (slot.count == 0 && slot.depth == 0) {
            slot = site;
            slot.count = 1;
            break;
        }
        if (slot.depth == site.depth && std::memcmp(slot.frames, site.frames, sizeof(void*) * size_t(site.depth)) == 0) {
            ++slot.count;
            break;
        }
    }
    t_inSites = false;
}
} // namespace

// The wrappers stay visible outside the program: a shared library loaded into
// it (a sanitizer's run time among them) may be linked against them.
extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* p, size_t size);

__attribute__((visibility("default"))) void* __wrap_malloc(size_t size)
{
    ++t_allocations;
    NoteSite();
    return __real_malloc(size);
}
__attribute__((visibility("default"))) void* __wrap_calloc(size_t count, size_t size)
{
    ++t_allocations;
    NoteSite();
    return __real_calloc(count, size);
}
__attribute__((visibility("default"))) void* __wrap_realloc(void* p, size_t size)
{
    ++t_allocations;
    NoteSite();
    return __real_realloc(p, size);
}
}

void* operator new(size_t size)
{
    ++t_allocations;
    NoteSite();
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

void kyvbench::EnterAllocationScope()
{
    ++t_scopes;
}

void kyvbench::LeaveAllocationScope()
{
    --t_scopes;
}
