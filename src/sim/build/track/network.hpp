#pragma once
// Station networks (stations joined by existing track) and the small
// services construction runs after the track changed.

#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// Numbers the networks anew in Station pool order, counts the companies
// sharing each station, pays a city's first connection bonus, stores each
// company's first-station network and its size, and raises trigger 4.
void station_networks_rebuild(OpContext& ctx);

// After track changed: rebuilds the networks at once on a map of fewer than
// 20 stations, else leaves them to the deferred rebuild.
void station_networks_rebuild_or_defer(OpContext& ctx);

// Every train plans its route again.
void trains_route_free_all(OpContext& ctx);
void trains_replan_all(OpContext& ctx);

// The city (or, with the expansion industry set, the land label) nearest to
// the tile; the lowest id wins a tie; -1 when there is none.
std::int32_t nearest_place(const OpContext& ctx, std::int32_t x, std::int32_t y);

// The first active company with a human chairman, 0 when none.
std::int32_t first_human_company(const OpContext& ctx);

}  // namespace kelbo::sim
