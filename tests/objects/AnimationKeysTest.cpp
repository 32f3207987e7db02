// Animation key records: interned names and the fixed key tables.
#include <gtest/gtest.h>

#include "AnimationKeys.h"

namespace {

// Number 0 is kept for "no name": a null or empty string interns to 0, and 0 reads back as a null
// pointer. The number of a real name stays the same however often it is interned, so records can
// be compared by number instead of by text.
TEST(AnimationKeys, InternedNamesAreNumberedOnceAndReadBack)
{
    const uint32_t first = InternAnimationName("keytest_a");
    EXPECT_NE(first, 0u);
    EXPECT_EQ(InternAnimationName("keytest_a"), first);
    EXPECT_NE(InternAnimationName("keytest_b"), first);
    EXPECT_STREQ(GetInternedAnimationName(first), "keytest_a");
    EXPECT_EQ(InternAnimationName(nullptr), 0u);
    EXPECT_EQ(InternAnimationName(""), 0u);
    EXPECT_EQ(GetInternedAnimationName(0), nullptr);
    EXPECT_EQ(GetInternedAnimationName(0xFFFFFFFFu), nullptr) << "an unknown number reads as no name";
}

TEST(AnimationKeys, StandAndRideKeys)
{
    const AnimationKeyRecord& stand = GetStandKey();
    EXPECT_EQ(stand.nMode, 21u);
    EXPECT_STREQ(GetInternedAnimationName(stand.nFirstName), "stand");
    EXPECT_EQ(stand.nSecondName, 0u);
    EXPECT_EQ(stand.nValue, 0);

    struct Row {
        int32_t code;
        uint32_t flags;
        const char* name;
        int32_t duration;
    };
    // Code 0 has a record with no name, no flags and no duration, while codes outside 0 to 13 have
    // no record at all. A caller must therefore check for a null record and for a null name
    // separately.
    const Row rows[] = {
        {0, 0, nullptr, 0},           {1, 5, "riderun", 0},         {2, 5, "riderun", 0},
        {3, 21, "ridestand", 0},      {4, 4, "ridejump", 800},      {5, 4, "ridejump", 800},
        {6, 5, "ridejump", 800},      {7, 4, "ridefall", 500},      {8, 4, "ridejumpland", 700},
        {9, 4, "ridejumprun", 700},   {10, 21, "ridestand", 0},     {11, 21, "ridestand", 0},
        {12, 21, "ridestand", 0},     {13, 5, "ridestand", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const AnimationKeyRecord* key = GetRideKey(row.code);
        // Stops the test here, because the checks below read through the pointer.
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->nMode, row.flags);
        // EXPECT_STREQ takes two null pointers as equal, so row 0 passes only when nFirstName
        // reads back as no name.
        EXPECT_STREQ(GetInternedAnimationName(key->nFirstName), row.name);
        EXPECT_EQ(key->nSecondName, 0u);
        EXPECT_EQ(key->nValue, row.duration);
    }
    EXPECT_EQ(GetRideKey(14), nullptr);
    EXPECT_EQ(GetRideKey(-1), nullptr);
}

} // namespace
