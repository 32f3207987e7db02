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

// PLACEHOLDER: see ServerUtilities.h.
int32_t PlayClientFXSimple(const char* name, HOBJECT parent, HOBJECT target, uint32_t flags)
{
    (void)name;
    (void)parent;
    (void)target;
    (void)flags;
    return 0;
}

// PLACEHOLDER: see ServerUtilities.h.
void SendObjectFxMessage(const char* name, HOBJECT object, const char* suffix, uint32_t value)
{
    (void)name;
    (void)object;
    (void)suffix;
    (void)value;
}

// PLACEHOLDER: see ServerUtilities.h.
bool CastSegment(const LTVector& from, const LTVector& to, IntersectInfo* result, uint32_t flags,
                 ObjectFilterFn filter, void* filterData)
{
    (void)from;
    (void)to;
    (void)result;
    (void)flags;
    (void)filter;
    (void)filterData;
    return false;
}
