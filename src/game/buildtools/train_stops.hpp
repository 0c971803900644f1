#pragma once
// A train's stops as its orders store them.

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/world/world.hpp"

namespace kelbo::game {

struct TrainStopInfo {
    std::vector<std::uint8_t> cargo{};  // the cargo car types, at most 6
    std::uint16_t station = 0;
    std::int16_t x = 0, y = 0;  // waypoint tile
    bool waypoint = false;
    std::uint8_t wait_mode = 0;  // 0..3
    friend bool operator==(const TrainStopInfo&, const TrainStopInfo&) = default;
};

// The train's extras entry (its stops and route), or none.
const formats::TrainExtras* train_extras_of(const formats::Map& map, std::uint64_t train);
// The whole stop entries the train's stop count names; empty for a missing
// train or one without orders.
std::vector<TrainStopInfo> train_stops(const sim::Sim& sim, std::int32_t train);
// The sell mode (0..3) of a stop, from its stored entry; none for a stop
// the orders do not hold.
std::optional<std::uint8_t> train_stop_sell_mode(const sim::Sim& sim, std::uint32_t train,
                                                 std::uint64_t stop);

}  // namespace kelbo::game
