#pragma once
// The Start New Company form's two stepped sliders: how much of the
// player's own money goes in, how much outside investors add, and how
// moving the first carries the second along. Pure arithmetic on the small
// record the dialog keeps; positions are clamped, amounts saturate.

#include <cstdint>

namespace kelbo::game {

struct CapitalForm {
    // The outside money each dollar of the player's attracts, the player's
    // money when the form opened (clamped to -100,000,000 .. 100,000,000)
    // and the two slider positions.
    double factor = 0;
    std::int32_t cash = 0;
    std::int32_t player_step = 0;
    std::int32_t outside_step = 0;

    CapitalForm() = default;
    // Both sliders start in their middle; a cash that is not a number is 0.
    CapitalForm(double cash, double factor);
    friend bool operator==(const CapitalForm&, const CapitalForm&) = default;
};

// The outside slider's lowest and highest amount and its positions (at
// least 3).
struct CapitalRange {
    std::int32_t low = 0;
    std::int32_t high = 0;
    std::uint32_t positions = 0;
    friend bool operator==(const CapitalRange&, const CapitalRange&) = default;
};

std::int32_t capital_player_investment(const CapitalForm& form);
std::int32_t capital_outside_investment(const CapitalForm& form);
CapitalRange capital_outside_range(const CapitalForm& form);
// The player slider's positions: 1 when the money does not reach past the
// base investment.
std::uint32_t capital_player_positions(const CapitalForm& form);

// Moves the player slider by `delta`, keeping the outside amount as nearly
// as the new range allows (rounding down).
void capital_step(CapitalForm& form, std::int32_t delta);
// Moves the outside slider by `delta`.
void capital_outside_step(CapitalForm& form, std::int32_t delta);

}  // namespace kelbo::game
