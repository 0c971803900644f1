#pragma once
// The program's own interface texts in English. A text's id is 100000 plus
// its index; the ids key every translation's [app] table, so the order is
// part of the translation file format: new texts are only ever appended.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelbo::game {

inline constexpr std::uint32_t APP_STRING_FIRST_ID = 100000;
inline constexpr std::size_t APP_STRING_COUNT = 776;

extern const std::array<std::string_view, APP_STRING_COUNT> APP_STRINGS;

// The index of a text in `APP_STRINGS` by its exact wording, found in an
// index sorted once at compile time; nothing for a text the catalogue lacks.
std::optional<std::size_t> app_string_index(std::string_view english);

// The catalogue's texts at `indices`, for a table that shows some of them in
// an order of its own: it reads them here rather than keeping a second copy
// that a rewording would leave behind without its translations.
template <std::size_t N>
std::array<std::string_view, N> app_strings_at(const std::array<std::uint16_t, N>& indices) {
    std::array<std::string_view, N> texts{};
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = APP_STRINGS[indices[i]];
    return texts;
}

// The `N` catalogue texts from index `first` on, in the catalogue's order.
template <std::size_t N>
std::array<std::string_view, N> app_string_run(std::size_t first) {
    std::array<std::string_view, N> texts{};
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = APP_STRINGS[first + i];
    return texts;
}

}  // namespace kelbo::game
