#include "WorldObjectState.h"

#include "GameBase.h"
#include "HeightMapMgr.h"

void ReleaseWorldObjectState()
{
    CHeightMapMgr::DestroyInstance();
    ResetGameBaseState();
}
