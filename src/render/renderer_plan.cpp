#include "render/renderer_plan.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>
#include <numeric>

namespace kelbo::render {

namespace {

// Descending IEEE total order: NaN and the infinities have their places, so
// the comparison is a strict weak order for every key.
bool farther(float a, float b) {
    return std::strong_order(a, b) == std::strong_ordering::greater;
}

struct Rotation {
    float s;
    float c;
};

Rotation rotation_of(std::uint8_t rotation) {
    const float theta = static_cast<float>(rotation & 3) * QUARTER_TURN - EIGHTH_TURN;
    return {std::sin(theta), std::cos(theta)};
}

const std::vector<std::optional<AtlasSprite>>* source_frames(
    const std::vector<std::vector<std::optional<AtlasSprite>>>& frames, SourceRef ref) {
    if (ref.present == 0 || ref.source >= frames.size()) return nullptr;
    return &frames[ref.source];
}

}  // namespace

Uniforms map_uniforms(const Camera& camera, std::uint32_t width, std::uint32_t height,
                      std::uint32_t water_frame, std::uint32_t anim) {
    Uniforms u;
    u.view_proj = camera.view_proj(width, height);
    u.light = MAP_LIGHT;
    u.viewport = {static_cast<float>(width), static_cast<float>(height)};
    u.sprite_scale = camera.zoom / ZOOM_UNIT;
    u.water_frame = water_frame;
    u.anim = anim;
    return u;
}

bool sprites_drawn(float scale, const MapScenery& scenery, const LiveObjects& current) {
    if (!(scale >= SPRITE_MIN_SCALE)) return false;
    return !scenery.placements.empty() || !current.cars.empty() || !current.anims.empty();
}

float depth_key(float x, float z, std::uint8_t rotation) {
    const Rotation r = rotation_of(rotation);
    return x * r.s - z * r.c;
}

std::vector<float> sort_by_depth(std::vector<SpriteInstance>& instances, std::uint8_t rotation) {
    std::vector<float> keys(instances.size());
    for (std::size_t i = 0; i < instances.size(); ++i)
        keys[i] = depth_key(instances[i].pos[0], instances[i].pos[2], rotation);
    std::vector<std::size_t> order(instances.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return farther(keys[a], keys[b]); });
    std::vector<SpriteInstance> sorted(instances.size());
    std::vector<float> sorted_keys(instances.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = instances[order[i]];
        sorted_keys[i] = keys[order[i]];
    }
    instances = std::move(sorted);
    return sorted_keys;
}

float live_elevation(std::span<const std::int16_t> heights, std::uint64_t width,
                     std::uint64_t height, float elevation_scale, float x, float y) {
    if (width == 0 || height == 0) return 0.0f;
    // fmax/fmin take the number when the other operand is NaN.
    x = std::fmin(std::fmax(x, 0.0f), static_cast<float>(width) - 0.001f);
    y = std::fmin(std::fmax(y, 0.0f), static_cast<float>(height) - 0.001f);
    const float cxf = std::floor(x);
    const float cyf = std::floor(y);
    const float fx = x - cxf;
    const float fy = y - cyf;
    const auto cx = static_cast<std::uint64_t>(cxf);
    const auto cy = static_cast<std::uint64_t>(cyf);
    const auto at = [&](std::uint64_t px, std::uint64_t py) {
        const std::uint64_t i = py * (width + 1) + px;
        return i < heights.size() ? static_cast<float>(heights[i]) : 0.0f;
    };
    const float h00 = at(cx, cy), h10 = at(cx + 1, cy);
    const float h01 = at(cx, cy + 1), h11 = at(cx + 1, cy + 1);
    return ((h01 * (1 - fx) + h11 * fx) * fy + (h00 * (1 - fx) + h10 * fx) * (1 - fy)) *
           elevation_scale;
}

