#pragma once
// The checks that turn the text of one command-line value into its typed
// value, each refusal with the reason the player is shown.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace kelbo::game {

struct Point {
    float x = 0;
    float y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// The largest magnitude of a point's coordinates: every whole number of
// pixels or tiles up to it is exact in a float.
inline constexpr float POINT_LIMIT = 16777216.0f;
// The range of the view's zoom, in pixels per native pixel.
inline constexpr float ZOOM_MIN = 0.001f;
inline constexpr float ZOOM_MAX = 1000.0f;

// "X,Y": split at the first comma, each side trimmed and read as a float
// that must be finite and within -POINT_LIMIT..=POINT_LIMIT.
std::expected<Point, std::string> parse_point(std::string_view text);
// A float within ZOOM_MIN..=ZOOM_MAX (not infinite, not NaN).
std::expected<float, std::string> parse_zoom(std::string_view text);
// "WIDTHxHEIGHT": split at the first lowercase x, both sides unsigned, not 0.
std::expected<Size, std::string> parse_size(std::string_view text);

// An optional "+" and decimal digits, nothing else.
std::expected<std::uint64_t, std::string> parse_unsigned(std::string_view text, std::uint64_t max);
// A signed 64-bit decimal that must then lie within 0..max.
std::expected<std::uint64_t, std::string> parse_ranged(std::string_view text, std::uint64_t max);
// Decimal or exponent form, or inf, infinity and nan in any case, signed.
std::expected<float, std::string> parse_float(std::string_view text);

}  // namespace kelbo::game
