/*
 * Draws the interface as layers of textured quads and text, either straight into a target or
 * through a kept layer that is redrawn only when its picture changes. Both ways run draw_tree,
 * which lays out the tree, builds its layers, brings newly drawn images into the atlas, uploads
 * the vertices and draws layer by layer. The atlas texture, skin_.regions, cells_ and shelves_
 * describe the same placement and must change together. images_written_ is raised when atlas
 * pixels change, which tells render_kept that its layer is stale. render_kept also reads the
 * vertices draw_tree leaves behind, to find the cells worth laying.
 */
#include "ui/ui_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "ui/text/fonts.hpp"
#include "ui/ui_gl.hpp"
#include "ui/widget_pass.hpp"

namespace kelbo::ui {
namespace {

// Solid fills sample the atlas's white block, so the colour shows unchanged.
constexpr std::string_view kQuadFragment = R"(
uniform sampler2D atlas;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag;
void main() {
    frag = texture(atlas, v_uv) * v_color;
}
)";

// Lays the kept layer: each pixel as stored, premultiplied.
constexpr std::string_view kLayFragment = R"(
uniform sampler2D atlas;
out vec4 frag;
void main() {
    frag = texelFetch(atlas, ivec2(gl_FragCoord.xy), 0);
}
)";

// The kept layer is laid in square cells of this many pixels: those that
// a quad or a glyph of the interface meets.
constexpr std::uint32_t COVER_CELL = 32;

// The cells the triangles of `vertices` (three vertices each) meet, marked
// in a grid of `columns` x `rows`.
void mark_cover(std::span<const UiVertex> vertices, std::uint32_t columns, std::uint32_t rows,
                std::vector<std::uint8_t>& cells) {
    // Clamps to the grid, so the result is a valid index: with 4 columns, v = 70 gives 2, v = -1
    // gives 0 and v = 500 gives 3. `count` must be at least 1, or count - 1 wraps.
    const auto cell = [](float v, std::uint32_t count) {
        const float c = std::floor(v / static_cast<float>(COVER_CELL));
        return static_cast<std::uint32_t>(
            std::fmin(std::fmax(c, 0.0f), static_cast<float>(count - 1)));
    };
    for (std::size_t i = 0; i + 2 < vertices.size(); i += 3) {
        // fmin and fmax pass over a NaN operand, so one bad corner leaves a box of the other two;
        // an axis with only NaN keeps its infinities and fails the test below.
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (std::size_t k = i; k < i + 3; ++k) {
            x0 = std::fmin(x0, vertices[k].pos[0]);
            x1 = std::fmax(x1, vertices[k].pos[0]);
            y0 = std::fmin(y0, vertices[k].pos[1]);
            y1 = std::fmax(y1, vertices[k].pos[1]);
        }
        // NaN, and triangles wholly off the target, mark nothing.
        if (!(x1 >= 0.0f && y1 >= 0.0f && x0 <= static_cast<float>(columns * COVER_CELL) &&
              y0 <= static_cast<float>(rows * COVER_CELL)))
            continue;
        // The box is widened by a pixel on each side, so an edge close to a cell's border marks
        // the neighbour too: x1 = 31.5 becomes 32.5, which is cell 1.
        const std::uint32_t cx1 = cell(x1 + 1.0f, columns), cy1 = cell(y1 + 1.0f, rows);
        // The whole bounding box is marked, so a slanted triangle may mark cells it does not
        // touch. That costs some fill but changes no pixel, as the layer is transparent there.
        for (std::uint32_t y = cell(y0 - 1.0f, rows); y <= cy1; ++y)
            for (std::uint32_t x = cell(x0 - 1.0f, columns); x <= cx1; ++x)
                cells[std::size_t{y} * columns + x] = 1;
    }
}

