// The server side's small world utilities.
#include "ServerUtilities.h"

// PLACEHOLDER: see ServerUtilities.h.
bool FindGroundPosition(LTVector& out, HOBJECT object, const LTVector& position, const LTVector& dims)
{
    (void)out;
    (void)object;
    (void)position;
    (void)dims;
    return false;
}
