#pragma once
// The shareholder ballots of mergers and chairman elections: opening one
// over the persons of the pool, casting a vote, gathering the votes in
// person order, the tally and the notice of its result.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sim/fincmd/fincmd.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

enum class BallotKind : std::uint8_t { Merger, Election };

inline constexpr std::uint8_t NOTICE_MERGER_VOTE = 9;
inline constexpr std::uint8_t NOTICE_ELECTION_VOTE = 10;

// The person ids of the Person pool in visiting order: the order in which
// votes are drawn.
std::vector<std::int32_t> ballot_person_ids(const Sim& sim);

// The person's holding at a roster slot; 0 for an absent person or a slot
// past the holdings.
std::int32_t ballot_holding(const Sim& sim, std::int32_t person, std::size_t slot);

// A ballot's voters over every person of the pool: a holder of the slot
// for whom `preset_yes` answers true votes yes at once, any other human
// holder is awaited, computer holders are left to the resolution.
BallotVoters ballot_voters_open(const Sim& sim, std::size_t slot,
                                const std::function<bool(std::int32_t person)>& preset_yes);

// The smallest id from 1 that no open ballot of the kind uses.
std::uint32_t ballot_next_id(const World& world, BallotKind kind);

bool ballot_awaits_vote(const BallotVoters& voters);

// The votes of the current persons, in person order: a computer holder's
// vote comes from `computer_vote` (which draws from the game generator),
// a human keeps his recorded vote. A vote counts only for a person the
// ballot was made with.
struct BallotVotes {
    std::vector<std::int32_t> ids;
    std::vector<std::uint8_t> yes;
    std::int32_t yes_shares = 0;
};
BallotVotes ballot_collect(const Sim& sim, const BallotVoters& voters, std::size_t slot,
                           const std::function<bool(std::int32_t person)>& computer_vote);

// The tally: each holder on his side with his shares, the block of
// unheld shares split into its yes and its no.
BallotResult ballot_result_build(const Sim& sim, const BallotVotes& votes, std::size_t slot,
                                 std::int32_t shares, std::int32_t unheld, std::int32_t public_yes,
                                 std::int32_t total_yes);

// A vote of a shareholder on an open ballot, which is then resolved as far
// as the votes allow. A person not in the pool is refused with code 0, a
// ballot no longer open with code 21.
FinanceOutcome ballot_cast(Sim& sim, World& world, BallotKind kind, std::uint32_t id,
                           std::int32_t person, bool vote);

// The notice of a resolved ballot (`VoteNoticeRecord`). Its record holds the
// two ids, the offer, both names (cut to fit) and the sides' totals, and in
// `entry` the index of its entry in `Sim::vote_notices`, which keeps the
// whole names and the holders' lists.
void post_ballot_notice(Sim& sim, std::uint8_t kind, bool passed, std::int32_t first,
                        std::int32_t second, std::int32_t offer, const std::string& first_name,
                        const std::string& second_name, const BallotResult& tally);

// One draw of the game generator: the step's output, 0..32767.
std::int32_t ballot_draw(World& world);

}  // namespace kelbo::sim
