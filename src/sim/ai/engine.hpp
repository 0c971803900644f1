#pragma once
// The computer company's choice of engine type and its manager review.
// Both draw on the game generator, so the order and number of their draws
// is part of the game's determinism.

#include <cstdint>

#include "sim/build/context.hpp"

namespace kelbo::sim {

// The engine type (0..65) the acting company buys. Value kind 1 weighs the
// engine's choice value alone; 0 weighs it times its second value.
std::int32_t ai_pick_engine(OpContext& ctx, std::int32_t value_kind);

// The engine kind (0, 1 or 2) of an engine type; 0 outside the table.
std::uint8_t ai_engine_kind(const TrainStepView& view, std::int32_t engine);

// The manager review of the acting company: values every manager it could
// hire and hires the best when the gain outweighs the salary.
void ai_review_manager(OpContext& ctx);

// The yearly money manager m's bonuses would bring the acting company.
std::int32_t manager_benefit(OpContext& ctx, std::int32_t manager);

// The company's trains whose engine is of the kind.
std::int32_t company_engine_type_count(const TrainStepView& view, std::int32_t company,
                                       std::uint8_t kind);

// Adds the manager's bonus percents to the company's cost-modifier
// percents, or takes them away.
void manager_apply_modifiers(TrainStepView& view, std::int32_t company, std::int32_t manager,
                             bool remove);

}  // namespace kelbo::sim
