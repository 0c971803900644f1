#pragma once
// The player's money actions as the screens name them and the openers of
// their finance dialogs: from a panel's button, by a text action
// "fin-<name>", and for the ballots that wait for the local player.

#include <cstdint>
#include <optional>
#include <string_view>

#include "game/state/dialogs/fin/finance_lookups.hpp"

namespace kelbo::game {

struct App;

enum class FinanceActionKind : std::uint8_t {
    Bond = 0,
    Repay = 1,
    Stock = 2,
    Buyback = 3,
    Dividend = 4,
    Merger = 5,
    Bankrupt = 6,
    Manager = 7,
    Resign = 8,
    Assume = 9,
    Election = 10,
    Trade = 11,
};
inline constexpr std::uint8_t FINANCE_ACTION_COUNT = 12;

// The action of a name ("bond", "repay", ..., "trade"), compared exactly.
std::optional<FinanceActionKind> parse_finance_action(std::string_view name);

// Checks the action with the simulation and opens its finance dialog for the
// company, or shows the refusal. Only for a human local player.
void open_finance_dialog(App& app, FinanceActionKind action, std::uint32_t company);

// "fin-<action>" for the own company (assume, election and trade for the
// first other one), "fin-vote" a sample ballot; true when handled.
bool open_finance_by_name(App& app, std::string_view name);

// Pushes the Vote dialog of the first ballot awaiting the local player that
// has none on the stack; at most one a call.
void open_pending_votes(App& app);

}  // namespace kelbo::game
