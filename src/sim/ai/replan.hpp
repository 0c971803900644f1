#pragma once
// Re-planning a computer train's stops: two newly picked stops, taken only
// when track leads from where the train stands to the first of them.

#include <cstdint>

namespace kelbo::sim {

struct OpContext;

// True when the train (by its id) got two new stops; an inactive or missing
// train is left alone.
bool ai_replan_train_stops(OpContext& ctx, std::int32_t train);

}  // namespace kelbo::sim
