#pragma once
// What one map frame draws, worked out on the CPU: which sprites are drawn
// at all, the painter's order of the static sprites (depth keys), the moving
// sprites merged into it, the instanced draw calls that result, the growth
// of the live instance buffer, the uniform block, and which ground chunks
// meet the view. Nothing here touches the GPU.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "render/atlas.hpp"
#include "render/camera.hpp"
#include "render/renderer_shaders.hpp"
#include "render/scene/live_objects.hpp"
#include "render/scene/mesh.hpp"
#include "render/scene/scene.hpp"

namespace kelbo::render {

// Below this sprite scale (zoom / ZOOM_UNIT) only the terrain is drawn.
inline constexpr float SPRITE_MIN_SCALE = 0.1f;
// Towards the light, y up: normalize(-0.3, 0.7, -0.65).
inline constexpr std::array<float, 4> MAP_LIGHT{-0.29962572f, 0.69912666f, -0.64918900f, 0.0f};
inline constexpr std::array<float, 4> MAP_CLEAR_COLOUR{0.02f, 0.03f, 0.05f, 1.0f};
// Animated objects are drawn after static sprites at the same place.
inline constexpr float SMOKE_KEY_OFFSET = -0.3f;
inline constexpr float LIVE_CAR_SHADE = 1.0f;
// Negative: translucent and untinted.
inline constexpr float SMOKE_SHADE = -1.0f;
inline constexpr std::uint64_t INSTANCE_BYTES = sizeof(SpriteInstance);
inline constexpr std::uint64_t LIVE_INITIAL_CAPACITY = 1024;
// The ground mesh is uploaded and drawn in squares of this many tiles a side.
inline constexpr std::uint64_t GROUND_CHUNK_TILES = 64;

// The uniform block both map programs read (std140, 112 bytes).
struct Uniforms {
    Mat4 view_proj{};
    std::array<float, 4> light{};
    std::array<float, 2> viewport{};
    float sprite_scale = 0.0f;
    std::uint32_t water_frame = 0;
    std::uint32_t anim = 0;
    std::array<std::uint32_t, 3> padding{};
    friend bool operator==(const Uniforms&, const Uniforms&) = default;
};
static_assert(sizeof(Uniforms) == 112);
static_assert(offsetof(Uniforms, light) == 64);
static_assert(offsetof(Uniforms, viewport) == 80);
static_assert(offsetof(Uniforms, water_frame) == 92);
static_assert(offsetof(Uniforms, anim) == 96);

Uniforms map_uniforms(const Camera& camera, std::uint32_t width, std::uint32_t height,
                      std::uint32_t water_frame, std::uint32_t anim);

// Whether the frame draws sprites: a scale of at least SPRITE_MIN_SCALE and
// something to show (a placement, a car or an animated object).
bool sprites_drawn(float scale, const MapScenery& scenery, const LiveObjects& current);

// Larger keys lie farther from the viewer: x * s - z * c for the
// rotation's axis.
struct DepthAxis {
    float s = 0.0f;
    float c = 0.0f;
};
DepthAxis depth_axis(std::uint8_t rotation);
inline float depth_key(float x, float z, DepthAxis axis) {
    return x * axis.s - z * axis.c;
}
float depth_key(float x, float z, std::uint8_t rotation);

// Orders the instances by depth key, largest first, comparing the keys by
// their IEEE total order (so that no key value, NaN included, can break the
// sort) and keeping equal keys in their order (at most 2^32 instances).
// Returns the sorted keys.
std::vector<float> sort_by_depth(std::vector<SpriteInstance>& instances, std::uint8_t rotation);

// The height of a live object's ground point in world units, from the
// (width + 1) x (height + 1) corner heights; the point is clamped into the map.
float live_elevation(std::span<const std::int16_t> heights, std::uint64_t width,
                     std::uint64_t height, float elevation_scale, float x, float y);

// The moving sprites of a frame in draw order, and per sprite the number of
// static sprites drawn before it (never decreasing).
struct LivePlan {
    std::vector<SpriteInstance> instances;
    std::vector<std::uint32_t> ranges;
};

// The frame of a car's sprite for a direction at a rotation, or none.
std::optional<std::size_t> car_frame_index(std::uint8_t direction, std::uint8_t rotation,
                                           std::size_t frames);

struct LiveInputs {
    const MapScenery& scenery;
    // The rotation's frames per source.
    const std::vector<std::vector<std::optional<AtlasSprite>>>& frames;
    // The static keys in draw order (descending).
    std::span<const float> keys;
    std::span<const std::int16_t> heights;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    float elevation_scale = ELEVATION_SCALE;
};

LivePlan plan_live_sprites(const LiveInputs& in, const LiveObjects& previous,
                           const LiveObjects& current, float blend, std::uint8_t rotation);

// One instanced draw of the sprite program: instances first..end of the
// static or the live buffer.
struct SpriteDraw {
    bool live = false;
    std::uint32_t first = 0;
    std::uint32_t end = 0;
    friend bool operator==(const SpriteDraw&, const SpriteDraw&) = default;
};

// The static and live draws after the shadows, in order: static sprites up
// to each run of live sprites that share an insertion point, the run, and
// the static rest.
std::vector<SpriteDraw> sprite_draws(std::span<const std::uint32_t> live_ranges,
                                     std::uint32_t static_count);

// The depth keys between which static sprites can show in the view: the
// view's vertical axis runs along the depth axis on the ground, so the
// sprites on screen are one run of the depth order. `extent_px` is how far
// a sprite reaches from its anchor, up or down, in native pixels; the ground
// lies between min_y and max_y. None when the view is not of that kind.
struct KeyWindow {
    float nearest = 0.0f;   // smallest key that can show
    float farthest = 0.0f;  // largest
};
std::optional<KeyWindow> view_key_window(const Mat4& view_proj, std::uint8_t rotation,
                                         std::uint32_t viewport_height, float sprite_scale,
                                         float extent_px, float min_y, float max_y);

// The instances of descending `keys` inside the window: first..end.
std::pair<std::uint32_t, std::uint32_t> keys_in_window(std::span<const float> keys,
                                                       const std::optional<KeyWindow>& window);

// The instances first..end of a list whose quads reach into the viewport
// (with a pixel to spare for the anchor's snapping), as indices in order: a
// sprite wholly off the screen draws nothing, so leaving it out keeps the
// picture and the painter's order of the rest.
std::vector<std::uint32_t> sprites_on_screen(std::span<const SpriteInstance> instances,
                                             std::uint32_t first, std::uint32_t end,
                                             const Mat4& view_proj, std::uint32_t width,
                                             std::uint32_t height, float sprite_scale);

// A rectangle of whole pixels, GL's y up (row 0 at the bottom).
struct PixelBox {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// A view that differs from the kept one only by a move of whole pixels:
// the kept layers are moved along and only the pixels the move uncovers are
// drawn. A pan also moves the eye along the view axis, which moves every
// depth by one amount; the kept depth offset stays, so that the moved depth
// buffer and what is drawn beside it agree.
struct PixelShift {
    std::int32_t dx = 0;  // pixels right
    std::int32_t dy = 0;  // pixels up
    // The view to draw with: the new one placed exactly dx, dy pixels from
    // the kept one (it differs from the camera by under PIXEL_SHIFT_SLACK).
    Uniforms uniforms;
};
inline constexpr float PIXEL_SHIFT_SLACK = 1.0f / 32.0f;

// None when more than the position changed, the move is not whole pixels
// (within the slack) or spans the screen, or the ground's box (x 0..map
// width, y min_y..max_y, z 0..map height) would not lie inside the depth
// range with the camera's depth offset and with the kept one alike.
std::optional<PixelShift> whole_pixel_shift(const Uniforms& kept, const Uniforms& now,
                                            std::uint64_t map_width, std::uint64_t map_height,
                                            float min_y, float max_y);

// The pixels a shift by dx, dy uncovers: a band of columns and one of rows
// beside it, those that are not empty.
std::vector<PixelBox> uncovered_strips(std::int32_t dx, std::int32_t dy, std::uint32_t width,
                                       std::uint32_t height);

// The view narrowed to a box of its pixels (the box fills the clip square),
// to find what meets the box.
Mat4 box_view(const Mat4& view_proj, const PixelBox& box, std::uint32_t width,
              std::uint32_t height);

// The pixels every quad of the list that reaches the viewport can touch
// (with the margin of `sprites_on_screen`), inside the viewport; none when
// no quad reaches it.
std::optional<PixelBox> sprites_box(std::span<const SpriteInstance> instances,
                                    const Mat4& view_proj, std::uint32_t width,
                                    std::uint32_t height, float sprite_scale);

// The screen pixels a sprite's quad spans, GL's y up, before its anchor is
// snapped to the pixel grid.
struct SpriteSpan {
    float x0 = 0.0f;
    float x1 = 0.0f;
    float y0 = 0.0f;
    float y1 = 0.0f;
};
SpriteSpan sprite_span(const SpriteInstance& s, const Mat4& view_proj, float width, float height,
                       float sprite_scale);
// The spans of the instances `shown` (indices into `instances`), in order.
std::vector<SpriteSpan> sprite_spans(std::span<const SpriteInstance> instances,
                                     std::span<const std::uint32_t> shown, const Mat4& view_proj,
                                     std::uint32_t width, std::uint32_t height, float sprite_scale);
// Whether a quad of that span can touch a pixel of the box (with the margin
// of `sprites_on_screen`); never for NaN.
bool span_meets_box(const SpriteSpan& span, const PixelBox& box);

// The moving sprites' pixels are redrawn in square cells of this many pixels
// on a grid from pixel (0, 0); a multiple of the software rasteriser's 4 x 4
// blocks, so that a cell left out costs it nothing.
inline constexpr std::uint32_t MOVING_CELL = 16;

// The cells inside a box that the quads of a list can touch (with the margin
// of `sprites_on_screen`).
struct MovingCells {
    // The grid's first cell column and row, counted from pixel (0, 0), and
    // its size in cells; per cell, row-major, whether a quad touches it.
    std::uint32_t first_column = 0;
    std::uint32_t first_row = 0;
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::vector<std::uint8_t> touched;
    // The touched cells cut to the box: each row of cells in runs, runs of
    // the same columns in successive rows merged into one rectangle. They
    // start in ascending rows, and never overlap.
    std::vector<PixelBox> boxes;
    PixelBox bounds;  // of the boxes
};
MovingCells moving_cells(std::span<const SpriteInstance> instances, const Mat4& view_proj,
                         std::uint32_t width, std::uint32_t height, float sprite_scale,
                         const PixelBox& box);

// Whether a quad of that span can touch a touched cell; never for NaN.
bool span_meets_cells(const SpriteSpan& span, const MovingCells& cells);

// Whether a tile's ground changes with the animation counters: water under
// it, or a river or shore over it.
bool look_animates(const TileLook& look);

// The animated ground's pixels are drawn again in at most this many boxes:
// each box draws every ground chunk, shadow and static sprite that meets it,
// so a few larger boxes cost less than many that fit closely.
inline constexpr std::size_t MAX_ANIMATED_BOXES = 4;

// The cells of the whole view (the grid of MOVING_CELL from pixel (0, 0))
// that the ground of the tiles flagged in `animated` (row-major, one per
// tile) can cover, the corners at their heights ((width + 1) x (height + 1),
// or flat where absent). Their boxes are merged into at most `max_boxes`,
// and every cell of a box counts as touched, so that what meets a box is
// what meets the cells.
MovingCells animated_ground_cells(std::span<const std::uint8_t> animated, std::uint64_t map_width,
                                  std::uint64_t map_height, std::span<const std::int16_t> heights,
                                  float elevation_scale, const Mat4& view_proj, std::uint32_t width,
                                  std::uint32_t height, std::size_t max_boxes = MAX_ANIMATED_BOXES);

// Boxes merged, two at a time, into one covering both, until at most
// `max_boxes` are left (at least one), each time the pair whose cover adds the
// fewest pixels; then any that overlap, until none does.
std::vector<PixelBox> merged_boxes(std::vector<PixelBox> boxes, std::size_t max_boxes);

// Every sprite that can draw into the touched cells, static and live in one
// list in painter's order, to be drawn by one call: the static sprites
// `shown` (indices into `statics`, their spans in `spans`) whose quads meet
// a touched cell, with each live sprite placed before the shown static sprite
// its insertion point `ranges` (among `shown`) names. The sprites left out
// draw only outside the cells, so inside them the pixels are those of every
// sprite drawn. `out` is cleared first; no touched cell gives no sprites.
void sprites_in_cells(std::span<const SpriteInstance> statics, std::span<const std::uint32_t> shown,
                      std::span<const SpriteSpan> spans, std::span<const SpriteInstance> live,
                      std::span<const std::uint32_t> ranges, const MovingCells& cells,
                      std::vector<SpriteInstance>& out);

// The indices that draw `sprites` sprites of four vertices each (sprite k
// at vertices 4k..4k+3) as triangles: per sprite (4k, 4k+1, 4k+2) and
// (4k+2, 4k+1, 4k+3), the two triangles its 4-vertex strip is made of, in
// the strip's own vertex order.
std::vector<std::uint32_t> sprite_quad_indices(std::uint32_t sprites);

// The live sprites' insertion points among the whole static list, turned into
// insertion points among the static sprites `shown` (ascending indices).
std::vector<std::uint32_t> ranges_among(std::span<const std::uint32_t> ranges,
                                        std::span<const std::uint32_t> shown);

// The live buffer's capacity (in instances) after a frame of `count` live
// sprites: the smallest power of two not below it, never less than before.
std::uint64_t grown_live_capacity(std::uint64_t capacity, std::uint64_t count);

// The terrain variant a tile needs (a mask of TERRAIN_WITH_*), from its
// first vertex.
std::uint32_t terrain_parts(const TerrainVertex& v);

// Orders the tiles of a mesh (four vertices each, drawn by the shared index
// pattern) by the variant each needs, keeping their order within one, and
// returns where each variant's tiles start, then the tile count.
std::array<std::uint32_t, TERRAIN_VARIANTS + 1> order_tiles_by_variant(
    std::vector<TerrainVertex>& vertices);

// The chunk rectangles of a map, row-major.
std::vector<TileRect> ground_chunks(std::uint64_t width, std::uint64_t height);

// Whether a box of tiles whose ground lies between min_y and max_y (world
// units) may show in the view.
bool chunk_in_view(const Mat4& view_proj, TileRect rect, float min_y, float max_y);

}  // namespace kelbo::render
