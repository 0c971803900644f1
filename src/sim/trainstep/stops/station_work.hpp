#pragma once
// The loading passes of a train standing at a station stop: each empty
// cargo car takes the oldest waiting lot of its cargo, every car that loads
// adds two days to the dwell, and the train's weights are summed again.
// No random draw is made.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// Minutes of dwell each loaded car adds before the station's and the
// company's factors.
inline constexpr std::int32_t DWELL_PER_LOADED_CAR = 2880;

// The minutes a dwell at the station lasts for the train: shortened by the
// station's quick-loading improvements, then divided by the company's dwell
// factor (its least value stands in below the floor).
std::int32_t stop_dwell_minutes(const TrainStepView& view, std::int32_t train, std::int32_t station,
                                std::int32_t dwell);

// The station the head car of an active train stands on, 0 when none.
std::int32_t station_under_head(const TrainStepView& view, std::int32_t train);

// One loading pass of the train at its current stop. A waypoint stop, or a
// train whose head car does not stand on the stop's own station, is left
// untouched. The train must exist.
void station_work(TrainStepView& view, std::int32_t train);

// Gives the car a waiting lot of its cargo at the station; 1 when it took
// one, else 0. Loaded cars, the two special cars and cargos that are never
// loaded are skipped.
std::uint8_t car_load_generic(TrainStepView& view, std::int32_t car, std::int32_t station);

}  // namespace kelbo::sim
