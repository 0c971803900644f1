#pragma once
// Saturating conversion of floating-point values to integers: values beyond
// the target range give its nearest end, NaN gives 0. Every float-to-integer
// conversion of the game goes through this so that no conversion is undefined
// and all machines agree.

#include <cmath>
#include <concepts>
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

// Rounds to the nearest integer, halves away from zero, then saturates.
template <std::integral I, std::floating_point F>
I saturating_round(F value) {
    return saturating_cast<I>(std::round(value));
}

}  // namespace kelbo::formats
