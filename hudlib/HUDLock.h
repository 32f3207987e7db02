// The toolkit lock: one recursive lock over the object pools, the live-text
// set, the texture registry, the debug buffer and the conversion buffers,
// which the main thread and the level-loading thread can both reach.
//
// Lock order: the font lock (CHUDFontFaceCache) may be held when this one is
// taken (a new glyph page registers its texture), never the other way round.
// So nothing that can reach a font (destroying texts and glyph runs, for one)
// runs while this lock is held.
#pragma once

#include "kyvwin.h"

CRITICAL_SECTION* GetHUDToolkitLock();

class CHUDLockGuard {
public:
    explicit CHUDLockGuard(CRITICAL_SECTION* lock) : m_pLock(lock) { EnterCriticalSection(m_pLock); }
    ~CHUDLockGuard() { LeaveCriticalSection(m_pLock); }
    CHUDLockGuard(const CHUDLockGuard&) = delete;
    CHUDLockGuard& operator=(const CHUDLockGuard&) = delete;

private:
    CRITICAL_SECTION* m_pLock;
};
