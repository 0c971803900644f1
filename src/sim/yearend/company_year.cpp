/*
 * Closes the books of the active companies at the end of a year. Each company is worked on in a
 * byte copy of its record, seen both as a loaded CompanyFinance and as a field span, and the
 * finished copy then replaces the live bytes. Order matters: the history line reads the tallies
 * before they are cleared, the overhead reads the ledger after it is rolled, and due bonds are
 * repaid before the price is committed and the split tested. A split also changes the holdings in
 * the person records and raises a notice.
 */
#include "sim/yearend/company_year.hpp"

#include <algorithm>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/core/pool.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/message_serial.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::HeaderBlock;
using formats::StateBlock;

constexpr std::uint8_t NOTICE_STOCK_SPLIT = 8;
// The split message asks the state byte that also holds engine 30's flag.
constexpr std::size_t SPLIT_MESSAGE_BYTE = 30;

// The average revenue of the years the overhead looks back on: the year
// just ended is ledger row 1 once the rows are rolled.
std::int64_t overhead_base(const CompanyFinance& f, std::int32_t year, bool average_fix) {
    const std::int32_t F = f.founding_year;
    std::int32_t rows = 0, n = 0;
    // Without the fix bit the divisor is one more than the rows summed: two rows of 600 give 1200
    // / 3 = 400 for a company founded two or more years ago. With it, three rows of 600 give 600.
    if (!average_fix) {
        if (F >= year) {
            rows = 0, n = 1;
        } else if (F == year - 1) {
            rows = 1, n = 2;
        } else {
            rows = 2, n = 3;
        }
    } else {
        if (F > year) {
            rows = 0, n = 0;
        } else if (F == year) {
            rows = 1, n = 1;
        } else if (F == year - 1) {
            rows = 2, n = 2;
        } else {
            rows = 3, n = 3;
        }
    }
    std::int64_t sum = 0;
    for (std::int32_t k = 0; k < rows; ++k)
        sum = formats::saturating_cast<std::int64_t>(
            static_cast<double>(sum) + ledger_revenue(f.ledger_past[static_cast<std::size_t>(k)]));
    // With the fix bit, a founding year after the current one leaves n at 0, so the divisor is
    // held at 1.
    return sum / std::max(n, 1);
}

void clear_tallies(const RecordSpan<C>& co) {
    co.set(C::dividends_paid, 0.0f);
    co.set(C::loads_this_year, 0);
    co.set(C::speed_count_this_year, 0);
    co.set(C::speed_sum_this_year, 0);
    for (std::size_t t = 0; t < C::territory_blocks; ++t) {
        co.set(C::territory_loads_this_year[t], 0);
        co.set(C::territory_loads_out_this_year[t], 0);
        for (std::size_t c = 0; c < C::cargo_type_count; ++c) {
            co.set(C::cargo_to_this_year(t, c), 0);
            co.set(C::cargo_from_this_year(t, c), 0);
        }
    }
}

void roll_balance_rows(const RecordSpan<C>& co) {
    constexpr std::size_t accounts = C::account_count;
    // Runs from the oldest row down so that each row is read before it is overwritten. Row 0 is
    // copied to row 1 and keeps its own values.
    for (std::size_t y = LEDGER_PAST_ROWS; y >= 1; --y)
        for (std::size_t k = 0; k < accounts; ++k)
            co.set(C::ai_balance_row(y, k), co.get(C::ai_balance_row(y - 1, k)));
}

void post_split(Sim& sim, World& world, std::int32_t company, std::int32_t factor) {
    record_step(sim.step_counters, "company_split_message");
    const auto header = header_block(sim.map);
    const bool quiet =
        header.has(HeaderBlock::quiet_messages) && header.get(HeaderBlock::quiet_messages);
    const auto state = state_block(sim.map);
    // A message serial is used up only when messages are not quiet, the state byte is set, the
    // company is the first human's and the game is not multi-peer. The notice below is raised in
    // any case.
    if (!quiet && state.get(StateBlock::engine_allowed[SPLIT_MESSAGE_BYTE]) != 0 &&
        first_human_person(sim).company == company && !world.multi_peer())
        message_serial_next(sim.map, world);
    Notice n = notice_of_kind(NOTICE_STOCK_SPLIT);
    notice_set(n, CompanyNotice::company, company);
    notice_set(n, CompanyNotice::factor, factor);
    raise_notice(sim, n);
}

