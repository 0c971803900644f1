#pragma once
// The map view on GL: the ground mesh textured from the five terrain
// arrays, then the sprites of the current rotation (shadows, then static
// and moving sprites in painter's order) over a depth buffer that only the
// ground writes. Created on the thread whose GL context it draws with, and
// used only there, like the interface renderer.
//
// The ground is uploaded in square chunks, built when they first meet the
// view, and drawn into a texture that is kept while the camera and the scene
// stay unchanged, and so is a layer of the static sprites over it: a frame
// with a still camera then copies that and draws again only the cells the
// moving sprites can touch. A pan by whole pixels moves the kept layers and
// draws only the strips it uncovers. A step of the animation counters draws
// again only the pixels of the ground that animates (water, rivers, shores),
// with the shadows and static sprites over them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "gpu/error.hpp"
#include "gpu/objects.hpp"
#include "gpu/target.hpp"
#include "render/camera.hpp"
#include "render/renderer_plan.hpp"
#include "render/renderer_shaders.hpp"
#include "render/scene/ground_map.hpp"
#include "render/scene/live_objects.hpp"
#include "render/scene/rotation_preparer.hpp"
#include "render/scene/static_sprites.hpp"

namespace kelbo::render {

// The sprites of one rotation, built on first use or taken from those
// prepared meanwhile. The lists stay on the CPU in draw order; the GPU
// receives only the sprites on screen. A new scene marks them unbuilt and
// keeps their storage: the next build of the rotation writes into it (a
// prepared rotation brings lists of its own).
struct RotationCache {
    StaticSprites statics;
    std::vector<std::vector<std::optional<AtlasSprite>>> frames;
    gpu::Texture atlas;
    bool built = false;
    // A prepared rotation's atlas on its way to the GL, a band a frame, so
    // that taking one costs no frame more than the others; the rotation is
    // built once all of it is there.
    std::optional<AtlasUpload> upload;
};

// Static sprites or shadows uploaded for one view: the indices of those on
// screen, and a buffer holding them in that order.
struct ShownSprites {
    std::vector<std::uint32_t> indices;
    gpu::Buffer buffer;
    std::uint64_t capacity = 0;  // in instances
};

// Sprites uploaded as four vertices each, every vertex with the sprite's
// attributes, and drawn as indexed triangles: software GL runs an instanced
// draw once per instance, so a list of sprites costs it far more that way.
struct QuadSprites {
    gpu::VertexArray layout;
    gpu::Buffer vertices;
    gpu::Buffer indices;
    std::uint64_t capacity = 0;  // in sprites
    std::uint32_t count = 0;
    std::vector<SpriteInstance> scratch;
};

// One uploaded square of the ground mesh.
struct GroundChunk {
    gpu::VertexArray layout;
    gpu::Buffer vertices;
    std::uint32_t index_count = 0;
    // The tiles are ordered by the terrain variant they need: where each
    // variant's tiles start, then the tile count.
    std::array<std::uint32_t, TERRAIN_VARIANTS + 1> variant_starts{};
    std::uint64_t last_frame = 0;  // the frame that last drew it
};

// What the last frame did, for tests and measurements.
struct MapFrameStats {
    bool sprites = false;
    // The rotation's sprites were first needed by this frame: built by it,
    // or taken ready from those prepared since the scene came.
    bool sprites_built = false;
    bool sprites_prepared = false;
    // A prepared rotation taken ahead, its atlas uploaded, by this frame:
    // one a frame, so that a turn of the view finds its sprites on the GPU.
    std::optional<std::uint8_t> rotation_adopted;
    // The prepared rotation whose atlas this frame sent a band of.
    std::optional<std::uint8_t> atlas_uploading;
    bool ground_redrawn = false;
    // The kept ground moved by whole pixels and only the uncovered strips
    // drawn: by how much, and those strips.
    std::optional<PixelShift> ground_shift;
    std::vector<PixelBox> strips_drawn;
    // Only the animation counters moved on: the boxes of the animated
    // ground drawn again, with what lies over it (none: the view shows no
    // animated ground, and nothing was drawn).
    bool animation_step = false;
    std::vector<PixelBox> animated_boxes;
    bool shadows_redrawn = false;  // into the shadow layer
    std::uint32_t chunks_drawn = 0;
    std::uint32_t chunks_built = 0;
    std::uint32_t chunks_streamed = 0;  // built for this frame only, over the budget
    std::size_t chunks_resident = 0;
    std::vector<SpriteDraw> sprite_draws;  // after the shadows
    // Static sprites and shadows given to the GPU: those that reach into
    // the view, chosen again only when the view changed.
    std::uint32_t statics_drawn = 0;
    std::uint32_t shadows_drawn = 0;
    // The static and live sprites drawn again inside the moving box.
    std::uint32_t box_sprites = 0;
    bool sprites_chosen = false;
    bool statics_redrawn = false;
    // The pixels drawn again for the moving sprites over the kept layers:
    // those of the cells inside the box.
    std::optional<PixelBox> moving_box;
    std::vector<PixelBox> moving_cells;
};

// The bytes of a prepared rotation's atlas sent to the GL a frame at most.
inline constexpr std::uint64_t DEFAULT_ATLAS_UPLOAD_BUDGET = std::uint64_t{8} << 20;

// Uploaded ground chunks kept at most (about 1 MB each), the least recently
// drawn released first.
inline constexpr std::size_t DEFAULT_CHUNK_BUDGET = 256;

class MapRenderer {
  public:
    // Needs a current GL context. `format` is the format of the targets it
    // draws into. Depth runs 0..1 through glClipControl where the context
    // has it, unless `clip_control` is false; else the shaders map it to
    // -1..1 (the same pixels). Error: a program that does not build, or GL
    // failing while the resources are made.
    static std::expected<MapRenderer, gpu::Error> create(gpu::TextureFormat format,
                                                         std::uint32_t width, std::uint32_t height,
                                                         SharedScene scene,
                                                         bool clip_control = true);

