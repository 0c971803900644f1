#pragma once
// The program's own interface texts in English. A text's id is 100000 plus
// its index; the ids key every translation's [app] table, so the order is
// part of the translation file format: new texts are only ever appended.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelbo::game {

inline constexpr std::uint32_t APP_STRING_FIRST_ID = 100000;
inline constexpr std::size_t APP_STRING_COUNT = 768;

extern const std::array<std::string_view, APP_STRING_COUNT> APP_STRINGS;

}  // namespace kelbo::game
