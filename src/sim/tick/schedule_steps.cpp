/*
 * Binds the schedule's table of calls to the real services.
 */
#include "sim/tick/schedule_steps.hpp"

#include "sim/scenario/rules/rule_run.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/trainstep/periodic.hpp"
#include "sim/trainstep/stops/supply.hpp"

namespace kelbo::sim {

const ScheduleSteps& default_schedule_steps() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. To replace an entry, copy the table, since this one is const.
    static const ScheduleSteps steps{
        .rules = scenario_rules_run,
        .industry_output = industry_output_to_stations,
        .station_recompute = station_recompute_supply_demand,
        .train_costs = train_monthly_costs,
        .lot_unlink = [](TrainStepView& view, std::int32_t lot) { station_unlink_lot(view, lot); },
        .ai_persons = ai_monthly_turn,
        .ai_companies = ai_company_turns,
    };
    return steps;
}

}  // namespace kelbo::sim
