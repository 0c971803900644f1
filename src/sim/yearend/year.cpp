/*
 * Runs the year end as one fixed sequence on the shared Sim and World. sim_year_end calls its
 * steps in order, and the clock step is the turning point: the year is read after it and handed to
 * the industry inputs and the year-start texts. Rules fire twice, for the old year before that
 * step and for the new one at the very end. The helpers roll over yearly counters in the map's
 * records.
 */
#include "sim/yearend/year.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/editor/territory_record.hpp"
#include "sim/industries/industry_year.hpp"
#include "sim/scenario/rules/rule_run.hpp"
#include "sim/tick/advance.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/inputs.hpp"
#include "sim/tick/trigger.hpp"
#include "sim/tick/week.hpp"
#include "sim/towns/town.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/trainstep/mem.hpp"
#include "sim/trainstep/periodic.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"
#include "sim/yearend/company_year.hpp"
#include "sim/yearend/history.hpp"
#include "sim/yearend/review.hpp"

namespace kelbo::sim {

namespace {

using formats::HeaderBlock;
using formats::StateBlock;

constexpr std::uint8_t NOTICE_CLASSIC_TEXT = 1;

// A header option byte; a header that ends before it reads 0.
bool header_set(const Sim& sim, formats::Field<HeaderBlock, std::uint8_t> f) {
    const auto header = header_block(sim.map);
    return header.has(f) && header.get(f) != 0;
}

// A state flag that lies beyond the block reads 0.
bool state_set(const Sim& sim, std::size_t state_byte) {
    const auto state = state_block(sim.map);
    // The array is indexed from its own offset, so that offset is taken off the byte position. A
    // state_byte below it would wrap, as the difference is unsigned.
    const auto f = StateBlock::first_of_type[state_byte - StateBlock::first_of_type.at];
    return state.has(f) && state.get(f) != 0;
}

void trains_year_step(Sim& sim, World& world) {
    for (const std::int32_t t : pool_ids_i32(sim.map, TrainRecord::pool)) {
        // The view is opened and closed again for each train, so no step runs on a view opened
        // before an earlier train's step.
        TrainStepView view = TrainStepView::open(sim, world, world.clock);
        train_year_step(view, t);
        view.close(sim);
        record_step(sim.step_counters, "train_year_step");
    }
}

void territories_year_step(Sim& sim) {
    for (const std::uint64_t id : pool_ids(sim.map.pool(TerritoryRecord::pool))) {
        auto t = find_record_mut<TerritoryRecord>(sim.map, id);
        if (t && t->has(TerritoryRecord::loads_to_this_year))
            t->set(TerritoryRecord::loads_to_this_year, 0);
    }
    record_step(sim.step_counters, "territory_year_step");
}

void track_wear_rotation(Sim& sim) {
    for (const std::uint64_t id : pool_ids(sim.map.pool(TrackRecord::pool))) {
        auto t = find_record_mut<TrackRecord>(sim.map, id);
        if (!t || !t->has(TrackRecord::traffic_b_last_year)) continue;
        // Copy first, then clear: the other way round last year's figure would come out as 0.
        t->set(TrackRecord::traffic_b_last_year, t->get(TrackRecord::traffic_b));
        t->set(TrackRecord::traffic_b, 0.0f);
    }
    record_step(sim.step_counters, "track_piece_wear_rotation");
}

// The theft level closes on the robbery level by a twentieth of the gap a
// year, at least by one.
void year_theft_pct(Sim& sim) {
    auto state = state_block(sim.map);
    if (!state.has(StateBlock::robbery_level_now)) return;
    state.set(StateBlock::loads_this_year, 0);
    state.set(StateBlock::load_distance_this_year, 0);
    state.set(StateBlock::load_distance_speed_this_year, 0);
    const std::int32_t L = state.get(StateBlock::robbery_level_now);
    const auto R = static_cast<std::int32_t>(state.get(StateBlock::robbery_level));
    // The level can rise here but not fall. With L = 10 and R = 50 the step is 40 * 0.05 = 2,
    // giving 12; a gap under 20 moves by 1, so the level lands on R without passing it.
    if (L < R) {
        const double step = std::max(1.0, static_cast<double>(R - L) * 0.05);
        state.set(StateBlock::robbery_level_now,
                  static_cast<std::int16_t>(formats::saturating_cast<std::int32_t>(L + step)));
    }
    record_step(sim.step_counters, "year_theft_pct");
}

// One text for one year, shown if either flag is set. A lone flag has to come first, because a 0
// in first place makes the text unconditional, as for 1910.
struct YearStartText {
    std::int32_t year;
    std::array<std::size_t, 2> flags;  // state bytes; 0 = none
    std::uint16_t text;
};
constexpr std::array<YearStartText, 5> YEAR_START_TEXTS{{
    {1877, {319, 0}, 2630},
    {1879, {312, 293}, 2851},
    {1900, {295, 0}, 419},
    {1910, {0, 0}, 417},
    {1960, {297, 0}, 420},
}};

void year_start_messages(Sim& sim, std::int32_t year) {
    for (const YearStartText& t : YEAR_START_TEXTS) {
        if (t.year != year) continue;
        const bool always = t.flags[0] == 0;
        const bool allowed = always || std::ranges::any_of(t.flags, [&](std::size_t b) {
                                 return b != 0 && state_set(sim, b);
                             });
        if (!allowed) return;
        record_step(sim.step_counters, "year_start_messages");
        Notice n = notice_of_kind(NOTICE_CLASSIC_TEXT);
        notice_set(n, ClassicTextNotice::lng_id, static_cast<std::uint16_t>(t.text & 0x0FFF));
        notice_set(n, ClassicTextNotice::year, year);
        raise_notice(sim, n);
        return;
    }
}

}  // namespace

void sim_year_end(Sim& sim, World& world) {
    sim_year_end(sim, world, scenario_rules_run);
}

void sim_year_end(Sim& sim, World& world, const RuleEngine& engine) {
    record_step(sim.step_counters, "sim_year_end");
    year_ai_pick_engine(sim, world);
    industry_year_step(sim, world);
    company_annual_review(sim, world);
    event_fire_trigger(sim, world, static_cast<std::uint8_t>(TriggerKind::EndOfYear), engine);
    history_snapshot(sim, world, engine);
    company_year_end(sim, world);
    person_year_step(sim, world);
    trains_year_step(sim, world);
    territories_year_step(sim);
    // Read once and used twice: the option holds back the town step and also the year-start texts.
    const bool quiet = header_set(sim, HeaderBlock::no_town_growth);
    if (!quiet) town_year_step(sim, world, false);
    sim_week_end(sim, world);
    industry_year_reset(sim, world);
    track_wear_rotation(sim);
    clock_step_minute(sim, world);
    year_theft_pct(sim);
    // Read after the clock step; any earlier it would still be the old year, and the inputs and
    // texts below would be picked for that.
    const std::int32_t year = clock_year(world.clock);
    industry_rebuild_inputs(sim, static_cast<std::uint16_t>(year));
    if (!quiet) year_start_messages(sim, year);
    // Fired last, so the rules find the new year's inputs and theft level already in place.
    event_fire_trigger(sim, world, static_cast<std::uint8_t>(TriggerKind::StartOfYear), engine);
}

}  // namespace kelbo::sim
