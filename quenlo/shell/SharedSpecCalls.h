// The shared module's buff spec and novice guide as the client's input code
// asks them; each call does nothing while its spec does not exist.
#pragma once

#include <cstdint>

#include "BuffSpec.h"
#include "GuideManage.h"
#include "SpecPointers.h"

// Whether the local player carries the state of a buff effect type.
inline bool IsPlayerBuffActive(uint32_t effectType)
{
    return g_pBuffSpec && g_pBuffSpec->HasBuffState(effectType) != 0;
}

// Offers an input event (21: a typed character, 22: a mouse action) to the
// guide's check points.
inline void FireGuideManagerEvent(uint32_t event, uint32_t value)
{
    if (g_pGuideManage)
        g_pGuideManage->FireCheckPoints(int32_t(event), value, 0);
}

// Offers an event of the given type to the guide's check points.
inline void FireGuideCheckPoints(uint32_t type, uint32_t a, uint32_t b)
{
    if (g_pGuideManage)
        g_pGuideManage->FireCheckPoints(int32_t(type), a, b);
}
