#pragma once
// The widget ids of the Save/Load browser, named once: the browser draws
// them, `saves_browser_command` handles them and the dispatcher's table owns
// the range from the first to the last.

#include <cstdint>

namespace kelbo::game {

enum SavesBrowserId : std::uint32_t {
    SAVES_LIST_ID = 9000,
    SAVES_ACCEPT_ID = 9001,
    SAVES_DELETE_ID = 9002,
    SAVES_CANCEL_ID = 9003,
};

inline constexpr std::uint32_t SAVES_BROWSER_FIRST_ID = SAVES_LIST_ID;
inline constexpr std::uint32_t SAVES_BROWSER_LAST_ID = SAVES_CANCEL_ID;

}  // namespace kelbo::game
