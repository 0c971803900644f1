#pragma once
// Small routines the screens share: the plain label, the one-line form of a
// message for the message line and money without its dollar sign for the
// amount fields.

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/text/text_style.hpp"
#include "ui/widget.hpp"

namespace kelbo::game {

// A label holding a copy of the text, unwrapped; align 0 left, 1 centre,
// 2 right (other values read as left).
ui::Label ui_text(std::string_view text, ui::TextStyle style, std::uint32_t colour,
                  std::uint8_t align);

// The longest one-line summary, in characters, before it is cut with "...".
inline constexpr std::size_t SUMMARY_LINE_MAX = 120;

// The first paragraph (up to the first blank line) with its white space
// runs made single spaces; past 120 characters its first 117 and "...".
std::string message_summary_line(std::string_view text);

// -1,250,000 for -$1,250,000.
std::string format_money_plain(std::int64_t amount);

}  // namespace kelbo::game
