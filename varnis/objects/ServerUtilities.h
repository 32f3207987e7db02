// The server side's small world utilities for the game objects.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

// The ground point below a position, raised by half the object's height:
// true when one was found; 'out' is set only then.
// PLACEHOLDER: the ray cast and the height-map fallback are not done here;
// no ground is ever found.
bool FindGroundPosition(LTVector& out, HOBJECT object, const LTVector& position, const LTVector& dims);

// Plays a named client effect on the object (a looped one with flag bit 0);
// 1 when it was sent.
// PLACEHOLDER: no client effect message is sent yet; the answer is 0.
int32_t PlayClientFXSimple(const char* name, HOBJECT parent, HOBJECT target, uint32_t flags);
// Starts or ends (value 1) a named client effect on the object.
// PLACEHOLDER: nothing is sent yet.
void SendObjectFxMessage(const char* name, HOBJECT object, const char* suffix, uint32_t value);

struct IntersectInfo;
typedef bool (*ObjectFilterFn)(HOBJECT object, void* userData);

// A segment query from 'from' to 'to' with the query flags, the object
// filter and its data: true on a hit, described in 'result' when one is
// given.
// PLACEHOLDER: the engine's segment queries are not reached yet; nothing is
// ever hit.
bool CastSegment(const LTVector& from, const LTVector& to, IntersectInfo* result, uint32_t flags,
                 ObjectFilterFn filter, void* filterData);
