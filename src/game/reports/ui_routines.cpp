/*
 * Text helpers: one fills a label, one condenses a message by decoding it, squeezing its white
 * space and cutting it, and one hands an amount to format_count.
 */
#include "game/reports/ui_routines.hpp"

#include "game/info/money.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

ui::Label ui_text(std::string_view text, ui::TextStyle style, std::uint32_t colour,
                  std::uint8_t align) {
    const ui::TextAlign a = align == 1   ? ui::TextAlign::Centre
                            : align == 2 ? ui::TextAlign::Right
                                         : ui::TextAlign::Left;
    return ui::Label{std::string(text), style, colour, false, a};
}

std::string message_summary_line(std::string_view text) {
    const std::u32string chars = utf8_decode(text.substr(0, text.find("\n\n")));
    // Words joined by single spaces; the cut counts characters, never bytes,
    // so a multi-byte character is kept or dropped whole.
    std::u32string line;
    // A space is noted after a word but written only before the next one, so white space at either
    // end leaves nothing behind.
    bool gap = false;
    for (const char32_t c : chars) {
        if (is_white_space(c)) {
            gap = !line.empty();
            continue;
        }
        if (gap) line.push_back(U' ');
        gap = false;
        line.push_back(c);
    }
    if (line.size() <= SUMMARY_LINE_MAX) return utf8_encode(line);
    // 121 characters become 117 plus three dots, 120 again; white space at the cut goes, so the
    // dots follow a word.
    line.resize(SUMMARY_LINE_MAX - 3);
    while (!line.empty() && is_white_space(line.back()))
        line.pop_back();
    return utf8_encode(line) + "...";
}

std::string format_money_plain(std::int64_t amount) {
    return format_count(amount);
}

}  // namespace kelbo::game
