#pragma once
// UTF-8 text and the few Unicode rules the game's own files need: full
// lower-casing, the Alphabetic and Numeric properties and white space. The
// character data comes from ICU so that every character is judged alike.

#include <filesystem>
#include <string>
#include <string_view>

#include "formats/text/utf8.hpp"

namespace kelbo::game {

// Checking, decoding and encoding UTF-8 live with the file formats; the
// game's many callers use them by these names.
using formats::is_valid_utf8;
using formats::utf8_decode;
using formats::utf8_encode;

// Full Unicode lower-casing, independent of the user's locale.
std::string lower_case(std::string_view text);

bool is_alphabetic(char32_t c);
// General categories Nd, Nl and No.
bool is_numeric(char32_t c);
bool is_white_space(char32_t c);
// The Uppercase and Lowercase properties.
bool is_upper_case(char32_t c);
bool is_lower_case(char32_t c);

// The text without Unicode white space at either end; of UTF-8 text, with
// what is broken repaired.
std::string trim_white_space(std::string_view text);
std::u32string_view trim_white_space(std::u32string_view chars);

// A path from UTF-8 text, and a path's text as UTF-8 (invalid parts
// replaced), the same on every system.
std::filesystem::path path_from_utf8(std::string_view text);
std::string path_utf8(const std::filesystem::path& path);

}  // namespace kelbo::game