    // Follows a new surface size; a zero side or the current size changes
    // nothing.
    void resize(std::uint32_t width, std::uint32_t height);
    // Takes a newly built scene into use: its ground chunks and the sprites
    // of every rotation are built again on demand.
    void upload_terrain(SharedScene scene);

    // previous = current = the snapshot, blend 1: nothing glides.
    void set_live_objects(LiveObjects snapshot);
    // previous = the old current, current = the snapshot, blend 0.
    void push_live_objects(LiveObjects snapshot);
    // Clamped to 0..1.
    void set_blend(float factor);

    // Draws the map view into the target (over all of it, cleared first).
    void draw(const gpu::Target& target, const Camera& camera);

    // Set by the caller before each draw: ocean frame 0..15 and the free
    // running animation counter.
    std::uint32_t water_frame = 0;
    std::uint32_t anim = 0;

    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    float blend() const { return blend_; }
    const LiveObjects& previous() const { return previous_; }
    const LiveObjects& current() const { return current_; }
    std::uint64_t live_capacity() const { return live_capacity_; }
    bool rotation_cached(std::uint8_t rotation) const {
        return rotation_caches_[rotation & 3].built;
    }
    GLuint depth_texture() const { return depth_.get(); }
    const MapFrameStats& last_frame() const { return stats_; }
    bool depth_zero_to_one() const { return zero_to_one_; }
    const SharedScene& scene() const { return scene_; }
    // Whether unchanged layers are kept between frames (the default), or
    // every frame is drawn whole; the pixels are the same.
    void keep_unchanged_layers(bool keep) { keep_layers_ = keep; }
    // Whether the other rotations' sprites, prepared in the background
    // once a frame of the scene has drawn sprites, are all ready; and a wait
    // for that (for tests and measurements).
    bool rotations_prepared() const { return !preparer_ || preparer_->finished(); }
    void wait_for_rotations() const {
        if (preparer_) preparer_->wait();
    }
    // At most this many ground chunks stay uploaded (at least 1); a view
    // that meets more draws the rest from one chunk refilled each time.
    void set_chunk_budget(std::size_t chunks) { chunk_budget_ = std::max<std::size_t>(chunks, 1); }
    // At most this many bytes of a prepared rotation's atlas go to the GL
    // a frame (at least a row of it).
    void set_atlas_upload_budget(std::uint64_t bytes) { atlas_upload_budget_ = bytes; }

