/*
 * Turns laid-out text into textured triangles and draws them layer by layer. The prepare step
 * collects the distinct glyphs of a frame, has the atlas place them, uploads the atlas pixels and
 * then fills one vertex buffer in which each layer owns a range; draw only issues that range.
 * Collecting glyphs and looking up their slots both go through key_of, so the two steps must see
 * the same buffers unchanged.
 */
#include "ui/text/text_gl.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "ui/ui_gl.hpp"

namespace kelbo::ui {
namespace {

// The glyph atlas holds coverage only; the colour comes from the vertex.
constexpr std::string_view kTextFragment = R"(
uniform sampler2D atlas;
in vec2 v_uv;
in vec4 v_color;
out vec4 frag;
void main() {
    frag = vec4(v_color.rgb, v_color.a * texture(atlas, v_uv).r);
}
)";

// Sizes are rounded to 1/64 pixel so that nearly equal sizes share one bitmap: 13.3 becomes 851. A
// negative size is raised to 0 because the key is unsigned.
GlyphKey key_of(const TextBuffer& buffer, const ShapedGlyph& g) {
    return {g.face, g.glyph, buffer.weight,
            static_cast<std::uint32_t>(std::lround(std::max(buffer.font_size, 0.0f) * 64.0f))};
}

// Cuts the quad to the area's bounds and moves the texture coordinates by the same amount, so
// clipping hides part of a glyph without stretching it. With gx at 111 and a left bound of 114, x0
// is 114 and sampling begins three texels into the slot.
void push_glyph(std::vector<UiVertex>& out, const TextArea& area, const TextLine& line,
                const ShapedGlyph& g, const GlyphSlot& slot, float atlas_size,
                const std::array<float, 4>& color) {
    if (slot.width == 0 || slot.height == 0) return;
    // The pen is rounded to whole pixels to keep texels and pixels aligned. The slot's top counts
    // upwards while y runs down here, hence the subtraction below.
    const float gx = std::round(area.left + g.x) + static_cast<float>(slot.left);
    const float gy = std::round(area.top + line.baseline + g.y) - static_cast<float>(slot.top);
    const auto& b = area.bounds;
    const float x0 = std::max(gx, static_cast<float>(b[0]));
    const float y0 = std::max(gy, static_cast<float>(b[1]));
    const float x1 = std::min(gx + static_cast<float>(slot.width), static_cast<float>(b[2]));
    const float y1 = std::min(gy + static_cast<float>(slot.height), static_cast<float>(b[3]));
    // Written as a negated test so that NaN positions are dropped along with quads wholly outside
    // the bounds.
    if (!(x1 > x0 && y1 > y0)) return;
    const float u0 = (static_cast<float>(slot.x) + x0 - gx) / atlas_size;
    const float v0 = (static_cast<float>(slot.y) + y0 - gy) / atlas_size;
    const float u1 = (static_cast<float>(slot.x) + x1 - gx) / atlas_size;
    const float v1 = (static_cast<float>(slot.y) + y1 - gy) / atlas_size;
    out.push_back({{x0, y0}, {u0, v0}, color});
    out.push_back({{x1, y0}, {u1, v0}, color});
    out.push_back({{x0, y1}, {u0, v1}, color});
    out.push_back({{x1, y0}, {u1, v0}, color});
    out.push_back({{x1, y1}, {u1, v1}, color});
    out.push_back({{x0, y1}, {u0, v1}, color});
}

}  // namespace

std::expected<TextPass, gpu::Error> TextPass::create() {
    TextPass pass;
    auto program = build_ui_program(kTextFragment, "text pipeline");
    if (!program) return std::unexpected(program.error());
    pass.program_ = std::move(*program);
    pass.vertex_array_ = gpu::make_vertex_array("text vertex layout");
    // The buffer has to exist before the layout is bound, as the vertex array records which buffer
    // its attributes read.
    grow_vertex_buffer(pass.vertices_, pass.capacity_, 65536, "text vertices");
    bind_ui_vertex_layout(pass.vertex_array_.get(), pass.vertices_.get());
    pass.texture_ = gpu::make_texture(GL_TEXTURE_2D, "glyph atlas");
    pass.upload_atlas();
    return pass;
}

