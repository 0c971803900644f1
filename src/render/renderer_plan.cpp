/*
 * Works out on the CPU what a frame of the map has to draw, with no GL calls in the code. Static
 * sprites are sorted once by depth key, farthest first, and the moving cars and smoke are then
 * placed among them as positions in that list, which become alternating draws. Other functions cut
 * the work down: to the sprites within the view, to the grid cells that moving things or animated
 * ground touch, or to the strips left bare when the view shifts by whole pixels. All of it hangs
 * on shared conventions: keys fall along a list, index lists rise, and pixel boxes are half-open
 * with y counted upwards.
 */
#include "render/renderer_plan.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <compare>

#include "render/scene/depth_order.hpp"

namespace kelbo::render {

namespace {

// Descending IEEE total order: NaN and the infinities have their places, so
// the comparison is a strict weak order for every key.
bool farther(float a, float b) {
    // A positive NaN ranks above infinity, so it sorts as the farthest key. With a plain > it
    // would compare as equal to everything and break the sorts and binary searches.
    return std::strong_order(a, b) == std::strong_ordering::greater;
}

// Sine and cosine of the view's turn; a ground point's depth key is x * s - z * c.
struct Rotation {
    float s;
    float c;
};

// Only the low two bits count, so rotation 5 gives the same view as rotation 1.
Rotation rotation_of(std::uint8_t rotation) {
    const float theta = static_cast<float>(rotation & 3) * QUARTER_TURN - EIGHTH_TURN;
    return {std::sin(theta), std::cos(theta)};
}

// Frames of a source, or null when the reference is absent or out of range. The pointer borrows
// from `frames` and is good only while that list is unchanged.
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
    // Sprite rectangles are multiplied by this to become screen pixels; it is 1 when the zoom
    // equals ZOOM_UNIT.
    u.sprite_scale = camera.zoom / ZOOM_UNIT;
    u.water_frame = water_frame;
    u.anim = anim;
    return u;
}

bool sprites_drawn(float scale, const MapScenery& scenery, const LiveObjects& current) {
    // The negated test also turns away a NaN scale, which a plain < would let through.
    if (!(scale >= SPRITE_MIN_SCALE)) return false;
    return !scenery.placements.empty() || !current.cars.empty() || !current.anims.empty();
}

DepthAxis depth_axis(std::uint8_t rotation) {
    const Rotation r = rotation_of(rotation);
    return {r.s, r.c};
}

float depth_key(float x, float z, std::uint8_t rotation) {
    return depth_key(x, z, depth_axis(rotation));
}

// Sorts the sprites in place and returns their keys in the same new order, so that keys[i] still
// belongs to instances[i]. The binary searches in plan_live_sprites and keys_in_window need keys
// that fall along the list.
std::vector<float> sort_by_depth(std::vector<SpriteInstance>& instances, std::uint8_t rotation) {
    const DepthAxis axis = depth_axis(rotation);
    std::vector<float> keys(instances.size());
    for (std::size_t i = 0; i < instances.size(); ++i)
        keys[i] = depth_key(instances[i].pos[0], instances[i].pos[2], axis);
    // order[i] is the old index of the sprite that moves to place i. Sprites and keys are both
    // copied through it, which keeps them in step.
    const std::vector<std::uint32_t> order = depth_order(keys);
    std::vector<SpriteInstance> sorted(instances.size());
    std::vector<float> sorted_keys(instances.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted[i] = instances[order[i]];
        sorted_keys[i] = keys[order[i]];
    }
    instances = std::move(sorted);
    return sorted_keys;
}

// Ground height at a map point, blended from the four corners of its tile. With corners 10 and 20
// on the near row, 30 and 40 on the next, and a point a quarter along and half up, the rows give
// 12.5 and 32.5, and the result is 22.5 times the scale.
float live_elevation(std::span<const std::int16_t> heights, std::uint64_t width,
                     std::uint64_t height, float elevation_scale, float x, float y) {
    if (width == 0 || height == 0) return 0.0f;
    // fmax/fmin take the number when the other operand is NaN.
    x = std::fmin(std::fmax(x, 0.0f), static_cast<float>(width) - 0.001f);
    // Stopping just short of the far edge keeps the floor inside the last tile. With a height of
    // 64, y ends at 63.999, so the tile is 63 and its far corner is row 64, the last one.
    y = std::fmin(std::fmax(y, 0.0f), static_cast<float>(height) - 0.001f);
    const float cxf = std::floor(x);
    const float cyf = std::floor(y);
    const float fx = x - cxf;
    const float fy = y - cyf;
    const auto cx = static_cast<std::uint64_t>(cxf);
    const auto cy = static_cast<std::uint64_t>(cyf);
    const auto at = [&](std::uint64_t px, std::uint64_t py) {
        // Corners outnumber tiles by one in each direction, hence rows of width + 1. A corner
        // beyond the end of the list counts as height 0, so an empty list gives flat ground.
        const std::uint64_t i = py * (width + 1) + px;
        return i < heights.size() ? static_cast<float>(heights[i]) : 0.0f;
    };
    const float h00 = at(cx, cy), h10 = at(cx + 1, cy);
    const float h01 = at(cx, cy + 1), h11 = at(cx + 1, cy + 1);
    return ((h01 * (1 - fx) + h11 * fx) * fy + (h00 * (1 - fx) + h10 * fx) * (1 - fy)) *
           elevation_scale;
}

// Picks the picture of a car for its direction as seen from the turned view. Direction 3 at
// rotation 1 with 8 frames gives (3 + 6 + 1) & 7 = 2.
std::optional<std::size_t> car_frame_index(std::uint8_t direction, std::uint8_t rotation,
                                           std::size_t frames) {
    if (frames == 0) return std::nullopt;
    // Eight or more frames are taken as eight directions, fewer as four. A quarter turn of the
    // view adds 6, which is two steps back modulo 8.
    const std::uint32_t mask = frames >= 8 ? 7 : 3;
    const std::size_t f = (std::uint32_t{direction} + std::uint32_t{rotation & 3u} * 6 + 1) & mask;
    // Reached with fewer than four frames, where the mask can still give an index past the end.
    if (f >= frames) return std::nullopt;
    return f;
}

// Builds the moving sprites for one frame, farthest first, each with the number of static sprites
// to draw before it. Positions are blended between the two states; anything without a picture is
// left out without failing the rest.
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
        // The type indexes car_sources directly, so an unknown one is dropped before the lookup.
        if (car.car_type >= in.scenery.car_sources.size()) continue;
        const auto* frames = source_frames(in.frames, in.scenery.car_sources[car.car_type]);
        if (!frames) continue;
        const auto f = car_frame_index(car.direction, rotation, frames->size());
        // Two separate cases: no frame for this direction, or a frame slot that holds no atlas
        // sprite.
        if (!f || !(*frames)[*f]) continue;
        const AtlasSprite& sprite = *(*frames)[*f];
        SpriteInstance inst;
        // The map's y becomes the world's z; the world's y is the height of the ground.
        inst.pos = {car.x, ground(car.x, car.y), car.y};
        inst.shade = LIVE_CAR_SHADE;
        inst.rect = sprite.rect;
        inst.uv = sprite.uv;
        // This must be the same measure as the static keys in in.keys, since the two are compared
        // below.
        build.push_back({car.x * r.s - car.y * r.c, inst});
    }
    if (const auto* frames = source_frames(in.frames, in.scenery.smoke)) {
        for (const LiveAnim& a : blend_live_anims(previous, current, blend)) {
            // Frames lie in groups of 16 columns: group 2, column 5 is frame 37.
            const std::size_t f = std::size_t{a.group} * 16 + a.column;
            if (f >= frames->size() || !(*frames)[f]) continue;
            const AtlasSprite& sprite = *(*frames)[f];
            SpriteInstance inst;
            inst.pos = {a.x, ground(a.x, a.y), a.y};
            inst.shade = SMOKE_SHADE;
            inst.rect = sprite.rect;
            // Rectangle offsets count downwards from the anchor, so a smaller one lifts the puff
            // on screen while its ground position stays put.
            inst.rect[1] -= a.rise;
            inst.uv = sprite.uv;
            // The offset changes only the puff's place in the drawing order, not where it appears.
            build.push_back({a.x * r.s - a.y * r.c + SMOKE_KEY_OFFSET, inst});
        }
    }
    // Stable, so sprites with equal keys keep the order they were built in, cars before smoke, and
    // do not depend on how the sort happens to shuffle ties.
    std::stable_sort(build.begin(), build.end(),
                     [](const Entry& a, const Entry& b) { return farther(a.key, b.key); });

    LivePlan plan;
    plan.instances.reserve(build.size());
    plan.ranges.reserve(build.size());
    for (const Entry& e : build) {
        // The static keys strictly greater than this one come first.
        const auto it = std::partition_point(in.keys.begin(), in.keys.end(),
                                             [&](float k) { return farther(k, e.key); });
        // Static keys 9, 5, 5, 2 and a live key of 5 give 1: the live sprite goes before statics
        // of its own depth. As the live keys fall, these counts can only rise or stay equal, which
        // sprite_draws needs.
        plan.ranges.push_back(static_cast<std::uint32_t>(it - in.keys.begin()));
        plan.instances.push_back(e.instance);
    }
    return plan;
}

