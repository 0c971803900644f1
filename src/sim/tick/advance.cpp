#include "sim/tick/advance.hpp"

#include <algorithm>
#include <limits>

#include "formats/numeric.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/scenario/rules/event_record.hpp"
#include "sim/scenario/rules/message.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/month.hpp"
#include "sim/tick/week.hpp"
#include "sim/trainstep/motion.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

constexpr std::int32_t CLOCK_MAX = std::numeric_limits<std::int32_t>::max();

// A span that keeps the clock inside its 32-bit range. A clock below 0 (a
// damaged snapshot; loading starts such a clock at 0) moves nothing: its day
// arithmetic would cross the same midnight for ever.
std::int32_t clamp_span(std::int32_t clock, std::int32_t n) {
    if (clock < 0) return 0;
    if (n > 0 && clock > CLOCK_MAX - n) return CLOCK_MAX - clock;
    return n;
}

struct DayOf {
    std::int32_t year, month, day;
    friend bool operator==(const DayOf&, const DayOf&) = default;
};
DayOf day_of(std::int32_t c) {
    return {clock_year(c), clock_month_index(c), clock_day_index(c)};
}

// The id after `id` in the pool's visiting order, read from the pool as it
// is now, so that a step may remove its own record; 0 at the end.
std::uint64_t next_in_order(const formats::SlotPool& pool, std::uint64_t id) {
    if (pool.linked) return id < pool.next.size() ? pool.next[id] : 0;
    const formats::PoolRecord* after = pool.records.after(id);
    return after == nullptr ? 0 : after->id;
}

std::uint64_t first_in_order(const formats::SlotPool& pool) {
    if (pool.count == 0) return 0;
    if (pool.linked) return pool.head;
    return pool.records.empty() ? 0 : pool.records.front().id;
}

// Calls `step(id)` for every record of a pool in visiting order. The walk
// stops after one more step than the pool has slots, a guard against a
// damaged link cycle.
template <typename F>
void for_each_in_order(formats::Map& map, formats::MapPool which, F&& step) {
    std::uint64_t guard = map.pool(which).slots + 1;
    for (std::uint64_t id = first_in_order(map.pool(which)); id != 0 && guard-- > 0;) {
        const std::uint64_t next = next_in_order(map.pool(which), id);
        step(id);
        id = next;
    }
}

void train_pass(TrainStepView& view, std::uint32_t minutes, const PassSteps& steps) {
    for_each_in_order(view.map, formats::MapPool::Trains,
                      [&](std::uint64_t id) { steps.train(view, id, minutes, 1); });
}

}  // namespace

const PassSteps& default_pass_steps() {
    static const PassSteps steps{train_step, anim_object_step};
    return steps;
}

void clock_step_minute(Sim& sim, World& world) {
    if (world.clock < CLOCK_MAX) world.clock += 1;
    write_date_copies(sim.map, world.clock);
}

bool map_has_choice_rule(const formats::Map& map) {
    return std::any_of(map.rules.begin(), map.rules.end(), [&](const formats::Rule& r) {
        return record_view<EventRecord>(map, r.fixed).get(EventRecord::message_kind) ==
               MESSAGE_KIND_CHOICE;
    });
}

void sim_advance(Sim& sim, World& world, std::int32_t n, const PassSteps& steps) {
    record_step(sim.step_counters, "sim_advance");
    // A span of no minutes, or a negative one, moves nothing: the clock only
    // runs forward and trains are never handed a negative span.
    n = clamp_span(world.clock, n);
    if (n <= 0) return;
    const std::int32_t start = world.clock;
    std::int32_t target = start + n;
    std::int32_t rest = n;
    std::int32_t midnights = 0;
    if (day_of(target) != day_of(start)) {
        const std::int32_t m = clock_minute_of_day(start);
        rest = n - (MINUTES_PER_DAY - m);
        sim_advance(sim, world, 1439 - m, steps);
        daily_step(sim, world, steps);
        ++midnights;
        // The guard on the clock keeps a day end that overshoots from looping.
        while (day_of(world.clock) != day_of(target) && world.clock < target) {
            sim_advance(sim, world, 1439, steps);
            daily_step(sim, world, steps);
            ++midnights;
            rest -= MINUTES_PER_DAY;
        }
        rest = std::max(rest, 0);
        target = world.clock + clamp_span(world.clock, rest);
    }
    const std::int32_t extra = (sim.fix_bits & FIX_TRAINS_MIDNIGHT_MINUTE) ? midnights : 0;

    record_step(sim.step_counters, "linear_pass");
    world.clock = target;
    write_date_copies(sim.map, target);
    TrainStepView view = TrainStepView::open(sim, world, target);
    for_each_in_order(view.map, formats::MapPool::Pool78,
                      [&](std::uint64_t id) { steps.anim(view, id); });
    if (!world.multi_peer()) train_pass(view, static_cast<std::uint32_t>(rest + extra), steps);
    view.close(sim);
}

