// The shadow NPCs and horses show instead of the engine's: a looped "Shadow"
// effect on the object, played while the engine shadow is off.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

// Shadow on: ends the effect and clears the flag. Shadow off while the flag
// is clear: plays the effect with the given flags and sets the flag.
void SetFakeShadow(HOBJECT object, bool shadow, uint32_t& effectOn, uint32_t effectFlags);
