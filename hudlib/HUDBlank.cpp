/*
 * Builds a plain window under the blank type, adding nothing else.
 */
#include "HUDBlank.h"

CHUDBlank::CHUDBlank(CHUDContainer* parent, int32_t id, const HUD_RECT& rect)
    : CHUDWindow(kHUDTypeBlank, parent, id, rect)
{
}

CHUDBlank::~CHUDBlank() = default;
