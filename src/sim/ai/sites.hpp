#pragma once
// Where a computer company puts a station near a place: the size range the
// buildings around the place call for, and the free tile closest to the
// centre where a station of the largest fitting size stands with its track
// along the line and room for track behind it. Pure queries of the map.

#include <cstdint>
#include <optional>
#include <utility>

#include "sim/build/context.hpp"

namespace kelbo::sim {

struct StationSite {
    std::int32_t x = 0, y = 0;
    std::int32_t size = 0;
    std::int32_t orientation = 0;
    friend bool operator==(const StationSite&, const StationSite&) = default;
};

// The building type of a station of the orientation (0..7) and size (0..2).
constexpr std::int32_t station_type(std::int32_t orientation, std::int32_t size) {
    return orientation + 8 * size;
}

// Smallest and largest station size (each 0..2) for the place.
std::pair<std::int32_t, std::int32_t> ai_station_size_range(const OpContext& ctx,
                                                            std::int32_t place);

// The best site near the place for a station whose track runs along
// direction w; none when no size in [lo, hi] fits anywhere.
std::optional<StationSite> ai_choose_station_site(const OpContext& ctx, std::int32_t place,
                                                  std::int32_t company, std::int32_t w,
                                                  std::int32_t lo, std::int32_t hi);

// Whether a station of the size and orientation fits at (x, y) with its line
// leaving in direction f.
bool ai_site_test(const OpContext& ctx, std::int32_t x, std::int32_t y, std::int32_t size,
                  std::int32_t company, std::int32_t orientation, std::int32_t f);

// Whether the type's footprint with its corner at (x0, y0) fits the map.
bool ai_footprint_fits(const OpContext& ctx, std::int32_t x0, std::int32_t y0, std::int32_t type,
                       std::int32_t company, bool skip_reserved, std::int32_t allowed_building,
                       bool station_checks, bool roads);

// The anchor that puts the type's track cell on (x, y); (x, y) itself for a
// type without a track cell.
std::pair<std::int32_t, std::int32_t> station_track_cell(const OpContext& ctx, std::int32_t type,
                                                         std::int32_t x, std::int32_t y);

// One step test of the route planner from a fresh search state, with the
// company's rights flag.
bool ai_step_check(const OpContext& ctx, std::int32_t company, std::int32_t x, std::int32_t y,
                   std::int32_t step, std::int32_t join, bool end, bool primary_only);

}  // namespace kelbo::sim