  private:
    MapRenderer() = default;
    void make_surfaces();
    // The ground and, with a cache, the shadows: over the whole layer, or
    // only inside the given boxes.
    // The shadows go through their own layer, drawn again whole unless it
    // shows the kept view (`shadows_kept_`), and then laid over the ground.
    // The terrain alone, false where the scene has none (and then no
    // shadows are laid either).
    // `keep_background`: the boxes' colour is not cleared, only their depth.
    bool draw_terrain(const Uniforms& uniforms, std::span<const PixelBox> boxes,
                      bool keep_background = false);
    // `layer_current`: the shadow layer already shows the view inside the
    // boxes, and only the ground under it was drawn again (so only over
    // that ground are they laid).
    void lay_shadows(const RotationCache* cache, std::span<const PixelBox> boxes,
                     bool layer_current = false);
    // The animated ground drawn again where it shows, with the shadows over
    // it and, when that layer is kept, the static sprites' layer there.
    void animate_ground(const RotationCache* cache, const Uniforms& uniforms);
    void draw_shadow_layer(const RotationCache& cache, std::span<const PixelBox> boxes);
    // Moves the ground layer (colour and depth) and, when `statics` is set,
    // the static sprites' layer by the shift.
    void shift_layers(const PixelShift& shift, bool statics);
    void make_sprite_surfaces();
    void make_spare_surfaces();
    void attach_depth();
    // The shown layer with the moving cells of the frame's own colour over
    // it, into `present_`: for a target that takes no plain copy.
    void compose_frame(GLuint shown_texture);
    GLuint terrain_program(std::uint32_t parts);
    RotationCache& rotation_cache(std::uint8_t rotation);
    void begin_preparation(std::uint8_t shown);
    void adopt_prepared();
    void prepare_live(const RotationCache& cache, std::uint8_t rotation);
    void begin_sprites(GLuint framebuffer, const RotationCache& cache);
    void end_sprites();
    void draw_statics_and_live(bool live);
    // The moving sprites and the static ones among them inside the box, in
    // the cells they can touch, into the frame's own colour.
    void draw_moving_cells(const RotationCache& cache, const Uniforms& uniforms,
                           const PixelBox& box);
    // The sprites that meet the cells, by one call.
    void draw_sprites_in_cells(const RotationCache& cache, const MovingCells& cells);
    // Copies a box of one layer's colour into another, moved by dx, dy.
    void copy_colour(GLuint from_texture, GLuint from_fb, GLuint to_texture, GLuint to_fb,
                     const PixelBox& box, std::int32_t dx = 0, std::int32_t dy = 0);
    void choose_sprites(const RotationCache& cache, const Uniforms& uniforms,
                        std::uint8_t rotation);
    void fill_chunk(GroundChunk& chunk, std::size_t index) const;
    const GroundChunk& chunk_for_frame(std::size_t index);

    LiveObjects previous_;
    LiveObjects current_;
    LivePlan live_;
    std::array<RotationCache, 4> rotation_caches_;
    DepthItems depth_items_;  // the order of a rotation's placements, kept for the next
    // The other rotations of the scene, begun after its first frame with
    // sprites; a new scene stops them (their thread left to end, on its own
    // copy of the old scene), and the renderer going joins the thread.
    std::unique_ptr<RotationPreparer> preparer_;
    bool preparation_begun_ = false;
    SharedScene scene_;
    gpu::TextureFormat format_ = gpu::TextureFormat::Rgba8Srgb;

