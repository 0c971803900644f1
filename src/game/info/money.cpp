#include "game/info/money.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace kelbo::game {
namespace {

// The closest 64-bit integer, saturating; 0 for what is not finite.
std::int64_t money_whole_units(double amount) {
    if (!std::isfinite(amount)) return 0;
    const double r = std::round(amount);
    // 2^63 is the first double above the largest i64.
    if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

std::string money_grouped_magnitude(std::int64_t v) {
    // The magnitude as unsigned: that of the least i64 does not fit i64.
    std::uint64_t m =
        v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    std::string digits = std::to_string(m);
    std::string out;
    const std::size_t n = digits.size();
    out.reserve(n + n / 3);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

}  // namespace

std::string format_money(double amount) {
    const std::int64_t v = money_whole_units(amount);
    return (v < 0 ? "-$" : "$") + money_grouped_magnitude(v);
}

std::string format_count(std::int64_t count) {
    // Through the double, as the money text goes, so both agree on the
    // figures beyond 2^53.
    std::string text = format_money(static_cast<double>(count));
    std::erase(text, '$');
    return text;
}

std::string format_fixed(double value, int decimals) {
    char text[400];
    const int n = std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return n > 0 ? std::string(text,
                               std::min<std::size_t>(static_cast<std::size_t>(n), sizeof text - 1))
                 : std::string();
}

std::string format_tenths(double value) {
    return format_fixed(std::isfinite(value) ? value : 0.0, 1);
}

std::string format_cents(double amount) {
    return "$" + format_fixed(amount, 2);
}

}  // namespace kelbo::game
