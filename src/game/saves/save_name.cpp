/*
 * Makes file stems for saves and recognises those of autosaves. A typed name is mapped character
 * by character, trimmed, cut to length, and then checked against the reserved names, which must
 * come last because the earlier steps can produce one.
 */
#include "game/saves/save_name.hpp"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "formats/text/ascii.hpp"
#include "game/saves/decimal.hpp"
#include "game/saves/unicode_text.hpp"

namespace kelbo::game {

namespace {

constexpr std::u32string_view KEPT_MARKS = U" -_.()#&',!+@=";

constexpr std::string_view AUTOSAVE_PREFIX = "autosave-";

std::u32string_view trim_dots(std::u32string_view s) {
    while (!s.empty() && s.front() == U'.')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == U'.')
        s.remove_suffix(1);
    return s;
}

// Expects lower case and compares the whole stem: "com1" matches, "com0" and "com10" do not.
bool is_device_name(std::string_view lower) {
    for (std::string_view device : {"con", "prn", "aux", "nul"})
        if (lower == device) return true;
    if (lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")))
        return lower[3] >= '1' && lower[3] <= '9';
    return false;
}

}  // namespace

char32_t save_name_char(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')) return c;
    if (c < 0x80) return KEPT_MARKS.find(c) != std::u32string_view::npos ? c : U'_';
    return is_alphabetic(c) || is_numeric(c) ? c : U'_';
}

std::string sanitize_save_name(std::string_view typed) {
    std::u32string mapped = utf8_decode(typed);
    std::transform(mapped.begin(), mapped.end(), mapped.begin(), save_name_char);
    // Spaces go first to expose outer dots, then again for what the dots hid: " .. My game. "
    // becomes "My game".
    std::u32string_view s = trim_white_space(trim_dots(trim_white_space(mapped)));
    // The limit counts code points, not bytes. The cut can end on a space, hence another trim.
    s = trim_white_space(s.substr(0, SAVE_NAME_MAX_CHARS));
    std::string stem = s.empty() ? std::string("save") : utf8_encode(s);
    const std::string lower = formats::ascii_lower(stem);
    // "quicksave" stays: typed in the browser it writes the quick save.
    if (parse_autosave_number(lower) || is_device_name(lower)) stem += "_";
    return stem;
}

std::optional<std::uint32_t> parse_autosave_number(std::string_view stem) {
    if (!stem.starts_with(AUTOSAVE_PREFIX)) return std::nullopt;
    return parse_decimal<std::uint32_t>(stem.substr(AUTOSAVE_PREFIX.size()));
}

std::string autosave_stem(std::uint32_t number) {
    // Pads 7 to "0007"; 12345 keeps its five digits.
    return fmt::format("{}{:04}", AUTOSAVE_PREFIX, number);
}

}  // namespace kelbo::game
