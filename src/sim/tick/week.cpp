#include "sim/tick/week.hpp"

#include "formats/map.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/industry_production.hpp"
#include "sim/industry_record.hpp"
#include "sim/pool.hpp"
#include "sim/records.hpp"
#include "sim/trainstep/arrive.hpp"
#include "sim/trainstep/supply.hpp"
#include "sim/world.hpp"

namespace kelbo::sim {

void sim_week_end(Sim& sim, World& world) {
    record_step(sim.step_counters, "sim_week_end");
    const IndustryWeekEnv env = industry_week_env(sim, world.clock);
    const bool announce = sim.map.version == formats::MAP_VERSION_2348;
    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    for (const std::int32_t g : pool_ids_i32(view.map, IndustryRecord::pool)) {
        if (view.read(IndustryRecord::industry_type, g) == 0) continue;
        record_step(view.step_counters, "industry_recount_piles");
        industry_recount_piles(view, g);
        record_step(view.step_counters, "industry_production_tick");
        const std::vector<std::uint8_t> made = industry_production_tick(view, g, env);
        if (!announce) continue;
        for (const std::uint8_t cargo : made)
            industry_output_to_stations(view, g, cargo);
    }
    for (const std::int32_t s : pool_ids_i32(view.map, StationRecord::pool)) {
        station_recompute_supply_demand(view, s);
    }
    view.close(sim);
}

}  // namespace kelbo::sim
