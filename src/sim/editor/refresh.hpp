#pragma once
// What the editor recomputes after it changed tiles: the derived marks and
// shading of a rectangle, and the farm-field textures of the buildings in one.

#include <cstdint>

#include "formats/map/map.hpp"
#include "sim/map/fields.hpp"
#include "sim/map/tile_rect.hpp"

namespace kelbo::sim {

struct Sim;

// Flat marks and marks over the inclusive rectangle, then shading over it
// grown by one tile on every side (the callees clip).
void refresh_tiles(formats::Map& map, const TileRect& r);

// Re-lays the farm-field textures of the buildings in the w x h tiles from
// (x, y) with the game generator word. Uses the Sim's cached area junction
// grid when it holds one (and keeps it), else builds one around the
// rectangle. The ground flags it reads become the Sim's cache: on a window,
// the blocks of its reach are built when missing (see ground_blocks.hpp); on
// the whole map, the whole cache.
void fields_refresh_rect(Sim& sim, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                         std::int32_t w, std::int32_t h, RedrawGrid reach = RedrawGrid::Window);

}  // namespace kelbo::sim
