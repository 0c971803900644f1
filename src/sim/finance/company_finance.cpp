/*
 * Moves a company's money figures between its raw record and a plain value that calculations can
 * change freely. A caller loads the record, works on the value, for instance by posting amounts,
 * and stores it back; until then the record is untouched. Alongside it, an environment gathers
 * what the calculations need from the world: date, interest, modifiers and the factor tables. Load
 * and store share one field list, so a field added there travels both ways.
 */
#include "sim/finance/company_finance.hpp"

#include <algorithm>
#include <bit>

#include <fmt/format.h>

#include "formats/numeric.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/modifiers.hpp"
#include "sim/tick/clock.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;

// The cost categories of the environment.
constexpr std::uint32_t CAT_VALUE_FACTOR = 30;
constexpr std::uint32_t CAT_RATING_POINTS = 31;
constexpr std::uint32_t CAT_INTEREST_POINTS = 32;

// Copies every field between the view and a record in one direction, so
// that load and store name each field once.
template <typename View>
void each_stored(View& v, auto&& field) {
    field(C::shares, v.shares);
    field(C::dividend, v.dividend);
    field(C::share_demand, v.share_demand);
    field(C::dividends_paid, v.dividends_paid);
    field(C::founding_price, v.founding_price);
    field(C::chairman_salary, v.chairman_salary);
    field(C::yearly_charge, v.yearly_charge);
    field(C::reorganisation_year, v.reorganisation_year);
    field(C::value_time, v.value_time);
    field(C::value_cache, v.value_cache);
    field(C::ai_factor, v.ai_factor);
    field(C::fair_value, v.fair_value);
    field(C::stored_price, v.stored_price);
    field(C::month_price, v.month_price);
    for (std::size_t c = 0; c < LEDGER_CATEGORIES; ++c) {
        // Row 0 is the running year, the past years follow from row 1, and row 11 holds the
        // totals. The past rows must therefore end before row 11.
        field(C::ledger(0, c), v.ledger_year[c]);
        for (std::size_t r = 0; r < LEDGER_PAST_ROWS; ++r)
            field(C::ledger(r + 1, c), v.ledger_past[r][c]);
        field(C::ledger(11, c), v.ledger_total[c]);
    }
    for (std::size_t k = 0; k < v.balance.size(); ++k)
        field(C::balance[k], v.balance[k]);
    // Starts at row 1 because load reads row 0 on its own and store does not write it; the
    // record's own row 0 survives a store.
    for (std::size_t r = 1; r < HISTORY_ROWS; ++r)
        for (std::size_t j = 0; j < HISTORY_FIELDS; ++j)
            field(C::history(r, j), v.history[r][j]);
}

}  // namespace

std::string ShortCompanyRecord::message() const {
    return fmt::format("company record of {} bytes is shorter than the {} the finances need",
                       length, C::size);
}

std::int32_t low_i32(double x) {
    return formats::trunc_low_i32(x);
}

FinanceTable FinanceTable::from_tables(const formats::ExeTables* tables) {
    FinanceTable t;
    // Without tables the result keeps its default values.
    if (!tables) return t;
    const auto& w = tables->params_550074;
    // The weights lie in rows of four: age row 2, weight 1 comes from word 4 * 2 + 1 = 9.
    for (std::size_t a = 0; a < t.age_weights.size(); ++a)
        for (std::size_t k = 0; k < 4; ++k)
            t.age_weights[a][k] = static_cast<std::int32_t>(w[4 * a + k]);
    // From word 20 on, the words hold float bit patterns, so they are reinterpreted, not
    // converted: 0x3F800000 becomes 1.0.
    for (std::size_t s = 0; s < t.economy_factors.size(); ++s)
        t.economy_factors[s] = std::bit_cast<float>(w[20 + s]);
    return t;
}

