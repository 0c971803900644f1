#pragma once
// New maps from a source scenario: its settings, players and companies stay,
// everything on the land goes, and the header gets the new size, name and
// preview picture. Nothing is drawn, so one source and one set of arguments
// always give the same map.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "formats/map/map.hpp"

namespace kelbo::sim {

// A width or height outside 1..MAX_MAP_SIDE.
struct NewMapError {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string message() const;
    friend bool operator==(const NewMapError&, const NewMapError&) = default;
};

// The tiles of a new map: the first variant of the base terrain at each
// tile, flat, in territory 1.
std::vector<formats::Tile> new_map_tiles(std::uint32_t width, std::uint32_t height,
                                         std::uint8_t terrain);

// Base terrain above 18 counts as 18 (water); a water map lies at height 0,
// any other at 60. The name is stored as at most 300 Latin-1 bytes.
std::expected<formats::Map, NewMapError> map_generate(const formats::Map& source,
                                                      std::uint32_t width, std::uint32_t height,
                                                      std::uint8_t terrain, std::string_view name);

}  // namespace kelbo::sim
