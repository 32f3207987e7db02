// PLACEHOLDERS: see PathPlaceholders.h.
#include "PathPlaceholders.h"

CAutoFlyPathMgr& CAutoFlyPathMgr::Instance()
{
    static CAutoFlyPathMgr manager;
    return manager;
}

CAStarTools& CAStarTools::GetInstance()
{
    static CAStarTools tools;
    return tools;
}

bool CAStarTools::SetMap(const MapData&)
{
    return false;
}

bool CAStarTools::FindPath(const LTVector&, const LTVector&, int32_t& code)
{
    code = -1;
    return false;
}

NavMeshPathFinder& NavMeshPathFinder::GetInstance()
{
    static NavMeshPathFinder finder;
    return finder;
}

bool NavMeshPathFinder::LoadMap(const MapData&)
{
    return false;
}
