#pragma once
// Cost-modifier percents: the game's, the company's and its chairman's
// percent of a cost category, summed or multiplied into a factor.

#include <cstdint>
#include <optional>

namespace kelbo::formats {
struct Map;
}

namespace kelbo::sim {

struct Sim;

// A base percent and up to three further percents.
struct ModifierList {
    std::int16_t base = 0;
    std::optional<std::int16_t> a, b, c;
};

// State percent + company percent + chairman percent; absent records add 0.
std::int32_t modifier_percent(const Sim& sim, std::uint32_t category, std::int32_t company);
// The same over a bare Map, for callers that hold no Sim.
std::int32_t modifier_percent(const formats::Map& map, std::uint32_t category,
                              std::int32_t company);
// The product of 1 + p / 100 (p at least -99) over the same percents, each
// step rounded to f32, at least 0.01.
float modifier_factor(const Sim& sim, std::uint32_t category, std::int32_t company);
float cost_factor_from_modifiers(const ModifierList& list);

}  // namespace kelbo::sim
