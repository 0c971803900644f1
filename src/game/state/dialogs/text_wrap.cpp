/*
 * Lays text out by characters, not bytes: UTF-8 is decoded first and each finished line is encoded
 * again. Wrapping splits the text at line feeds and fills each piece on its own, so paragraphs
 * never run together. The spacing of rule texts is a single pass that compares each character with
 * the one before it.
 */
#include "game/state/dialogs/text_wrap.hpp"

#include "game/saves/unicode_text.hpp"

namespace kelbo::game {
namespace {

// The narrowest room a line gets, whatever the caller asks for.
constexpr std::uint64_t WRAP_MIN_WIDTH = 8;

// Fills lines greedily; the pending line never exceeds w characters. A piece without any word
// still adds one empty line, which is how blank lines between paragraphs survive.
void wrap_piece(std::u32string_view piece, std::uint64_t w, std::vector<std::string>& out) {
    std::u32string line;
    std::size_t i = 0;
    while (i < piece.size()) {
        if (is_white_space(piece[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < piece.size() && !is_white_space(piece[end]))
            ++end;
        std::u32string_view word = piece.substr(i, end - i);
        i = end;
        // The 1 is the joining space: with w = 10, a line of 8 characters still takes a word of 1
        // but not one of 2.
        if (!line.empty() && line.size() + 1 + word.size() > w) {
            out.emplace_back();
            chars_to_string(line, out.back());
            line.clear();
        }
        if (word.size() <= w) {
            if (!line.empty()) line.push_back(U' ');
            line.append(word);
            continue;
        }
        // The pending line has already been flushed, since a word this long cannot fit behind it.
        // With w = 8, "locomotives" gives the line "locomoti", and "ves" starts the next one,
        // where further words may join it.
        while (word.size() > w) {
            out.emplace_back();
            chars_to_string(word.substr(0, w), out.back());
            word.remove_prefix(w);
        }
        line.assign(word);
    }
    out.emplace_back();
    chars_to_string(line, out.back());
}

bool is_comparison(char32_t c) {
    return c == U'<' || c == U'=' || c == U'>';
}

bool upper_letter(char32_t c) {
    return (c >= U'A' && c <= U'Z') || (c >= 0xC0 && is_upper_case(c));
}

bool lower_letter(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= 0xAA && is_lower_case(c));
}

}  // namespace

void chars_to_string(std::u32string_view chars, std::string& text) {
    text += utf8_encode(chars);
}

std::vector<std::string> wrap_text(std::string_view text, std::uint64_t max_chars) {
    const std::uint64_t w = max_chars > WRAP_MIN_WIDTH ? max_chars : WRAP_MIN_WIDTH;
    const std::u32string chars = utf8_decode(text);
    std::vector<std::string> out;
    std::u32string_view rest = chars;
    while (true) {
        const std::size_t feed = rest.find(U'\n');
        wrap_piece(rest.substr(0, feed), w, out);
        if (feed == std::u32string_view::npos) break;
        rest.remove_prefix(feed + 1);
    }
    // Trailing empty lines are dropped, but the first line stays, so an empty text still gives one
    // line.
    while (out.size() > 1 && out.back().empty())
        out.pop_back();
    return out;
}

std::string spaced_rule_text(std::string_view text) {
    std::u32string out;
    // Starts as a space so that a sign or capital at the very beginning gets none put before it.
    char32_t p = U' ';
    for (const char32_t c : utf8_decode(text)) {
        if (is_white_space(c)) {
            if (out.empty() || out.back() != U' ') out.push_back(U' ');
            p = U' ';
            continue;
        }
        // True only on entering or leaving a run of signs, which keeps ">=" together: in
        // "Cash>=10" it holds at ">" and at "1", but not at "=". No space is added after an
        // existing one, after "(" or before ")".
        const bool sign_edge = is_comparison(p) != is_comparison(c);
        const bool sign_space = sign_edge && p != U' ' && p != U'(' && c != U')';
        if (sign_space || (upper_letter(c) && lower_letter(p))) out.push_back(U' ');
        out.push_back(c);
        p = c;
    }
    return trim_white_space(utf8_encode(out));
}

}  // namespace kelbo::game
