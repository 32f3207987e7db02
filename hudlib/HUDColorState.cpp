/*
 * Takes the default style's normal colour; without that style m_Color stays 0xFFFFFFFF.
 */
#include "HUDColorState.h"

#include "HUDRes.h"

CHUDColorState::CHUDColorState()
{
    if (const HUDColorStyle* style = GetHUDRes()->GetColorStyle(kHUDDefaultStyleId)) {
        m_pColors = style->colors[0];
        m_Color = m_pColors[kStateNormal];
    }
}
