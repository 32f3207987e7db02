#include "HUDLibrary.h"

#include "HUDDrawBatcher.h"
#include "HUDFontFaceCache.h"
#include "HUDRes.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDTextureManager.h"

void ShutdownHUDLibrary()
{
    DestroyHUDRes();
    DestroyDrawBatcher();
    DestroyHUDSystem();
    DestroyFontFaceCache();
    DestroyTextureManager();
    ResetHUDStringTables();
}
