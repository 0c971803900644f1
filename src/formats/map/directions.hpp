#pragma once
// The steps from a map tile to its neighbours. Directions run from north
// clockwise: of the eight, 0 north to 7 north-west, even ones straight and odd
// ones diagonal, d ^ 4 the opposite; of the four straight ones, 0 north,
// 1 east, 2 south, 3 west. Rows grow southwards, columns eastwards.

#include <array>
#include <cstdint>

namespace kelbo::formats {

inline constexpr std::array<std::int32_t, 8> DIR_DX{0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr std::array<std::int32_t, 8> DIR_DY{-1, -1, 0, 1, 1, 1, 0, -1};

inline constexpr std::array<std::int32_t, 4> DIR4_DX{0, 1, 0, -1};
inline constexpr std::array<std::int32_t, 4> DIR4_DY{-1, 0, 1, 0};

}  // namespace kelbo::formats
