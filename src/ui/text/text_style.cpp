/*
 * Maps a size class to a base size, scales and rounds it, and picks weight, family index and
 * capitals by the class range. The family index becomes a font name only when paired with a
 * script, which a language tag selects. No state is kept, so the calls need no set order.
 */
#include "ui/text/text_style.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelbo::ui {
namespace {

// Base sizes of size classes 1 to 10; class 0 uses 8, classes above 10 the last.
constexpr std::array<float, 10> kSizeClassBase = {6, 8, 14, 24, 10, 12, 11, 13, 46, 46};

// Rows follow the values of FontScript and columns the family indices 0 to 3 that text_style
// gives, so reordering either changes the fonts drawn.
constexpr std::array<std::array<std::string_view, 4>, 3> kFamilies = {{
    {"Cinzel", "Libre Franklin", "Anton", "Dancing Script"},
    {"Cormorant SC", "Libre Franklin", "Oswald", "Marck Script"},
    {"Noto Sans SC", "Noto Sans SC", "Noto Sans SC", "Noto Sans SC"},
}};

// Products in single precision: 10 x 1.65f is exactly 16.5 there and rounds
// up to 17, where double precision would give 16.4999... and 16.
TextStyle style_of(float size, std::uint16_t weight, std::uint8_t family, bool uppercase) {
    return TextStyle{std::round(size), weight, family, uppercase, false};
}

}  // namespace

TextStyle text_style(std::uint8_t size_class) {
    const float base =
        size_class == 0 ? 8.0f : kSizeClassBase[std::min<std::size_t>(size_class, 10) - 1];
    // The floor of 11 matters for class 1 alone: 6 x 1.65 is 9.9 and becomes 11.
    if (size_class <= 6) return style_of(std::max(base * 1.65f, 11.0f), 700, 0, false);
    if (size_class == 7) return style_of(base * 1.7f, 400, 3, false);
    if (size_class == 8) return style_of(base * 1.3f, 400, 1, false);
    return style_of(base * 1.15f, 400, 2, true);
}

TextStyle text_style(std::uint8_t size_class, float size) {
    TextStyle style = text_style(size_class);
    // Taken as given, without the rounding or the floor of 11.
    style.size = size;
    return style;
}

std::string_view font_family_name(FontScript script, std::uint8_t family) {
    const auto row = static_cast<std::size_t>(script);
    if (row >= kFamilies.size() || family >= kFamilies[row].size()) return kFamilies[0][0];
    return kFamilies[row][family];
}

FontScript font_script_for_language(std::string_view tag) {
    const std::size_t sep = tag.find_first_of("-_");
    const std::string_view primary = sep == std::string_view::npos ? tag : tag.substr(0, sep);
    // Matching is case-sensitive and on two letters, so "zho" and "RU" both give Latin.
    if (primary.size() != 2) return FontScript::Latin;
    for (std::string_view p : {"ru", "uk", "bg", "sr", "be", "mk"})
        if (primary == p) return FontScript::Cyrillic;
    for (std::string_view p : {"zh", "ja", "ko"})
        if (primary == p) return FontScript::Cjk;
    return FontScript::Latin;
}

}  // namespace kelbo::ui
