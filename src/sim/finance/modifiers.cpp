/*
 * Combines the percents of one cost category from state, company and chairman. each_percent finds
 * them in a fixed order, and the callers add them up or multiply them into a factor. The two
 * results differ: 20 and -10 sum to 10, but multiply to 1.08.
 */
#include "sim/finance/modifiers.hpp"

#include <algorithm>

#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

// The bound of -99 keeps each step's multiplier at 0.01 or more, so a factor never turns zero or
// negative.
float times_percent(float f, std::int16_t pct) {
    const double p = static_cast<double>(std::max<std::int16_t>(pct, -99));
    return static_cast<float>(static_cast<double>(f) * (1.0 + p * 0.01));
}

// Several steps can still sink below the bound: -99 twice gives 0.0001, returned as 0.01.
float floored(float f) {
    return f < 0.01f ? 0.01f : f;
}

// The percents of the category in play for the company, in order: the
// state's, the company's when present, its chairman's when present.
template <typename F>
void each_percent(const formats::Map& map, std::uint32_t category, std::int32_t company, F&& f) {
    const auto state = state_block(map);
    f(state.get(formats::StateBlock::modifiers[category]));
    if (company == 0) return;
    const auto c = find_record<CompanyRecord>(map, company);
    if (!c) return;
    f(c->get(CompanyRecord::modifiers[category]));
    const std::int32_t chairman = c->get(CompanyRecord::chairman);
    // A chairman number below 1 means an empty seat, so only two percents apply.
    if (chairman < 1) return;
    if (const auto p = find_record<PersonRecord>(map, chairman))
        f(p->get(PersonRecord::modifiers[category]));
}

}  // namespace

std::int32_t modifier_percent(const formats::Map& map, std::uint32_t category,
                              std::int32_t company) {
    std::int32_t sum = 0;
    each_percent(map, category, company, [&](std::int16_t p) { sum += p; });
    return sum;
}

std::int32_t modifier_percent(const Sim& sim, std::uint32_t category, std::int32_t company) {
    return modifier_percent(sim.map, category, company);
}

float modifier_factor(const Sim& sim, std::uint32_t category, std::int32_t company) {
    // 1.0 times the first factor is that factor rounded once.
    float f = 1.0f;
    // Rounding at each step makes the order of the percents part of the result.
    each_percent(sim.map, category, company, [&](std::int16_t p) { f = times_percent(f, p); });
    return floored(f);
}

float cost_factor_from_modifiers(const ModifierList& list) {
    float f = times_percent(1.0f, list.base);
    // An absent percent is skipped; the order stays a, b, c.
    for (const auto& p : {list.a, list.b, list.c})
        if (p) f = times_percent(f, *p);
    return floored(f);
}

}  // namespace kelbo::sim
