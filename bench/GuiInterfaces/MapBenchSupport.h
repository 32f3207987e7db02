// The map benchmarks' bed: the window test bed booted with the client
// module loaded and the game windows' factories registered, the world
// screen active, and the map windows' layouts and menus taken from the
// product's data folder.
#pragma once

#include <initializer_list>
#include <string>

#include "ClientHUDBinding.h"
#include "ClientInterfaces.h"
#include "ClientModuleLoad.h"
#include "GuiFactories.h"
#include "HUDFactoryMgr.h"
#include "HUDLibrary.h"
#include "HUDScreen.h"
#include "HUDWindowManager.h"
#include "HudTestBed.h"
#include "ModuleBinding.h"
#include "ProductStyles.h"

namespace mapbench {

// The mini map's layout and the menus it loads.
inline constexpr std::initializer_list<const char*> kMiniMapFiles = {
    "DlgMiniMap.xml", "MenuMapInst.xml", "MenuTussle.xml", "DlgMenu_FindNPC.xml", "DlgSubMenu_FindNPC.xml"};

inline CHudTestBed::Options NoBoot()
{
    CHudTestBed::Options options;
    options.boot = false;
    return options;
}

// The product's files into the bed's HUD folder.
inline void CopyHudDataFiles(CHudTestBed& bed, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        bed.WriteFile(std::string("HUD/") + name, guibench::ReadProductHudFile(name));
}

// Boots the bed (made with NoBoot) as the client does; the world screen,
// made active.
inline CHUDScreen* BootMapBed(CHudTestBed& bed)
{
    bed.Boot();
    bed.Engine().SetDrawRecording(false);
    QuenloModuleLoad();
    BindMasterDatabase(bed.Engine().GetMasterDatabase());
    CheckEngineInterfaces();
    RegisterGuiFactories(*GetFactoryMgr());
    auto* world = new CHUDScreen(kScreenWorld, "ScreenWorld");
    GetWindowManager()->AddScreen(world);
    GetWindowManager()->SetActiveScreen(kScreenWorld);
    return world;
}

inline void ShutdownMapBed()
{
    ShutdownHUDLibrary();
    QuenloModuleUnload();
}

} // namespace mapbench
