#include "sim/trainstep/cost.hpp"

#include <algorithm>
#include <optional>

#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::sim {

namespace {

// A percentage of the category in a record, or none when the record is
// absent or too short to hold it.
template <typename Layout>
std::optional<std::int16_t> percent_of(const formats::Map& map, std::int32_t id,
                                       formats::Field<Layout, std::int16_t> f) {
    auto r = find_record<Layout>(map, id);
    if (!r || !r->has(f)) return std::nullopt;
    return r->get(f);
}

// One factor step: the f32 before it widened, times the percentage as a
// factor (below -99 % counts as -99 %), rounded once.
float apply_percent(float m, std::int16_t pct) {
    const double p = static_cast<double>(std::max<std::int16_t>(pct, -99));
    return static_cast<float>(static_cast<double>(m) * (p * 0.01 + 1.0));
}

}  // namespace

float cost_multiplier(const formats::Map& map, std::uint32_t category, std::int32_t company,
                      std::int32_t person, std::int32_t territory) {
    float m = 1.0f;
    const auto state = state_block(map);
    if (const auto f = formats::StateBlock::modifiers[category]; state.has(f))
        m = apply_percent(1.0f, state.get(f));

    if (person == 0)
        if (auto c = find_record<CompanyRecord>(map, company); c && c->size() > 38)
            person = c->get(CompanyRecord::chairman);

    for (const auto pct : {percent_of(map, company, CompanyRecord::modifiers[category]),
                           percent_of(map, person, PersonRecord::modifiers[category]),
                           percent_of(map, territory, TerritoryRecord::modifiers[category])})
        if (pct) m = apply_percent(m, *pct);

    if (static_cast<double>(m) < 0.01) m = 0.01f;
    return m;
}

}  // namespace kelbo::sim
