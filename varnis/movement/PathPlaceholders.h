// PLACEHOLDERS. The path-finding managers that the server shell makes and
// prepares for each world, doing nothing until path finding is built.
#pragma once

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
