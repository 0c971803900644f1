/*
 * Tests whether a building lies in a station's reach, first by a cheap distance to its placement
 * point and then by the nearest counting cell of its footprint, using tables that
 * station_reach_tables prepares.
 */
#include "sim/track/reach.hpp"

#include <algorithm>
#include <cmath>

#include "formats/exe/exe_tables.hpp"
#include "formats/numeric.hpp"

namespace kelbo::sim {

namespace {

constexpr std::uint8_t REACH_CELL_BITS = 0x43;
constexpr std::int32_t COARSE_MARGIN = 11;

// Coordinates pass through f32 on their way to f64, as the classic test does.
std::int32_t distance(std::int64_t x, std::int64_t y, std::int32_t sx, std::int32_t sy) {
    auto wide = [](std::int64_t v) { return static_cast<double>(static_cast<float>(v)); };
    const double dx = wide(x) - wide(sx);
    const double dy = wide(y) - wide(sy);
    // Truncation works in the building's favour: a distance of 8.9 counts as 8 and passes a reach
    // of 8.
    return formats::saturating_cast<std::int32_t>(std::trunc(std::sqrt(dx * dx + dy * dy)));
}

}  // namespace

StationReachTables station_reach_tables(const formats::ExeTables& tables) {
    StationReachTables r;
    const auto& words = tables.track_tables.words_54fd9c;
    for (std::size_t i = 0; i < r.reach.size(); ++i)
        r.reach[i] = static_cast<std::int32_t>(words[i]);
    r.footprints = tables.track_tables.footprint_grids;
    return r;
}

ReachResult station_in_reach(const StationReachTables& tables, std::int32_t sx, std::int32_t sy,
                             std::uint64_t size, const ReachBuilding& b) {
    if (size >= tables.reach.size()) return {false, 0};
    const std::int32_t r = tables.reach[static_cast<std::size_t>(size)];
    // Widened to 64 bits so that adding the margin cannot overflow.
    if (distance(b.px, b.py, sx, sy) > static_cast<std::int64_t>(r) + COARSE_MARGIN)
        return {false, 0};
    if (b.type >= tables.footprints.size()) return {false, REACH_NONE};
    const formats::FootprintGrid& grid = tables.footprints[static_cast<std::size_t>(b.type)];
    std::int32_t best = REACH_NONE;
    // Cells run from the origin toward lower coordinates. With origin (50, 40), k = 2 and j = 3
    // read grid entry 23, which is tile (47, 38); from a station at (44, 34) that is distance 5.
    for (std::int64_t k = 0; k < formats::FOOTPRINT_SIDE; ++k)
        for (std::int64_t j = 0; j < formats::FOOTPRINT_SIDE; ++j)
            if (grid[static_cast<std::size_t>(10 * k + j)] & REACH_CELL_BITS)
                best = std::min(best, distance(b.ox - j, b.oy - k, sx, sy));
    return {best <= r, best};
}

}  // namespace kelbo::sim
