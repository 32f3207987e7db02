/*
 * Destroys the two manager singletons, then resets the game base state.
 */
#include "WorldObjectState.h"

#include "DeferredCreateMgr.h"
#include "GameBase.h"
#include "HeightMapMgr.h"

void ReleaseWorldObjectState()
{
    CDeferredCreateMgr::DestroyInstance();
    CHeightMapMgr::DestroyInstance();
    ResetGameBaseState();
}
