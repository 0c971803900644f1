#pragma once
// The periodic review of a computer company's fleet: the cargo its stations
// offer and how much of it its trains serve, then trains bought up to a
// target that follows the network, the cargo and the calendar, trains with
// old stops re-planned and old engines replaced once a year.

#include <cstdint>

#include "sim/build/context.hpp"
#include "sim/build/train.hpp"

namespace kelbo::sim {

void ai_manage_trains(OpContext& ctx);

// The fleet size the review buys up to.
struct FleetFigures {
    std::int32_t single_cells = 0;
    std::int32_t double_cells = 0;
    float own = 0.0f;
    float other = 0.0f;
    std::int32_t year = 0;
    std::int32_t stations = 0;
};
std::int32_t ai_fleet_target(const FleetFigures& f);

// Buys a train between two picked stations for the acting company.
bool ai_buy_train(OpContext& ctx);

// Replaces the train's orders by [second with wait mode 1, first] heading
// for first, with its class from the stations' distance.
void ai_assign_stops(OpContext& ctx, std::int32_t train, const StopBytes& first,
                     const StopBytes& second);

}  // namespace kelbo::sim
