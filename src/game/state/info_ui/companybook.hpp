#pragma once
// The territories page's small map: one pixel per cell of the sampled grid,
// each territory tinted by the chosen view over the map's own picture.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "game/info/places/territory_view.hpp"

namespace kelbo::game {

// A picture under the tint: row-major 0xAABBGGRR pixels.
struct TerritoryMapBackground {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::span<const std::uint32_t> pixels;  // width * height
};

// The base of a cell without a background.
inline constexpr std::uint32_t TERRITORY_MAP_BASE = 0xFF201C18;

// One pixel per cell in cell order; a cell without a territory keeps its
// base, one with a territory is three parts tint to one part base.
std::vector<std::uint32_t> territory_map_pixels(
    const MapGrid& grid, const std::vector<TerritoryViewEntry>& entries, std::uint8_t view,
    const std::optional<TerritoryMapBackground>& background);

}  // namespace kelbo::game
