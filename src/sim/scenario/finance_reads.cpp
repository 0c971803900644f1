#include "sim/scenario/finance_reads.hpp"

#include <algorithm>

#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/records.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

namespace {

float pct_factor(std::int32_t pct) {
    return 1.0f + static_cast<float>(std::max(pct, -99)) / 100.0f;
}

}  // namespace

float scenario_modifier_factor(const Sim& sim, std::uint32_t category, std::uint32_t company) {
    float f = pct_factor(state_block(sim.map).get(formats::StateBlock::modifiers[category]));
    if (auto c = find_record<CompanyRecord>(sim.map, company)) {
        f *= pct_factor(c->get(CompanyRecord::modifiers[category]));
        if (auto p = find_record<PersonRecord>(sim.map, c->get(CompanyRecord::chairman)))
            f *= pct_factor(p->get(PersonRecord::modifiers[category]));
    }
    return std::max(f, 0.01f);
}

double scenario_share_price(const Sim&, std::int32_t, std::uint32_t) {
    return 0.0;
}

double scenario_industry_profits_last_year(const Sim&, std::uint32_t) {
    return 0.0;
}

}  // namespace kelbo::sim
