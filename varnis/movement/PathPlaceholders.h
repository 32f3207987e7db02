// PLACEHOLDERS. The path-finding managers that the server shell makes and
// prepares for each world, doing nothing until path finding is built.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

// Placeholder: the module's path manager.
class CAIPathManager {
public:
    CAIPathManager() = default;
};

// Placeholder: the AI volumes and the path finder of the current world.
class CAIManager {
public:
    void PrepareWorld() {}
};

// Placeholder: the flight path manager.
class CAutoFlyPathMgr {
public:
    static CAutoFlyPathMgr& Instance();
    void Prepare() {}
};


struct MapData;

// Placeholder: the grid path finder over the maps' walk bitmaps. No walk
// map is loaded yet: SetMap answers false and every search finds no path.
class CAStarTools {
public:
    static CAStarTools& GetInstance();
    // Loads the map's walk grid unless that map is loaded already.
    bool SetMap(const MapData& map);
    // A path from a to b; 'code' is 0, 1, 2, or -1 when no path exists.
    bool FindPath(const LTVector& from, const LTVector& to, int32_t& code);
};

// Placeholder: the navigation-mesh path finder. No mesh is loaded yet.
class NavMeshPathFinder {
public:
    static NavMeshPathFinder& GetInstance();
    // Loads "../" + the map's path + ".nav".
    bool LoadMap(const MapData& map);
};
