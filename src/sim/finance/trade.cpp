/*
 * Decides whether a person may trade shares of the company at a roster slot, sizes the trade and
 * carries it out. The checks weigh state flags, the holding, cash, a quoted price and the margin
 * value of the holdings. A trade moves the share price, settles shares and cash on the person's
 * record and then runs the margin check, in that order. The checks and the lot sizing call each
 * other; this ends because the sizing passes a share count other than 0.
 */
#include "sim/finance/trade.hpp"

#include <cmath>

#include "sim/core/id_lists.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using P = PersonRecord;
using formats::StateBlock;

std::size_t roster_length(const Sim& sim) {
    return static_cast<std::size_t>(state_company_count(sim.map.state));
}

// The company at a slot known to lie in the roster.
std::int32_t slot_company(const Sim& sim, std::size_t slot) {
    return company_at_slot(sim, slot).value_or(0);
}

// 0 stands both for an absent company and for one without a chairman.
std::int32_t company_chairman(const Sim& sim, std::int32_t company) {
    const auto c = find_record<CompanyRecord>(sim.map, company);
    return c ? c->get(CompanyRecord::chairman) : 0;
}

// The defaults describe an absent person; present tells him from a person who has no shares and no
// cash.
struct PersonState {
    bool present = false;
    std::int32_t holding = 0;
    double cash = 0.0;
};

const formats::Bytes* person_bytes(const Sim& sim, std::int32_t person) {
    return person > 0 ? pool_get(sim.map.pool(P::pool), static_cast<std::uint64_t>(person))
                      : nullptr;
}

PersonState person_state(const Sim& sim, std::int32_t person, std::size_t slot) {
    const formats::Bytes* b = person_bytes(sim, person);
    if (!b) return {};
    const auto p = record_view<P>(sim.map, *b);
    // A slot past the holdings reads as 0 shares, while the cash is still the person's own.
    const std::int32_t holding = slot < ROSTER_LIMIT ? p.get(P::holdings[slot]) : 0;
    return {true, holding, p.get(P::cash)};
}

// The margin value of a person's holdings, 0 for an absent person. Valued
// only where a check comes to it: it prices every roster company.
double person_margin(const Sim& sim, std::int32_t person) {
    const formats::Bytes* b = person_bytes(sim, person);
    return b ? person_margin_value(sim, *b) : 0.0;
}

// Adds shares and cash to a present person's record.
void settle(Sim& sim, std::int32_t person, std::size_t slot, std::int32_t shares, double cash) {
    auto p = find_record_mut<P>(sim.map, person);
    // Both fields change or neither does: a slot outside the holdings leaves the cash alone too.
    if (!p || slot >= ROSTER_LIMIT) return;
    p->set(P::holdings[slot], p->get(P::holdings[slot]) + shares);
    p->set(P::cash, p->get(P::cash) + cash);
}

}  // namespace

// The value is converted to 32 bits before the commission and again after it. 1000 shares at 10
// give 10000, then just under 10300 ahead of the second conversion.
std::int32_t purchase_cost(std::int32_t shares, std::int32_t price) {
    return low_i32(low_i32(static_cast<double>(shares) * price) * BUY_COMMISSION);
}

namespace {

// The margin value of the holdings of roster slots 0 .. n-1, the company of
// slot k being company(k).
template <typename Company>
double margin_holdings(const formats::SlotPool& companies, const formats::Bytes& person,
                       std::size_t n, Company company) {
    formats::RecordFaults faults;
    const RecordView<P> p(person, faults);
    double sum = 0.0;
    // The holdings array ends at ROSTER_LIMIT, so a longer roster is cut there.
    n = std::min<std::size_t>(n, ROSTER_LIMIT);
    for (std::size_t k = 0; k < n; ++k) {
        const std::int32_t h = p.get(P::holdings[k]);
        if (h == 0) continue;
        // A position in a company without a record is valued at 0.
        double price = 0.0;
        if (const formats::Bytes* c = pool_get(companies, company(k)))
            price = RecordView<CompanyRecord>(*c, faults).get(CompanyRecord::stored_price);
        const double value = h * price;
        // With a price of 20, 1000 shares held add 10000, while a short position of 1000 is worth
        // -20000 and takes away 30000. The sum can therefore be negative.
        sum += value >= 0.0 ? value * 0.5 : value * 1.5;
    }
    return sum;
}

}  // namespace

