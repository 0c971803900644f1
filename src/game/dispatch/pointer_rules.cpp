/*
 * Turns raw pointer and wheel input into decisions: whether a press and release make a click, how
 * many rows to scroll and how far to zoom.
 */
#include "game/dispatch/pointer_rules.hpp"

#include <cmath>

#include "game/dispatch/app_dispatch.hpp"

namespace kelbo::game {

bool is_click(std::pair<float, float> press, std::optional<std::pair<float, float>> release) {
    if (!release) return true;
    const double dx = static_cast<double>(release->first) - press.first;
    const double dy = static_cast<double>(release->second) - press.second;
    return std::hypot(dx, dy) <= CLICK_THRESHOLD_PX;
}

std::int32_t wheel_rows(float notches, float rows_per_notch) {
    return saturating_round(static_cast<double>(notches) * rows_per_notch);
}

float zoom_factor(float notches, std::uint32_t zoom_speed, bool invert) {
    // A speed of 100 gives 1.15 per notch; inverting negates the exponent, so it yields the
    // reciprocal.
    const double base = 1.0 + 0.0015 * zoom_speed;
    return static_cast<float>(std::pow(base, invert ? -notches : notches));
}

}  // namespace kelbo::game
