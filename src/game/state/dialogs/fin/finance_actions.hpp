#pragma once
// The player's money actions as the screens name them, the opener of their
// finance dialog, and the small lookups the panels offer them with.

#include <cstddef>
#include <cstdint>
#include <optional>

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

// Checks the action with the simulation and opens its finance dialog for the
// company, or shows the refusal.
void open_finance_dialog(App& app, FinanceActionKind action, std::uint32_t company);

// The local player's person when that person is human.
std::optional<std::uint32_t> local_player_id(const App& app);

// The little-endian u32 of the company record at a field's byte position;
// 0 without a running game, a simulation or the record.
std::uint32_t company_record_u32(const App& app, std::uint32_t company, std::size_t position);

}  // namespace kelbo::game
