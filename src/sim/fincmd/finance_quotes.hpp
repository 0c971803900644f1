#pragma once
// The read-only figures the finance dialogs show, each with the check of
// the command the dialog would send (FINANCE_ALLOWED when it would pass),
// so a dialog can show the refusal before the player confirms. None of
// them changes the Sim.

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/fincmd/fincmd.hpp"

namespace kelbo::sim {

struct Sim;
struct World;

// A check as one record: code FINANCE_ALLOWED when allowed.
struct FinanceCheck {
    std::int32_t code = FINANCE_ALLOWED;
    std::int32_t p1 = 0;
    std::int32_t p2 = 0;
    friend bool operator==(const FinanceCheck&, const FinanceCheck&) = default;
};
FinanceCheck finance_check_of(const Sim& sim, std::int32_t minute, const FinanceCommand& command);

struct BondRow {
    FinanceCheck repay_check;
    std::int32_t principal = 0;
    std::int32_t maturity_year = 0;
    float rate = 0.0f;
    std::int32_t premium = 0;  // on top of the principal when repaid
    friend bool operator==(const BondRow&, const BondRow&) = default;
};

// The one bond on offer: this principal for this many years.
inline constexpr std::int32_t BOND_OFFER_PRINCIPAL = 500000;
inline constexpr std::int32_t BOND_OFFER_TERM = 30;

struct BondOffer {
    std::uint64_t bonds = 0;
    FinanceCheck check;
    std::int32_t principal = BOND_OFFER_PRINCIPAL;
    std::int32_t term = BOND_OFFER_TERM;
    float rate = 0.0f;
    std::int32_t rating = 0;
    std::int32_t rating_needed = 5;
    friend bool operator==(const BondOffer&, const BondOffer&) = default;
};

// A stock issue or a buy-back of the standard size.
struct StockQuote {
    FinanceCheck check;
    std::int32_t shares = 0;
    std::int32_t price = 0;
    float fee_rate = 0.0f;
    std::int32_t total = 0;
    std::int32_t fee = 0;
    friend bool operator==(const StockQuote&, const StockQuote&) = default;
};
using StockIssueQuote = StockQuote;
using BuybackQuote = StockQuote;

struct TradeQuote {
    double cash = 0.0;
    double equity = 0.0;  // cash and the margin value of the holdings
    float stored_price = 0.0f;
    std::int32_t price = 0;
    std::int32_t held = 0;  // negative: short
    std::int32_t shares = 0;
    std::int32_t unheld = 0;
    std::int32_t buy_lot = 0;
    std::int32_t sell_lot = 0;
    bool can_buy = false;
    bool can_buy_on_margin = false;
    bool covered_sale = false;
    bool can_short = false;
    friend bool operator==(const TradeQuote&, const TradeQuote&) = default;
};

struct ManagerOffer {
    // Category in the low byte, the signed percent in the high byte.
    std::vector<std::uint16_t> effects;
    std::uint32_t index = 0;
    std::int32_t salary = 0;
    std::int32_t hiring_cost = 0;
    bool taken = false;
    friend bool operator==(const ManagerOffer&, const ManagerOffer&) = default;
};

struct DividendInfo {
    float current = 0.0f;
    float highest = 0.0f;  // the highest dividend the board accepts
    std::int32_t shares = 0;
    bool changeable = false;
    friend bool operator==(const DividendInfo&, const DividendInfo&) = default;
};

struct PendingVote {
    std::uint32_t ballot = 0;
    std::int32_t person = 0;
    std::uint16_t first = 0;   // the buyer, or the company
    std::uint16_t second = 0;  // the target, or the challenger
    std::uint32_t offer = 0;
    std::int32_t shares = 0;
    bool is_merger = false;
    friend bool operator==(const PendingVote&, const PendingVote&) = default;
};

struct ChallengeOptions {
    bool may_take_over = false;
    bool may_call_election = false;
    friend bool operator==(const ChallengeOptions&, const ChallengeOptions&) = default;
};

std::vector<BondRow> bond_list(const Sim& sim, std::int32_t minute, std::int32_t company);
std::optional<BondOffer> bond_offer_quote(const Sim& sim, std::int32_t minute,
                                          std::int32_t company);
std::optional<StockIssueQuote> stock_issue_quote(const Sim& sim, std::int32_t minute,
                                                 std::int32_t company);
std::optional<BuybackQuote> stock_buyback_quote(const Sim& sim, std::int32_t minute,
                                                std::int32_t company);
std::optional<TradeQuote> stock_trade_quote(const Sim& sim, std::int32_t minute,
                                            std::int32_t person, std::int32_t company);
std::optional<ManagerOffer> manager_offer(const Sim& sim, std::uint32_t index,
                                          std::int32_t company);
std::optional<DividendInfo> dividend_info(const Sim& sim, std::int32_t minute,
                                          std::int32_t company);
// The votes awaited on the open ballots: mergers first, then elections.
std::vector<PendingVote> pending_votes(const Sim& sim, const World& world);
ChallengeOptions chairman_challenge_options(const Sim& sim, std::int32_t person,
                                            std::int32_t company);

}  // namespace kelbo::sim
