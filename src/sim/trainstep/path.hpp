#pragma once
// The way a train plans over the track to its current stop: a cheapest-way
// search over (tile, arrival direction) states with integer costs and a
// fixed order of ties and expansion, so that equal Sims plan equal routes
// (saves are replayed in lockstep and compared by digest). The way found is
// appended to the train's ring of route slots.

#include <array>
#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Steps of the eight directions; the opposite of d is d ^ 4.
inline constexpr std::array<std::int32_t, 8> DIR_DX{0, 1, 1, 1, 0, -1, -1, -1};
inline constexpr std::array<std::int32_t, 8> DIR_DY{-1, -1, 0, 1, 1, 1, 0, -1};

// The direction bits of the tile's track piece; 0 without one.
std::uint8_t tile_track_dirs(const TrainStepView& view, std::int32_t x, std::int32_t y);

// The cost of leaving (x, y) by `exit` while moving in `travel`: 2 straight,
// 3 diagonal, tripled off the company's own track, tripled again for a
// reversal.
std::int32_t train_path_step_cost(const TrainStepView& view, std::int32_t x, std::int32_t y,
                                  std::uint8_t exit, std::uint8_t travel, std::int32_t company);

// Gives the train fresh route columns of 32 slots, filled with a marker
// pattern, and an empty ring. A train without extras is noted, unchanged.
void train_route_init(TrainStepView& view, std::int32_t train);

// Plans from the ring's last slot (or the head car's tile) to the current
// stop and appends the way, as far as the ring has room. False when no way
// exists (then `path_failed` is set), when the ring is full, or when every
// stop lies on the start tile.
bool train_path_search(TrainStepView& view, std::int32_t train);

// Makes stop k (0 when out of range) the train's current stop: clears its
// planned tiles and path marks, and frees its route when asked.
// TODO: the tile redraw and the option-byte variant of the cargo lists are
// not built.
void train_stop_cargo(TrainStepView& view, std::int32_t train, std::int32_t k, bool free_route);

}  // namespace kelbo::sim
