/*
 * Moves the corner elevations under a round brush and returns the tile rectangle to refresh. The
 * corner grid is one wider and one taller than the tile grid, and the window of corners is clipped
 * to it. Raising and the two levelling modes finish in one pass, while smoothing works outwards in
 * rings, reading from a copy. New heights are limited by clamp_height before they are stored.
 */
#include "sim/editor/height.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sim/editor/brush.hpp"

namespace kelbo::sim {
namespace {

std::int16_t clamp_height(std::int64_t h) {
    return static_cast<std::int16_t>(
        std::clamp<std::int64_t>(h, EDITOR_HEIGHT_MIN, EDITOR_HEIGHT_MAX));
}

}  // namespace

TileRect height_brush(formats::Map& map, std::uint8_t mode, std::int32_t x, std::int32_t y,
                      std::int32_t radius, std::int32_t strength) {
    const std::int64_t r = brush_radius(radius);
    const std::int64_t s = strength;
    const std::int64_t W = map.width;
    const std::int64_t H = map.height;
    const TileRect out = brush_rect(map, x, y, r);
    const std::int64_t stride = W + 1;
    // Too few corners for the map's size leaves everything untouched, since corner() does no
    // bounds check.
    if (map.elevation.size() < static_cast<std::size_t>(stride * (H + 1))) return out;
    auto corner = [&](std::int64_t cx, std::int64_t cy) -> std::int16_t& {
        return map.elevation[static_cast<std::size_t>(cy * stride + cx)];
    };

    const std::int64_t cx0 = std::max<std::int64_t>(0, x - r - 1);
    const std::int64_t cx1 = std::min<std::int64_t>(W + 1, x + r + 2) - 1;
    const std::int64_t cy0 = std::max<std::int64_t>(0, y - r - 1);
    const std::int64_t cy1 = std::min<std::int64_t>(H + 1, y + r + 2) - 1;
    if (cx0 > cx1 || cy0 > cy1) return out;

    const auto m = static_cast<HeightMode>(mode);
    if (m == HeightMode::Raise || m == HeightMode::LevelZero || m == HeightMode::LevelHere) {
        std::int64_t target = 0;
        // Read before the loop, which overwrites the clicked corner too. A click outside the
        // corner grid levels towards 0.
        if (m == HeightMode::LevelHere && x >= 0 && x <= W && y >= 0 && y <= H)
            target = corner(x, y);
        for (std::int64_t cy = cy0; cy <= cy1; ++cy)
            for (std::int64_t cx = cx0; cx <= cx1; ++cx) {
                const std::int64_t d = brush_distance(x - cx, y - cy);
                if (d >= r) continue;
                // Fades linearly, with half the radius added for rounding: for r 4 and strength 10
                // the centre moves by 10, distance 1 by 32 / 4 = 8 and distance 3 by 12 / 4 = 3.
                const std::int64_t step = ((r - d) * s + (r >> 1)) / r;
                std::int64_t h = corner(cx, cy);
                if (m == HeightMode::Raise) {
                    h += step;
                } else if (h > target + step) {
                    h -= step;
                } else if (h < target - step) {
                    h += step;
                } else {
                    // Within one step the corner lands on the target instead of swinging past it:
                    // with target 60 and step 8, 70 becomes 62 but 65 becomes 60.
                    h = target;
                }
                corner(cx, cy) = clamp_height(h);
            }
        return out;
    }
    if (m != HeightMode::Smooth) return out;

    // Each pass reads the neighbours as they stood at its start; only the
    // window and its one-corner rim are ever read, so only they are copied.
    const std::int64_t rx0 = std::max<std::int64_t>(0, cx0 - 1);
    const std::int64_t rx1 = std::min<std::int64_t>(W, cx1 + 1);
    const std::int64_t ry0 = std::max<std::int64_t>(0, cy0 - 1);
    const std::int64_t ry1 = std::min<std::int64_t>(H, cy1 + 1);
    const std::int64_t cw = rx1 - rx0 + 1;
    std::vector<std::int16_t> copy(static_cast<std::size_t>(cw * (ry1 - ry0 + 1)));
    auto old = [&](std::int64_t cx, std::int64_t cy) -> std::int64_t {
        return copy[static_cast<std::size_t>((cy - ry0) * cw + (cx - rx0))];
    };
    for (std::int64_t j = 0; j < r; ++j) {
        for (std::int64_t cy = ry0; cy <= ry1; ++cy)
            for (std::int64_t cx = rx0; cx <= rx1; ++cx)
                copy[static_cast<std::size_t>((cy - ry0) * cw + (cx - rx0))] = corner(cx, cy);
        // The weight of the neighbours' mean in 64ths: r 4 and strength 64 give 48 in pass 0 and
        // 36 in pass 1.
        const std::int64_t p = ((r - j) * s * 6) / (r * 8);
        for (std::int64_t cy = std::max<std::int64_t>(cy0, 1); cy <= std::min(cy1, H - 2); ++cy)
            for (std::int64_t cx = std::max<std::int64_t>(cx0, 1); cx <= std::min(cx1, W - 2);
                 ++cx) {
                // Pass j changes only ring j, so a corner is smoothed at most once and outer rings
                // see the inner ones already smoothed.
                if (brush_distance(x - cx, y - cy) != j) continue;
                const std::int64_t h = corner(cx, cy);
                const std::int64_t q =
                    (old(cx, cy - 1) + old(cx, cy + 1) + old(cx - 1, cy) + old(cx + 1, cy) + 2) >>
                    2;
                const std::int64_t b = ((64 - p) * h + p * q + 32) >> 6;
                // A blend within 2 of the mean becomes the mean: a mean of 60 and a blend of 62
                // store 60.
                corner(cx, cy) = clamp_height(q - b >= -2 && q - b <= 2 ? q : b);
            }
    }
    return out;
}

}  // namespace kelbo::sim
