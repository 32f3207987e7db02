// The mini map for the tests of windows that reach it (the guide book, the
// team frames, the instance queue): the layouts it loads with it.
#pragma once

#include <string>

#include "HudTestBed.h"
#include "LoginWindowTestSupport.h"

namespace minimaptest {

inline void WriteMiniMapLayouts(CHudTestBed& bed)
{
    for (const char* layout :
         {"DlgMiniMap.xml", "MenuMapInst.xml", "MenuTussle.xml", "DlgMenu_FindNPC.xml", "DlgSubMenu_FindNPC.xml"})
        bed.WriteFile(std::string("HUD/") + layout, logintest::ReadSourceFile(layout));
}

} // namespace minimaptest