    // The terrain program of each variant, built when first needed; the
    // one with every lookup (TERRAIN_ALL) from the start.
    std::array<gpu::Program, TERRAIN_VARIANTS> terrain_programs_;
    std::string terrain_vertex_source_;
    bool one_probe_ = false;
    gpu::Program sprites_program_;
    gpu::Program shadows_program_;
    gpu::VertexArray shadows_layout_;  // no attributes
    gpu::Sampler terrain_sampler_;
    gpu::Sampler sprite_sampler_;
    gpu::Buffer uniforms_;
    std::array<gpu::Texture, 5> terrain_arrays_;
    gpu::Buffer terrain_indices_;  // the index pattern of a whole chunk
    gpu::VertexArray sprite_layout_;
    gpu::Buffer live_buffer_;
    std::uint64_t live_capacity_ = 0;
    ShownSprites shown_statics_;
    ShownSprites shown_shadows_;
    std::vector<SpriteSpan> shown_spans_;    // of the shown static sprites
    std::vector<std::uint32_t> live_among_;  // live insertion points among them
    // The sprites that can draw into the moving box, merged in painter's
    // order and drawn by one call.
    std::vector<SpriteInstance> box_sprites_;
    QuadSprites box_quads_;
    std::optional<Uniforms> shown_for_;  // the view they were chosen for
    // Per tile of the scene, whether its ground animates; the cells of the
    // view that ground covers, for the view they were found for (the
    // counters at 0); and the static sprites drawn again over it.
    std::vector<std::uint8_t> animated_tiles_;
    MovingCells animated_cells_;
    std::optional<Uniforms> animated_for_;
    QuadSprites animated_quads_;

    // Ground chunks by index into `chunks_`.
    std::vector<TileRect> chunks_;
    std::unordered_map<std::size_t, GroundChunk> resident_;
    std::size_t chunk_budget_ = DEFAULT_CHUNK_BUDGET;
    std::uint64_t atlas_upload_budget_ = DEFAULT_ATLAS_UPLOAD_BUDGET;
    GroundChunk streamed_;  // refilled for each chunk drawn over the budget
    float ground_min_y_ = 0.0f;
    float ground_max_y_ = 0.0f;

    // The kept layers (the ground with the shadows, that with the static
    // sprites) and the frame's own colour, over one depth texture.
    gpu::Texture colour_;
    gpu::Texture depth_;
    gpu::Framebuffer frame_;
    gpu::Texture ground_colour_;
    gpu::Framebuffer ground_;
    gpu::Texture kept_colour_;
    gpu::Framebuffer kept_;
    // What a shift copies the ground and the static sprites' layer into
    // before the two trade places with them.
    gpu::Texture spare_colour_;
    gpu::Texture spare_depth_;
    gpu::Framebuffer spare_;
    gpu::Texture kept_spare_colour_;
    gpu::Framebuffer kept_spare_;
    // The shadows composed alone (linear, premultiplied, in half floats),
    // over the ground's depth: black shadows blended one by one over the
    // ground give the same as their composition laid over it once, so the
    // layer is kept while the view stays, while the ground below it is
    // drawn again for its animation.
    gpu::Texture shadow_colour_;
    gpu::Framebuffer shadow_;
    gpu::Texture shadow_spare_colour_;
    gpu::Framebuffer shadow_spare_;
    bool shadows_kept_ = false;
    // The frame put together for a target that takes only a blit, made by
    // the first such frame with moving sprites.
    gpu::Texture present_colour_;
    gpu::Framebuffer present_;
    std::optional<Uniforms> ground_drawn_;  // what the kept ground shows
    bool ground_shadows_ = false;           // with the shadows
    bool statics_kept_ = false;             // the static sprites' layer is up to date
    bool keep_layers_ = true;

    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    float blend_ = 1.0f;
    bool zero_to_one_ = false;  // depth 0..1 through glClipControl
    bool copy_image_ = false;   // glCopyImageSubData
    std::uint64_t frame_count_ = 0;
    MapFrameStats stats_;
};

}  // namespace kelbo::render
