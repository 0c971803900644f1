/*
 * Puts a buyer's offer per share to the target's holders and, if it passes, folds the target into
 * the buyer. A proposal waits in the world until the human holders have answered; then one
 * attractiveness value steers both the unheld block and the computer votes. Carrying out the
 * merger moves property, pays the holders, joins the accounts and counters, and finally retires
 * the target. That order matters, since the earlier steps still read the target's name, roster
 * slot and record.
 */
#include "sim/ballots/merger.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/bytes.hpp"
#include "sim/ballots/ballot.hpp"
#include "sim/cargo/station_record.hpp"
#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/message_serial.hpp"
#include "sim/finance/modifiers.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/share_price.hpp"
#include "sim/finance/trade.hpp"
#include "sim/fincmd/retire.hpp"
#include "sim/industries/industry_record.hpp"
#include "sim/track/track_record.hpp"
#include "sim/trains/train_record.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
namespace fo = finance_outcome;

// The cost category whose modifier scales what an offer is worth.
constexpr std::uint32_t CAT_MERGER_OFFER = 34;
// A computer chairman of the target likes an offer less by this much.
constexpr double TARGET_CHAIRMAN_RELUCTANCE = 0.45;

bool live_record(const Sim& sim, std::int32_t company) {
    const auto c = find_record<C>(sim.map, company);
    return c && c->get(C::active) != 0;
}

// The pointer stays good only while the proposal list is unchanged, which is why the resolver
// copies what it finds.
MergerProposal* proposal_with(World& world, std::uint32_t id) {
    auto& list = world.merger_proposals;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const MergerProposal& p) { return p.id == id; });
    return it == list.end() ? nullptr : &*it;
}

// How attractive the offer is to the target's holders: the premium over
// the target's fair value and the buyer's recent return, with a draw of
// noise; every f32 rounding is written out.
double attractiveness(Sim& sim, World& world, std::int32_t buyer, std::int32_t target,
                      std::int32_t offer) {
    const std::int32_t minute = world.clock;
    const std::int32_t target_price = company_share_price_move(sim, minute, target, 0, false);
    const FinanceEnv target_env = FinanceEnv::for_company(sim, minute, target);
    auto target_view = CompanyFinance::load(find_record<C>(sim.map, target)->bytes());
    // Finances that cannot be loaded count as a fundamental value of 0, leaving half the share
    // price as the fair value.
    const double value = target_view ? target_view->fundamental_value(target_env) : 0.0;

    const std::int32_t buyer_price = company_share_price_move(sim, minute, buyer, 0, false);
    const FinanceEnv buyer_env = FinanceEnv::for_company(sim, minute, buyer);
    const auto buyer_view = CompanyFinance::load(find_record<C>(sim.map, buyer)->bytes());
    const double ret = buyer_view ? five_year_weighted_return(*buyer_view, buyer_env.year,
                                                              buyer_env.month, buyer_price)
                                  : 0.0;
    // The factor divides the offer below, so a value above 1 makes the same offer look smaller to
    // the holders.
    const double f34 = modifier_factor(sim, CAT_MERGER_OFFER, buyer);

    const std::int32_t r0 = ballot_draw(world);
    // Fair value is the mean of fundamental value and share price. For value 40, price 60, offer
    // 60 and factor 1 the mean is 50 and the premium 0.2, giving 0.2 * 0.7 + 0.1 = 0.24. A buyer's
    // return of 0.16 adds (0.16 - 0.1) / 3 = 0.02, so the result is 0.26 before noise.
    const double fair = (value + static_cast<double>(static_cast<float>(target_price))) * 0.5;
    // A fair value below about 1 is replaced by 1, so a worthless target causes neither a division
    // by zero nor a huge premium.
    const double divisor =
        fair < 0.9999999701976776 ? 1.0 : static_cast<double>(static_cast<float>(fair));
    const double premium = (static_cast<double>(offer) / f34) / divisor - 1.0;
    const auto a1 = static_cast<float>(premium * 0.7 + 0.1);
    const auto a2 = static_cast<float>(static_cast<double>(a1) + (ret - 0.1) * 0.3333333333333333);
    // Noise of -0.10 to 0.10 comes last. The result is not limited to 0..1; the resolver does that
    // for the unheld block, while computer holders judge the raw value.
    return static_cast<float>(static_cast<double>(a2) + ((r0 % 21) - 10) * 0.01);
}

