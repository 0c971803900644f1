#pragma once
// A bounds check run on every TOML text before the TOML reader sees it.
//
// The reader descends recursively into dotted keys and nested arrays and
// inline tables, so a hostile file of a few kilobytes (one key of 30,000
// parts, or 30,000 opening brackets) would exhaust the stack. Settings and
// translation files are small and shallow; anything beyond these limits is
// refused with a message that names the line.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace kelbo::formats {

// Translation files may carry every text of the game.
inline constexpr std::size_t TOML_TEXT_MAX_BYTES = std::size_t{4} << 20;
// Settings and save descriptions are a few kilobytes; the reader takes some
// thirty times a text's length in memory, so they are held to far less.
inline constexpr std::size_t TOML_SETTINGS_MAX_BYTES = std::size_t{1} << 20;

struct TomlLimits {
    std::size_t max_bytes = TOML_TEXT_MAX_BYTES;  // whole text
    std::size_t max_key_parts = 32;               // parts of one dotted key or table header
    std::size_t max_nesting = 32;                 // arrays and inline tables inside each other
};

inline constexpr TomlLimits SETTINGS_TOML_LIMITS{.max_bytes = TOML_SETTINGS_MAX_BYTES};

struct TomlBoundsError {
    enum class Kind : std::uint8_t { TooLarge, KeyTooDeep, NestedTooDeep };
    Kind kind = Kind::TooLarge;
    std::uint64_t line = 0;   // 1-based; 0 for TooLarge
    std::uint64_t found = 0;  // bytes, key parts or nesting depth
    std::uint64_t limit = 0;

    std::string message() const;
    friend bool operator==(const TomlBoundsError&, const TomlBoundsError&) = default;
};

// The refusal of a file of `size` bytes, larger than `limit`: a reader
// that stops at limit + 1 bytes names the file's own size with it.
TomlBoundsError toml_too_large(std::uint64_t size, std::size_t limit);

// Scans the text as TOML lexically (strings, comments, keys, brackets) and
// reports the first limit it exceeds. It does not validate the text: a text
// that passes may still be refused by the reader with its own message.
std::expected<void, TomlBoundsError> toml_check_bounds(std::string_view text,
                                                       const TomlLimits& limits = {});

}  // namespace kelbo::formats
