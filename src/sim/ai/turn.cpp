/*
 * Runs the turns of computer-controlled persons and companies. Both entry points go through
 * run_walk, which opens one operation context, walks a pool, hands the records not under human
 * control to their turn function and returns the collected effects. A person's turn tests whether
 * to found a company and lists the person as a trader; a company's turn expands the network, then
 * sees to trains, industry and finance. Due times kept in the records decide what runs, and
 * ctx.company tells the called planners who is acting.
 */
#include "sim/ai/turn.hpp"

#include <algorithm>
#include <cmath>

#include "formats/exe/image_addresses.hpp"
#include "formats/numeric.hpp"
#include "sim/ai/engine.hpp"
#include "sim/ai/finance.hpp"
#include "sim/ai/first_line.hpp"
#include "sim/ai/invest.hpp"
#include "sim/ai/network.hpp"
#include "sim/ai/trains.hpp"
#include "sim/core/counters.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"

namespace kelbo::sim {

namespace {

constexpr std::int32_t PERSONALITY_ROWS = 40;
// The game clock starts 29 days before the scenario's start date.
constexpr std::uint32_t CLOCK_LEAD = 41760;
// Intervals are in game minutes on a calendar of 28-day months: 3 * 28 * 1440 = 120960.
constexpr std::uint32_t TRAINS_INTERVAL = 120960;    // three months
constexpr std::uint32_t INDUSTRY_INTERVAL = 241920;  // six months
constexpr std::uint32_t FAILED_EXTENSION_DELAY = 86400;
constexpr std::uint32_t CROWDED_DELAY = AI_YEAR_MINUTES;
constexpr std::uint32_t FAILED_TEST_DELAY = 5 * AI_YEAR_MINUTES;

std::uint32_t now(const TrainStepView& view) {
    return static_cast<std::uint32_t>(view.clock);
}

using SB = formats::StateBlock;

// A field of the state block; 0 past its end.
template <typename T>
T state_or_zero(const TrainStepView& view, formats::Field<SB, T> f) {
    const auto state = state_block(view.map);
    return state.get_or_zero(f);
}

// Walks the pool, taking the live ids afresh before each step so that a
// turn that adds or removes records moves the walk along with it.
template <typename Step>
void walk_pool(const TrainStepView& view, formats::MapPool pool, Step step) {
    // The index is a position in the fresh list, not an id, and the end is tested against the list
    // as it then stands, so a record that a step adds after this position still gets its turn.
    for (std::size_t i = 0;; ++i) {
        const std::vector<std::uint64_t> ids = pool_ids(view.map.pool(pool));
        if (i >= ids.size()) return;
        step(static_cast<std::int32_t>(ids[i]));
    }
}

bool is_human(const TrainStepView& view, std::int32_t person) {
    return view.read(PersonRecord::human, person) != 0;
}

bool company_has_line(const TrainStepView& view, std::int32_t company) {
    return view.read(CompanyRecord::first_network_size, company) > 0;
}

// The start date of the scenario in minutes, the stored numbers as they are.
std::uint32_t start_minutes(const TrainStepView& view) {
    const std::uint32_t year = state_or_zero(view, SB::start_year);
    const std::uint32_t month = ai_state_u8(view, SB::start_month);
    const std::uint32_t day = ai_state_u8(view, SB::start_day);
    const std::uint32_t hour = ai_state_u8(view, SB::start_hour);
    const std::uint32_t minute = ai_state_u8(view, SB::start_minute);
    // Months count 28 days and years 12 months: year 1830, month 1, day 1 at 0:00 gives 614909
    // days, or 885468960 minutes, which fits 32 bits.
    return (((year * 12 + month) * 28 + day) * 24 + hour) * 60 + minute;
}

// Whether the map is already too crowded with companies for one more.
bool too_crowded(const TrainStepView& view, std::int32_t person) {
    const auto c = static_cast<double>(pool_ids(view.map.pool(formats::MapPool::Companies)).size());
    // The cap at 30 years keeps 60 - y at 30 or more, so the divisor of share cannot reach zero
    // through the passing years.
    const std::int32_t y =
        std::min(static_cast<std::int32_t>(view.year) - state_or_zero(view, SB::start_year), 30);
    const float g = static_cast<float>(
        static_cast<double>(static_cast<std::uint32_t>(state_or_zero(view, SB::land_tiles))) *
            (1.0 / 30000) +
        2.0);
    // Steps a local copy of the person's own number: the result stays the same for as long as that
    // number does, and the view's seed word is not advanced.
    std::uint32_t seed = static_cast<std::uint32_t>(view.read(PersonRecord::random, person));
    const double k = 80 + GameRng::step(seed) % 41;
    const double f =
        ai_persona_value(view, ai_person_persona(view, person), PERSONA_AGGRESSIVENESS);
    // The room for companies halves over 30 years: with g at 6, three companies give a share of
    // 0.5 at the start and 1 after 30 years.
    const double share = c / (static_cast<double>(g) * (60 - y) * (1.0 / 60));
    // Aggressive persons put up with a fuller map: at a share of 1 and k of 100, f of 50 gives 1.5
    // and counts as crowded, while f of 100 gives 1 and does not.
    const double s = static_cast<double>(static_cast<float>((200 - f) * share * 0.01)) * k * 0.01;
    return s > 1.0;
}

AiMonthResult run_walk(TrainStepView& view, bool companies) {
    OpContext ctx = OpContext::open(view);
    if (companies) {
        walk_pool(view, formats::MapPool::Companies, [&](std::int32_t id) {
            const std::int32_t chairman = view.read(CompanyRecord::chairman, id);
            // A company without a chairman, or whose chairman's record is gone, still takes a
            // computer turn.
            if (chairman > 0 && find_record<PersonRecord>(view.map, chairman) &&
                is_human(view, chairman))
                return;
            ai_company_turn(ctx, id);
        });
    } else {
        walk_pool(view, formats::MapPool::Persons, [&](std::int32_t id) {
            if (is_human(view, id)) return;
            ai_person_turn(ctx, id);
        });
    }
    AiMonthResult result;
    result.traders = std::move(ctx.ai_ids);
    result.effects = ctx.finish();
    return result;
}

}  // namespace

// Months count from 1. The remainder is taken unsigned, so a clock past the signed range does not
// give a zero or negative month.
std::int32_t ai_month_of(std::int32_t minute) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(minute) % AI_YEAR_MINUTES /
                                     AI_MONTH_MINUTES) +
           1;
}

