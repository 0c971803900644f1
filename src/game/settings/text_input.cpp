/*
 * Edits lines of UTF-8 text by code point, so that removing or adding a character does not split
 * its bytes; typed text loses its control characters before either append function adds it.
 */
#include "game/settings/text_input.hpp"

#include "game/saves/unicode_text.hpp"

namespace kelbo::game {
namespace {

bool is_control(char32_t c) {
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

std::string filter_typed_text(std::string_view text) {
    std::u32string kept;
    for (char32_t c : utf8_decode(text))
        if (!is_control(c)) kept.push_back(c);
    return utf8_encode(kept);
}

bool append_within_chars(std::string& line, std::string_view text, std::size_t max_chars) {
    const std::string add = filter_typed_text(text);
    // Only the old length is checked: with a limit of 10, a line of 9 characters accepts 5 more
    // and ends at 14.
    if (add.empty() || utf8_decode(line).size() >= max_chars) return false;
    line += add;
    return true;
}

bool append_within_bytes(std::string& line, std::string_view text, std::size_t max_bytes) {
    bool added = false;
    for (char32_t c : utf8_decode(filter_typed_text(text))) {
        // Checked before each character: with a limit of 4, a line of 3 bytes still takes a
        // two-byte character and ends at 5.
        if (line.size() >= max_bytes) break;
        line += utf8_encode(std::u32string(1, c));
        added = true;
    }
    return added;
}

void remove_last_char(std::string& line) {
    std::u32string chars = utf8_decode(line);
    if (chars.empty()) return;
    chars.pop_back();
    line = utf8_encode(chars);
}

std::optional<char32_t> shortcut_char(std::optional<char32_t> c, bool ctrl) {
    if (!c || ctrl) return std::nullopt;
    if (is_alphabetic(*c) || is_numeric(*c)) return c;
    return std::nullopt;
}

}  // namespace kelbo::game
