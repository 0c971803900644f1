// The checks of the financial commands against the Sim: each answers
// allowed or the first refusal, and reads only.

#include <bit>
#include <cmath>

#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/trade.hpp"
#include "sim/saves/ruleset.hpp"
#include "sim/tick/clock.hpp"
#include "sim/fincmd/finance_reads.hpp"
#include "sim/fincmd/fincmd.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::StateBlock;
namespace fc = finance_cmd;

// The only bond on offer, and the ranges a command may name.
constexpr std::int32_t BOND_PRINCIPAL_MAX = 500000;
// Equal to BOND_OFFER_TERM, and BOND_PRINCIPAL_MAX to BOND_OFFER_PRINCIPAL. Raising an offer
// without its limit here would make the check refuse the offered bond.
constexpr std::int32_t BOND_TERM_MAX = 30;
// The largest offer that fits the 16-bit field of MergerProposal.
constexpr std::int32_t OFFER_MAX = 65535;
// Money and time limits refuse only while this byte is 0.
constexpr std::size_t LIMITS_END = StateBlock::limits_lifted.at + 1;
// A buy-back must leave this much more cash than its cost.
constexpr double BUYBACK_CASH_FACTOR = 1.0299999993294477;
// One plus the REPAY_FEE that the Applier charges. The two must change together, or a repayment
// that passes the check could cost more than the company has.
constexpr double REPAY_CASH_FACTOR = 1.02;
// Waived, like the other tests that ask for it, when lifted is set.
constexpr std::int32_t MIN_ISSUE_PRICE = 5;
// Also sent with a CreditRating refusal as the second number of its message.
constexpr std::int64_t MIN_BOND_RATING = 5;

using Answer = std::optional<FinanceReject>;

// In this file an empty Answer means allowed. A default FinanceReject is not empty: it is a
// refusal with code ObjectGone.
Answer refuse(FinanceCode code, std::int32_t p1 = 0, std::int32_t p2 = 0) {
    return FinanceReject{code, p1, p2};
}

// One call operator for each command, picked by std::visit. The first failing test decides the
// message the player sees, so the order of tests matters: mostly the objects first, then the
// scenario's permission, then time and money. Moving a test changes which refusal is reported when
// several apply.
struct Checker {
    const Sim& sim;
    std::int32_t minute;
    bool lifted;

    formats::RecordView<StateBlock> state() const { return state_block(sim.map); }
    bool allowed(formats::Field<StateBlock, std::uint8_t> byte) const {
        return state().get(byte) != 0;
    }
    // Hands back the record itself, so a caller can go on reading fields without a second lookup.
    // An inactive company counts as absent.
    std::optional<RecordView<C>> live(std::int32_t company) const {
        const auto c = find_record<C>(sim.map, company);
        if (!c || c->get(C::active) == 0) return std::nullopt;
        return c;
    }
    bool person_exists(std::int32_t person) const {
        return find_record<P>(sim.map, person).has_value();
    }
    // A time within a year before now (an earlier time, taken as unsigned,
    // so a time in the future does not count).
    bool within_year(std::int32_t time) const {
        // A time of 0 is taken as no attempt, so an untouched record never blocks. With minute
        // 1000, a time of 900 gives 100 and counts, while 1001 gives -1, which as unsigned is
        // 4294967295 and does not. Exactly one year ago no longer counts.
        return time != 0 && static_cast<std::uint32_t>(minute - time) <
                                static_cast<std::uint32_t>(MINUTES_PER_YEAR);
    }

