#pragma once
// The way a train plans over the track to its current stop: a cheapest-way
// search over (tile, arrival direction) states with integer costs and a
// fixed order of ties and expansion, so that equal Sims plan equal routes
// (saves are replayed in lockstep and compared by digest). The way found is
// appended to the train's ring of route slots.

#include <array>
#include <cstdint>

#include "sim/track/rules.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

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

// How many searches made with the tables took the way a search found before
// instead of searching again; a copy of the tables starts at 0.
std::uint64_t path_ways_reused(PathTables& tables);

// Makes stop k (0 when out of range) the train's current stop: starts a new
// leg (the tile under the head counts as its first), lifts the block of the
// path search, and frees the route when asked.
// TODO: the cargo lists kept under header option 34545 are not rebuilt (noted).
void train_stop_cargo(TrainStepView& view, std::int32_t train, std::int32_t k, bool free_route);

// The lane variant of the piece at (x, y) for a car entering by d: the data
// image's value on a double piece, else 0.
std::uint8_t tile_station_cargo_flag(const TrainStepView& view, std::int32_t x, std::int32_t y,
                                     std::uint8_t d);

// Moves the car onto its next route slot; false when it must wait (no way,
// or the head car meets track another train holds). The head car also
// wears and refills the train's levels and enters the new tile.
bool route_step(TrainStepView& view, std::int32_t car);

// At most eight queued slots stay behind the tail car standing on `slot`.
void route_trim_behind_tail(TrainStepView& view, std::int32_t train, std::uint32_t slot);

// The train's head has entered (x, y): leg and month counters, the piece's
// traffic and visited flag, and the train's right of way.
void tile_redraw(TrainStepView& view, std::int32_t train, std::int32_t x, std::int32_t y);

// Lets a held car (`unload_mark`) go once the car in front and the track
// under it allow.
void car_block_check(TrainStepView& view, std::int32_t car, std::int32_t train);

}  // namespace kelbo::sim
