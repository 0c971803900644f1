#pragma once
// The stop choice of a computer train: the station whose cargo on offer is
// least served by the company's trains (long hauls for passengers and mail,
// short ones for freight, with a random factor), reachable by track from the
// previous stop, with the cars the train is to carry from there.

#include <cstdint>
#include <optional>

#include "sim/build/context.hpp"
#include "sim/build/train.hpp"

namespace kelbo::sim {

// Cargo slots of a station and the first freight slot.
inline constexpr std::uint8_t AI_CARGO_SLOTS = 44;
inline constexpr std::uint8_t AI_FIRST_FREIGHT = 2;

// A ready stop entry, or none when no station qualifies or the second stop
// cannot be reached from the first. Raises the context's service ratio for
// every fruitless scan.
std::optional<StopBytes> ai_pick_stop(OpContext& ctx, const std::optional<StopBytes>& previous,
                                      std::uint8_t mode);

// The whole-tile distance between two stations (a missing one at (0, 0)).
std::int32_t ai_station_distance(const TrainStepView& view, std::int32_t a, std::int32_t b);

}  // namespace kelbo::sim
