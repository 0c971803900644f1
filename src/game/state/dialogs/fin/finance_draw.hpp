#pragma once
// What a finance dialog shows, read afresh from the World on every rebuild:
// a heading, its lines (an empty one is a blank line) and its buttons.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/state/dialogs/fin/finance_dialog.hpp"

namespace kelbo::sim {
struct World;
}

namespace kelbo::game {

struct App;

// The widget ids of the finance dialogs' buttons; 700 closes the dialog.
inline constexpr std::uint32_t FIN_CONFIRM = 6000;  // OK, Hire, Yes
inline constexpr std::uint32_t FIN_NO = 6001;
inline constexpr std::uint32_t FIN_DOWN = 6002;
inline constexpr std::uint32_t FIN_UP = 6003;
inline constexpr std::uint32_t FIN_DOWN_TEN = 6004;
inline constexpr std::uint32_t FIN_UP_TEN = 6005;
inline constexpr std::uint32_t FIN_PREVIOUS = 6006;
inline constexpr std::uint32_t FIN_NEXT = 6007;
inline constexpr std::uint32_t FIN_BUY = 6008;
inline constexpr std::uint32_t FIN_BUY_ON_MARGIN = 6009;
inline constexpr std::uint32_t FIN_SELL = 6010;
inline constexpr std::uint32_t FIN_SHORT_SELL = 6011;
inline constexpr std::uint32_t FIN_CLOSE = 700;

struct FinanceButton {
    std::string label;
    std::uint32_t id = 0;
    bool enabled = true;
    friend bool operator==(const FinanceButton&, const FinanceButton&) = default;
};
struct FinanceView {
    std::string heading;
    std::vector<std::string> paragraphs;
    std::vector<FinanceButton> buttons;
    friend bool operator==(const FinanceView&, const FinanceView&) = default;
};

// None without a game, a world or a human local player, when a quote has no
// answer, an index is out of range or the kind is unknown.
std::optional<FinanceView> draw_finance_dialog(const App& app, const FinanceDialog& dialog);

// (label, 6000) and (Cancel, 700).
std::vector<FinanceButton> ok_cancel_buttons(const App& app, std::string label);

// Whether the World still awaits this Vote dialog's ballot from its voter.
bool vote_still_pending(const sim::World& world, const FinanceDialog& vote);

// A fraction as a percentage with one decimal: 0.095 reads 9.5%.
std::string finance_rate_text(double fraction);

}  // namespace kelbo::game