// Turns the counts into draws that alternate between the two lists. Counts 2, 2, 5 with 6 statics
// give statics 0..2, live 0..2, statics 2..5, live 2..3 and statics 5..6.
std::vector<SpriteDraw> sprite_draws(std::span<const std::uint32_t> live_ranges,
                                     std::uint32_t static_count) {
    std::vector<SpriteDraw> draws;
    std::uint32_t d = 0;
    std::size_t e = 0;
    const std::size_t n = live_ranges.size();
    while (e < n) {
        // A count beyond the static list is cut to its length, so no draw runs past the end.
        const std::uint32_t h = std::min(live_ranges[e], static_count);
        // Skipped when no static lies between, which avoids empty draws.
        if (d < h) {
            draws.push_back({false, d, h});
            d = h;
        }
        std::size_t l = e + 1;
        // Live sprites with the same count have no static between them and share one draw.
        while (l < n && live_ranges[l] == live_ranges[e])
            ++l;
        draws.push_back({true, static_cast<std::uint32_t>(e), static_cast<std::uint32_t>(l)});
        e = l;
    }
    // The statics nearer than the last live sprite; with no live sprites, the whole list.
    if (d < static_count) draws.push_back({false, d, static_count});
    return draws;
}

// The range of depth keys whose sprites can show in the view, or none when the key does not decide
// the screen row. Sprite size is allowed for in clip units: an extent of 98 pixels at scale 1 in a
// view 400 high adds (98 + 2) * 2 / 400 = 0.5 at both edges.
std::optional<KeyWindow> view_key_window(const Mat4& m, std::uint8_t rotation,
                                         std::uint32_t viewport_height, float sprite_scale,
                                         float extent_px, float min_y, float max_y) {
    const Rotation r = rotation_of(rotation);
    // Clip y = alpha x key + b x height + d, with no part across the key.
    const float alpha = m[1] * r.s - m[9] * r.c;
    // How much clip y changes along the ground direction at right angles to the key. It has to be
    // practically zero for the key alone to fix the screen row.
    const float across = m[1] * r.c + m[9] * r.s;
    // The first test also catches a NaN alpha. With no window, keys_in_window falls back to the
    // whole list.
    if (!(std::fabs(alpha) > 0.0f) || std::fabs(across) > std::fabs(alpha) * 1e-4f)
        return std::nullopt;
    const float b = m[5];
    const float d = m[13];
    // Two pixels more than a sprite reaches, and the anchor snapping.
    const float reach = (std::fabs(extent_px) * sprite_scale + 2.0f) * 2.0f /
                        static_cast<float>(std::max<std::uint32_t>(viewport_height, 1));
    // b can have either sign, so both height limits are tried.
    const float lift_lo = std::fmin(b * min_y, b * max_y);
    const float lift_hi = std::fmax(b * min_y, b * max_y);
    // Solves alpha * key + lift + d for the view's edges. The lower edge takes the highest lift
    // and the upper edge the lowest, which gives the widest window over all heights.
    const float lo = (-1.0f - reach - lift_hi - d) / alpha;
    const float hi = (1.0f + reach - lift_lo - d) / alpha;
    if (!std::isfinite(lo) || !std::isfinite(hi)) return std::nullopt;
    // Dividing by a negative alpha swaps the two ends, so they are put in order here.
    return KeyWindow{std::fmin(lo, hi), std::fmax(lo, hi)};
}

