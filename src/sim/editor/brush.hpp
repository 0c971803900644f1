#pragma once
// The round brushes of the editor: the distance that decides whether a tile
// or corner lies under one, the square it covers on the map, and the tile
// rectangle a brush stroke refreshes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "formats/map/map.hpp"
#include "formats/numeric.hpp"
#include "sim/map/tile_rect.hpp"

namespace kelbo::sim {

// No brush needs to reach further than across the largest map; a larger
// radius is cut to this, so no coordinate leaves the i32 range.
inline constexpr std::int32_t MAX_BRUSH_RADIUS = static_cast<std::int32_t>(formats::MAX_MAP_SIDE);

inline std::int32_t brush_radius(std::int64_t r) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, 0, MAX_BRUSH_RADIUS));
}

// trunc(sqrt(dx² + dy²)): single-precision coordinates, the root in double.
inline std::int64_t brush_distance(std::int64_t dx, std::int64_t dy) {
    const auto fx = static_cast<float>(dx);
    const auto fy = static_cast<float>(dy);
    return formats::saturating_cast<std::int64_t>(
        std::sqrt(static_cast<double>(fx * fx + fy * fy)));
}

// The square x - r .. x + r, y - r .. y + r clipped to the map; none when
// it misses the map (a click entirely off the map changes nothing).
inline std::optional<TileRect> brush_square(const formats::Map& map, std::int32_t x, std::int32_t y,
                                            std::int32_t r) {
    return clamp_to_map(map, std::int64_t{x} - r, std::int64_t{y} - r, std::int64_t{x} + r,
                        std::int64_t{y} + r);
}

// The tiles x - r - 1 .. x + r + 1, y - r - 1 .. y + r + 1, each end clipped
// to the map on its own side (so a stroke beside the map gives x1 < x0).
inline TileRect brush_rect(const formats::Map& map, std::int64_t x, std::int64_t y,
                           std::int64_t r) {
    auto narrow = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return {narrow(std::max<std::int64_t>(0, x - r - 1)),
            narrow(std::max<std::int64_t>(0, y - r - 1)),
            narrow(std::min<std::int64_t>(std::int64_t{map.width} - 1, x + r + 1)),
            narrow(std::min<std::int64_t>(std::int64_t{map.height} - 1, y + r + 1))};
}

}  // namespace kelbo::sim
