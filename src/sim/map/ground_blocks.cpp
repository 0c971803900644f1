/*
 * Fills the Sim's per-tile ground flags one square block at a time, with a mark byte per block
 * telling whether it is built. A request is clipped to the map and build_blocks computes the
 * unbuilt blocks it meets. When the last block is done the marks are dropped, so flags held
 * without marks count as whole. A block is computed from the map as it stands, so code that
 * changes the ground has to ask for the blocks around the change beforehand.
 */
#include "sim/map/ground_blocks.hpp"

#include <algorithm>

#include "sim/map/fields.hpp"
#include "sim/map/tile_rect.hpp"
#include "sim/towns/growth.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {
namespace {

// A tile's flag reads its own tile and its eight neighbours.
constexpr std::int64_t FLAG_READ_REACH = 1;

// Rounds up so that a cut last block counts: 64 tiles give 1 block, 65 give 2. The sum is made in
// 64 bits so that it cannot wrap.
std::int32_t blocks_across(std::uint32_t tiles) {
    return static_cast<std::int32_t>((std::int64_t{tiles} + GROUND_BLOCK_SIDE - 1) /
                                     GROUND_BLOCK_SIDE);
}

std::size_t tile_count(const formats::Map& map) {
    return std::size_t{map.width} * map.height;
}

// Block marks that no longer fit the flags or the map are forgotten; the
// flags are then taken as whole, as they were before blocks existed.
void check_blocks(Sim& sim) {
    if (!sim.ground_blocks) return;
    const std::size_t blocks =
        std::size_t(blocks_across(sim.map.width)) * std::size_t(blocks_across(sim.map.height));
    if (!sim.ground_flags || sim.ground_flags->size() != tile_count(sim.map) ||
        sim.map.tiles.size() != tile_count(sim.map) || sim.ground_blocks->size() != blocks)
        sim.ground_blocks.reset();
}

void build_block(Sim& sim, std::int32_t bx, std::int32_t by) {
    const formats::Map& map = sim.map;
    const std::int32_t x0 = bx * GROUND_BLOCK_SIDE;
    const std::int32_t y0 = by * GROUND_BLOCK_SIDE;
    // The far edges are clipped to the map: at width 100, block column 1 covers x 64..99, which
    // makes w below 36.
    const TileRect r{x0, y0,
                     std::min(x0 + GROUND_BLOCK_SIDE, static_cast<std::int32_t>(map.width)) - 1,
                     std::min(y0 + GROUND_BLOCK_SIDE, static_cast<std::int32_t>(map.height)) - 1};
    // The junction marks of the tiles the block's recompute window holds.
    const JunctionGrid junctions = junction_grid(sim, r.x0 - 1, r.y0 - 1, r.x1 + 1, r.y1 + 1);
    const std::vector<std::uint8_t> flags = ground_base_flags_rect(map, junctions, 0, r);
    const auto w = static_cast<std::size_t>(r.x1 - r.x0 + 1);
    // The block's flags are packed w to a row while the Sim's rows are as wide as the map, so each
    // row is copied to its own offset.
    for (std::int32_t y = r.y0; y <= r.y1; ++y)
        std::copy_n(
            flags.begin() + static_cast<std::ptrdiff_t>(std::size_t(y - r.y0) * w), w,
            sim.ground_flags->begin() + static_cast<std::ptrdiff_t>(tile_index(map, r.x0, y)));
    (*sim.ground_blocks)[std::size_t(by) * std::size_t(blocks_across(map.width)) +
                         std::size_t(bx)] = 1;
}

// Builds the missing blocks meeting the clipped rectangle.
void build_blocks(Sim& sim, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    check_blocks(sim);
    if (!sim.ground_blocks) return;
    const std::int32_t across = blocks_across(sim.map.width);
    // A rectangle wholly off the map builds nothing. Division turns tile bounds into block bounds:
    // x 60..70 meets block columns 0 and 1.
    if (const auto r = clamp_to_map(sim.map, x0, y0, x1, y1))
        for (std::int32_t by = r->y0 / GROUND_BLOCK_SIDE; by <= r->y1 / GROUND_BLOCK_SIDE; ++by)
            for (std::int32_t bx = r->x0 / GROUND_BLOCK_SIDE; bx <= r->x1 / GROUND_BLOCK_SIDE; ++bx)
                if ((*sim.ground_blocks)[std::size_t(by) * std::size_t(across) + std::size_t(bx)] ==
                    0)
                    build_block(sim, bx, by);
    // Once every block is built the flags are whole and need no marks.
    if (std::all_of(sim.ground_blocks->begin(), sim.ground_blocks->end(),
                    [](std::uint8_t b) { return b != 0; }))
        sim.ground_blocks.reset();
}

}  // namespace

bool ground_flags_partial(const Sim& sim) {
    return sim.ground_flags.has_value() && sim.ground_blocks.has_value();
}

void ground_flags_need(Sim& sim, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                       std::int64_t y1) {
    check_blocks(sim);
    if (!sim.ground_flags) {
        const formats::Map& map = sim.map;
        // When the tile list does not match the map's size, no cache is started.
        if (map.tiles.size() != tile_count(map)) return;
        sim.ground_flags.emplace(map.tiles.size(), 0);
        sim.ground_blocks.emplace(
            std::size_t(blocks_across(map.width)) * std::size_t(blocks_across(map.height)), 0);
    }
    build_blocks(sim, x0, y0, x1, y1);
}

void ground_flags_before_change(Sim& sim, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                std::int64_t y1) {
    // A change at x = 64 also alters the flag at x = 63, so block column 0 has to be built as well
    // as column 1.
    build_blocks(sim, x0 - FLAG_READ_REACH, y0 - FLAG_READ_REACH, x1 + FLAG_READ_REACH,
                 y1 + FLAG_READ_REACH);
}

void ground_flags_before_change(Sim& sim) {
    ground_flags_complete(sim);
}

void ground_flags_complete(Sim& sim) {
    build_blocks(sim, 0, 0, std::int64_t{sim.map.width} - 1, std::int64_t{sim.map.height} - 1);
}

void ground_flags_drop(Sim& sim) {
    sim.ground_flags.reset();
    sim.ground_blocks.reset();
}

}  // namespace kelbo::sim
