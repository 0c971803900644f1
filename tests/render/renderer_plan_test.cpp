#include "render/renderer_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace kelbo::render {
namespace {

AtlasSprite frame_sprite(float id) {
    AtlasSprite s;
    s.present = 1;
    s.uv = {id, 0, id + 1, 1};
    s.rect = {-4, -8, 8, 8};
    return s;
}

// Source 0: cars of 8 frames, source 1: cars of 4 frames, source 2: smoke
// of 2 x 16 frames; frame k of source s has u0 = s * 100 + k.
struct Fixture {
    MapScenery scenery;
    std::vector<std::vector<std::optional<AtlasSprite>>> frames;
    std::vector<std::int16_t> heights = std::vector<std::int16_t>(9 * 9, 0);
    Fixture() {
        scenery.car_sources = {{1, 0}, {1, 1}, {0, 0}};
        scenery.smoke = {1, 2};
        for (std::size_t s = 0; s < 3; ++s) {
            const std::size_t n = s == 0 ? 8 : s == 1 ? 4 : 32;
            std::vector<std::optional<AtlasSprite>> list;
            for (std::size_t k = 0; k < n; ++k)
                list.push_back(frame_sprite(static_cast<float>(s * 100 + k)));
            frames.push_back(std::move(list));
        }
    }
    LivePlan plan(std::span<const float> keys, const LiveObjects& live, std::uint8_t rotation) {
        const LiveInputs in{scenery, frames, keys, heights, 8, 8, ELEVATION_SCALE};
        return plan_live_sprites(in, live, live, 1.0f, rotation);
    }
};

TEST(MapDrawPlan, LiveSpritesAmongStaticOnes) {
    Fixture f;
    // Static sprites at (1, 1), (3, 3), (5, 5) for rotation 0, farthest first.
    std::vector<SpriteInstance> statics(3);
    statics[0].pos = {5, 0, 5};
    statics[1].pos = {1, 0, 1};
    statics[2].pos = {3, 0, 3};
    const std::vector<float> keys = sort_by_depth(statics, 0);
    ASSERT_EQ(statics[0].pos[0], 1.0f);
    ASSERT_EQ(statics[2].pos[0], 5.0f);

    LiveObjects live;
    // A car at a static sprite's place is drawn before it (only strictly
    // greater keys precede); smoke at the same place after it.
    live.cars.push_back({1, 3, 3, 0, 0});
    live.anims.push_back({2, 3, 3, 6, 1, 2});
    const LivePlan plan = f.plan(keys, live, 0);
    ASSERT_EQ(plan.instances.size(), 2u);
    EXPECT_EQ(plan.ranges, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(plan.instances[0].shade, LIVE_CAR_SHADE);
    EXPECT_EQ(plan.instances[1].shade, SMOKE_SHADE);
    EXPECT_EQ(plan.instances[1].uv[0], 200.0f + 16 + 2);  // group 1, column 2
    EXPECT_EQ(plan.instances[1].rect[1], -8.0f - 6.0f);   // lifted by its rise
    EXPECT_EQ(sprite_draws(plan.ranges, 3),
              (std::vector<SpriteDraw>{
                  {false, 0, 1}, {true, 0, 1}, {false, 1, 2}, {true, 1, 2}, {false, 2, 3}}));
}

TEST(MapDrawPlan, CarFrames) {
    struct Case {
        std::uint8_t direction, rotation;
        std::size_t frames;
        std::optional<std::size_t> want;
    };
    const std::vector<Case> cases{
        {2, 1, 8, 1},             // (2 + 6 + 1) & 7
        {2, 1, 4, 1},             // (2 + 6 + 1) & 3
        {7, 0, 8, 0},             // wraps
        {0, 3, 8, 3},             // 19 & 7
        {2, 1, 0, std::nullopt},  // no frames
        {1, 0, 2, std::nullopt},  // (1 + 1) & 3 = 2 is beyond two frames
    };
    for (const Case& c : cases)
        EXPECT_EQ(car_frame_index(c.direction, c.rotation, c.frames), c.want)
            << int{c.direction} << " " << int{c.rotation} << " " << c.frames;

    // Through the plan: type 0 has 8 frames, type 1 four, type 2 no source,
    // type 9 is beyond the list; frame 1 of a four-frame source is missing.
    Fixture f;
    f.frames[1][1].reset();
    LiveObjects live;
    live.cars = {{1, 2, 2, 0, 2}, {2, 2, 2, 1, 2}, {3, 2, 2, 2, 2}, {4, 2, 2, 9, 2}};
    const LivePlan plan = f.plan({}, live, 1);
    ASSERT_EQ(plan.instances.size(), 1u);
    EXPECT_EQ(plan.instances[0].uv[0], 1.0f);
}

TEST(MapDrawPlan, DrawCalls) {
    // No live sprites: the static sprites in one call; nothing at all: none.
    EXPECT_EQ(sprite_draws({}, 7), (std::vector<SpriteDraw>{{false, 0, 7}}));
    EXPECT_TRUE(sprite_draws({}, 0).empty());
    // Runs sharing an insertion point are one call; live sprites before
    // everything and after everything.
    const std::vector<std::uint32_t> ranges{0, 0, 2, 2, 2, 5, 5};
    EXPECT_EQ(sprite_draws(ranges, 5),
              (std::vector<SpriteDraw>{
                  {true, 0, 2}, {false, 0, 2}, {true, 2, 5}, {false, 2, 5}, {true, 5, 7}}));
}

TEST(MapDrawPlan, DepthSortIsTotalAndStable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Rotation 1 (theta = 45 degrees): key = 0.7071 (x - z); z = 0 here.
    const std::vector<float> xs{1, nan, 3, -inf, 1, inf, -0.0f, 0.0f, 3};
    std::vector<SpriteInstance> instances(xs.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        instances[i].pos = {xs[i], 0, 0};
        instances[i].shade = static_cast<float>(i);
    }
    const std::vector<float> keys = sort_by_depth(instances, 1);
    std::vector<float> order;
    for (const SpriteInstance& s : instances)
        order.push_back(s.shade);
    // NaN (positive) above infinity, +0 above -0, equal keys in their order.
    EXPECT_EQ(order, (std::vector<float>{1, 5, 2, 8, 0, 4, 7, 6, 3}));
    for (std::size_t i = 1; i < keys.size(); ++i)
        EXPECT_NE(std::strong_order(keys[i - 1], keys[i]), std::strong_ordering::less);
}

// A 400 x 300 view of (100, 90) at sprite scale 0.5.
Mat4 half_scale_view(std::uint8_t rotation) {
    Camera cam;
    cam.x = 100;
    cam.y = 90;
    cam.zoom = ZOOM_UNIT * 0.5f;
    cam.rotation = rotation;
    return cam.view_proj(400, 300);
}

TEST(MapDrawPlan, ViewKeyWindowHoldsEverySpriteOnScreen) {
    for (std::uint8_t rotation = 0; rotation < 4; ++rotation) {
        const Mat4 m = half_scale_view(rotation);
        const float extent = 30.0f, min_y = -0.5f, max_y = 1.0f;
        const auto window = view_key_window(m, rotation, 300, 0.5f, extent, min_y, max_y);
        ASSERT_TRUE(window.has_value());
        std::vector<SpriteInstance> instances;
        for (int z = 0; z <= 200; z += 2)
            for (int x = 0; x <= 200; x += 2)
                for (const float y : {min_y, max_y}) {
                    SpriteInstance i;
                    i.pos = {static_cast<float>(x), y, static_cast<float>(z)};
                    instances.push_back(i);
                }
        const std::vector<float> keys = sort_by_depth(instances, rotation);
        const auto [first, end] = keys_in_window(keys, window);
        std::size_t shown = 0;
        for (std::size_t k = 0; k < instances.size(); ++k) {
            const auto& p = instances[k].pos;
            const float cy = m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13];
            const bool inside = k >= first && k < end;
            // Reaching the screen (the sprite extends 30 x 0.5 pixels).
            if (std::fabs(cy) <= 1.0f + 15.0f * 2 / 300) {
                EXPECT_TRUE(inside) << int{rotation} << " " << p[0] << " " << p[2];
                ++shown;
            }
            if (std::fabs(cy) > 1.5f) {
                EXPECT_FALSE(inside) << int{rotation};
            }
        }
        EXPECT_GT(shown, 100u);
    }
    // Without a window every key is in.
    const std::vector<float> keys{3, 2, 1};
    EXPECT_EQ(keys_in_window(keys, std::nullopt), (std::pair<std::uint32_t, std::uint32_t>{0, 3}));
}

// The ground point (y = 0) that a view shows at pixel (px, py), GL's y up.
std::array<float, 2> ground_at(const Mat4& m, float px, float py, float w, float h) {
    const float nx = px / w * 2 - 1, ny = py / h * 2 - 1;
    const float a = m[0], b = m[8], c = m[1], d = m[9];
    const float det = a * d - b * c;
    const float rx = nx - m[12], ry = ny - m[13];
    return {(d * rx - b * ry) / det, (a * ry - c * rx) / det};
}

TEST(MapDrawPlan, OnlySpritesReachingTheScreen) {
    // A 20 x 20 sprite standing on its anchor, centred across it: at scale
    // 0.5 it covers 5 pixels either side and 10 above.
    struct Case {
        float px, py;
        bool shown;
    };
    const std::vector<Case> cases{
        {200, 150, true},  {-4, 150, true},  {-8, 150, false},  {404, 150, true},
        {408, 150, false}, {200, -9, true},  {200, -13, false}, {200, 299, true},
        {200, 302, false}, {-8, -13, false}, {404, 299, true},
    };
    for (std::uint8_t rotation = 0; rotation < 4; ++rotation) {
        const Mat4 m = half_scale_view(rotation);
        std::vector<SpriteInstance> list;
        for (const Case& c : cases) {
            const auto p = ground_at(m, c.px, c.py, 400, 300);
            SpriteInstance i;
            i.pos = {p[0], 0.0f, p[1]};
            i.rect = {-10, -20, 20, 20};
            list.push_back(i);
        }
        SpriteInstance lost;
        lost.pos = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
        list.push_back(lost);
        std::vector<std::uint32_t> want;
        for (std::uint32_t k = 0; k < cases.size(); ++k)
            if (cases[k].shown) want.push_back(k);
        EXPECT_EQ(
            sprites_on_screen(list, 0, static_cast<std::uint32_t>(list.size()), m, 400, 300, 0.5f),
            want)
            << int{rotation};
        // Only the given run is looked at.
        EXPECT_EQ(sprites_on_screen(list, 1, 4, m, 400, 300, 0.5f),
                  (std::vector<std::uint32_t>{1, 3}));
    }
    // The pixels the quads on screen can touch, the margin included; a quad
    // off the screen does not widen them.
    const Mat4 m = half_scale_view(0);
    std::vector<SpriteInstance> moving;
    for (const auto& [px, py] :
         std::vector<std::array<float, 2>>{{200, 150}, {100, 50}, {900, 50}}) {
        const auto p = ground_at(m, px, py, 400, 300);
        SpriteInstance i;
        i.pos = {p[0], 0.0f, p[1]};
        i.rect = {-10, -20, 20, 20};
        moving.push_back(i);
    }
    EXPECT_EQ(sprites_box(moving, m, 400, 300, 0.5f), (PixelBox{93, 48, 114, 114}));
    EXPECT_EQ(sprites_box(std::span(moving).subspan(2), m, 400, 300, 0.5f), std::nullopt);
    EXPECT_EQ(sprites_box({}, m, 400, 300, 0.5f), std::nullopt);
    // Live sprites keep their places among the static ones left.
    const std::vector<std::uint32_t> shown{1, 3, 4};
    EXPECT_EQ(ranges_among(std::vector<std::uint32_t>{0, 2, 4, 5, 9}, shown),
              (std::vector<std::uint32_t>{0, 1, 2, 3, 3}));
}

// A 20 x 20 sprite standing on the ground point under a pixel, centred
// across it: at scale 0.5 its quad spans x - 5..x + 5 and y..y + 10.
SpriteInstance standing_at(const Mat4& m, float px, float py) {
    const auto p = ground_at(m, px, py, 400, 300);
    SpriteInstance i;
    i.pos = {p[0], 0.0f, p[1]};
    i.rect = {-10, -20, 20, 20};
    i.uv = {px, py, 0, 0};  // names it
    return i;
}

TEST(MapDrawPlan, MovingCellsCoverTheMovingSpritesOnly) {
    const Mat4 m = half_scale_view(0);
    // Two sprites far apart: the 16-pixel cells each can touch, margin
    // included, cut to the box of both.
    const std::vector<SpriteInstance> two{standing_at(m, 200, 150), standing_at(m, 100, 50)};
    const PixelBox box{93, 48, 114, 114};
    ASSERT_EQ(sprites_box(two, m, 400, 300, 0.5f), box);
    const MovingCells cells = moving_cells(two, m, 400, 300, 0.5f, box);
    EXPECT_EQ(cells.boxes, (std::vector<PixelBox>{{93, 48, 19, 16}, {192, 144, 15, 18}}));
    EXPECT_EQ(cells.bounds, (PixelBox{93, 48, 114, 114}));
    EXPECT_TRUE(moving_cells(two, m, 400, 300, 0.5f, PixelBox{}).boxes.empty());

    // Static sprites meet the cells only where a moving one can draw.
    const struct {
        float px, py;
        bool meets;
    } statics[] = {{205, 140, true}, {150, 100, false}, {95, 58, true}, {120, 160, false}};
    for (const auto& c : statics) {
        const SpriteSpan span = sprite_span(standing_at(m, c.px, c.py), m, 400, 300, 0.5f);
        EXPECT_EQ(span_meets_cells(span, cells), c.meets) << c.px << " " << c.py;
    }
    SpriteInstance lost = standing_at(m, 200, 150);
    lost.pos[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(span_meets_cells(sprite_span(lost, m, 400, 300, 0.5f), cells));

    // A crowd: the rectangles never overlap, stay inside the box, and hold
    // every pixel a quad can touch.
    std::vector<SpriteInstance> crowd;
    for (int k = 0; k < 60; ++k) {
        const float t = static_cast<float>(k) * 0.37f;
        crowd.push_back(standing_at(m, 200 + std::cos(t) * (30 + k % 7 * 9),
                                    140 + std::sin(t) * (20 + k % 5 * 11)));
    }
    const auto crowd_box = sprites_box(crowd, m, 400, 300, 0.5f);
    ASSERT_TRUE(crowd_box.has_value());
    const MovingCells many = moving_cells(crowd, m, 400, 300, 0.5f, *crowd_box);
    std::vector<int> covered(400 * 300, 0);
    std::uint64_t area = 0;
    for (const PixelBox& b : many.boxes) {
        EXPECT_GE(b.x, crowd_box->x);
        EXPECT_GE(b.y, crowd_box->y);
        EXPECT_LE(b.x + b.width, crowd_box->x + crowd_box->width);
        EXPECT_LE(b.y + b.height, crowd_box->y + crowd_box->height);
        area += std::uint64_t{b.width} * b.height;
        for (std::uint32_t y = b.y; y < b.y + b.height; ++y)
            for (std::uint32_t x = b.x; x < b.x + b.width; ++x)
                ++covered[y * 400 + x];
    }
    EXPECT_LT(area, std::uint64_t{crowd_box->width} * crowd_box->height);
    std::size_t overlaps = 0, missed = 0;
    for (const int c : covered)
        overlaps += c > 1;
    for (const SpriteInstance& i : crowd) {
        const SpriteSpan q = sprite_span(i, m, 400, 300, 0.5f);
        for (int y = static_cast<int>(std::floor(q.y0 - 1)); y < q.y1 + 1; ++y)
            for (int x = static_cast<int>(std::floor(q.x0 - 1)); x < q.x1 + 1; ++x)
                missed += covered[static_cast<std::size_t>(y) * 400 + x] == 0;
    }
    EXPECT_EQ(overlaps, 0u);
    EXPECT_EQ(missed, 0u);
}

TEST(MapDrawPlan, SpritesInTheCellsInPaintersOrder) {
    const Mat4 m = half_scale_view(0);
    const std::vector<SpriteInstance> live{standing_at(m, 200, 150), standing_at(m, 100, 50)};
    const MovingCells cells = moving_cells(live, m, 400, 300, 0.5f, PixelBox{93, 48, 114, 114});
    // Static sprites 1..4 of the list are on screen; 1 and 3 meet a cell.
    const std::vector<SpriteInstance> statics{standing_at(m, 0, 0), standing_at(m, 205, 140),
                                              standing_at(m, 150, 100), standing_at(m, 95, 58),
                                              standing_at(m, 120, 160)};
    const std::vector<std::uint32_t> shown{1, 2, 3, 4};
    const std::vector<SpriteSpan> spans = sprite_spans(statics, shown, m, 400, 300, 0.5f);
    const auto order = [&](std::vector<std::uint32_t> ranges) {
        std::vector<SpriteInstance> out{statics[0]};  // cleared first
        sprites_in_cells(statics, shown, spans, live, ranges, cells, out);
        std::vector<std::array<float, 2>> names;
        for (const SpriteInstance& i : out)
            names.push_back({i.uv[0], i.uv[1]});
        return names;
    };
    using Names = std::vector<std::array<float, 2>>;
    // Each live sprite goes before the shown static sprite its range names.
    EXPECT_EQ(order({1, 3}), (Names{{205, 140}, {200, 150}, {95, 58}, {100, 50}}));
    EXPECT_EQ(order({0, 0}), (Names{{200, 150}, {100, 50}, {205, 140}, {95, 58}}));
    EXPECT_EQ(order({4, 4}), (Names{{205, 140}, {95, 58}, {200, 150}, {100, 50}}));
    // No touched cell, nothing to draw.
    std::vector<SpriteInstance> out{statics[0]};
    sprites_in_cells(statics, shown, spans, live, {{1, 3}}, MovingCells{}, out);
    EXPECT_TRUE(out.empty());
    // Drawn as indexed triangles, each sprite's two in its strip's order.
    EXPECT_EQ(sprite_quad_indices(2),
              (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    EXPECT_TRUE(sprite_quad_indices(0).empty());
}

TEST(MapDrawPlan, LiveCapacityGrowsInPowersOfTwo) {
    struct Case {
        std::uint64_t capacity, count, want;
    };
    const std::vector<Case> cases{
        {1024, 0, 1024},    {1024, 1024, 1024}, {1024, 1025, 2048},
        {2048, 2049, 4096}, {4096, 10, 4096},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grown_live_capacity(c.capacity, c.count), c.want) << c.count;
    EXPECT_EQ(grown_live_capacity(1024, 1025) * INSTANCE_BYTES, 98304u);
}

TEST(MapDrawPlan, SpritesOnlyFromTheMinimumScale) {
    MapScenery with_tree;
    with_tree.placements.push_back({});
    LiveObjects car;
    car.cars.push_back({});
    LiveObjects smoke;
    smoke.anims.push_back({});
    const MapScenery none;
    EXPECT_TRUE(sprites_drawn(0.1f, with_tree, {}));
    EXPECT_FALSE(sprites_drawn(0.0999f, with_tree, car));
    EXPECT_FALSE(sprites_drawn(std::numeric_limits<float>::quiet_NaN(), with_tree, car));
    EXPECT_FALSE(sprites_drawn(4.0f, none, {}));
    EXPECT_TRUE(sprites_drawn(4.0f, none, car));
    EXPECT_TRUE(sprites_drawn(4.0f, none, smoke));
}

TEST(MapDrawPlan, LiveElevation) {
    // A 2 x 1 map rising along x: corners 0, 10, 20 in both rows.
    const std::vector<std::int16_t> h{0, 10, 20, 0, 10, 20};
    const float s = ELEVATION_SCALE;
    EXPECT_FLOAT_EQ(live_elevation(h, 2, 1, s, 0.5f, 0.5f), 5 * s);
    // On the far edge the height is taken at width - 0.001.
    EXPECT_NEAR(live_elevation(h, 2, 1, s, 2.0f, 0.0f), (10 + 10 * 0.999f) * s, 1e-6f);
    EXPECT_FLOAT_EQ(live_elevation(h, 2, 1, s, -3.0f, 9.0f), 0.0f);
}

TEST(MapDrawPlan, UniformBlock) {
    Camera cam;
    cam.x = 2;
    cam.y = 3;
    cam.zoom = ZOOM_UNIT * 2;
    const Uniforms u = map_uniforms(cam, 640, 480, 7, 123);
    EXPECT_EQ(u.view_proj, cam.view_proj(640, 480));
    EXPECT_EQ(u.light, MAP_LIGHT);
    EXPECT_EQ(u.viewport, (std::array<float, 2>{640, 480}));
    EXPECT_FLOAT_EQ(u.sprite_scale, 2.0f);
    std::array<std::uint8_t, sizeof(Uniforms)> bytes{};
    std::memcpy(bytes.data(), &u, sizeof u);
    std::uint32_t water = 0, anim = 0;
    std::memcpy(&water, bytes.data() + 92, 4);
    std::memcpy(&anim, bytes.data() + 96, 4);
    EXPECT_EQ(water, 7u);
    EXPECT_EQ(anim, 123u);
    for (std::size_t i = 100; i < 112; ++i)
        EXPECT_EQ(bytes[i], 0);
}

TEST(MapDrawPlan, WhichGroundAnimates) {
    TileLook plain;
    plain.ground_present = 1;
    EXPECT_FALSE(look_animates(plain));
    TileLook water = plain;
    water.water_present = 1;
    EXPECT_TRUE(look_animates(water));
    struct Case {
        std::uint32_t overlay;
        bool animates;
    };
    for (const Case c :
         {Case{OVERLAY_GROUND + 3, false}, Case{OVERLAY_ROAD + 1, false},
          Case{OVERLAY_ROAD + 2 + OVERLAY_TURN, false}, Case{OVERLAY_RIVER + 2, true},
          Case{OVERLAY_RIVER + 5 + OVERLAY_TURN, true}, Case{OVERLAY_SHORE, true}}) {
        TileLook look = plain;
        look.overlays[2] = c.overlay;
        EXPECT_EQ(look_animates(look), c.animates) << std::hex << c.overlay;
    }
}

TEST(MapDrawPlan, MergedBoxesCoverTheirBoxesWithoutOverlapping) {
    const std::vector<PixelBox> boxes{{0, 0, 16, 16},   {16, 0, 16, 16},  {0, 16, 48, 16},
                                      {200, 100, 8, 8}, {90, 90, 10, 40}, {95, 120, 30, 10},
                                      {300, 10, 4, 4}};
    for (const std::size_t most :
         {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{9}}) {
        const std::vector<PixelBox> merged = merged_boxes(boxes, most);
        EXPECT_LE(merged.size(), most);
        const auto inside = [](const PixelBox& a, const PixelBox& b) {
            return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width &&
                   a.y + a.height <= b.y + b.height;
        };
        for (const PixelBox& b : boxes)
            EXPECT_TRUE(std::any_of(merged.begin(), merged.end(),
                                    [&](const PixelBox& m) { return inside(b, m); }))
                << most << ": " << b.x << "," << b.y;
        for (std::size_t i = 0; i < merged.size(); ++i)
            for (std::size_t j = i + 1; j < merged.size(); ++j) {
                const PixelBox &a = merged[i], &b = merged[j];
                EXPECT_FALSE(a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
                             b.y < a.y + a.height)
                    << most << ": boxes " << i << " and " << j << " overlap";
            }
    }
    // The two boxes side by side are the cheapest pair: merged first.
    const std::vector<PixelBox> six = merged_boxes(boxes, 6);
    EXPECT_NE(std::find(six.begin(), six.end(), PixelBox{0, 0, 32, 16}), six.end());
}

TEST(MapDrawPlan, AnimatedGroundCellsCoverTheFlaggedTilesOnly) {
    Camera cam;
    cam.x = 8;
    cam.y = 8;
    cam.zoom = ZOOM_UNIT * 0.5f;
    const Mat4 m = cam.view_proj(400, 300);
    std::vector<std::uint8_t> flags(16 * 16, 0);
    EXPECT_TRUE(
        animated_ground_cells(flags, 16, 16, {}, ELEVATION_SCALE, m, 400, 300).boxes.empty());
    // One tile at the view's centre: a few cells round the middle, cut to
    // the view.
    flags[8 * 16 + 8] = 1;
    const MovingCells one = animated_ground_cells(flags, 16, 16, {}, ELEVATION_SCALE, m, 400, 300);
    ASSERT_FALSE(one.boxes.empty());
    EXPECT_LE(one.bounds.x, 200u);
    EXPECT_LE(one.bounds.y, 150u);
    EXPECT_GE(one.bounds.x + one.bounds.width, 200u);
    EXPECT_GE(one.bounds.y + one.bounds.height, 150u);
    EXPECT_LT(std::uint64_t{one.bounds.width} * one.bounds.height, 400u * 300u / 8);
    // A raised tile reaches higher on the screen (GL's y up).
    std::vector<std::int16_t> heights(17 * 17, 0);
    for (const std::size_t c : {8 * 17 + 8, 8 * 17 + 9, 9 * 17 + 8, 9 * 17 + 9})
        heights[c] = 40;
    const MovingCells raised =
        animated_ground_cells(flags, 16, 16, heights, ELEVATION_SCALE, m, 400, 300);
    EXPECT_GT(raised.bounds.y + raised.bounds.height, one.bounds.y + one.bounds.height);
    // Every tile: the whole view, in at most the boxes asked for, each cell
    // inside them touched.
    std::fill(flags.begin(), flags.end(), std::uint8_t{1});
    for (const std::size_t most : {std::size_t{1}, MAX_ANIMATED_BOXES}) {
        const MovingCells all =
            animated_ground_cells(flags, 16, 16, {}, ELEVATION_SCALE, m, 400, 300, most);
        EXPECT_LE(all.boxes.size(), most);
        for (const PixelBox& b : all.boxes)
            EXPECT_TRUE(span_meets_cells(
                SpriteSpan{static_cast<float>(b.x) + 2, static_cast<float>(b.x) + 3,
                           static_cast<float>(b.y) + 2, static_cast<float>(b.y) + 3},
                all));
    }
}

TEST(MapDrawPlan, GroundChunksInView) {
    const std::vector<TileRect> chunks = ground_chunks(130, 64);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[2], (TileRect{128, 0, 130, 64}));
    EXPECT_TRUE(ground_chunks(0, 5).empty());

    // A close view of (100, 100) meets the chunk holding it and no far one.
    Camera cam;
    cam.x = 100;
    cam.y = 100;
    cam.zoom = ZOOM_UNIT;
    const Mat4 m = cam.view_proj(256, 256);
    EXPECT_TRUE(chunk_in_view(m, {64, 64, 128, 128}, 0, 0));
    EXPECT_FALSE(chunk_in_view(m, {0, 0, 64, 64}, 0, 0));
    EXPECT_FALSE(chunk_in_view(m, {192, 192, 256, 256}, 0, 0));
    // Fitted to the view, the whole map is in it.
    const Camera fit = Camera::fit_map(256, 256, 256, 256);
    for (const TileRect& r : ground_chunks(256, 256))
        EXPECT_TRUE(chunk_in_view(fit.view_proj(256, 256), r, 0, 0));
}

TEST(MapDrawPlan, WholePixelShifts) {
    // A 400 x 300 view of (100, 90) on a 200 x 200 map at sprite scale 0.5.
    Camera base;
    base.x = 100;
    base.y = 90;
    base.zoom = ZOOM_UNIT * 0.5f;
    const Uniforms kept = map_uniforms(base, 400, 300, 2, 7);
    struct Case {
        const char* what;
        float pan_x, pan_y;
        float zoom_by = 1.0f;
        std::int32_t turn = 0;
        std::uint32_t anim = 7;
        float depth_offset = 0.0f;  // moves the kept view's depth
        std::optional<std::array<std::int32_t, 2>> shift;
    };
    const std::vector<Case> cases{
        {"pan right and up", 3, 2, 1, 0, 7, 0, std::array{-3, -2}},
        {"pan left and down", -40, -25, 1, 0, 7, 0, std::array{40, 25}},
        {"unmoved", 0, 0, 1, 0, 7, 0, std::array{0, 0}},
        {"half a pixel", 0.5f, 0, 1, 0, 7, 0, std::nullopt},
        {"across the screen", 400, 0, 1, 0, 7, 0, std::nullopt},
        {"zoomed", 3, 2, 1.5f, 0, 7, 0, std::nullopt},
        {"turned", 0, 0, 1, 1, 7, 0, std::nullopt},
        {"animated", 3, 2, 1, 0, 8, 0, std::nullopt},
        {"kept depth outside the range", 3, 2, 1, 0, 7, 0.8f, std::nullopt},
    };
    for (const Case& c : cases) {
        Uniforms from = kept;
        from.view_proj[14] += c.depth_offset;
        Camera cam = base;
        cam.pan_pixels(c.pan_x, c.pan_y);
        cam.zoom_by(c.zoom_by);
        cam.rotate(c.turn);
        const Uniforms now = map_uniforms(cam, 400, 300, 2, c.anim);
        const auto shift = whole_pixel_shift(from, now, 200, 200, -1.0f, 2.0f);
        ASSERT_EQ(shift.has_value(), c.shift.has_value()) << c.what;
        if (!shift) continue;
        EXPECT_EQ((std::array{shift->dx, shift->dy}), *c.shift) << c.what;
        // Placed exactly on the kept pixel grid, within the slack of the
        // camera, with the kept depth offset.
        const Mat4& m = shift->uniforms.view_proj;
        EXPECT_EQ(m[12], from.view_proj[12] + static_cast<float>(shift->dx) * 2.0f / 400) << c.what;
        EXPECT_EQ(m[13], from.view_proj[13] + static_cast<float>(shift->dy) * 2.0f / 300) << c.what;
        EXPECT_LE(std::fabs(m[12] - now.view_proj[12]) * 200, PIXEL_SHIFT_SLACK) << c.what;
        EXPECT_EQ(m[14], from.view_proj[14]) << c.what;
        for (const int k : {0, 1, 2, 4, 5, 6, 8, 9, 10, 15})
            EXPECT_EQ(m[k], now.view_proj[k]) << c.what;
    }
    // A NaN position is no shift.
    Uniforms broken = kept;
    broken.view_proj[12] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(whole_pixel_shift(kept, broken, 200, 200, 0, 0).has_value());
}

TEST(MapDrawPlan, UncoveredStripsAndBoxViews) {
    struct Case {
        std::int32_t dx, dy;
        std::vector<PixelBox> strips;
    };
    const std::vector<Case> cases{
        {3, 2, {{0, 0, 3, 8}, {3, 0, 7, 2}}},
        {-3, -2, {{7, 0, 3, 8}, {0, 6, 7, 2}}},
        {0, -2, {{0, 6, 10, 2}}},
        {4, 0, {{0, 0, 4, 8}}},
        {0, 0, {}},
        {12, 1, {{0, 0, 10, 8}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(uncovered_strips(c.dx, c.dy, 10, 8), c.strips) << c.dx << " " << c.dy;

    // The box's corners land on the corners of the clip square.
    const Mat4 m = half_scale_view(1);
    const PixelBox box{100, 50, 200, 100};
    const Mat4 b = box_view(m, box, 400, 300);
    for (const auto& [px, py, want_x, want_y] :
         {std::array{100.0f, 50.0f, -1.0f, -1.0f}, std::array{300.0f, 150.0f, 1.0f, 1.0f},
          std::array{200.0f, 100.0f, 0.0f, 0.0f}}) {
        const auto [x, z] = ground_at(m, px, py, 400, 300);
        EXPECT_NEAR(b[0] * x + b[8] * z + b[12], want_x, 1e-4f) << px;
        EXPECT_NEAR(b[1] * x + b[9] * z + b[13], want_y, 1e-4f) << py;
    }
}

TEST(MapDrawPlan, TilesOrderedByTerrainVariant) {
    // Tile k's vertices carry k in their position; the looks cycle through
    // plain ground, water, track, an overlay, and track with an overlay.
    const auto tile_of = [](std::uint32_t k) {
        TerrainVertex v;
        v.position = {static_cast<float>(k), 0, 0};
        v.layers = {1, NO_LAYER, NO_LAYER, 0};
        v.overlays = {NO_LAYER, NO_LAYER, NO_LAYER, NO_LAYER};
        switch (k % 5) {
            case 1:
                v.layers[1] = 2;
                break;
            case 2:
                v.layers[2] = 3;
                break;
            case 3:
                v.overlays[3] = OVERLAY_ROAD;
                break;
            case 4:
                v.layers[2] = 3;
                v.overlays[0] = OVERLAY_SHORE;
                break;
            default:
                break;
        }
        return v;
    };
    std::vector<TerrainVertex> vertices;
    for (std::uint32_t k = 0; k < 10; ++k)
        for (int c = 0; c < 4; ++c)
            vertices.push_back(tile_of(k));
    const auto starts = order_tiles_by_variant(vertices);
    EXPECT_EQ(starts,
              (std::array<std::uint32_t, TERRAIN_VARIANTS + 1>{0, 2, 4, 6, 6, 8, 8, 10, 10}));
    // Within a variant the tiles keep their order, and a tile's four
    // vertices stay together.
    const std::vector<float> order{0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
    for (std::size_t t = 0; t < order.size(); ++t)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ(vertices[t * 4 + c].position[0], order[t]) << t;
    for (std::uint32_t v = 0; v < TERRAIN_VARIANTS; ++v)
        for (std::uint32_t t = starts[v]; t < starts[v + 1]; ++t)
            EXPECT_EQ(terrain_parts(vertices[t * 4]), v);
}

}  // namespace
}  // namespace kelbo::render
