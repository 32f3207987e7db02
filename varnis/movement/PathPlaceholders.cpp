// PLACEHOLDERS: see PathPlaceholders.h.
#include "PathPlaceholders.h"

CAutoFlyPathMgr& CAutoFlyPathMgr::Instance()
{
    // Made on the first call and shared by all callers.
    static CAutoFlyPathMgr manager;
    return manager;
}
