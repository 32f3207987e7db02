// The state record of one scheduled activity, as the activity list and the
// guild's activity list keep it and as the client reads it by position.
#pragma once

#include <cstddef>
#include <cstdint>

struct ActStateEntry;

struct ActivityEntry {
    uint32_t nActId = 0;
    uint16_t wValue = 0;
    uint16_t wState = 0;        // 2: closed for the next-activity search
    uint32_t nAllDay = 0;       // non-zero: open the whole day
    uint32_t nStartTime = 0;    // seconds of the server clock
    uint32_t nCounterA = 0;     // set by a successful enrolment
    uint32_t nCounterB = 0;
    uint32_t nStatePresent = 0; // 0: a state update that carries nothing
    uint32_t nValue1 = 0;
    uint32_t nValue2 = 0;
    uint32_t nOwnerKind = 0;    // state updates: 0 the player's, 1 the guild's
    char szText[256] = {};
    int32_t nEnrolled = 0;
    int32_t nEnrollLimit = 0;

    // The record as the server sends it.
    static ActivityEntry From(const ActStateEntry& wire);
};
static_assert(sizeof(ActivityEntry) == 304, "the client reads the record by position");
static_assert(offsetof(ActivityEntry, nStartTime) == 12);
static_assert(offsetof(ActivityEntry, nOwnerKind) == 36);
static_assert(offsetof(ActivityEntry, szText) == 40);
static_assert(offsetof(ActivityEntry, nEnrolled) == 296);

// The fields of an activity entry by what they mean to the activity windows
// (the record keeps the server's word names). The shortcut bar's function
// record is such an entry too: its type is the info id, its numbers the times
// done and allowed.
namespace ActivityField {
// 1 or 2: open for joining.
inline uint32_t Kind(const ActivityEntry& entry) { return entry.wState; }
// 1: joined directly.
inline uint32_t JoinFlag(const ActivityEntry& entry) { return entry.nAllDay; }
inline int32_t TimesDone(const ActivityEntry& entry) { return int32_t(entry.nCounterA); }
// -1: unlimited.
inline int32_t TimesAllowed(const ActivityEntry& entry) { return int32_t(entry.nCounterB); }
// The nInfoID of its type-1 ActivityTypeTemplate.
inline uint32_t InfoId(const ActivityEntry& entry) { return entry.nStatePresent; }
inline uint32_t Duration(const ActivityEntry& entry) { return entry.nValue2; }
// 1: not listed.
inline uint32_t Hidden(const ActivityEntry& entry) { return entry.nOwnerKind; }
} // namespace ActivityField