    Answer operator()(const fc::StockTrade& c) const {
        if (!live(c.company)) return refuse(FinanceCode::ObjectGone);
        const RosterSlot slot = company_roster_slot(sim, c.company);
        if (!slot.found || !person_exists(c.person)) return refuse(FinanceCode::ObjectGone);
        // The trade checks quote prices without storing them.
        Sim& s = const_cast<Sim&>(sim);
        // Writing Answer{} rather than {} is needed here, since a conditional expression cannot
        // take a bare brace list.
        if (c.buy)
            return person_can_buy_shares(s, minute, c.person, slot.slot, c.flag, 0)
                       ? Answer{}
                       : refuse(FinanceCode::CannotBuy);
        return person_can_sell_shares(s, minute, c.person, slot.slot, c.flag, 0, 0)
                   ? Answer{}
                   : refuse(FinanceCode::CannotSell);
    }
    Answer operator()(const fc::ResignChairman& c) const {
        const auto co = live(c.company);
        if (!co) return refuse(FinanceCode::ObjectGone);
        if (!allowed(StateBlock::allow_resign)) return refuse(FinanceCode::NotAllowed);
        // A person who is not the chairman is refused as ObjectGone, after the permission test.
        if (co->get(C::chairman) != c.person) return refuse(FinanceCode::ObjectGone);
        return {};
    }
    Answer operator()(const fc::SetManager& c) const {
        const auto co = live(c.company);
        // The index must be proved in range before manager_taken is read with it; the cast makes
        // negative values fail too.
        if (!co || static_cast<std::uint32_t>(c.manager) >= MANAGER_COUNT)
            return refuse(FinanceCode::ObjectGone);
        if (state().get(StateBlock::manager_taken[static_cast<std::size_t>(c.manager)]) != 0)
            return refuse(FinanceCode::ManagerTaken);
        // The cash is held against the hiring cost, not the yearly salary. Cash exactly equal to
        // the cost passes.
        if (co->get(C::balance[0]) < manager_hiring_cost(sim, c.company, c.manager))
            return refuse(FinanceCode::SalaryCash);
        return {};
    }
    Answer issue(const fc::StockIssue& c, RecordView<C> co) const {
        if (!allowed(StateBlock::allow_stock_issue)) return refuse(FinanceCode::NotAllowed);
        const std::int32_t size = stock_issue_size(sim, c.company);
        // A smaller issue than the standard size is allowed, but the price below is still quoted
        // for the full size.
        if (c.n > size) return refuse(FinanceCode::ObjectGone);
        // The price is asked for 70 percent of the size, negative because shares are added: a size
        // of 6000 asks for -4200.
        const std::int32_t price =
            company_price_quote(sim, minute, c.company, -static_cast<std::int32_t>(0.7 * size));
        if (!lifted && price < MIN_ISSUE_PRICE) return refuse(FinanceCode::IssuePrice, price);
        const std::int32_t last =
            minutes_from_date(co.get(C::issue_year), co.get(C::issue_month), co.get(C::issue_day),
                              co.get(C::issue_hour), co.get(C::issue_minute));
        // A full year must have passed since the last issue. Unlike within_year, an issue date in
        // the future also refuses, since the difference is then negative. The 64-bit subtraction
        // keeps odd dates from overflowing.
        if (!lifted && !(minute - static_cast<std::int64_t>(last) > MINUTES_PER_YEAR - 1))
            return refuse(FinanceCode::IssuedThisYear);
        return {};
    }
    Answer buyback(const fc::StockIssue& c, RecordView<C> co) const {
        if (!allowed(StateBlock::allow_buyback)) return refuse(FinanceCode::NotAllowed);
        const std::int32_t b = buyback_size(sim, minute, c.company);
        // buyback_size is 0 when no unheld shares are left, which is what this code tells the
        // player. The test must come before the size is used further.
        if (b == 0) return refuse(FinanceCode::NoPublicShares);
        const std::int32_t shares = co.get(C::shares);
        // Buying back this many would leave no shares outstanding.
        if (b >= shares) return refuse(FinanceCode::LastShares, shares);
        // A buy-back past the quoted size, or past the shares outstanding,
        // is refused outright.
        const std::int64_t m = -static_cast<std::int64_t>(c.n);
        // m is 64-bit so that negating the lowest 32-bit value cannot overflow. A command with n =
        // 0 gives m = 0 and passes this test.
        if (m > b || m > shares) return refuse(FinanceCode::ObjectGone);
        const double price =
            company_price_quote(sim, minute, c.company, static_cast<std::int32_t>(0.7 * b));
        // The cash must cover the whole quoted size b, even when the command asks for fewer
        // shares. With b = 2000 and a price of 40 it takes about 82400.
        if (!lifted && co.get(C::balance[0]) < price * BUYBACK_CASH_FACTOR * b)
            return refuse(FinanceCode::CompanyCash);
        return {};
    }
    Answer operator()(const fc::StockIssue& c) const {
        const auto co = live(c.company);
        if (!co) return refuse(FinanceCode::ObjectGone);
        // The same split as in the Applier: zero and below is a buy-back.
        return c.n >= 1 ? issue(c, *co) : buyback(c, *co);
    }
    Answer operator()(const fc::SetDividend& c) const {
        const auto co = live(c.company);
        if (!co) return refuse(FinanceCode::ObjectGone);
        if (!allowed(StateBlock::allow_dividend_change)) return refuse(FinanceCode::NotAllowed);
        const float d = std::bit_cast<float>(c.dividend_bits);
        // A dividend that is no number or below zero cannot be paid.
        if (!std::isfinite(d) || d < 0.0f) return refuse(FinanceCode::DividendRefused);
        // Narrowed to float so that the limit and the wanted dividend are compared at the same
        // precision.
        const auto limit = static_cast<float>(company_dividend_limit(sim, minute, c.company));
        // A dividend already above the limit may be kept or lowered, but not raised: with 2.0 now
        // and a limit of 1.5, 1.8 passes and 2.1 is refused. The current dividend must stay the
        // first argument, because std::max returns that one when the limit is NaN.
        const float m = std::max(co->get(C::dividend), limit);
        if (d > m) return refuse(FinanceCode::DividendRefused);
        return {};
    }
    Answer operator()(const fc::Bankruptcy& c) const {
        const auto co = live(c.company);
        if (!co) return refuse(FinanceCode::ObjectGone);
        if (!allowed(StateBlock::allow_bankruptcy)) return refuse(FinanceCode::NotAllowed);
        const auto year = static_cast<std::int16_t>(minute / MINUTES_PER_YEAR);
        const std::int32_t reorganised = co->get(C::reorganisation_year);
        // After a reorganisation in 1900, 1904 is refused and 1905 is the first year to pass this
        // test.
        if (year - static_cast<std::int64_t>(reorganised) < 5)
            return refuse(FinanceCode::BankruptcyWait, reorganised + 5);
        // In 1905 a company founded in 1904 is refused and one founded in 1903 passes. This must
        // come before the results are read, because company_year_result gives 0 for a year it has
        // no row for, and 0 would pass below.
        if (co->get(C::founding_year) > year - 2) return refuse(FinanceCode::BankruptcyDenied);
        // A profit in either of the last two years is enough to deny. A result of exactly 0 does
        // not count as a profit.
        if (company_year_result(sim, c.company, minute, year - 2) > 0.0 ||
            company_year_result(sim, c.company, minute, year - 1) > 0.0)
            return refuse(FinanceCode::BankruptcyDenied);
        return {};
    }
    Answer operator()(const fc::BondIssue& c) const {
        const auto co = live(c.company);
        if (!co) return refuse(FinanceCode::ObjectGone);
        if (!allowed(StateBlock::allow_bond_issue)) return refuse(FinanceCode::NotAllowed);
        if (c.principal < 1 || c.principal > BOND_PRINCIPAL_MAX || c.term < 1 ||
            c.term > BOND_TERM_MAX)
            return refuse(FinanceCode::ObjectGone);
        // A limit of storage rather than money, so it holds even when lifted is set.
        if (co->get(C::bond_count) >= static_cast<std::int32_t>(MAX_BONDS))
            return refuse(FinanceCode::TooManyBonds);
        if (!lifted) {
            const std::int64_t rating = company_credit_rating(sim, minute, c.company);
            // Whole ratings are compared, so 4 is refused and 5 passes. The rating has lost its
            // fraction by now, and 4.9 is refused as 4. A company whose finances do not load rates
            // 0 and is refused as well.
            if (rating <= MIN_BOND_RATING - 1)
                return refuse(FinanceCode::CreditRating, static_cast<std::int32_t>(rating),
                              MIN_BOND_RATING);
        }
        return {};
    }
    Answer operator()(const fc::BondRepay& c) const {
        const auto co = live(c.company);
        if (!co) return refuse(FinanceCode::ObjectGone);
        if (!allowed(StateBlock::allow_bond_repay)) return refuse(FinanceCode::NotAllowed);
        // The stored count may be damaged: only indexes of real bond slots.
        const std::int32_t count =
            std::clamp(co->get(C::bond_count), 0, static_cast<std::int32_t>(MAX_BONDS));
        // The clamped count keeps the index below inside the MAX_BONDS slots.
        if (c.bond < 0 || c.bond >= count) return refuse(FinanceCode::ObjectGone);
        const double principal = co->get(C::bond_principal[static_cast<std::size_t>(c.bond)]);
        // A principal of 500000 needs 510000 in cash, which is what the Applier takes from
        // balance[0].
        if (co->get(C::balance[0]) < principal * REPAY_CASH_FACTOR)
            return refuse(FinanceCode::RepayCash);
        return {};
    }
    Answer operator()(const fc::MergerPropose& c) const {
        const auto buyer = live(c.buyer);
        if (!buyer) return refuse(FinanceCode::ObjectGone);
        const auto target = live(c.target);
        // A company cannot buy itself.
        if (!target || c.target == c.buyer) return refuse(FinanceCode::ObjectGone);
        // An offer of 0 is within range. Larger values would be cut when stored in 16 bits.
        if (c.offer < 0 || c.offer > OFFER_MAX) return refuse(FinanceCode::ObjectGone);
        // The Sim's own fix bits decide which permission byte rules over mergers, so two Sims with
        // the same state bytes can answer differently.
        const bool by_merger_byte = (sim.fix_bits & FIX_MERGER_PERMISSION) != 0;
        if (!allowed(by_merger_byte ? StateBlock::allow_merger : StateBlock::allow_train_retire))
            return refuse(FinanceCode::NotAllowed);
        if (state().get(StateBlock::company_count) < 2) return refuse(FinanceCode::NoMergePartner);
        // Only the buyer's last attempt counts, and this wait holds even when lifted is set.
        if (within_year(buyer->get(C::merger_attempt_time)))
            return refuse(FinanceCode::MergerRecent);
        // The buyer needs cash for all of the target's shares. The cast to double comes before the
        // product because 100000 shares at 50000 make 5000000000, too much for 32 bits.
        if (!lifted &&
            static_cast<double>(target->get(C::shares)) * c.offer > buyer->get(C::balance[0]))
            return refuse(FinanceCode::OfferCash);
        return {};
    }
    // The Checker sees only the Sim, while open ballots are kept in the World, so votes are left
    // to ballot_cast when the command is applied.
    Answer operator()(const fc::MergerVote&) const { return {}; }
    Answer operator()(const fc::ElectionVote&) const { return {}; }
    Answer operator()(const fc::ElectionStart& c) const {
        if (!live(c.company)) return refuse(FinanceCode::ObjectGone);
        if (!allowed(StateBlock::allow_chairman_challenge)) return refuse(FinanceCode::NotAllowed);
        // The year's wait is tested only when the challenger has a record, and lifted does not
        // waive it.
        if (const auto p = find_record<P>(sim.map, c.challenger);
            p && within_year(p->get(P::job_attempt_time)))
            return refuse(FinanceCode::JobChangeRecent);
        return {};
    }
    Answer operator()(const fc::ChairmanTakeover& c) const {
        if (!live(c.company)) return refuse(FinanceCode::ObjectGone);
        // Shares its permission byte with ElectionStart, so a scenario allows or forbids both ways
        // of challenging a chairman together.
        if (!allowed(StateBlock::allow_chairman_challenge)) return refuse(FinanceCode::NotAllowed);
        return {};
    }
};

}  // namespace