// The sprites first..end whose keys lie in the window, both limits included. Keys 9, 7, 5, 3, 1
// and a window from 3 to 7 give 1..4. The keys must fall along the list, as sort_by_depth leaves
// them.
std::pair<std::uint32_t, std::uint32_t> keys_in_window(std::span<const float> keys,
                                                       const std::optional<KeyWindow>& window) {
    const auto n = static_cast<std::uint32_t>(keys.size());
    if (!window) return {0, n};
    // NaN keys (never from a real map) stay outside any window but the
    // whole list's.
    const auto first = std::partition_point(keys.begin(), keys.end(),
                                            [&](float k) { return farther(k, window->farthest); });
    // Searching on from `first` means the end cannot come out before the start.
    const auto end = std::partition_point(first, keys.end(),
                                          [&](float k) { return !farther(window->nearest, k); });
    return {static_cast<std::uint32_t>(first - keys.begin()),
            static_cast<std::uint32_t>(end - keys.begin())};
}

namespace {

// Half a pixel of snapping and a pixel to spare on every side.
constexpr float QUAD_MARGIN = 1.5f;

}  // namespace

// The pixel bounds of a sprite without any margin; callers add QUAD_MARGIN. An anchor at pixel
// (100, 100) with rectangle -10, -20, 20, 24 at scale 1 gives x 90..110 and y 96..120.
SpriteSpan sprite_span(const SpriteInstance& s, const Mat4& m, float w, float h,
                       float sprite_scale) {
    const auto& p = s.pos;
    const float cw = m[3] * p[0] + m[7] * p[1] + m[11] * p[2] + m[15];
    const float ax = ((m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12]) / cw * 0.5f + 0.5f) * w;
    const float ay = ((m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13]) / cw * 0.5f + 0.5f) * h;
    const float x0 = ax + s.rect[0] * sprite_scale;
    const float x1 = ax + (s.rect[0] + s.rect[2]) * sprite_scale;
    // The rectangle counts downwards and the screen rows upwards, hence the subtraction.
    const float y0 = ay - s.rect[1] * sprite_scale;
    const float y1 = ay - (s.rect[1] + s.rect[3]) * sprite_scale;
    // fmin/fmax keep NaN only when both sides are NaN.
    return {std::fmin(x0, x1), std::fmax(x0, x1), std::fmin(y0, y1), std::fmax(y0, y1)};
}

namespace {

// Written so that NaN leaves the sprite out.
bool reaches_screen(const SpriteSpan& q, float w, float h) {
    // Sprites up to the margin outside still count: a right edge at -1 passes, one at -2 does not.
    return q.x1 > -QUAD_MARGIN && q.x0 < w + QUAD_MARGIN && q.y1 > -QUAD_MARGIN &&
           q.y0 < h + QUAD_MARGIN;
}

}  // namespace

// Indices into the whole list, not counted from `first`, and in rising order, which the binary
// search in ranges_among relies on.
std::vector<std::uint32_t> sprites_on_screen(std::span<const SpriteInstance> instances,
                                             std::uint32_t first, std::uint32_t end, const Mat4& m,
                                             std::uint32_t width, std::uint32_t height,
                                             float sprite_scale) {
    std::vector<std::uint32_t> shown;
    // The end is cut to the list; a `first` at or beyond it gives an empty result.
    end = std::min<std::uint32_t>(end, static_cast<std::uint32_t>(instances.size()));
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (std::uint32_t i = first; i < end; ++i)
        if (reaches_screen(sprite_span(instances[i], m, w, h, sprite_scale), w, h))
            shown.push_back(i);
    return shown;
}

// The smallest box of whole pixels around all the sprites that reach the view, or none.
std::optional<PixelBox> sprites_box(std::span<const SpriteInstance> instances, const Mat4& m,
                                    std::uint32_t width, std::uint32_t height, float sprite_scale) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // An inside-out box, so that the first sprite sets all four sides.
    float x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const SpriteInstance& s : instances) {
        const SpriteSpan q = sprite_span(s, m, w, h, sprite_scale);
        if (!reaches_screen(q, w, h)) continue;
        x0 = std::fmin(x0, q.x0);
        x1 = std::fmax(x1, q.x1);
        y0 = std::fmin(y0, q.y0);
        y1 = std::fmax(y1, q.y1);
    }
    // Still inside out when no sprite reached the view.
    if (!(x0 <= x1)) return std::nullopt;
    // Whole pixels, with the margin, inside the screen.
    const auto clamp_to = [](float v, float hi) {
        // The clamp must come before the cast, because converting a negative or too large float to
        // an unsigned integer is undefined.
        return static_cast<std::uint32_t>(std::fmin(std::fmax(v, 0.0f), hi));
    };
    PixelBox box;
    box.x = clamp_to(std::floor(x0 - QUAD_MARGIN), w);
    box.y = clamp_to(std::floor(y0 - QUAD_MARGIN), h);
    // Sides at 10.2 and 20.7 give floor(8.7) = 8 and ceil(22.2) = 23, a width of 15.
    box.width = clamp_to(std::ceil(x1 + QUAD_MARGIN), w) - box.x;
    box.height = clamp_to(std::ceil(y1 + QUAD_MARGIN), h) - box.y;
    // In a view of zero width or height both sides clamp to 0 and no box is left.
    if (box.width == 0 || box.height == 0) return std::nullopt;
    return box;
}

