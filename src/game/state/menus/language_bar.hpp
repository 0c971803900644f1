#pragma once
// The sizes of the main menu's language bar: one row of language buttons
// beside a label while the names fit at 9 units or more, else two rows under
// a centred label.

#include <cstdint>
#include <string_view>

namespace kelbo::game {

// The width of a text in em: 0.72 a character below U+2E80, 1.05 from there.
float text_em_width(std::string_view text);

struct LanguageBarLayout {
    bool two_rows = false;
    std::uint64_t per_row = 0;
    float label_width = 0;
    float button_width = 0;
    float font_size = 0;
};

// For n languages whose widest name is `name_em` em, on a window `w` wide,
// with a label of `label_em` em.
LanguageBarLayout language_bar_layout(float w, std::uint64_t n, float label_em, float name_em);

}  // namespace kelbo::game
