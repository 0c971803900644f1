#pragma once
// The 8-direction track route planner. Build mode plans new track: every
// step must be one track laying could build, steps are priced by their
// heading toward the target, by the track on the tiles and by bends, and the
// route found is priced tile by tile. Follow mode searches along existing
// track only and answers whether two tiles are connected.

#include <cstdint>
#include <vector>

#include "sim/build/context.hpp"

namespace kelbo::sim {

struct RouteRequest {
    std::int32_t start_x = 0, start_y = 0;
    std::int32_t target_x = 0, target_y = 0;
    std::int32_t start_dir = -1;   // entry side at the start, -1 any
    std::int32_t target_dir = -1;  // entry side wanted at the target (or its opposite), -1 any
    std::int32_t company = 0;
    std::int32_t count_owner = 0;
    bool build = false;
    bool drop_start = false;
    bool exact_start = false;
    bool electric_only = false;
    bool want_route = false;
    bool count_new_cells = false;
};

struct RouteEntry {
    std::int32_t x = 0, y = 0;
    std::uint8_t dir_in = 0;   // toward the previous tile of the route
    std::uint8_t dir_out = 0;  // toward the next tile
    std::uint8_t river = 0;
    std::uint8_t ocean = 0;
    friend bool operator==(const RouteEntry&, const RouteEntry&) = default;
};

struct RoutePlan {
    std::vector<RouteEntry> entries;  // from the target back to the start
    std::vector<std::int32_t> costs;  // one per entry, start first (build mode)
    std::int32_t total_cost = 0;
    std::int32_t total_upgrade = 0;
    std::uint32_t new_cells = 0;
    bool found = false;
};

RoutePlan plan_track_route(OpContext& ctx, const RouteRequest& request);

}  // namespace kelbo::sim
