#pragma once
// The Sim's whole-map ground flags, built block by block on first need. A
// fresh cache holds the flags the whole-map recompute would give at the
// moment the cache starts; building every block at once costs seconds on a
// large map, so an editor stroke builds only the blocks its redraw reads.
// Until a block is built its flags must still show the ground of that
// moment, so whoever changes what the flags read (terrain types, rivers,
// roads, track) first has the blocks around the change built.

#include <cstdint>

#include "formats/map/map.hpp"

namespace kelbo::sim {

struct Sim;

// Blocks are squares of this many tiles (the last row and column of blocks
// may be cut by the map's edge).
inline constexpr std::int32_t GROUND_BLOCK_SIDE = 64;

// Whether the Sim holds ground flags that lack some blocks.
bool ground_flags_partial(const Sim& sim);

// Builds the flags of every block that meets the tiles x0..x1, y0..y1
// (clipped to the map) and is not built yet; a Sim without flags starts a
// cache of none first.
void ground_flags_need(Sim& sim, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                       std::int64_t y1);

// To be called before the tiles x0..x1, y0..y1 change in what the flags
// read: builds the missing blocks whose flags read those tiles. A Sim
// without flags is left alone (its first build sees the changed map).
void ground_flags_before_change(Sim& sim, std::int64_t x0, std::int64_t y0, std::int64_t x1,
                                std::int64_t y1);

// The same for a change anywhere on the map.
void ground_flags_before_change(Sim& sim);

// Builds every missing block, so that held flags cover the whole map.
void ground_flags_complete(Sim& sim);

// Drops the flags and what is known of their blocks.
void ground_flags_drop(Sim& sim);

}  // namespace kelbo::sim
