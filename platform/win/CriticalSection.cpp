/*
 * Keeps a recursive mutex behind a section's impl pointer, so the thread that holds a section may
 * enter it again. The other calls reach the mutex through Impl, which gives null for a null or
 * deleted section, and enter and leave then do nothing.
 */
#include "kyvwin.h"

#include <mutex>

namespace {
std::recursive_mutex* Impl(CRITICAL_SECTION* section)
{
    return section ? static_cast<std::recursive_mutex*>(section->impl) : nullptr;
}
} // namespace

extern "C" void InitializeCriticalSection(CRITICAL_SECTION* section)
{
    if (section)
        section->impl = new std::recursive_mutex;
}

extern "C" void DeleteCriticalSection(CRITICAL_SECTION* section)
{
    if (!section)
        return;
    delete Impl(section);
    section->impl = nullptr;
}

extern "C" void EnterCriticalSection(CRITICAL_SECTION* section)
{
    if (auto* m = Impl(section))
        m->lock();
}

extern "C" void LeaveCriticalSection(CRITICAL_SECTION* section)
{
    if (auto* m = Impl(section))
        m->unlock();
}

extern "C" BOOL TryEnterCriticalSection(CRITICAL_SECTION* section)
{
    auto* m = Impl(section);
    // A section without a mutex counts as not entered, so the result is FALSE.
    return m && m->try_lock() ? TRUE : FALSE;
}