// A computer holder's vote: yes when the attractiveness with noise beats
// a draw of 0..100.
bool computer_vote(World& world, double attract, bool chairs_target) {
    // An attractiveness of 0.9 becomes 0.8 for an ordinary holder and 0.35 for the target's own
    // chairman, before noise.
    auto base = static_cast<float>(attract - 0.1);
    if (chairs_target)
        base = static_cast<float>(static_cast<double>(base) - TARGET_CHAIRMAN_RELUCTANCE);
    // Both draws are taken for the target's chairman too, so a computer chairman uses up as many
    // random numbers as any other computer holder.
    const std::int32_t r1 = ballot_draw(world);
    const std::int32_t r2 = ballot_draw(world);
    const double noise = ((r1 % 41) - 20) * 0.01;
    // The comparison is strict: a score of zero or less cannot win even against a bar of 0, while
    // one above 100 wins against every bar.
    return static_cast<double>(static_cast<float>(static_cast<double>(base) + noise)) * 100.0 >
           static_cast<double>(r2 % 101);
}

std::int32_t saturated_i32(std::int64_t v) {
    // Callers add in 64 bits and narrow here, so 2,000,000,000 + 1,000,000,000 ends at
    // 2,147,483,647 instead of wrapping to a negative number.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

void post_takeover(Sim& sim, std::int32_t buyer, std::int32_t target) {
    Notice n = notice_of_kind(NOTICE_TAKEOVER);
    notice_set(n, TakeoverNotice::buyer, buyer);
    // Both names are copied into the notice, so it has to be posted while the target's record
    // still exists.
    notice_put_text(n, TakeoverNotice::first_name,
                    company_name_string(sim.map.pool(C::pool), buyer));
    notice_put_text(n, TakeoverNotice::second_name,
                    company_name_string(sim.map.pool(C::pool), target));
    raise_notice(sim, n);
}

// Moves the target's ownership of track, trains, stations and industries
// to the buyer; the numbers of trains and stations moved.
struct Moved {
    std::int32_t trains = 0;
    std::int32_t stations = 0;
};
Moved move_property(Sim& sim, std::int32_t buyer, std::int32_t target) {
    // Track stores its owner in one byte, hence the narrowed id for this comparison; trains and
    // stations are compared with the full id.
    const auto from = static_cast<std::uint8_t>(target);
    // The track changes hands, and with it what the buyer's trains pay on it.
    sim.map.track_mark.bump();
    for (const std::uint64_t id : pool_ids(sim.map.pool(TrackRecord::pool)))
        if (auto t = find_record_mut<TrackRecord>(sim.map, id);
            t && t->get(TrackRecord::owner) == from)
            t->set(TrackRecord::owner, static_cast<std::uint8_t>(buyer));
    Moved moved;
    for (const std::uint64_t id : pool_ids(sim.map.pool(TrainRecord::pool)))
        if (auto t = find_record_mut<TrainRecord>(sim.map, id);
            t && t->get(TrainRecord::company) == target) {
            t->set(TrainRecord::company, buyer);
            // Counted as they move, because the buyer's counters are raised by these numbers and
            // not by the target's own counters.
            ++moved.trains;
        }
    for (const std::uint64_t id : pool_ids(sim.map.pool(StationRecord::pool)))
        if (auto s = find_record_mut<StationRecord>(sim.map, id);
            s && s->get(StationRecord::owner) == target) {
            s->set(StationRecord::owner, buyer);
            ++moved.stations;
        }
    return moved;
}

void move_industries(Sim& sim, std::int32_t buyer, std::int32_t target) {
    for (const std::uint64_t id : pool_ids(sim.map.pool(IndustryRecord::pool)))
        if (auto b = find_record_mut<IndustryRecord>(sim.map, id);
            b && b->get(IndustryRecord::owner) == target)
            b->set(IndustryRecord::owner, static_cast<std::int16_t>(buyer));
}

// The buyer pays the offer for every share and takes over the target's
// bonds and balances. Bonds past the buyer's twentieth are folded into its
// last bond, so their debt stays repayable.
void take_accounts(Sim& sim, std::int32_t buyer, const formats::Bytes& target_copy,
                   std::int32_t offer) {
    // The record is dereferenced unchecked, so the buyer must be in the pool; `merger_execute`
    // tests that before it starts.
    formats::Bytes& rec = *pool_get_mut(sim.map.pool(C::pool), static_cast<std::uint64_t>(buyer));
    auto a = CompanyFinance::load(rec);
    const auto b = CompanyFinance::load(target_copy);
    // If the buyer's finances cannot be read nothing is written, neither the payment nor the
    // target's balances.
    if (!a) return;
    // The price covers all the target's shares, held by persons or not: 1000 shares at 60 cost
    // 60,000. It is worked out in floating point, so a large product does not overflow an integer.
    const double paid =
        static_cast<double>(record_view<C>(sim.map, target_copy).get(C::shares)) * offer;
    a->value_time = 0;
    // The same sum leaves cash and enters the counter account, so the two entries cancel out
    // across the balances.
    a->balance[C::cash_account] -= paid;
    a->balance[C::counter_account] += paid;
    if (b) {
        for (const Bond& bond : b->bonds) {
            // With 18 bonds of its own and 4 from the target, the buyer gets two new entries and
            // the other two add their principal to the twentieth. A folded bond's other terms are
            // dropped, and the sum stops at the 32-bit limit.
            if (a->bonds.size() < MAX_BONDS) {
                a->bonds.push_back(bond);
            } else {
                Bond& last = a->bonds.back();
                last.principal =
                    saturated_i32(static_cast<std::int64_t>(last.principal) + bond.principal);
            }
        }
        // Added on top of the payment, account by account, so the target's cash offsets part of
        // the price.
        for (std::size_t k = 0; k < C::account_count; ++k)
            a->balance[k] += b->balance[k];
    }
    // The changes were made on a loaded copy; without this store none would reach the record.
    a->store(rec);
}

void add_counters(Sim& sim, std::int32_t buyer, const formats::Bytes& target_copy,
                  const Moved& moved) {
    auto a = find_record_mut<C>(sim.map, buyer);
    const auto b = record_view<C>(sim.map, target_copy);
    // Track figures are taken from the saved target record, whereas trains and stations below use
    // the numbers actually moved.
    for (const auto f : {C::track_laid, C::track_single, C::track_double, C::track_electric})
        a->set(f, saturated_i32(static_cast<std::int64_t>(a->get(f)) + b.get(f)));
    a->set(C::train_count,
           saturated_i32(static_cast<std::int64_t>(a->get(C::train_count)) + moved.trains));
    a->set(C::station_count,
           saturated_i32(static_cast<std::int64_t>(a->get(C::station_count)) + moved.stations));
}

}  // namespace

