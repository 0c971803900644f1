#pragma once
// The small rules of the pointer and wheel input.

#include <cstdint>
#include <optional>
#include <utility>

namespace kelbo::game {

// A press and a release at most this far apart are a click, farther a drag.
inline constexpr double CLICK_THRESHOLD_PX = 5.0;

// A press and its release make a click when at most the threshold apart;
// with the release's position unknown the distance is not tested.
bool is_click(std::pair<float, float> press, std::optional<std::pair<float, float>> release);

// Wheel notches as rows: rounded half away from zero, saturated to 32 bits.
std::int32_t wheel_rows(float notches, float rows_per_notch);

// The map zoom of a wheel turn: (1 + 0.0015 x zoom speed) to the power of
// the notches, negated when the zoom is inverted.
float zoom_factor(float notches, std::uint32_t zoom_speed, bool invert);

}  // namespace kelbo::game
