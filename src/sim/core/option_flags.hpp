#pragma once
// The game option flags of the state block, one byte each.

#include <cstdint>

#include "sim/core/records.hpp"

namespace kelbo::sim {

// Whether game option flag n is on; false past the state block's end. Flag k
// below 44 enables cargo k on the map.
inline bool state_option_on(const formats::Map& map, std::uint32_t n) {
    const auto state = state_block(map);
    const auto f = formats::StateBlock::option_flags[n];
    return state.has(f) && state.get(f) != 0;
}

}  // namespace kelbo::sim
