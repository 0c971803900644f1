/*
 * Turns the founding form's two slider positions into dollar amounts and moves them within the
 * ranges the sim gives. The form stores positions, not amounts: each call works the amounts out
 * again, the player's from the cash, the outside one from the factor and the player's current
 * amount. A player move can therefore change what an outside position is worth, which capital_step
 * makes up for.
 */
#include "game/state/dialogs/founding/capital_form.hpp"

#include <algorithm>
#include <cmath>

#include "formats/numeric.hpp"
#include "sim/fincmd/found.hpp"

namespace kelbo::game {
namespace {

constexpr double CASH_LIMIT = 100'000'000.0;

// The same steps the founding rules accept, so a form's amounts are always
// ones the World takes.
sim::StepRange player_range(const CapitalForm& form) {
    return sim::investment_range(form.cash);
}

sim::StepRange outside_range(const CapitalForm& form) {
    return sim::outside_capital_range(form.factor, capital_player_investment(form));
}

// The highest position of a range; 0 for a single one.
std::int32_t last_position(const sim::StepRange& r) {
    return std::max(r.count - 1, 0);
}

// first + (last - first) x k div n in 64 bits, k clamped to 0..n.
std::int32_t amount_at(const sim::StepRange& r, std::int32_t position) {
    const std::int32_t n = last_position(r);
    if (n <= 0) return r.first;
    const std::int64_t k = std::clamp(position, 0, n);
    // The division drops fractions: 100 to 201 in 5 positions has n = 4, so position 1 gives 100 +
    // 101 x 1 / 4 = 125.
    const std::int64_t span = static_cast<std::int64_t>(r.last) - r.first;
    return static_cast<std::int32_t>(r.first + span * k / n);
}

}  // namespace

CapitalForm::CapitalForm(double money, double outside_factor)
    : factor(outside_factor),
      cash(std::isnan(money) ? 0 : formats::trunc_i32(std::clamp(money, -CASH_LIMIT, CASH_LIMIT))) {
    player_step = last_position(player_range(*this)) / 2;
    // Must follow player_step, since the outside range depends on the player amount at that
    // position.
    outside_step = last_position(outside_range(*this)) / 2;
}

std::int32_t capital_player_investment(const CapitalForm& form) {
    return amount_at(player_range(form), form.player_step);
}

std::int32_t capital_outside_investment(const CapitalForm& form) {
    return amount_at(outside_range(form), form.outside_step);
}

CapitalRange capital_outside_range(const CapitalForm& form) {
    const sim::StepRange r = outside_range(form);
    return {r.first, r.last, static_cast<std::uint32_t>(std::max(r.count, 0))};
}

std::uint32_t capital_player_positions(const CapitalForm& form) {
    return static_cast<std::uint32_t>(last_position(player_range(form))) + 1;
}

void capital_step(CapitalForm& form, std::int32_t delta) {
    // Read before the player moves, while outside_step still belongs to the old range.
    const std::int32_t before = capital_outside_investment(form);
    const std::int64_t moved = static_cast<std::int64_t>(form.player_step) + delta;
    form.player_step = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(moved, 0, last_position(player_range(form))));
    const sim::StepRange r = outside_range(form);
    const std::int32_t steps = last_position(r);
    const double unit =
        (static_cast<double>(r.last) - static_cast<double>(r.first)) / static_cast<double>(steps);
    // 350 in a new range of 0 to 1000 with 11 positions has unit 100 and position 3.5, so it lands
    // on 3, or 300. A one-position range with equal ends gives 0 / 0, a NaN, taken as 0.
    const double position = (static_cast<double>(before) - r.first) / unit;
    const std::int32_t p = std::isnan(position) ? 0 : formats::trunc_i32(position);
    form.outside_step = std::clamp(p, 0, steps);
}

void capital_outside_step(CapitalForm& form, std::int32_t delta) {
    const std::int64_t moved = static_cast<std::int64_t>(form.outside_step) + delta;
    form.outside_step = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(moved, 0, last_position(outside_range(form))));
}

}  // namespace kelbo::game
