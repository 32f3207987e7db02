#include "WorldObjectState.h"

#include "HeightMapMgr.h"

void ReleaseWorldObjectState()
{
    CHeightMapMgr::DestroyInstance();
}
