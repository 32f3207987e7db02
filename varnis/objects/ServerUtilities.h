// The server side's small world utilities for the game objects.
#pragma once

#include "ltbasedefs.h"

// The ground point below a position, raised by half the object's height:
// true when one was found; 'out' is set only then.
// PLACEHOLDER: the ray cast and the height-map fallback are not done here;
// no ground is ever found.
bool FindGroundPosition(LTVector& out, HOBJECT object, const LTVector& position, const LTVector& dims);