std::optional<std::size_t> car_frame_index(std::uint8_t direction, std::uint8_t rotation,
                                           std::size_t frames) {
    if (frames == 0) return std::nullopt;
    const std::uint32_t mask = frames >= 8 ? 7 : 3;
    const std::size_t f = (std::uint32_t{direction} + std::uint32_t{rotation & 3u} * 6 + 1) & mask;
    if (f >= frames) return std::nullopt;
    return f;
}

LivePlan plan_live_sprites(const LiveInputs& in, const LiveObjects& previous,
                           const LiveObjects& current, float blend, std::uint8_t rotation) {
    const Rotation r = rotation_of(rotation);
    struct Entry {
        float key;
        SpriteInstance instance;
    };
    std::vector<Entry> build;
    const auto ground = [&](float x, float y) {
        return live_elevation(in.heights, in.width, in.height, in.elevation_scale, x, y);
    };

    for (const LiveCar& car : blend_live_cars(previous, current, blend)) {
        if (car.car_type >= in.scenery.car_sources.size()) continue;
        const auto* frames = source_frames(in.frames, in.scenery.car_sources[car.car_type]);
        if (!frames) continue;
        const auto f = car_frame_index(car.direction, rotation, frames->size());
        if (!f || !(*frames)[*f]) continue;
        const AtlasSprite& sprite = *(*frames)[*f];
        SpriteInstance inst;
        inst.pos = {car.x, ground(car.x, car.y), car.y};
        inst.shade = LIVE_CAR_SHADE;
        inst.rect = sprite.rect;
        inst.uv = sprite.uv;
        build.push_back({car.x * r.s - car.y * r.c, inst});
    }
    if (const auto* frames = source_frames(in.frames, in.scenery.smoke)) {
        for (const LiveAnim& a : blend_live_anims(previous, current, blend)) {
            const std::size_t f = std::size_t{a.group} * 16 + a.column;
            if (f >= frames->size() || !(*frames)[f]) continue;
            const AtlasSprite& sprite = *(*frames)[f];
            SpriteInstance inst;
            inst.pos = {a.x, ground(a.x, a.y), a.y};
            inst.shade = SMOKE_SHADE;
            inst.rect = sprite.rect;
            inst.rect[1] -= a.rise;
            inst.uv = sprite.uv;
            build.push_back({a.x * r.s - a.y * r.c + SMOKE_KEY_OFFSET, inst});
        }
    }
    std::stable_sort(build.begin(), build.end(),
                     [](const Entry& a, const Entry& b) { return farther(a.key, b.key); });

    LivePlan plan;
    plan.instances.reserve(build.size());
    plan.ranges.reserve(build.size());
    for (const Entry& e : build) {
        // The static keys strictly greater than this one come first.
        const auto it = std::partition_point(in.keys.begin(), in.keys.end(),
                                             [&](float k) { return farther(k, e.key); });
        plan.ranges.push_back(static_cast<std::uint32_t>(it - in.keys.begin()));
        plan.instances.push_back(e.instance);
    }
    return plan;
}

std::vector<SpriteDraw> sprite_draws(std::span<const std::uint32_t> live_ranges,
                                     std::uint32_t static_count) {
    std::vector<SpriteDraw> draws;
    std::uint32_t d = 0;
    std::size_t e = 0;
    const std::size_t n = live_ranges.size();
    while (e < n) {
        const std::uint32_t h = std::min(live_ranges[e], static_count);
        if (d < h) {
            draws.push_back({false, d, h});
            d = h;
        }
        std::size_t l = e + 1;
        while (l < n && live_ranges[l] == live_ranges[e])
            ++l;
        draws.push_back({true, static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(l)});
        e = l;
    }
    if (d < static_count) draws.push_back({false, d, static_count});
    return draws;
}

