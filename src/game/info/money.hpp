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

// A per-share figure: "$", then the plain value with two decimals and no
// grouping, a minus sign after the dollar: $0.50, $-1.25.
std::string format_cents(double amount);

// The plain value with that many decimals (0..9), no grouping: 8.5.
std::string format_fixed(double value, int decimals);

// A figure of the records with one decimal; NaN and the infinities, which
// only a damaged record holds, show 0.0.
std::string format_tenths(double value);

}  // namespace kelbo::game
