#pragma once
// The car operations the train step shares with the train commands:
// appending a new car to a train's chain, taking a car out of its train (and
// settling the lot it carried), and taking a car off the map.

#include <cstdint>

#include "formats/record.hpp"
#include "sim/trains/type_rows.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// `where` of car_alloc: bit 0 set gives the tile and route slot of the
// train's first car (x in bits 16..31, y in 32..47, slot in 48..63).
constexpr std::uint64_t car_position(std::uint16_t x, std::uint16_t y, std::uint16_t slot) {
    return 1u | (std::uint64_t{x} << 16) | (std::uint64_t{y} << 32) | (std::uint64_t{slot} << 48);
}

// Appends a car of the type behind the train's tail. A car id freed earlier
// through the view gets its old bytes back before the new fields are set.
// The new car follows the car before it onto the map; a first car goes onto
// the map at `where` when its bit 0 is set. The new id; 0 when the Car pool
// cannot grow (noted, nothing changed).
std::int32_t car_alloc(TrainStepView& view, std::int32_t train, std::uint8_t car_type,
                       std::uint64_t where);

// Unlinks the car from the train (head and tail follow), takes it off its
// tile and frees it. Its lot goes back to its industry when the train stands
// at the stop the lot was picked up at (or is being assembled), else it
// leaves its station and is freed.
void train_remove_car(TrainStepView& view, std::int32_t train, std::int32_t car);

// Takes the car off the map: clears its on-map mark and, unless a look-ahead
// is running on it, removes its tile object.
void car_refresh_tile_marks(TrainStepView& view, std::int32_t car);

// The car type row of a car; row 0 for an absent car.
formats::RecordView<CarTypeRow> car_row(const TrainStepView& view, std::int32_t car);

// The car type that carries the cargo in the view's year: the first row of
// the car type table with that cargo whose years hold it; row 0 when none.
std::uint8_t car_type_for_cargo(const TrainStepView& view, std::uint8_t cargo);

// The cargo cars of the train: its cars, head first, whose type carries a
// cargo. How many there are, and the i-th of them (0 past the end).
std::int32_t train_cargo_cars(const TrainStepView& view, std::int32_t train);
std::int32_t train_cargo_car(const TrainStepView& view, std::int32_t train, std::int32_t i);

// Sums the weights of the train's cars into its weight and the weight of
// its cars of class 2 (wrapping).
void train_weights_recount(TrainStepView& view, std::int32_t train);

}  // namespace kelbo::sim
