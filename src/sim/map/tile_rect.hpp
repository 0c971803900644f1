#pragma once
// Where tiles lie on the map: the bounds test, and inclusive rectangles of
// map tiles.

#include <algorithm>
#include <cstdint>
#include <optional>

#include "formats/map/map.hpp"

namespace kelbo::sim {

// Whether tile (x, y) lies on the map.
inline bool on_map(const formats::Map& map, std::int32_t x, std::int32_t y) {
    return x >= 0 && y >= 0 && static_cast<std::uint32_t>(x) < map.width &&
           static_cast<std::uint32_t>(y) < map.height;
}

// Columns x0..x1 and rows y0..y1, both ends included.
struct TileRect {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    friend bool operator==(const TileRect&, const TileRect&) = default;
};

// The rectangle clamped to the map; none when nothing of it is left.
inline std::optional<TileRect> clamp_to_map(const formats::Map& map, std::int64_t x0,
                                            std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    const std::int64_t w = map.width;
    const std::int64_t h = map.height;
    const std::int64_t cx0 = std::max<std::int64_t>(x0, 0);
    const std::int64_t cy0 = std::max<std::int64_t>(y0, 0);
    const std::int64_t cx1 = std::min<std::int64_t>(x1, w - 1);
    const std::int64_t cy1 = std::min<std::int64_t>(y1, h - 1);
    if (cx0 > cx1 || cy0 > cy1) return std::nullopt;
    return TileRect{static_cast<std::int32_t>(cx0), static_cast<std::int32_t>(cy0),
                    static_cast<std::int32_t>(cx1), static_cast<std::int32_t>(cy1)};
}

// Grows an optional rectangle to cover `r` (it becomes `r` when unset).
inline void widen(std::optional<TileRect>& rect, const TileRect& r) {
    if (!rect) {
        rect = r;
        return;
    }
    rect->x0 = std::min(rect->x0, r.x0);
    rect->y0 = std::min(rect->y0, r.y0);
    rect->x1 = std::max(rect->x1, r.x1);
    rect->y1 = std::max(rect->y1, r.y1);
}

// Row-major index of a tile known to lie inside the map.
inline std::size_t tile_index(const formats::Map& map, std::int32_t x, std::int32_t y) {
    return static_cast<std::size_t>(y) * map.width + static_cast<std::size_t>(x);
}

}  // namespace kelbo::sim
