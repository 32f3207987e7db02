// Numbers from outside (server messages, records, data files) brought into
// the integer that takes them. A server sends any 32-bit value and any float
// bit pattern: a sum, difference or product of such values is worked out
// wide and brought back with Clamp32 or SaturateAdd, and a float becomes an
// integer only through SaturateCast.
#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

// A sum or difference worked out wide, brought back into the 32-bit range.
inline constexpr int32_t Clamp32(int64_t value)
{
    return value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
}

// A float as the integer type T: truncated toward zero as the conversion
// does, a value beyond T's range (an infinity too) stops at the end it is
// beyond, and not-a-number is 0.
template <class T>
constexpr T SaturateCast(double value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>, "an integer type");
    using Limits = std::numeric_limits<T>;
    // Both ends are exact in a double: 0 or -2^(n-1) below, 2^(n-1) or 2^n
    // just above the largest value (its double rounds up to it).
    constexpr double kLow = double(Limits::min());
    constexpr double kAbove = double(Limits::max()) + 1.0;
    if (value != value)
        return 0;
    if (value <= kLow)
        return Limits::min();
    if (value >= kAbove)
        return Limits::max();
    return T(value);
}

// a + b, stopped at the ends of the 64-bit range instead of wrapping.
inline constexpr int64_t SaturateAdd(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return a < 0 ? INT64_MIN : INT64_MAX;
    return sum;
}