std::optional<FinanceReject> finance_check(const Sim& sim, std::int32_t minute,
                                           const FinanceCommand& command) {
    // The size test must come before limits_lifted is read, as a shorter state block would not
    // reach that byte. The default FinanceReject returned here refuses the command.
    if (sim.map.version != formats::MAP_VERSION_2348 || sim.map.state.size() < LIMITS_END)
        return FinanceReject{};
    const bool lifted = state_block(sim.map).get(StateBlock::limits_lifted) != 0;
    return std::visit(Checker{sim, minute, lifted}, command.value);
}

std::int32_t FinanceCommand::validate(const Sim& sim, std::int32_t clock) const {
    const auto reject = finance_check(sim, clock, *this);
    // The two numbers of a refusal are dropped; a caller that wants to show them must use
    // finance_check. FINANCE_ALLOWED is -1 and the codes start at 0, so the two cannot be
    // confused.
    return reject ? static_cast<std::int32_t>(reject->code) : FINANCE_ALLOWED;
}

const char* finance_reject_text(FinanceCode code) {
    // There is no default case, so a compiler that warns about unhandled enumerators can point out
    // a new code without a message.
    switch (code) {
        case FinanceCode::ObjectGone:
        case FinanceCode::NoSuchBallot:
            return "That object no longer exists.";
        case FinanceCode::NotAllowed:
            return "That action is not allowed in this scenario.";
        case FinanceCode::IssuePrice:
            return "The price of the new stock issue would be %1.";
        case FinanceCode::IssuedThisYear:
            return "You've already issued stock within the last year.";
        case FinanceCode::NoPublicShares:
            return "There are no publicly held shares available.";
        case FinanceCode::LastShares:
            return "You can't buy back the last %1 shares.";
        case FinanceCode::CompanyCash:
            return "The company does not have enough money.";
        case FinanceCode::TooManyBonds:
            return "You have %1 bonds outstanding.";
        case FinanceCode::CreditRating:
            return "Your credit rating is '%1'; it must be at least '%2'.";
        case FinanceCode::RepayCash:
            return "You don't have enough cash to repay this bond.";
        case FinanceCode::DividendRefused:
            return "The board refuses to let you raise the dividend rate.";
        case FinanceCode::BankruptcyWait:
            return "You declared bankruptcy in %1.  You may not declare it again until %2.";
        case FinanceCode::BankruptcyDenied:
            return "The bankruptcy judge won't let you declare bankruptcy.";
        case FinanceCode::ManagerTaken:
            return "That manager already works for another company.";
        case FinanceCode::SalaryCash:
            return "Your company doesn't have enough money.";
        case FinanceCode::CannotBuy:
            return "You cannot buy shares of this company now.";
        case FinanceCode::CannotSell:
            return "You cannot sell shares of this company now.";
        case FinanceCode::NoMergePartner:
            return "There are no other companies to merge with!";
        case FinanceCode::MergerRecent:
            return "Your company has already made one unsuccessful merger attempt recently.";
        case FinanceCode::OfferCash:
            return "Your company doesn't have that much money!";
        case FinanceCode::JobChangeRecent:
            return "You've already tried unsuccessfully to change jobs once in the last year.";
    }
    // Reached only by a value outside the enumerators, such as one cast from an unknown integer.
    return "That object no longer exists.";
}

}  // namespace kelbo::sim
