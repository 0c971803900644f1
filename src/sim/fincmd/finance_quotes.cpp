/*
 * Builds quotes for the financial commands without carrying any of them out. Bond and stock quotes
 * run the matching command through the finance check and return its verdict beside the figures, so
 * a refused command still shows its price and fee. Look-ups go from the company id to its record,
 * and on to its finance view or roster slot where needed; if one of these is absent, the result is
 * empty.
 */
#include "sim/fincmd/finance_quotes.hpp"

#include <cmath>

#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/manager.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/trade.hpp"
#include "sim/ballots/ballot.hpp"
#include "sim/fincmd/finance_reads.hpp"
#include "sim/fincmd/stock_issue.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
using formats::StateBlock;
namespace fc = finance_cmd;

// Charged on the principal when a bond is repaid: 500000 gives 10000.
constexpr double REPAY_PREMIUM = 0.02;
// Reported beside the company's rating; bond_offer_quote does not compare the two.
constexpr std::int32_t RATING_NEEDED = 5;
// A holding of more than this share of the company may take it over, one
// of at least the other may call an election.
constexpr double TAKEOVER_SHARE = 0.5;
constexpr double ELECTION_SHARE = 0.1;

std::optional<RecordView<C>> company_of(const Sim& sim, std::int32_t company) {
    if (company <= 0) return std::nullopt;
    return find_record<C>(sim.map, company);
}

std::optional<CompanyFinance> view_of(RecordView<C> rec) {
    auto view = CompanyFinance::load(rec.bytes());
    if (!view) return std::nullopt;
    return *view;
}

// Serves issue and buyback alike. The share count is positive in both cases, and the sign is put
// on here: the command takes a buyback as a negative issue.
StockQuote stock_quote(const Sim& sim, std::int32_t minute, std::int32_t company,
                       std::int32_t shares, bool issue) {
    StockQuote q;
    q.shares = shares;
    q.check = finance_check_of(sim, minute, {fc::StockIssue{company, issue ? shares : -shares}});
    // The price is quoted as if 0.7 of the shares were traded, sold for an issue and bought for a
    // buyback: 10000 shares give a delta of about -7000 or 7000.
    q.price = company_price_quote(sim, minute, company, low_i32(shares * (issue ? -0.7 : 0.7)));
    const double fee = issue ? ISSUE_FEE : BUYBACK_FEE;
    q.fee_rate = static_cast<float>(fee);
    q.total = low_i32(static_cast<double>(shares) * q.price);
    // Taken from the total after its conversion to 32 bits and with the double rate, not the float
    // in fee_rate. The total does not include the fee.
    q.fee = low_i32(q.total * fee);
    return q;
}

}  // namespace

FinanceCheck finance_check_of(const Sim& sim, std::int32_t minute, const FinanceCommand& command) {
    const auto reject = finance_check(sim, minute, command);
    // A default check stands for a command that is accepted.
    if (!reject) return {};
    return {static_cast<std::int32_t>(reject->code), reject->p1, reject->p2};
}

// A row's position is the bond's index, the same number BondRepay takes, so rows must not be
// sorted or left out. An absent company gives an empty list, just like one without bonds.
std::vector<BondRow> bond_list(const Sim& sim, std::int32_t minute, std::int32_t company) {
    std::vector<BondRow> rows;
    const auto rec = company_of(sim, company);
    const auto view = rec ? view_of(*rec) : std::nullopt;
    if (!view) return rows;
    for (std::size_t k = 0; k < view->bonds.size(); ++k) {
        const Bond& b = view->bonds[k];
        rows.push_back(
            {finance_check_of(sim, minute, {fc::BondRepay{company, static_cast<std::int32_t>(k)}}),
             b.principal, b.maturity_year, b.rate,
             low_i32(static_cast<double>(b.principal) * REPAY_PREMIUM)});
    }
    return rows;
}

