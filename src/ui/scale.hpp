#pragma once
// The UI scale: a percentage, a multiple of 25 from 100 to 300. One logical
// unit is scale / 100 pixels. Every source of a scale value passes one of
// these rules, which share one snapping step computed in 64 bits.

#include <cstdint>

namespace kelbo::ui {

// A percentage read from the settings.
std::uint32_t snap_ui_scale(std::uint32_t percent);

// The scale `steps` steps of 25 above (or below, when negative) `percent`.
std::uint32_t step_ui_scale(std::int32_t percent, std::int32_t steps);

// The scale that follows the monitor's scale factor (1.25 gives 125).
std::uint32_t ui_scale_from_scale_factor(double factor);

}  // namespace kelbo::ui
