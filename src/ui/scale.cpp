#include "ui/scale.hpp"

#include <algorithm>
#include <cmath>

namespace kelbo::ui {
namespace {

// Nearest multiple of 25 (halves up), kept within 100..300. Anything at or
// above 300 snaps to 300, so large inputs are cut before the addition.
std::uint32_t snap(std::uint64_t v) {
    v = std::min<std::uint64_t>(v, 300);
    v = (v + 12) / 25 * 25;
    if (v < 101) return 100;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(v, 300));
}

}  // namespace

std::uint32_t snap_ui_scale(std::uint32_t percent) {
    return snap(percent);
}

std::uint32_t step_ui_scale(std::int32_t percent, std::int32_t steps) {
    const std::int64_t v = std::int64_t{percent} + std::int64_t{25} * steps;
    return snap(static_cast<std::uint64_t>(std::max<std::int64_t>(v, 0)));
}

std::uint32_t ui_scale_from_scale_factor(double factor) {
    const double v = std::round(factor * 100.0);  // halves away from zero
    if (!(v > 0.0)) return snap(0);               // negative and NaN
    return snap(v >= 1000.0 ? 1000 : static_cast<std::uint64_t>(v));
}

}  // namespace kelbo::ui