FinanceOutcome merger_propose(Sim& sim, World& world, std::int32_t buyer, std::int32_t target,
                              std::int32_t offer) {
    // The slot is the target's, because it is the target's holders who vote; the buyer's own
    // shareholders have no say.
    const RosterSlot slot = company_roster_slot(sim, target);
    if (!live_record(sim, buyer) || !live_record(sim, target) || !slot.found)
        return finance_rejected(FinanceCode::ObjectGone);
    MergerProposal p;
    // The buyer's chairman votes yes without being asked.
    p.voters = ballot_voters_open(sim, slot.slot, [&](std::int32_t person) {
        // This lets a human chairman of the buyer who holds target shares count as yes without
        // holding up the ballot.
        const auto r = find_record<P>(sim.map, person);
        return r && r->get(P::chaired_company) == buyer;
    });
    p.id = ballot_next_id(world, BallotKind::Merger);
    p.buyer = static_cast<std::uint16_t>(buyer);
    p.target = static_cast<std::uint16_t>(target);
    // The ids and the offer are narrowed to 16 bits, so they must lie within 0..65535 to reach the
    // resolver unchanged.
    p.offer = static_cast<std::uint16_t>(offer);
    world.merger_proposals.push_back(std::move(p));
    // The proposal has to be in the list first, since the resolver finds it by id. If no human
    // holder is awaited, the merger can be carried out within this call.
    return merger_resolve(sim, world, world.merger_proposals.back().id);
}

