#pragma once
// Evaluating the token lists of a scenario condition to one 32-bit value
// (0 false, anything else true) through a ScenarioHost.
//
// The lists are reduced in eight passes, one per precedence class of the
// token table, each scanning left to right: class operators, then every value
// token (also those inside parentheses), parentheses, constants, * and /,
// + and -, comparisons, AND and OR.

#include <cstdint>
#include <expected>
#include <span>

#include "sim/scenario/host.hpp"

namespace kelbo::sim {

// Works on copies: the caller's lists are not changed.
std::expected<std::int32_t, EvalCode> scenario_eval(EvalContext& context,
                                                    std::span<const std::int32_t> tokens_a,
                                                    std::span<const std::int32_t> tokens_b);

// Whether the context's own subject ranks strictly above (operator 74) or
// below (75) every other subject of the function's scope.
std::expected<std::int32_t, EvalCode> eval_class_operator(EvalContext& context,
                                                          std::int32_t function,
                                                          std::int32_t parameter, std::int32_t op);

// A host value in the i32 range: values beyond it give its nearest end.
std::int32_t saturate_host_value(std::int64_t value);

}  // namespace kelbo::sim
