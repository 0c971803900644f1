#pragma once
// Saturating conversion of floating-point values to integers: values beyond
// the target range give its nearest end, NaN gives 0. Every float-to-integer
// conversion of the game goes through this so that no conversion is undefined
// and all machines agree.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace kelbo::formats {

template <std::integral I, std::floating_point F>
constexpr I saturating_cast(F value) {
    if (value != value) return 0;  // NaN
    // Compare in the float type against bounds that are exactly representable.
    constexpr F lo = static_cast<F>(std::numeric_limits<I>::min());
    // max + 1 is a power of two, exact in any binary float type.
    constexpr F hi_excl = static_cast<F>(std::numeric_limits<I>::max() / 2 + 1) * F(2);
    if (value <= lo) return std::numeric_limits<I>::min();
    if (value >= hi_excl) return std::numeric_limits<I>::max();
    return static_cast<I>(value);  // truncates toward zero, in range
}

// A signed 128-bit integer (a compiler extension; wide fixed-point arithmetic
// needs it).
__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// The same for a signed 128-bit target: truncation toward zero, NaN -> 0,
// values at or beyond +-2^127 give the largest or smallest value.
constexpr Int128 saturating_cast_i128(double value) {
    if (value != value) return 0;
    constexpr double two_127 = 170141183460469231731687303715884105728.0;
    if (value <= -two_127) return static_cast<Int128>(UInt128{1} << 127);
    if (value >= two_127) return static_cast<Int128>((UInt128{1} << 127) - 1);
    return static_cast<Int128>(value);
}

// Truncation toward zero to 32 bits, saturating at their limits.
constexpr std::int32_t trunc_i32(double value) {
    return saturating_cast<std::int32_t>(value);
}

// Truncation toward zero, saturating at the 64-bit limits, keeping the low
// 32 bits: the town growth arithmetic wraps this way.
constexpr std::int32_t trunc_low_i32(double value) {
    return static_cast<std::int32_t>(saturating_cast<std::int64_t>(value));
}

// Rounds to the nearest integer, halves away from zero, then saturates.
template <std::integral I, std::floating_point F>
I saturating_round(F value) {
    return saturating_cast<I>(std::round(value));
}

}  // namespace kelbo::formats
