// PLACEHOLDER. Animation key records, the 16-byte records that name the
// animations a game object plays and that travel inside object messages, and
// the functions that build them. Names are interned once per process and
// travel as their 32-bit intern number (0: no name), so a record keeps its
// 128 bits in any build.
#pragma once

#include <cstdint>

#include "ltbasedefs.h"

class IMessageWriter;

struct AnimationKeyRecord {
    uint32_t nMode = 0;
    uint32_t nFirstName = 0;
    uint32_t nSecondName = 0;
    int32_t nValue = 0;

    // The record as 128 bits.
    void WriteTo(IMessageWriter& writer) const;
};

// The process-wide number of an animation name; 0 for a null or empty name.
uint32_t InternAnimationName(const char* name);
// {5 when by name, else 4 with the animation's value on the object; the
// interned name first; no second name}: false for an empty name, or without
// the by-name flag when there is no object.
bool BuildAnimationKey(AnimationKeyRecord& record, const char* name, bool byName, HOBJECT object);
// An entry of the standard key table of walking objects, or of riding ones;
// entry 3 plays "stand". Null outside the table.
const AnimationKeyRecord* GetStandardAnimKey(uint32_t index, bool riding);
// The value the engine gives for the named animation on the object's model.
int32_t GetAnimationIndex(HOBJECT object, const char* name);
