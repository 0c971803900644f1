/*
 * Keeps the bookkeeping that merger and election ballots share, from opening to result notice.
 * Opening takes a snapshot of the person pool with two flags per person, and a cast vote changes
 * those flags before handing over to the merger or election resolver. The resolver then gathers
 * votes from the persons present at that moment, builds the tally and posts it. Computer votes
 * come from the generator state in the world, so the order of persons and draws affects the
 * outcome.
 */
#include "sim/ballots/ballot.hpp"

#include <algorithm>

#include "formats/bytes.hpp"
#include "sim/ballots/election.hpp"
#include "sim/ballots/merger.hpp"
#include "sim/core/records.hpp"
#include "sim/core/rng.hpp"
#include "sim/finance/person_record.hpp"
#include "sim/world/notice.hpp"
#include "sim/world/notice_layout.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace {

using P = PersonRecord;
namespace fo = finance_outcome;

// The position of a person among the ballot's voters.
std::optional<std::size_t> voter_at(const BallotVoters& voters, std::int32_t person) {
    // The list was fixed when the ballot opened, so a person who entered the pool later is not
    // found. The position also indexes `waiting` and `yes`.
    const auto it = std::find(voters.persons.begin(), voters.persons.end(), person);
    if (it == voters.persons.end()) return std::nullopt;
    return static_cast<std::size_t>(it - voters.persons.begin());
}

template <typename Ballot>
Ballot* ballot_with(std::vector<Ballot>& list, std::uint32_t id) {
    // The pointer leads into the vector and is good only until the list grows or shrinks.
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const Ballot& b) { return b.id == id; });
    return it == list.end() ? nullptr : &*it;
}

template <typename Ballot>
std::uint32_t next_free(const std::vector<Ballot>& list) {
    // Gaps are filled first: with ids 1, 2 and 4 open the result is 3, and an empty list gives 1.
    // An id can therefore return once its ballot is erased.
    std::uint32_t id = 1;
    while (std::any_of(list.begin(), list.end(), [&](const Ballot& b) { return b.id == id; }))
        ++id;
    return id;
}

}  // namespace

std::vector<std::int32_t> ballot_person_ids(const Sim& sim) {
    return pool_ids_i32(sim.map, P::pool);
}

std::int32_t ballot_holding(const Sim& sim, std::int32_t person, std::size_t slot) {
    // The slot is checked before it indexes the holdings array. A short position comes back as a
    // negative number, so callers test the sign.
    if (slot >= PersonRecord::holding_slots) return 0;
    const auto p = find_record<P>(sim.map, person);
    return p ? p->get(P::holdings[slot]) : 0;
}

BallotVoters ballot_voters_open(const Sim& sim, std::size_t slot,
                                const std::function<bool(std::int32_t person)>& preset_yes) {
    BallotVoters v;
    v.persons = ballot_person_ids(sim);
    // The flag reads backwards: 1 means no answer is outstanding, 0 means the ballot waits for
    // this person.
    v.waiting.assign(v.persons.size(), 1);
    v.yes.assign(v.persons.size(), 0);
    for (std::size_t j = 0; j < v.persons.size(); ++j) {
        const std::int32_t id = v.persons[j];
        // Persons without shares and short sellers keep the starting flags, so they neither vote
        // nor hold up the ballot, and `preset_yes` is not asked about them.
        if (ballot_holding(sim, id, slot) <= 0) continue;
        if (preset_yes(id))
            v.yes[j] = 1;
        else if (const auto p = find_record<P>(sim.map, id); p && p->get(P::human) != 0)
            v.waiting[j] = 0;
    }
    return v;
}

std::uint32_t ballot_next_id(const World& world, BallotKind kind) {
    // Ids are unique only within a kind; a merger and an election may both be number 1, so lookups
    // need the kind as well.
    return kind == BallotKind::Merger ? next_free(world.merger_proposals)
                                      : next_free(world.elections);
}

bool ballot_awaits_vote(const BallotVoters& voters) {
    return std::find(voters.waiting.begin(), voters.waiting.end(), 0) != voters.waiting.end();
}

