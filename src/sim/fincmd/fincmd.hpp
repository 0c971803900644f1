#pragma once
// The financial commands: validation against the Sim and application, and
// the open ballots the World keeps for them.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "sim/world/command.hpp"

namespace kelbo::sim {

// The flags of an open ballot, one entry per person it was made with: the
// persons' ids (votes are matched by id, so persons joining or leaving the
// pool meanwhile move no vote), whether no vote is awaited from each, and
// the vote recorded for each.
struct BallotVoters {
    std::vector<std::int32_t> persons;
    std::vector<std::uint8_t> waiting;  // 1: no vote awaited
    std::vector<std::uint8_t> yes;
    friend bool operator==(const BallotVoters&, const BallotVoters&) = default;
};

// A buyer's offer per share for every share of a target, put to the
// target's shareholders.
struct MergerProposal {
    BallotVoters voters;
    std::uint32_t id = 0;
    std::uint16_t buyer = 0;
    std::uint16_t target = 0;
    std::uint16_t offer = 0;
    friend bool operator==(const MergerProposal&, const MergerProposal&) = default;
};

// A special chairman election called by a challenger.
struct Election {
    BallotVoters voters;
    std::uint32_t id = 0;
    std::uint16_t company = 0;
    std::uint16_t challenger = 0;
    friend bool operator==(const Election&, const Election&) = default;
};

// One shareholder's side of a tally.
struct VoteShares {
    std::int32_t person = 0;
    std::int32_t shares = 0;
    friend bool operator==(const VoteShares&, const VoteShares&) = default;
};

// The tally of a resolved merger or election; the block of shares no one
// holds votes as "public".
struct BallotResult {
    std::vector<VoteShares> yes_votes;
    std::int32_t public_yes = 0;
    std::int32_t total_yes = 0;
    std::vector<VoteShares> no_votes;
    std::int32_t public_no = 0;
    std::int32_t total_no = 0;
    friend bool operator==(const BallotResult&, const BallotResult&) = default;
};

inline constexpr std::int32_t FINANCE_ALLOWED = -1;

// The refusal codes of the financial commands; the message of each is
// `finance_reject_text`.
enum class FinanceCode : std::int32_t {
    ObjectGone = 0,
    NotAllowed = 1,
    IssuePrice = 2,
    IssuedThisYear = 3,
    NoPublicShares = 4,
    LastShares = 5,
    CompanyCash = 6,
    TooManyBonds = 7,
    CreditRating = 8,
    RepayCash = 9,
    DividendRefused = 10,
    BankruptcyWait = 11,
    BankruptcyDenied = 12,
    ManagerTaken = 13,
    SalaryCash = 14,
    CannotBuy = 15,
    CannotSell = 16,
    NoMergePartner = 17,
    MergerRecent = 18,
    OfferCash = 19,
    JobChangeRecent = 20,
    NoSuchBallot = 21,
};

// A refusal: its code and the two numbers its message shows (0 unless the
// code has them).
struct FinanceReject {
    FinanceCode code = FinanceCode::ObjectGone;
    std::int32_t p1 = 0;
    std::int32_t p2 = 0;
    friend bool operator==(const FinanceReject&, const FinanceReject&) = default;
};

// The built-in English message of a refusal, placeholders left as %1/%2.
const char* finance_reject_text(FinanceCode code);

// Checks a command against the Sim at a game minute; none when allowed.
// Reads only.
std::optional<FinanceReject> finance_check(const Sim& sim, std::int32_t minute,
                                           const FinanceCommand& command);

// What an applied financial command did.
namespace finance_outcome {
struct Rejected {
    FinanceReject reject;
    friend bool operator==(const Rejected&, const Rejected&) = default;
};
struct Done {
    friend bool operator==(const Done&, const Done&) = default;
};
struct Traded {
    double cash_change = 0.0;  // negative for a purchase
    std::int32_t shares = 0;   // positive bought, negative sold
    std::int32_t price = 0;
    friend bool operator==(const Traded&, const Traded&) = default;
};
struct StockIssued {
    std::int32_t n = 0;  // positive issued, negative bought back
    std::int32_t price = 0;
    friend bool operator==(const StockIssued&, const StockIssued&) = default;
};
struct BondIssued {
    float rate = 0.0f;
    friend bool operator==(const BondIssued&, const BondIssued&) = default;
};
struct VotePending {
    std::uint32_t ballot = 0;
    friend bool operator==(const VotePending&, const VotePending&) = default;
};
struct Voted {
    BallotResult tally;
    bool passed = false;
    friend bool operator==(const Voted&, const Voted&) = default;
};
}  // namespace finance_outcome

struct FinanceOutcome {
    std::variant<finance_outcome::Rejected, finance_outcome::Done, finance_outcome::Traded,
                 finance_outcome::StockIssued, finance_outcome::BondIssued,
                 finance_outcome::VotePending, finance_outcome::Voted>
        value = finance_outcome::Rejected{};
    friend bool operator==(const FinanceOutcome&, const FinanceOutcome&) = default;
};

// The outcome of a refused command.
inline FinanceOutcome finance_rejected(FinanceCode code, std::int32_t p1 = 0, std::int32_t p2 = 0) {
    return {finance_outcome::Rejected{{code, p1, p2}}};
}

}  // namespace kelbo::sim
