#pragma once
// Turning a computer company's choice of places into construction: the
// first line between two places, and joining one place to the company's own
// track, from a station already serving it or from a new one. Each runs as
// an estimate (sites, route and price; nothing built) or as the building.
// While a route is planned or laid the stations' footprints are reserved so
// the track keeps off them; the reservation is undone in both modes, so an
// estimate leaves the map as it found it.

#include <cstdint>
#include <vector>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// Whether the station lies in the place's box and within 9 tiles of its
// centre.
bool station_serves_place(const OpContext& ctx, std::int32_t place, std::int32_t station);
// The n-th (from 1) station in pool order serving the place; 0 when fewer.
std::int32_t nth_serving_station(const OpContext& ctx, std::int32_t place, std::int32_t n);

// Structure bits set by a reservation, with each tile's bit before.
struct ReservedTile {
    std::int32_t x = 0, y = 0;
    std::uint8_t old_bit = 0;
};
using Reservation = std::vector<ReservedTile>;

// Marks the tiles under the type's footprint placed at the site.
void ai_reserve_footprint(OpContext& ctx, Reservation& list, std::int32_t type, std::int32_t x,
                          std::int32_t y);
// Puts every reserved tile's bit back, the last reserved first.
void ai_restore_reservation(OpContext& ctx, Reservation& list);

// The compass direction (0, 2, 4 or 6) from (x, y) towards (tx, ty).
std::int32_t ai_direction_towards(std::int32_t x, std::int32_t y, std::int32_t tx, std::int32_t ty);

// The bridge kind (1 wooden, 2 stone, 3 iron) of a line from a standing
// station or of a new one.
std::int32_t ai_bridge_kind(const TrainStepView& view, bool from_station);

bool ai_build_first_line(OpContext& ctx, std::int32_t place_a, std::int32_t place_b, bool estimate,
                         std::int32_t* cost);
bool ai_connect_place(OpContext& ctx, std::int32_t place, bool estimate, std::int32_t& cost);
bool ai_link_station_track(OpContext& ctx, std::int32_t sx, std::int32_t sy, std::int32_t tx,
                           std::int32_t ty, bool estimate, std::int32_t& cost);
bool ai_build_station_and_link(OpContext& ctx, std::int32_t place, std::int32_t tx, std::int32_t ty,
                               std::int32_t lo, std::int32_t hi, bool estimate, std::int32_t& cost);

}  // namespace kelbo::sim