std::optional<BondOffer> bond_offer_quote(const Sim& sim, std::int32_t minute,
                                          std::int32_t company) {
    const auto rec = company_of(sim, company);
    const auto view = rec ? view_of(*rec) : std::nullopt;
    if (!view) return std::nullopt;
    const FinanceEnv env = FinanceEnv::for_company(sim, minute, company);
    BondOffer o;
    o.bonds = view->bonds.size();
    // The check and the rate below use the same principal, so both speak of the same bond.
    o.check = finance_check_of(sim, minute,
                               {fc::BondIssue{company, BOND_OFFER_PRINCIPAL, BOND_OFFER_TERM}});
    o.rate = view->bond_rate(env, BOND_OFFER_PRINCIPAL);
    o.rating = static_cast<std::int32_t>(company_credit_rating(sim, minute, company));
    o.rating_needed = RATING_NEEDED;
    return o;
}

std::optional<StockIssueQuote> stock_issue_quote(const Sim& sim, std::int32_t minute,
                                                 std::int32_t company) {
    if (!company_of(sim, company)) return std::nullopt;
    return stock_quote(sim, minute, company, stock_issue_size(sim, company), true);
}

std::optional<BuybackQuote> stock_buyback_quote(const Sim& sim, std::int32_t minute,
                                                std::int32_t company) {
    if (!company_of(sim, company)) return std::nullopt;
    // A size of 0 still gives a quote, with a total and fee of 0.
    return stock_quote(sim, minute, company, buyback_size(sim, minute, company), false);
}

std::optional<TradeQuote> stock_trade_quote(const Sim& sim, std::int32_t minute,
                                            std::int32_t person, std::int32_t company) {
    const auto rec = company_of(sim, company);
    const auto p = person > 0 ? find_record<P>(sim.map, person) : std::nullopt;
    const RosterSlot slot = company_roster_slot(sim, company);
    // All three are needed: the slot leads to the person's holding, and the two records supply the
    // other figures.
    if (!rec || !p || !slot.found) return std::nullopt;
    // The trade checks quote prices without storing them.
    Sim& s = const_cast<Sim&>(sim);
    TradeQuote q;
    q.cash = p->get(P::cash);
    // The record found above guarantees that the pool has these bytes. The equity values holdings
    // at stored prices: cash of 50000 and 2000 shares at 10 give 60000.
    q.equity = q.cash + person_margin_value(sim, *pool_get(sim.map.pool(P::pool),
                                                           static_cast<std::uint64_t>(person)));
    q.stored_price = rec->get(C::stored_price);
    // Worked out for this minute, so it can differ from the stored price above.
    q.price = company_price_quote(sim, minute, company, 0);
    q.held = ballot_holding(sim, person, slot.slot);
    q.shares = rec->get(C::shares);
    q.unheld = company_unheld_shares(sim, company).shares;
    q.buy_lot = trade_lot_size(s, minute, person, slot.slot, true);
    q.sell_lot = trade_lot_size(s, minute, person, slot.slot, false);
    // A count of 0 makes the check use the lot size, which matches the buy_lot reported here.
    q.can_buy = person_can_buy_shares(s, minute, person, slot.slot, false, 0);
    q.can_buy_on_margin = person_can_buy_shares(s, minute, person, slot.slot, true, 0);
    // Kept apart from can_short, because the check behind that one also passes when the holding
    // covers the lot.
    q.covered_sale = state_flag(sim.map, StateBlock::stock_sell_allowed) && q.held >= q.sell_lot;
    q.can_short = person_can_sell_shares(s, minute, person, slot.slot, true, 0, 0);
    return q;
}

std::optional<ManagerOffer> manager_offer(const Sim& sim, std::uint32_t index,
                                          std::int32_t company) {
    // The index is unsigned, so a negative number cast to it becomes large and is refused here
    // too.
    if (index >= static_cast<std::uint32_t>(MANAGER_COUNT) || !company_of(sim, company))
        return std::nullopt;
    const auto m = static_cast<std::int32_t>(index);
    const ManagerRow row = manager_row(sim, m);
    ManagerOffer o;
    // Packs category and percent into one word, with the percent in the high byte. The cast to 8
    // bits keeps a negative percent from spreading its sign: category 3 with -10 becomes 0xF603.
    // Empty categories are skipped, so an effect's position is not its place in the row.
    for (std::size_t k = 0; k < row.categories.size(); ++k)
        if (row.categories[k] != 0)
            o.effects.push_back(static_cast<std::uint16_t>(
                row.categories[k] | (static_cast<std::uint8_t>(row.percents[k]) << 8)));
    o.index = index;
    o.salary = row.salary;
    o.hiring_cost = manager_hiring_cost(sim, company, m);
    // A manager already taken is still offered, with this flag set.
    o.taken = state_block(sim.map).get(StateBlock::manager_taken[index]) != 0;
    return o;
}

