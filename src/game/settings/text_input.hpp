#pragma once
// Typing into the interface's text lines: the characters that are kept, the
// length rules checked before text is added, and the letter shortcuts.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelbo::game {

// The text without the control characters U+0000..U+001F, U+007F and
// U+0080..U+009F.
std::string filter_typed_text(std::string_view text);

// Adds the filtered text whole while `line` has fewer than `max_chars`
// characters; true when anything was added.
bool append_within_chars(std::string& line, std::string_view text, std::size_t max_chars);

// Adds the filtered text one character at a time while `line` is shorter
// than `max_bytes` bytes, so a multi-byte character may end past the limit.
bool append_within_bytes(std::string& line, std::string_view text, std::size_t max_bytes);

// Removes the last character (not byte); an empty line stays empty.
void remove_last_char(std::string& line);

// The character as a letter shortcut: letters and digits of any script,
// never with Control held.
std::optional<char32_t> shortcut_char(std::optional<char32_t> c, bool ctrl);

}  // namespace kelbo::game
