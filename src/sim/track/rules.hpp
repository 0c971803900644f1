#pragma once
// Where track may be laid and what laying it costs: the step test of planned
// track with its river, ocean, corner and piece helpers, the rule that ties
// a human company's new track to its network, and the money cost of track
// work on one tile. All of them only read the map.
//
// Directions: 0 north, then clockwise to 7 north-west; even ones straight,
// odd ones diagonal; d ^ 4 is the opposite.

#include <array>
#include <cstdint>

#include "formats/map/directions.hpp"
#include "formats/map/map.hpp"

namespace kelbo::sim {

struct OpContext;
struct ParamSnapshot;

using formats::DIR_DX;
using formats::DIR_DY;
inline constexpr std::uint8_t TERRAIN_OCEAN = 18;

constexpr std::uint8_t dir_bit(std::int32_t d) {
    return static_cast<std::uint8_t>(1u << (d & 7));
}
// The bits of the eight directions by name.
inline constexpr std::uint8_t DIR_N = 0x01, DIR_NE = 0x02, DIR_E = 0x04, DIR_SE = 0x08,
                              DIR_S = 0x10, DIR_SW = 0x20, DIR_W = 0x40, DIR_NW = 0x80;

// What the step test reads of the planner: the target, the interior flag
// (endpoints far from the map edge: no map tests), the rights flag and the
// company.
struct PlannerState {
    std::int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    std::int32_t cost_limit = 999999999;
    bool interior = false;
    bool build = false;
    bool rights_needed = false;
    std::int32_t company = 0;
    std::int32_t target_x = 0, target_y = 0;
    std::array<std::int32_t, 8> heading_costs{};
};

// Whether a step from (x, y) toward c, entered with reference direction d,
// is one track laying could build.
bool route_step_allowed(const OpContext& ctx, const PlannerState& state, std::int32_t x,
                        std::int32_t y, std::int32_t c, std::int32_t d, bool end, bool primary_only,
                        std::uint8_t river, std::uint8_t ocean);

// 0x01 north, 0x04 east, 0x10 south, 0x40 west: the river tiles among the
// straight neighbours of a river tile (only those on the map unless
// `interior`); 0 for a dry tile.
std::uint8_t river_neighbours(const formats::Map& map, bool interior, std::int32_t x,
                              std::int32_t y);
// The river crossing kind of a step: 0, 1, 2, 4, 6 or 7.
std::uint8_t river_crossing_kind(const formats::Map& map, bool interior, std::int32_t x,
                                 std::int32_t y, std::int32_t dir);
// 2 on the ocean, 1 ocean ahead, 3 ocean behind, else 0.
std::uint8_t ocean_crossing_kind(const formats::Map& map, std::int32_t x, std::int32_t y,
                                 std::int32_t dir);
bool tile_is_ocean(const formats::Map& map, std::int32_t x, std::int32_t y);
bool tile_is_river(const formats::Map& map, std::int32_t x, std::int32_t y);
bool rights_or_ocean(const formats::Map& map, std::int32_t company, std::uint8_t mask,
                     std::int32_t x, std::int32_t y);
bool corner_blocks_diagonal(const formats::Map& map, std::int32_t x, std::int32_t y);
// The piece's direction sets and owner; 0 without a piece or record.
std::uint8_t tile_track_directions(const formats::Map& map, std::int32_t x, std::int32_t y);
std::uint8_t track_owner_at(const formats::Map& map, std::int32_t x, std::int32_t y);
bool company_is_human(const formats::Map& map, std::int32_t company);
bool company_may_build_at(const formats::Map& map, std::int32_t company, std::int32_t x,
                          std::int32_t y);
// The company's rights byte for the territory index t; 0 for no company or
// an index outside 0..31.
std::uint8_t company_rights(const formats::Map& map, std::int32_t company, std::int32_t t);

struct TileCost {
    std::int32_t cost = 0;
    std::int32_t upgrade = 0;
    friend bool operator==(const TileCost&, const TileCost&) = default;
};

// The inputs of the tile cost besides the tile and its piece.
struct TileCostInput {
    std::uint64_t economy = 0;
    std::int32_t bridge = 1;
    std::int32_t company = 0;
    std::int32_t base_cost = 0;      // the context's planner_limit
    std::int32_t electric_cost = 0;  // the context's planner_cost
    float bridge_factor = 1.0f;
    bool single = false;
    bool electric = false;
};

struct TileCostTile {
    std::uint8_t terrain = 0;
    std::uint8_t byte2 = 0;
    std::uint8_t byte3 = 0;
};

struct TileCostPiece {
    bool dbl = false;
    bool electric = false;
    std::uint8_t dirs = 0;
    std::uint8_t owner = 0;
    std::uint8_t bridge_kind = 0;
};

struct TileCostResult {
    bool ok = true;
    std::int32_t upgrade = 0;
    std::int32_t cost = 0;
};

// out and in are directions or -1 (none).
TileCostResult track_tile_cost(const ParamSnapshot& params, const TileCostTile& tile,
                               const TileCostPiece* piece, const TileCostInput& in,
                               std::int32_t out_dir, std::int32_t in_dir, std::uint8_t river,
                               std::uint8_t ocean);
TileCost tile_cost(const OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t out_dir,
                   std::int32_t in_dir, std::uint8_t river, std::uint8_t ocean,
                   std::int32_t company);

}  // namespace kelbo::sim
