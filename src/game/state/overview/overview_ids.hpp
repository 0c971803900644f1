#pragma once
// The widget ids of the map overview's selector, named once: the selector
// draws them, `overview_command` handles them and the dispatcher's table
// owns the range from the first to the last.

#include <cstdint>

namespace kelbo::game {

enum OverviewId : std::uint32_t {
    // + the layer, 0 to 7.
    OVERVIEW_LAYER_ID = 12000,
    OVERVIEW_ALL_CARGOS_ID = 12010,
    OVERVIEW_CLEAR_CARGOS_ID = 12011,
    OVERVIEW_CANCEL_ID = 12012,
    // + the cargo id, 0 to 99.
    OVERVIEW_CARGO_ID = 12100,
    // + the row of the company list.
    OVERVIEW_COMPANY_ID = 12200,
};

inline constexpr std::uint32_t OVERVIEW_LAYER_COUNT = 8;
inline constexpr std::uint32_t OVERVIEW_CARGO_COUNT = 100;
inline constexpr std::uint32_t OVERVIEW_COMPANY_COUNT = 100;
inline constexpr std::uint32_t OVERVIEW_FIRST_ID = OVERVIEW_LAYER_ID;
inline constexpr std::uint32_t OVERVIEW_LAST_ID = OVERVIEW_COMPANY_ID + OVERVIEW_COMPANY_COUNT - 1;

}  // namespace kelbo::game
