// The World's entries for the finance dialogs: checking and sending a
// financial command, and the read-only figures the dialogs show.

#include "sim/fincmd/finance_quotes.hpp"
#include "sim/world/world.hpp"

namespace kelbo::sim {

namespace fo = finance_outcome;

// An empty optional means the command is allowed. Without a sim a default reject comes back, which
// keeps validate_finance from going on to finance_apply.
std::optional<FinanceReject> World::check_finance(const FinanceCommand& command) const {
    if (!sim) return FinanceReject{};
    return finance_check(*sim, clock, command);
}

// Checks and applies in one call and hands the outcome to the caller, without touching
// last_finance as World::apply does.
FinanceOutcome World::validate_finance(const FinanceCommand& command) {
    if (const auto reject = check_finance(command)) return {fo::Rejected{*reject}};
    return finance_apply(command);
}

std::vector<BondRow> World::bond_list(std::int32_t company) const {
    // The sim:: prefix is needed here and in the functions below: inside the class the bare name
    // would find the member itself, not the free function.
    return sim ? sim::bond_list(*sim, clock, company) : std::vector<BondRow>{};
}

std::optional<BondOffer> World::bond_offer_quote(std::int32_t company) const {
    return sim ? sim::bond_offer_quote(*sim, clock, company) : std::nullopt;
}

std::optional<StockQuote> World::stock_issue_quote(std::int32_t company) const {
    return sim ? sim::stock_issue_quote(*sim, clock, company) : std::nullopt;
}

std::optional<StockQuote> World::stock_buyback_quote(std::int32_t company) const {
    return sim ? sim::stock_buyback_quote(*sim, clock, company) : std::nullopt;
}

std::optional<TradeQuote> World::stock_trade_quote(std::int32_t person,
                                                   std::int32_t company) const {
    return sim ? sim::stock_trade_quote(*sim, clock, person, company) : std::nullopt;
}

// Unlike the quotes above, this takes no clock.
std::optional<ManagerOffer> World::manager_offer(std::uint32_t index, std::int32_t company) const {
    return sim ? sim::manager_offer(*sim, index, company) : std::nullopt;
}

std::optional<DividendInfo> World::dividend_info(std::int32_t company) const {
    return sim ? sim::dividend_info(*sim, clock, company) : std::nullopt;
}

std::vector<PendingVote> World::pending_votes() const {
    // Passes the World as well as the sim, and gives an empty list when there is no sim.
    return sim ? sim::pending_votes(*sim, *this) : std::vector<PendingVote>{};
}

// Without a sim the caller gets a default-built ChallengeOptions, not an empty optional.
ChallengeOptions World::chairman_challenge_options(std::int32_t person,
                                                   std::int32_t company) const {
    return sim ? sim::chairman_challenge_options(*sim, person, company) : ChallengeOptions{};
}

}  // namespace kelbo::sim
