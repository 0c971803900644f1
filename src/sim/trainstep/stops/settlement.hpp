#pragma once
// The settlement of a train at its stop once the cargo work is over: the
// lots that leave the train are delivered, the station fees charged and
// credited, the leg's revenue shared with the owners of the track it ran
// on, the dwell set, the leg counted in the delivery statistics, the
// arrival told, and the next leg prepared.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// The per-lot station fee, charged at the leg's first station and at this
// one.
inline constexpr std::int32_t STATION_FEE_PER_LOT = 2000;
inline constexpr std::uint8_t NOTICE_ARRIVAL = 17;

// Settles the train at its current stop and leaves it standing with its
// consist change due (state 2) for the dwell. A waypoint stop only sets
// that state and ends the wait.
void station_drop_lot(TrainStepView& view, std::int32_t train);

}  // namespace kelbo::sim
