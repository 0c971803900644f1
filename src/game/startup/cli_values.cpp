/*
 * Converts the text of command-line values into integers, floats, points and sizes, and returns
 * either the value or a short reason for the refusal. The integer and float parsers check the
 * whole syntax themselves before calling `std::from_chars`, which would otherwise stop quietly at
 * the first unsuitable character. Points and zooms are built on the float parser with a range
 * check, sizes on `parse_unsigned`. White space is trimmed only around the two coordinates of a
 * point.
 */
#include "game/startup/cli_values.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "formats/text/ascii.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {
namespace {

constexpr std::string_view EMPTY_INT = "cannot parse integer from empty string";
constexpr std::string_view BAD_DIGIT = "invalid digit found in string";
constexpr std::string_view TOO_LARGE = "number too large to fit in target type";
constexpr std::string_view TOO_SMALL = "number too small to fit in target type";
constexpr std::string_view EMPTY_FLOAT = "cannot parse float from empty string";
constexpr std::string_view BAD_FLOAT = "invalid float literal";

// False for the empty text too, so a lone "+" is refused as an invalid digit, as is a second sign
// or a space.
bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The result converts to `std::expected` of any value type, so all parsers here can return it
// directly.
std::unexpected<std::string> refuse(std::string_view reason) {
    return std::unexpected(std::string(reason));
}

}  // namespace

// Accepts a leading "+" but no "-": "+5" gives 5, while "-5" is an invalid digit. A number above
// `max` is refused without naming the limit.
std::expected<std::uint64_t, std::string> parse_unsigned(std::string_view text, std::uint64_t max) {
    if (text.empty()) return refuse(EMPTY_INT);
    std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    if (!all_digits(digits)) return refuse(BAD_DIGIT);
    std::uint64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // On overflow `from_chars` leaves `value` at 0, which would pass the comparison with `max`, so
    // the error code must be tested as well.
    if (ec == std::errc::result_out_of_range || value > max) return refuse(TOO_LARGE);
    (void)end;
    return value;
}

// Unlike `parse_unsigned` it reads negative numbers and names the range in its refusal: with `max`
// 255, "256" gives "256 is not in 0..=255" and "-1" gives "-1 is not in 0..=255". Since the number
// must also fit a signed 64-bit integer, a larger `max` has no further effect.
std::expected<std::uint64_t, std::string> parse_ranged(std::string_view text, std::uint64_t max) {
    if (text.empty()) return refuse(EMPTY_INT);
    const bool negative = text.front() == '-';
    std::string_view digits = (negative || text.front() == '+') ? text.substr(1) : text;
    if (!all_digits(digits)) return refuse(BAD_DIGIT);
    // Read as a signed 64-bit number first, as the type of the whole reading.
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    (void)end;
    constexpr std::uint64_t i64_max =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        // The smallest signed 64-bit number has a magnitude one above the largest, hence the + 1.
        // Anything beyond it is too small for the type, not merely out of range.
        if (ec == std::errc::result_out_of_range || magnitude > i64_max + 1)
            return refuse(TOO_SMALL);
        // "-0" is zero and lies in the range.
        if (magnitude == 0) return 0;
        return std::unexpected(fmt::format("-{} is not in 0..={}", digits, max));
    }
    if (ec == std::errc::result_out_of_range || magnitude > i64_max) return refuse(TOO_LARGE);
    if (magnitude > max) return std::unexpected(fmt::format("{} is not in 0..={}", magnitude, max));
    return magnitude;
}

// Takes the sign off first, because `from_chars` accepts no "+", and multiplies it back in at the
// end. Infinity and NaN are accepted here in any letter case; callers that want a bounded number
// use `parse_float_within`.
std::expected<float, std::string> parse_float(std::string_view text) {
    if (text.empty()) return refuse(EMPTY_FLOAT);
    const bool negative = text.front() == '-';
    std::string_view body = (negative || text.front() == '+') ? text.substr(1) : text;
    const float sign = negative ? -1.0f : 1.0f;
    if (formats::equal_ignoring_ascii_case(body, "inf") ||
        formats::equal_ignoring_ascii_case(body, "infinity"))
        return sign * std::numeric_limits<float>::infinity();
    if (formats::equal_ignoring_ascii_case(body, "nan"))
        return std::numeric_limits<float>::quiet_NaN();
    // digits [. digits] [e [sign] digits], with digits on one side of the point at least.
    std::size_t i = 0;
    auto digits_run = [&] {
        const std::size_t start = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9')
            ++i;
        return i - start;
    };
    std::size_t mantissa = digits_run();
    if (i < body.size() && body[i] == '.') {
        ++i;
        mantissa += digits_run();
    }
    // `mantissa` counts the digits on both sides of the point, so "5." and ".5" pass, while "."
    // and "e5" are refused.
    if (mantissa == 0) return refuse(BAD_FLOAT);
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        if (digits_run() == 0) return refuse(BAD_FLOAT);
    }
    // Catches what follows a complete number, as in "1.5x", and leaves the syntax settled before
    // the conversion.
    if (i != body.size()) return refuse(BAD_FLOAT);
    float value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    (void)end;
    // `from_chars` does not store a result in this case, so one is chosen here: 1e60 becomes
    // infinity and 1e-60 becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Too large rounds to infinity, too small to zero.
        const auto e = body.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < body.size() && body[e + 1] == '-';
        value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    }
    return sign * value;
}

// A float that must lie within min..=max; a NaN lies nowhere.
std::expected<float, std::string> parse_float_within(std::string_view text, float min, float max) {
    auto value = parse_float(text);
    if (!value) return value;
    // Written as a negated "inside" test because comparisons with NaN are false; testing for
    // "below or above" would let NaN through.
    if (!(*value >= min && *value <= max))
        return std::unexpected(fmt::format("{} is not in {}..={}", text, min, max));
    return value;
}

// Splits at the first comma, so "3, 4" gives 3 and 4, while "1,2,3" fails on the second part
// "2,3".
std::expected<Point, std::string> parse_point(std::string_view text) {
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return refuse("expected X,Y");
    auto x = parse_float_within(trim_white_space(text.substr(0, comma)), -POINT_LIMIT, POINT_LIMIT);
    if (!x) return std::unexpected(x.error());
    auto y =
        parse_float_within(trim_white_space(text.substr(comma + 1)), -POINT_LIMIT, POINT_LIMIT);
    if (!y) return std::unexpected(y.error());
    return Point{*x, *y};
}

std::expected<float, std::string> parse_zoom(std::string_view text) {
    return parse_float_within(text, ZOOM_MIN, ZOOM_MAX);
}

// The separator is a lower-case x. In "1920x1080x2" the height would be "1080x2", which is refused
// as an invalid digit.
std::expected<Size, std::string> parse_size(std::string_view text) {
    const auto x = text.find('x');
    if (x == std::string_view::npos) return refuse("expected WIDTHxHEIGHT");
    constexpr std::uint64_t u32_max = std::numeric_limits<std::uint32_t>::max();
    auto w = parse_unsigned(text.substr(0, x), u32_max);
    if (!w) return std::unexpected(w.error());
    auto h = parse_unsigned(text.substr(x + 1), u32_max);
    if (!h) return std::unexpected(h.error());
    // Zero passes `parse_unsigned`, so an empty picture such as "0x600" has to be refused
    // separately.
    if (*w == 0 || *h == 0) return refuse("size must be non-zero");
    return Size{static_cast<std::uint32_t>(*w), static_cast<std::uint32_t>(*h)};
}

}  // namespace kelbo::game