void daily_step(Sim& sim, World& world, const PassSteps& steps) {
    if (!world.multi_peer()) {
        day_end(sim, world);
        return;
    }
    record_step(sim.step_counters, "net_time_sync");
    if (clock_first_day_of_month(world.clock))
        world.session->append_log(DailySnapshot::take(world, &sim.map));

    // Every peer reseeds from the same words: the first roster person's cash
    // and the clock.
    double cash = 0.0;
    const auto persons =
        state_roster_persons_u16(sim.map.state, 0, state_person_count(sim.map.state));
    if (!persons.empty() && persons.front() != 0) {
        if (const auto rec = find_record<PersonRecord>(sim.map, persons.front()))
            cash = rec->get(PersonRecord::cash);
    }
    const std::uint32_t sum = world.game_seed + static_cast<std::uint32_t>(world.clock);
    world.seed_word = static_cast<std::uint32_t>(
        formats::saturating_cast<std::int64_t>(cash + static_cast<double>(sum)));
    record_step(sim.step_counters, "net_daily_reseed");

    day_end(sim, world);

    record_step(sim.step_counters, "trains_advance");
    TrainStepView view = TrainStepView::open(sim, world, world.clock);
    train_pass(view, MINUTES_PER_DAY, steps);
    view.close(sim);
}

void day_end(Sim& sim, World& world) {
    record_step(sim.step_counters, "day_end");
    const std::int32_t day = clock_day_index(world.clock) + 1;
    if (day % 7 == 0) sim_week_end(sim, world);
    if (day == 28) {
        sim_month_end(sim, world);
        return;
    }
    clock_step_minute(sim, world);
}

void World::advance(std::int32_t n, const PassSteps* steps) {
    if (n > 0) undo_sim.reset();
    if (with_sim(
            [&](Sim& s, World& w) { sim_advance(s, w, n, steps ? *steps : default_pass_steps()); }))
        return;
    n = clamp_span(clock, n);
    if (n <= 0) return;
    if (!multi_peer()) {
        clock += n;
        return;
    }
    // Waiting for a snapshot in a network game: the clock still keeps the
    // daily state checks and the daily reseed of the other peers.
    while (n > 0) {
        const std::int32_t m = clock_minute_of_day(clock);
        if (n <= 1439 - m) {
            clock += n;
            return;
        }
        clock += 1439 - m;
        if (clock_first_day_of_month(clock))
            session->append_log(DailySnapshot::take(*this, nullptr));
        seed_word = static_cast<std::uint32_t>(clock) + game_seed;
        if (clock == CLOCK_MAX) return;
        clock += 1;
        n -= MINUTES_PER_DAY - m;
    }
}

void World::tick(std::uint32_t minutes, const PassSteps* steps) {
    if (pending_choice) return;
    const auto n = static_cast<std::int32_t>(
        std::min<std::uint32_t>(minutes, static_cast<std::uint32_t>(CLOCK_MAX)));
    const bool probing = choice_rules && !multi_peer() && sim && map_has_choice_rule(sim->map);
    if (!probing) {
        advance(n, steps);
        return;
    }
    World before = *this;
    answer_cursor = 0;
    probe = true;
    advance(n, steps);
    probe = false;
    if (!raised_choice) {
        answers.clear();
        answer_cursor = 0;
        return;
    }
    // Roll the step back, keeping what the step learnt about the choices.
    ScenarioMessage raised = std::move(*raised_choice);
    std::vector<std::uint8_t> kept_answers = std::move(answers);
    const std::uint32_t kept_next = next_choice_id;
    const bool kept_rules = choice_rules;
    const bool kept_probe = probe;
    *this = std::move(before);
    answers = std::move(kept_answers);
    answer_cursor = 0;
    next_choice_id = kept_next;
    choice_rules = kept_rules;
    probe = kept_probe;
    raised_choice.reset();
    pending_choice = std::move(raised);
    pending_id = next_choice_id;
    ++next_choice_id;
}

bool World::ask_choice(const ScenarioMessage& message) {
    if (choice_rules && answer_cursor < answers.size()) return answers[answer_cursor++] != 0;
    if (probe && !raised_choice) raised_choice = message;
    return false;
}

}  // namespace kelbo::sim
