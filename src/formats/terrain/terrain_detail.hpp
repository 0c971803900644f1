#pragma once
// Helpers shared by the terrain passes (not part of the formats interface).

#include <cstdint>

#include "formats/lcg.hpp"
#include "formats/map/directions.hpp"

namespace kelbo::formats::terrain_detail {

// The passes are handed the generator state by their caller and must draw
// exactly as the simulation does.
inline std::uint32_t rng_next(std::uint32_t& state) {
    return game_lcg_step(state);
}

// A value in [lo, hi] for the small, non-empty spans of the terrain tables:
// no draw when the span holds one value, else one draw.
inline std::int32_t rng_small_range(std::uint32_t& state, std::int32_t lo, std::int32_t hi) {
    if (hi <= lo) return lo;
    const auto n = static_cast<std::uint32_t>(hi - lo) + 1;
    return lo + static_cast<std::int32_t>(rng_next(state) % n);
}

inline std::uint16_t slot_of(std::uint16_t word) {
    return word >> 6;
}
inline std::uint16_t with_slot(std::uint16_t word, std::int32_t slot, std::uint16_t keep) {
    return static_cast<std::uint16_t>((static_cast<std::uint32_t>(slot) << 6) | (word & keep));
}

}  // namespace kelbo::formats::terrain_detail
