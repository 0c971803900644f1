#include "sim/tick/inputs.hpp"

#include "sim/id_lists.hpp"
#include "sim/industry.hpp"
#include "sim/pool.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

namespace {
constexpr std::size_t INDUSTRY_SET_OPTION = 35188;
}  // namespace

void industry_rebuild_inputs(Sim& sim, std::uint16_t year) {
    const formats::Bytes& header = sim.map.header;
    const int set = header.size() > INDUSTRY_SET_OPTION && header[INDUSTRY_SET_OPTION] != 0 ? 1 : 0;
    std::vector<formats::IndustryTypeRow> rows;
    if (sim.tables) rows = sim.tables->industry_types[set];
    if (set == 0) industry_type_cargo_rows(rows, header, sim.tables.get());
    for (formats::IndustryTypeRow& row : rows)
        industry_cargos_in_year(row, year);
    sim.industry_inputs = std::move(rows);
    record_step(sim.step_counters, "industry_rebuild_inputs");
}

ModifierTables modifier_tables(const Sim& sim) {
    ModifierTables t;
    t.state = state_modifier_run(sim.map.state, 0, STATE_MODIFIER_COUNT);
    const formats::SlotPool& pool = sim.map.pool(formats::MapPool::Territories);
    for (const formats::PoolRecord& r : pool.records) {
        if (r.bytes.size() < TERRITORY_MODIFIERS_AT) continue;
        const auto n = static_cast<std::int64_t>((r.bytes.size() - TERRITORY_MODIFIERS_AT) / 2);
        t.territories[r.id] = territory_modifier_run(r.bytes, 0, n);
    }
    return t;
}

}  // namespace kelbo::sim