// The result runs parallel to `shown`: spans[k] is the span of instances[shown[k]].
// sprites_in_cells takes the two together.
std::vector<SpriteSpan> sprite_spans(std::span<const SpriteInstance> instances,
                                     std::span<const std::uint32_t> shown, const Mat4& m,
                                     std::uint32_t width, std::uint32_t height,
                                     float sprite_scale) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    std::vector<SpriteSpan> spans;
    spans.reserve(shown.size());
    for (const std::uint32_t i : shown)
        spans.push_back(sprite_span(instances[i], m, w, h, sprite_scale));
    return spans;
}

bool span_meets_box(const SpriteSpan& q, const PixelBox& box) {
    // Written so that NaN leaves the sprite out.
    const auto x = static_cast<float>(box.x), y = static_cast<float>(box.y);
    // The margin widens the span on each side, as in reaches_screen, so that both tests agree on
    // how far a sprite may reach.
    return q.x1 + QUAD_MARGIN > x && q.x0 - QUAD_MARGIN < x + static_cast<float>(box.width) &&
           q.y1 + QUAD_MARGIN > y && q.y0 - QUAD_MARGIN < y + static_cast<float>(box.height);
}

namespace {

// The cell of a pixel coordinate, clamped to cells lo..hi - 1, counted from
// lo; NaN gives the first.
std::uint32_t cell_of(float v, std::uint32_t lo, std::uint32_t hi) {
    const float c = std::floor(v / static_cast<float>(MOVING_CELL));
    // With lo 2 and hi 6, a coordinate in cell 9 is pulled back to cell 5 and returned as 3. `hi`
    // must be greater than `lo`.
    const float clamped =
        std::fmin(std::fmax(c, static_cast<float>(lo)), static_cast<float>(hi - 1));
    return static_cast<std::uint32_t>(clamped) - lo;
}

struct CellRange {
    std::uint32_t x0, x1, y0, y1;  // inclusive, counted from the grid's first cell
};

// The clamping gives even a span wholly outside the grid some edge cell. Callers therefore have to
// check first that the span reaches the area, or cells would be marked or matched wrongly.
CellRange cells_of(const SpriteSpan& q, const MovingCells& g) {
    const std::uint32_t cx1 = g.first_column + g.columns, cy1 = g.first_row + g.rows;
    return {cell_of(q.x0 - QUAD_MARGIN, g.first_column, cx1),
            cell_of(q.x1 + QUAD_MARGIN, g.first_column, cx1),
            cell_of(q.y0 - QUAD_MARGIN, g.first_row, cy1),
            cell_of(q.y1 + QUAD_MARGIN, g.first_row, cy1)};
}

// Merges the touched cells into rectangles cut to the box.
void merge_cells(MovingCells& g, const PixelBox& box) {
    // Runs of each row; a run with the same columns as one of the row below
    // (still open) makes that rectangle a row taller.
    struct Open {
        // The rectangle is kept as an index because growing `boxes` can move its elements.
        std::uint32_t first, end;  // columns
        std::size_t at;            // in `boxes`
    };
    // `open` holds the runs of the row below and `next` those of this row, both from left to
    // right, so one cursor can walk `open` once per row.
    std::vector<Open> open, next;
    const std::uint32_t right = box.x + box.width, top = box.y + box.height;
    for (std::uint32_t y = 0; y < g.rows; ++y) {
        next.clear();
        const std::uint8_t* row = g.touched.data() + std::size_t{y} * g.columns;
        // The outer cells can stick out of the box, so their pixel edges are cut to it.
        const std::uint32_t py0 = std::max((g.first_row + y) * MOVING_CELL, box.y);
        const std::uint32_t py1 = std::min((g.first_row + y + 1) * MOVING_CELL, top);
        std::size_t o = 0;
        for (std::uint32_t x = 0; x < g.columns;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            std::uint32_t end = x;
            while (end < g.columns && row[end])
                ++end;
            while (o < open.size() && open[o].first < x)
                ++o;
            // Only an exact match of columns extends a rectangle. Runs 2..5 in two rows make one
            // box two rows tall; a run 2..4 above them starts a new box.
            if (o < open.size() && open[o].first == x && open[o].end == end) {
                PixelBox& grown = g.boxes[open[o].at];
                grown.height = py1 - grown.y;
                next.push_back(open[o]);
            } else {
                const std::uint32_t px0 = std::max((g.first_column + x) * MOVING_CELL, box.x);
                const std::uint32_t px1 = std::min((g.first_column + end) * MOVING_CELL, right);
                // Takes the index before the box is added on the next line, so it points at the
                // new box.
                next.push_back({x, end, g.boxes.size()});
                g.boxes.push_back({px0, py0, px1 - px0, py1 - py0});
            }
            x = end;
        }
        // Runs not carried into `next` are closed here. A row without runs closes them all, so no
        // box bridges a gap.
        std::swap(open, next);
    }
    // Without boxes the bounds stay as they were, and span_meets_cells tests for empty boxes
    // before using them.
    if (g.boxes.empty()) return;
    std::uint32_t x0 = right, y0 = top, x1 = 0, y1 = 0;
    for (const PixelBox& b : g.boxes) {
        x0 = std::min(x0, b.x);
        y0 = std::min(y0, b.y);
        x1 = std::max(x1, b.x + b.width);
        y1 = std::max(y1, b.y + b.height);
    }
    g.bounds = {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Marks the grid cells inside `box` that the sprites touch, then merges them into rectangles. The
// grid is aligned to the view's origin, not to the box.
MovingCells moving_cells(std::span<const SpriteInstance> instances, const Mat4& m,
                         std::uint32_t width, std::uint32_t height, float sprite_scale,
                         const PixelBox& box) {
    MovingCells g;
    if (box.width == 0 || box.height == 0) return g;
    g.first_column = box.x / MOVING_CELL;
    g.first_row = box.y / MOVING_CELL;
    // The far edge is rounded up so a partly covered cell counts. With cells of 16 pixels, a box
    // from 20 to 50 would take columns 1 to 3.
    g.columns = (box.x + box.width + MOVING_CELL - 1) / MOVING_CELL - g.first_column;
    g.rows = (box.y + box.height + MOVING_CELL - 1) / MOVING_CELL - g.first_row;
    g.touched.assign(std::size_t{g.columns} * g.rows, 0);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const SpriteInstance& s : instances) {
        const SpriteSpan q = sprite_span(s, m, w, h, sprite_scale);
        // Both tests come before cells_of, which would otherwise clamp an outside sprite onto an
        // edge cell.
        if (!reaches_screen(q, w, h) || !span_meets_box(q, box)) continue;
        const CellRange r = cells_of(q, g);
        for (std::uint32_t y = r.y0; y <= r.y1; ++y)
            std::fill_n(g.touched.begin() + static_cast<std::ptrdiff_t>(y) * g.columns + r.x0,
                        r.x1 - r.x0 + 1, std::uint8_t{1});
    }
    merge_cells(g, box);
    return g;
}

// Whether a sprite touches a marked cell. It answers by whole cells, so a sprite may pass without
// overlapping any moving one; it is then redrawn needlessly but not missed.
bool span_meets_cells(const SpriteSpan& q, const MovingCells& g) {
    if (g.boxes.empty() || !span_meets_box(q, g.bounds)) return false;
    const CellRange r = cells_of(q, g);
    for (std::uint32_t y = r.y0; y <= r.y1; ++y) {
        const std::uint8_t* row = g.touched.data() + std::size_t{y} * g.columns;
        if (std::any_of(row + r.x0, row + r.x1 + 1, [](std::uint8_t t) { return t != 0; }))
            return true;
    }
    return false;
}

bool look_animates(const TileLook& look) {
    if (look.water_present != 0) return true;
    return std::any_of(look.overlays.begin(), look.overlays.end(), [](std::uint32_t code) {
        // An empty slot is left out before the mask, which would otherwise read stack bits from
        // it.
        if (code == NO_LAYER) return false;
        const std::uint32_t stack = code & OVERLAY_SHORE;  // the stack's two bits
        return stack == OVERLAY_RIVER || stack == OVERLAY_SHORE;
    });
}

// Reduces the list to at most `max_boxes` by repeatedly joining the pair that adds the least extra
// area, then joins any that overlap. The result covers at least every pixel of the input.
std::vector<PixelBox> merged_boxes(std::vector<PixelBox> boxes, std::size_t max_boxes) {
    const auto area = [](const PixelBox& b) { return std::uint64_t{b.width} * b.height; };
    const auto cover = [](const PixelBox& a, const PixelBox& b) {
        const std::uint32_t x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        const std::uint32_t x1 = std::max(a.x + a.width, b.x + b.width);
        const std::uint32_t y1 = std::max(a.y + a.height, b.y + b.height);
        return PixelBox{x0, y0, x1 - x0, y1 - y0};
    };
    // A limit of 0 counts as 1, so the loop below has at least two boxes to choose from.
    max_boxes = std::max<std::size_t>(max_boxes, 1);
    while (boxes.size() > max_boxes) {
        std::size_t best_i = 0, best_j = 1;
        std::uint64_t best = UINT64_MAX;
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                // Two 10 x 10 boxes with a gap of 10 between them have a cover of 300 and add 100.
                // Capping the sum at the cover keeps overlapping boxes from wrapping the unsigned
                // result below zero.
                const std::uint64_t added =
                    area(cover(boxes[i], boxes[j])) -
                    std::min(area(boxes[i]) + area(boxes[j]), area(cover(boxes[i], boxes[j])));
                if (added < best) {
                    best = added;
                    best_i = i;
                    best_j = j;
                }
            }
        boxes[best_i] = cover(boxes[best_i], boxes[best_j]);
        // best_j is greater than best_i, so erasing it leaves the joined box in place.
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(best_j));
    }
    // A cover can reach over another box: those are merged too, so that no
    // pixel lies in two boxes.
    const auto overlap = [](const PixelBox& a, const PixelBox& b) {
        // Strict comparisons: boxes that merely share an edge do not overlap.
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
               b.y < a.y + a.height;
    };
    // Starts over after each join, as the larger box may now overlap one already checked. Each
    // join removes a box, so the loop ends.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < boxes.size() && !merged; ++j)
                if (overlap(boxes[i], boxes[j])) {
                    boxes[i] = cover(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
    }
    return boxes;
}

// The cells of the view covered by animated tiles. When they make more than `max_boxes`
// rectangles, these are joined and the cells are marked again to match.
MovingCells animated_ground_cells(std::span<const std::uint8_t> animated, std::uint64_t map_width,
                                  std::uint64_t map_height, std::span<const std::int16_t> heights,
                                  float elevation_scale, const Mat4& m, std::uint32_t width,
                                  std::uint32_t height, std::size_t max_boxes) {
    MovingCells g;
    if (width == 0 || height == 0) return g;
    const PixelBox whole{0, 0, width, height};
    g.columns = (width + MOVING_CELL - 1) / MOVING_CELL;
    g.rows = (height + MOVING_CELL - 1) / MOVING_CELL;
    g.touched.assign(std::size_t{g.columns} * g.rows, 0);
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Heights are used only when the list has exactly one entry per corner; otherwise the ground
    // is taken as flat.
    const bool with_heights = heights.size() == (map_width + 1) * (map_height + 1);
    const auto corner_y = [&](std::uint64_t cx, std::uint64_t cy) {
        return with_heights
                   ? static_cast<float>(heights[cy * (map_width + 1) + cx]) * elevation_scale
                   : 0.0f;
    };
    // A map of zero width gives no tiles, so the division by map_width below is not reached.
    const std::uint64_t tiles = std::min<std::uint64_t>(animated.size(), map_width * map_height);
    for (std::uint64_t i = 0; i < tiles; ++i) {
        if (animated[i] == 0) continue;
        const std::uint64_t tx = i % map_width, ty = i / map_width;
        SpriteSpan q{INFINITY, -INFINITY, INFINITY, -INFINITY};
        for (std::uint64_t c = 0; c < 4; ++c) {
            // The two bits of c pick the corners (0,0), (1,0), (0,1) and (1,1) of the tile.
            const std::uint64_t cx = tx + (c & 1), cy = ty + (c >> 1);
            const auto x = static_cast<float>(cx), z = static_cast<float>(cy);
            const float y = corner_y(cx, cy);
            // Unlike sprite_span, this does not divide by clip w and so relies on it being 1, as
            // in an orthographic view.
            const float px = (m[0] * x + m[4] * y + m[8] * z + m[12]) * 0.5f * w + 0.5f * w;
            const float py = (m[1] * x + m[5] * y + m[9] * z + m[13]) * 0.5f * h + 0.5f * h;
            q = {std::fmin(q.x0, px), std::fmax(q.x1, px), std::fmin(q.y0, py),
                 std::fmax(q.y1, py)};
        }
        if (!reaches_screen(q, w, h)) continue;
        const CellRange r = cells_of(q, g);
        for (std::uint32_t y = r.y0; y <= r.y1; ++y)
            std::fill_n(g.touched.begin() + static_cast<std::ptrdiff_t>(y) * g.columns + r.x0,
                        r.x1 - r.x0 + 1, std::uint8_t{1});
    }
    merge_cells(g, whole);
    if (g.boxes.size() <= max_boxes) return g;
    // Every cell of the merged boxes (which lie on the cell grid, or end at
    // the view's edge) counts as touched.
    g.boxes = merged_boxes(std::move(g.boxes), max_boxes);
    // Joined boxes also cover cells that no tile touched. Marking them anew keeps span_meets_cells
    // in agreement with the boxes.
    std::fill(g.touched.begin(), g.touched.end(), std::uint8_t{0});
    for (const PixelBox& b : g.boxes)
        for (std::uint32_t y = b.y / MOVING_CELL; y * MOVING_CELL < b.y + b.height; ++y)
            std::fill_n(
                g.touched.begin() + static_cast<std::ptrdiff_t>(y) * g.columns + b.x / MOVING_CELL,
                (b.x + b.width + MOVING_CELL - 1) / MOVING_CELL - b.x / MOVING_CELL,
                std::uint8_t{1});
    // Joining can leave the boxes out of order; this puts them back from the lowest row up.
    std::sort(g.boxes.begin(), g.boxes.end(),
              [](const PixelBox& a, const PixelBox& b) { return a.y < b.y; });
    // A limit of one box yields the cover of them all. The list cannot be empty here, as it had
    // more than max_boxes entries.
    g.bounds = merged_boxes(g.boxes, 1).front();
    return g;
}

// Collects, in drawing order, every live sprite and those shown statics that touch the cells.
// `ranges` must count places in `shown`, as ranges_among gives them, not in the full static list.
// With 4 shown and ranges 1, 3 the order is static 0, live 0, statics 1 and 2, live 1, static 3.
void sprites_in_cells(std::span<const SpriteInstance> statics, std::span<const std::uint32_t> shown,
                      std::span<const SpriteSpan> spans, std::span<const SpriteInstance> live,
                      std::span<const std::uint32_t> ranges, const MovingCells& cells,
                      std::vector<SpriteInstance>& out) {
    out.clear();
    if (cells.boxes.empty()) return;
    const std::size_t count = std::min(shown.size(), spans.size());
    std::size_t d = 0;
    const auto statics_until = [&](std::size_t end) {
        // d is shared between calls and moves only forward, so each static is tested once.
        for (end = std::min(end, count); d < end; ++d)
            if (span_meets_cells(spans[d], cells)) out.push_back(statics[shown[d]]);
    };
    for (std::size_t e = 0; e < live.size(); ++e) {
        // A live sprite without a range is put after all the statics.
        statics_until(e < ranges.size() ? ranges[e] : count);
        out.push_back(live[e]);
    }
    statics_until(count);
}

// Two triangles per sprite over its four corners, sharing the edge 1-2. Sprite 1 gives 4, 5, 6, 6,
// 5, 7.
std::vector<std::uint32_t> sprite_quad_indices(std::uint32_t sprites) {
    std::vector<std::uint32_t> indices;
    indices.reserve(std::size_t{sprites} * 6);
    for (std::uint32_t k = 0; k < sprites; ++k)
        for (const std::uint32_t c : {0u, 1u, 2u, 2u, 1u, 3u})
            indices.push_back(k * 4 + c);
    return indices;
}

// Translates counts in the full static list into counts among the shown ones. Ranges 2, 5 with
// shown 1, 2, 4, 7 become 1 and 3. `shown` must be in rising order.
std::vector<std::uint32_t> ranges_among(std::span<const std::uint32_t> ranges,
                                        std::span<const std::uint32_t> shown) {
    std::vector<std::uint32_t> out;
    out.reserve(ranges.size());
    for (const std::uint32_t o : ranges)
        out.push_back(static_cast<std::uint32_t>(std::lower_bound(shown.begin(), shown.end(), o) -
                                                 shown.begin()));
    return out;
}

// Keeps a capacity that suffices and does not shrink it; otherwise takes the next power of two, so
// 65 sprites in room for 64 give 128.
std::uint64_t grown_live_capacity(std::uint64_t capacity, std::uint64_t count) {
    if (count <= capacity) return capacity;
    return std::bit_ceil(count);
}

// The optional parts a tile uses, as bits that also serve as its variant number. Layer 0 adds no
// bit.
std::uint32_t terrain_parts(const TerrainVertex& v) {
    std::uint32_t parts = 0;
    if (v.layers[1] != NO_LAYER) parts |= TERRAIN_WITH_OCEAN;
    if (v.layers[2] != NO_LAYER) parts |= TERRAIN_WITH_TRACK;
    for (const std::uint32_t o : v.overlays)
        if (o != NO_LAYER) parts |= TERRAIN_WITH_OVERLAYS;
    return parts;
}

// Groups the tiles by variant with a counting sort, keeping their order within each. Variant v
// then holds tiles starts[v]..starts[v + 1], counted in tiles, not vertices. Variants 0, 2, 0 give
// starts 0, 2, 2, 3, so variant 1 is empty.
std::array<std::uint32_t, TERRAIN_VARIANTS + 1> order_tiles_by_variant(
    std::vector<TerrainVertex>& vertices) {
    // Four vertices in a row make a tile, and the first one decides its variant for all four.
    const std::size_t tiles = vertices.size() / 4;
    std::array<std::uint32_t, TERRAIN_VARIANTS + 1> starts{};
    // Counted one slot up, so that the running sum below turns counts into starting places.
    for (std::size_t t = 0; t < tiles; ++t)
        ++starts[terrain_parts(vertices[t * 4]) + 1];
    for (std::size_t v = 1; v <= TERRAIN_VARIANTS; ++v)
        starts[v] += starts[v - 1];
    // Separate write positions, since the starts are returned and must stay unchanged.
    std::array<std::uint32_t, TERRAIN_VARIANTS> next{};
    std::copy_n(starts.begin(), TERRAIN_VARIANTS, next.begin());
    std::vector<TerrainVertex> ordered(tiles * 4);
    for (std::size_t t = 0; t < tiles; ++t) {
        const std::uint32_t to = next[terrain_parts(vertices[t * 4])]++;
        std::copy_n(vertices.begin() + static_cast<std::ptrdiff_t>(t * 4), 4,
                    ordered.begin() + static_cast<std::ptrdiff_t>(to) * 4);
    }
    vertices = std::move(ordered);
    return starts;
}

// Splits the map into half-open rectangles, cut at the far edges. With chunks of 32, a width of 70
// would give 0..32, 32..64 and 64..70.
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
    // The three bits of k choose the low or high side in x, height and z.
    for (int k = 0; k < 8; ++k) {
        const float x = static_cast<float>((k & 1) ? rect.x1 : rect.x0);
        const float y = (k & 2) ? max_y : min_y;
        const float z = static_cast<float>((k & 4) ? rect.y1 : rect.y0);
        corners[k] = {m[0] * x + m[4] * y + m[8] * z + m[12],
                      m[1] * x + m[5] * y + m[9] * z + m[13]};
    }
    // The last three are at right angles to the projected world axes: (m[0], m[1]) is where the x
    // axis points on screen, so (-m[1], m[0]) is its normal.
    const std::array<std::array<float, 2>, 5> axes{{
        {1.0f, 0.0f},
        {0.0f, 1.0f},
        {-m[1], m[0]},
        {-m[5], m[4]},
        {-m[9], m[8]},
    }};
    for (const auto& n : axes) {
        // A world axis seen end-on projects to a point and has no normal to test.
        if (n[0] == 0.0f && n[1] == 0.0f) continue;
        float lo = INFINITY, hi = -INFINITY;
        for (const auto& c : corners) {
            const float d = c[0] * n[0] + c[1] * n[1];
            lo = std::fmin(lo, d);
            hi = std::fmax(hi, d);
        }
        // The screen square's extent along n.
        const float reach = std::fabs(n[0]) + std::fabs(n[1]);
        // Merely touching the edge still counts as in view.
        if (lo > reach || hi < -reach) return false;
    }
    return true;
}

