/*
 * Turns amounts into short display text with thousands separators, and falls back to a K or M
 * suffix when the text would be wider than the caller allows.
 */
#include <fmt/format.h>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/scenario/values.hpp"

namespace kelbo::sim {

namespace {

constexpr std::size_t NO_LIMIT = 999;

std::string count_text(double x) {
    const auto n = formats::saturating_cast<std::int64_t>(x);
    if (n < 1000) return fmt::format("{}", n);
    if (n < 1000000) return fmt::format("{},{:03}", n / 1000, n % 1000);
    if (n < 1000000000)
        return fmt::format("{},{:03},{:03}", n / 1000000, n / 1000 % 1000, n % 1000);
    if (n < 1000000000000) return format_count_abbrev(x / 1000, NO_LIMIT) + ",000";
    return "Error";
}

}  // namespace

std::string format_count_abbrev(double x, std::size_t width) {
    std::string text = count_text(x);
    if (text.size() <= width) return text;
    // With width 9, 12,345,000 needs ten characters, so it becomes "12,345K". The strict
    // comparison leaves room for the suffix, and the M form is not measured again.
    std::string k = format_count_abbrev(x / 1000, NO_LIMIT);
    if (k.size() < width) return k + "K";
    return format_count_abbrev(x / 1000000, NO_LIMIT) + "M";
}

std::string format_message_money(std::int32_t v) {
    // Widened before taking the absolute value, because the lowest 32-bit number has no positive
    // 32-bit counterpart.
    const std::int64_t magnitude = std::abs(static_cast<std::int64_t>(v));
    // Formatted rather than a literal + string, which g++ 12 at -O2 takes for
    // an overlapping copy (a false -Wrestrict in every release build).
    if (v < 0) return fmt::format("-${}", format_count_abbrev(static_cast<double>(magnitude), 9));
    return fmt::format("${}", format_count_abbrev(static_cast<double>(magnitude), 10));
}

}  // namespace kelbo::sim
