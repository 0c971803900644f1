/*
 * Carries out financial commands on the Sim. FinanceCommand::apply tests the map version, then
 * visits the command with an Applier, whose matching overload looks up the records again, makes
 * the change and reports an outcome. Nothing here runs finance_check, so permissions and cash
 * limits need validating before apply. Handlers that work on a CompanyFinance change a loaded view
 * and must store it back, so a return before the store leaves the record as it was.
 */
#include "sim/fincmd/fincmd.hpp"

#include <bit>

#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/margin.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/finance/trade.hpp"
#include "sim/ballots/ballot.hpp"
#include "sim/fincmd/chairman.hpp"
#include "sim/ballots/election.hpp"
#include "sim/fincmd/finance_reads.hpp"
#include "sim/ballots/merger.hpp"
#include "sim/fincmd/stock_issue.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::StateBlock;
namespace fc = finance_cmd;
namespace fo = finance_outcome;

// Repaying a bond costs its principal and this share of it as a fee.
constexpr double REPAY_FEE = 0.02;

// Also the answer of handlers that found nothing to do, so it does not prove that the Sim changed.
FinanceOutcome done() {
    return {fo::Done{}};
}

// Built for a single visit. The call operators are const yet change the Sim and World, which they
// reach through references.
struct Applier {
    Sim& sim;
    World& world;
    std::int32_t minute;

    bool has_company(std::int32_t id) const { return find_record<C>(sim.map, id).has_value(); }
    bool has_person(std::int32_t id) const { return find_record<P>(sim.map, id).has_value(); }
    // Stricter than has_company, which also accepts a company that is no longer active.
    bool live(std::int32_t id) const {
        return id > 0 && company_is_active(sim.map.pool(C::pool), id);
    }

