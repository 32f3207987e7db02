// The title-drag handlers of the small PvP boards (the arena scoreboard and
// the guild battle scoreboard): a press on the title control remembers the
// window's position, and its drag event (6, carrying the mouse offset since
// the press) moves the window to that position plus the offset.
#pragma once

#include "HUDGeometry.h"

class CHUDMessage;
class CHUDWindow;

void TitleDragBegin(CHUDWindow* window, HUD_POSITION& origin);
void TitleDragMove(CHUDWindow* window, const HUD_POSITION& origin, CHUDMessage* message);