FinanceOutcome merger_resolve(Sim& sim, World& world, std::uint32_t id) {
    const MergerProposal* found = proposal_with(world, id);
    if (!found) return finance_rejected(FinanceCode::NoSuchBallot);
    if (ballot_awaits_vote(found->voters)) return {fo::VotePending{id}};
    const MergerProposal p = *found;
    const std::int32_t buyer = p.buyer, target = p.target, offer = p.offer;
    // A company gone meanwhile leaves the proposal open without effect.
    if (buyer == 0 || !live_record(sim, buyer) || !live_record(sim, target)) return {fo::Done{}};
    const RosterSlot slot = company_roster_slot(sim, target);
    if (!slot.found) return finance_rejected(FinanceCode::ObjectGone);

    const std::int32_t shares = find_record<C>(sim.map, target)->get(C::shares);
    const std::int32_t unheld = company_unheld_shares(sim, target).shares;
    // Evaluated once, before the votes, so all computer holders judge the same figure and its draw
    // comes ahead of theirs.
    const double attract = attractiveness(sim, world, buyer, target, offer);
    const BallotVotes votes = ballot_collect(sim, p.voters, slot.slot, [&](std::int32_t person) {
        const auto r = find_record<P>(sim.map, person);
        return computer_vote(world, attract, r && r->get(P::chaired_company) == target);
    });
    // Without these limits a very good offer would yield more public votes than there are unheld
    // shares, and a poor one a negative number.
    const double block = std::clamp(attract, 0.0, 1.0);
    // An attractiveness of 0.26 on 5000 unheld shares gives 1300 yes shares, then rounded down to
    // whole lots.
    const std::int32_t public_yes = low_i32(block * static_cast<double>(unheld)) / LOT * LOT;
    const std::int32_t total_yes = public_yes + votes.yes_shares;
    BallotResult tally =
        ballot_result_build(sim, votes, slot.slot, shares, unheld, public_yes, total_yes);
    // More than half of all shares must say yes, not half of the votes cast; exactly 500 of 1000
    // fails.
    const bool passed = total_yes > shares / 2;

    const auto& companies = sim.map.pool(C::pool);
    // Posted before the merger runs, because the target's name is read from a record that is then
    // retired.
    post_ballot_notice(sim, NOTICE_MERGER_VOTE, passed, buyer, target, offer,
                       company_name_string(companies, buyer),
                       company_name_string(companies, target), tally);
    // A failed offer stamps the attempt time on the buying company, not on its chairman.
    if (passed)
        merger_execute(sim, world, buyer, target, offer);
    else
        find_record_mut<C>(sim.map, buyer)->set(C::merger_attempt_time, world.clock);
    std::erase_if(world.merger_proposals, [&](const MergerProposal& q) { return q.id == id; });
    return {fo::Voted{std::move(tally), passed}};
}

void merger_execute(Sim& sim, World& world, std::int32_t buyer, std::int32_t target,
                    std::int32_t offer) {
    // Checked before anything changes, so an absent company leaves the world as it was; later
    // steps rely on both records.
    if (!find_record<C>(sim.map, buyer) || !find_record<C>(sim.map, target)) return;
    message_serial_next(sim.map, world);
    post_takeover(sim, buyer, target);
    const Moved moved = move_property(sim, buyer, target);

    // Every holder is paid the offer for each share; a short seller pays.
    if (const RosterSlot slot = company_roster_slot(sim, target); slot.found) {
        for (const std::uint64_t id : pool_ids(sim.map.pool(P::pool))) {
            auto person = find_record_mut<P>(sim.map, id);
            const std::int32_t h = ballot_holding(sim, static_cast<std::int32_t>(id), slot.slot);
            // Only zero is skipped, since negative holdings must be settled too.
            if (!person || h == 0) continue;
            // At an offer of 60, a holder of 200 shares receives 12,000 and a person short 50
            // shares loses 3,000.
            person->set(P::cash, person->get(P::cash) + static_cast<double>(offer) * h);
            // Clearing the slot closes the position, so no stake in the absorbed company remains
            // to be counted.
            person->set(P::holdings[slot.slot], 0);
        }
    }
    // A separate copy lets the target's figures be read while the buyer's record in the same pool
    // is being rewritten.
    const formats::Bytes target_copy =
        *pool_get(sim.map.pool(C::pool), static_cast<std::uint64_t>(target));
    take_accounts(sim, buyer, target_copy, offer);
    add_counters(sim, buyer, target_copy, moved);
    move_industries(sim, buyer, target);
    // Retiring comes after the transfers, because they still need the target's slot, record and
    // ownership marks.
    company_retire(sim, target, true);
    // The returned price is ignored; the call is made for its effect on the buyer, now that its
    // accounts include the target's.
    company_share_price_move(sim, world.clock, buyer, 0, false);
}

}  // namespace kelbo::sim