namespace {

// Whether every corner of the ground's box lies inside the depth range, with
// room for the sprites' pull towards the camera.
bool ground_in_depth_range(const Mat4& m, std::uint64_t map_width, std::uint64_t map_height,
                           float min_y, float max_y) {
    constexpr float NEAR_ROOM = 0.001f;
    for (int k = 0; k < 8; ++k) {
        const float x = (k & 1) ? static_cast<float>(map_width) : 0.0f;
        const float y = (k & 2) ? max_y : min_y;
        const float z = (k & 4) ? static_cast<float>(map_height) : 0.0f;
        const float depth = m[2] * x + m[6] * y + m[10] * z + m[14];
        // Negated so that a NaN depth fails as well.
        if (!(depth >= NEAR_ROOM && depth <= 1.0f)) return false;
    }
    return true;
}

}  // namespace

// Whether the kept picture can be reused by moving it a whole number of pixels, and if so the
// shift and the uniforms to draw the rest with. It gives none when anything but the view's
// translation has changed.
std::optional<PixelShift> whole_pixel_shift(const Uniforms& kept, const Uniforms& now,
                                            std::uint64_t map_width, std::uint64_t map_height,
                                            float min_y, float max_y) {
    // Taking over the kept translation leaves any other difference, such as zoom, size or water
    // frame, to show in the comparison.
    Uniforms same = now;
    same.view_proj[12] = kept.view_proj[12];
    same.view_proj[13] = kept.view_proj[13];
    same.view_proj[14] = kept.view_proj[14];
    if (!(same == kept)) return std::nullopt;
    const float w = now.viewport[0], h = now.viewport[1];
    // Clip space is 2 wide, so a change of 0.01 in a view 800 wide is 0.01 * 800 / 2 = 4 pixels.
    const float fx = (now.view_proj[12] - kept.view_proj[12]) * w * 0.5f;
    const float fy = (now.view_proj[13] - kept.view_proj[13]) * h * 0.5f;
    const float rx = std::round(fx), ry = std::round(fy);
    // NaN fails every comparison and so gives none.
    if (!(std::fabs(fx - rx) <= PIXEL_SHIFT_SLACK && std::fabs(fy - ry) <= PIXEL_SHIFT_SLACK))
        return std::nullopt;
    // A shift by the whole view or more leaves nothing of the kept picture to reuse.
    if (!(std::fabs(rx) < w && std::fabs(ry) < h)) return std::nullopt;
    PixelShift shift;
    shift.dx = static_cast<std::int32_t>(rx);
    shift.dy = static_cast<std::int32_t>(ry);
    shift.uniforms = now;
    Mat4& m = shift.uniforms.view_proj;
    // Built from the kept view and the rounded shift, not from the new view, so that newly drawn
    // pixels line up exactly with the moved ones.
    m[12] = kept.view_proj[12] + rx * 2.0f / w;
    m[13] = kept.view_proj[13] + ry * 2.0f / h;
    // Depth is left as it was, so that new depth values compare with those already stored.
    m[14] = kept.view_proj[14];
    if (shift.dx == 0 && shift.dy == 0) shift.uniforms = kept;
    // Checked for both views: where the depth range cuts off ground, the picture depends on more
    // than the shift.
    if (!ground_in_depth_range(now.view_proj, map_width, map_height, min_y, max_y) ||
        !ground_in_depth_range(m, map_width, map_height, min_y, max_y))
        return std::nullopt;
    return shift;
}

