// Where the client's input handlers hand input to the toolkit first: the
// toolkit's input entry by default; tests put a recording sink in its place.
#pragma once

#include <cstdint>

#include "HUDInput.h"

class CHUDInputSink {
public:
    virtual ~CHUDInputSink() = default;
    virtual int LButtonDown(int32_t x, int32_t y) { return HUDOnLButtonDown(x, y); }
    virtual int LButtonUp(int32_t x, int32_t y) { return HUDOnLButtonUp(x, y); }
    virtual int RButtonDown(int32_t x, int32_t y) { return HUDOnRButtonDown(x, y); }
    virtual int RButtonUp(int32_t x, int32_t y) { return HUDOnRButtonUp(x, y); }
    virtual int LButtonDblClk(int32_t x, int32_t y) { return HUDOnLButtonDblClk(x, y); }
    virtual int RButtonDblClk(int32_t x, int32_t y) { return HUDOnRButtonDblClk(x, y); }
    virtual int MouseMove(int32_t x, int32_t y) { return HUDOnMouseMove(x, y); }
    virtual int MouseWheel(int32_t delta) { return HUDOnMouseWheel(delta); }
    virtual int KeyDown(int32_t key) { return HUDOnKeyDown(key); }
    virtual int KeyUp(int32_t key) { return HUDOnKeyUp(key); }
    virtual int Char(char16_t c) { return HUDOnChar(c); }
};

// The sink in use; null restores the toolkit's entry.
CHUDInputSink* GetHUDInputSink();
void SetHUDInputSink(CHUDInputSink* sink);
