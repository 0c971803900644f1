/*
 * Tables of inputs for the two directions of save names: sanitize_save_name turns what a player
 * typed into a file stem, and parse_autosave_number reads the number back out of a stem that
 * autosave_stem could have made. The two meet in the names reserved for autosaves, which a typed
 * name must not take.
 */
#include "game/saves/save_name.hpp"

#include <gtest/gtest.h>

namespace kelbo::game {
namespace {

std::string repeat(std::string_view piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += piece;
    return out;
}

TEST(SaveName, TypedNamesBecomeSafeStems) {
    // The cut to 60 characters comes before the last trim: 59 x, a space and a y lose the y, and
    // then the space now at the end. Reserved names are matched in any letter case and get an
    // underscore; autosave-x has no number and stays.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"...", "save"},
        {"  ", "save"},
        {"", "save"},
        {"a/b:c", "a_b_c"},
        {"Café", "Café"},
        {"Café №5", "Café _5"},
        {"Alpha: Beta / 1870?", "Alpha_ Beta _ 1870_"},
        {"tab\there", "tab_here"},
        {"\tlead", "_lead"},
        {" . name . ", "name"},
        {"日本の鉄道", "日本の鉄道"},
        {"Ⅻ legion", "Ⅻ legion"},
        {"(x) #1 & 'y', !+@=", "(x) #1 & 'y', !+@="},
        {"emoji 🚂", "emoji _"},
        {std::string(61, 'x'), std::string(60, 'x')},
        {std::string(59, 'x') + " y", std::string(59, 'x')},
        {repeat("é", 59) + "ab", repeat("é", 59) + "a"},  // characters, not bytes
        // The quick save's own name stays; an autosave's or a device's does not.
        {"quicksave", "quicksave"},
        {"QuickSave", "QuickSave"},
        {"autosave-0001", "autosave-0001_"},
        {"AUTOSAVE-7", "AUTOSAVE-7_"},
        {"autosave-x", "autosave-x"},
        {"con", "con_"},
        {"Nul", "Nul_"},
        {"COM1", "COM1_"},
        {"lpt9", "lpt9_"},
        {"com0", "com0"},
        {"console", "console"},
    };
    for (const auto& [typed, expected] : cases)
        EXPECT_EQ(sanitize_save_name(typed), expected) << typed;
}

TEST(SaveName, AutosaveNumbers) {
    // The prefix must be in lower case here. 4294967295 is the largest 32-bit value, so one more
    // gives no number instead of wrapping.
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> cases = {
        {"autosave-0007", 7},
        {"autosave-+7", 7},
        {"autosave-0042", 42},
        {"autosave-4294967295", 4294967295u},
        {"autosave-", std::nullopt},
        {"autosave-+", std::nullopt},
        {"autosave--1", std::nullopt},
        {"Autosave-0007", std::nullopt},
        {"autosave-7a", std::nullopt},
        {"autosave- 7", std::nullopt},
        {"autosave-4294967296", std::nullopt},
        {"quicksave", std::nullopt},
    };
    for (const auto& [stem, expected] : cases)
        EXPECT_EQ(parse_autosave_number(stem), expected) << stem;
    EXPECT_EQ(autosave_stem(1), "autosave-0001");
    EXPECT_EQ(autosave_stem(12345), "autosave-12345");
}

}  // namespace
}  // namespace kelbo::game
