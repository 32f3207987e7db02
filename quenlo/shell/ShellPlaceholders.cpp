// PLACEHOLDERS that reach back into the client shell.
#include "ShellPlaceholders.h"

#include "DataTemplate.h"
#include "UserProfile.h"

void WorldToBigMapPoint(const LTVector& position, const MapData* map, int32_t* x, int32_t* y)
{
    const float axis = map ? (map->fRealAxisX > map->fRealAxisY ? map->fRealAxisX : map->fRealAxisY) : 0.0f;
    auto scale = [axis](float v) {
        const float point = axis != 0.0f ? v * 1000.0f / axis + 0.5f : 0.0f;
        return point > -2147483648.0f && point < 2147483648.0f ? int32_t(point) : 0;
    };
    *x = scale(position.x);
    *y = scale(position.z);
}
