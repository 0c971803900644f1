#include "render/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "gpu/program.hpp"
#include "render/renderer_gl.hpp"
#include "render/renderer_shaders.hpp"

namespace kelbo::render {

std::expected<MapRenderer, gpu::Error> MapRenderer::create(gpu::TextureFormat format,
                                                           std::uint32_t width,
                                                           std::uint32_t height, SharedScene scene,
                                                           bool clip_control) {
    MapRenderer r;
    r.format_ = format;
    r.zero_to_one_ =
        clip_control && (epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control"));
    r.copy_image_ = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    const bool anisotropic = (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                              epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) &&
                             !software_rasteriser();
    const MapShaderSources sources = map_shader_sources(r.zero_to_one_, !anisotropic);
    r.one_probe_ = !anisotropic;
    r.terrain_vertex_source_ = sources.terrain_vertex;
    auto terrain = terrain_with_units(sources.terrain_vertex, sources.terrain_fragment);
    if (!terrain) return std::unexpected(terrain.error());
    r.terrain_programs_[TERRAIN_ALL] = std::move(*terrain);
    auto sprites = map_program(sources.sprites_vertex, sources.sprites_fragment, "sprites");
    if (!sprites) return std::unexpected(sprites.error());
    r.sprites_program_ = std::move(*sprites);
    glUseProgram(r.sprites_program_.get());
    glUniform1i(glGetUniformLocation(r.sprites_program_.get(), "atlas"), 0);
    auto shadows = map_program(sources.shadows_vertex, sources.shadows_fragment, "shadow layer");
    if (!shadows) return std::unexpected(shadows.error());
    r.shadows_program_ = std::move(*shadows);
    glUseProgram(r.shadows_program_.get());
    glUniform1i(glGetUniformLocation(r.shadows_program_.get(), "shadows"), 0);
    r.shadows_layout_ = gpu::make_vertex_array("shadow layer");
    glUseProgram(0);

    r.terrain_sampler_ = gpu::make_sampler("terrain sampler");
    const GLuint ts = r.terrain_sampler_.get();
    glSamplerParameteri(ts, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(ts, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameteri(ts, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(ts, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(ts, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameterf(ts, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(ts, GL_TEXTURE_MAX_LOD, 32.0f);
    if (anisotropic) {
        GLfloat most = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &most);
        glSamplerParameterf(ts, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(MAX_ANISOTROPY, most));
    }
    r.sprite_sampler_ = gpu::make_sampler("sprite sampler");
    const GLuint ss = r.sprite_sampler_.get();
    glSamplerParameteri(ss, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(ss, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(ss, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(ss, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameterf(ss, GL_TEXTURE_MIN_LOD, 0.0f);
    glSamplerParameterf(ss, GL_TEXTURE_MAX_LOD, 32.0f);

    r.uniforms_ = gpu::make_buffer("uniforms");
    glBindBuffer(GL_UNIFORM_BUFFER, r.uniforms_.get());
    glBufferData(GL_UNIFORM_BUFFER, sizeof(Uniforms), nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    const TerrainSheets none;
    const TerrainSheets& sheets = scene && scene->sheets ? *scene->sheets : none;
    const std::array<const std::vector<TextureLayer>*, 5> lists{
        &sheets.ground, &sheets.ocean, &sheets.track, &sheets.river_and_road, &sheets.beach};
    for (std::size_t i = 0; i < lists.size(); ++i)
        r.terrain_arrays_[i] = terrain_array(*lists[i], TERRAIN_ARRAY_LABELS[i]);

    // Chunks list their tiles row-major, so every chunk draws a prefix of
    // the index pattern of a whole one.
    std::vector<std::uint32_t> pattern;
    pattern.reserve(GROUND_CHUNK_TILES * GROUND_CHUNK_TILES * 6);
    for (std::uint32_t t = 0; t < GROUND_CHUNK_TILES * GROUND_CHUNK_TILES; ++t)
        for (std::uint32_t k : {0u, 2u, 1u, 1u, 2u, 3u})
            pattern.push_back(t * 4 + k);
    r.terrain_indices_ = filled_buffer(GL_ELEMENT_ARRAY_BUFFER, pattern, "terrain indices");

    r.sprite_layout_ = gpu::make_vertex_array("sprites");
    glBindVertexArray(r.sprite_layout_.get());
    for (GLuint loc = 0; loc < 4; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    r.live_capacity_ = LIVE_INITIAL_CAPACITY;
    r.live_buffer_ = gpu::make_buffer("live instances");
    glBindBuffer(GL_ARRAY_BUFFER, r.live_buffer_.get());
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(r.live_capacity_ * INSTANCE_BYTES),
                 nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    r.width_ = std::max<std::uint32_t>(width, 1);
    r.height_ = std::max<std::uint32_t>(height, 1);
    r.make_surfaces();
    r.preparer_ = std::make_unique<RotationPreparer>();
    r.upload_terrain(std::move(scene));
    if (auto checked = gpu::check_gl("creating the map renderer"); !checked)
        return std::unexpected(checked.error());
    return r;
}

void MapRenderer::make_surfaces() {
    // One depth texture serves all three layers: only the ground writes it.
    depth_ = surface_texture(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, width_, height_,
                             "depth");
    const auto colour = [&](std::string_view label) {
        return surface_texture(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, width_, height_, label);
    };
    colour_ = colour("map");
    frame_ = surface_framebuffer(colour_.get(), depth_.get(), "map");
    ground_colour_ = colour("ground view");
    ground_ = surface_framebuffer(ground_colour_.get(), depth_.get(), "ground view");
    // The static sprites' and the shadows' layers are made by the first frame
    // with sprites, the layers a moved view is copied into by the first move:
    // a view of bare ground, or a still one, never needs them.
    kept_colour_ = {};
    kept_ = {};
    shadow_colour_ = {};
    shadow_ = {};
    spare_depth_ = {};
    spare_colour_ = {};
    spare_ = {};
    kept_spare_colour_ = {};
    kept_spare_ = {};
    shadow_spare_colour_ = {};
    shadow_spare_ = {};
    present_colour_ = {};
    present_ = {};
    shadows_kept_ = false;
    ground_drawn_.reset();
    statics_kept_ = false;
}

void MapRenderer::resize(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return;
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    make_surfaces();
}

void MapRenderer::upload_terrain(SharedScene scene) {
    // A scene of the same map keeps what it shares with the old one: the
    // sprites of every rotation when the static sprites are the same, and
    // each uploaded ground chunk whose tiles look the same.
    const SharedScene old = std::move(scene_);
    scene_ = std::move(scene);
    const bool sprites_kept = old && scene_ && same_sprites(*old, *scene_);
    const bool same_map = old && scene_ && old->width == scene_->width &&
                          old->height == scene_->height && old->sheets == scene_->sheets;
    if (same_map) {
        std::erase_if(resident_, [&](const auto& chunk) {
            return !same_ground(*old, *scene_, chunks_[chunk.first]);
        });
    } else {
        resident_.clear();
        chunks_ = scene_ ? ground_chunks(scene_->width, scene_->height) : std::vector<TileRect>{};
    }
    const bool ground_kept =
        same_map && old->looks == scene_->looks && old->heights == scene_->heights;
    if (!sprites_kept) {
        // The old scene's preparation is dropped before anything of the new is taken.
        if (preparer_) preparer_->stop();
        preparation_begun_ = false;
        for (RotationCache& cache : rotation_caches_) {
            cache.built = false;
            cache.upload.reset();
        }
        shown_for_.reset();
        shadows_kept_ = false;
    }
    if (!ground_kept) {
        ground_drawn_.reset();
        shadows_kept_ = false;
    }
    if (!ground_kept || !sprites_kept) statics_kept_ = false;
    if (!ground_kept) {
        animated_for_.reset();
        animated_tiles_.clear();
        if (scene_) {
            animated_tiles_.reserve(scene_->looks.size());
            for (const TileLook& look : scene_->looks)
                animated_tiles_.push_back(look_animates(look) ? 1 : 0);
        }
    }
    ground_min_y_ = 0.0f;
    ground_max_y_ = 0.0f;
    if (scene_) {
        const auto [lo, hi] = std::minmax_element(scene_->heights.begin(), scene_->heights.end());
        if (lo != scene_->heights.end()) {
            ground_min_y_ = std::min(0.0f, static_cast<float>(*lo) * scene_->elevation_scale);
            ground_max_y_ = std::max(0.0f, static_cast<float>(*hi) * scene_->elevation_scale);
        }
    }
}

void MapRenderer::set_live_objects(LiveObjects snapshot) {
    previous_ = snapshot;
    current_ = std::move(snapshot);
    blend_ = 1.0f;
}

void MapRenderer::push_live_objects(LiveObjects snapshot) {
    previous_ = std::move(current_);
    current_ = std::move(snapshot);
    blend_ = 0.0f;
}

void MapRenderer::set_blend(float factor) {
    // fmax gives 0 for NaN.
    blend_ = std::fmin(std::fmax(factor, 0.0f), 1.0f);
}

void MapRenderer::fill_chunk(GroundChunk& chunk, std::size_t index) const {
    GroundMesh mesh = scene_->mesh_chunk(chunks_[index]);
    chunk.index_count = static_cast<std::uint32_t>(mesh.indices.size());
    chunk.variant_starts = order_tiles_by_variant(mesh.vertices);
    if (chunk.layout) {
        // Refilled in place: the layout keeps pointing at the buffer.
        glBindBuffer(GL_ARRAY_BUFFER, chunk.vertices.get());
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(TerrainVertex)),
                     mesh.vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return;
    }
    chunk.vertices = filled_buffer(GL_ARRAY_BUFFER, mesh.vertices, "terrain vertices");
    chunk.layout = gpu::make_vertex_array("terrain");
    glBindVertexArray(chunk.layout.get());
    glBindBuffer(GL_ARRAY_BUFFER, chunk.vertices.get());
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, terrain_indices_.get());
    constexpr auto stride = static_cast<GLsizei>(sizeof(TerrainVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          byte_offset(offsetof(TerrainVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          byte_offset(offsetof(TerrainVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          byte_offset(offsetof(TerrainVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_INT, stride,
                           byte_offset(offsetof(TerrainVertex, layers)));
    glEnableVertexAttribArray(4);
    glVertexAttribIPointer(4, 4, GL_UNSIGNED_INT, stride,
                           byte_offset(offsetof(TerrainVertex, overlays)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

const GroundChunk& MapRenderer::chunk_for_frame(std::size_t index) {
    auto it = resident_.find(index);
    if (it != resident_.end()) {
        it->second.last_frame = frame_count_;
        return it->second;
    }
    ++stats_.chunks_built;
    if (resident_.size() >= chunk_budget_) {
        // Over the budget: the chunk unused longest makes room, unless
        // every resident one is in this frame; then this one is drawn from
        // the scratch chunk and not kept.
        auto oldest = resident_.end();
        for (auto e = resident_.begin(); e != resident_.end(); ++e)
            if (e->second.last_frame != frame_count_ &&
                (oldest == resident_.end() || e->second.last_frame < oldest->second.last_frame))
                oldest = e;
        if (oldest == resident_.end()) {
            fill_chunk(streamed_, index);
            ++stats_.chunks_streamed;
            return streamed_;
        }
        resident_.erase(oldest);
    }
    GroundChunk chunk;
    fill_chunk(chunk, index);
    chunk.last_frame = frame_count_;
    return resident_.emplace(index, std::move(chunk)).first->second;
}

bool MapRenderer::draw_terrain(const Uniforms& uniforms, std::span<const PixelBox> boxes,
                               bool keep_background) {
    const PixelBox whole{0, 0, width_, height_};
    if (boxes.empty()) boxes = std::span<const PixelBox>(&whole, 1);
    const bool part = boxes.size() > 1 || boxes[0] != whole;
    glBindFramebuffer(GL_FRAMEBUFFER, ground_.get());
    glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
    glDepthMask(GL_TRUE);
    glClearColor(MAP_CLEAR_COLOUR[0], MAP_CLEAR_COLOUR[1], MAP_CLEAR_COLOUR[2],
                 MAP_CLEAR_COLOUR[3]);
    glClearDepth(1.0);
    for (const PixelBox& b : boxes) {
        scissor_part(part, b);
        glClear(keep_background ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    stats_.ground_redrawn = !part;
    if (!scene_ || chunks_.empty()) return false;

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // The terrain program writes the encoded colour itself.
    glDisable(GL_FRAMEBUFFER_SRGB);
    for (std::size_t i = 0; i < terrain_arrays_.size(); ++i) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D_ARRAY, terrain_arrays_[i].get());
        glBindSampler(static_cast<GLuint>(i), terrain_sampler_.get());
    }
    for (const PixelBox& b : boxes) {
        scissor_part(part, b);
        // Only the chunks that meet the box are drawn into it.
        const Mat4 m = part ? box_view(uniforms.view_proj, b, width_, height_) : uniforms.view_proj;
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            if (!chunk_in_view(m, chunks_[i], ground_min_y_, ground_max_y_)) continue;
            const GroundChunk& chunk = chunk_for_frame(i);
            glBindVertexArray(chunk.layout.get());
            // Each run of tiles with the program that samples what they show.
            for (std::uint32_t v = 0; v < TERRAIN_VARIANTS; ++v) {
                const std::uint32_t first = chunk.variant_starts[v];
                const std::uint32_t count = chunk.variant_starts[v + 1] - first;
                if (count == 0) continue;
                glUseProgram(terrain_program(v));
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * 6), GL_UNSIGNED_INT,
                               byte_offset(std::size_t{first} * 6 * sizeof(std::uint32_t)));
            }
            ++stats_.chunks_drawn;
        }
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    for (std::size_t i = 0; i < terrain_arrays_.size(); ++i) {
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + i));
        glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
        glBindSampler(static_cast<GLuint>(i), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_FRAMEBUFFER_SRGB);
    return true;
}

void MapRenderer::lay_shadows(const RotationCache* cache, std::span<const PixelBox> boxes,
                              bool layer_current) {
    const PixelBox whole{0, 0, width_, height_};
    if (boxes.empty()) boxes = std::span<const PixelBox>(&whole, 1);
    const bool part = boxes.size() > 1 || boxes[0] != whole;
    if (!cache) {
        shadows_kept_ = false;
        return;
    }
    if (!shadows_kept_) {
        draw_shadow_layer(*cache, {});
    } else if (part && !layer_current) {
        draw_shadow_layer(*cache, boxes);
    }
    shadows_kept_ = true;
    // Laid over the ground with the sprites' blend, in linear light; over
    // ground drawn again alone, only where the ground drew (the background
    // keeps the shadows laid over it before).
    glBindFramebuffer(GL_FRAMEBUFFER, ground_.get());
    if (layer_current) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(shadows_program_.get());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadow_colour_.get());
    glBindVertexArray(shadows_layout_.get());
    for (const PixelBox& b : boxes) {
        scissor_part(part, b);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
}

void MapRenderer::draw_shadow_layer(const RotationCache& cache, std::span<const PixelBox> boxes) {
    const PixelBox whole{0, 0, width_, height_};
    if (boxes.empty()) boxes = std::span<const PixelBox>(&whole, 1);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_.get());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glEnable(GL_SCISSOR_TEST);
    for (const PixelBox& b : boxes) {
        glScissor(static_cast<GLint>(b.x), static_cast<GLint>(b.y), static_cast<GLsizei>(b.width),
                  static_cast<GLsizei>(b.height));
        glClear(GL_COLOR_BUFFER_BIT);
    }
    begin_sprites(shadow_.get(), cache);
    for (const PixelBox& b : boxes) {
        glScissor(static_cast<GLint>(b.x), static_cast<GLint>(b.y), static_cast<GLsizei>(b.width),
                  static_cast<GLsizei>(b.height));
        draw_instances(sprite_layout_.get(), shown_shadows_.buffer.get(), 0,
                       static_cast<std::uint32_t>(shown_shadows_.indices.size()));
    }
    glDisable(GL_SCISSOR_TEST);
    end_sprites();
    stats_.shadows_redrawn = true;
}

GLuint MapRenderer::terrain_program(std::uint32_t parts) {
    gpu::Program& slot = terrain_programs_[parts & TERRAIN_ALL];
    if (!slot) {
        // A variant that does not build is drawn by the whole program: the
        // same pixels, only dearer.
        auto built = terrain_with_units(terrain_vertex_source_,
                                        terrain_fragment_source(zero_to_one_, one_probe_, parts));
        if (!built) return terrain_programs_[TERRAIN_ALL].get();
        slot = std::move(*built);
    }
    return slot.get();
}

namespace {

// The view without its animation counters.
Uniforms still(Uniforms u) {
    u.water_frame = 0;
    u.anim = 0;
    return u;
}

bool same_view(const Uniforms& a, const Uniforms& b) {
    return still(a) == still(b);
}

bool same_counters(const Uniforms& a, const Uniforms& b) {
    return a.water_frame == b.water_frame && a.anim == b.anim;
}

}  // namespace

void MapRenderer::animate_ground(const RotationCache* cache, const Uniforms& uniforms) {
    stats_.animation_step = true;
    if (!animated_for_ || !(*animated_for_ == still(uniforms))) {
        animated_for_ = still(uniforms);
        animated_cells_ =
            animated_ground_cells(animated_tiles_, scene_->width, scene_->height, scene_->heights,
                                  scene_->elevation_scale, uniforms.view_proj, width_, height_);
    }
    const std::vector<PixelBox>& boxes = animated_cells_.boxes;
    stats_.animated_boxes = boxes;
    if (boxes.empty()) return;
    // The ground and the shadows over it are drawn again inside the boxes
    // exactly as a whole frame draws them there; the shadow layer itself
    // still shows the view.
    // The background keeps its colour: a clear of part of the target can
    // round the colour otherwise than one of all of it.
    if (draw_terrain(uniforms, boxes, true)) lay_shadows(cache, boxes, true);
    if (!cache || !keep_layers_ || !statics_kept_) return;
    // The static sprites' layer there: the ground copied again, and over
    // it the static sprites that meet the boxes, each box cut to itself.
    for (const PixelBox& b : boxes)
        copy_colour(ground_colour_.get(), ground_.get(), kept_colour_.get(), kept_.get(), b);
    sprites_in_cells(cache->statics.instances, shown_statics_.indices, shown_spans_, {}, {},
                     animated_cells_, box_sprites_);
    stats_.statics_redrawn = true;
    if (box_sprites_.empty()) return;
    upload_quads(animated_quads_, box_sprites_, "animated ground sprites");
    begin_sprites(kept_.get(), *cache);
    glEnable(GL_SCISSOR_TEST);
    for (const PixelBox& b : boxes) {
        glScissor(static_cast<GLint>(b.x), static_cast<GLint>(b.y), static_cast<GLsizei>(b.width),
                  static_cast<GLsizei>(b.height));
        draw_quads(animated_quads_, 0, animated_quads_.count);
    }
    glDisable(GL_SCISSOR_TEST);
    end_sprites();
}

void MapRenderer::make_sprite_surfaces() {
    if (kept_) return;
    kept_colour_ = surface_texture(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, width_, height_,
                                   "still sprites");
    kept_ = surface_framebuffer(kept_colour_.get(), depth_.get(), "still sprites");
    shadow_colour_ =
        surface_texture(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, width_, height_, "shadows");
    shadow_ = surface_framebuffer(shadow_colour_.get(), depth_.get(), "shadows");
}

void MapRenderer::make_spare_surfaces() {
    if (spare_) return;
    spare_depth_ = surface_texture(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, width_,
                                   height_, "moved depth");
    spare_colour_ = surface_texture(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, width_, height_,
                                    "moved ground view");
    spare_ = surface_framebuffer(spare_colour_.get(), spare_depth_.get(), "moved ground view");
    kept_spare_colour_ = surface_texture(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, width_,
                                         height_, "moved still sprites");
    kept_spare_ =
        surface_framebuffer(kept_spare_colour_.get(), depth_.get(), "moved still sprites");
    shadow_spare_colour_ =
        surface_texture(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, width_, height_, "moved shadows");
    shadow_spare_ = surface_framebuffer(shadow_spare_colour_.get(), depth_.get(), "moved shadows");
}

void MapRenderer::compose_frame(GLuint shown_texture) {
    if (!present_) {
        present_colour_ =
            surface_texture(GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, width_, height_, "frame");
        present_ = surface_framebuffer(present_colour_.get(), 0, "frame");
    }
    const auto copy = [&](GLuint from, const PixelBox& b) {
        glCopyImageSubData(from, GL_TEXTURE_2D, 0, static_cast<GLint>(b.x), static_cast<GLint>(b.y),
                           0, present_colour_.get(), GL_TEXTURE_2D, 0, static_cast<GLint>(b.x),
                           static_cast<GLint>(b.y), 0, static_cast<GLsizei>(b.width),
                           static_cast<GLsizei>(b.height), 1);
    };
    copy(shown_texture, PixelBox{0, 0, width_, height_});
    for (const PixelBox& cell : stats_.moving_cells)
        copy(colour_.get(), cell);
}

void MapRenderer::attach_depth() {
    for (const gpu::Framebuffer* fb : {&frame_, &kept_, &kept_spare_, &shadow_, &shadow_spare_}) {
        if (!*fb) continue;
        glBindFramebuffer(GL_FRAMEBUFFER, fb->get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.get(), 0);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void MapRenderer::shift_layers(const PixelShift& shift, bool statics) {
    // The pixels that stay on screen, where they were.
    const auto from = [](std::int32_t d) { return static_cast<std::uint32_t>(std::max(0, -d)); };
    const PixelBox stay{from(shift.dx), from(shift.dy),
                        width_ - static_cast<std::uint32_t>(std::abs(shift.dx)),
                        height_ - static_cast<std::uint32_t>(std::abs(shift.dy))};
    make_spare_surfaces();
    copy_colour(ground_colour_.get(), ground_.get(), spare_colour_.get(), spare_.get(), stay,
                shift.dx, shift.dy);
    const auto x = static_cast<GLint>(stay.x), y = static_cast<GLint>(stay.y);
    const auto w = static_cast<GLsizei>(stay.width), h = static_cast<GLsizei>(stay.height);
    if (copy_image_) {
        glCopyImageSubData(depth_.get(), GL_TEXTURE_2D, 0, x, y, 0, spare_depth_.get(),
                           GL_TEXTURE_2D, 0, x + shift.dx, y + shift.dy, 0, w, h, 1);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, ground_.get());
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, spare_.get());
        glBlitFramebuffer(x, y, x + w, y + h, x + shift.dx, y + shift.dy, x + w + shift.dx,
                          y + h + shift.dy, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    std::swap(ground_colour_, spare_colour_);
    std::swap(depth_, spare_depth_);
    std::swap(ground_, spare_);
    if (statics) {
        copy_colour(kept_colour_.get(), kept_.get(), kept_spare_colour_.get(), kept_spare_.get(),
                    stay, shift.dx, shift.dy);
        std::swap(kept_colour_, kept_spare_colour_);
        std::swap(kept_, kept_spare_);
    }
    if (shadows_kept_) {
        copy_colour(shadow_colour_.get(), shadow_.get(), shadow_spare_colour_.get(),
                    shadow_spare_.get(), stay, shift.dx, shift.dy);
        std::swap(shadow_colour_, shadow_spare_colour_);
        std::swap(shadow_, shadow_spare_);
    }
    attach_depth();
}

RotationCache& MapRenderer::rotation_cache(std::uint8_t rotation) {
    RotationCache& cache = rotation_caches_[rotation & 3];
    if (cache.built) return cache;
    if (cache.upload) {
        // Turned to while its atlas was on its way: the rest goes at once.
        continue_sprite_atlas(cache.atlas.get(), *cache.upload,
                              std::numeric_limits<std::uint64_t>::max());
        cache.upload.reset();
        cache.built = true;
        stats_.sprites_prepared = true;
        return cache;
    }
    SpriteAtlas atlas;
    if (preparer_ && preparer_->take(rotation, cache.statics, cache.frames, atlas)) {
        stats_.sprites_prepared = true;
    } else {
        RotationSprites sprites;
        if (scene_->archives)
            sprites = rotation_sprites(scene_->scenery, *scene_->archives, rotation);
        order_static_sprites(scene_->scenery, sprites, rotation, scene_->elevation_scale,
                             cache.statics, depth_items_);
        cache.frames = std::move(sprites.frames);
        atlas = std::move(sprites.atlas);
        stats_.sprites_built = true;
    }
    cache.atlas = sprite_atlas(std::move(atlas));
    cache.built = true;
    return cache;
}

namespace {

// Uploads the chosen instances of `all` into the buffer, which grows in
// powers of two and is otherwise reused.
void upload_shown(ShownSprites& shown, const std::vector<SpriteInstance>& all,
                  std::vector<SpriteInstance>& scratch, std::string_view label) {
    scratch.clear();
    for (const std::uint32_t i : shown.indices)
        scratch.push_back(all[i]);
    if (scratch.size() > shown.capacity || !shown.buffer) {
        shown.capacity =
            grown_live_capacity(std::max<std::uint64_t>(shown.capacity, 1), scratch.size());
        shown.buffer = gpu::make_buffer(label);
        glBindBuffer(GL_ARRAY_BUFFER, shown.buffer.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shown.capacity * INSTANCE_BYTES),
                     nullptr, GL_DYNAMIC_DRAW);
    }
    if (scratch.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, shown.buffer.get());
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(scratch.size() * INSTANCE_BYTES),
                    scratch.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace

void MapRenderer::choose_sprites(const RotationCache& cache, const Uniforms& uniforms,
                                 std::uint8_t rotation) {
    Uniforms view = uniforms;
    view.water_frame = 0;
    view.anim = 0;
    if (shown_for_ && *shown_for_ == view) return;
    shown_for_ = view;
    stats_.sprites_chosen = true;
    // The depth window narrows the search to a band of rows; the test of
    // each sprite's quad keeps the ones inside the view's width as well.
    const auto window =
        view_key_window(uniforms.view_proj, rotation, height_, uniforms.sprite_scale,
                        cache.statics.extent_px, ground_min_y_, ground_max_y_);
    std::vector<SpriteInstance> scratch;
    const auto [shadow_first, shadow_end] = keys_in_window(cache.statics.shadow_keys, window);
    shown_shadows_.indices =
        sprites_on_screen(cache.statics.shadows, shadow_first, shadow_end, uniforms.view_proj,
                          width_, height_, uniforms.sprite_scale);
    upload_shown(shown_shadows_, cache.statics.shadows, scratch, "shadow instances");
    const auto [first, end] = keys_in_window(cache.statics.keys, window);
    shown_statics_.indices =
        sprites_on_screen(cache.statics.instances, first, end, uniforms.view_proj, width_, height_,
                          uniforms.sprite_scale);
    upload_shown(shown_statics_, cache.statics.instances, scratch, "sprite instances");
    shown_spans_ = sprite_spans(cache.statics.instances, shown_statics_.indices, uniforms.view_proj,
                                width_, height_, uniforms.sprite_scale);
}

void MapRenderer::prepare_live(const RotationCache& cache, std::uint8_t rotation) {
    const LiveInputs in{scene_->scenery, cache.frames,   cache.statics.keys,     scene_->heights,
                        scene_->width,   scene_->height, scene_->elevation_scale};
    live_ = plan_live_sprites(in, previous_, current_, blend_, rotation);
    const std::uint64_t count = live_.instances.size();
    if (count > live_capacity_) {
        live_capacity_ = grown_live_capacity(live_capacity_, count);
        live_buffer_ = gpu::make_buffer("live instances");
        glBindBuffer(GL_ARRAY_BUFFER, live_buffer_.get());
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(live_capacity_ * INSTANCE_BYTES),
                     nullptr, GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    if (count > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, live_buffer_.get());
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * INSTANCE_BYTES),
                        live_.instances.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // The live sprites go among the static ones on screen at the same
    // places as among all of them.
    live_among_ = ranges_among(live_.ranges, shown_statics_.indices);
    stats_.sprite_draws =
        sprite_draws(live_among_, static_cast<std::uint32_t>(shown_statics_.indices.size()));
}

void MapRenderer::begin_sprites(GLuint framebuffer, const RotationCache& cache) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(sprites_program_.get());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cache.atlas.get());
    glBindSampler(0, sprite_sampler_.get());
}

void MapRenderer::end_sprites() {
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindSampler(0, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

void MapRenderer::draw_statics_and_live(bool live) {
    const GLuint layout = sprite_layout_.get();
    if (!live) {
        draw_instances(layout, shown_statics_.buffer.get(), 0,
                       static_cast<std::uint32_t>(shown_statics_.indices.size()));
        return;
    }
    for (const SpriteDraw& d : stats_.sprite_draws)
        draw_instances(layout, d.live ? live_buffer_.get() : shown_statics_.buffer.get(), d.first,
                       d.end);
}

void MapRenderer::draw_sprites_in_cells(const RotationCache& cache, const MovingCells& cells) {
    // One list in painter's order, so one call where the separate runs of
    // static and live sprites would take one each: the same sprites in the
    // same order give the same pixels.
    sprites_in_cells(cache.statics.instances, shown_statics_.indices, shown_spans_, live_.instances,
                     live_among_, cells, box_sprites_);
    stats_.box_sprites = static_cast<std::uint32_t>(box_sprites_.size());
    upload_quads(box_quads_, box_sprites_, "moving box sprites");
    draw_quads(box_quads_, 0, box_quads_.count);
}

void MapRenderer::draw_moving_cells(const RotationCache& cache, const Uniforms& uniforms,
                                    const PixelBox& box) {
    // Inside the box, only the cells the moving sprites can touch show the
    // frame's own colour; the rest shows the kept layer. So only the sprites
    // that meet those cells are drawn, over the ground.
    const MovingCells cells = moving_cells(live_.instances, uniforms.view_proj, width_, height_,
                                           uniforms.sprite_scale, box);
    stats_.moving_cells = cells.boxes;
    copy_colour(ground_colour_.get(), ground_.get(), colour_.get(), frame_.get(), box);
    begin_sprites(frame_.get(), cache);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(box.x), static_cast<GLint>(box.y), static_cast<GLsizei>(box.width),
              static_cast<GLsizei>(box.height));
    draw_sprites_in_cells(cache, cells);
    glDisable(GL_SCISSOR_TEST);
    end_sprites();
    // Started now, so that the GPU draws them while the kept layer is
    // copied out.
    glFlush();
}

void MapRenderer::copy_colour(GLuint from_texture, GLuint from_fb, GLuint to_texture, GLuint to_fb,
                              const PixelBox& box, std::int32_t dx, std::int32_t dy) {
    // A plain copy where the context has one (GL 4.3), which software GL
    // does as a memory copy; else a blit of the stored bytes.
    const auto x = static_cast<GLint>(box.x), y = static_cast<GLint>(box.y);
    const auto w = static_cast<GLsizei>(box.width), h = static_cast<GLsizei>(box.height);
    if (copy_image_) {
        glCopyImageSubData(from_texture, GL_TEXTURE_2D, 0, x, y, 0, to_texture, GL_TEXTURE_2D, 0,
                           x + dx, y + dy, 0, w, h, 1);
        return;
    }
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from_fb);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to_fb);
    glBlitFramebuffer(x, y, x + w, y + h, x + dx, y + dy, x + w + dx, y + h + dy,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_FRAMEBUFFER_SRGB);
}

void MapRenderer::begin_preparation(std::uint8_t shown) {
    if (!preparer_ || preparation_begun_) return;
    std::array<bool, 4> wanted{};
    bool any_built = false;
    for (std::size_t r = 0; r < 4; ++r) {
        wanted[r] = !rotation_caches_[r].built;
        any_built = any_built || rotation_caches_[r].built;
    }
    if (!any_built) return;
    preparation_begun_ = true;
    preparer_->start(scene_, wanted, shown);
}

void MapRenderer::adopt_prepared() {
    // One atlas on its way at a time: it goes on before another is taken.
    std::optional<std::uint8_t> rotation;
    for (std::uint8_t r = 0; r < 4 && !rotation; ++r)
        if (rotation_caches_[r].upload) rotation = r;
    if (!rotation) {
        if (!preparer_) return;
        rotation = preparer_->ready();
        if (!rotation) return;
        RotationCache& cache = rotation_caches_[*rotation];
        AtlasUpload upload;
        if (cache.built || !preparer_->take(*rotation, cache.statics, cache.frames, upload.atlas))
            return;
        cache.atlas = begin_sprite_atlas(upload);
        cache.upload = std::move(upload);
    }
    RotationCache& cache = rotation_caches_[*rotation];
    stats_.atlas_uploading = rotation;
    if (!continue_sprite_atlas(cache.atlas.get(), *cache.upload, atlas_upload_budget_)) return;
    cache.upload.reset();
    cache.built = true;
    stats_.rotation_adopted = rotation;
}

void MapRenderer::draw(const gpu::Target& target, const Camera& camera) {
    // Once a frame of the scene has drawn sprites, the rotations not yet
    // built are prepared while it is looked at: begun by the frame after,
    // so that the first frame has the machine to itself.
    begin_preparation(camera.rotation & 3);
    ++frame_count_;
    stats_ = MapFrameStats{};
    adopt_prepared();
    stats_.chunks_resident = resident_.size();
    const std::uint8_t rotation = camera.rotation & 3;
    const float scale = camera.zoom / ZOOM_UNIT;
    stats_.sprites = scene_ && sprites_drawn(scale, scene_->scenery, current_);

    // The kept ground is kept as it is, moved by whole pixels, or drawn
    // again; a move draws with the view placed exactly on the pixel grid of
    // the kept one.
    // The animation counters are left out of that choice: a step of them
    // draws again only the ground that animates, after any move.
    Uniforms uniforms = map_uniforms(camera, width_, height_, water_frame, anim);
    bool redraw_ground = true;
    bool animate = false;
    if (keep_layers_ && ground_drawn_ && ground_shadows_ == stats_.sprites && scene_) {
        Uniforms kept_counters = uniforms;
        kept_counters.water_frame = ground_drawn_->water_frame;
        kept_counters.anim = ground_drawn_->anim;
        if (*ground_drawn_ == kept_counters) {
            redraw_ground = false;
        } else if (auto shift = whole_pixel_shift(*ground_drawn_, kept_counters, scene_->width,
                                                  scene_->height, ground_min_y_, ground_max_y_)) {
            uniforms = shift->uniforms;
            redraw_ground = false;
            if (shift->dx != 0 || shift->dy != 0) stats_.ground_shift = shift;
        }
        uniforms.water_frame = water_frame;
        uniforms.anim = anim;
        animate = !redraw_ground && !same_counters(*ground_drawn_, uniforms);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, uniforms_.get());
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(Uniforms), &uniforms);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, UNIFORMS_BINDING, uniforms_.get());

    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_FRAMEBUFFER_SRGB);
    if (zero_to_one_) glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

    // The terrain goes first when it is drawn again: software GL draws it
    // while a rotation shown for the first time builds its sprites.
    const PixelBox whole{0, 0, width_, height_};
    bool terrain = false;
    bool statics = false;  // the static sprites' layer moves with the ground
    if (redraw_ground) {
        // The shadow layer stays while only the animation moved on.
        if (!keep_layers_ || !ground_drawn_ || !same_view(*ground_drawn_, uniforms))
            shadows_kept_ = false;
        terrain = draw_terrain(uniforms, {});
    } else if (stats_.ground_shift) {
        const PixelShift& shift = *stats_.ground_shift;
        // The static sprites' layer moves with the ground when it shows
        // the kept view; else it is drawn again whole below.
        statics = stats_.sprites && statics_kept_;
        shift_layers(shift, statics);
        if (!statics) statics_kept_ = false;
        stats_.strips_drawn = uncovered_strips(shift.dx, shift.dy, width_, height_);
        terrain = draw_terrain(uniforms, stats_.strips_drawn);
    }
    if (stats_.sprites && !rotation_cached(rotation)) glFlush();

    RotationCache* cache = stats_.sprites ? &rotation_cache(rotation) : nullptr;
    if (cache) {
        make_sprite_surfaces();
        choose_sprites(*cache, uniforms, rotation);
        prepare_live(*cache, rotation);
        stats_.statics_drawn = static_cast<std::uint32_t>(shown_statics_.indices.size());
        stats_.shadows_drawn = static_cast<std::uint32_t>(shown_shadows_.indices.size());
    }

    // Three layers, each drawn again only when what it shows changed: the
    // ground with the tree shadows (they come before every other sprite),
    // that with the static sprites, and the frame, where only the pixels
    // that moving sprites can touch are drawn from the ground layer up.
    if (redraw_ground) {
        if (terrain) lay_shadows(cache, {});
        ground_drawn_ = uniforms;
        ground_shadows_ = stats_.sprites;
        statics_kept_ = false;
    } else if (stats_.ground_shift) {
        if (terrain) lay_shadows(cache, stats_.strips_drawn);
        ground_drawn_ = uniforms;
        if (statics) {
            for (const PixelBox& strip : stats_.strips_drawn)
                copy_colour(ground_colour_.get(), ground_.get(), kept_colour_.get(), kept_.get(),
                            strip);
            begin_sprites(kept_.get(), *cache);
            glEnable(GL_SCISSOR_TEST);
            for (const PixelBox& strip : stats_.strips_drawn) {
                glScissor(static_cast<GLint>(strip.x), static_cast<GLint>(strip.y),
                          static_cast<GLsizei>(strip.width), static_cast<GLsizei>(strip.height));
                draw_statics_and_live(false);
            }
            glDisable(GL_SCISSOR_TEST);
            end_sprites();
            stats_.statics_redrawn = true;
        }
    }
    if (animate) {
        animate_ground(cache, uniforms);
        ground_drawn_ = uniforms;
    }
    GLuint shown = ground_.get();
    GLuint shown_texture = ground_colour_.get();
    std::optional<PixelBox> moving;
    if (cache && keep_layers_) {
        if (!statics_kept_) {
            copy_colour(ground_colour_.get(), ground_.get(), kept_colour_.get(), kept_.get(),
                        whole);
            begin_sprites(kept_.get(), *cache);
            draw_statics_and_live(false);
            end_sprites();
            statics_kept_ = true;
            stats_.statics_redrawn = true;
        }
        shown = kept_.get();
        shown_texture = kept_colour_.get();
        moving = sprites_box(live_.instances, uniforms.view_proj, width_, height_,
                             uniforms.sprite_scale);
        if (moving) draw_moving_cells(*cache, uniforms, *moving);
    } else if (cache) {
        copy_colour(ground_colour_.get(), ground_.get(), colour_.get(), frame_.get(), whole);
        begin_sprites(frame_.get(), *cache);
        draw_statics_and_live(true);
        end_sprites();
        shown = frame_.get();
        shown_texture = colour_.get();
    }
    stats_.moving_box = moving;

    // Copied as stored: the target receives the sRGB-encoded bytes. A plain
    // copy where the target is a texture that takes one (software GL does
    // it as a memory copy, a blit as a draw); else a blit.
    glDisable(GL_FRAMEBUFFER_SRGB);
    const std::uint32_t tw = std::min(width_, target.width), th = std::min(height_, target.height);
    const GLuint target_texture = copy_image_ ? copyable_colour_texture(target.framebuffer) : 0;
    const bool composed = target_texture == 0 && copy_image_ && !stats_.moving_cells.empty();
    if (composed) {
        // A window's own framebuffer takes no plain copy, and software GL
        // does each blit as a draw of its own, dear for many small cells:
        // the picture is put together by copies in a texture of its own and
        // blitted once.
        compose_frame(shown_texture);
        blit(present_.get(), target.framebuffer, tw, th, GL_COLOR_BUFFER_BIT);
    } else if (target_texture != 0) {
        glCopyImageSubData(shown_texture, GL_TEXTURE_2D, 0, 0, 0, 0, target_texture, GL_TEXTURE_2D,
                           0, 0, 0, 0, static_cast<GLsizei>(tw), static_cast<GLsizei>(th), 1);
    } else {
        blit(shown, target.framebuffer, tw, th, GL_COLOR_BUFFER_BIT);
    }
    for (const PixelBox& cell :
         composed ? std::span<const PixelBox>{} : std::span<const PixelBox>(stats_.moving_cells)) {
        const auto x0 = static_cast<GLint>(std::min(cell.x, tw));
        const auto y0 = static_cast<GLint>(std::min(cell.y, th));
        const auto x1 = static_cast<GLint>(std::min(cell.x + cell.width, tw));
        const auto y1 = static_cast<GLint>(std::min(cell.y + cell.height, th));
        if (x0 < x1 && y0 < y1 && target_texture != 0) {
            glCopyImageSubData(colour_.get(), GL_TEXTURE_2D, 0, x0, y0, 0, target_texture,
                               GL_TEXTURE_2D, 0, x0, y0, 0, x1 - x0, y1 - y0, 1);
        } else if (x0 < x1 && y0 < y1) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_.get());
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.framebuffer);
            glBlitFramebuffer(x0, y0, x1, y1, x0, y0, x1, y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
    glEnable(GL_FRAMEBUFFER_SRGB);

    if (zero_to_one_) glClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
    glBindBufferBase(GL_UNIFORM_BUFFER, UNIFORMS_BINDING, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height));
    stats_.chunks_resident = resident_.size();
}

}  // namespace kelbo::render
