#pragma once
// Counts taken from measures: floored, saturated at the limits of the count
// type, and 0 for a measure that is not a number or not positive.

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelbo::game {

inline std::uint64_t count_of(float v) {
    if (!(v > 0)) return 0;
    const float f = std::floor(v);
    if (f >= 18446744073709551616.0f) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(f);
}

}  // namespace kelbo::game