void close_company_year(Sim& sim, World& world, std::int32_t company) {
    const auto rec = find_record<C>(sim.map, company);
    if (!rec || rec->get(C::active) == 0) return;
    // If loading fails, the function leaves with the live record untouched.
    formats::Bytes copy(rec->bytes().begin(), rec->bytes().end());
    auto loaded = CompanyFinance::load(copy);
    if (!loaded) return;
    CompanyFinance& f = *loaded;
    const auto co = record_span<C>(sim.map, copy);
    const RosterSlot slot = company_roster_slot(sim, company);
    const std::int32_t minute = world.clock;
    const std::int32_t Y = clock_year(minute);

    FinanceEnv env = FinanceEnv::for_company(sim, minute, company);
    const std::int64_t price = f.share_price(env, 0, false);
    HistoryRow line{};
    line[0] = static_cast<double>(static_cast<std::int32_t>(price));
    for (std::int32_t k = 1; k <= 4; ++k)
        line[static_cast<std::size_t>(k)] = f.per_share_value(env, k);
    // Line 0 is the view's row 1; the view ends at line 9, so the oldest
    // line falls off here.
    for (std::size_t r = HISTORY_ROWS - 1; r >= 2; --r)
        f.history[r] = f.history[r - 1];
    f.history[1] = line;
    f.history[1][5] = five_year_weighted_return(f, Y, env.month, line[0]);
    f.history[1][6] = f.credit_rating(FinanceEnv::for_company(sim, minute, company), 0).rating;
    f.history[1][7] = co.get(C::dividends_paid);
    f.history[1][8] = static_cast<std::int32_t>(co.get(C::loads_this_year));
    f.history[1][9] = co.get(C::speed_count_this_year);
    // Double track counts twice: 3 double and 4 single give (6 + 4) * 10 = 100.
    f.history[1][10] =
        (2.0 * co.get(C::track_double) + static_cast<double>(co.get(C::track_single))) * 10.0;
    f.history[1][11] =
        co.get(C::speed_sum_this_year) / std::max(co.get(C::speed_count_this_year), 1);
    f.history[1][12] = co.get(C::chairman_standing);
    f.history[1][13] = co.get(C::chairman_salary);

    for (std::size_t r = LEDGER_PAST_ROWS - 1; r >= 1; --r)
        f.ledger_past[r] = f.ledger_past[r - 1];
    f.ledger_past[0] = f.ledger_year;
    f.ledger_year = {};
    // The store comes before the two steps that edit the bytes directly, so that it cannot write
    // older values over theirs.
    f.store(copy);
    roll_balance_rows(co);
    clear_tallies(co);
    // The loaded finance has its own dividend figure, which must be cleared as well because f is
    // stored again further down.
    f.dividends_paid = 0.0f;

    f.yearly_charge =
        yearly_overhead(overhead_base(f, Y, (sim.fix_bits & FIX_OVERHEAD_AVERAGE) != 0));

    // Closing year Y repays the bonds that mature in Y + 1. A principal of 500 takes 500 off
    // balance[0] and adds 500 to balance[6], and the bond leaves the list.
    std::erase_if(f.bonds, [&](const Bond& b) {
        if (b.maturity_year != Y + 1) return false;
        f.balance[0] -= b.principal;
        f.balance[6] += b.principal;
        f.value_time = 0;
        return true;
    });

    const std::int64_t committed = f.share_price(env, 0, true);
    const SplitResult split = f.stock_split(static_cast<std::int32_t>(committed));
    // A split changes the share figures, so the environment is rebuilt and the price committed a
    // second time.
    if (split.done) {
        f.value_time = 0;
        env = FinanceEnv::for_company(sim, minute, company);
        f.share_price(env, 0, true);
    }
    f.store(copy);
    if (auto live = find_record_mut<C>(sim.map, company))
        std::ranges::copy(copy, live->bytes().begin());

    // Holdings are indexed by the company's roster slot, so without a valid slot no holdings are
    // scaled and no split notice is posted.
    if (split.done && slot.found && slot.slot < P::holding_slots) {
        for (const std::uint64_t id : pool_ids(sim.map.pool(P::pool))) {
            auto p = find_record_mut<P>(sim.map, id);
            const auto held = P::holdings[slot.slot];
            if (!p || !p->has(held)) continue;
            // The product is formed in unsigned arithmetic, where overflow wraps instead of being
            // undefined. 1000 shares with factor 2 become 2000.
            p->set(held, static_cast<std::int32_t>(static_cast<std::uint32_t>(p->get(held)) *
                                                   static_cast<std::uint32_t>(split.factor)));
        }
        post_split(sim, world, company, split.factor);
    }
    record_step(sim.step_counters, "company_year_end");
}

}  // namespace

std::int32_t yearly_overhead(std::int64_t average) {
    // The percentage is the root of the average in units of 100000, with the part above 10, 15 and
    // 20 halved in turn. An average of 90000000 gives 30, then 20, then 17.5, so the charge is
    // 15750000. Zero or negative averages start from 1 and end at the minimum of 1000.
    double x = std::sqrt(static_cast<double>(std::max<std::int64_t>(1, average / 100000)));
    for (const double t : {10.0, 15.0, 20.0})
        if (x > t) x = (x - t) * 0.5 + t;
    return std::max(1000, formats::saturating_cast<std::int32_t>(
                              std::trunc(static_cast<double>(average) * x * 0.01)));
}

void company_year_end(Sim& sim, World& world) {
    for (const std::int32_t c : pool_ids_i32(sim.map, C::pool))
        close_company_year(sim, world, c);
}

}  // namespace kelbo::sim
