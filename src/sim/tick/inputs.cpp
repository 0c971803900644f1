/*
 * Prepares two sets of lookup data from the map: industry rows adjusted to a year, which replace
 * those held in the Sim, and modifier values, which are returned as a copy.
 */
#include "sim/tick/inputs.hpp"

#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

void industry_rebuild_inputs(Sim& sim, std::uint16_t year) {
    std::vector<formats::IndustryTypeRow> rows = map_industry_type_rows(sim.map, sim.tables.get());
    for (formats::IndustryTypeRow& row : rows)
        industry_cargos_in_year(row, year);
    sim.industry_inputs = std::move(rows);
    record_step(sim.step_counters, "industry_rebuild_inputs");
}

ModifierTables modifier_tables(const Sim& sim) {
    ModifierTables t;
    t.state = state_modifier_run(sim.map.state, 0, formats::StateBlock::modifier_count);
    const formats::SlotPool& pool = sim.map.pool(TerritoryRecord::pool);
    const std::size_t first = TerritoryRecord::modifiers[0].at;
    for (const formats::PoolRecord& r : pool.records) {
        // A record that ends before its first modifier gets no entry, and without this test the
        // unsigned subtraction below would wrap.
        if (r.bytes.size() < first) continue;
        // Two bytes make one value and an odd last byte is dropped: 93 bytes from offset 88 give 2
        // values.
        const auto n = static_cast<std::int64_t>((r.bytes.size() - first) / 2);
        t.territories[r.id] = territory_modifier_run(r.bytes, 0, n);
    }
    return t;
}

}  // namespace kelbo::sim
