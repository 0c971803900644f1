#pragma once
// The territory views of the information panel: a territory's colour in the
// political, access-rights and goodwill views, and the map sampled into a
// grid of cells, each naming the entry of its territory.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::game {

struct TerritoryViewEntry {
    std::string name;
    std::int32_t goodwill = 0;   // -10000..10000 for -100 % .. +100 %
    std::uint8_t territory = 0;  // the territory's index; 0: none
    std::uint8_t rights = 0;     // the viewing company's four rights bits
    friend bool operator==(const TerritoryViewEntry&, const TerritoryViewEntry&) = default;
};

struct MapGrid {
    std::vector<std::optional<std::uint32_t>> cells;  // row-major, top row first
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    friend bool operator==(const MapGrid&, const MapGrid&) = default;
};

inline constexpr std::uint8_t TERRITORY_VIEW_POLITICAL = 0;
inline constexpr std::uint8_t TERRITORY_VIEW_RIGHTS = 1;
inline constexpr std::uint8_t TERRITORY_VIEW_GOODWILL = 2;

// 0xAABBGGRR, opaque.
std::uint32_t territory_view_colour(std::uint8_t view, std::uint32_t entry_index,
                                    const TerritoryViewEntry& entry);

// At most 120 cells along the map's longer side.
MapGrid sample_map_grid(const formats::Map& map, const std::vector<TerritoryViewEntry>& entries);

}  // namespace kelbo::game