FinanceEnv FinanceEnv::for_company(const Sim& sim, std::int32_t minute, std::int32_t company) {
    const auto state = state_block(sim.map);
    FinanceEnv env;
    env.tables = FinanceTable::from_tables(sim.tables.get());
    // Clamped before the cast, because a negative state would otherwise turn into a huge unsigned
    // number.
    env.economy_state =
        static_cast<std::uint32_t>(std::clamp(state.get(formats::StateBlock::economy_state), 0, 4));
    env.cost_factor = modifier_factor(sim, CAT_VALUE_FACTOR, company);
    env.year = static_cast<std::uint16_t>(minute / MINUTES_PER_YEAR);
    // Evaluated from left to right: the minutes into the year, divided by the month length, then
    // counted from 1. The first minute of a year is month 1, day 1.
    env.month = minute % MINUTES_PER_YEAR / MINUTES_PER_MONTH + 1;
    env.day = minute % MINUTES_PER_MONTH / MINUTES_PER_DAY + 1;
    env.time = minute;
    env.base_interest = state.get(formats::StateBlock::base_interest);
    env.share_price_factor = state.get(formats::StateBlock::share_price_factor);
    env.interest_percent =
        static_cast<std::int16_t>(modifier_percent(sim, CAT_INTEREST_POINTS, company));
    env.rating_points =
        static_cast<std::int16_t>(modifier_percent(sim, CAT_RATING_POINTS, company));
    // Borrowed from the Sim, so the environment must not outlive it.
    env.pow = &sim.pow_memo;
    return env;
}

std::expected<CompanyFinance, ShortCompanyRecord> CompanyFinance::load(formats::ByteView record) {
    // Checked once for the whole record, so the reads below need no checks of their own. A longer
    // record is accepted.
    if (record.size() < C::size) return std::unexpected(ShortCompanyRecord{record.size()});
    formats::RecordFaults faults;
    const RecordView<C> rec(record, faults);
    CompanyFinance v;
    // A damaged count cannot lead the loop past the bond slots: -3 reads no bonds, and a count
    // above MAX_BONDS reads MAX_BONDS.
    const std::int32_t count = std::clamp<std::int32_t>(rec.get(C::bond_count), 0, MAX_BONDS);
    for (std::int32_t k = 0; k < count; ++k)
        v.bonds.push_back({rec.get(C::bond_principal[k]), rec.get(C::bond_maturity[k]),
                           rec.get(C::bond_rate[k])});
    each_stored(v, [&](auto f, auto& x) { x = rec.get(f); });
    for (std::size_t j = 0; j < HISTORY_FIELDS; ++j)
        v.history[0][j] = rec.get(C::history(0, j));
    // The founding year and time are read here but are not in the shared field list, so changing
    // them in the value has no effect on the record.
    v.founding_year = rec.get(C::founding_year);
    v.founding_time = rec.get(C::founding_time);
    return v;
}

void CompanyFinance::store(formats::MutableByteView record) const {
    formats::RecordFaults faults;
    const RecordSpan<C> rec(record, faults);
    // Bonds beyond MAX_BONDS are not written. Slots after the stored count keep their old bytes,
    // which load ignores because it goes by the count.
    const std::size_t count = std::min(bonds.size(), MAX_BONDS);
    rec.set(C::bond_count, static_cast<std::int32_t>(count));
    for (std::size_t k = 0; k < count; ++k) {
        rec.set(C::bond_principal[k], bonds[k].principal);
        rec.set(C::bond_maturity[k], bonds[k].maturity_year);
        rec.set(C::bond_rate[k], bonds[k].rate);
    }
    each_stored(*this, [&](auto f, const auto& x) { rec.set(f, x); });
}

// Books an amount twice over: in the category's year and total, and in the balance, where entry 0
// rises by what entry 7 falls. Posting -500 lowers entry 0 by 500 and raises entry 7 by 500. The
// category indexes the arrays directly and must be below LEDGER_CATEGORIES.
void CompanyFinance::post(std::size_t category, double amount) {
    ledger_year[category] += amount;
    ledger_total[category] += amount;
    balance[0] += amount;
    balance[7] -= amount;
    value_time = 0;
}

// Adds entries 0 to 5 only. Entry 7, the counterpart in post, stays out; with it the two sides of
// a posting would cancel, whereas now posting 500 raises the sum by 500.
double CompanyFinance::balance_total() const {
    double sum = 0.0;
    for (std::size_t k = 0; k <= 5; ++k)
        sum += balance[k];
    return sum;
}

}  // namespace kelbo::sim