std::uint8_t ai_state_u8(const TrainStepView& view,
                         formats::Field<formats::StateBlock, std::uint8_t> f) {
    return state_or_zero(view, f);
}

std::int32_t ai_persona_value(const TrainStepView& view, std::int32_t persona,
                              std::uint32_t offset) {
    // A row outside 0 to 39 falls back to row 0, which keeps the address within the table's rows.
    const std::int32_t row = persona >= 0 && persona < PERSONALITY_ROWS ? persona : 0;
    const std::uint32_t va = formats::PERSONA_TABLE_VA +
                             formats::PERSONA_ROW_LEN * static_cast<std::uint32_t>(row) + offset;
    return static_cast<std::int32_t>(view_image(view).u32_at(va).value_or(0));
}

std::int32_t ai_person_persona(const TrainStepView& view, std::int32_t person) {
    // The byte is read as signed, so 255 becomes -1 and ai_persona_value then uses row 0.
    return static_cast<std::int8_t>(view.read(PersonRecord::persona, person));
}

void push_effect(TrainStepView& view, const Notice& notice) {
    view.raise_notice(notice);
}

AiMonthResult ai_monthly_turn(TrainStepView& view) {
    if (view.option_34545 != 0) return {};
    record_step(view.step_counters, "ai_monthly_turn");
    return run_walk(view, false);
}

std::vector<OpEffect> ai_company_turns(TrainStepView& view) {
    if (view.option_34545 != 0) return {};
    return run_walk(view, true).effects;
}

void ai_person_turn(OpContext& ctx, std::int32_t person) {
    TrainStepView& view = ctx.view;
    record_step(view.step_counters, "ai_person_turn");
    if (person < 1 || !find_record<PersonRecord>(view.map, person) ||
        view.read(PersonRecord::exists, person) == 0)
        return;
    const auto tests_founding = [&] {
        if (ai_state_u8(view, SB::computer_founding) == 0) return false;
        if (ai_state_u8(view, SB::found_again) == 0 &&
            view.read(PersonRecord::found_count, person) > 0)
            return false;
        return true;
    };
    if (tests_founding()) {
        if (view.read(PersonRecord::chaired_company, person) != 0) {
            // Someone already chairing a company skips the founding test; returning here keeps the
            // id from being added again at the end.
            ctx.ai_ids.push_back(person);
            return;
        }
        // The lead makes this the minutes since the clock's own start, the scale on which
        // next_found is kept.
        const std::uint32_t since = now(view) - start_minutes(view) + CLOCK_LEAD;
        const auto found_after =
            static_cast<std::uint32_t>(view.read(PersonRecord::next_found, person));
        // The delay is added to the stored due time, not to the present, so a person long overdue
        // can be tested again on the next turn. Setting ai_trader also puts the person on this
        // turn's list through the last test below.
        const auto postpone = [&](std::uint32_t delay) {
            view.write(PersonRecord::ai_trader, person, 1);
            view.write(PersonRecord::next_found, person,
                       static_cast<std::int32_t>(found_after + delay));
        };
        if (since > found_after && view.read(PersonRecord::cash, person) > 80000.0) {
            // Crowding counts only while both stock settings are on; otherwise the person goes
            // straight to planning a line.
            if (ai_state_u8(view, SB::stock_buy_allowed) != 0 &&
                ai_state_u8(view, SB::invest_others) != 0 && too_crowded(view, person)) {
                postpone(CROWDED_DELAY);
            } else {
                // The trial plan is made with no acting company, and the former value is put back
                // whatever the outcome.
                const std::int32_t acting = ctx.company;
                ctx.company = 0;
                const bool planned = ai_plan_first_line(ctx, 1);
                ctx.company = acting;
                if (planned) {
                    // The founding itself is not carried out: the test runs
                    // again next month.
                    note_deviation(view.deviation_notes, "ai_company_create",
                                   "a computer person passed the founding test; no company is "
                                   "created",
                                   "ai_person_turn");
                } else {
                    postpone(FAILED_TEST_DELAY);
                }
            }
        }
    }
    if (view.read(PersonRecord::chaired_company, person) != 0 ||
        view.read(PersonRecord::ai_trader, person) != 0)
        ctx.ai_ids.push_back(person);
}

