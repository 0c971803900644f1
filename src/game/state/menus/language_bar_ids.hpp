#pragma once
// The widget ids of the front end's language buttons, named once: the bar
// draws one for each of the first languages, and the dispatcher's table owns
// their range with the handler that changes the language.

#include <cstdint>

namespace kelbo::game {

inline constexpr std::uint32_t LANGUAGE_BUTTON_FIRST_ID = 200;
inline constexpr std::uint32_t LANGUAGE_BUTTON_COUNT = 32;
inline constexpr std::uint32_t LANGUAGE_BUTTON_LAST_ID =
    LANGUAGE_BUTTON_FIRST_ID + LANGUAGE_BUTTON_COUNT - 1;

}  // namespace kelbo::game
