/*
 * Destroys the toolkit's shared objects one after another, so that each goes after the windows and
 * other objects that still use it, then empties the string tables.
 */
#include "HUDLibrary.h"

#include "HUDDrawBatcher.h"
#include "HUDFontFaceCache.h"
#include "HUDRes.h"
#include "HUDScriptHost.h"
#include "HUDStringTable.h"
#include "HUDSystem.h"
#include "HUDTextureManager.h"
#include "HUDWindowManager.h"

void ShutdownHUDLibrary()
{
    // Windows first: they hold texts, sprites and script threads.
    DestroyWindowManager();
    DestroyScriptHost();
    DestroyHUDRes();
    DestroyDrawBatcher();
    DestroyHUDSystem();
    DestroyFontFaceCache();
    DestroyTextureManager();
    ResetHUDStringTables();
}
