#pragma once
// Strict decimal numbers in the game's own text files: ASCII digits with one
// optional leading sign and nothing else (no blanks, no separators), the
// value within the target type.

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

namespace kelbo::game {

// A "+" may lead; a "-" may lead only for a signed type.
template <std::integral T>
std::optional<T> parse_decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        if (negative && !std::is_signed_v<T>) return std::nullopt;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (const char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    if (!negative) {
        T value{};
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
        return value;
    }
    // Parse the sign with the digits so that the type's minimum fits.
    std::string buf = "-";
    buf.append(text);
    T value{};
    const auto [end, ec] = std::from_chars(buf.data(), buf.data() + buf.size(), value);
    if (ec != std::errc{} || end != buf.data() + buf.size()) return std::nullopt;
    return value;
}

}  // namespace kelbo::game