// The parts of the view left bare after its content moves by (dx, dy). A shift of (10, -5) in 100
// x 80 gives columns 0..10 over the full height and rows 75..80 for columns 10..100.
std::vector<PixelBox> uncovered_strips(std::int32_t dx, std::int32_t dy, std::uint32_t width,
                                       std::uint32_t height) {
    const auto w = static_cast<std::int64_t>(width), h = static_cast<std::int64_t>(height);
    // Widened before abs, as the lowest 32-bit value has no positive counterpart, and capped at
    // the view's size.
    const std::int64_t ax = std::min<std::int64_t>(std::abs(std::int64_t{dx}), w);
    const std::int64_t ay = std::min<std::int64_t>(std::abs(std::int64_t{dy}), h);
    std::vector<PixelBox> strips;
    // Content moving right uncovers the columns on the left, and so on.
    const std::int64_t cx = dx > 0 ? 0 : w - ax;
    if (ax > 0 && h > 0)
        strips.push_back({static_cast<std::uint32_t>(cx), 0, static_cast<std::uint32_t>(ax),
                          static_cast<std::uint32_t>(h)});
    // The second strip starts beside the first, so the shared corner is not in both.
    const std::int64_t rx = dx > 0 ? ax : 0;
    const std::int64_t ry = dy > 0 ? 0 : h - ay;
    if (ay > 0 && w - ax > 0)
        strips.push_back({static_cast<std::uint32_t>(rx), static_cast<std::uint32_t>(ry),
                          static_cast<std::uint32_t>(w - ax), static_cast<std::uint32_t>(ay)});
    return strips;
}

