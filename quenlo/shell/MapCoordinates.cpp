/*
 * Converts between world positions, points on a map picture and the coordinates shown to the
 * player, and turns a rotation into a heading. The world's x and z span the map and y is height;
 * picture rows count downward, so z is flipped both ways. The functions keep no state, and a zero
 * extent or size is caught before it can become a divisor.
 */
#include "MapCoordinates.h"

#include <cmath>

#include "CameraMgr.h"
#include "DataRecords.h"
#include "HeightMap.h"
#include "KyvNumbers.h"

HUD_POSITION WorldToMapPoint(const LTVector& position, const HUD_SIZE& picture, const MapData& map)
{
    if (map.fRealAxisX == 0.0f || map.fRealAxisY == 0.0f)
        return HUD_POSITION(0, 0);
    // On a 400 by 200 picture of a 1000 by 1000 map, x 250 and z 250 give the point (100, 150).
    // The subtraction runs in 64 bits because a saturated negative z would overflow 32.
    const float width = float(picture.width);
    const float height = float(picture.height);
    // A position from the server may lie anywhere, not a number too.
    return HUD_POSITION(SaturateCast<int32_t>(width / map.fRealAxisX * position.x + 0.5f),
                        Clamp32(int64_t(picture.height) -
                                SaturateCast<int32_t>(position.z / map.fRealAxisY * height + 0.5f)));
}

LTVector MapPointToWorld(const HUD_POSITION& point, const HUD_SIZE& picture, const MapData& map)
{
    LTVector world;
    if (picture.width != 0 && picture.height != 0) {
        world.x = float(point.x) * map.fRealAxisX / float(picture.width);
        world.z = float(picture.height - point.y) * map.fRealAxisY / float(picture.height);
    }
    // The height lookup comes last, since it needs the finished x and z.
    world.y = HeightMap::GetInstance()->GetHeightAt(world.x, world.z);
    return world;
}

HUD_POSITION MapPosToDisplay(const LTVector& position, const MapData& map)
{
    // One scale serves both axes: on a 2000 by 1000 map, z 1000 shows as 500, not 1000.
    const float longer = map.fRealAxisX > map.fRealAxisY ? map.fRealAxisX : map.fRealAxisY;
    if (longer == 0.0f)
        return HUD_POSITION(0, 0);
    return HUD_POSITION(SaturateCast<int32_t>(position.x / longer * 1000.0f + 0.5f),
                        SaturateCast<int32_t>(position.z / longer * 1000.0f + 0.5f));
}

int32_t GetHeadingDegrees(const LTRotation& rotation)
{
    const LTVector forward = RotateVector(rotation, LTVector(0.0f, 0.0f, 1.0f));
    const LTVector right = RotateVector(rotation, LTVector(1.0f, 0.0f, 0.0f));
    const float length = std::sqrt(forward.x * forward.x + forward.z * forward.z);
    // Straight up or down (within rounding) there is no direction to show.
    if (!(length > 1e-6f))
        return 0;
    // Rounding may push the quotient just past 1, where acos has no answer, hence the clamp.
    float cosine = forward.x / length;
    cosine = cosine > 1.0f ? 1.0f : cosine < -1.0f ? -1.0f : cosine;
    int32_t heading = int32_t(std::acos(cosine) * 180.0f / 3.14159265f);
    // acos covers just 0 to 180; the sign of the right vector's x picks the other half. Forward
    // along -z with right along -x gives 360 - 90 = 270, and the final remainder turns 360 into 0.
    if (right.x < 0.0f)
        heading = 360 - heading;
    return heading % 360;
}
