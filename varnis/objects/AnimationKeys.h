// Animation key records, the 16-byte records that name the animations a game
// object plays and that travel inside object messages, and the functions that
// build them. Names are interned once per process and travel as their 32-bit
// intern number (0: no name), so a record keeps its 128 bits in any build and
// two records name the same animation exactly when the numbers are equal.
//
// Flags: 1 the primary animation loops, 2 the secondary loops, 4 play the
// primary on the main tracker, 8 play the secondary (on the upper tracker
// when 4 is also set), 16 a state key. The last word is the duration in ms
// (0: no end).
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
// The name of an intern number; null for 0 and for a number never given out.
const char* GetInternedAnimationName(uint32_t number);
// {21, "stand", none, 0}.
const AnimationKeyRecord& GetStandKey();
// The riding key of movement event code 0-13; null outside.
const AnimationKeyRecord* GetRideKey(int32_t code);
// {5 when by name, else 4 with the animation's value on the object; the
// interned name first; no second name}: false for an empty name, or without
// the by-name flag when there is no object.
bool BuildAnimationKey(AnimationKeyRecord& record, const char* name, bool byName, HOBJECT object);
// The player's key of a move state 0-13 (GetPlayerMoveKey); null outside.
const AnimationKeyRecord* GetStandardAnimKey(uint32_t index, bool riding);
// The length in ms of the named animation of the object's model; 0 without
// a name or object or when the model has no such animation.
uint32_t GetAnimationLength(const char* name, HOBJECT object);
// A one-key record of the name: looping {5, name, none, 0}, one-shot {4,
// name, none, its length}; false without a name or, for a one-shot, without
// an object.
bool MakeAnimationKey(AnimationKeyRecord& record, const char* name, bool looping, HOBJECT object);
// The engine's index of the named animation on the object's model; -1 for
// none.
int32_t GetAnimationIndex(HOBJECT object, const char* name);
