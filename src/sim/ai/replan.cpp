#include "sim/ai/replan.hpp"

namespace kelbo::sim {

// TODO: the computer players' stop choice for the train; until it lands the
// train keeps the stops it has left.
void ai_replan_train_stops(OpContext&, std::int32_t) {}

}  // namespace kelbo::sim
