// The toolkit lock, made on first use and kept for the life of the module:
// every singleton's teardown may still take it.
#include "HUDLock.h"

CRITICAL_SECTION* GetHUDToolkitLock()
{
    static CRITICAL_SECTION* lock = [] {
        auto* made = new CRITICAL_SECTION;
        InitializeCriticalSection(made);
        return made;
    }();
    return lock;
}