    FinanceOutcome operator()(const fc::StockTrade& c) const {
        const RosterSlot slot = company_roster_slot(sim, c.company);
        if (!live(c.company) || !has_person(c.person) || !slot.found)
            return finance_rejected(FinanceCode::ObjectGone);
        // The share price is moved, with a delta of 0, before the lot is sized and traded; keep
        // this order, as both later steps work from the Sim it leaves.
        company_share_price_move(sim, minute, c.company, 0, false);
        // The command names only a direction, so the number of shares is settled here, at the time
        // of applying.
        const std::int32_t lot = trade_lot_size(sim, minute, c.person, slot.slot, c.buy);
        MarginGuard guard;
        if (c.buy) {
            const TradeResult r =
                stock_buy(sim, minute, world, guard, c.person, slot.slot, lot, c.flag);
            if (!r.done) return finance_rejected(FinanceCode::CannotBuy);
            return {fo::Traded{r.cash_change, lot, r.price}};
        }
        const TradeResult r =
            stock_sell(sim, minute, world, guard, c.person, slot.slot, lot, c.flag);
        if (!r.done) return finance_rejected(FinanceCode::CannotSell);
        return {fo::Traded{r.cash_change, -lot, r.price}};
    }
    FinanceOutcome operator()(const fc::ResignChairman& c) const {
        const auto co = find_record<C>(sim.map, c.company);
        if (!co) return finance_rejected(FinanceCode::ObjectGone);
        // Someone who is no longer chairman changes nothing and still gets Done, whereas the check
        // refuses the same case.
        if (co->get(C::chairman) == c.person) company_replace_chairman(sim, minute, c.company, 0);
        return done();
    }
    FinanceOutcome operator()(const fc::SetManager& c) const {
        // The unsigned cast turns a negative index into a huge one, so one comparison guards both
        // ends of manager_taken, which is indexed next.
        if (static_cast<std::uint32_t>(c.manager) >= MANAGER_COUNT)
            return finance_rejected(FinanceCode::ObjectGone);
        if (state_block(sim.map).get(
                StateBlock::manager_taken[static_cast<std::size_t>(c.manager)]) != 0)
            return finance_rejected(FinanceCode::ManagerTaken);
        if (!has_company(c.company)) return finance_rejected(FinanceCode::ObjectGone);
        company_set_manager(sim, world.seed_word, minute, c.company, c.manager, true);
        return done();
    }
    FinanceOutcome operator()(const fc::StockIssue& c) const {
        if (!has_company(c.company)) return finance_rejected(FinanceCode::ObjectGone);
        // The sign picks the direction: 3000 issues 3000 shares, -3000 buys 3000 back. Zero goes
        // to the buy-back, as it does in the check.
        const StockIssueResult r = c.n <= 0 ? stock_buyback(sim, minute, c.company, -c.n)
                                            : stock_issue(sim, minute, c.company, c.n);
        if (!r.done) return finance_rejected(FinanceCode::ObjectGone);
        return {fo::StockIssued{c.n, r.price}};
    }
    FinanceOutcome operator()(const fc::SetDividend& c) const {
        auto co = find_record_mut<C>(sim.map, c.company);
        if (!co) return finance_rejected(FinanceCode::ObjectGone);
        // The command carries the float as raw bits, and bit_cast restores it exactly. Its range
        // is tested in the check, not here.
        co->set(C::dividend, std::bit_cast<float>(c.dividend_bits));
        return done();
    }
    FinanceOutcome operator()(const fc::Bankruptcy& c) const {
        // This test must stay first: the record found below is used without a test of its own.
        if (!live(c.company)) return done();
        auto co = find_record_mut<C>(sim.map, c.company);
        auto view = CompanyFinance::load(co->bytes());
        if (!view) return finance_rejected(FinanceCode::ObjectGone);
        view->halve_bonds(FinanceEnv::for_company(sim, minute, c.company));
        view->store(co->bytes());
        return done();
    }
    FinanceOutcome operator()(const fc::BondIssue& c) const {
        auto co = find_record_mut<C>(sim.map, c.company);
        if (!co) return finance_rejected(FinanceCode::ObjectGone);
        auto view = CompanyFinance::load(co->bytes());
        if (!view) return finance_rejected(FinanceCode::ObjectGone);
        const FinanceEnv env = FinanceEnv::for_company(sim, minute, c.company);
        const bool lifted = state_block(sim.map).get(StateBlock::limits_lifted) != 0;
        const BondIssue r = view->issue_bond(env, c.principal, c.term, true, lifted);
        // The view is not stored on a refusal, so the rating reported here is computed from the
        // unchanged record. Results other than TooManyBonds are reported as a matter of credit
        // rating.
        if (r != BondIssue::Issued) {
            if (r == BondIssue::TooManyBonds) return finance_rejected(FinanceCode::TooManyBonds);
            return finance_rejected(
                FinanceCode::CreditRating,
                static_cast<std::int32_t>(company_credit_rating(sim, minute, c.company)), 5);
        }
        view->store(co->bytes());
        // Taking the rate from the last bond relies on issue_bond appending the new one.
        return {fo::BondIssued{view->bonds.back().rate}};
    }
    FinanceOutcome operator()(const fc::BondRepay& c) const {
        auto co = find_record_mut<C>(sim.map, c.company);
        if (!co) return finance_rejected(FinanceCode::ObjectGone);
        auto view = CompanyFinance::load(co->bytes());
        if (!view) return finance_rejected(FinanceCode::ObjectGone);
        // An index past the end, such as a second repayment of the last bond, changes nothing.
        if (c.bond < 0 || static_cast<std::size_t>(c.bond) >= view->bonds.size()) return done();
        const auto at = view->bonds.begin() + c.bond;
        const double principal = at->principal;
        // The fee is negative. For a principal of 500000 it is -10000: balance[0] falls by 510000,
        // balance[6] rises by 500000 and balance[7] by 10000, so the three changes cancel out. An
        // edit to one of them must keep that sum.
        const double fee = -REPAY_FEE * principal;
        view->value_time = 0;
        view->balance[6] += principal;
        view->ledger_year[CAT_FEES] += fee;
        view->ledger_total[CAT_FEES] += fee;
        view->balance[0] = view->balance[0] - principal + fee;
        view->balance[7] -= fee;
        // Later bonds move down one place, so an index taken before this call may now name another
        // bond.
        view->bonds.erase(at);
        view->store(co->bytes());
        return done();
    }
    FinanceOutcome operator()(const fc::MergerPropose& c) const {
        if (!live(c.buyer) || !live(c.target)) return done();
        return merger_propose(sim, world, c.buyer, c.target, c.offer);
    }
    FinanceOutcome operator()(const fc::MergerVote& c) const {
        // The check lets votes through without looking for the ballot, so finding it is left to
        // this call.
        return ballot_cast(sim, world, BallotKind::Merger, c.proposal, c.person, c.yes);
    }
    FinanceOutcome operator()(const fc::ElectionStart& c) const {
        return election_start(sim, world, c.company, c.challenger);
    }
    FinanceOutcome operator()(const fc::ElectionVote& c) const {
        return ballot_cast(sim, world, BallotKind::Election, c.election, c.person, c.yes);
    }
    FinanceOutcome operator()(const fc::ChairmanTakeover& c) const {
        if (!has_person(c.person) || !has_company(c.company))
            return finance_rejected(FinanceCode::ObjectGone);
        chairman_takeover(sim, world, c.company, c.person);
        return done();
    }
};

}  // namespace

FinanceOutcome FinanceCommand::apply(Sim& sim, World& world) const {
    // Tested before a record is read, so a map of another version is refused unchanged.
    if (sim.map.version != formats::MAP_VERSION_2348)
        return finance_rejected(FinanceCode::ObjectGone);
    return std::visit(Applier{sim, world, world.clock}, value);
}

}  // namespace kelbo::sim
