#pragma once
// The step of the game's linear congruential generator. The simulation's
// generators and the terrain passes, which are handed the generator state by
// their caller, must draw exactly alike, so the arithmetic lives once here.

#include <cstdint>

namespace kelbo::formats {

// s = s * 1103515245 + 12345; the output is bits 16..30 of the new state.
inline std::uint32_t game_lcg_step(std::uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
}

}  // namespace kelbo::formats
