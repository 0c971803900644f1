/*
 * Runs the week end in passes: each industry recounts its piles and produces, the units made are
 * then handed on, and last each station is recomputed. Each industry, batch of units and station
 * gets a view of its own, closed back into the Sim before the next one opens, so a later step
 * starts from the earlier ones' results.
 */
#include "sim/tick/week.hpp"

#include <utility>
#include <vector>

#include "formats/map/map.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/industries/industry_production.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/tick/schedule_steps.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

void sim_week_end(Sim& sim, World& world) {
    sim_week_end(sim, world, default_schedule_steps());
}

void sim_week_end(Sim& sim, World& world, const ScheduleSteps& steps) {
    record_step(sim.step_counters, "sim_week_end");
    const IndustryWeekEnv env = industry_week_env(sim, world.clock);
    const bool announce = sim.map.version == formats::MAP_VERSION_2348;

    // Every industry's piles and production, each in a view of its own: both
    // steps work on the same record while the lots change beside it.
    std::vector<std::pair<std::int32_t, std::vector<std::uint8_t>>> made;
    for (const std::int32_t g : pool_ids_i32(sim.map, IndustryRecord::pool)) {
        const auto rec = find_record<IndustryRecord>(sim.map, g);
        // A missing record ends this pass only; the output and station passes below still run with
        // what was made so far.
        if (!rec) break;
        if (rec->get(IndustryRecord::industry_type) == 0) continue;
        TrainStepView view = TrainStepView::open(sim, world, world.clock);
        industry_recount_piles(view, g);
        record_step(view.step_counters, "industry_recount_piles");
        std::vector<std::uint8_t> units = industry_production_tick(view, g, env);
        record_step(view.step_counters, "industry_production_tick");
        view.close(sim);
        // Only industries that made something are kept. On a map of another version than
        // MAP_VERSION_2348 the production has still taken place, but the list goes unread.
        if (!units.empty()) made.emplace_back(g, std::move(units));
    }

    // The units made go to the stations after every industry has produced.
    if (announce) {
        for (const auto& [g, units] : made) {
            TrainStepView view = TrainStepView::open(sim, world, world.clock);
            for (const std::uint8_t cargo : units)
                steps.industry_output(view, g, cargo);
            view.close(sim);
        }
    }

    // Stations come last, so their recompute sees the industries' production and output of this
    // same week end.
    for (const std::int32_t s : pool_ids_i32(sim.map, StationRecord::pool)) {
        TrainStepView view = TrainStepView::open(sim, world, world.clock);
        steps.station_recompute(view, s);
        view.close(sim);
        record_step(sim.step_counters, "station_recompute_supply_demand");
    }
}

}  // namespace kelbo::sim
