#pragma once
// The editor's paint strokes on a Sim: each runs its worker on the map with
// the game generator word, then refreshes, in order, flat marks, marks,
// shading and the field textures of what it changed. The field redraw works
// on a window of the map around the stroke unless told to use the whole map
// (which gives the same result and serves as its reference).

#include <cstdint>

#include "sim/map/fields.hpp"

namespace kelbo::sim {

struct Sim;

// The solid brush: the square of `radius` around (x, y) takes terrain type
// `terrain`, and land beside water around it becomes beach.
void paint_solid_stroke(Sim& sim, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                        std::int32_t radius, std::uint8_t terrain,
                        RedrawGrid reach = RedrawGrid::Window);

// The mixed brush with row `mix_row` of the mix table.
void paint_mixed_stroke(Sim& sim, std::uint32_t& rng, std::int32_t x, std::int32_t y,
                        std::int32_t radius, std::uint8_t mix_row,
                        RedrawGrid reach = RedrawGrid::Window);

// The fill tool (see fill_terrain); whether it changed anything.
bool fill_stroke(Sim& sim, std::uint32_t& rng, std::int32_t x, std::int32_t y, std::uint8_t terrain,
                 std::uint8_t mode, bool adjacent, RedrawGrid reach = RedrawGrid::Window);

}  // namespace kelbo::sim
