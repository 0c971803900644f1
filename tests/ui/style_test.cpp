/*
 * Checks text styles by size class, font families by script and language tag, and the interface
 * scale in percent, each with a table of inputs and expected results. Each row stands alone, so
 * rows can be added in any order. The scale tables dwell on the ends of the ranges, where
 * overflowing, infinite and NaN input must still land between 100 and 300.
 */
#include "ui/scale.hpp"
#include "ui/text/text_style.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

namespace {

using namespace kelbo::ui;

TEST(TextStyle, SizeClassTable) {
    struct Case {
        std::uint8_t size_class;
        float size;
        std::uint16_t weight;
        std::uint8_t family;
        bool uppercase;
    };
    // Class 1 is raised to the minimum 11; class 5 is 16.5 in single precision
    // and rounds up to 17; classes above 10 take the class 10 base.
    const Case cases[] = {
        {0, 13, 700, 0, false}, {1, 11, 700, 0, false}, {2, 13, 700, 0, false},
        {3, 23, 700, 0, false}, {4, 40, 700, 0, false}, {5, 17, 700, 0, false},
        {6, 20, 700, 0, false}, {7, 19, 400, 3, false}, {8, 17, 400, 1, false},
        {9, 53, 400, 2, true},  {10, 53, 400, 2, true}, {250, 53, 400, 2, true},
    };
    for (const Case& c : cases) {
        // Widened to int because a uint8_t would be printed as a character.
        SCOPED_TRACE(int{c.size_class});
        const TextStyle s = text_style(c.size_class);
        EXPECT_EQ(s, (TextStyle{c.size, c.weight, c.family, c.uppercase, false}));
    }
}

TEST(TextStyle, FamiliesByScript) {
    EXPECT_EQ(font_family_name(FontScript::Latin, 0), "Cinzel");
    EXPECT_EQ(font_family_name(FontScript::Latin, 1), "Libre Franklin");
    EXPECT_EQ(font_family_name(FontScript::Latin, 2), "Anton");
    EXPECT_EQ(font_family_name(FontScript::Latin, 3), "Dancing Script");
    EXPECT_EQ(font_family_name(FontScript::Cyrillic, 0), "Cormorant SC");
    EXPECT_EQ(font_family_name(FontScript::Cyrillic, 1), "Libre Franklin");
    EXPECT_EQ(font_family_name(FontScript::Cyrillic, 2), "Oswald");
    EXPECT_EQ(font_family_name(FontScript::Cyrillic, 3), "Marck Script");
    for (std::uint8_t f = 0; f < 4; ++f)
        EXPECT_EQ(font_family_name(FontScript::Cjk, f), "Noto Sans SC");
}

TEST(TextStyle, ScriptForLanguageTag) {
    struct Case {
        std::string_view tag;
        FontScript script;
    };
    // Just the part before the first - or _ counts, compared whole and by case: ukr, rus-RU and RU
    // match neither ru nor uk and fall to Latin, as does -ru, whose first part is empty. sr-Latn
    // is Cyrillic because the script subtag is not looked at.
    const Case cases[] = {
        {"en", FontScript::Latin},       {"pt-BR", FontScript::Latin},
        {"ukr", FontScript::Latin},      {"", FontScript::Latin},
        {"RU", FontScript::Latin},       {"rus-RU", FontScript::Latin},
        {"-ru", FontScript::Latin},      {"ru", FontScript::Cyrillic},
        {"ru_RU", FontScript::Cyrillic}, {"uk", FontScript::Cyrillic},
        {"bg-BG", FontScript::Cyrillic}, {"sr-Latn", FontScript::Cyrillic},
        {"be", FontScript::Cyrillic},    {"mk_MK", FontScript::Cyrillic},
        {"zh-CN", FontScript::Cjk},      {"ja", FontScript::Cjk},
        {"ko_KR", FontScript::Cjk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(font_script_for_language(c.tag), c.script) << c.tag;
}

TEST(UiScale, SnapStepAndFactor) {
    struct Snap {
        std::uint32_t in, out;
    };
    // Steps lie 25 apart, so the border between 100 and 125 is 112.5: 112 goes down and 113 goes
    // up.
    for (const Snap& c :
         {Snap{0, 100}, Snap{112, 100}, Snap{113, 125}, Snap{137, 125}, Snap{138, 150},
          Snap{290, 300}, Snap{400, 300}, Snap{4294967295u, 300}})  // no wrap to 100 near the top
        EXPECT_EQ(snap_ui_scale(c.in), c.out) << c.in;

    struct Step {
        std::int32_t percent, steps;
        std::uint32_t out;
    };
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    // One step is 25 percent, so 150 and 2 steps give 200. With the extreme values, steps times 25
    // does not fit in 32 bits, and signed overflow is undefined; the sign of steps must still
    // decide between 100 and 300.
    for (const Step& c :
         {Step{100, -1, 100}, Step{300, 1, 300}, Step{110, 1, 125}, Step{150, 2, 200},
          Step{137, 0, 125}, Step{-50, 0, 100}, Step{kMax, kMax, 300}, Step{kMin, kMin, 100},
          Step{kMax, kMin, 100}, Step{kMin, kMax, 300}})
        EXPECT_EQ(step_ui_scale(c.percent, c.steps), c.out) << c.percent << " " << c.steps;

    struct Factor {
        double factor;
        std::uint32_t out;
    };
    // The factor becomes a percentage and is then snapped: 1.13 is 113 and gives 125, 1.1 is 110
    // and gives 100. Converting NaN, infinity or 1e300 to an integer is undefined, so such values
    // have to be caught while still a double.
    for (const Factor& c :
         {Factor{1.0, 100}, Factor{1.25, 125}, Factor{1.5, 150}, Factor{1.75, 175},
          Factor{2.0, 200}, Factor{1.1, 100}, Factor{1.13, 125}, Factor{1.38, 150},
          Factor{3.5, 300}, Factor{-2.0, 100}, Factor{std::nan(""), 100}, Factor{1e300, 300},
          Factor{std::numeric_limits<double>::infinity(), 300}})
        EXPECT_EQ(ui_scale_from_scale_factor(c.factor), c.out) << c.factor;
}

}  // namespace
