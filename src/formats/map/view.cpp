/*
 * Converts between the saved view words and a camera centre in tiles. Reading goes from Map::view,
 * which copies the 16 words out of the header, to to_camera, which undoes the isometric
 * projection. Writing goes through from_camera, the inverse, and then Map::set_view. Both
 * directions must keep the same scales and rotation cases, or a saved view would reopen somewhere
 * else.
 */
#include "formats/map/view.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "formats/map/map.hpp"
#include "formats/numeric.hpp"

namespace kelbo::formats {

namespace {

// Clamping keeps the scales taken from the level between 1 and 64, so the divisions in to_camera
// never meet a zero or tiny scale.
std::int32_t usable_level(std::int32_t level) {
    return std::clamp(level, MapView::MIN_LEVEL, MapView::MAX_LEVEL);
}

// The classic sums are 32-bit and wrap.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// A rounded screen offset minus half the stored view size; an offset that
// already saturated stays at the end of the range instead of overflowing.
std::int32_t offset_less(std::int32_t rounded, std::int32_t half) {
    const std::int64_t v = std::int64_t{rounded} - half;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool MapView::is_valid() const {
    return level() >= MIN_LEVEL && level() <= MAX_LEVEL;
}

MapView::Centre MapView::to_camera(std::uint32_t map_width, std::uint32_t map_height) const {
    const std::int32_t level = usable_level(this->level());
    const float s1 = std::ldexp(1.0f, level - 1);
    const float s2 = std::ldexp(1.0f, level - 2);
    // At level 3 the scales are 4 and 2. Offsets (-312, 46) with a 1024 by 508 view give u = 200 /
    // 4 = 50 and v = 300 / 2 = 150, so m = 100 and r = 50, which rotation 0 returns as the centre.
    const float u = static_cast<float>(wrapping_add(x_offset(), view_width() / 2)) / s1;
    const float v = static_cast<float>(wrapping_add(y_offset(), view_height() / 2)) / s2;
    const float m = (u + v) * 0.5f;
    const float r = (v - u) * 0.5f;
    const auto w = static_cast<float>(map_width);
    const auto h = static_cast<float>(map_height);
    // Each case solves the matching case of from_camera for x and y, with m standing for q and r
    // for p. Change the two switches together.
    switch (rotation() % 4) {
        case 0:
            return {m, r};
        case 1:
            return {w - r, m};
        case 2:
            return {w - m, h - r};
        default:
            return {r, h - m};
    }
}

void MapView::from_camera(float x, float y, std::int32_t level, std::uint32_t rotation,
                          std::uint32_t map_width, std::uint32_t map_height) {
    const auto w = static_cast<float>(map_width);
    const auto h = static_cast<float>(map_height);
    float p = 0.0f;
    float q = 0.0f;
    switch (rotation % 4) {
        case 0:
            p = y, q = x;
            break;
        case 1:
            p = w - x, q = y;
            break;
        case 2:
            p = h - y, q = w - x;
            break;
        default:
            p = x, q = h - y;
            break;
    }
    level = usable_level(level);
    const float s1 = std::ldexp(1.0f, level - 1);
    const float s2 = std::ldexp(1.0f, level - 2);
    words[1] = static_cast<std::uint32_t>(level);
    // The half view size comes off after rounding, and the same fixed size is stored below, so
    // to_camera adds back exactly what was taken here.
    words[2] = static_cast<std::uint32_t>(
        offset_less(saturating_round<std::int32_t>(s1 * (q - p)), STORED_VIEW_WIDTH / 2));
    words[3] = static_cast<std::uint32_t>(
        offset_less(saturating_round<std::int32_t>(s2 * (p + q)), STORED_VIEW_HEIGHT / 2));
    words[4] = static_cast<std::uint32_t>(STORED_VIEW_WIDTH);
    words[5] = static_cast<std::uint32_t>(STORED_VIEW_HEIGHT);
    words[6] = rotation % 4;
    words[7] = map_width;
    words[8] = map_height;
}

MapView Map::view() const {
    MapView v;
    // A word that cannot be read becomes 0. A zero level then fails is_valid, while to_camera
    // still works with it as level 2.
    const std::size_t base = static_cast<std::size_t>(layout.view_offset());
    for (std::size_t i = 0; i < v.words.size(); ++i)
        v.words[i] = load_u32(header, base + 4 * i).value_or(0);
    return v;
}

// Writes all 16 words, so a view built from scratch would also zero the uninterpreted ones.
void Map::set_view(const MapView& view) {
    const std::size_t base = static_cast<std::size_t>(layout.view_offset());
    for (std::size_t i = 0; i < view.words.size(); ++i)
        store_le(MutableByteView(header), base + 4 * i, view.words[i]);
}

}  // namespace kelbo::formats
