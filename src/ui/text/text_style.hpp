#pragma once
// Text styles by size class and the font families of each script. Screens
// never name fonts or pixel sizes: they ask for the style of a role and the
// family index is resolved against the current language's script when drawn.

#include <cstdint>
#include <string_view>

namespace kelbo::ui {

struct TextStyle {
    float size = 0.0f;           // logical units (pixels at UI scale 100)
    std::uint16_t weight = 400;  // 400 regular, 700 bold
    std::uint8_t family = 0;     // 0..3 into the current script's families
    bool uppercase = false;
    bool shadow = false;  // drawn with the theme's shadow colour
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

enum class FontScript : std::uint8_t { Latin = 0, Cyrillic = 1, Cjk = 2 };

// The style of a size class (0 body text ... 9 and above headline capitals).
TextStyle text_style(std::uint8_t size_class);
// The same style at another size, for screens that lay out their own sizes.
TextStyle text_style(std::uint8_t size_class, float size);

// The family name of a family index in a script. Indices beyond the table
// (no style gives them) fall back to family 0 of the Latin row.
std::string_view font_family_name(FontScript script, std::uint8_t family);

// The script whose fonts suit a language tag such as "ru_RU" or "zh-CN".
FontScript font_script_for_language(std::string_view tag);

}  // namespace kelbo::ui
