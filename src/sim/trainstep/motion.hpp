#pragma once
// The per-call steps of trains and animated objects, and the puffs of smoke
// and steam that cars emit while their trains run, break down or lie
// wrecked.

#include <cstdint>
#include <utility>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Advances one train by the given minutes: removes a wreck whose time has
// come, places and starts an idle train with stops, runs its stop work,
// departs or holds it, moves the head car and then every car by the
// distance the look-ahead allows, updates the occupied window, rolls for
// incidents and emits the cars' puffs. Counts `train_step`.
void train_step(TrainStepView& view, std::uint64_t train, std::uint32_t minutes,
                std::uint8_t refresh);

// Train states (the `state` byte).
inline constexpr std::uint8_t STATE_RUNNING = 0;
inline constexpr std::uint8_t STATE_WAIT_TRACK = 1;
inline constexpr std::uint8_t STATE_CONSIST_DUE = 2;
inline constexpr std::uint8_t STATE_LOADING = 3;
inline constexpr std::uint8_t STATE_WAIT_LOAD = 4;
inline constexpr std::uint8_t STATE_STOPPED = 5;
inline constexpr std::uint8_t STATE_CONSIST_CHANGED = 6;
inline constexpr std::uint8_t STATE_NO_WAY = 7;
inline constexpr std::uint8_t STATE_SETTLEMENT_DUE = 9;

// Sets the state; a state of 0 while a pending state of 2 or more waits
// applies that one instead, standing for 1000 minutes from `wait_base`.
// When `held` changes, the train gives up (standing) or takes back
// (running on) the occupant slots of its window's pieces.
void train_set_state(TrainStepView& view, std::int32_t train, bool held, std::uint8_t value,
                     std::uint8_t state);

// Sets `may_run` and the right of way derived from it, unless an incident
// is in progress.
void train_set_may_run(TrainStepView& view, std::int32_t train, std::uint8_t value);

// Whether the piece at (x, y) is held against train `key` entering by `a`
// and leaving by `b`, and by whom. An occupant of lower right of way than a
// train of right of way 2 or more is pushed into waiting (state 1) and
// counts as free.
std::pair<bool, std::uint16_t> track_held_by_other(TrainStepView& view, std::int32_t x,
                                                   std::int32_t y, std::int32_t key, std::uint8_t a,
                                                   std::uint8_t b);

// Whether the train must search a route before the car moves on: no train,
// no route, nothing queued, or the car on the last queued slot.
bool train_route_current(const TrainStepView& view, std::int32_t car, std::int32_t train);
// The same for a train record already looked up and its car's `route_index`;
// inline, as the route step asks it for every slot a car enters.
template <typename TrainView>
bool train_route_current(const TrainView& train, std::int32_t route_index) {
    if (train.get(TrainRecord::route_flag) == 0 || train.get(TrainRecord::route_count) == 0)
        return true;
    return route_index == train.get(TrainRecord::route_tail);
}

// The distance (16.16, never negative) by which the car's train may move:
// the car is walked ahead through the route, extending it, stopping at
// track another train holds, at turn points and at the current stop's
// station; the car's own bytes are then put back.
std::int32_t head_car_lookahead(TrainStepView& view, std::int32_t car, std::int64_t distance);

// Whether the standing train may leave now; on true it runs (state 0).
bool train_try_depart(TrainStepView& view, std::int32_t train);

// Claims and releases of single route slots on their track pieces.
void route_claim_step(TrainStepView& view, std::int32_t train, std::int32_t slot);
void route_release_step(TrainStepView& view, std::int32_t train, std::int32_t slot);

// Moves the occupied window to run from `back` to `front`, claiming and
// releasing slots; -1 leaves an end; (-1, -1) releases the whole window.
void train_route_window(TrainStepView& view, std::int32_t train, std::int32_t front,
                        std::int32_t back);

// Sets the window from the head car's slot to the slot under the back of
// the last car on the map.
void train_window_update(TrainStepView& view, std::int32_t train);

// Moves one car by the distance along its route and returns the distance
// moved; a car off the map is placed instead.
std::int32_t car_advance(TrainStepView& view, std::int32_t car, std::int64_t distance);

// Puts the train's head car on the map at its current stop, or at the tile
// and slot `where` carries when its bit 0 is set (x bits 16..31, y 32..47,
// slot 48..63). Nothing while `start_ordered` is 0.
void train_place(TrainStepView& view, std::int32_t train, std::uint64_t where);

// Puts a car on the map right behind the car before it, when that stretch
// lies within the queued route and no other train holds it.
void car_place(TrainStepView& view, std::int32_t car);

// Records that the car handled the turn point on its tile.
void car_mark_stop_tile(TrainStepView& view, std::int32_t car, std::int32_t train);

// Whether the car stands on the tile of its train's current stop's station
// (never at a waypoint stop).
bool car_at_current_stop(const TrainStepView& view, std::int32_t train, std::int32_t car);

// Clears the leg counters; the tile under the head counts again.
void train_leg_reset(TrainStepView& view, std::int32_t train);

// Advances one animated object to the view's minute: its frame, point and
// height follow from the minutes since it was made. An object past its last
// frame is removed. Counts `anim_object_step`.
void anim_object_step(TrainStepView& view, std::uint64_t anim);

// Makes one anim object for a car at an emission minute and steps it once.
// The car must exist.
void anim_object_create(TrainStepView& view, std::int32_t car, std::int32_t time);

// Takes the anim object off its tile and frees its record.
void anim_object_remove(TrainStepView& view, std::int32_t anim);

// Emits the car's puffs due up to the view's minute: every car type that
// emits while running, or the head car of a broken or wrecked train.
void car_anim_update(TrainStepView& view, std::int32_t car);

// Never more than 3000 minutes of emissions are owed: an older last
// emission is moved up to now - 3000.
void car_clamp_last_emission(TrainStepView& view, std::int32_t car, std::int32_t now);

// The grade under the front of a train (its head car and the car behind,
// weight-averaged); 0 when it cannot be formed.
float train_average_grade(const TrainStepView& view, std::int32_t train);

}  // namespace kelbo::sim