// The marked cells as quads (two triangles each, a run of cells along a
// row making one quad), cut to width x height.
std::vector<UiVertex> cover_quads(const std::vector<std::uint8_t>& cells, std::uint32_t columns,
                                  std::uint32_t rows, std::uint32_t width, std::uint32_t height) {
    std::vector<UiVertex> out;
    for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < columns;) {
            if (!cells[std::size_t{y} * columns + x]) {
                ++x;
                continue;
            }
            // For marked cells 1, 2 and 3, x is 1 and `end` stops at 4: one quad from pixel 32 to
            // 128. On a target 100 wide the last cell sticks out, and the cut below ends the quad
            // at 100.
            std::uint32_t end = x;
            while (end < columns && cells[std::size_t{y} * columns + end])
                ++end;
            const auto px0 = static_cast<float>(x * COVER_CELL);
            const auto px1 = static_cast<float>(std::min(end * COVER_CELL, width));
            const auto py0 = static_cast<float>(y * COVER_CELL);
            const auto py1 = static_cast<float>(std::min((y + 1) * COVER_CELL, height));
            // kLayFragment reads the layer by pixel position, so uv and color only fill the shared
            // vertex layout.
            const auto v = [](float px, float py) {
                return UiVertex{{px, py}, {0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
            };
            for (const UiVertex& c :
                 {v(px0, py0), v(px1, py0), v(px0, py1), v(px0, py1), v(px1, py0), v(px1, py1)})
                out.push_back(c);
            x = end;
        }
    return out;
}

// round(v) as an unsigned count, saturated (NaN and negatives give 0).
std::uint32_t saturate_u32(float v) {
    const float r = std::round(v);
    if (!(r > 0.0f)) return 0;
    // Casting a float beyond the integer's range is undefined, so it is caught here. As a float
    // the literal rounds up to 2^32, and the next float below it still fits.
    if (r >= 4294967295.0f) return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(r);
}

}  // namespace

std::expected<UiRenderer, gpu::Error> UiRenderer::create(gpu::TextureFormat format, Skin skin) {
    auto fonts = FontSystem::create(embedded_fonts());
    if (!fonts) return std::unexpected(gpu::Error{"cannot start the text engine", {fonts.error()}});
    auto text = TextPass::create();
    if (!text) return std::unexpected(text.error());
    UiRenderer r(std::move(*fonts), std::move(*text));
    r.srgb_ = format == gpu::TextureFormat::Rgba8Srgb;
    r.skin_ = std::move(skin);
    // The pixel size of every packed image, before the regions move to the
    // texture's own places.
    const auto packed_height = static_cast<float>(r.skin_.atlas_height);
    // Both vectors are indexed by image id, like skin_.regions. An image that is not present keeps
    // the size 0 x 0 and no cell.
    r.sizes_.resize(r.skin_.regions.size());
    r.cells_.resize(r.skin_.regions.size());
    for (std::size_t id = 0; id < r.skin_.regions.size(); ++id) {
        const AtlasRegion& region = r.skin_.regions[id];
        if (!region.present) continue;
        // An image spanning a quarter of the u range is kAtlasWidth / 4 pixels wide; the rounding
        // absorbs the float error of the division that made the uv.
        r.sizes_[id] = {
            saturate_u32((region.u1 - region.u0) * static_cast<float>(Skin::kAtlasWidth)),
            saturate_u32((region.v1 - region.v0) * packed_height)};
    }
    r.atlas_ = gpu::make_texture(GL_TEXTURE_2D, "ui atlas");
    // Runs after the sizes are taken, because it resets skin_.atlas_height, which they are
    // measured against.
    r.start_atlas();
    glBindTexture(GL_TEXTURE_2D, r.atlas_.get());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);

    auto program = build_ui_program(kQuadFragment, "ui pipeline");
    if (!program) return std::unexpected(program.error());
    r.program_ = std::move(*program);
    auto lay = build_ui_program(kLayFragment, "ui layer");
    if (!lay) return std::unexpected(lay.error());
    r.lay_program_ = std::move(*lay);
    // This array has no layout yet: render_kept sets it when it first creates cover_vertices_.
    r.cover_array_ = gpu::make_vertex_array("ui layer cover");

    r.globals_ = gpu::make_buffer("ui globals");
    glBindBuffer(GL_UNIFORM_BUFFER, r.globals_.get());
    // The block holds one vec2, but std140 rounds its size up to 16 bytes; begin_pass fills the
    // rest with zeros.
    glBufferData(GL_UNIFORM_BUFFER, 16, nullptr, GL_DYNAMIC_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);

    r.vertex_array_ = gpu::make_vertex_array("ui vertex layout");
    // The capacity counts bytes, not vertices. It is set ahead of the buffer, and the call below
    // still allocates because the handle is empty.
    r.vertex_capacity_ = kInitialVertexCapacity;
    grow_vertex_buffer(r.vertices_, r.vertex_capacity_, kInitialVertexCapacity, "ui vertices");
    bind_ui_vertex_layout(r.vertex_array_.get(), r.vertices_.get());
    if (auto checked = gpu::check_gl("creating the interface renderer"); !checked)
        return std::unexpected(checked.error());
    return r;
}

