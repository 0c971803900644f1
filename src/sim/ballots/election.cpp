/*
 * Decides whether a challenger replaces a company's chairman. Starting an election stores it in
 * the world and tries to resolve it at once; while a human holder is awaited it stays there, and a
 * later cast vote resolves it again. Resolution draws one support value, applies it to the unheld
 * shares and to the computer holders, and needs more than half of all shares. The notice goes out
 * before the chairman changes, and the ballot is erased at the end.
 */
#include "sim/ballots/election.hpp"

#include <algorithm>

#include "sim/core/records.hpp"
#include "sim/finance/company_finance.hpp"
#include "sim/finance/company_record.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/finance/rosters.hpp"
#include "sim/finance/trade.hpp"
#include "sim/ballots/ballot.hpp"
#include "sim/fincmd/chairman.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using C = CompanyRecord;
using P = PersonRecord;
namespace fo = finance_outcome;

bool live_company(const Sim& sim, std::int32_t company) {
    const auto c = find_record<C>(sim.map, company);
    return c && c->get(C::active) != 0;
}

// The challenger's support: his standing against the chairman's, with a
// draw of noise, as a share 0..1.
double support(World& world, std::int32_t chairman_standing, std::int32_t challenger_standing) {
    // The draw adds -0.10 to 0.10. With standings of 6 for the chairman and 16 for the challenger
    // the base is -0.1 + 0.2 + 0.2 = 0.3; a draw of 25 gives 25 % 21 - 10 = -6, so support is
    // 0.24.
    const std::int32_t r0 = ballot_draw(world);
    const double f =
        static_cast<double>(static_cast<float>((chairman_standing * -0.016666666666666666 + 0.2) +
                                               challenger_standing * 0.0125)) +
        ((r0 % 21) - 10) * 0.01;
    // The limits keep the public yes between zero and the unheld shares.
    if (f > 1.0) return 1.0;
    if (f < 0.0) return 0.0;
    return static_cast<float>(f);
}

bool computer_vote(World& world, double support) {
    // Two draws per vote: the first shifts support by up to 0.20 either way, the second sets the
    // bar from 0 to 100. Support 0.24 with a first draw of 30 becomes about 0.34, which beats a
    // bar of 20 but not one of 50.
    const std::int32_t r1 = ballot_draw(world);
    const std::int32_t r2 = ballot_draw(world);
    return static_cast<double>(static_cast<float>(((r1 % 41) - 20) * 0.01 + support)) * 100.0 >
           static_cast<double>(r2 % 101);
}

}  // namespace

FinanceOutcome election_start(Sim& sim, World& world, std::int32_t company,
                              std::int32_t challenger) {
    if (company <= 0 || challenger <= 0 || !live_company(sim, company))
        return finance_rejected(FinanceCode::ObjectGone);
    const auto p = find_record<P>(sim.map, challenger);
    if (!p || p->get(P::exists) == 0) return finance_rejected(FinanceCode::ObjectGone);
    const RosterSlot slot = company_roster_slot(sim, company);
    if (!slot.found) return finance_rejected(FinanceCode::ObjectGone);
    Election e;
    e.voters = ballot_voters_open(sim, slot.slot,
                                  [&](std::int32_t person) { return person == challenger; });
    e.id = ballot_next_id(world, BallotKind::Election);
    e.company = static_cast<std::uint16_t>(company);
    e.challenger = static_cast<std::uint16_t>(challenger);
    world.elections.push_back(std::move(e));
    // The id is read from the stored ballot because `e` has been moved from. With no human to wait
    // for, the result comes back from this very call.
    return election_resolve(sim, world, world.elections.back().id);
}

FinanceOutcome election_resolve(Sim& sim, World& world, std::uint32_t id) {
    const auto it = std::find_if(world.elections.begin(), world.elections.end(),
                                 [&](const Election& e) { return e.id == id; });
    if (it == world.elections.end()) return finance_rejected(FinanceCode::NoSuchBallot);
    if (ballot_awaits_vote(it->voters)) return {fo::VotePending{id}};
    // Working on a copy keeps the ids and voters usable whatever happens to the list before the
    // ballot is erased.
    const Election e = *it;
    const std::int32_t company = e.company, challenger = e.challenger;
    // A company gone meanwhile leaves the election open without effect.
    if (company == 0 || !live_company(sim, company)) return {fo::Done{}};
    const RosterSlot slot = company_roster_slot(sim, company);
    if (!slot.found) return finance_rejected(FinanceCode::ObjectGone);

    const auto co = find_record<C>(sim.map, company);
    const std::int32_t shares = co->get(C::shares);
    const std::int32_t unheld = company_unheld_shares(sim, company).shares;
    const auto rival = find_record<P>(sim.map, challenger);
    // Support is drawn once, ahead of the holders' votes, and shared by them all. Moving this call
    // would shift the draws that follow.
    const double g =
        support(world, co->get(C::chairman_standing), rival ? rival->get(P::standing) : 0);
    // Integer division drops a partial lot: a yes worth two and a half lots counts as two.
    const std::int32_t public_yes = low_i32(static_cast<double>(unheld) * g) / LOT * LOT;
    const BallotVotes votes = ballot_collect(sim, e.voters, slot.slot, [&](std::int32_t person) {
        // A computer chairman votes for himself, without a draw.
        const auto r = find_record<P>(sim.map, person);
        if (r && r->get(P::chaired_company) == company) return false;
        return computer_vote(world, g);
    });
    const std::int32_t total_yes = public_yes + votes.yes_shares;
    BallotResult tally =
        ballot_result_build(sim, votes, slot.slot, shares, unheld, public_yes, total_yes);
    // An exact half fails: of 1000 shares 500 lose and 501 win. With 1001 shares the half rounds
    // down to 500, so 501 are again enough.
    const bool passed = total_yes > shares / 2;

    post_ballot_notice(sim, NOTICE_ELECTION_VOTE, passed, company, challenger, 0,
                       company_name_string(sim.map.pool(C::pool), company),
                       person_name_string(sim.map.pool(P::pool), challenger), tally);
    // A win hands the chair over; a loss stamps the attempt time on the challenger, not on the
    // company.
    if (passed)
        chairman_takeover(sim, world, company, challenger);
    else if (auto r = find_record_mut<P>(sim.map, challenger))
        r->set(P::job_attempt_time, world.clock);
    std::erase_if(world.elections, [&](const Election& x) { return x.id == id; });
    return {fo::Voted{std::move(tally), passed}};
}

}  // namespace kelbo::sim
