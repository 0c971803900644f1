#pragma once
// The services the week and month ends call inside a view of their own,
// gathered in one table so that a caller can watch what each call is
// handed; the schedule itself always runs the default table.

#include <cstdint>
#include <functional>
#include <vector>

#include "sim/ai/turn.hpp"
#include "sim/tick/trigger.hpp"
#include "sim/trainstep/mem.hpp"

namespace kelbo::sim {

struct ScheduleSteps {
    RuleEngine rules;
    std::function<void(TrainStepView&, std::int32_t, std::uint8_t)> industry_output;
    std::function<void(TrainStepView&, std::int32_t)> station_recompute;
    std::function<void(TrainStepView&, std::int32_t)> train_costs;
    std::function<void(TrainStepView&, std::int32_t)> lot_unlink;
    std::function<AiMonthResult(TrainStepView&)> ai_persons;
    std::function<std::vector<OpEffect>(TrainStepView&)> ai_companies;
};

// The scenario rule engine, industry_output_to_stations,
// station_recompute_supply_demand, train_monthly_costs, station_unlink_lot,
// ai_monthly_turn and ai_company_turns.
const ScheduleSteps& default_schedule_steps();

}  // namespace kelbo::sim
