#pragma once
// Long texts laid out as lines of a fixed number of characters before the
// toolkit draws them, and the spacing that makes a compact scenario condition
// readable. Pure functions on UTF-8 text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelbo::game {

// The text broken into lines of at most `max_chars` characters (at least 8
// of room), at white space; line feeds are kept, longer words are cut.
// Always at least one line.
std::vector<std::string> wrap_text(std::string_view text, std::uint64_t max_chars);

// Appends the characters to the text in UTF-8.
void chars_to_string(std::u32string_view chars, std::string& text);

// "CompanyCash>=1000000" as "Company Cash >= 1000000": comparison signs
// spaced as a group, a space between a lower-case and an upper-case letter,
// white space runs as one space, trimmed.
std::string spaced_rule_text(std::string_view text);

}  // namespace kelbo::game
