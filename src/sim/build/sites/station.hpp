#pragma once
// New buildings on the map: an industry, or a station building with its
// station, its track and its catchment links; and the end of a station's
// track, where routes that join the station begin or end.

#include <array>
#include <cstdint>
#include <utility>

#include "sim/build/context.hpp"
#include "sim/trainstep/stops/supply.hpp"

namespace kelbo::sim {

struct BuildingParams {
    std::int32_t x = 0, y = 0;  // placement point
    std::int32_t shape = 0;     // building type
    std::int32_t company = 0;   // owner; -1 reads as 0 (no owner)
    std::int32_t place = 0;     // below 1: looked up from the placement point
    std::int32_t hint = -1;     // architecture of a station building; -1 automatic
    bool inert = false;         // no station, track, charges, links or bookkeeping
};

// Allocates a building record and creates the building in it; its id, 0
// when the building pool cannot grow (nothing changed then).
std::int32_t building_place(OpContext& ctx, const BuildingParams& params);

// Fills the allocated record `building`. Checks nothing: whether the site is
// free and the company may build there is the caller's question.
void building_create(OpContext& ctx, std::int32_t building, const BuildingParams& params);

// The placement point that puts the type's first station-tile cell on (x, y).
std::pair<std::int32_t, std::int32_t> marked_cell_placement(const OpContext& ctx,
                                                            std::int32_t shape, std::int32_t x,
                                                            std::int32_t y);

// The heights of the requested corners of tile (x, y); a corner past the
// grid reads 0.
std::array<std::int16_t, 4> tile_corner_heights(const OpContext& ctx,
                                                const std::array<std::int32_t, 4>& corners,
                                                std::int32_t x, std::int32_t y);

// Whether the type's footprint has a station-tile cell; a station building
// without one has no tile to put its station on.
bool building_type_has_station_tile(const OpContext& ctx, std::int32_t shape);

// Where track laid from or to a station starts or ends. A station's tile
// lies under its building, where the route planner lets no route begin or
// end, so a route that joins a station takes the end of the station's track
// instead: the player's track drag and the computer players' links both
// ask here.
using TileXY = std::pair<std::int32_t, std::int32_t>;

// The lead-out beside the station's tile `at` (along the track piece the
// station stands on) nearer `toward`, the route's other end; of two equally
// near ones the first direction's. Any tile that is not a station's tile
// with track, or whose lead-outs all lie off the map, is its own end.
TileXY station_track_end(const formats::Map& map, TileXY at, TileXY toward);

}  // namespace kelbo::sim