void ai_company_turn(OpContext& ctx, std::int32_t company) {
    TrainStepView& view = ctx.view;
    ctx.company = company;
    ctx.ai_turn = true;
    record_step(view.step_counters, "ai_company_turn");
    if (company < 1 || !find_record<CompanyRecord>(view.map, company) ||
        view.read(CompanyRecord::active, company) == 0)
        return;
    // Read once, so that the due times below are compared with and set from the same moment.
    const std::uint32_t minute = now(view);
    view.write(CompanyRecord::ai_spare_money, company, 0);

    const std::int32_t year = view.year;
    // Reviews fall in odd years only, and not once ai_review_year holds the current year.
    if (year % 2 == 1 && year != view.read(CompanyRecord::ai_review_year, company))
        ai_review_manager(ctx);

    view.write(CompanyRecord::ai_engine_kind2, company, 0);
    if (ai_engine_kind(view, ai_pick_engine(ctx, 1)) == 2)
        view.write(CompanyRecord::ai_engine_kind2, company, 1);

    const bool permitted = ai_state_u8(view, SB::ai_permits[0]) != 0 &&
                           ai_state_u8(view, SB::ai_permits[1]) != 0 &&
                           ai_state_u8(view, SB::ai_permits[2]) != 0;
    const auto next =
        static_cast<std::uint32_t>(view.read(CompanyRecord::next_investment_time, company));
    if (permitted && next < minute) {
        const std::uint32_t n = 180 + GameRng::step(view.seed_word) % 181;
        const std::int32_t chairman = view.read(CompanyRecord::chairman, company);
        std::uint32_t due = 0;
        if (chairman != 0) {
            // The wait is n days, 180 to 360, scaled by the chairman's figure: 100 leaves it as it
            // is, 200 halves it and 0 makes it half as long again. Without a chairman it is
            // doubled.
            const double p =
                ai_persona_value(view, ai_person_persona(view, chairman), PERSONA_RAIL_EXPANSION);
            const double span = std::trunc(static_cast<double>(n) * 1440 * (300 - p) * 0.005);
            due = minute + static_cast<std::uint32_t>(formats::saturating_cast<std::int64_t>(span));
        } else {
            due = minute + n * 2880;
        }
        // Stored before the attempt, so a company that fails to get its first line also waits for
        // the new date. A failed extension adds another 60 days.
        view.write(CompanyRecord::next_investment_time, company, static_cast<std::int32_t>(due));
        if (company_has_line(view, company)) {
            if (ai_extend_network(ctx)) {
                // Zero counts as never, so the trains are reviewed in this same turn to use the
                // new track.
                view.write(CompanyRecord::ai_last_trains_time, company, 0);
            } else {
                view.write(CompanyRecord::next_investment_time, company,
                           static_cast<std::int32_t>(due + FAILED_EXTENSION_DELAY));
            }
        } else {
            ai_plan_first_line(ctx, 0);
            // Success is judged by the network record, not by the planner's result. Without a line
            // the turn ends here, before trains, industry and finance.
            if (!company_has_line(view, company)) {
                ctx.company = 0;
                return;
            }
            view.write(CompanyRecord::ai_last_trains_time, company, 0);
        }
    }

    const std::uint32_t trains = view.read(CompanyRecord::ai_last_trains_time, company);
    if (trains == 0 || trains + TRAINS_INTERVAL < minute) {
        view.write(CompanyRecord::ai_last_trains_time, company, minute);
        ai_manage_trains(ctx);
    }

    // Industry is considered from month 8 to the year's end. Six months from any of these reaches
    // into the next year, so it happens at most once a year.
    if (ai_month_of(view.clock) >= 8) {
        const std::uint32_t last = view.read(CompanyRecord::ai_last_industry_time, company);
        if (last == 0 || last + INDUSTRY_INTERVAL < minute) {
            ai_industry_investment(ctx);
            view.write(CompanyRecord::ai_last_industry_time, company, minute);
        }
    }

    company_ai_finance(ctx, company);
    ctx.company = 0;
}

}  // namespace kelbo::sim