// Entry k of the roster is matched with holding k, so the ids must stand in slot order; a sorted
// or filtered list would price holdings with the wrong companies.
double person_margin_holdings(const formats::SlotPool& companies, const formats::Bytes& person,
                              const std::vector<std::uint64_t>& roster) {
    return margin_holdings(companies, person, roster.size(),
                           [&](std::size_t k) { return roster[k]; });
}

double person_margin_value(const Sim& sim, const formats::Bytes& person) {
    // Read from the state block slot by slot: every share trade's checks
    // value the person's holdings.
    const formats::ByteView state = sim.map.state;
    return margin_holdings(
        sim.map.pool(CompanyRecord::pool), person,
        static_cast<std::size_t>(state_company_count(state)),
        [&](std::size_t k) { return state_roster_company(state, static_cast<std::int64_t>(k)); });
}

// The slot indexes the holdings unchecked, so the caller must pass one that lies within them.
// Holdings of 3000, 2000 and -1000 give totals of 5000 and -1000.
SlotPositions slot_positions(const Sim& sim, std::size_t slot) {
    SlotPositions out;
    pool_each_id(sim.map.pool(P::pool), [&](std::uint64_t id) {
        const auto p = find_record<P>(sim.map, id);
        if (!p || p->get(P::exists) == 0) return;
        const std::int32_t h = p->get(P::holdings[slot]);
        (h > 0 ? out.long_total : out.short_total) += h;
    });
    return out;
}

UnheldShares company_unheld_shares(const Sim& sim, std::int32_t company) {
    const auto c = find_record<CompanyRecord>(sim.map, company);
    const std::int32_t shares = c ? c->get(CompanyRecord::shares) : 0;
    const RosterSlot slot = company_roster_slot(sim, company);
    // A company outside the roster has no slot to hold shares in, so its whole share count is
    // unheld and the slot returned is the roster length.
    if (!slot.found) return {shares, slot.slot};
    // Short positions are left out: 100000 shares with 30000 held long leave 70000, however many
    // are sold short.
    return {shares - slot_positions(sim, slot.slot).long_total, slot.slot};
}

std::int32_t trade_lot_size(Sim& sim, std::int32_t minute, std::int32_t person, std::size_t slot,
                            bool buying) {
    const PersonState ps = person_state(sim, person, slot);
    if (!ps.present || !person_is_human(sim, person)) return LOT;
    // A buyer's short holding stays negative and so leads to the basic lot, while a seller's short
    // position counts by its size.
    const double g = buying ? ps.holding : std::fabs(static_cast<double>(ps.holding));
    // The lot grows with the holding: 60000 shares give 3400, so h is 3 and the search starts at
    // 2000. Below 25000 shares h stays under 2 and the lot is LOT.
    const std::int32_t h = low_i32(g * 0.04 + 1000.0) / 1000;
    if (h < 2) return LOT;
    // When not even one lot can be bought without margin, the larger lots are tried with it.
    const bool margin = buying && !person_can_buy_shares(sim, minute, person, slot, false, LOT);
    // Runs downwards, so the first count allowed is the largest. If none passes, LOT is returned
    // untested, and the caller still has to check whether that trade is allowed.
    for (std::int32_t c = LOT * (h - 1); c >= 2 * LOT; c -= LOT) {
        const bool allowed =
            buying ? person_can_buy_shares(sim, minute, person, slot, margin, c)
                   : person_can_sell_shares(sim, minute, person, slot, ps.holding < LOT, 0, c);
        if (allowed) return c;
    }
    return LOT;
}

bool person_can_buy_shares(Sim& sim, std::int32_t minute, std::int32_t person, std::size_t slot,
                           bool margin, std::int32_t n) {
    // Borrowing needs the caller's request and both state flags.
    const bool borrow = margin && state_flag(sim.map, StateBlock::margin_trading) &&
                        state_flag(sim.map, StateBlock::margin_allowed);
    if (slot >= roster_length(sim)) return false;
    const std::int32_t company = slot_company(sim, slot);
    if (company_chairman(sim, company) != person && !state_flag(sim.map, StateBlock::invest_others))
        return false;
    if (n == 0) n = trade_lot_size(sim, minute, person, slot, true);
    const PersonState ps = person_state(sim, person, slot);
    // Buying back a short position skips the buy flag, the unheld shares and the cash: with a
    // holding of -3000, 2000 shares pass here and 4000 go on to the tests below. The 64-bit
    // negation cannot overflow.
    if (static_cast<std::int64_t>(n) <= -static_cast<std::int64_t>(ps.holding)) return true;
    if (!state_flag(sim.map, StateBlock::stock_buy_allowed)) return false;
    if (company_unheld_shares(sim, company).shares < n) return false;
    const double cost = static_cast<double>(company_share_price_quote(sim, minute, company, 0)) * n;
    if (ps.cash < cost && !borrow) return false;
    // This holds for cash purchases too, so short positions can block them: cash of 50000 and a
    // margin value of -30000 do not allow a cost of 40000.
    return ps.cash + person_margin(sim, person) >= cost;
}

