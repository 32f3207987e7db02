// CHUDColorState: a colour chosen by state from a colour set, embedded by
// the client's map control, which drives it.
#pragma once

#include <cstdint>

#include "HUDGeometry.h"

class CHUDColorState {
public:
    // Colour set 0 of the default colour style, state 0 and its "Normal"
    // colour.
    CHUDColorState();

    const uint32_t* GetColorSet() const { return m_pColors; }
    uint32_t GetColor() const { return m_Color; }

    int32_t m_bDirty = 1;
    int32_t m_bEnabled = 1;
    HUD_SIZE m_Size;
    const uint32_t* m_pColors = nullptr;
    int32_t m_State = 0;
    uint32_t m_Color = 0xFFFFFFFF;
};
