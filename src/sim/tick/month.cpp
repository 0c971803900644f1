/*
 * Drives the month end as one fixed sequence: closing triggers, map-wide steps, then companies,
 * persons, trains and stations, then the margin check, the clock step and the opening trigger.
 * Minute, year and month are read once at the start, so the steps that take them work on the month
 * being closed. Train and station services run in a view that is opened and closed around each
 * record, while the other record steps work on the Sim directly.
 */
#include "sim/tick/month.hpp"

#include "sim/cargo/station_record.hpp"
#include "sim/core/pool.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/margin.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/tick/advance.hpp"
#include "sim/tick/ai_trading.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/economy.hpp"
#include "sim/cargo/lot_expiry.hpp"
#include "sim/tick/month_records.hpp"
#include "sim/tick/schedule_steps.hpp"
#include "sim/towns/town_bonus.hpp"
#include "sim/yearend/year.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/stops/arrive.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

// Runs `call` in a view of its own for every record of the pool, the ids
// taken before the first call.
template <typename F>
void each_in_view(Sim& sim, World& world, formats::MapPool pool, F&& call) {
    // Each view is closed before the next one opens, so no two of them are open at once here.
    for (const std::int32_t id : pool_ids_i32(sim.map, pool)) {
        TrainStepView view = TrainStepView::open(sim, world, world.clock);
        call(view, id);
        view.close(sim);
    }
}

}  // namespace

void sim_month_end(Sim& sim, World& world) {
    sim_month_end(sim, world, default_schedule_steps());
}

void sim_month_end(Sim& sim, World& world, const ScheduleSteps& steps) {
    record_step(sim.step_counters, "sim_month_end");
    const std::int32_t minute = world.clock;
    const std::int32_t year = clock_year(minute);
    const std::int32_t month = clock_month_index(minute) + 1;
    // Kinds 4 and 3 are "Track or station changed" and "End of month". Their rules run before the
    // month's charges, interest and payouts are booked.
    event_fire_trigger(sim, world, 4, steps.rules);
    event_fire_trigger(sim, world, 3, steps.rules);

    // The two months lie six apart, so an undisturbed game hands the step six elapsed months each
    // time.
    if (month == 2 || month == 8) economy_state_step(sim, world, year, month);
    if (month <= 10) town_bonus_step(sim, world, year);
    if (!no_lot_expiry(sim.map)) lot_expiry_step(sim, world, steps);
    computer_players_month(sim, world, steps);

    for (const std::int32_t c : pool_ids_i32(sim.map, CompanyRecord::pool))
        company_month_step(sim, minute, c);
    for (const std::int32_t p : pool_ids_i32(sim.map, PersonRecord::pool))
        person_month_step(sim, p);
    each_in_view(sim, world, TrainRecord::pool, [&](TrainStepView& view, std::int32_t t) {
        // The ids were gathered before the first call, so a train may be gone by its turn; it is
        // then neither charged nor counted.
        if (!find_record<TrainRecord>(view.map, t)) return;
        steps.train_costs(view, t);
        record_step(view.step_counters, "train_monthly_costs");
    });
    for (const std::int32_t s : pool_ids_i32(sim.map, StationRecord::pool)) {
        // The decay goes into the Sim before the view is opened, so the recompute starts from the
        // lowered figures.
        station_month_decay(sim, s);
        TrainStepView view = TrainStepView::open(sim, world, world.clock);
        steps.station_recompute(view, s);
        view.close(sim);
        record_step(sim.step_counters, "station_recompute_supply_demand");
    }
    MarginGuard guard{};
    // Comes after the company and person steps because those change the cash of persons.
    margin_check_all(sim, minute, world, guard);
    record_step(sim.step_counters, "margin_check_all");

    if (month == 12)
        sim_year_end(sim, world);
    else
        clock_step_minute(sim, world);
    // Kind 2 is "Start of month". It has to follow the clock step, so that the engine is handed a
    // minute of the new month: 40320 and not 40319 for the first one.
    event_fire_trigger(sim, world, 2, steps.rules);
}

}  // namespace kelbo::sim