std::optional<DividendInfo> dividend_info(const Sim& sim, std::int32_t minute,
                                          std::int32_t company) {
    const auto rec = company_of(sim, company);
    if (!rec) return std::nullopt;
    DividendInfo d;
    d.current = rec->get(C::dividend);
    // The limit does not fall below the present dividend: a limit of 1.5 with a dividend of 2.0
    // gives 2.0.
    d.highest =
        std::max(static_cast<float>(company_dividend_limit(sim, minute, company)), d.current);
    d.shares = rec->get(C::shares);
    d.changeable = state_flag(sim.map, StateBlock::allow_dividend_change);
    return d;
}

std::vector<PendingVote> pending_votes(const Sim& sim, const World& world) {
    std::vector<PendingVote> rows;
    // Adds a row for each voter whose vote is still out. The row comes by value with the
    // proposal's fields filled in, and the person and shares are set here. holder_of is the
    // company whose shares give the vote.
    const auto awaited = [&](const BallotVoters& v, std::int32_t holder_of, PendingVote row) {
        const RosterSlot slot = company_roster_slot(sim, holder_of);
        if (!slot.found) return;
        // In the order of the current persons; a person gone has no row.
        for (const std::int32_t person : ballot_person_ids(sim))
            for (std::size_t j = 0; j < v.persons.size(); ++j) {
                // persons and waiting run in parallel; 0 in waiting marks a vote not yet given.
                if (v.persons[j] != person || v.waiting[j] != 0) continue;
                row.person = person;
                row.shares = ballot_holding(sim, person, slot.slot);
                rows.push_back(row);
            }
    };
    // The target's shareholders vote on a merger, so their shares in the target are counted and
    // not those in the buyer.
    for (const MergerProposal& m : world.merger_proposals)
        awaited(m.voters, m.target, {m.id, 0, m.buyer, m.target, m.offer, 0, true});
    // Elections follow the mergers; the last field is false for them and the offer is 0.
    for (const Election& e : world.elections)
        awaited(e.voters, e.company, {e.id, 0, e.company, e.challenger, 0, 0, false});
    return rows;
}

ChallengeOptions chairman_challenge_options(const Sim& sim, std::int32_t person,
                                            std::int32_t company) {
    if (person <= 0 || company <= 0) return {};
    const RosterSlot slot = company_roster_slot(sim, company);
    const auto rec = find_record<C>(sim.map, company);
    if (!slot.found || !rec || !find_record<P>(sim.map, person)) return {};
    // The chairman cannot challenge himself, and both flags must be set for anyone else.
    if (rec->get(C::chairman) == person || !state_flag(sim.map, StateBlock::chairman_challenges) ||
        !state_flag(sim.map, StateBlock::allow_chairman_challenge))
        return {};
    // A company without shares offers no holding a share of it.
    const std::int32_t shares = rec->get(C::shares);
    const double share = shares <= 0 ? 0.0
                                     : static_cast<double>(ballot_holding(sim, person, slot.slot)) /
                                           static_cast<double>(shares);
    // Half the shares exactly is not enough for a takeover, while exactly a tenth is enough for an
    // election: 50000 of 100000 allows the election alone. limits_lifted opens the takeover at any
    // holding but leaves the election's threshold in force.
    return {state_flag(sim.map, StateBlock::limits_lifted) || share > TAKEOVER_SHARE,
            share >= ELECTION_SHARE};
}

}  // namespace kelbo::sim
