// Where a guide label points, and the window paths its conditions name.
// A window path is a text of elements each introduced by "&": first a top
// window of the world screen, then, element by element, a child of the
// window found so far, by control name ("&DlgPackage&DlgPackage_BtnSort").
// Every lookup that finds nothing answers the no-target point, below the
// visible screen, so that a label without target is out of sight.
#pragma once

#include "HUDGeometry.h"

class CHUDWindow;

// Half the screen width, twice the screen height.
HUD_POSITION GetGuideNoTargetPoint();

// The condition reader: the text must hold "&"; a second "&" must stand at
// position 2 to 255 of the text; every element is at most 255 characters.
// Null for a window missing at any step.
CHUDWindow* FindWindowByPath(const char* text);
// 1 when every window of the path is found and visible.
int IsWindowPathVisible(const char* text);
// The first element's top window, or null.
CHUDWindow* FindPathTopWindow(const char* text);

// The target reader of target type 1: the text split at every "&", empty
// elements skipped, every window on the way visible. An element's suffix
// after "#" picks a list view's cell ("C%dR%dD%d": column, row, data; the
// row is not used) whose window holds the next element; a tree view stands
// for its inner tree window. The centre of the last window, or the
// no-target point.
HUD_POSITION GetWindowPathTarget(const char* text);

// A mall control reference, "part&goods id": the part ("try", "buy",
// "slot" or "frame", compared without regard to case) of the mall window's
// goods cell that shows the goods; null for no such cell or part.
CHUDWindow* FindMallControl(const char* text);
