#pragma once
// What a train costs over time: once a month its fuel, the running cost of
// its engine and the upkeep of its cargo cars, booked to its tallies and
// its company's ledger; once a year the move of its tally history.

#include <cstdint>

#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

// The month's three costs of a train, booked fuel first, then running cost,
// then car upkeep; clears the month's hauled weight and tiles. A computer
// company's train first gets its sand, maintenance and water refilled and
// its throttle set. The train must exist.
void train_monthly_costs(TrainStepView& view, std::int32_t train);

// Moves the yearly tally history on by one year: year 3 falls off and year
// 0 starts empty. The second tally is untouched.
void train_year_step(TrainStepView& view, std::int32_t train);

}  // namespace kelbo::sim
