/*
 * Builds the history record of the current year and pushes each person's wealth onto a yearly
 * list. history_snapshot fills a zeroed buffer in turn with the human player's company figures,
 * the company and person rankings and the status text, then copies it into the state block if that
 * has room for it. Ledger row 0 is read as the current year and the tallies as this year's, so the
 * snapshot has to run before company_year_end rolls and clears them. It also has to precede
 * person_year_step, because the rankings take the first stored wealth entry as last year's.
 */
#include "sim/yearend/history.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/numeric.hpp"
#include "sim/core/id_lists.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/pow.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/scenario/rules/rule_run.hpp"
#include "sim/tick/clock.hpp"
#include "sim/tick/trigger.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
using H = YearHistoryRecord;
using formats::HeaderBlock;
using formats::StateBlock;

constexpr std::uint8_t NO_MANAGER_BYTE = 0xFF;

double ledger_sum(const RecordView<C>& co, std::size_t row, std::size_t categories) {
    double sum = 0.0;
    for (std::size_t c = 0; c < categories; ++c)
        sum += co.get(C::ledger(row, c));
    return sum;
}

void fill_company(Sim& sim, const RecordSpan<H>& h, const HumanPerson& human, std::int32_t year) {
    const auto found = find_record<C>(sim.map, human.company);
    // With no such record the company figures stay 0 and the manager bytes keep NO_MANAGER_BYTE.
    if (!found) return;
    const formats::Bytes copy(found->bytes().begin(), found->bytes().end());
    const auto co = record_view<C>(sim.map, copy);
    h.set(H::revenue, ledger_sum(co, 0, 5));
    h.set(H::total, ledger_sum(co, 0, LEDGER_CATEGORIES));
    h.set(H::rating_level, person_rating_level(co));
    const std::int32_t salary = co.get(C::chairman_salary);
    h.set(H::salary, salary);
    h.set(H::bonus, co.get(C::bonus_paid));
    const std::int32_t count = co.get(C::speed_count_this_year);
    h.set(H::tally_count, count);
    // The sum of the two categories is truncated before the division: 1000.7 + 500.6 over a count
    // of 4 gives 1501 / 4 = 375.25. A count of 0 divides by 1.
    h.set(H::haul_per_load, static_cast<double>(formats::trunc_i32(co.get(C::ledger(0, 0)) +
                                                                   co.get(C::ledger(0, 1)))) /
                                std::max(count, 1));
    h.set(H::tally_average,
          static_cast<std::int16_t>(co.get(C::speed_sum_this_year) / std::max(count, 1)));
    // In the founding year there is no earlier history line, so the salary is compared with 10000:
    // a salary of 12000 records a change of 2000.
    const double last = co.get(C::founding_year) == year ? 10000.0 : co.get(C::history(1, 13));
    h.set(H::salary_change, salary - last);
    // Odd years are also the ones in which the annual review picks new candidates. In even years
    // both bytes stay at NO_MANAGER_BYTE.
    if (year % 2 != 0) {
        h.set(H::manager_a, static_cast<std::uint8_t>(co.get(C::manager_candidates[0])));
        h.set(H::manager_b, static_cast<std::uint8_t>(co.get(C::manager_candidates[1])));
    }
    // The holding can be looked up only through the company's roster slot. The flag is set when
    // the person's holding equals the company's whole share count, and otherwise stays 0.
    const RosterSlot slot = company_roster_slot(sim, human.company);
    const auto person = find_record<P>(sim.map, human.person);
    if (slot.found && slot.slot < P::holding_slots && person &&
        person->get(P::holdings[slot.slot]) == co.get(C::shares))
        h.set(H::sole_owner, 1);
}