void TextPass::upload_atlas() {
    glBindTexture(GL_TEXTURE_2D, texture_.get());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const auto size = static_cast<GLsizei>(atlas_.size());
    // texture_size_ starts at 0, so the first call allocates the storage. A grown atlas needs new
    // storage too, which glTexSubImage2D cannot give.
    if (texture_size_ != atlas_.size() || atlas_.take_full_upload()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas_.pixels().data());
        // GL's default minifying filter expects mipmaps, and only level 0 is filled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        texture_size_ = atlas_.size();
        // The whole image was just sent, so the queued rectangles are no longer needed.
        atlas_.take_dirty();
    } else {
        // The source pointer is the start of the whole atlas; the row length and skips make GL
        // read just the rectangle out of it.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, size);
        for (const AtlasRect& r : atlas_.take_dirty()) {
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, static_cast<GLint>(r.x));
            glPixelStorei(GL_UNPACK_SKIP_ROWS, static_cast<GLint>(r.y));
            glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(r.x), static_cast<GLint>(r.y),
                            static_cast<GLsizei>(r.width), static_cast<GLsizei>(r.height), GL_RED,
                            GL_UNSIGNED_BYTE, atlas_.pixels().data());
        }
        // These settings belong to the context and would distort later uploads if left in place.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void TextPass::prepare(FontSystem& fonts, const std::vector<std::vector<TextArea>>& areas,
                       std::uint64_t frame, bool srgb) {
    if (layers_.size() < areas.size()) layers_.resize(areas.size());
    // Every glyph of the frame is placed before any quad is made, since
    // making room may move the glyphs placed earlier.
    std::vector<GlyphKey> keys;
    // Maps each key to its position in keys, which is also its position in the slots that place
    // returns.
    std::map<GlyphKey, std::size_t> index;
    for (const auto& layer : areas)
        for (const TextArea& area : layer)
            for (const TextLine& line : area.buffer->lines)
                for (const ShapedGlyph& g : line.glyphs)
                    if (index.try_emplace(key_of(*area.buffer, g), keys.size()).second)
                        keys.push_back(key_of(*area.buffer, g));
    const std::vector<std::optional<GlyphSlot>> slots =
        atlas_.place(keys, frame, [&fonts](const GlyphKey& k) {
            // Undoes the scaling of key_of, so the bitmap has exactly the size its key stands for:
            // 851 gives 13.296875.
            return fonts.rasterize(k.face, k.glyph, k.weight, static_cast<float>(k.size) / 64.0f);
        });
    upload_atlas();

    // Read after placing, because the atlas may have grown and texture coordinates are fractions
    // of its side.
    const auto atlas_size = static_cast<float>(atlas_.size());
    std::vector<UiVertex> all;
    // Layers left over from an earlier frame with more of them are cleared below and get empty
    // ranges, which draw skips.
    ranges_.assign(layers_.size(), {0, 0});
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        std::vector<UiVertex>& out = layers_[l];
        out.clear();
        if (l < areas.size()) {
            for (const TextArea& area : areas[l]) {
                const std::array<float, 4> color = vertex_color(area.color, srgb);
                for (const TextLine& line : area.buffer->lines)
                    for (const ShapedGlyph& g : line.glyphs)
                        if (const auto& slot = slots[index.at(key_of(*area.buffer, g))])
                            push_glyph(out, area, line, g, *slot, atlas_size, color);
            }
        }
        const auto start = static_cast<std::uint32_t>(all.size());
        all.insert(all.end(), out.begin(), out.end());
        // Ranges count vertices with the end excluded: 12 vertices in the first layer and 6 in the
        // second give 0 to 12 and 12 to 18.
        ranges_[l] = {start, static_cast<std::uint32_t>(all.size())};
    }
    const std::size_t bytes = all.size() * sizeof(UiVertex);
    if (grow_vertex_buffer(vertices_, capacity_, bytes, "text vertices"))
        bind_ui_vertex_layout(vertex_array_.get(), vertices_.get());
    if (!all.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, vertices_.get());
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), all.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}

void TextPass::draw(std::size_t layer) const {
    if (layer >= ranges_.size()) return;
    const auto [start, end] = ranges_[layer];
    if (start == end) return;
    glUseProgram(program_.get());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_.get());
    glBindVertexArray(vertex_array_.get());
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start), static_cast<GLsizei>(end - start));
    glBindVertexArray(0);
}

const std::vector<UiVertex>& TextPass::layer_vertices(std::size_t layer) const {
    // Shared by all calls, so the returned reference stays valid for a layer number out of range
    // too.
    static const std::vector<UiVertex> kNone;
    return layer < layers_.size() ? layers_[layer] : kNone;
}

}  // namespace kelbo::ui
