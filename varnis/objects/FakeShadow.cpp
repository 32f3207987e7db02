/*
 * Swaps an object's engine shadow for a looped effect, using the caller's flag to avoid starting
 * it twice.
 */
#include "FakeShadow.h"

#include "ServerUtilities.h"

void SetFakeShadow(HOBJECT object, bool shadow, uint32_t& effectOn, uint32_t effectFlags)
{
    if (shadow) {
        SendObjectFxMessage("Shadow", object, nullptr, 1);
        effectOn = 0;
    } else if (!effectOn) {
        PlayClientFXSimple("Shadow", object, nullptr, effectFlags);
        effectOn = 1;
    }
}
