// Numbers from outside brought into the integers that take them: a float
// of any bit pattern into each integer width, sums worked out wide.
#include "KyvNumbers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

float FloatOfBits(uint32_t bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

TEST(Numbers, AFloatOfAnyBitPatternBecomesEachInteger)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
        uint8_t u8;
    } cases[] = {
        {FloatOfBits(0x7FC00000u), 0, 0, 0, 0, 0}, // not a number
        {FloatOfBits(0xFFC00000u), 0, 0, 0, 0, 0}, // not a number, sign set
        {kInf, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX, 255},
        {-kInf, INT32_MIN, 0, INT64_MIN, 0, 0},
        {FloatOfBits(0x7F7FFFFFu), INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX, 255}, // the largest float
        {-1e30, INT32_MIN, 0, INT64_MIN, 0, 0},
        // Toward zero, as the conversion truncates.
        {-0.9, 0, 0, 0, 0, 0},
        {-1.5, -1, 0, -1, 0, 0},
        {254.99, 254, 254, 254, 254, 254},
        {255.5, 255, 255, 255, 255, 255},
        {256.0, 256, 256, 256, 256, 255},
        // The ends of the ranges and just past them.
        {2147483647.5, INT32_MAX, 2147483647u, 2147483647, 2147483647u, 255},
        {2147483648.0, INT32_MAX, 2147483648u, 2147483648, 2147483648u, 255},
        {-2147483648.0, INT32_MIN, 0, -2147483648LL, 0, 0},
        {-2147483649.0, INT32_MIN, 0, -2147483649LL, 0, 0},
        {4294967295.5, INT32_MAX, UINT32_MAX, 4294967295LL, 4294967295u, 255},
        {4294967296.0, INT32_MAX, UINT32_MAX, 4294967296LL, 4294967296u, 255},
        {9223372036854774784.0, INT32_MAX, UINT32_MAX, 9223372036854774784LL, 9223372036854774784u, 255},
        {9223372036854775808.0, INT32_MAX, UINT32_MAX, INT64_MAX, 9223372036854775808u, 255},
        {-9223372036854775808.0, INT32_MIN, 0, INT64_MIN, 0, 0},
        {18446744073709551616.0, INT32_MAX, UINT32_MAX, INT64_MAX, UINT64_MAX, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(SaturateCast<int32_t>(c.value), c.i32);
        EXPECT_EQ(SaturateCast<uint32_t>(c.value), c.u32);
        EXPECT_EQ(SaturateCast<int64_t>(c.value), c.i64);
        EXPECT_EQ(SaturateCast<uint64_t>(c.value), c.u64);
        EXPECT_EQ(SaturateCast<uint8_t>(c.value), c.u8);
    }
    // A float argument as it stands.
    EXPECT_EQ(SaturateCast<int32_t>(3.9f), 3);
    EXPECT_EQ(SaturateCast<int32_t>(2147483648.0f), INT32_MAX);
}

TEST(Numbers, SumsStopAtTheEndsOfTheirRange)
{
    EXPECT_EQ(Clamp32(int64_t(INT32_MIN) - 30), INT32_MIN);
    EXPECT_EQ(Clamp32(int64_t(INT32_MAX) + INT32_MAX), INT32_MAX);
    EXPECT_EQ(Clamp32(-5), -5);
    EXPECT_EQ(SaturateAdd(INT64_MAX, INT64_MAX), INT64_MAX);
    EXPECT_EQ(SaturateAdd(INT64_MIN, -1), INT64_MIN);
    EXPECT_EQ(SaturateAdd(INT64_MAX, INT64_MIN), -1);
    EXPECT_EQ(SaturateAdd(40, 2), 42);
}

} // namespace
