#pragma once
// The translations carried inside the program, each a whole translation file
// under a label that only names its source in diagnostics. Their coverage
// may be partial: whatever they lack stays English.

#include <array>
#include <string_view>

namespace kelbo::game {

struct BuiltinTranslation {
    std::string_view label;
    std::string_view text;  // a translation file in TOML
};

extern const std::array<BuiltinTranslation, 5> BUILTIN_TRANSLATIONS;

}  // namespace kelbo::game
