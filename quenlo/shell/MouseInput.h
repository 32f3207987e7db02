// Mouse input: the HUD and the guide system see each event first, and what
// they leave reaches the world, where a ray from the camera through the
// cursor picks an engine object. A left click on the ground moves the
// player, a click on an object sends an interaction request, a double click
// attacks, the right button turns the camera, the wheel zooms, and a move
// highlights what lies under the cursor and picks the cursor's shape.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

bool OnLeftButtonDown(int32_t x, int32_t y);
bool OnLeftButtonUp(int32_t x, int32_t y);
bool OnLeftDoubleClick(int32_t x, int32_t y);
bool OnRightButtonDown(int32_t x, int32_t y);
bool OnRightButtonUp(int32_t x, int32_t y);
bool OnRightDoubleClick(int32_t x, int32_t y);
bool OnMouseMove(int32_t x, int32_t y);
bool OnMouseWheel(int32_t delta, int32_t x, int32_t y);

// Per frame while game input is on.
void UpdateMouseLook();
// The last HUD point through OnMouseMove again.
void RefreshHover();
// The console's input override, or the playing state.
bool IsGameInputOn();

HOBJECT PickAtScreenPoint(int32_t x, int32_t y, LTVector* hitPoint);
void HandleObjectClick(HOBJECT object);
void ClickNothing();
void MoveToPoint(const LTVector& point);
void SetHighlightObject(HOBJECT object, bool on);
int32_t GetAttackSpell();
bool IsWithinDistance(HOBJECT object, float distance);
bool LeftClickInWorld(int32_t x, int32_t y);
bool DoubleClickInWorld(int32_t x, int32_t y);
bool RightClickInWorld(int32_t x, int32_t y);
void HoverInWorld(int32_t x, int32_t y);

// The HUD's cursor request during its mouse-move handling: 0 the default
// cursor, 1 cursor 4.
int32_t& LinkCursorRequest();

// What the last hover found.
struct HoverResult {
    int32_t nHover = 0;
    int32_t nCursor = 1;
    uint64_t nHoverId = 0;
};
const HoverResult& GetHoverResult();
HOBJECT GetHighlightObject();
// The highlighted object is forgotten when it goes (the engine reports its
// removal): its handle is never used again.
void ForgetHighlightObject(HOBJECT object);
// Forgets the hover, the highlight and the saved points (module unload).
void ResetMouseInput();