bool person_can_sell_shares(Sim& sim, std::int32_t minute, std::int32_t person, std::size_t slot,
                            bool short_sale, std::uint32_t shift, std::int32_t n) {
    if (!state_flag(sim.map, StateBlock::stock_sell_allowed)) return false;
    const bool can_short = short_sale && state_flag(sim.map, StateBlock::short_selling) &&
                           state_flag(sim.map, StateBlock::short_allowed);
    if (n == 0) n = trade_lot_size(sim, minute, person, slot, false);
    const PersonState ps = person_state(sim, person, slot);
    // A covered sale needs nothing more; the tests from here on concern selling short.
    if (ps.present && ps.holding >= n) return true;
    if (!can_short) return false;
    if (slot >= roster_length(sim)) return false;
    const std::int32_t company = slot_company(sim, slot);
    const auto c = find_record<CompanyRecord>(sim.map, company);
    if (c && person == c->get(CompanyRecord::chairman)) return false;
    if (person == 0 && !c) return false;
    const std::int32_t total = c ? c->get(CompanyRecord::shares) : 0;
    const SlotPositions pos = slot_positions(sim, slot);
    // Limits all short positions together to a part of the unheld shares. With 100000 shares,
    // 40000 held long, shorts of -10000 and shift 0, half of 60000 less 10000 leaves 20000, and n
    // must be below that. Shift 1 leaves 5000.
    if (!(n < pos.short_total + ((total - pos.long_total) >> (shift + 1)))) return false;
    const std::int32_t p = company_share_price_quote(sim, minute, company, 0);
    if (p < 5) return false;
    return person_margin(sim, person) + ps.cash >= static_cast<double>(n) * p;
}

TradeResult stock_buy(Sim& sim, std::int32_t minute, World& world, MarginGuard& guard,
                      std::int32_t person, std::size_t slot, std::int32_t n, bool margin) {
    if (!person_can_buy_shares(sim, minute, person, slot, margin, 0)) return {};
    if (slot >= roster_length(sim)) return {};
    const std::int32_t company = slot_company(sim, slot);
    company_share_price_move(sim, minute, company, n, true);
    // The quote comes after the move, so the buyer pays the price his own purchase has led to.
    const std::int32_t p = company_share_price_quote(sim, minute, company, 0);
    const std::int32_t cost = purchase_cost(n, p);
    settle(sim, person, slot, n, -static_cast<double>(cost));
    // Must follow the settlement, so that the check sees the new holdings and cash.
    margin_check_all(sim, minute, world, guard);
    return {true, p, -static_cast<double>(cost)};
}

TradeResult stock_sell(Sim& sim, std::int32_t minute, World& world, MarginGuard& guard,
                       std::int32_t person, std::size_t slot, std::int32_t n, bool forced) {
    // A forced sale skips the test of the holding, which may then go below 0; the roster test
    // still applies.
    if (!forced && person_state(sim, person, slot).holding < n) return {};
    if (slot >= roster_length(sim)) return {};
    const std::int32_t company = slot_company(sim, slot);
    const std::int32_t p = company_share_price_move(sim, minute, company, -n, true);
    // Value and commission are multiplied first and converted once, unlike in purchase_cost. 1000
    // shares at 10 yield just over 9700 before the conversion.
    const std::int32_t proceeds = low_i32(static_cast<double>(n) * p * SELL_COMMISSION);
    settle(sim, person, slot, -n, static_cast<double>(proceeds));
    margin_check_all(sim, minute, world, guard);
    return {true, p, static_cast<double>(proceeds)};
}

}  // namespace kelbo::sim
