#pragma once
// Re-planning a computer-run train's stops after one of them was deleted.

#include <cstdint>

namespace kelbo::sim {

struct OpContext;

// Plans the stops of the train (by its key) again for the context's acting
// company.
void ai_replan_train_stops(OpContext& ctx, std::int32_t train_key);

}  // namespace kelbo::sim