std::optional<KeyWindow> view_key_window(const Mat4& m, std::uint8_t rotation,
                                         std::uint32_t viewport_height, float sprite_scale,
                                         float extent_px, float min_y, float max_y) {
    const Rotation r = rotation_of(rotation);
    // Clip y = alpha x key + b x height + d, with no part across the key.
    const float alpha = m[1] * r.s - m[9] * r.c;
    const float across = m[1] * r.c + m[9] * r.s;
    if (!(std::fabs(alpha) > 0.0f) || std::fabs(across) > std::fabs(alpha) * 1e-4f)
        return std::nullopt;
    const float b = m[5];
    const float d = m[13];
    // Two pixels more than a sprite reaches, and the anchor snapping.
    const float reach = (std::fabs(extent_px) * sprite_scale + 2.0f) * 2.0f /
                        static_cast<float>(std::max<std::uint32_t>(viewport_height, 1));
    const float lift_lo = std::fmin(b * min_y, b * max_y);
    const float lift_hi = std::fmax(b * min_y, b * max_y);
    const float lo = (-1.0f - reach - lift_hi - d) / alpha;
    const float hi = (1.0f + reach - lift_lo - d) / alpha;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
    return KeyWindow{std::fmin(lo, hi), std::fmax(lo, hi)};
}

std::pair<std::uint32_t, std::uint32_t> keys_in_window(std::span<const float> keys,
                                                       const std::optional<KeyWindow>& window) {
    const auto n = static_cast<std::uint32_t>(keys.size());
    if (!window) return {0, n};
    // NaN keys (never from a real map) stay outside any window but the
    // whole list's.
    const auto first = std::partition_point(keys.begin(), keys.end(),
                                            [&](float k) { return farther(k, window->farthest); });
    const auto end = std::partition_point(first, keys.end(),
                                          [&](float k) { return !farther(window->nearest, k); });
    return {static_cast<std::uint32_t>(first - keys.begin()),
            static_cast<std::uint32_t>(end - keys.begin())};
}

namespace {

// Half a pixel of snapping and a pixel to spare on every side.
constexpr float QUAD_MARGIN = 1.5f;

// The screen pixels a sprite's quad spans, GL's y up, before snapping.
struct QuadSpan {
    float x0, x1, y0, y1;
};

QuadSpan quad_span(const SpriteInstance& s, const Mat4& m, float w, float h, float sprite_scale) {
    const auto& p = s.pos;
    const float cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    const float ax = ((m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]) / cw * 0.5f + 0.5f) * w;
    const float ay = ((m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]) / cw * 0.5f + 0.5f) * h;
    const float x0 = ax + s.rect[0] * sprite_scale;
    const float x1 = ax + (s.rect[0] + s.rect[2]) * sprite_scale;
    const float y0 = ay - s.rect[1] * sprite_scale;
    const float y1 = ay - (s.rect[1] + s.rect[3]) * sprite_scale;
    // fmin/fmax keep NaN only when both sides are NaN.
    return {std::fmin(x0, x1), std::fmax(x0, x1), std::fmin(y0, y1), std::fmax(y0, y1)};
}

// Written so that NaN leaves the sprite out.
bool reaches_screen(const QuadSpan& q, float w, float h) {
    return q.x1 > -QUAD_MARGIN && q.x0 < w + QUAD_MARGIN && q.y1 > -QUAD_MARGIN &&
           q.y0 < h + QUAD_MARGIN;
}

}  // namespace

std::vector<std::uint32_t> sprites_on_screen(std::span<const SpriteInstance> instances,
                                             std::uint32_t first, std::uint32_t end, const Mat4& m,
                                             std::uint32_t width, std::uint32_t height,
                                             float sprite_scale) {
    std::vector<std::uint32_t> shown;
    end = std::min<std::uint32_t>(end, static_cast<std::uint32_t>(instances.size()));
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (std::uint32_t i = first; i < end; ++i)
        if (reaches_screen(quad_span(instances[i], m, w, h, sprite_scale), w, h))
            shown.push_back(i);
    return shown;
}

