// What the client shell asks of the map manager, which is built above it:
// the map the player stands on and the one the big map shows, the automatic
// path, the big map on its key and for a place the player is sent to, the
// map the offline start runs, the player's marker every frame and the end
// of the auto path when the player leaves the world. The map windows
// install the service when the module loads; a missing one is reported at
// start.
#pragma once

#include <cstdint>
#include <string>

#include "ltbasedefs.h"

struct MapData;

class IMapWindowService {
public:
    virtual ~IMapWindowService() = default;

    // The record of the player's map and of the big map's map; a record of
    // map id 0 before the first.
    virtual const MapData* GetCurrentMap() = 0;
    virtual const MapData* GetShownMap() = 0;
    // The player's move toward the position; nonzero when it started.
    virtual int32_t AutoPathTo(int32_t mode, const LTVector& position, int32_t value) = 0;
    // The big-map screen on (showing the map, or the player's without one)
    // or off; whether it is the active screen.
    virtual void ShowBigMap(int32_t show, const MapData* map) = 0;
    virtual bool IsBigMapShown() = 0;
    // The place the player is sent to, marked on the big map with its text.
    virtual void ShowTrackTarget(const LTVector& position, const std::u16string& text) = 0;
    // The player's map changes to the record under the map key.
    virtual void SetCurrentMap(const MapData& map, uint32_t key) = 0;
    // Every frame: the player's marker and heading on both maps.
    virtual void UpdateSelf() = 0;
    // Leaving the world: no automatic path is left drawn.
    virtual void LeaveWorld() = 0;
};

// Null while no service is installed (then the calls do nothing).
void SetMapWindowService(IMapWindowService* service);
IMapWindowService* GetMapWindowService();