// Ranks the ids by their value, largest first, ties to the earlier one.
std::vector<std::size_t> rank_order(const std::vector<std::int32_t>& values) {
    // The result holds positions in the input, not ids: values {5, 9, 5} give {1, 0, 2}. The
    // stable sort is what keeps the two fives in their input order.
    std::vector<std::size_t> order(values.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::ranges::stable_sort(order,
                             [&](std::size_t a, std::size_t b) { return values[a] > values[b]; });
    return order;
}

void rank_companies(Sim& sim, const RecordSpan<H>& h, std::int32_t year) {
    const std::vector<std::uint64_t> ids = company_roster(sim);
    h.set(H::company_count, static_cast<std::int32_t>(ids.size()));
    // The first pass ranks by the first five categories and fills entries from 0; the second ranks
    // by all categories and fills from ranking_entries.
    for (const std::size_t categories : {std::size_t{5}, LEDGER_CATEGORIES}) {
        const std::size_t first = categories == 5 ? 0 : H::ranking_entries;
        std::vector<std::int32_t> values;
        for (const std::uint64_t id : ids) {
            const auto co = find_record<C>(sim.map, id);
            // Values are cut to whole numbers for ranking, so 100.9 and 100.2 tie and roster order
            // decides. An id without a record still takes a place, with value 0.
            values.push_back(co ? formats::trunc_i32(ledger_sum(*co, 0, categories)) : 0);
        }
        const std::vector<std::size_t> order = rank_order(values);
        for (std::size_t pos = 0; pos < order.size(); ++pos) {
            const std::size_t j = first + pos;
            const std::uint64_t id = ids[order[pos]];
            h.set(H::ranked_company[j], static_cast<std::int32_t>(id));
            const auto co = find_record<C>(sim.map, id);
            if (!co) continue;
            for (std::size_t y = 0; y < H::years; ++y) {
                // Column y is the year y years back. For a company founded in 1848 and a snapshot
                // in 1850, columns 0 to 2 hold ledger sums and those from 3 on hold the
                // before_founding marker.
                const bool before = year - static_cast<std::int32_t>(y) < co->get(C::founding_year);
                h.set(H::ranked_sum(j, y),
                      before ? H::before_founding : ledger_sum(*co, y, categories));
            }
        }
    }
}

void rank_persons(Sim& sim, const RecordSpan<H>& h, std::int32_t minute) {
    const std::vector<std::uint64_t> ids = person_roster(sim);
    h.set(H::person_count, static_cast<std::int32_t>(ids.size()));
    std::vector<double> now;
    std::vector<std::int32_t> values;
    for (const std::uint64_t id : ids) {
        const auto pid = static_cast<std::int32_t>(id);
        const double stock = person_stock_value(sim, minute, pid);
        const double wealth =
            find_record<P>(sim.map, pid) ? stock + person_cash(sim.map.pool(P::pool), pid) : 0.0;
        // The exact wealth is kept beside the truncated one: the truncated value decides the rank,
        // the exact one is recorded.
        now.push_back(wealth);
        values.push_back(formats::trunc_i32(wealth));
    }
    const std::vector<std::size_t> order = rank_order(values);
    // Only the first person_ranks places are stored, although person_count covers the whole
    // roster.
    for (std::size_t r = 0; r < order.size() && r < H::person_ranks; ++r) {
        const auto pid = static_cast<std::int32_t>(ids[order[r]]);
        h.set(H::ranked_person[r], pid);
        h.set(H::ranked_wealth(r, 0), now[order[r]]);
        const auto p = find_record<P>(sim.map, pid);
        if (!p) continue;
        // Stored entry y - 1 supplies column y, since column 0 was worked out just now and is not
        // on the person's list yet.
        for (std::size_t y = 1; y < H::years; ++y)
            h.set(H::ranked_wealth(r, y),
                  p->get(P::wealth_cash[y - 1]) + p->get(P::wealth_stock[y - 1]));
    }
}

// The rules' text of the status-line trigger, collected in the message log.
formats::Bytes status_line_text(Sim& sim, World& world, const RuleEngine& engine) {
    // An engaged but empty log has to be there before the trigger fires, as that is where the text
    // is collected. The reset afterwards ends the collecting.
    sim.message_log = formats::Bytes{};
    event_fire_trigger(sim, world, static_cast<std::uint8_t>(TriggerKind::StatusLine), engine);
    formats::Bytes text = sim.message_log ? std::move(*sim.message_log) : formats::Bytes{};
    sim.message_log.reset();
    return text;
}

void grown_target(Sim& sim, std::int32_t year) {
    const auto header = header_block(sim.map);
    auto state = state_block(sim.map);
    // If one of the three fields is absent the scale is left as it was.
    if (!header.has(HeaderBlock::growth_rate) || !header.has(HeaderBlock::growth_base) ||
        !state.has(StateBlock::town_growth_scale))
        return;
    const double g = header.get(HeaderBlock::growth_rate);
    const double T = header.get(HeaderBlock::growth_base);
    const auto start = static_cast<std::int16_t>(state.get(StateBlock::start_year));
    // The starting year counts as one year of growth. With a rate of 0.1, a base of 100 and a
    // start in 1850, the year 1851 gives 1.1 squared * 100 * 0.01 = 1.21.
    const double years = static_cast<double>(year - start + 1);
    state.set(StateBlock::town_growth_scale,
              static_cast<float>(deterministic_pow(1.0 + g, years) * T * 0.01));
}

}  // namespace