// A view matrix that makes `box` fill the whole clip square. For x 0..200 in a width of 800 the
// centre is -0.75 and the scale 4, so clip -1 stays at -1 and -0.5 moves to 1.
Mat4 box_view(const Mat4& m, const PixelBox& box, std::uint32_t width, std::uint32_t height) {
    const float w = static_cast<float>(std::max<std::uint32_t>(width, 1));
    const float h = static_cast<float>(std::max<std::uint32_t>(height, 1));
    const float bw = static_cast<float>(std::max<std::uint32_t>(box.width, 1));
    const float bh = static_cast<float>(std::max<std::uint32_t>(box.height, 1));
    // Clip x of the box's centre and the scale that makes its half-width 1.
    const float cx = (2.0f * static_cast<float>(box.x) + bw) / w - 1.0f;
    const float cy = (2.0f * static_cast<float>(box.y) + bh) / h - 1.0f;
    const float sx = w / bw, sy = h / bh;
    // The copy keeps the depth and w rows, so depths match those of the full view.
    Mat4 r = m;
    for (int c = 0; c < 4; ++c) {
        // Subtracting the centre times the w row moves the clip position after projection, for
        // whatever w the matrix gives.
        r[c * 4 + 0] = (m[c * 4 + 0] - cx * m[c * 4 + 3]) * sx;
        r[c * 4 + 1] = (m[c * 4 + 1] - cy * m[c * 4 + 3]) * sy;
    }
    return r;
}

}  // namespace kelbo::render
