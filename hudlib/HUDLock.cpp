// The toolkit lock, made when the library is loaded and kept until it is
// unloaded: the singletons, made on first use, are all torn down before it,
// and each teardown may still take it. The client module is unloaded and
// loaded again within one process, so the lock may not outlive the library.
#include "HUDLock.h"

namespace {

class CToolkitLock {
public:
    CToolkitLock() { InitializeCriticalSection(&m_Section); }
    ~CToolkitLock() { DeleteCriticalSection(&m_Section); }
    CToolkitLock(const CToolkitLock&) = delete;
    CToolkitLock& operator=(const CToolkitLock&) = delete;

    CRITICAL_SECTION* Get() { return &m_Section; }

private:
    CRITICAL_SECTION m_Section{};
};

CToolkitLock g_ToolkitLock;

} // namespace

CRITICAL_SECTION* GetHUDToolkitLock()
{
    return g_ToolkitLock.Get();
}
