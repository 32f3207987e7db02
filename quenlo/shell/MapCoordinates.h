// World positions on the maps: the point of a position on a map's picture
// and back, the coordinates shown to the player, the heading of a rotation,
// and the map keys that name a map on a server line or an instance.
#pragma once

#include <cstdint>

#include "HUDGeometry.h"
#include "ltbasedefs.h"

struct MapData;

// The map point of a world position on a picture of the given size: the
// x axis runs right, the z axis up the picture. (0, 0) for a map without
// extent.
HUD_POSITION WorldToMapPoint(const LTVector& position, const HUD_SIZE& picture, const MapData& map);
// The world position of a map point, at the ground's height there; x and z
// are 0 on a picture without size.
LTVector MapPointToWorld(const HUD_POSITION& point, const HUD_SIZE& picture, const MapData& map);
// The coordinates shown to the player: thousandths of the map's longer
// side, for x and z. (0, 0) for a map without extent.
HUD_POSITION MapPosToDisplay(const LTVector& position, const MapData& map);
// 0 to 359 degrees of the rotation's forward direction on the ground, 0
// along +x; 0 for a forward direction straight up or down.
int32_t GetHeadingDegrees(const LTRotation& rotation);

// A map key: line x 1000000 + map id on a line map; an instance key when
// its low six digits exceed 1000, whose map is (low six digits) / 1000.
constexpr uint32_t kMapKeyLine = 1000000;
constexpr uint32_t kMapKeyLastLineMap = 1000;
inline bool IsInstanceMapKey(uint32_t key)
{
    return key % kMapKeyLine > kMapKeyLastLineMap;
}
inline uint32_t MapIdOfKey(uint32_t key)
{
    const uint32_t low = key % kMapKeyLine;
    return low > kMapKeyLastLineMap ? low / 1000 : low;
}
inline uint32_t LineOfKey(uint32_t key)
{
    return key / kMapKeyLine;
}