BallotVotes ballot_collect(const Sim& sim, const BallotVoters& voters, std::size_t slot,
                           const std::function<bool(std::int32_t person)>& computer_vote) {
    BallotVotes out;
    out.ids = ballot_person_ids(sim);
    out.yes.assign(out.ids.size(), 0);
    for (std::size_t i = 0; i < out.ids.size(); ++i) {
        const std::int32_t id = out.ids[i];
        // Holdings are read now, not at opening, so shares traded in between count for their
        // present holder.
        const std::int32_t h = ballot_holding(sim, id, slot);
        const auto at = voter_at(voters, id);
        if (at) out.yes[i] = voters.yes[*at];
        const auto p = find_record<P>(sim.map, id);
        if (p && p->get(P::human) == 0 && h > 0) {
            // The draw is taken for every computer holder, in person order.
            const bool yes = computer_vote(id);
            // A computer holder missing from the snapshot still uses up his draws, but the answer
            // is dropped and his shares do not count as yes.
            if (at) out.yes[i] = yes ? 1 : 0;
        }
        if (out.yes[i] == 1 && h > 0) out.yes_shares += h;
    }
    return out;
}

BallotResult ballot_result_build(const Sim& sim, const BallotVotes& votes, std::size_t slot,
                                 std::int32_t shares, std::int32_t unheld, std::int32_t public_yes,
                                 std::int32_t total_yes) {
    BallotResult r;
    for (std::size_t i = 0; i < votes.ids.size(); ++i) {
        const std::int32_t h = ballot_holding(sim, votes.ids[i], slot);
        if (h <= 0) continue;
        (votes.yes[i] == 1 ? r.yes_votes : r.no_votes).push_back({votes.ids[i], h});
    }
    r.public_yes = public_yes;
    r.total_yes = total_yes;
    // The no sides are what remains. With 1000 shares, 400 of them unheld, 200 public yes and 550
    // total yes, this gives 200 public no and 450 total no.
    r.public_no = unheld - public_yes;
    r.total_no = shares - total_yes;
    return r;
}

FinanceOutcome ballot_cast(Sim& sim, World& world, BallotKind kind, std::uint32_t id,
                           std::int32_t person, bool vote) {
    const auto ids = ballot_person_ids(sim);
    if (std::find(ids.begin(), ids.end(), person) == ids.end())
        return {fo::Rejected{{FinanceCode::ObjectGone}}};
    BallotVoters* voters = nullptr;
    if (kind == BallotKind::Merger) {
        if (auto* b = ballot_with(world.merger_proposals, id)) voters = &b->voters;
    } else if (auto* b = ballot_with(world.elections, id)) {
        voters = &b->voters;
    }
    // The pointer is used only before the resolver runs, because resolving can erase the ballot it
    // points into.
    if (!voters) return {fo::Rejected{{FinanceCode::NoSuchBallot}}};
    // A person who was not awaited may still vote: his flag is overwritten.
    if (const auto at = voter_at(*voters, person)) {
        voters->waiting[*at] = 1;
        voters->yes[*at] = vote ? 1 : 0;
    }
    return kind == BallotKind::Merger ? merger_resolve(sim, world, id)
                                      : election_resolve(sim, world, id);
}

void post_ballot_notice(Sim& sim, std::uint8_t kind, bool passed, std::int32_t first,
                        std::int32_t second, std::int32_t offer, const std::string& first_name,
                        const std::string& second_name, const BallotResult& tally) {
    using V = VoteNoticeRecord;
    Notice n = notice_of_kind(kind);
    notice_set(n, V::succeeded, passed ? 1 : 0);
    notice_set(n, V::first, first);
    notice_set(n, V::second, second);
    notice_set(n, V::offer, offer);
    notice_put_text(n, V::first_name, first_name);
    notice_put_text(n, V::second_name, second_name);
    notice_set(n, V::public_yes, tally.public_yes);
    notice_set(n, V::total_yes, tally.total_yes);
    notice_set(n, V::public_no, tally.public_no);
    notice_set(n, V::total_no, tally.total_no);
    // The index is taken before the entry is appended, so it equals the position the entry gets on
    // the next line. Swapping the two would point one past it.
    notice_set(n, V::entry, static_cast<std::uint32_t>(sim.vote_notices.size()));
    sim.vote_notices.push_back({first_name, second_name, tally});
    raise_notice(sim, n);
}

std::int32_t ballot_draw(World& world) {
    return static_cast<std::int32_t>(GameRng::step(world.seed_word));
}

}  // namespace kelbo::sim
