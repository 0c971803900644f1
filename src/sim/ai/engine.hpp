#pragma once
// The computer company's choice of engine type and its manager review.

#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// The engine type (0..65) the acting company buys. Value kind 1 weighs the
// engine's choice value alone; 0 weighs it times its second value.
std::int32_t ai_pick_engine(OpContext& ctx, std::int32_t value_kind);

// The engine kind (0, 1 or 2) of an engine type; 0 outside the table.
std::uint8_t ai_engine_kind(const TrainStepView& view, std::int32_t engine);

// The manager review of the acting company.
void ai_review_manager(OpContext& ctx);

}  // namespace kelbo::sim
