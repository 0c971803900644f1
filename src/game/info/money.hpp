#pragma once
// Money and counts as the screens write them: whole units, commas between
// groups of three digits, the sign first.

#include <cstdint>
#include <string>

namespace kelbo::game {

// Rounded half away from zero and saturated to 64 bits; NaN and the
// infinities count as 0, and a value that comes to 0 has no sign: -$1,235.
std::string format_money(double amount);

// The same figure without the dollar sign: -1,250,000.
std::string format_count(std::int64_t count);

}  // namespace kelbo::game