void UiRenderer::start_atlas() {
    // With the height at zero, grow_atlas neither reads back nor keeps the old rows. No image may
    // hold a cell at this point, or grow_atlas would give it a region in the emptied texture.
    skin_.atlas_height = 0;
    grow_atlas(kWhiteBlock);
    // grow_atlas leaves no texture bound, so the atlas is bound again for the upload.
    glBindTexture(GL_TEXTURE_2D, atlas_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const std::vector<std::uint8_t> white(std::size_t{kWhiteBlock} * kWhiteBlock * 4, 255);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWhiteBlock, kWhiteBlock, GL_RGBA, GL_UNSIGNED_BYTE,
                    white.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void UiRenderer::drop_atlas() {
    // With no image placed there is nothing to give up, and images_written_ stays as it is, so a
    // kept layer remains valid.
    if (std::none_of(cells_.begin(), cells_.end(), [](const auto& c) { return c.has_value(); }))
        return;
    // An image without a source (a canvas, or pixels given as they are) has
    // its pixels only in the texture: they are read back to wait again.
    std::vector<std::uint8_t> whole;
    glBindTexture(GL_TEXTURE_2D, atlas_.get());
    for (std::size_t id = 0; id < cells_.size(); ++id) {
        if (!cells_[id]) continue;
        if (!skin_.pending[id].source) {
            // glGetTexImage returns the whole level, so it is read once, for the first image that
            // needs it, and the others copy from the same bytes.
            if (whole.empty()) {
                whole.resize(std::size_t{Skin::kAtlasWidth} * skin_.atlas_height * 4);
                glPixelStorei(GL_PACK_ALIGNMENT, 4);
                glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, whole.data());
            }
            const auto [w, h] = sizes_[id];
            // The image starts kAtlasBorder inside its cell. Only the inner pixels are kept, since
            // bring_into_atlas gets a bordered cell from them when it places the image again.
            const std::size_t x = cells_[id]->first + kAtlasBorder;
            const std::size_t y = cells_[id]->second + kAtlasBorder;
            std::vector<std::uint8_t>& kept = skin_.pending[id].pixels;
            kept.resize(std::size_t{w} * h * 4);
            for (std::size_t j = 0; j < h; ++j)
                std::copy_n(whole.data() + ((y + j) * Skin::kAtlasWidth + x) * 4,
                            std::size_t{w} * 4, kept.data() + j * w * 4);
        }
        // The region keeps its presence, scale and old uv; bring_into_atlas needs the first two
        // and replaces the uv when a frame next draws the image.
        cells_[id].reset();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // The shelves restart along with the cells, so later images are placed from the top of the
    // new, short texture.
    shelves_ = Shelves{};
    start_atlas();
    // Makes the count differ from layer_images_, so the next render_kept draws its layer again.
    ++images_written_;
}

void UiRenderer::grow_atlas(std::uint32_t height) {
    const std::uint32_t old_height = skin_.atlas_height;
    if (height <= old_height) return;
    const auto width = static_cast<GLsizei>(Skin::kAtlasWidth);
    // Empty when the old height is zero, which skips both the read-back and the copy.
    std::vector<std::uint8_t> kept(std::size_t{Skin::kAtlasWidth} * old_height * 4);
    glBindTexture(GL_TEXTURE_2D, atlas_.get());
    if (!kept.empty()) {
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, kept.data());
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // New storage replaces the old and its contents are undefined, so the old rows must be in
    // `kept` before this call and are written back after it.
    glTexImage2D(GL_TEXTURE_2D, 0, srgb_ ? GL_SRGB8_ALPHA8 : GL_RGBA8, width,
                 static_cast<GLsizei>(height), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    if (!kept.empty())
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, static_cast<GLsizei>(old_height), GL_RGBA,
                        GL_UNSIGNED_BYTE, kept.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    skin_.atlas_height = height;
    // v is a fraction of the height, so the white point moves whenever the texture grows.
    skin_.white_uv = {4.0f / Skin::kAtlasWidth, 4.0f / static_cast<float>(height)};
    // The placed images stay in their rows but need new v values: row 256 is 0.5 of a height of
    // 512 and 0.25 of 1024.
    for (std::size_t id = 0; id < cells_.size(); ++id)
        if (cells_[id])
            skin_.regions[id] = region_at(cells_[id]->first, cells_[id]->second, sizes_[id].first,
                                          sizes_[id].second, height, skin_.regions[id].scale);
}

bool UiRenderer::bring_into_atlas(std::span<const std::uint32_t> images) {
    bool changed = false;
    std::vector<std::pair<std::uint32_t, UiImage>> placed;
    for (const std::uint32_t image : images) {
        // An image that already has a cell is passed over, so an id listed twice is placed once.
        if (image >= cells_.size() || cells_[image] || !skin_.regions[image].present) continue;
        changed = true;
        // All but the pixels stays, should the atlas let the image go again.
        UiImage taken = std::exchange(skin_.pending[image], UiImage{});
        UiImage& left = skin_.pending[image];
        left.width = taken.width;
        left.height = taken.height;
        left.scale = taken.scale;
        left.source = taken.source;
        const auto [w, h] = sizes_[image];
        const auto at = place_on_shelf(shelves_, w, h);
        if (!at) {
            skin_.regions[image] = AtlasRegion{};  // no room left: drawn as missing
            continue;
        }
        cells_[image] = *at;
        placed.emplace_back(image, std::move(taken));
    }
    // True here means that images were only left out for want of room: the texture is untouched,
    // but draw_tree must still build its layers again without them.
    if (placed.empty()) return changed;
    // Every cell is reserved before this point, so one growth serves the whole batch.
    grow_atlas(shelves_height(shelves_));
    glBindTexture(GL_TEXTURE_2D, atlas_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    for (const auto& [image, taken] : placed) {
        const auto [w, h] = sizes_[image];
        const auto at = *cells_[image];
        // Set here in any case, because grow_atlas returns early, without touching regions, when
        // the texture already has the rows.
        skin_.regions[image] =
            region_at(at.first, at.second, w, h, skin_.atlas_height, skin_.regions[image].scale);
        const std::vector<std::uint8_t> cell = bordered_cell(taken);
        if (cell.empty()) continue;
        ++images_written_;
        glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(at.first),
                        static_cast<GLint>(at.second), static_cast<GLsizei>(w + 2 * kAtlasBorder),
                        static_cast<GLsizei>(h + 2 * kAtlasBorder), GL_RGBA, GL_UNSIGNED_BYTE,
                        cell.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

void UiRenderer::write_image(std::uint32_t image, std::span<const std::uint8_t> pixels) {
    if (!skin_.region(image)) return;
    const auto [w, h] = sizes_[image];
    // A size mismatch would make the upload below read past the span or misplace its rows, so it
    // is refused before the image is placed.
    if (w == 0 || h == 0 || pixels.size() != static_cast<std::size_t>(w) * 4 * h) return;
    // The image takes its place, with the border it came with, first.
    bring_into_atlas(std::span<const std::uint32_t>(&image, 1));
    // The image found no room on the shelves, so there is nowhere to write.
    if (!cells_[image]) return;
    ++images_written_;
    glBindTexture(GL_TEXTURE_2D, atlas_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(cells_[image]->first + kAtlasBorder),
                    static_cast<GLint>(cells_[image]->second + kAtlasBorder),
                    static_cast<GLsizei>(w), static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE,
                    pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void UiRenderer::render(const gpu::Target& target, UiTree& tree,
                        const std::optional<ClearColor>& clear) {
    ++frame_;
    layer_redrawn_ = true;
    // A frame drawn whole needs no kept layer; its memory goes.
    layer_colour_ = {};
    layer_ = {};
    layer_width_ = layer_height_ = 0;
    // Without a stored tree the next render_kept redraws, whatever else matches.
    layer_tree_.reset();
    draw_tree(tree, target.width, target.height, clear, target.framebuffer);
}

void UiRenderer::render_kept(const gpu::Target& target, UiTree& tree) {
    ++frame_;
    // An empty target counts as 1 x 1, which keeps the layer's texture valid and the cell grid at
    // least one by one, as mark_cover needs.
    const std::uint32_t w = std::max(target.width, 1u), h = std::max(target.height, 1u);
    // The stored tree is tested first because same_picture dereferences it; the tree comparison
    // comes last, after the plain value checks.
    layer_redrawn_ = !layer_tree_ || layer_width_ != w || layer_height_ != h ||
                     layer_script_ != script || layer_images_ != images_written_ ||
                     !same_picture(*layer_tree_, tree);
    if (layer_redrawn_) {
        // A changed picture of the same size reuses the texture and framebuffer; draw_tree clears
        // them first.
        if (!layer_ || layer_width_ != w || layer_height_ != h) {
            layer_colour_ = gpu::make_texture(GL_TEXTURE_2D, "ui layer");
            glBindTexture(GL_TEXTURE_2D, layer_colour_.get());
            glTexImage2D(GL_TEXTURE_2D, 0, srgb_ ? GL_SRGB8_ALPHA8 : GL_RGBA8,
                         static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
            // The default minifying filter expects mipmaps. These settings keep the one-level
            // texture complete, so that it can be sampled.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
            glBindTexture(GL_TEXTURE_2D, 0);
            layer_ = gpu::make_framebuffer("ui layer");
            glBindFramebuffer(GL_FRAMEBUFFER, layer_.get());
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   layer_colour_.get(), 0);
            layer_width_ = w;
            layer_height_ = h;
        }
        // From transparent black, blending leaves premultiplied colour: a quad of colour 1 and
        // alpha 0.5 stores 0.5 and 0.5.
        draw_tree(tree, w, h, ClearColor{0.0, 0.0, 0.0, 0.0}, layer_.get());
        layer_tree_ = tree;
        layer_script_ = script;
        // Read after draw_tree, which may itself place images and raise the count; an earlier
        // value would force another redraw on the next frame.
        layer_images_ = images_written_;
        // The cells the layer covers: those its quads and glyphs meet.
        const std::uint32_t columns = (w + COVER_CELL - 1) / COVER_CELL;
        // Rounded up so that a partial cell at the edge counts: 1080 pixels give 34 rows.
        const std::uint32_t rows = (h + COVER_CELL - 1) / COVER_CELL;
        std::vector<std::uint8_t> cells(std::size_t{columns} * rows, 0);
        // frame_vertices_ and drawn_layers_ are what the draw_tree call above left, so this must
        // run before another tree is drawn.
        mark_cover(frame_vertices_, columns, rows, cells);
        for (std::size_t l = 0; l < drawn_layers_; ++l)
            mark_cover(text_.layer_vertices(l), columns, rows, cells);
        layer_cover_ = cover_quads(cells, columns, rows, w, h);
        const std::size_t bytes = layer_cover_.size() * sizeof(UiVertex);
        // Zero bytes are raised to 1, so the buffer and the array's layout exist even when nothing
        // is covered.
        if (grow_vertex_buffer(cover_vertices_, cover_capacity_, std::max<std::size_t>(bytes, 1),
                               "ui layer cover"))
            bind_ui_vertex_layout(cover_array_.get(), cover_vertices_.get());
        if (bytes > 0) {
            glBindBuffer(GL_ARRAY_BUFFER, cover_vertices_.get());
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                            layer_cover_.data());
            glBindBuffer(GL_ARRAY_BUFFER, 0);
        }
    }
    if (layer_cover_.empty()) return;
    // Needed again after draw_tree, which left the layer's framebuffer bound and wrote the layer's
    // size into the globals.
    begin_pass(target.framebuffer, target.width, target.height);
    glEnable(GL_BLEND);
    // The source colour already carries its alpha. The stored 0.5 and 0.5 over a target of 0.2
    // give 0.5 + 0.2 * 0.5 = 0.6, the same as blending the quad there directly.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, globals_.get());
    glUseProgram(lay_program_.get());
    glActiveTexture(GL_TEXTURE0);
    // The layer was drawn through the same vertex stage at the same size, so gl_FragCoord names
    // the same pixel in both and no flip is needed.
    glBindTexture(GL_TEXTURE_2D, layer_colour_.get());
    glBindVertexArray(cover_array_.get());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(layer_cover_.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
}

void UiRenderer::begin_pass(GLuint framebuffer, std::uint32_t width, std::uint32_t height) {
    const std::array<float, 4> globals = {static_cast<float>(width), static_cast<float>(height),
                                          0.0f, 0.0f};
    glBindBuffer(GL_UNIFORM_BUFFER, globals_.get());
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(globals), globals.data());
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height));
    // With this on, GL decodes an sRGB target's stored colour before blending and encodes the
    // result. It is context state, so it is set either way rather than assumed.
    if (srgb_)
        glEnable(GL_FRAMEBUFFER_SRGB);
    else
        glDisable(GL_FRAMEBUFFER_SRGB);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    // The scissor and the colour mask also limit glClear, so they are reset before draw_tree
    // clears.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void UiRenderer::draw_tree(UiTree& tree, std::uint32_t width, std::uint32_t height,
                           const std::optional<ClearColor>& clear, GLuint framebuffer) {
    tree.layout(width, height);
    // Filled by the first build below with the images the tree draws; the second build needs no
    // list.
    std::vector<std::uint32_t> drawn;
    std::vector<UiLayer> layers = build_layers(tree, PaintContext{skin_, srgb_, &drawn});
    // Images take their place in the atlas the first time a frame draws
    // them; the frame is then laid out again with their places.
    if (bring_into_atlas(drawn)) layers = build_layers(tree, PaintContext{skin_, srgb_});

    text_stats_ = {};
    const auto areas = prepare_text(fonts_, text_cache_, layers, frame_, script, tree.scale,
                                    skin_.theme, &text_stats_);
    text_.prepare(fonts_, areas, frame_, srgb_);

    // A member rather than a local: its allocation lasts from frame to frame, and render_kept
    // reads it after the draw.
    std::vector<UiVertex>& all = frame_vertices_;
    all.clear();
    drawn_layers_ = layers.size();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    std::size_t total = 0;
    for (const UiLayer& layer : layers)
        total += layer.vertices.size();
    all.reserve(total);
    for (const UiLayer& layer : layers) {
        // Ranges are half open: layers of 6 and 12 vertices give 0..6 and 6..18 in the shared
        // buffer.
        const auto start = static_cast<std::uint32_t>(all.size());
        all.insert(all.end(), layer.vertices.begin(), layer.vertices.end());
        ranges.emplace_back(start, static_cast<std::uint32_t>(all.size()));
    }
    const std::size_t bytes = all.size() * sizeof(UiVertex);
    if (grow_vertex_buffer(vertices_, vertex_capacity_, bytes, "ui vertices"))
        bind_ui_vertex_layout(vertex_array_.get(), vertices_.get());
    if (!all.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), all.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    begin_pass(framebuffer, width, height);
    if (clear) {
        glClearColor(static_cast<float>((*clear)[0]), static_cast<float>((*clear)[1]),
                     static_cast<float>((*clear)[2]), static_cast<float>((*clear)[3]));
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glEnable(GL_BLEND);
    // Alpha takes the factor ONE so that it adds up as coverage. With GL_SRC_ALPHA there, an alpha
    // of 0.5 would be stored as 0.25 and the kept layer would hide too little of the target.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, globals_.get());
    // Each layer draws its quads and then its text, so the quads of a later layer cover the text
    // of an earlier one.
    for (std::size_t l = 0; l < layers.size(); ++l) {
        const auto [start, end] = ranges[l];
        if (start != end) {
            // Bound anew for each layer, so nothing depends on what text_.draw leaves bound.
            glUseProgram(program_.get());
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, atlas_.get());
            glBindVertexArray(vertex_array_.get());
            glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start),
                         static_cast<GLsizei>(end - start));
            glBindVertexArray(0);
        }
        text_.draw(l);
    }
    glDisable(GL_BLEND);
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
}

}  // namespace kelbo::ui
