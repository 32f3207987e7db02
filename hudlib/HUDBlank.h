// CHUDBlank: the empty control (window type 2). It draws and behaves as a
// plain window of its rectangle: sprite, tooltip, optional highlight.
#pragma once

#include "HUDWindow.h"

constexpr int32_t kHUDTypeBlank = 2;

class CHUDBlank : public CHUDWindow {
public:
    CHUDBlank(CHUDContainer* parent, int32_t id, const HUD_RECT& rect);
    ~CHUDBlank() override;
};