double person_stock_value(Sim& sim, std::int32_t minute, std::int32_t person) {
    if (person == 0) return 0.0;
    const auto p = find_record<P>(sim.map, person);
    if (!p) return 0.0;
    // The holdings are read for as many slots as the roster has companies, so held[s] belongs to
    // companies[s]. The two must come from the same roster order.
    const std::vector<std::uint64_t> companies = company_roster(sim);
    const std::vector<std::int32_t> held =
        person_holdings(p->bytes(), 0, static_cast<std::int64_t>(companies.size()));
    double sum = 0.0;
    for (std::size_t s = 0; s < companies.size(); ++s)
        sum += static_cast<double>(held[s]) *
               company_share_price_refresh(sim, minute, static_cast<std::int32_t>(companies[s]),
                                           false);
    return sum;
}

void history_snapshot(Sim& sim, World& world) {
    history_snapshot(sim, world, scenario_rules_run);
}

void history_snapshot(Sim& sim, World& world, const RuleEngine& engine) {
    const std::int32_t minute = world.clock;
    const std::int32_t year = clock_year(minute);
    // The buffer starts as zeros, so any field not set below reads as 0.
    formats::Bytes bytes(H::size, 0);
    const auto h = record_span<H>(sim.map, bytes);
    const auto state = state_block(sim.map);
    h.set(H::valid, 1);
    h.set(H::year, year);
    const auto start = static_cast<std::int16_t>(state.get(StateBlock::start_year));
    // A start in 1850 gives 6 in 1855, and from 1858 on the value stays at 9.
    h.set(H::years_played, std::min(year - start, 8) + 1);
    const HumanPerson human = first_human_person(sim);
    h.set(H::company, human.company);
    // These have to be set before fill_company, which replaces them in odd years.
    h.set(H::manager_a, NO_MANAGER_BYTE);
    h.set(H::manager_b, NO_MANAGER_BYTE);
    if (human.company != 0) fill_company(sim, h, human, year);
    h.set(H::word_52, 4);
    h.set(H::economy_state, static_cast<std::uint8_t>(state.get(StateBlock::economy_state)));

    rank_companies(sim, h, year);
    rank_persons(sim, h, minute);

    const formats::Bytes text = status_line_text(sim, world, engine);
    // The text is cut at 4100 bytes, which leaves the last byte of the 4101-byte field for the
    // terminating zero.
    const std::size_t n = std::min(text.size(), H::status_text_max);
    std::copy_n(text.begin(), n, bytes.begin() + H::status_text.at);
    bytes[H::status_text.at + n] = 0;

    // The state block is looked up again because the rules have run since the first lookup.
    auto st = state_block(sim.map);
    if (st.has(StateBlock::uncompared))
        std::ranges::copy(bytes, sim.map.state.begin() + StateBlock::uncompared.at);
    record_step(sim.step_counters, "history_snapshot");
    grown_target(sim, year);
}

void person_year_step(Sim& sim, World& world) {
    for (const std::uint64_t id : pool_ids(sim.map.pool(P::pool))) {
        const auto pid = static_cast<std::int32_t>(id);
        const auto p = find_record<P>(sim.map, pid);
        if (!p || !p->has(P::wealth_history)) continue;
        const double cash = p->get(P::cash);
        // Both figures are taken before the list is shifted.
        const double wealth = person_stock_value(sim, world.clock, pid);
        auto rec = find_record_mut<P>(sim.map, pid);
        const auto at = rec->bytes().begin() + static_cast<std::ptrdiff_t>(P::wealth_history.at);
        // Shifts the list back by one 16-byte entry, and the oldest entry drops out. The ranges
        // overlap with the target higher up, so the copy must run from the end. The new cash and
        // stock values then fill the first entry.
        std::copy_backward(at, at + static_cast<std::ptrdiff_t>(P::wealth_history.len - 16),
                           at + static_cast<std::ptrdiff_t>(P::wealth_history.len));
        rec->set(P::wealth_cash[0], cash);
        rec->set(P::wealth_stock[0], wealth);
        record_step(sim.step_counters, "person_year_step");
    }
}

}  // namespace kelbo::sim