std::optional<PixelBox> sprites_box(std::span<const SpriteInstance> instances, const Mat4& m,
                                    std::uint32_t width, std::uint32_t height, float sprite_scale) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const SpriteInstance& s : instances) {
        const QuadSpan q = quad_span(s, m, w, h, sprite_scale);
        if (!reaches_screen(q, w, h)) continue;
        x0 = std::fmin(x0, q.x0);
        x1 = std::fmax(x1, q.x1);
        y0 = std::fmin(y0, q.y0);
        y1 = std::fmax(y1, q.y1);
    }
    if (!(x0 <= x1)) return std::nullopt;
    // Whole pixels, with the margin, inside the screen.
    const auto clamp_to = [](float v, float hi) {
        return static_cast<std::uint32_t>(std::fmin(std::fmax(v, 0.0f), hi));
    };
    PixelBox box;
    box.x = clamp_to(std::floor(x0 - QUAD_MARGIN), w);
    box.y = clamp_to(std::floor(y0 - QUAD_MARGIN), h);
    box.width = clamp_to(std::ceil(x1 + QUAD_MARGIN), w) - box.x;
    box.height = clamp_to(std::ceil(y1 + QUAD_MARGIN), h) - box.y;
    if (box.width == 0 || box.height == 0) return std::nullopt;
    return box;
}

std::vector<std::uint32_t> ranges_among(std::span<const std::uint32_t> ranges,
                                        std::span<const std::uint32_t> shown) {
    std::vector<std::uint32_t> out;
    out.reserve(ranges.size());
    for (const std::uint32_t o : ranges)
        out.push_back(static_cast<std::uint32_t>(std::lower_bound(shown.begin(), shown.end(), o) -
                                                 shown.begin()));
    return out;
}

std::uint64_t grown_live_capacity(std::uint64_t capacity, std::uint64_t count) {
    if (count <= capacity) return capacity;
    return std::bit_ceil(count);
}

std::vector<TileRect> ground_chunks(std::uint64_t width, std::uint64_t height) {
    std::vector<TileRect> chunks;
    for (std::uint64_t y = 0; y < height; y += GROUND_CHUNK_TILES)
        for (std::uint64_t x = 0; x < width; x += GROUND_CHUNK_TILES)
            chunks.push_back({x, y, std::min(x + GROUND_CHUNK_TILES, width),
                              std::min(y + GROUND_CHUNK_TILES, height)});
    return chunks;
}

bool chunk_in_view(const Mat4& m, TileRect rect, float min_y, float max_y) {
    // The projection is orthographic, so the box covers the convex hull of
    // its eight projected corners, whose edges run along the projections of
    // the three world axes. The hull and the screen square are apart exactly
    // when they are apart along the screen axes or across one of those.
    std::array<std::array<float, 2>, 8> corners{};
    for (int k = 0; k < 8; ++k) {
        const float x = static_cast<float>((k & 1) ? rect.x1 : rect.x0);
        const float y = (k & 2) ? max_y : min_y;
        const float z = static_cast<float>((k & 4) ? rect.y1 : rect.y0);
        corners[k] = {m[0] * x + m[4] * y + m[8] * z + m[12],
                      m[1] * x + m[5] * y + m[9] * z + m[13]};
    }
    const std::array<std::array<float, 2>, 5> axes{{
        {1.0f, 0.0f},
        {0.0f, 1.0f},
        {-m[1], m[0]},
        {-m[5], m[4]},
        {-m[9], m[8]},
    }};
    for (const auto& n : axes) {
        if (n[0] == 0.0f && n[1] == 0.0f) continue;
        float lo = INFINITY, hi = -INFINITY;
        for (const auto& c : corners) {
            const float d = c[0] * n[0] + c[1] * n[1];
            lo = std::fmin(lo, d);
            hi = std::fmax(hi, d);
        }
        // The screen square's extent along n.
        const float reach = std::fabs(n[0]) + std::fabs(n[1]);
        if (lo > reach || hi < -reach) return false;
    }
    return true;
}

}  // namespace kelbo::render
